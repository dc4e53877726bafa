// The settings file "tessarin.ini" as the shell's start-up keeps it: written
// byte for byte on a first run, read back on the next, a foreign file kept as
// "tessarin.ini.bak" before it is replaced, the header's current player read,
// and the players' sections found, created and taken over.

#include <unistd.h>

#include <cstdio>
#include <utility>

#include "SettingsText.h"
#include "ShellGame.h"

namespace {

using namespace ShellGame;

using Keys = std::vector<std::pair<std::string, std::string>>;

// The header's keys and a new player's, in the order the scripts write them.
const Keys kHeader = {{"CfgGameId", "Tessarin"},  {"CfgGameRev", "1.000000"},  {"CfgFullScreen", "1"},
                      {"CfgKeyboard", "1"},       {"CfgGameQuality", "1"},     {"CfgGameLanguage", "EN"},
                      {"CfgUserSect", "Player0"}};
const Keys kNewPlayer = {{"CfgSound", "50"},          {"CfgMusic", "50"},          {"CfgGameSpeed", "50"},
                         {"CfgPlayerName0", "Player 1"}, {"CfgPlayerType0", "0"}, {"CfgPlayerBoardIx0", "0"},
                         {"CfgTokenSprIndex0", "0"},  {"CfgPlayerName1", "Enemy"}, {"CfgPlayerType1", "1"},
                         {"CfgPlayerBoardIx1", "1"},  {"CfgTokenSprIndex1", "1"},  {"CfgMode", "0"},
                         {"CfgLevel", "0"},           {"CfgHighLevel", "0"},       {"CfgS0", "0"},
                         {"CfgTotScr", "0"}};

// One section as the ini store writes it: every value quoted, CR LF line ends.
// The store keeps the order in which sections and keys were read or first written.
std::string Section(const std::string& name, const Keys& keys) {
    std::string text = "[" + name + "]\r\n";
    for (const auto& [key, value] : keys) text += key + "=\"" + value + "\"\r\n";
    return text;
}

class ShellSettingsFile : public ::testing::Test {
protected:
    void SetUp() override {
        std::remove((SaveArea() + kIni).c_str());
        std::remove((SaveArea() + kIni + ".bak").c_str());
        outputAt = Output().text.size();
    }
    static std::string Ini() { return ReadFile(SaveArea() + kIni); }
    std::string OutputSince() const { return Output().text.substr(outputAt); }

