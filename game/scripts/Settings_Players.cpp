// The players' sections of the settings file: find a player's section by
// name, choose (or create) and read the current player's section, write it.
// Every number read is checked against its range; a bad one is replaced by
// its default, in memory and in the file.

#include <cstddef>

#include "Settings.h"

using namespace Shell;

namespace {

// "CfgPlayerName" + i and its kin: the key of side i.
Local SideKey(CInstance* self, CInstance* other, const char* key, int32_t i) {
    // Also builds the score keys, with the level in place of the side: "CfgPlayerName" and 1 give
    // "CfgPlayerName1", "CfgS" and 12 give "CfgS12".
    return Join(key, Str(self, other, Local(i)));
}

// The per-side keys in write order, with their globals and ranges.
constexpr struct {
    // The key without its side number; SideKey adds 0 or 1.
    const char* key;
    // The global holds an array with one entry per side, so it is reached through Element and
    // SetElement, unlike the single numbers below.
    int32_t slot;
    const CfgRange* range;
} kSideNumbers[] = {{"CfgPlayerType", G::CfgPlayerType, &kCfgSwitch},
                    {"CfgPlayerBoardIx", G::CfgPlayerBoardIx, &kCfgBoardSet},
                    {"CfgTokenSprIndex", G::CfgTokenSprIndex, &kCfgTokenSet}};

// The keys of one number each, with their defaults: the volumes come before the names, the
// progress after the sides.
struct PlayerNumber {
    const char* key;
    int32_t slot;
    const CfgRange* range;
    // Serves twice: ReadNumbers puts it in place of a bad stored value, and MainCfgWrite with
    // doInit sets it for a new player. A key missing from the file does not get it.
    double fallback;
};
constexpr PlayerNumber kVolumes[] = {{"CfgSound", G::CfgSound, &kCfgVolume, 50},
                                     {"CfgMusic", G::CfgMusic, &kCfgVolume, 50},
                                     {"CfgGameSpeed", G::CfgGameSpeed, &kCfgVolume, 50}};
constexpr PlayerNumber kProgress[] = {{"CfgMode", G::CfgMode, &kCfgSwitch, 0},
                                      {"CfgLevel", G::CfgLevel, &kCfgLevel, 0},
                                      {"CfgHighLevel", G::CfgHighLevel, &kCfgLevel, 0}};

// Writes into the ini the caller has open. N comes from the table passed in, so a row added to a
// table is written, read and given its default without touching the loops.
template <size_t N>
void WriteNumbers(CInstance* self, CInstance* other, const Local& sect, const PlayerNumber (&keys)[N]) {
    for (const PlayerNumber& k : keys)
        Call(B::ini_write_string, self, other, sect, k.key, CallScript(pfl_Script_NumToStr, self, other, Global(k.slot)));
}
// The global's present value is passed as the one for a missing key, so such a key leaves memory
// as it is. A bad value gives the row's fallback, which is also stored in the file. The caller
// must have the ini open.
template <size_t N>
void ReadNumbers(CInstance* self, CInstance* other, const Local& sect, const PlayerNumber (&keys)[N]) {
    for (const PlayerNumber& k : keys)
        Global(k.slot) = CfgReadNumber(self, other, sect, k.key, Global(k.slot), *k.range, k.fallback, true);
}

}  // namespace

