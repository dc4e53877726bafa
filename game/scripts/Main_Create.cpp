// The game's start-up: every global's start value, the constant cell tables,
// the per-player lists and maps, a valid settings file in the save area, the
// current player's settings read, every text set and the settings applied.

#include "Settings.h"

using namespace Shell;

namespace {

// The board's cells in search order: the centre, the inner ring, the outer ring.
constexpr int32_t kSpiralX[25] = {2, 3, 1, 2, 2, 3, 1, 1, 3, 4, 4, 4, 4, 3, 2, 1, 0, 0, 0, 0, 0, 1, 2, 3, 4};
constexpr int32_t kSpiralY[25] = {2, 2, 2, 3, 1, 1, 1, 3, 3, 3, 2, 1, 0, 0, 0, 0, 0, 1, 2, 3, 4, 4, 4, 4, 4};
// Steps from a cell to itself, its four orthogonal and its four diagonal neighbours.
constexpr int32_t kSpiralVX[9] = {0, 1, -1, 0, 0, 1, -1, -1, 1};
constexpr int32_t kSpiralVY[9] = {0, 0, 0, 1, -1, -1, -1, 1, 1};
constexpr int32_t kZigZag[5] = {0, 1, -1, 2, -2};
constexpr int32_t kDeckPositions = 29;
constexpr int32_t kFileReadOnly = 1;  // fa_readonly of file_attributes

// The grade of a line of five cells by its pattern of own tokens: 500 for five,
// 250 for a run of four, 100 for a run of three, else 0.
int32_t MaskGrade(int32_t pattern) {
    int32_t longest = 0, run = 0;
    for (int32_t bit = 0; bit < 5; ++bit) {
        run = (pattern >> bit) & 1 ? run + 1 : 0;
        if (run > longest) longest = run;
    }
    return longest == 5 ? 500 : longest == 4 ? 250 : longest == 3 ? 100 : 0;
}

template <size_t N>
void FillTable(int32_t slot, const int32_t (&values)[N]) {
    for (size_t k = 0; k < N; ++k) SetElement(Global(slot), static_cast<int32_t>(k), values[k]);
}

}  // namespace

// MainCreateAssignEnums(): seeds the random generator.
ScriptValue* pfl_Script_MainCreateAssignEnums(CInstance* self, CInstance* other, ScriptValue* result, int32_t,
                                              ScriptValue**) {
    CODE_FRAME("pfl_Script_MainCreateAssignEnums");
    Call(B::randomize, self, other);
    return result;
}

