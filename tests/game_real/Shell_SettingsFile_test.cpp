// The settings file "tessarin.ini" as the shell's start-up keeps it: written
// byte for byte on a first run, read back on the next, a foreign file kept as
// "tessarin.ini.bak" before it is replaced, the header's current player read,
// and the players' sections found, created and taken over.

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <utility>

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
// The store puts what it reads and what is written at the head of its lists,
// so each rewrite of the file turns the order of sections and keys around.
std::string Section(const std::string& name, Keys keys, bool reversed) {
    if (reversed) std::reverse(keys.begin(), keys.end());
    std::string text = "[" + name + "]\r\n";
    for (const auto& [key, value] : keys) text += key + "=\"" + value + "\"\r\n";
    return text;
}

const std::string kIni = "tessarin.ini";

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
    // when the player's section became the current one: three rewrites.
    EXPECT_EQ(Ini(), Section("Embervale", kHeader, true) + Section("Player0", kNewPlayer, false));
    EXPECT_EQ(Num(Global(G::CfgFileIO)), 1);
    EXPECT_EQ(Text(Global(G::NewPlayerName)), "Player 1");
    EXPECT_EQ(Text(Global(G::CfgUserSect)), "Player0");
    EXPECT_EQ(Num(Global(G::CfgAudioEnable)), 1);

    // The next start reads it and writes the header once more: same content, order turned.
    Script(pfl_Script_MainCreate);
    EXPECT_EQ(Ini(), Section("Player0", kNewPlayer, true) + Section("Embervale", kHeader, false));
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
    EXPECT_EQ(Ini(), Section("Embervale", header, true) + Section("Player2", kNewPlayer, false));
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