// MainCfgReadUserSect(userName, openFile): the first section Player0..Player19 whose
// CfgPlayerName0 is userName, or "".
ScriptValue* pfl_Script_MainCfgReadUserSect(CInstance* self, CInstance* other, ScriptValue* result, int32_t argc,
                                            ScriptValue** args) {
    CODE_FRAME("pfl_Script_MainCfgReadUserSect");
    const ScriptValue& userName = ARG(0);
    const ScriptValue& openFile = ARG(1);
    Local found("");
    LINE(1);
    // An empty name belongs to nobody. This returns before the file is opened, so there is nothing
    // to close.
    if (Cond(Call(B::is_string, self, other, userName)) && Eq(userName, "")) return Return(result, found);
    LINE(2);
    // Callers that already have the ini open pass 0, as MainCfgRead and CfgGuestSection do. One
    // ini can be open at a time, so opening and closing here would take theirs away in the middle
    // of their work.
    if (Cond(openFile)) Call(B::ini_open, self, other, Global(G::CfgFile));
    LINE(3);
    for (int32_t n = 0; n < kMaxPlayers; ++n) {
        const Local section = PlayerSection(self, other, n);
        if (!Cond(Call(B::ini_section_exists, self, other, section))) continue;
        const Local name = Call(B::ini_read_string, self, other, section, "CfgPlayerName0", "");
        // A section without a name is passed over, and when two sections hold the same name the
        // lower number wins.
        if (Ne(name, "") && Eq(name, userName)) {
            found = section;
            // Leaves the loop and not the script, so that the close below still runs.
            break;
        }
    }
    LINE(4);
    if (Cond(openFile)) Call(B::ini_close, self, other);
    return Return(result, found);
}

