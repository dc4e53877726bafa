/*
 * Turns a command line into option settings and a list of tokens. CommandLine_FromArguments joins
 * an argument array into one text, quoted so that the tokenizer splits it the same way again.
 * CommandLine_Parse then reads token after token and matches each against the known options; an
 * option with arguments pulls further tokens from the same position, so the main loop never sees
 * those. Every read overwrites one shared buffer, while copies go to the token list, arguments
 * included. CommandLine_Free releases the list and the option texts.
 */
#include "Linux/CommandLineM.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "Files/Code/Code_Error.h"
#include "Files/Code/Code_Main.h"
#include "Platform/MemoryManager.h"
#include "Platform/Switches.h"

namespace {

char s_token[kCommandLineTokenSize];
char* s_tokens[kCommandLineMaxTokens];
int32_t s_tokenCount = 0;

// The log files the options named (g_pOutputFile and g_pDebugOutputFile point here).
char* s_outputFile = nullptr;
char* s_debugOutputFile = nullptr;

// The cast matters: as signed chars, UTF-8 bytes from 0x80 up would be negative and count as
// blanks. NUL counts as a separator too, so callers test for the end of the text themselves.
bool IsSeparator(char c) { return static_cast<unsigned char>(c) <= 32; }

// The byte count of the UTF-8 sequence a lead byte starts (1 for anything else).
size_t SequenceLength(unsigned char lead) {
    if (lead >= 0xF0) return 4;
    if (lead >= 0xE0) return 3;
    if (lead >= 0xC0) return 2;
    return 1;
}

// A token cut at the buffer's end must not end inside a character.
size_t TrimPartialCharacter(size_t length) {
    // Steps back over follower bytes to the last lead and drops that character if it is
    // incomplete. For "ab" E2 82 with length 4 the lead is at 2, and 2 + 3 is more than 4, so the
    // length becomes 2; with AC present, 2 + 3 equals 5 and nothing is cut.
    size_t start = length;
    while (start > 0 && (static_cast<unsigned char>(s_token[start - 1]) & 0xC0) == 0x80) --start;
    if (start == 0) return length;
    const size_t lead = start - 1;
    return lead + SequenceLength(static_cast<unsigned char>(s_token[lead])) > length ? lead : length;
}

void Append(const char* token) {
    if (s_tokenCount >= kCommandLineMaxTokens) return;  // the list is full: the token is still parsed
    s_tokens[s_tokenCount++] = MEM_STRDUP(token);
}

void ClearTokens() {
    for (int32_t i = 0; i < s_tokenCount; ++i) MemoryManager_Free(s_tokens[i]);
    s_tokenCount = 0;
}

// Reads one token; false (and the position unchanged) at the end of the text.
bool ReadToken(size_t* position, const char* commandLine) {
    // Emptied before any return, so that a failed read leaves an empty token; Argument relies on
    // this.
    s_token[0] = '\0';
    if (commandLine == nullptr) return false;
    size_t at = *position;
    if (commandLine[at] == '\0') return false;
    while (commandLine[at] != '\0' && IsSeparator(commandLine[at])) ++at;
    // Only blanks were left: the position moves to the terminator and no token is added.
    if (commandLine[at] == '\0') {
        *position = at;
        return false;
    }
    bool quoted = false;
    bool cut = false;
    size_t length = 0;
    for (; commandLine[at] != '\0'; ++at) {
        const char c = commandLine[at];
        if (!quoted && IsSeparator(c)) break;
        // Quotes switch blank-splitting off and on and are themselves dropped, wherever they
        // stand: a"b c"d reads as the one token ab cd. A pair of quotes alone gives an empty
        // token, and an unclosed quote runs to the end of the text.
        if (c == '"') {
            quoted = !quoted;
        } else if (length + 1 < kCommandLineTokenSize) {
            s_token[length++] = c;
        } else {
            cut = true;
        }
    }
    if (cut) length = TrimPartialCharacter(length);
    s_token[length] = '\0';
    Append(s_token);
    *position = at;
    return true;
}

// The argument of an option: the next token, empty at the end of the text.
const char* Argument(size_t* position, const char* commandLine) {
    // The next token is taken whatever it looks like, even another option. The returned text is
    // the shared buffer and lasts until the next read.
    ReadToken(position, commandLine);
    return s_token;
}

void SetText(char** holder, const char* text) {
    // Copies before freeing, so the text may come from the holder's own old value.
    char* copy = MEM_STRDUP(text);
    MemoryManager_Free(*holder);
    *holder = copy;
}

int32_t ParseNumber(const char* text) {
    // Reads leading digits only: "12ab" gives 12 and text without a number gives 0. Values outside
    // 32 bits are clamped, as long can be wider than that.
    const long value = std::strtol(text, nullptr, 10);
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(value);
}

bool GameFileSet() { return g_pRequestedGameFile != nullptr && g_pRequestedGameFile[0] != '\0'; }

// Only these options start afresh on each parse; others, such as tracing, headless mode and the
// file names, keep their value until set again.
void ResetPerParseOptions() {
    g_DebugMode = false;
    g_ExtensionCallsOff = false;
    g_RecordInput = false;
    g_PlaybackInput = false;
    g_CodeExecutionEnabled = true;
    g_AudioOff = false;
    g_ForceWindowed = false;
    g_OverlayFlags = 0;
}

void SetLaunchArguments(const char* token) {
    std::string text(token);
    if (!text.empty() && text.back() == '/') text.pop_back();
    const size_t skip = text.compare(0, 11, "pfplayer://") == 0 ? 11 : 9;
    SetText(&g_pLaunchArguments, text.size() > skip ? text.c_str() + skip : "");
}

// Matches whole tokens, case included. A token that fits no option changes no setting but stays in
// the token list.
void ApplyOption(const char* token, size_t* position, const char* commandLine) {
    const auto is = [token](const char* option) { return std::strcmp(token, option) == 0; };
    if (is("-debug")) {
        // Order counts: "-debug" works before "-game x" but is ignored after it, or when a game
        // file is already set from elsewhere.
        if (!GameFileSet()) {
            g_DebugMode = true;
            g_OverlayFlags = 2;
            if (g_pPhysicsInstallAssertHandler != nullptr) g_pPhysicsInstallAssertHandler();
        }
    } else if (is("-trace")) {
        g_TraceCode = true;
    } else if (is("-ext")) {
        g_ExtensionCallsOff = true;
    } else if (is("-noerrors")) {
        g_ShowErrorDialogs = false;
    } else if (is("-oldexec")) {
        g_CodeExecutionEnabled = false;
    } else if (is("-noaudio")) {
        g_AudioOff = true;
    } else if (is("-inawindow")) {
        g_ForceWindowed = true;
    } else if (is("-game")) {
        SetText(&g_pRequestedGameFile, Argument(position, commandLine));
    } else if (is("-exit")) {
        SetText(&g_pExitGameFile, Argument(position, commandLine));
    } else if (is("-dir")) {
        SetText(&g_pDirectoryOption, Argument(position, commandLine));
    } else if (is("-record")) {
        g_RecordInput = true;
        SetText(&g_pRecordFile, Argument(position, commandLine));
    } else if (is("-playback")) {
        g_PlaybackInput = true;
        // Shares its file name with "-record", so the later of the two options decides it.
        SetText(&g_pRecordFile, Argument(position, commandLine));
    } else if (is("-steam")) {
        g_SecureMode = true;
    } else if (is("-software")) {
        g_SoftwareVertexProcessing = true;
    } else if (is("-intel")) {
        g_ManualClears = true;
    } else if (is("-audiodebug")) {
        g_OverlayFlags |= 0x10;
    } else if (is("-networkdebug")) {
        g_NetworkDebug = true;
    } else if (is("-vanillaGFX")) {
        g_VanillaGraphics = true;
    } else if (is("-output")) {
        // SetText frees the old text, so the public pointer has to be set again each time or it
        // would point to freed memory.
        SetText(&s_outputFile, Argument(position, commandLine));
        g_pOutputFile = s_outputFile;
    } else if (is("-debugoutput")) {
        SetText(&s_debugOutputFile, Argument(position, commandLine));
        g_pDebugOutputFile = s_debugOutputFile;
    } else if (is("-headless")) {
        g_isHeadless = true;
    } else if (is("-profiledump")) {
        // Two arguments in fixed order, file then frame count. The file name must be copied first,
        // because reading the count overwrites the shared buffer.
        SetText(&g_pProfileDumpFile, Argument(position, commandLine));
        g_ProfileDumpFrames = ParseNumber(Argument(position, commandLine));
    } else if (std::strncmp(token, "pfplayer:", 9) == 0) {
        SetLaunchArguments(token);
    } else if (is("-sleepmargin")) {
        g_SleepMargin = ParseNumber(Argument(position, commandLine));
        g_SleepMarginFromCommandLine = true;
    } else if (is("-multivb")) {
        g_VertexBufferMethod = 1;
        g_VertexBufferMethodFromCommandLine = true;
    } else if (is("-novb")) {
        g_VertexBufferMethod = 2;
        g_VertexBufferMethodFromCommandLine = true;
    } else if (is("-compresstextures")) {
        g_CompressTextures = true;
    } else if (is("-manualvsync")) {
        g_AlternateSyncMethod = true;
    }
}

}  // namespace

