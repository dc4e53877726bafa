// The ini built-ins over the script ini (one open ini file at a time).

#include "Files/Base/IniFile.h"
#include "Files/Code/Code_Arguments.h"
#include "Files/Code/Code_Conversion.h"
#include "Files/Code/Code_Error.h"
#include "Files/Function/Function_File.h"
#include "Platform/MemoryManager.h"

namespace {

// Guards the direct uses of ScriptIni, which is null while no ini is open. The false passed to
// Error_Report makes the error non-fatal, so the script runs on and the caller has to skip its own
// work when this returns false.
bool IniForReading() {
    if (ScriptIni != nullptr) return true;
    Error_Report("Trying to read from undefined INI file", false);
    return false;
}

// The same guard for the two deletions, with its own message.
bool IniForChanging() {
    if (ScriptIni != nullptr) return true;
    Error_Report("Trying to change undefined INI file", false);
    return false;
}

}  // namespace

void F_IniOpenFromString(ScriptValue*, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    Ini_OpenFromString(Arg_GetString(args, 0));
}

// A null name is dropped here, so Ini_Open is not called and no error is reported.
void F_IniOpen(ScriptValue*, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    const char* name = Arg_GetString(args, 0);
    if (name != nullptr) Ini_Open(name);
}

// Ini_Close hands over a text that this function must free, and the result has to be set from it
// before that happens.
void F_IniClose(ScriptValue* result, CInstance*, CInstance*, int32_t, ScriptValue*) {
    char* text = Ini_Close();
    ScriptValue_SetString(result, text);
    MemoryManager_Free(text);
}

void F_IniReadString(ScriptValue* result, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    const char* section = Arg_GetString(args, 0);
    const char* key = Arg_GetString(args, 1);
    if (!IniForReading()) return;
    const IniKey* found = ScriptIni->FindKey(section, key);
    if (found != nullptr) {
        ScriptValue_SetString(result, found->value);
        return;
    }
    // No such key: the third argument is turned into text whatever its kind, so a number can serve
    // as the default. The base stays null when nothing was appended, which gives "".
    TextBuffer text;
    ScriptValue_AppendText(&text, &args[2]);
    ScriptValue_SetString(result, text.base != nullptr ? text.base : "");
    TextBuffer_Free(&text);
}

// There is no guard here: the default goes along to Ini_ReadReal, which settles the answer, also
// when no ini is open.
void F_IniReadReal(ScriptValue* result, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    const char* section = Arg_GetString(args, 0);
    const char* key = Arg_GetString(args, 1);
    ScriptValue_SetReal(result, Ini_ReadReal(section, key, Arg_GetReal(args, 2)));
}

void F_IniWriteString(ScriptValue*, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    const char* section = Arg_GetString(args, 0);
    const char* key = Arg_GetString(args, 1);
    const char* value = Arg_GetString(args, 2);
    if (IniForReading()) ScriptIni->WriteString(section, key, value);
}

void F_IniWriteReal(ScriptValue*, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    const char* section = Arg_GetString(args, 0);
    const char* key = Arg_GetString(args, 1);
    Ini_WriteReal(section, key, Arg_GetReal(args, 2));
}

// Gives 1 when FindKey returns an entry, else 0; the entry's value is not looked at.
void F_IniKeyExists(ScriptValue* result, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    const char* section = Arg_GetString(args, 0);
    const char* key = Arg_GetString(args, 1);
    if (IniForReading()) ScriptValue_SetReal(result, ScriptIni->FindKey(section, key) != nullptr ? 1.0 : 0.0);
}

void F_IniSectionExists(ScriptValue* result, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    const char* section = Arg_GetString(args, 0);
    if (IniForReading()) ScriptValue_SetReal(result, ScriptIni->FindSection(section) != nullptr ? 1.0 : 0.0);
}

// Sets no result, so the script is not told whether the key was there.
void F_IniKeyDelete(ScriptValue*, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    const char* section = Arg_GetString(args, 0);
    const char* key = Arg_GetString(args, 1);
    if (IniForChanging()) ScriptIni->DeleteKey(section, key);
}

// The guard must come first, as DeleteSection is called through ScriptIni itself.
void F_IniSectionDelete(ScriptValue*, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    const char* section = Arg_GetString(args, 0);
    if (IniForChanging()) ScriptIni->DeleteSection(section);
}
