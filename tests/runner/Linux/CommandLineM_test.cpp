// The command line: tokens, option effects, bounds, and the text rebuilt from argv.

#include "Linux/CommandLineM.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Files/Code/Code_Error.h"
#include "Files/Code/Code_Main.h"
#include "Platform/MemoryManager.h"
#include "Platform/Switches.h"

namespace {

// The parser writes its results to process-wide globals, so every test starts and ends with Reset
// to keep one test's options out of the next. A test parses a line, then reads the token list
// through Tokens or the globals themselves, with Text making the string options comparable.
class CommandLineTest : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }

    static void Reset() {
        // A null parse leaves the token list alone, so the last test's tokens have to be freed
        // separately.
        CommandLine_Free();
        CommandLine_Parse(nullptr);  // per-parse options back to their starting values
        // The switches from here on are put back by hand because a parse cannot be relied on for
        // it: g_TraceCode, for one, stays set through later parses.
        g_TraceCode = g_SecureMode = g_isHeadless = false;
        g_ShowErrorDialogs = true;
        g_SoftwareVertexProcessing = g_ManualClears = g_NetworkDebug = g_VanillaGraphics = false;
        g_SleepMargin = 10;
        g_SleepMarginFromCommandLine = false;
        g_VertexBufferMethod = 0;
        g_VertexBufferMethodFromCommandLine = false;
        g_CompressTextures = g_AlternateSyncMethod = false;
        g_ProfileDumpFrames = 0;
        g_pPhysicsInstallAssertHandler = nullptr;
    }

    // Copies the tokens into strings, so they compare by content and do not depend on the parser's
    // own storage.
    static std::vector<std::string> Tokens() {
        std::vector<std::string> tokens;
        for (int32_t i = 0; i < CommandLine_TokenCount(); ++i) tokens.push_back(CommandLine_Token(i));
        return tokens;
    }

    // Keeps an option that was never given, "(none)", apart from one given with an empty argument,
    // and avoids building a std::string from null.
    static std::string Text(const char* text) { return text != nullptr ? text : "(none)"; }
};

TEST_F(CommandLineTest, TokensFollowBlanksAndQuotes) {
    struct Case {
        const char* line;
        std::vector<std::string> tokens;
    };
    // A quote only switches blank handling and is itself dropped, so a"b c"d is the one token "ab
    // cd" and a bare pair of quotes is an empty token. Control characters separate like spaces,
    // while bytes from 0x80 up must not, which a signed char comparison would get wrong.
    for (const Case& c : std::vector<Case>{
             {"runner.exe", {"runner.exe"}},
             {"  runner.exe\t-game   x.win  ", {"runner.exe", "-game", "x.win"}},
             {"a\"b c\"d", {"ab cd"}},
             {"\"C:\\My Games\\x.win\" next", {"C:\\My Games\\x.win", "next"}},
             {"\"\" x", {"", "x"}},
             {"\"open quote to the end", {"open quote to the end"}},
             {"one\x01two\x1Fthree", {"one", "two", "three"}},
             {"caf\xC3\xA9 \xE2\x82\xAC", {"caf\xC3\xA9", "\xE2\x82\xAC"}},  // UTF-8 bytes are not blanks
             {"", {}},
             {"   ", {}},
         }) {
        // No Reset is needed between cases, as each parse starts a new list. That holds for the
        // empty line too, which gives no tokens, unlike a null text.
        CommandLine_Parse(c.line);
        EXPECT_EQ(Tokens(), c.tokens) << "[" << c.line << "]";
    }
}