    size_t outputAt = 0;
};

TEST_F(ShellSettingsFile, FirstStartWritesTheFileByteForByteAndTheNextReadsItBack) {
    Script(pfl_Script_MainCreate);
    // The header was written alone, then the player beside it, then the header again
    // when the player's section became the current one: three rewrites, in order.
    EXPECT_EQ(Ini(), Section("Embervale", kHeader) + Section("Player0", kNewPlayer));
    EXPECT_EQ(Num(Global(G::CfgFileIO)), 1);
    EXPECT_EQ(Text(Global(G::NewPlayerName)), "Player 1");
    EXPECT_EQ(Text(Global(G::CfgUserSect)), "Player0");
    EXPECT_EQ(Num(Global(G::CfgAudioEnable)), 1);

    // The next start reads it and writes the header once more: the same file, in the same order.
    Script(pfl_Script_MainCreate);
    EXPECT_EQ(Ini(), Section("Embervale", kHeader) + Section("Player0", kNewPlayer));
    EXPECT_EQ(Num(Global(G::CfgFileIO)), 1);
    EXPECT_EQ(access((SaveArea() + kIni + ".bak").c_str(), F_OK), -1) << "a valid file is not backed up";
}

TEST_F(ShellSettingsFile, ForeignFileIsKeptAsBakThenReplacedWithItsHeaderValuesAndOneDefaultPlayer) {
    const std::string foreign =
        "[Embervale]\r\nCfgGameId=\"Othergame\"\r\nCfgKeyboard=\"0\"\r\nCfgFullScreen=\"0\"\r\n"
        "CfgUserSect=\"Player2\"\r\n[Player0]\r\nCfgPlayerName0=\"Ann\"\r\n[Player2]\r\nCfgPlayerName0=\"Bo\"\r\n";
    WriteFile(SaveArea() + kIni, foreign);
    Script(pfl_Script_MainCreate);

    EXPECT_EQ(ReadFile(SaveArea() + kIni + ".bak"), foreign) << "the players of a foreign file are kept";
    EXPECT_NE(OutputSince().find("saved as tessarin.ini.bak"), std::string::npos) << OutputSince();
    Keys header = kHeader;
    header[2].second = "0";  // CfgFullScreen, CfgKeyboard and the current section come from the foreign header
    header[3].second = "0";
    header[6].second = "Player2";
    EXPECT_EQ(Ini(), Section("Embervale", header) + Section("Player2", kNewPlayer));
    EXPECT_EQ(Num(Global(G::CfgFileIO)), 1);
    EXPECT_EQ(Num(Global(G::CfgKeyboard)), 0);
    EXPECT_EQ(Text(Global(G::NewPlayerName)), "Player 1");
}

TEST_F(ShellSettingsFile, HeadersCurrentSectionIsTheOneRead) {
    WriteFile(SaveArea() + kIni,
              "[Embervale]\r\nCfgGameId=\"Tessarin\"\r\nCfgUserSect=\"Player3\"\r\n"
              "[Player0]\r\nCfgPlayerName0=\"Ann\"\r\nCfgLevel=\"2\"\r\n"
              "[Player3]\r\nCfgPlayerName0=\"Bo\"\r\nCfgLevel=\"7\"\r\nCfgMusic=\"30\"\r\nCfgS0=\"120\"\r\n"
              "CfgS1=\"340.200000\"\r\nCfgS3=\"999\"\r\nCfgPlayerType1=\"0\"\r\n");
    Script(pfl_Script_MainCreate);
    EXPECT_EQ(TextAt(G::CfgPlayerName, 0), "Bo");
    EXPECT_EQ(Text(Global(G::NewPlayerName)), "Bo");
    // Applying the settings sets the level again through the board rules' GetGameLevel.
    if (BoardRulesLinked()) {
        EXPECT_EQ(Num(Global(G::CfgLevel)), 7);
    }
    EXPECT_EQ(Num(Global(G::CfgMusic)), 30);
    EXPECT_EQ(Num(Global(G::CfgSound)), 50) << "a missing key keeps the default";
    // The score list ends at the first level without a score.
    EXPECT_EQ(At(G::CfgS, 0), 120);
    EXPECT_DOUBLE_EQ(At(G::CfgS, 1), 340.2);
    EXPECT_EQ(At(G::CfgS, 2), -1);
    EXPECT_EQ(At(G::CfgPlayerType, 1), 1) << "the opponent is always the computer after start-up";
}

TEST_F(ShellSettingsFile, PlayersSectionsAreFoundCreatedAndTheLastTakenOverWhenAllAreUsed) {
    Script(pfl_Script_MainCreate);
    // A new name takes the first free section.
    WriteFile(SaveArea() + kIni, Ini() + "[Player1]\r\nCfgPlayerName0=\"Ann\"\r\n[Player4]\r\nCfgPlayerName0=\"Cy\"\r\n");
    EXPECT_EQ(Text(Script(pfl_Script_MainCfgReadUserSect, "Cy", 1)), "Player4");
    EXPECT_EQ(Text(Script(pfl_Script_MainCfgReadUserSect, "cy", 1)), "") << "names compare with their case";
    EXPECT_EQ(Num(Script(pfl_Script_MainCfgRead, "", "Dee")), 1);
    EXPECT_EQ(Text(Global(G::CfgUserSect)), "Player2");
    EXPECT_EQ(TextAt(G::CfgPlayerName, 0), "Dee");
    EXPECT_NE(Ini().find("CfgUserSect=\"Player2\""), std::string::npos);
    EXPECT_NE(Ini().find("[Player2]\r\n"), std::string::npos);

    // All twenty in use: a new player takes over Player19, and the output console says so.
    std::string all = "[Embervale]\r\nCfgGameId=\"Tessarin\"\r\n";
    for (int n = 0; n < 20; ++n) all += "[Player" + std::to_string(n) + "]\r\nCfgPlayerName0=\"P" + std::to_string(n) + "\"\r\n";
    WriteFile(SaveArea() + kIni, all);
    EXPECT_EQ(Num(Script(pfl_Script_MainCfgRead, "", "Newcomer")), 1);
    EXPECT_EQ(Text(Global(G::CfgUserSect)), "Player19");
    EXPECT_NE(OutputSince().find("User List is full, Player19 is taken over by Newcomer"), std::string::npos)
        << OutputSince();
}

TEST_F(ShellSettingsFile, ScoresAreWrittenWholeOrWithSixFractionDigitsUpToTheFirstWithout) {
    Script(pfl_Script_MainCreate);
    Compiled::SetElement(Global(G::CfgS), 0, 120);
    Compiled::SetElement(Global(G::CfgS), 1, 340.2);
    Compiled::SetElement(Global(G::CfgS), 2, -1);
    Compiled::SetElement(Global(G::CfgS), 3, 77);
    Script(pfl_Script_MainCfgWrite, "Ann", 0);
    const std::string ini = Ini();
    EXPECT_NE(ini.find("CfgS0=\"120\"\r\n"), std::string::npos) << ini;
    EXPECT_NE(ini.find("CfgS1=\"340.200000\"\r\n"), std::string::npos) << ini;
    EXPECT_EQ(ini.find("CfgS2="), std::string::npos);
    EXPECT_EQ(ini.find("CfgS3="), std::string::npos) << "nothing after the first level without a score";
    EXPECT_NE(ini.find("CfgPlayerName0=\"Ann\""), std::string::npos);
    // An empty name is stored as the guest's.
    Script(pfl_Script_MainCfgWrite, "", 0);
    EXPECT_NE(Ini().find("CfgPlayerName0=\"Player 1\""), std::string::npos);
}

TEST_F(ShellSettingsFile, ClearRemovesTheHeaderAndPlayersZeroToNineteenOnly) {
    WriteFile(SaveArea() + kIni, "[Embervale]\r\nCfgGameId=\"Tessarin\"\r\n[Player0]\r\nA=\"1\"\r\n[Player5]\r\nA=\"1\"\r\n"
                                 "[Player20]\r\nA=\"1\"\r\n");
    Script(pfl_Script_MainCfgClear);
    EXPECT_EQ(Ini(), "[Player20]\r\nA=\"1\"\r\n");
}

}  // namespace

