// The settings file's header: read it into the globals (and tell whether it
// is the game's own), write it from them, and empty the whole file. Each
// script opens the file and closes it before it returns. Besides them, the
// file as a whole: kept aside when it is not the game's, and written when a
// setter changed something.

#include "Settings.h"

using namespace Shell;

// MainCfgReadHdr(): the header into the globals; 1 when its game identifier is ours.
ScriptValue* pfl_Script_MainCfgReadHdr(CInstance* self, CInstance* other, ScriptValue* result, int32_t,
                                       ScriptValue**) {
    CODE_FRAME("pfl_Script_MainCfgReadHdr");
    const Local name("MainCfgReadHdr");
    LINE(1);
    if (Cond(Global(G::Debug))) CallScript(pfl_Script_DLog, self, other, Join("TRACE: ", name, "() Start..."));
    LINE(2);
    Call(B::ini_open, self, other, Global(G::CfgFile));
    LINE(3);
    const Local sect(Global(G::CfgGameSect));
    const Local gameId = Call(B::ini_read_string, self, other, sect, "CfgGameId", "");
    LINE(4);
    // The header is rewritten whenever it is the game's own, so a bad value is not repaired here.
    Global(G::CfgFullScreen) =
        CfgReadNumber(self, other, sect, "CfgFullScreen", Global(G::CfgFullScreen), kCfgSwitch, 1, false);
    Global(G::CfgKeyboard) =
        CfgReadNumber(self, other, sect, "CfgKeyboard", Global(G::CfgKeyboard), kCfgKeyboard, 1, false);
    Global(G::CfgGameQuality) =
        CfgReadNumber(self, other, sect, "CfgGameQuality", Global(G::CfgGameQuality), kCfgSwitch, 1, false);
    LINE(5);
    Global(G::CfgGameLanguage) =
        Call(B::ini_read_string, self, other, sect, "CfgGameLanguage", Global(G::CfgGameLanguage));
    if (Ne(Global(G::CfgGameLanguage), "EN")) {  // the one language there is
        CfgWarnValue(self, other, sect, Local("CfgGameLanguage"), Global(G::CfgGameLanguage), Local("EN"));
        Global(G::CfgGameLanguage) = "EN";
    }
    Global(G::CfgUserSect) = Call(B::ini_read_string, self, other, sect, "CfgUserSect", Global(G::CfgUserSect));
    if (!CfgIsPlayerSection(self, other, Global(G::CfgUserSect))) {  // empty or unknown: the guest plays
        const Local guest = CfgGuestSection(self, other);
        CfgWarnValue(self, other, sect, Local("CfgUserSect"), Global(G::CfgUserSect), guest);
        Global(G::CfgUserSect) = guest;
    }
    LINE(6);
    if (Ne(gameId, Global(G::CfgGameId))) {
        Call(B::ini_close, self, other);
        if (Cond(Global(G::Debug)))
            CallScript(pfl_Script_DLog, self, other,
                       Join(name, "Warning: Invalid Cfg File: ", Global(G::CfgFile), " Read cfgGameId=", gameId));
        return Return(result, 0);
    }
    LINE(7);
    Slot(self, I::gameRev) = CfgReadNumber(self, other, sect, "CfgGameRev", Global(G::CfgGameRev), kCfgRevision,
                                           Num(Global(G::CfgGameRev)), false);
    Call(B::ini_close, self, other);
    if (Cond(Global(G::Debug))) CallScript(pfl_Script_DLog, self, other, Join(name, " End..."));
    return Return(result, 1);
}

// MainCfgWriteHdr(section, doInit): the header defaults in memory, or the header written with
// section as the current player's.
ScriptValue* pfl_Script_MainCfgWriteHdr(CInstance* self, CInstance* other, ScriptValue* result, int32_t argc,
                                        ScriptValue** args) {
    CODE_FRAME("pfl_Script_MainCfgWriteHdr");
    const Local name("MainCfgWriteHdr");
    const ScriptValue& section = ARG(0);
    const ScriptValue& doInit = ARG(1);
    LINE(1);
    if (Cond(Global(G::Debug)))
        CallScript(pfl_Script_DLog, self, other,
                   Join("TRACE: ", name, "(section=", section, " doInit=",
                        CallScript(pfl_Script_BoolToStr, self, other, doInit), ") Start..."));
    LINE(2);
    if (Cond(doInit)) {
        Global(G::CfgKeyboard) = 1;
        Global(G::CfgFullScreen) = 1;
        Global(G::CfgGameQuality) = 1;
        Global(G::CfgGameLanguage) = "EN";
        Global(G::CfgUserSect) = Join(Global(G::CfgUserSectPrefix), "0");
        return result;
    }
    LINE(3);
    CfgHeaderQuality(self);
    LINE(4);
    Call(B::ini_open, self, other, Global(G::CfgFile));
    Global(G::CfgUserSect) = section;
    LINE(5);
    CfgPutHeader(self, other);
    LINE(6);
    Call(B::ini_close, self, other);
    if (Cond(Global(G::Debug))) CallScript(pfl_Script_DLog, self, other, Join(name, " End..."));
    return Return(result, 1);
}