// Besides moving on, this puts the token in the shared buffer and adds a copy to the token list.
size_t CommandLine_NextToken(size_t position, const char* commandLine) {
    ReadToken(&position, commandLine);
    return position;
}

const char* CommandLine_CurrentToken() { return s_token; }

void CommandLine_Parse(const char* commandLine) {
    // Runs before the null test, so a null command line still resets these options but keeps the
    // old token list.
    ResetPerParseOptions();
    if (commandLine == nullptr) return;
    ClearTokens();
    size_t position = 0;
    while (ReadToken(&position, commandLine)) {
        // Options with arguments read further tokens into the buffer: match on a copy.
        const std::string token(s_token);
        ApplyOption(token.c_str(), &position, commandLine);
    }
}

int32_t CommandLine_TokenCount() { return s_tokenCount; }

const char* CommandLine_Token(int32_t index) {
    // The text belongs to the list and is freed by the next parse or by CommandLine_Free.
    return index >= 0 && index < s_tokenCount ? s_tokens[index] : nullptr;
}

char* CommandLine_FromArguments(int argc, const char* const* argv) {
    std::string text;
    for (int i = 0; i < argc; ++i) {
        if (i > 0) text += ' ';
        std::string argument;
        bool blanks = false;
        for (const char* c = argv[i] != nullptr ? argv[i] : ""; *c != '\0'; ++c) {
            // Quotes inside an argument are dropped, since the tokenizer has no escape for them
            // and would take them as switches.
            if (*c == '"') continue;
            if (IsSeparator(*c)) blanks = true;
            argument += *c;
        }
        // Arguments with blanks, and empty ones, are quoted to survive as one token: run, -game,
        // my game becomes run -game "my game". The caller owns the returned copy.
        if (blanks || argument.empty()) text += '"' + argument + '"';
        else text += argument;
    }
    return MEM_STRDUP(text.c_str());
}

void CommandLine_Free() {
    ClearTokens();
    s_token[0] = '\0';
    for (char** text : {&g_pRequestedGameFile, &g_pExitGameFile, &g_pDirectoryOption, &g_pRecordFile,
                        &g_pProfileDumpFile, &g_pLaunchArguments}) {
        MemoryManager_Free(*text);
        *text = nullptr;
    }
    // The public pointers are cleared only while they still refer to the texts held here, and
    // before those are freed; a pointer set elsewhere is left alone.
    if (g_pOutputFile == s_outputFile) g_pOutputFile = nullptr;
    if (g_pDebugOutputFile == s_debugOutputFile) g_pDebugOutputFile = nullptr;
    MemoryManager_Free(s_outputFile);
    MemoryManager_Free(s_debugOutputFile);
    s_outputFile = s_debugOutputFile = nullptr;
}