TEST_F(CommandLineTest, OptionsSetTheirSwitches) {
    struct Case {
        const char* line;
        std::function<bool()> holds;
    };
    // Order matters in several cases. -debug counts only before -game, and it sets the overlay
    // flags to 2 outright while -audiodebug adds 0x10, so the two give 2 or 0x12 depending on
    // which comes last. -record and -playback share one file name and the later wins. An option
    // takes the next token whatever it looks like, so "-game -debug" asks for a file named
    // "-debug".
    const std::vector<Case> cases = {
        {"r -game \"/tmp/My Games/x.win\"", [] { return Text(g_pRequestedGameFile) == "/tmp/My Games/x.win"; }},
        {"r -debug -game f", [] { return g_DebugMode && g_OverlayFlags == 2 && Text(g_pRequestedGameFile) == "f"; }},
        {"r -game f -debug", [] { return !g_DebugMode && g_OverlayFlags == 0; }},
        {"r -audiodebug -debug", [] { return g_OverlayFlags == 2; }},
        {"r -debug -audiodebug", [] { return g_OverlayFlags == 0x12; }},
        {"r -trace", [] { return g_TraceCode; }},
        {"r -ext", [] { return g_ExtensionCallsOff; }},
        {"r -noerrors", [] { return !g_ShowErrorDialogs; }},
        {"r -oldexec", [] { return !g_CodeExecutionEnabled; }},
        {"r -noaudio", [] { return g_AudioOff; }},
        {"r -inawindow", [] { return g_ForceWindowed; }},
        {"r -exit \"/g/caller.win\"", [] { return Text(g_pExitGameFile) == "/g/caller.win"; }},
        {"r -dir /g", [] { return Text(g_pDirectoryOption) == "/g"; }},
        {"r -record in.rec", [] { return g_RecordInput && !g_PlaybackInput && Text(g_pRecordFile) == "in.rec"; }},
        {"r -record a -playback b", [] { return g_RecordInput && g_PlaybackInput && Text(g_pRecordFile) == "b"; }},
        {"r -steam", [] { return g_SecureMode; }},
        {"r -software", [] { return g_SoftwareVertexProcessing; }},
        {"r -intel", [] { return g_ManualClears; }},
        {"r -networkdebug", [] { return g_NetworkDebug; }},
        {"r -vanillaGFX", [] { return g_VanillaGraphics; }},
        {"r -output out.log", [] { return Text(g_pOutputFile) == "out.log"; }},
        {"r -debugoutput trace.log", [] { return Text(g_pDebugOutputFile) == "trace.log"; }},
        {"r -headless", [] { return g_isHeadless; }},
        {"r -profiledump prof.txt 300",
         [] { return Text(g_pProfileDumpFile) == "prof.txt" && g_ProfileDumpFrames == 300; }},
        {"r pfplayer://abc/", [] { return Text(g_pLaunchArguments) == "abc"; }},
        {"r pfplayer:abc", [] { return Text(g_pLaunchArguments) == "abc"; }},
        {"r pfplayer:", [] { return Text(g_pLaunchArguments).empty(); }},
        {"r -sleepmargin 20", [] { return g_SleepMargin == 20 && g_SleepMarginFromCommandLine; }},
        {"r -sleepmargin soon", [] { return g_SleepMargin == 0; }},
        {"r -multivb", [] { return g_VertexBufferMethod == 1 && g_VertexBufferMethodFromCommandLine; }},
        {"r -novb", [] { return g_VertexBufferMethod == 2 && g_VertexBufferMethodFromCommandLine; }},
        {"r -compresstextures", [] { return g_CompressTextures; }},
        {"r -manualvsync", [] { return g_AlternateSyncMethod; }},
        {"r -game", [] { return Text(g_pRequestedGameFile).empty(); }},  // argument missing at the end
        {"r -GAME x -Debug", [] { return g_pRequestedGameFile == nullptr && !g_DebugMode; }},  // case matters
        {"r -game -debug", [] { return Text(g_pRequestedGameFile) == "-debug" && !g_DebugMode; }},
    };
    for (const Case& c : cases) {
        // Without this a switch that outlives a parse, such as the trace, would carry into later
        // cases and could satisfy them by itself.
        Reset();
        CommandLine_Parse(c.line);
        EXPECT_TRUE(c.holds()) << c.line;
    }
}

TEST_F(CommandLineTest, ParameterTokensCountEveryTokenOnce) {
    CommandLine_Parse("/opt/tessarin/runner -game \"a b.win\" -noaudio extra");
    EXPECT_EQ(Tokens(), (std::vector<std::string>{"/opt/tessarin/runner", "-game", "a b.win", "-noaudio", "extra"}));
    // The five tokens have indices 0 to 4, arguments of options included; an index on either side
    // gives null.
    EXPECT_EQ(CommandLine_Token(5), nullptr);
    EXPECT_EQ(CommandLine_Token(-1), nullptr);
}

TEST_F(CommandLineTest, EachParseResetsItsOwnOptionsAndKeepsTheRest) {
    // Static, so the lambda below needs no capture and can convert to a plain function pointer.
    static int s_routed = 0;
    g_pPhysicsInstallAssertHandler = [] { ++s_routed; };
    CommandLine_Parse("r -debug -ext -noaudio -oldexec -inawindow -record x -trace -game g");
    // The handler is called during the parse itself, and only once however many options the line
    // has.
    EXPECT_EQ(s_routed, 1);
    // A line without options: the switches checked next go back to their starting values, while
    // the trace and the requested file stay from the line before.
    CommandLine_Parse("r");
    EXPECT_FALSE(g_DebugMode || g_ExtensionCallsOff || g_AudioOff || !g_CodeExecutionEnabled || g_ForceWindowed ||
                 g_RecordInput);
    EXPECT_EQ(g_OverlayFlags, 0);
    EXPECT_TRUE(g_TraceCode);
    EXPECT_EQ(Text(g_pRequestedGameFile), "g");
    // A null text resets those options and leaves the token list.
    CommandLine_Parse("r -noaudio two");
    CommandLine_Parse(nullptr);
    EXPECT_FALSE(g_AudioOff);
    EXPECT_EQ(CommandLine_TokenCount(), 3);
}