// MainCfgClear(): the header and the sections Player0 to Player19 leave the file.
ScriptValue* pfl_Script_MainCfgClear(CInstance* self, CInstance* other, ScriptValue* result, int32_t,
                                     ScriptValue**) {
    CODE_FRAME("pfl_Script_MainCfgClear");
    LINE(1);
    Call(B::ini_open, self, other, Global(G::CfgFile));
    LINE(2);
    for (int32_t n = 0; n < kMaxPlayers; ++n) {
        const Local section = PlayerSection(self, other, n);
        if (Cond(Call(B::ini_section_exists, self, other, section)))
            Call(B::ini_section_delete, self, other, section);
    }
    LINE(3);
    if (Cond(Call(B::ini_section_exists, self, other, Global(G::CfgGameSect))))
        Call(B::ini_section_delete, self, other, Global(G::CfgGameSect));
    LINE(4);
    Call(B::ini_close, self, other);
    return result;
}

namespace Shell {

bool CfgTooLarge(CInstance* self, CInstance* other) {
    constexpr double kLargestSettingsFile = 1024 * 1024;
    constexpr int32_t kBufferGrow = 1;  // buffer_grow
    // Two bytes from the last one a file of 1 MB holds: a part is clamped to the file's end, so only
    // a longer file gives both. Nothing else of it is read, whatever its size.
    const Local probe = Call(B::buffer_create, self, other, 1, kBufferGrow, 1);
    Call(B::buffer_load_partial, self, other, probe, Global(G::CfgFile), kLargestSettingsFile - 1, 2, 0);
    const bool tooLarge = Gt(Call(B::buffer_get_size, self, other, probe), 1);
    Call(B::buffer_delete, self, other, probe);
    return tooLarge;
}

Local CfgKeepAside(CInstance* self, CInstance* other, bool unread) {
    // Enough names for every damaged start a player would sit through.
    constexpr int32_t kBackupNames = 99;
    for (int32_t n = 1; n <= kBackupNames; ++n) {
        const Local name = n == 1 ? Join(Global(G::CfgFile), ".bak")
                                  : Join(Global(G::CfgFile), ".bak", Str(self, other, Local(n)));
        if (Cond(Call(B::file_exists, self, other, name)) || Cond(Call(B::directory_exists, self, other, name)))
            continue;  // an earlier backup, or something else in the way
        // The rename never replaces what it finds, and moves the file whole or not at all; the
        // copy is written whole under its new name or not at all.
        if (unread) return Cond(Call(B::file_rename, self, other, Global(G::CfgFile), name)) ? name : Local("");
        return Eq(Call(B::file_copy, self, other, Global(G::CfgFile), name), 0) ? name : Local("");
    }
    return Local("");
}

void CfgHeaderQuality(CInstance* self) {
    if (!OnDesktop(self) && !Cond(BuiltinGet(self, V::webgl_enabled))) Global(G::CfgGameQuality) = 0;
}

void CfgPutHeader(CInstance* self, CInstance* other) {
    const Local sect(Global(G::CfgGameSect));
    Call(B::ini_write_string, self, other, sect, "CfgGameId", Global(G::CfgGameId));
    Call(B::ini_write_real, self, other, sect, "CfgGameRev", Global(G::CfgGameRev));
    Call(B::ini_write_string, self, other, sect, "CfgFullScreen",
         CallScript(pfl_Script_NumToStr, self, other, Global(G::CfgFullScreen)));
    Call(B::ini_write_string, self, other, sect, "CfgKeyboard",
         CallScript(pfl_Script_NumToStr, self, other, Global(G::CfgKeyboard)));
    Call(B::ini_write_string, self, other, sect, "CfgGameQuality",
         CallScript(pfl_Script_NumToStr, self, other, Global(G::CfgGameQuality)));
    Call(B::ini_write_string, self, other, sect, "CfgGameLanguage", Global(G::CfgGameLanguage));
    Call(B::ini_write_string, self, other, sect, "CfgUserSect", Global(G::CfgUserSect));
}

void CfgWriteFresh(CInstance* self, CInstance* other) {
    // What MainCfgWriteHdr and MainCfgWrite write, put together in a nameless ini and written as
    // the whole file at once: the file is the old one or the whole new one, whenever the game stops.
    CfgHeaderQuality(self);
    CallScript(pfl_Script_MainSetUserName, self, other, Global(G::CfgGuestName));
    Call(B::ini_open_from_string, self, other, "");
    CfgPutHeader(self, other);
    CfgPutPlayer(self, other);
    const Local text = Call(B::ini_close, self, other);
    const Local file = Call(B::file_text_open_write, self, other, Global(G::CfgFile));
    if (Lt(file, 0)) return;
    Call(B::file_text_write_string, self, other, file, text);  // its lines end in CR LF already
    Call(B::file_text_close, self, other, file);
}

void CfgWriteChanged(CInstance* self, CInstance* other) {
    if (!Eq(Global(G::CfgFileIO), 1)) return;
    if (Cond(Global(G::CfgUpdateHdr))) {
        CallScript(pfl_Script_MainCfgWriteHdr, self, other, Global(G::CfgUserSect), 0);
        Global(G::CfgUpdateHdr) = 0;
    }
    if (Cond(Global(G::CfgUpdate))) {
        CallScript(pfl_Script_MainCfgWrite, self, other, Element(Global(G::CfgPlayerName), 0), 0);
        Global(G::CfgUpdate) = 0;
    }
}

}  // namespace Shell