// MainCfgRead(userSection, userName): chooses or creates the player's section, makes it the
// current one and reads it; 1, or 0 when no section can be named.
ScriptValue* pfl_Script_MainCfgRead(CInstance* self, CInstance* other, ScriptValue* result, int32_t argc,
                                    ScriptValue** args) {
    CODE_FRAME("pfl_Script_MainCfgRead");
    const Local name("MainCfgRead");
    // A copy, because the steps below put the chosen section into it.
    Local userSection(ARG(0));
    const Local userName(ARG(1));
    LINE(1);
    if (Cond(Global(G::Debug)))
        CallScript(pfl_Script_DLog, self, other,
                   Join("TRACE ", name, "(userSection=", userSection, ",userName=", userName, ") Start..."));
    Call(B::ini_open, self, other, Global(G::CfgFile));
    LINE(2);
    // Three cases: neither argument given, the section already current in memory is used; a name
    // alone, its section is looked up, else a free one is taken, else the last one; a section
    // given, it is used as it stands and the name matters only if it has to be created.
    if (Eq(userSection, "") && Eq(userName, "")) {
        userSection = Local(Global(G::CfgUserSect));
    } else if (Eq(userSection, "")) {
        userSection = CallScript(pfl_Script_MainCfgReadUserSect, self, other, userName, 0);
        if (Eq(userSection, "")) userSection = CfgFreeSection(self, other);
        if (Eq(userSection, "")) {
            if (Cond(Global(G::Debug))) CallScript(pfl_Script_ELog, self, other, Join(name, "User List is full"));
            // The highest section, Player19 with twenty players.
            userSection = PlayerSection(self, other, kMaxPlayers - 1);
            // The last player's section is taken over: it goes, and the new name starts in it
            // as a new player does (below). Say so whatever the debug switch.
            Call(B::ini_section_delete, self, other, userSection);
            Call(B::show_debug_message, self, other,
                 Join(name, " Warning: User List is full, ", userSection, " is taken over by ", userName));
        }
    }
    LINE(3);
    // Reached with an empty section when both arguments were empty and the header's global was
    // empty too; the lookup by name ends in a numbered section.
    if (Eq(userSection, "")) {
        Call(B::ini_close, self, other);
        CallScript(pfl_Script_ELog, self, other,
                   Join(name, "Section Not found In Header [1]", Str(self, other, userSection)));
        return Return(result, 0);
    }
    // A section deleted above no longer exists here, so a takeover goes through the same creation
    // as a free section.
    if (Cond(Call(B::ini_section_exists, self, other, userSection))) {
        LINE(4);
        // MainCfgWriteHdr opens the file itself, so it must be closed first; closing also stores a
        // deletion made above.
        Call(B::ini_close, self, other);
        CallScript(pfl_Script_MainCfgWriteHdr, self, other, userSection, 0);
    } else {
        LINE(5);
        Call(B::ini_close, self, other);
        // The header goes first because it makes the section current in CfgUserSect, and
        // MainCfgWrite writes to that section. The other way round, the new player's defaults
        // would land in the section of the player before.
        CallScript(pfl_Script_MainCfgWriteHdr, self, other, userSection, 0);
        // With doInit 1 this sets the defaults in memory and writes nothing; the next call puts
        // the name in and writes them. Without it the new section would get the previous player's
        // values.
        CallScript(pfl_Script_MainCfgWrite, self, other, userName, 1);
        CallScript(pfl_Script_MainCfgWrite, self, other, userName, 0);
    }
    LINE(6);
    Call(B::ini_open, self, other, Global(G::CfgFile));
    // Set by MainCfgWriteHdr in both branches above, so this is the chosen section.
    const Local sect(Global(G::CfgUserSect));
    ReadNumbers(self, other, sect, kVolumes);
    for (int32_t i = 0; i < 2; ++i)
        SetElement(Global(G::CfgPlayerName), i,
                   Call(B::ini_read_string, self, other, sect, SideKey(self, other, "CfgPlayerName", i),
                        Element(Global(G::CfgPlayerName), i)));
    // A bad value falls back to the number of its side: a damaged "CfgTokenSprIndex1" becomes 1.
    for (int32_t i = 0; i < 2; ++i)
        for (const auto& side : kSideNumbers)
            SetElement(Global(side.slot), i,
                       CfgReadSideNumber(self, other, sect, side.key, i, Element(Global(side.slot), i), *side.range,
                                         true));
    ReadNumbers(self, other, sect, kProgress);
    LINE(7);
    // The scores form a list that ends at the first -1. With CfgS0=300, CfgS1=412.1 and no CfgS2,
    // entries 0 and 1 are read, entry 2 becomes -1 and the loop stops. A bad score also reads as
    // -1 and so ends the list there.
    for (int32_t level = 0; level < kLevelCount; ++level) {
        const Local key = SideKey(self, other, "CfgS", level);
        SetElement(Global(G::CfgS), level,
                   CfgReadNumber(self, other, sect, ScriptValue_GetText(key.Ptr()), Local(-1), kCfgScore, -1, true));
        if (Eq(Element(Global(G::CfgS), level), -1)) break;
    }
    LINE(8);
    // The total comes from its own key; it is not added up again from the scores just read.
    Global(G::CfgTotScr) =
        CfgReadNumber(self, other, sect, "CfgTotScr", Global(G::CfgTotScr), kCfgTotal, 0, true);
    Call(B::ini_close, self, other);
    if (Cond(Global(G::Debug))) CallScript(pfl_Script_DLog, self, other, Join("TRACE ", name, " End..."));
    return Return(result, 1);
}

