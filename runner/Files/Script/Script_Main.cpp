/*
 * Holds the table that ties a script index to its CScript and its name, and runs scripts from it.
 * SCPT_Load builds the table from the container chunk, Script_Prepare must then give each script
 * its code before a call can run it, and FreeTable empties it for a reload, reset or shutdown.
 * Script_Call swaps in the caller's list as the current arguments and picks bytecode or compiled
 * function, while VM_CallScript passes its argument pointers straight to the compiled function.
 * g_pScripts and s_pNames are parallel arrays of g_ScriptCount entries, and an entry may be null
 * in both.
 */
#include "Files/Script/Script_Main.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "Files/Code/Code_Constant.h"
#include "Files/Code/Code_Error.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Main.h"
#include "Files/Code/Code_Services.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Instance/VxObjectBase.h"
#include "Files/Runner/GameData_Budget.h"
#include "Files/Script/Script_Class.h"
#include "Platform/MemoryManager.h"

CScript** g_pScripts = nullptr;
int32_t g_ScriptCount = 0;

namespace {

constexpr const char* kModuleTag = "Files/Script/Script_Main";
constexpr const char* kUndefinedName = "<undefined>";
constexpr const char* kScriptRefBuiltin = "@@script_ref@@";
constexpr int32_t kRecordSize = 8;             // name offset, code index or text offset
constexpr int32_t kStackArgumentPointers = 16;  // more arguments than this take a heap block

char** s_pNames = nullptr;

uint32_t ReadU32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// The NUL-terminated text at a container offset, or null (offset 0, outside, unterminated).
const char* ContainerText(const uint8_t* container, int64_t size, uint32_t offset) {
    if (offset == 0 || static_cast<int64_t>(offset) >= size) return nullptr;
    const auto* text = reinterpret_cast<const char*>(container + offset);
    // The search stops at the container's end: with size 100 and offset 90 it looks at 10 bytes,
    // and text without a NUL among them gives null.
    return std::memchr(text, '\0', static_cast<size_t>(size - offset)) != nullptr ? text : nullptr;
}

void FreeTable() {
    for (int32_t i = 0; i < g_ScriptCount; ++i) {
        delete g_pScripts[i];
        MemoryManager_Free(s_pNames[i]);
    }
    MemoryManager_Free(g_pScripts);
    MemoryManager_Free(s_pNames);
    // With the pointers null and the count 0 the lookups find nothing, and a second call has no
    // entry to free.
    g_pScripts = nullptr;
    s_pNames = nullptr;
    g_ScriptCount = 0;
}

int32_t FindScript(const char* name) {
    if (name == nullptr) return -1;
    // Names need not be unique: of duplicates the lowest index wins.
    for (int32_t i = 0; i < g_ScriptCount; ++i)
        if (g_pScripts[i] != nullptr && s_pNames[i] != nullptr && std::strcmp(s_pNames[i], name) == 0) return i;
    return -1;
}

// With the object model on, every script whose name has no "@" becomes a function of the global object.
void DefineGlobalFunctions() {
    if (!g_ObjectModelEnabled || g_pGlobalObject == nullptr) return;
    int32_t scriptRef = -1;
    // The built-in must have an id below kFunctionIdScriptBase; ids from there up stand for
    // scripts, script i being kFunctionIdScriptBase + i.
    if (!Code_Function_FindId(kScriptRefBuiltin, &scriptRef) || scriptRef < 0 || scriptRef >= kFunctionIdScriptBase)
        return;
    for (int32_t i = 0; i < g_ScriptCount; ++i) {
        const char* name = s_pNames[i];
        if (g_pScripts[i] == nullptr || name == nullptr || std::strchr(name, '@') != nullptr) continue;
        ScriptValue id = ScriptValue_Int32(kFunctionIdScriptBase + i);
        ScriptValue* args[] = {&id};
        ScriptValue function = ScriptValue_Undefined();
        VM_CallBuiltin(nullptr, nullptr, &function, 1, scriptRef, args);
        if (function.Kind() == VALUE_OBJECT && function.obj != nullptr)
            g_pGlobalObject->AddObjectProperty(name, function.obj, PROPERTY_ENUMERABLE | PROPERTY_WRITABLE);
        ScriptValue_SetUndefined(&function);
    }
}

}  // namespace