TEST_F(CommandLineTest, TheTokenizerStepsThroughTheText) {
    const char* line = "  ab \"c d\"";
    size_t position = CommandLine_NextToken(0, line);
    // The returned position is where the next call resumes: two blanks and "ab" end at 4, and the
    // quoted token then ends at 10, the text's length.
    EXPECT_EQ(position, 4u);
    EXPECT_STREQ(CommandLine_CurrentToken(), "ab");
    position = CommandLine_NextToken(position, line);
    EXPECT_EQ(position, strlen(line));
    EXPECT_STREQ(CommandLine_CurrentToken(), "c d");
    // At the end the token is empty and the position stands still. The position is the sign to
    // stop on, since a quoted empty token also has empty text.
    EXPECT_EQ(CommandLine_NextToken(position, line), position);
    EXPECT_STREQ(CommandLine_CurrentToken(), "");
    EXPECT_EQ(CommandLine_NextToken(0, nullptr), 0u);
    // Each token stepped over joins the list, but the calls at the end and on a null text add
    // nothing.
    EXPECT_EQ(CommandLine_TokenCount(), 2);
}

TEST_F(CommandLineTest, LongTokensAreCutAtACharacterBoundary) {
    const std::string plain(5000, 'x');
    CommandLine_Parse(("r " + plain + " after").c_str());
    // The 905 bytes past the limit of 4095 are dropped, not turned into a token of their own, so
    // "after" is still the third.
    ASSERT_EQ(CommandLine_TokenCount(), 3);
    EXPECT_EQ(std::string(CommandLine_Token(1)), std::string(4095, 'x'));
    EXPECT_STREQ(CommandLine_Token(2), "after");

    // 4094 bytes, then a two-byte character that would end at byte 4096.
    const std::string accented = std::string(4094, 'a') + "\xC3\xA9" + "tail";
    CommandLine_Parse(accented.c_str());
    // The accented letter would bring the token to 4096 bytes, one too many, so it goes whole. The
    // "t" behind it would fit in the freed byte but must not be pulled forward.
    EXPECT_EQ(std::string(CommandLine_Token(0)), std::string(4094, 'a'));
    // A whole character that fits is kept.
    const std::string fits = std::string(4093, 'a') + "\xC3\xA9" + "z";
    // Here 4093 bytes and the two of the letter make exactly 4095, so only the "z" is lost.
    CommandLine_Parse(fits.c_str());
    EXPECT_EQ(std::string(CommandLine_Token(0)), std::string(4093, 'a') + "\xC3\xA9");
}

TEST_F(CommandLineTest, TheListKeepsAHundredTokensButEveryOptionIsRead) {
    std::string line = "r";
    for (int i = 0; i < 120; ++i) line += " t" + std::to_string(i);
    // With "r" and 120 fillers in front, both options stand well past the hundredth token. The
    // limit may shorten the list but must not stop the options from being read.
    line += " -trace -game late.win";
    CommandLine_Parse(line.c_str());
    EXPECT_EQ(CommandLine_TokenCount(), kCommandLineMaxTokens);
    // The program name takes index 0, so the fillers are shifted by one and the last place holds
    // t98.
    EXPECT_STREQ(CommandLine_Token(99), "t98");
    EXPECT_TRUE(g_TraceCode);
    EXPECT_EQ(Text(g_pRequestedGameFile), "late.win");
}

TEST_F(CommandLineTest, ArgumentsRebuildIntoTheSameTokens) {
    // The arguments with a space or a tab and the empty one survive only if the rebuilt text
    // quotes them. A quote inside an argument is lost, as the tokenizer drops quotes, so say"hi"
    // comes back as sayhi.
    const char* argv[] = {"/usr/games/tessarin", "-game", "/home/me/My Games/x.win", "", "tab\there", "plain",
                          "caf\xC3\xA9", "say\"hi\""};
    const int argc = static_cast<int>(sizeof argv / sizeof argv[0]);
    char* text = CommandLine_FromArguments(argc, argv);
    CommandLine_Parse(text);
    // The caller owns the rebuilt text. Freeing it before the checks also requires that the tokens
    // and the file name are copies, not pointers into it.
    MemoryManager_Free(text);
    EXPECT_EQ(Tokens(), (std::vector<std::string>{"/usr/games/tessarin", "-game", "/home/me/My Games/x.win", "",
                                                  "tab\there", "plain", "caf\xC3\xA9", "sayhi"}));
    EXPECT_EQ(Text(g_pRequestedGameFile), "/home/me/My Games/x.win");
}

}  // namespace
