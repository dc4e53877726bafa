// The sound, font and script entries of the Resource family. The sound
// tables are reached through their own family; the legacy-only sound
// entries are stand-ins that name what fills them.

#include <algorithm>
#include <vector>

#include "Files/Code/Code_Arguments.h"
#include "Files/Code/Code_Error.h"
#include "Files/Code/Code_Main.h"
#include "Files/Font/Font_Class.h"
#include "Files/Font/Font_Main.h"
#include "Files/Function/Function_Resource_Internal.h"
#include "Files/Script/Script_Main.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Files/Sound/Audio_Main.h"

namespace {

GAME_BUILTIN(F_ScriptExists) { ScriptValue_SetReal(result, Script_Exists(Arg_GetInt32(args, 0)) ? 1 : 0); }
GAME_BUILTIN(F_ScriptGetName) { Resource_SetName(result, Script_GetName(Arg_GetInt32(args, 0))); }

// With the new audio engine sounds are its assets; the legacy sound table
// is not built, so in legacy mode no sound exists and the legacy-only
// entries are stand-ins for it.
GAME_BUILTIN(F_SoundExists) {
    const int32_t id = Arg_GetInt32(args, 0);
    ScriptValue_SetReal(result, g_Audio.newAudio && Audio_Exists(id) ? 1 : 0);
}

GAME_BUILTIN(F_SoundGetName) {
    const int32_t id = Arg_GetInt32(args, 0);
    Resource_SetName(result, g_Audio.newAudio && Audio_Exists(id) ? Audio_GetName(id) : "<undefined>");
}

// The legacy record's kind and preload flag: no record in either mode.
GAME_BUILTIN(F_SoundGetKind) { ScriptValue_SetReal(result, -1); }
GAME_BUILTIN(F_SoundGetPreload) { ScriptValue_SetReal(result, 0); }

// A script runs with at most 15 arguments after its index, each an own copy.
constexpr int32_t kScriptExecuteMaxArguments = 16;

// Calling a function value of the object runtime goes through that runtime's
// call entry once it offers one; until then the first argument is an index.
GAME_BUILTIN(F_ScriptExecute) {
    const int32_t index = argc > 0 ? Arg_GetInt32(args, 0) : -1;
    if (!Script_Exists(index)) {
        Error_Report("Trying to execute non-existing script.", false);
        return;
    }
    const int32_t count = std::min(argc, kScriptExecuteMaxArguments) - 1;
    std::vector<ScriptValue> copies(static_cast<size_t>(count), ScriptValue_Undefined());
    for (int32_t i = 0; i < count; ++i) copies[static_cast<size_t>(i)].Assign(args[i + 1]);
    ScriptArrayRow row{count, copies.data()};
    ScriptValue local = ScriptValue_Undefined();
    if (!Script_Call(index, self, other, count, &local, &row)) {
        const char* error = Code_GetErrorText();
        if (error != nullptr && error[0] != '\0') Error_Report(error, false);
    }
    ScriptValue_SetUndefined(result);
    *result = local;  // moved: the script's result now belongs to the caller
    for (ScriptValue& copy : copies) ScriptValue_SetUndefined(&copy);
}

// --- fonts ---

GAME_BUILTIN(F_FontExists) { ScriptValue_SetReal(result, Font_Exists(Arg_GetInt32(args, 0)) ? 1 : 0); }
GAME_BUILTIN(F_FontGetName) { Resource_SetName(result, Font_GetName(Arg_GetInt32(args, 0))); }

// The face name; with no font a string value without text.
GAME_BUILTIN(F_FontGetFontName) {
    const CFontPF* font = Font_Get(Arg_GetInt32(args, 0));
    Resource_SetName(result, font != nullptr ? font->GetName() : nullptr);
}

// A property of the font, or `none` without one.
template <typename T, T (CFontPF::*Get)() const, int32_t kNone>
GAME_BUILTIN(F_FontGet) {
    const CFontPF* font = Font_Get(Arg_GetInt32(args, 0));
    ScriptValue_SetReal(result, font != nullptr ? static_cast<double>((font->*Get)()) : kNone);
}

GAME_BUILTIN(F_FontAdd) {
    ScriptValue_SetReal(result, Font_AddFile(Arg_GetString(args, 0), Arg_GetInt32(args, 1), Arg_GetBool(args, 2),
                                             Arg_GetBool(args, 3), Arg_GetInt32(args, 4), Arg_GetInt32(args, 5)));
}

bool SpriteForFont(int32_t sprite, const char* missing) {
    if (Sprite_Exists(sprite)) return true;
    Error_Report(missing, false);
    return false;
}

// font_add_sprite (frames from a first byte) and font_add_sprite_ext (from a text).
template <bool kChars>
GAME_BUILTIN(F_FontAddSprite) {
    const int32_t sprite = Arg_GetInt32(args, 0);
    if (!SpriteForFont(sprite, "Trying to create font from non-existing sprite.")) {
        ScriptValue_SetReal(result, -1);
        return;
    }
    const bool proportional = Arg_GetBool(args, 2);
    const int32_t separation = Arg_GetInt32(args, 3);
    ScriptValue_SetReal(result, kChars ? Font_AddSpriteChars(sprite, Arg_GetString(args, 1), proportional, separation)
                                       : Font_AddSprite(sprite, Arg_GetInt32(args, 1), proportional, separation));
}

GAME_BUILTIN(F_FontReplace) {
    const int32_t index = Arg_GetInt32(args, 0);
    if (!Font_Exists(index)) {
        Error_Report("Trying to replace non-existing font.", false);
        ScriptValue_SetReal(result, 0);
        return;
    }
    ScriptValue_SetReal(result, Font_ReplaceFile(index, Arg_GetString(args, 1), Arg_GetInt32(args, 2),
                                                 Arg_GetBool(args, 3), Arg_GetBool(args, 4), Arg_GetInt32(args, 5),
                                                 Arg_GetInt32(args, 6))
                                    ? 1
                                    : 0);
}

// A missing font is reported and still replaced (an empty slot inside the
// table is filled); a missing sprite ends the call.
bool FontReplaceChecks(int32_t index, int32_t sprite, ScriptValue* result) {
    if (!Font_Exists(index)) Error_Report("Trying to replace non-existing font.", false);
    if (SpriteForFont(sprite, "Trying to replace font from non-existing sprite.")) return true;
    ScriptValue_SetReal(result, 0);
    return false;
}

// font_replace_sprite (frames from a first code) and font_replace_sprite_ext (from a text).
template <bool kChars>
GAME_BUILTIN(F_FontReplaceSprite) {
    const int32_t index = Arg_GetInt32(args, 0), sprite = Arg_GetInt32(args, 1);
    if (!FontReplaceChecks(index, sprite, result)) return;
    const bool proportional = Arg_GetBool(args, 3);
    const int32_t separation = Arg_GetInt32(args, 4);
    const bool done = kChars ? Font_ReplaceSpriteChars(index, sprite, Arg_GetString(args, 2), proportional, separation)
                             : Font_ReplaceSprite(index, sprite, Arg_GetInt32(args, 2), proportional, separation);
    ScriptValue_SetReal(result, done ? 1 : 0);
}

GAME_BUILTIN(F_FontDelete) {
    Resource_DeleteOrReport(result, Arg_GetInt32(args, 0), Font_Exists, Font_Delete,
                            "Trying to delete non-existing font.");
}

}  // namespace