namespace {

using SettingsText::Parse;
using SettingsText::Sections;

// A player section of values that are all in range and none at its default,
// so a value read as its default is told apart from one kept.
const Sections kPlayerInRange = {
    {"Player0",
     {{"CfgSound", "40"}, {"CfgMusic", "30"}, {"CfgGameSpeed", "70"}, {"CfgPlayerName0", "Ann"},
      {"CfgPlayerName1", "Enemy"}, {"CfgPlayerType0", "0"}, {"CfgPlayerType1", "1"}, {"CfgPlayerBoardIx0", "2"},
      {"CfgPlayerBoardIx1", "3"}, {"CfgTokenSprIndex0", "4"}, {"CfgTokenSprIndex1", "5"}, {"CfgMode", "1"},
      {"CfgLevel", "7"}, {"CfgHighLevel", "9"}, {"CfgS0", "120"}, {"CfgS1", "340.200000"}, {"CfgTotScr", "460"}}}};

// One damaged value: where it is, what the file holds there, what is read
// (a global, or an element of one) and what the file holds afterwards.
struct BadValue {
    const char* section;
    const char* key;
    const char* stored;
    int32_t slot;
    int32_t element;  // -1: the global itself
    double read;
    const char* after;
};

// Each key's kinds of damage: below and above its range, not a number, empty,
// too large to be a number, a fraction where whole numbers belong.
const BadValue kBadValues[] = {
    {"Player0", "CfgTokenSprIndex0", "-5", G::CfgTokenSprIndex, 0, 0, "0"},
    {"Player0", "CfgTokenSprIndex0", "99", G::CfgTokenSprIndex, 0, 0, "0"},
    // The opponent's sets follow the player's once applied: 4 pairs with 5, 2 with 3.
    {"Player0", "CfgTokenSprIndex1", "16", G::CfgTokenSprIndex, 1, 5, "1"},
    {"Player0", "CfgPlayerBoardIx0", "nan", G::CfgPlayerBoardIx, 0, 0, "0"},
    {"Player0", "CfgPlayerBoardIx1", "6", G::CfgPlayerBoardIx, 1, 3, "1"},
    {"Player0", "CfgPlayerType0", "0.5", G::CfgPlayerType, 0, 0, "0"},
    {"Player0", "CfgSound", "", G::CfgSound, -1, 50, "50"},
    {"Player0", "CfgMusic", "150", G::CfgMusic, -1, 50, "50"},
    {"Player0", "CfgGameSpeed", "1e400", G::CfgGameSpeed, -1, 50, "50"},
    {"Player0", "CfgMode", "-1", G::CfgMode, -1, 0, "0"},
    {"Player0", "CfgLevel", "600", G::CfgLevel, -1, 0, "0"},
    {"Player0", "CfgLevel", "3.5", G::CfgLevel, -1, 0, "0"},
    {"Player0", "CfgLevel", "seven", G::CfgLevel, -1, 0, "0"},
    {"Player0", "CfgHighLevel", "-3", G::CfgHighLevel, -1, 0, "0"},
    {"Player0", "CfgS0", "NaN", G::CfgS, 0, -1, "-1"},
    {"Player0", "CfgS1", "1e300", G::CfgS, 1, -1, "-1"},
    {"Player0", "CfgS1", "-0.5", G::CfgS, 1, -1, "-1"},
    {"Player0", "CfgTotScr", "-50", G::CfgTotScr, -1, 0, "0"},
    {"Embervale", "CfgFullScreen", "2", G::CfgFullScreen, -1, 1, "1"},
    {"Embervale", "CfgKeyboard", "-7", G::CfgKeyboard, -1, 1, "1"},
    {"Embervale", "CfgGameQuality", "inf", G::CfgGameQuality, -1, 1, "1"},
};

void PrintTo(const BadValue& v, std::ostream* out) { *out << "[" << v.section << "] " << v.key << "=\"" << v.stored << "\""; }

class ShellSettingsValues : public ShellSettingsFile, public ::testing::WithParamInterface<BadValue> {};

TEST_P(ShellSettingsValues, AValueOutOfItsRangeIsReadAsItsDefaultSaidOnceAndRewrittenAloneAsTheDefault) {
    const BadValue& bad = GetParam();
    Sections file = kPlayerInRange;
    file["Embervale"] = {{"CfgGameId", "Tessarin"},  {"CfgGameRev", "1.000000"}, {"CfgFullScreen", "0"},
                         {"CfgKeyboard", "0"},       {"CfgGameQuality", "0"},     {"CfgGameLanguage", "EN"},
                         {"CfgUserSect", "Player0"}};
    file[bad.section][bad.key] = bad.stored;
    std::string text;
    for (const auto& [section, keys] : file) {
        text += "[" + section + "]\r\n";
        for (const auto& [key, value] : keys) text += key + "=\"" + value + "\"\r\n";
    }
    WriteFile(SaveArea() + kIni, text);
    Script(pfl_Script_MainCreate);

    const double read = bad.element < 0 ? Num(Global(bad.slot)) : At(bad.slot, bad.element);
    EXPECT_EQ(read, bad.read);
    const std::string warning = std::string("tessarin.ini Warning: [") + bad.section + "] " + bad.key + "=\"";
    size_t lines = 0;
    for (size_t at = OutputSince().find(warning); at != std::string::npos; at = OutputSince().find(warning, at + 1))
        ++lines;
    EXPECT_EQ(lines, 1u) << OutputSince();
    EXPECT_EQ(OutputSince().find("ERROR!!!"), std::string::npos) << OutputSince();

    // The file: the damaged key holds the default, every other key what it held.
    Sections expected = file;
    expected[bad.section][bad.key] = bad.after;
    EXPECT_EQ(Parse(Ini()), expected) << Ini();
}

INSTANTIATE_TEST_SUITE_P(Keys, ShellSettingsValues, ::testing::ValuesIn(kBadValues),
                         [](const ::testing::TestParamInfo<BadValue>& info) {
                             return std::string(info.param.key) + "_" + std::to_string(info.index);
                         });

TEST_F(ShellSettingsFile, AnUnknownLanguageIsReadAsTheOneThereIs) {
    WriteFile(SaveArea() + kIni, "[Embervale]\r\nCfgGameId=\"Tessarin\"\r\nCfgGameLanguage=\"\"\r\n"
                                 "CfgUserSect=\"Player0\"\r\n[Player0]\r\nCfgPlayerName0=\"Ann\"\r\n");
    Script(pfl_Script_MainCreate);
    EXPECT_EQ(Text(Global(G::CfgGameLanguage)), "EN");
    EXPECT_NE(OutputSince().find("[Embervale] CfgGameLanguage=\"\" is out of range, EN is used"), std::string::npos)
        << OutputSince();
    EXPECT_EQ(Parse(Ini())["Embervale"]["CfgGameLanguage"], "EN");
}

// A current section that names no player (empty, beyond Player19, the header)
// is the guest's: the guest's own section when there is one, else the first
// free one; never an error, never a section named after it.
TEST_F(ShellSettingsFile, AnEmptyOrUnknownCurrentSectionIsTheGuests) {
    const struct {
        const char* current;
        bool guestStored;  // the guest has a section (Player3) beside Ann's (Player0)
        const char* section;
    } cases[] = {{"", true, "Player3"},          {"", false, "Player1"},         {"Player20", true, "Player3"},
                 {"Embervale", true, "Player3"}, {"Player-1", false, "Player1"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("CfgUserSect=\"") + c.current + "\"" + (c.guestStored ? ", guest stored" : ""));
        std::string text = std::string("[Embervale]\r\nCfgGameId=\"Tessarin\"\r\nCfgUserSect=\"") + c.current +
                           "\"\r\n[Player0]\r\nCfgPlayerName0=\"Ann\"\r\nCfgLevel=\"5\"\r\n";
        if (c.guestStored) text += "[Player3]\r\nCfgPlayerName0=\"Player 1\"\r\nCfgMusic=\"20\"\r\n";
        WriteFile(SaveArea() + kIni, text);
        outputAt = Output().text.size();
        Script(pfl_Script_MainCreate);

        EXPECT_EQ(Text(Global(G::CfgUserSect)), c.section);
        EXPECT_EQ(TextAt(G::CfgPlayerName, 0), "Player 1");
        EXPECT_EQ(Num(Global(G::CfgMusic)), c.guestStored ? 20 : 50);
        EXPECT_EQ(Num(Global(G::CfgFileIO)), 1);
        EXPECT_EQ(OutputSince().find("ERROR!!!"), std::string::npos) << OutputSince();
        const Sections after = Parse(Ini());
        EXPECT_EQ(after.count(c.current), c.current == std::string("Embervale") ? 1u : 0u) << Ini();
        EXPECT_EQ(after.at("Embervale").at("CfgUserSect"), c.section);
        EXPECT_EQ(after.at("Player0").at("CfgPlayerName0"), "Ann") << "Ann's place is not the guest's";
        EXPECT_EQ(after.at(c.section).at("CfgPlayerName0"), "Player 1");
    }
}

}  // namespace