ScriptValue* pfl_Script_MainCreate(CInstance* self, CInstance* other, ScriptValue* result, int32_t, ScriptValue**) {
    CODE_FRAME("pfl_Script_MainCreate");
    const Local name("MainCreate ");
    if (Eq(Global(G::Debug), 1)) {
        CallScript(pfl_Script_DLog, self, other,
                   Join(name, "() Start... System: ", CallScript(pfl_Script_OsToStr, self, other)));
        CallScript(pfl_Script_DLog, self, other, "DIR:", BuiltinGet(self, V::working_directory));
    }
    LINE(1);
    CallScript(pfl_Script_MainCreateAssignEnums, self, other);
    LINE(2);
    Global(G::Debug) = 0;
    Global(G::LogOnFile) = 0;
    Global(G::Test) = 0;
    Global(G::TestRandomly) = 0;
    Global(G::TestFast) = 0;
    Global(G::TestIgnoreHand) = 0;
    Global(G::DebugShowMouse) = 0;
    Global(G::ShowState) = 6;
    Global(G::TestMsg) = "";
    Global(G::DebugMsg) = "";
    Global(G::CfgFile) = "tessarin.ini";
    Global(G::CfgLogFile) = "tessarin_log.txt";
    Global(G::DebugGamesWon) = 0;
    Global(G::DebugGamesDrawn) = 0;
    Global(G::DebugGamesLost) = 0;
    Global(G::RoomSpeed) = 50;
    Global(G::CfgGameId) = "Tessarin";
    Global(G::CfgGameRev) = 1;
    Global(G::CfgUpdate) = 0;
    Global(G::CfgUpdateHdr) = 0;
    Global(G::CfgFileIO) = 0;
    Global(G::CfgFirstTimer) = 1;
    Global(G::CfgGameSect) = "Embervale";
    Global(G::CfgUserSectPrefix) = "Player";
    Global(G::CfgGuestName) = "Player 1";
    Global(G::CfgAudioEnable) = 0;
    Global(G::CfgTokenSnap) = 0;
    Global(G::NewPlayerName) = "";
    Global(G::AudioGroupsLoaded) = 0;
    Global(G::CharacterButtIndex) = kNoone;
    Global(G::GameCounter) = 0;
    Global(G::GameRoomHeartBeat) = 0;
    Global(G::GameHeartBeat) = 0;
    Global(G::GameTurn) = 0;
    Global(G::CharacterButtCountD) = 0;
    Global(G::FairRandom) = kNone;
    Global(G::GState) = 0;
    Global(G::BestGain) = 0;
    Global(G::BlockGain) = 0;
    Global(G::FirstMover) = 0;
    Global(G::StatusDisplaying) = 0;
    Global(G::LastScoreDelta) = 0;
    Global(G::GameSkew) = 0;
    Global(G::ConsecutiveLoses) = 0;
    Global(G::ScoreFXCountSec) = 2.5;
    for (int32_t slot : {G::ActiveTokInst, G::HighlighedTokInst, G::InputBoxNameInst, G::LastMusicInst,
                         G::LastHiSoundInst, G::LastLoSoundInst})
        Global(slot) = kNoone;
    Global(G::LastSoundGain) = -1;
    LINE(3);
    for (int32_t player = 0; player < 2; ++player) {
        SetElement(Global(G::BoardInstArr), player, kNoone);
        SetElement(Global(G::DeckInstArr), player, kNoone);
        SetElement(Global(G::ScoreInstArr), player, kNoone);
        SetElement(Global(G::TokenList), player, Call(B::ds_list_create, self, other));
        SetElement(Global(G::TokenMap), player, Call(B::ds_map_create, self, other));
        for (int32_t position = 0; position < kDeckPositions; ++position)
            SetElement(Global(G::TokInstArr), player * kRow + position, kNoone);
    }
    for (int32_t player = 0; player < 2; ++player)
        for (int32_t k = 0; k < 4; ++k) SetElement(Global(G::ImgIndex), player * kRow + k, 0);
    LINE(4);
    FillTable(G::SpiralX, kSpiralX);
    FillTable(G::SpiralY, kSpiralY);
    FillTable(G::SpiralVX, kSpiralVX);
    FillTable(G::SpiralVY, kSpiralVY);
    FillTable(G::ZZV, kZigZag);
    for (int32_t pattern = 0; pattern < 32; ++pattern) SetElement(Global(G::MaskGain), pattern, MaskGrade(pattern));
    for (int32_t direction = 0; direction < 4; ++direction)
        for (int32_t line = 0; line < 5; ++line) {
            SetElement(Global(G::StatLine), direction * kRow + line, 0);
            SetElement(Global(G::StatMask), direction * kRow + line, 0);
        }
    SetElement(Global(G::MoveMsg), 0, "");
    SetElement(Global(G::MoveMsg), 1, "");
    FillTable(G::MusPlay, kPlayMusic);
    Global(G::MusIndex) = 0;
    BuiltinSet(self, V::depth, -100000);
    LINE(5);
    CfgForgetWarnings();
    CallScript(pfl_Script_MainCfgWriteHdr, self, other, Join(Global(G::CfgUserSectPrefix), "0"), 1);
    CallScript(pfl_Script_MainCfgWrite, self, other, Global(G::CfgGuestName), 1);
    LINE(6);
    // A file that is not the game's is kept aside before a fresh one is written; one that cannot
    // be kept aside (or is read-only) stays as it is, and the game runs on defaults without it. A
    // file far larger than the game ever writes is not the game's either: it is not even read, but
    // moved aside whole (through a link, the file the link names moves, and the link stays).
    bool leftAlone = false;
    const bool tooLarge = Cond(Call(B::file_exists, self, other, Global(G::CfgFile))) && CfgTooLarge(self, other);
    if (Cond(Call(B::file_exists, self, other, Global(G::CfgFile))) &&
        (tooLarge || !Cond(CallScript(pfl_Script_MainCfgReadHdr, self, other)))) {
        if (Cond(Global(G::Debug)))
            CallScript(pfl_Script_DLog, self, other, Join(name, "Warning: Deleting Cfg File: ", Global(G::CfgFile)));
        const char* why = tooLarge ? " is too large to be this game's (over 1 MB)" : " is not this game's";
        const bool readOnly =
            (Int(Call(B::file_attributes, self, other, Global(G::CfgFile), 0)) & kFileReadOnly) != 0;
        const Local backup = readOnly ? Local("") : CfgKeepAside(self, other, tooLarge);
        if (Eq(backup, "")) {
            leftAlone = true;
            CallScript(pfl_Script_MainCfgWriteHdr, self, other, Join(Global(G::CfgUserSectPrefix), "0"), 1);
            Call(B::show_debug_message, self, other,
                 Join(name, "Warning: Cfg File ", Global(G::CfgFile), why, " and ",
                      readOnly ? "is read-only" : "cannot be kept aside", ": it is left as it is, this game runs on defaults"));
        } else {
            Call(B::show_debug_message, self, other,
                 Join(name, "Warning: Cfg File ", Global(G::CfgFile), why,
                      tooLarge ? ": moved unread to " : ": saved as ", backup));
            // Clearing, deleting and writing the file again step by step would leave it empty or
            // half written when the game is stopped in between: it is replaced once, whole.
            CfgWriteFresh(self, other);
        }
    }
    LINE(7);
    if (!Cond(Call(B::file_exists, self, other, Global(G::CfgFile)))) {
        if (Cond(Global(G::Debug))) CallScript(pfl_Script_DLog, self, other, "First time creation of Cfg file");
        CallScript(pfl_Script_MainCfgWriteHdr, self, other, Global(G::CfgUserSect), 0);
        CallScript(pfl_Script_MainCfgWrite, self, other, Global(G::CfgGuestName), 0);
    }
    LINE(8);
    if (!leftAlone && Cond(Call(B::file_exists, self, other, Global(G::CfgFile)))) {
        Global(G::CfgFileIO) = CallScript(pfl_Script_MainCfgReadHdr, self, other);
        if (Cond(Global(G::CfgFileIO))) CallScript(pfl_Script_MainCfgRead, self, other, Global(G::CfgUserSect), "");
    } else {
        Global(G::CfgFileIO) = 0;  // nothing in this run writes the file
    }
    LINE(9);
    CallScript(pfl_Script_MainCreateText, self, other);
    CallScript(pfl_Script_MainCfgApply, self, other);
    LINE(10);
    Global(G::CfgAudioEnable) = Gt(Global(G::CfgMusic), 0) || Gt(Global(G::CfgSound), 0) ? 1 : 0;
    LINE(11);
    if (!OnDesktop(self)) Call(B::browser_input_capture, self, other, 1);
    LINE(12);
    Global(G::NewPlayerName) = Element(Global(G::CfgPlayerName), 0);
    SetElement(Global(G::CfgPlayerType), 0, 0);
    SetElement(Global(G::CfgPlayerType), 1, 1);
    Global(G::CurrentWidth) = -1;
    Global(G::CurrentHeight) = -1;
    Global(G::IsLandscape) = 1;
    if (Cond(Global(G::Debug))) CallScript(pfl_Script_DLog, self, other, Join(name, "() End..."));
    return result;
}
