// The sound, font and script entries of the Resource family. Fonts have no
// table here yet and the sound tables are reached through their own family;
// their entries are stand-ins that name what fills them.

#include "Files/Code/Code_Arguments.h"
#include "Files/Function/Function_Resource_Internal.h"
#include "Files/Script/Script_Main.h"

namespace {

GAME_BUILTIN(F_ScriptExists) { ScriptValue_SetReal(result, Script_Exists(Arg_GetInt32(args, 0)) ? 1 : 0); }
GAME_BUILTIN(F_ScriptGetName) { Resource_SetName(result, Script_GetName(Arg_GetInt32(args, 0))); }

}  // namespace

void Resource_RegisterSounds() {
    // Stand-ins until the legacy sound table and the audio assets answer
    // these queries (the sound subsystem's table operations).
    Code_Function_Add("sound_exists", F_ResourcePending, 1, false);
    Code_Function_Add("sound_get_name", F_ResourcePending, 1, false);
    Code_Function_Add("sound_name", F_ResourcePending, 1, false);
    Code_Function_Add("sound_get_kind", F_ResourcePending, 1, false);
    Code_Function_Add("sound_get_preload", F_ResourcePending, 1, false);
    Code_Function_Add("sound_discard", F_ResourcePending, 1, false);
    Code_Function_Add("sound_restore", F_ResourcePending, 1, false);
    Code_Function_Add("sound_add", F_ResourcePending, 3, false);      // (fname, kind, preload)
    Code_Function_Add("sound_replace", F_ResourcePending, 4, false);  // (ind, fname, kind, preload)
    Code_Function_Add("sound_delete", F_ResourcePending, 1, false);
}

void Resource_RegisterFonts() {
    // Stand-ins until the font table of the text drawing layer exists.
    Code_Function_Add("font_exists", F_ResourcePending, 1, false);
    Code_Function_Add("font_get_name", F_ResourcePending, 1, false);
    Code_Function_Add("font_name", F_ResourcePending, 1, false);
    Code_Function_Add("font_get_fontname", F_ResourcePending, 1, false);
    Code_Function_Add("font_get_size", F_ResourcePending, 1, false);
    Code_Function_Add("font_get_bold", F_ResourcePending, 1, false);
    Code_Function_Add("font_get_italic", F_ResourcePending, 1, false);
    Code_Function_Add("font_get_first", F_ResourcePending, 1, false);
    Code_Function_Add("font_get_last", F_ResourcePending, 1, false);
    Code_Function_Add("font_add", F_ResourcePending, 6, false);                 // (name, size, bold, italic, first, last)
    Code_Function_Add("font_add_sprite", F_ResourcePending, 4, false);          // (spr, first, prop, sep)
    Code_Function_Add("font_add_sprite_ext", F_ResourcePending, 4, false);      // (spr, string, prop, sep)
    Code_Function_Add("font_replace", F_ResourcePending, 7, false);             // (ind, name, size, bold, italic, first, last)
    Code_Function_Add("font_replace_sprite", F_ResourcePending, 5, false);      // (ind, spr, first, prop, sep)
    Code_Function_Add("font_replace_sprite_ext", F_ResourcePending, 5, false);  // (ind, spr, string, prop, sep)
    Code_Function_Add("font_delete", F_ResourcePending, 1, false);
    Code_Function_Add("font_set_cache_size", F_ResourceIgnored, 2, false);
}

void Resource_RegisterScripts() {
    Code_Function_Add("script_exists", F_ScriptExists, 1, false);
    Code_Function_Add("script_get_name", F_ScriptGetName, 1, false);
    Code_Function_Add("script_name", F_ScriptGetName, 1, false);
    // Stand-ins until the script table keeps source texts and scripts are
    // called by index from a built-in (the script runner).
    Code_Function_Add("script_get_text", F_ResourcePending, 1, false);
    Code_Function_Add("script_execute", F_ResourcePending, -1, false);  // (ind, arguments ...)
}