// --- loading ---

void Script_InstallLookup() {
    g_RunnerServices.scriptFind = FindScript;
    Code_Constant_SetAssetFind(CONSTANT_ASSET_SCRIPT, FindScript);
}

bool SCPT_Load(const uint8_t* body, int64_t length, const uint8_t* container, int64_t containerSize) {
    FreeTable();
    // Installed before the early returns, so a game without scripts still has a lookup, which
    // answers -1.
    Script_InstallLookup();
    if (body == nullptr || length < 4) return true;

    // A count larger than the chunk can hold is cut to the offsets present.
    int64_t count = ReadU32(body);
    // A body of 12 bytes has room for (12 - 4) / 4 = 2 offsets, so a stated count of 5 becomes 2.
    if (count > (length - 4) / 4) count = (length - 4) / 4;
    if (count <= 0) return true;
    if (!GameData_Charge(static_cast<uint64_t>(count), sizeof(CScript*) + sizeof(char*))) return false;
    g_pScripts = static_cast<CScript**>(
        MemoryManager_Alloc(sizeof(CScript*) * static_cast<size_t>(count), kModuleTag, __LINE__, true));
    s_pNames =
        static_cast<char**>(MemoryManager_Alloc(sizeof(char*) * static_cast<size_t>(count), kModuleTag, __LINE__, true));
    // Set once both arrays exist, since FreeTable walks them by this count; if a later charge
    // fails, the part already built can still be freed.
    g_ScriptCount = static_cast<int32_t>(count);

    const bool keepsSource = g_CodeMode != CodeMode::Native && !Code_HasCodeChunk();
    for (int32_t i = 0; i < g_ScriptCount; ++i) {
        const uint32_t offset = ReadU32(body + 4 + 4 * static_cast<size_t>(i));
        // The whole 8-byte record must fit: in a container of 100 bytes offset 92 is the last one
        // accepted. A skipped slot is not written, so the null checks elsewhere depend on the
        // arrays starting zeroed.
        if (offset == 0 || container == nullptr || static_cast<int64_t>(offset) > containerSize - kRecordSize) continue;
        const uint8_t* record = container + offset;
        ScriptRecord r{};
        r.name = ContainerText(container, containerSize, ReadU32(record));
        r.codeIndex = ReadU32(record + 4);
        r.sourceText = keepsSource ? ContainerText(container, containerSize, r.codeIndex) : nullptr;
        // The script and its copies of the name and the source text (records may share both).
        const uint64_t copies = (r.name != nullptr ? std::strlen(r.name) : 0) + 1 +
                                (r.sourceText != nullptr ? std::strlen(r.sourceText) : 0) + 1;
        // A name of 3 characters without source text adds 4 + 1 = 5 bytes to the object's size.
        if (!GameData_Charge(1, sizeof(CScript) + copies)) return false;
        auto* script = new CScript;
        script->Load(r);
        g_pScripts[i] = script;
        s_pNames[i] = MemoryManager_StrDup(r.name, kModuleTag, __LINE__);
    }
    DefineGlobalFunctions();
    return true;
}

void Script_Reset() { FreeTable(); }

void Script_Shutdown() { FreeTable(); }

bool Script_Prepare() {
    for (int32_t i = 0; i < g_ScriptCount; ++i) {
        CScript* script = g_pScripts[i];
        if (script == nullptr || script->Prepare()) continue;
        std::string text = "COMPILATION ERROR in Script: ";
        text += Script_GetName(i);
        text += '\n';
        text += Code_GetErrorText();
        Error_Display(text.c_str(), true);
        return false;
    }
    return true;
}

// --- lookups ---

int32_t Script_Count() { return g_ScriptCount; }