// MainCfgWrite(userName, doInit): the player defaults in memory, or the current section written.
ScriptValue* pfl_Script_MainCfgWrite(CInstance* self, CInstance* other, ScriptValue* result, int32_t argc,
                                     ScriptValue** args) {
    CODE_FRAME("pfl_Script_MainCfgWrite");
    const Local name("MainCfgWrite");
    const ScriptValue& userName = ARG(0);
    const ScriptValue& doInit = ARG(1);
    LINE(1);
    if (Cond(Global(G::Debug)))
        CallScript(pfl_Script_DLog, self, other,
                   Join("TRACE: ", name, "(userName=", userName, " doInit=",
                        CallScript(pfl_Script_BoolToStr, self, other, doInit), ") Start..."));
    LINE(2);
    if (Cond(doInit)) {
        for (const PlayerNumber& k : kVolumes) Global(k.slot) = k.fallback;
        SetElement(Global(G::CfgPlayerName), 0, Global(G::CfgGuestName));
        SetElement(Global(G::CfgPlayerName), 1, "Enemy");
        for (const auto& side : kSideNumbers)
            for (int32_t i = 0; i < 2; ++i) SetElement(Global(side.slot), i, i);
        for (const PlayerNumber& k : kProgress) Global(k.slot) = k.fallback;
        // Entry 0 gets 0, every later entry -1: the loop stops after the first -1.
        for (int32_t level = 0; level < kLevelCount; ++level) {
            SetElement(Global(G::CfgS), level, level == 0 ? 0 : -1);
            if (level > 0) break;
        }
        Global(G::CfgTotScr) = 0;
        return result;
    }
    LINE(3);
    // Must come before the write, since CfgPutPlayer takes the name from the global. An empty name
    // becomes the guest's.
    CallScript(pfl_Script_MainSetUserName, self, other, userName);
    LINE(4);
    Call(B::ini_open, self, other, Global(G::CfgFile));
    CfgPutPlayer(self, other);  // steps 4 to 6's keys
    LINE(6);
    Call(B::ini_close, self, other);
    if (Cond(Global(G::Debug))) CallScript(pfl_Script_DLog, self, other, Join(name, " End..."));
    return Return(result, 1);
}

namespace Shell {

// Works on whichever ini is open: the settings file for MainCfgWrite, the nameless one for
// CfgWriteFresh. CfgUserSect must already name the section meant.
void CfgPutPlayer(CInstance* self, CInstance* other) {
    const Local sect(Global(G::CfgUserSect));
    WriteNumbers(self, other, sect, kVolumes);
    for (int32_t i = 0; i < 2; ++i) {
        Call(B::ini_write_string, self, other, sect, SideKey(self, other, "CfgPlayerName", i),
             Element(Global(G::CfgPlayerName), i));
        for (const auto& side : kSideNumbers)
            Call(B::ini_write_string, self, other, sect, SideKey(self, other, side.key, i),
                 CallScript(pfl_Script_NumToStr, self, other, Element(Global(side.slot), i)));
    }
    WriteNumbers(self, other, sect, kProgress);
    for (int32_t level = 0; level < kLevelCount; ++level) {
        const Local score = BestScore(self, other, level);
        // The same end of list as in MainCfgRead: scores 300, 412.1 and -1 write CfgS0 and CfgS1
        // and nothing for level 2.
        if (Eq(score, -1)) break;
        const Local key = SideKey(self, other, "CfgS", level);
        // A score above its floor carries a margin grade, as 412.1 does over 412, and is written
        // as a real number to keep it; a whole score is written as text like the other numbers.
        if (Gt(score, Call(B::floor, self, other, score)))
            Call(B::ini_write_real, self, other, sect, key, score);
        else
            Call(B::ini_write_string, self, other, sect, key, CallScript(pfl_Script_NumToStr, self, other, score));
    }
    Call(B::ini_write_string, self, other, sect, "CfgTotScr",
         CallScript(pfl_Script_NumToStr, self, other, Global(G::CfgTotScr)));
}

// Gaps are filled first: with Player0 and Player2 in the file this gives Player1.
Local CfgFreeSection(CInstance* self, CInstance* other) {
    for (int32_t n = 0; n < kMaxPlayers; ++n) {
        const Local section = PlayerSection(self, other, n);
        if (!Cond(Call(B::ini_section_exists, self, other, section))) return section;
    }
    return Local("");
}

// Names a section without creating or changing it. The caller must have the ini open, as the
// lookup is told not to open it.
Local CfgGuestSection(CInstance* self, CInstance* other) {
    Local section = CallScript(pfl_Script_MainCfgReadUserSect, self, other, Global(G::CfgGuestName), 0);
    if (Eq(section, "")) section = CfgFreeSection(self, other);
    if (Eq(section, "")) section = PlayerSection(self, other, 0);
    return section;
}

}  // namespace Shell