void Resource_RegisterSounds() {
    Code_Function_Add("sound_exists", F_SoundExists, 1, false);
    Code_Function_Add("sound_get_name", F_SoundGetName, 1, false);
    Code_Function_Add("sound_name", F_SoundGetName, 1, false);
    Code_Function_Add("sound_get_kind", F_SoundGetKind, 1, false);
    Code_Function_Add("sound_get_preload", F_SoundGetPreload, 1, false);
    // Stand-ins until the legacy sound table exists (in new-audio mode they do nothing either way).
    Code_Function_Add("sound_discard", F_ResourcePending, 1, false);
    Code_Function_Add("sound_restore", F_ResourcePending, 1, false);
    Code_Function_Add("sound_add", F_ResourcePending, 3, false);      // (fname, kind, preload)
    Code_Function_Add("sound_replace", F_ResourcePending, 4, false);  // (ind, fname, kind, preload)
    Code_Function_Add("sound_delete", F_ResourcePending, 1, false);
}

void Resource_RegisterFonts() {
    Code_Function_Add("font_exists", F_FontExists, 1, false);
    Code_Function_Add("font_get_name", F_FontGetName, 1, false);
    Code_Function_Add("font_name", F_FontGetName, 1, false);
    Code_Function_Add("font_get_fontname", F_FontGetFontName, 1, false);
    Code_Function_Add("font_get_size", F_FontGet<int32_t, &CFontPF::GetSize, 0>, 1, false);
    Code_Function_Add("font_get_bold", F_FontGet<bool, &CFontPF::GetBold, 0>, 1, false);
    Code_Function_Add("font_get_italic", F_FontGet<bool, &CFontPF::GetItalic, 0>, 1, false);
    Code_Function_Add("font_get_first", F_FontGet<int32_t, &CFontPF::GetFirst, -1>, 1, false);
    Code_Function_Add("font_get_last", F_FontGet<int32_t, &CFontPF::GetLast, -1>, 1, false);
    Code_Function_Add("font_add", F_FontAdd, 6, false);                            // (name, size, bold, italic, first, last)
    Code_Function_Add("font_add_sprite", F_FontAddSprite<false>, 4, false);               // (spr, first, prop, sep)
    Code_Function_Add("font_add_sprite_ext", F_FontAddSprite<true>, 4, false);        // (spr, string, prop, sep)
    Code_Function_Add("font_replace", F_FontReplace, 7, false);                    // (ind, name, size, bold, italic, first, last)
    Code_Function_Add("font_replace_sprite", F_FontReplaceSprite<false>, 5, false);       // (ind, spr, first, prop, sep)
    Code_Function_Add("font_replace_sprite_ext", F_FontReplaceSprite<true>, 5, false);  // (ind, spr, string, prop, sep)
    Code_Function_Add("font_delete", F_FontDelete, 1, false);
    Code_Function_Add("font_set_cache_size", F_ResourceIgnored, 2, false);
}

void Resource_RegisterScripts() {
    Code_Function_Add("script_exists", F_ScriptExists, 1, false);
    Code_Function_Add("script_get_name", F_ScriptGetName, 1, false);
    Code_Function_Add("script_name", F_ScriptGetName, 1, false);
    // Stand-in until the script table keeps the scripts' source texts.
    Code_Function_Add("script_get_text", F_ResourcePending, 1, false);
    Code_Function_Add("script_execute", F_ScriptExecute, -1, false);  // (ind, arguments ...)
}