bool Script_Exists(int32_t index) { return index >= 0 && index < g_ScriptCount && g_pScripts[index] != nullptr; }

const char* Script_GetName(int32_t index) {
    if (!Script_Exists(index) || s_pNames[index] == nullptr) return kUndefinedName;
    return s_pNames[index];
}


// --- calls ---

bool Script_Call(int32_t index, CInstance* self, CInstance* other, int32_t argc, ScriptValue* result,
                 ScriptArrayRow* arguments) {
    // Saved because calls nest: a script started from within another one replaces these, and the
    // outer one must find its own again afterwards.
    ScriptValue* const savedArguments = g_pCurrentArguments;
    const int32_t savedCount = g_CurrentArgumentCount;

    CScript* script = Script_Get(index);
    if (script == nullptr) return false;
    CCode* code = script->GetCode();
    // A code entry with no bytecode to run counts as a successful call and leaves result as the
    // caller set it.
    if (code != nullptr && (code->m_pNative != nullptr || code->m_pBuffer == nullptr || code->m_pBuffer->m_Length <= 0))
        return true;
    const ScriptFunction function =
        code == nullptr && script->m_pNative != nullptr ? CodeTable_ScriptFunction(script->m_pNative) : nullptr;
    if (code == nullptr && function == nullptr) return false;  // not prepared: nothing to select

    // Never read past the list the caller gave.
    ScriptValue* values = arguments != nullptr ? arguments->items : nullptr;
    // A list of 3 values called with argc 5 runs with 3; a null list or null items gives 0.
    const int32_t available = arguments != nullptr && values != nullptr ? arguments->length : 0;
    if (argc < 0) argc = 0;
    if (argc > available) argc = available;

    g_pCurrentArguments = values;
    g_CurrentArgumentCount = argc;

    bool ran = true;
    if (code != nullptr) {
        ran = Code_ExecuteForScript(self, other, code, result, self != nullptr ? 1 : 0);
        if (!ran) {
            // Built in a local buffer because the new error text contains the old one, which
            // Code_SetErrorText is about to replace.
            char text[1024];
            std::snprintf(text, sizeof text, "In script %s:\n%s", Script_GetName(index), Code_GetErrorText());
            Code_SetErrorText(text);
        }
    } else {
        const bool onHeap = argc > kStackArgumentPointers;
        ScriptValue* stackPointers[kStackArgumentPointers];
        ScriptValue** pointers =
            onHeap ? static_cast<ScriptValue**>(MEM_ALLOC(sizeof(ScriptValue*) * static_cast<size_t>(argc)))
                   : stackPointers;
        // The pointers lead into the caller's list itself, so what the function writes to an
        // argument lands there. 16 arguments fit the stack array, 17 take the heap.
        for (int32_t i = 0; i < argc; ++i) pointers[i] = &values[i];
        function(self, other, result, argc, pointers);
        if (onHeap) MemoryManager_Free(pointers);
    }

    // Releases just the argc values passed; items beyond the clamped count stay with the caller.
    for (int32_t i = 0; i < argc; ++i) ScriptValue_SetUndefined(&values[i]);
    g_pCurrentArguments = savedArguments;
    g_CurrentArgumentCount = savedCount;
    return ran;
}

ScriptValue* VM_CallScript(CInstance* self, CInstance* other, ScriptValue* result, int32_t argc, int32_t index,
                           ScriptValue** args) {
    *result = ScriptValue_Real(0.0);  // a fresh temporary: nothing to release
    CScript* script = Script_Get(index);
    // A script prepared as bytecode has no m_pNative and is reported like a missing one.
    if (script == nullptr || script->m_pNative == nullptr || script->m_pNative->function == nullptr) {
        char text[128];
        std::snprintf(text, sizeof text, "Trying to execute non-existing script (index %d).", index);
        Error_Report(text, false);
        return result;
    }
    CodeTable_ScriptFunction(script->m_pNative)(self, other, result, argc < 0 ? 0 : argc, args);
    return result;
}
