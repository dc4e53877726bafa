// The sound, font and script entries of the Resource family; sounds answer
// from the audio assets or, without new audio, from the legacy sound table.

#include <algorithm>
#include <vector>

#include "Files/Code/Code_Arguments.h"
#include "Files/Code/Code_Error.h"
#include "Files/Code/Code_Main.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/Code_VariableList.h"
#include "Files/Font/Font_Class.h"
#include "Files/Font/Font_Main.h"
#include "Files/Function/Function_Resource_Internal.h"
#include "Files/Instance/VxObjectBase.h"
#include "Files/Script/Script_Class.h"
#include "Files/Script/Script_Main.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Files/Sound/Audio_Main.h"
#include "Files/Sound/Sound_Legacy.h"
#include "Platform/MemoryManager.h"

namespace {

GAME_BUILTIN(F_ScriptExists) { ScriptValue_SetReal(result, Script_Exists(Arg_GetInt32(args, 0)) ? 1 : 0); }
GAME_BUILTIN(F_ScriptGetName) { Resource_SetName(result, Script_GetName(Arg_GetInt32(args, 0))); }

// With the new audio engine sounds are its assets; without it they are the
// records of the legacy sound table. Kind and preload are the legacy record's
// in both modes, and the entries that change sounds act only on the legacy
// table (with new audio on they do nothing and set no result).
GAME_BUILTIN(F_SoundExists) {
    const int32_t id = Arg_GetInt32(args, 0);
    ScriptValue_SetReal(result, (g_Audio.newAudio ? Audio_Exists(id) : Sound_Exists(id)) ? 1 : 0);
}

GAME_BUILTIN(F_SoundGetName) {
    const int32_t id = Arg_GetInt32(args, 0);
    if (g_Audio.newAudio)
        Resource_SetName(result, Audio_Exists(id) ? Audio_GetName(id) : "<undefined>");
    else
        Resource_SetName(result, Sound_GetName(id));
}

GAME_BUILTIN(F_SoundGetKind) {
    const CSoundAsset* sound = Sound_Get(Arg_GetInt32(args, 0));
    ScriptValue_SetReal(result, sound != nullptr ? sound->kind : -1);
}
GAME_BUILTIN(F_SoundGetPreload) {
    const CSoundAsset* sound = Sound_Get(Arg_GetInt32(args, 0));
    ScriptValue_SetReal(result, sound != nullptr && sound->preload ? 1 : 0);
}

GAME_BUILTIN(F_SoundDiscard) {
    if (g_Audio.newAudio) return;
    if (CSoundAsset* sound = Sound_Get(Arg_GetInt32(args, 0))) sound->Discard();
}
GAME_BUILTIN(F_SoundRestore) {
    if (g_Audio.newAudio) return;
    if (CSoundAsset* sound = Sound_Get(Arg_GetInt32(args, 0))) sound->Restore();
}
GAME_BUILTIN(F_SoundAdd) {
    if (g_Audio.newAudio) return;
    ScriptValue_SetReal(result, Sound_Add(Arg_GetString(args, 0), Arg_GetInt32(args, 1), Arg_GetBool(args, 2)));
}
GAME_BUILTIN(F_SoundReplace) {
    if (g_Audio.newAudio) return;
    const int32_t id = Arg_GetInt32(args, 0);
    const bool replaced =
        Sound_Exists(id) && Sound_Replace(id, Arg_GetString(args, 1), Arg_GetInt32(args, 2), Arg_GetBool(args, 3));
    ScriptValue_SetReal(result, replaced ? 1 : 0);
}
GAME_BUILTIN(F_SoundDelete) {
    if (g_Audio.newAudio) return;
    const int32_t id = Arg_GetInt32(args, 0);
    if (!Sound_Exists(id)) {
        Error_Report("Trying to delete non-existing sound.", false);
        ScriptValue_SetReal(result, 0);
        return;
    }
    ScriptValue_SetReal(result, Sound_Delete(id) ? 1 : 0);
}

// A script runs with at most 15 arguments after its index, each an own copy.
constexpr int32_t kScriptExecuteMaxArguments = 16;

// Runs script index with copies of the given arguments (the caller's values
// stay) and moves its result into result; a run-time error the call recorded
// is reported.
void ExecuteScript(int32_t index, CInstance* self, CInstance* other, const ScriptValue* args, int32_t count,
                   ScriptValue* result) {
    count = std::min(count, kScriptExecuteMaxArguments - 1);
    std::vector<ScriptValue> copies(static_cast<size_t>(count), ScriptValue_Undefined());
    for (int32_t i = 0; i < count; ++i) copies[static_cast<size_t>(i)].Assign(args[i]);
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

// A function value of the object runtime carries a call hook: a script to run
// ("[[Call_Script]]", the script itself) or a native built-in handler
// ("[[Call_Cpp]]"); either makes it callable, whatever the member holds.
constexpr const char* kCallScriptMember = "[[Call_Script]]";
constexpr const char* kCallNativeMember = "[[Call_Cpp]]";

const ScriptValue* CallHook(const ScriptValue* value, const char* member) {
    if (value->Kind() != VALUE_OBJECT || value->obj == nullptr || value->obj->m_pMembers == nullptr) return nullptr;
    const VariableListEntry* entry = value->obj->m_pMembers->FindByName(member);
    return entry != nullptr ? &entry->value : nullptr;
}

bool IsCallable(const ScriptValue* value) {
    return CallHook(value, kCallScriptMember) != nullptr || CallHook(value, kCallNativeMember) != nullptr;
}

int32_t ScriptIndexOf(const void* script) {
    for (int32_t i = 0; i < Script_Count(); ++i)
        if (Script_Get(i) == script) return i;
    return -1;
}

// Calls a function value with the arguments after it; a hook that holds no
// pointer runs nothing and leaves the result as it was.
void CallFunctionValue(const ScriptValue* function, CInstance* self, CInstance* other, ScriptValue* args,
                       int32_t count, ScriptValue* result) {
    const ScriptValue* script = CallHook(function, kCallScriptMember);
    if (script != nullptr && script->Kind() == VALUE_PTR) {
        const int32_t index = ScriptIndexOf(script->ptr);
        if (index >= 0) ExecuteScript(index, self, other, args, count, result);
        return;
    }
    const ScriptValue* native = CallHook(function, kCallNativeMember);
    if (native == nullptr || native->Kind() != VALUE_PTR || native->ptr == nullptr) return;
    ScriptValue local = ScriptValue_Undefined();
    reinterpret_cast<BuiltinFunctionHandler>(native->ptr)(&local, self, other, count, args);
    ScriptValue_SetUndefined(result);
    *result = local;
}

GAME_BUILTIN(F_ScriptExecute) {
    if (g_ObjectModelEnabled && argc > 0 && IsCallable(&args[0])) {
        CallFunctionValue(&args[0], self, other, args + 1, argc - 1, result);
        return;
    }
    const int32_t index = argc > 0 ? Arg_GetInt32(args, 0) : -1;
    if (!Script_Exists(index)) {
        Error_Report("Trying to execute non-existing script.", false);
        return;
    }
    ExecuteScript(index, self, other, args + 1, argc - 1, result);
}

// The script's source text; with no script a string without text.
GAME_BUILTIN(F_ScriptGetText) {
    const CScript* script = Script_Get(Arg_GetInt32(args, 0));
    char* text = script != nullptr ? script->GetText() : nullptr;
    ScriptValue_SetString(result, text);
    MemoryManager_Free(text);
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
    Code_Function_Add("sound_discard", F_SoundDiscard, 1, false);   // (ind)
    Code_Function_Add("sound_restore", F_SoundRestore, 1, false);   // (ind)
    Code_Function_Add("sound_add", F_SoundAdd, 3, false);           // (fname, kind, preload) -> ind
    Code_Function_Add("sound_replace", F_SoundReplace, 4, false);   // (ind, fname, kind, preload) -> 1 or 0
    Code_Function_Add("sound_delete", F_SoundDelete, 1, false);     // (ind) -> 1 or 0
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
    Code_Function_Add("script_get_text", F_ScriptGetText, 1, false);  // (ind) -> source text
    Code_Function_Add("script_execute", F_ScriptExecute, -1, false);  // (ind, arguments ...)
}
