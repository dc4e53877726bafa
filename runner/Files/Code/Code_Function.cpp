#include "Files/Code/Code_Function.h"

#include <alloca.h>

#include <cstring>

#include "Files/Code/Code_Services.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"

BuiltinFunctionEntry* g_pBuiltinFunctions = nullptr;
int32_t g_BuiltinFunctionCount = 0;
int32_t g_BuiltinFunctionCapacity = 0;
BuiltinFunctionEntry* g_pCurrentBuiltin = nullptr;

namespace {

// Bounded copy into the fixed name field; always terminated.
void CopyName(char (&field)[kBuiltinNameSize], const char* name) {
    size_t n = 0;
    if (name != nullptr)
        while (n < kBuiltinNameSize - 1 && name[n] != '\0') ++n;
    if (n > 0) std::memcpy(field, name, n);
    field[n] = '\0';
}

// What was already reported as missing: each unknown name and each index
// outside the table is logged once, since a game calls the same missing
// built-in every step. Both lists live until Code_Function_Free.
char** s_unknownNames = nullptr;
int32_t s_unknownNameCount = 0;
int32_t* s_badIndices = nullptr;
int32_t s_badIndexCount = 0;

// Appends item to a list of what was reported; lists grow one entry at a time.
template <typename T>
void Note(T** list, int32_t* count, T item) {
    MemoryManager_ReallocHolder(list, static_cast<size_t>(*count + 1) * sizeof(T), __FILE__, __LINE__);
    (*list)[(*count)++] = item;
}

bool NameNoted(const char* name) {
    for (int32_t i = 0; i < s_unknownNameCount; ++i)
        if (std::strcmp(s_unknownNames[i], name) == 0) return true;
    return false;
}

bool IndexNoted(int32_t index) {
    for (int32_t i = 0; i < s_badIndexCount; ++i)
        if (s_badIndices[i] == index) return true;
    return false;
}

BuiltinFunctionEntry* FindEntry(const char* name) {
    for (int32_t i = 0; i < g_BuiltinFunctionCount; ++i)
        if (std::strcmp(g_pBuiltinFunctions[i].name, name) == 0) return &g_pBuiltinFunctions[i];
    return nullptr;
}

// An index nothing answers: logged on its first call.
void ReportBadIndex(int32_t index) {
    if (IndexNoted(index)) return;
    Note(&s_badIndices, &s_badIndexCount, index);
    OutputConsole->Output("Call of built-in function %d, which does not exist: nothing was called\n", index);
}

}  // namespace

int32_t Code_Function_Add(const char* name, BuiltinFunctionHandler handler, int32_t argumentCount, bool flag) {
    if (g_BuiltinFunctionCount >= g_BuiltinFunctionCapacity) {
        g_BuiltinFunctionCapacity += kBuiltinTableGrowth;
        MemoryManager_ReallocHolder(&g_pBuiltinFunctions,
                                    static_cast<size_t>(g_BuiltinFunctionCapacity) * sizeof(BuiltinFunctionEntry),
                                    __FILE__, __LINE__);
    }
    BuiltinFunctionEntry& entry = g_pBuiltinFunctions[g_BuiltinFunctionCount];
    CopyName(entry.name, name);
    entry.handler = handler;
    entry.argumentCount = argumentCount;
    entry.flag = flag ? 1 : 0;
    entry.reserved = -1;
    return ++g_BuiltinFunctionCount;
}

void Code_Function_Get(int32_t index, BuiltinFunctionEntry** outEntry, BuiltinFunctionHandler* outHandler,
                       int32_t* outArgumentCount, int32_t* outFlag) {
    if (index < 0 || index >= g_BuiltinFunctionCount) return;
    BuiltinFunctionEntry& entry = g_pBuiltinFunctions[index];
    if (outEntry != nullptr) *outEntry = &entry;
    if (outHandler != nullptr) *outHandler = entry.handler;
    if (outArgumentCount != nullptr) *outArgumentCount = entry.argumentCount;
    if (outFlag != nullptr) *outFlag = entry.flag;
}

void Code_Function_ReplaceHandler(const char* name, BuiltinFunctionHandler handler) {
    if (name == nullptr) return;
    if (BuiltinFunctionEntry* entry = FindEntry(name)) entry->handler = handler;
}

bool Code_Function_FindId(const char* name, int32_t* outId) {
    *outId = -1;
    if (name == nullptr || name[0] == '\0') return false;

    if (int32_t script = Script_Find(name); script >= 0) {
        *outId = kFunctionIdScriptBase + script;
        return true;
    }
    if (int32_t extension = Extension_FindFunction(name); extension >= 0) {
        *outId = kFunctionIdExtensionBase + extension;
        return true;
    }
    if (g_CodeMode == CodeMode::Bytecode && std::strcmp(name, "script_execute") == 0) {
        *outId = kFunctionIdScriptExecute;
        return true;
    }
    if (BuiltinFunctionEntry* entry = FindEntry(name)) {
        *outId = static_cast<int32_t>(entry - g_pBuiltinFunctions);
        return true;
    }
    return false;
}

void Code_Function_ReportUnknownName(const char* name) {
    if (name == nullptr) name = "";
    if (NameNoted(name)) return;
    Note(&s_unknownNames, &s_unknownNameCount, VM_DuplicateText(name));
    OutputConsole->Output("Unknown built-in function %s: calls to it do nothing\n", name);
}

void Code_Function_Free() {
    for (int32_t i = 0; i < s_unknownNameCount; ++i) MemoryManager_Free(s_unknownNames[i]);
    MemoryManager_Free(s_unknownNames);
    s_unknownNames = nullptr;
    s_unknownNameCount = 0;
    MemoryManager_Free(s_badIndices);
    s_badIndices = nullptr;
    s_badIndexCount = 0;
    MemoryManager_Free(g_pBuiltinFunctions);
    g_pBuiltinFunctions = nullptr;
    g_BuiltinFunctionCount = 0;
    g_BuiltinFunctionCapacity = 0;
    g_pCurrentBuiltin = nullptr;  // it pointed into the table
}

ScriptValue* VM_CallBuiltin(CInstance* self, CInstance* other, ScriptValue* result, int32_t argc, int32_t index,
                            ScriptValue** args) {
    if (result == nullptr) return nullptr;
    // An index the table does not hold (a name the loader could not resolve
    // gives -1): nothing is called, the result is left undefined, and the
    // first such call of each index is logged.
    const bool known = index >= 0 && index < g_BuiltinFunctionCount;
    const bool extension = index >= kFunctionIdExtensionBase;
    BuiltinFunctionEntry* entry = known ? &g_pBuiltinFunctions[index] : nullptr;
    if (known) g_pCurrentBuiltin = entry;
    ScriptValue_SetUndefined(result);
    if (!known && !extension) {
        ReportBadIndex(index);
        return result;
    }

    if (argc < 0) argc = 0;
    // The handler borrows the caller's values: a bitwise copy, no reference counts.
    // alloca keeps the call free of heap traffic; glibc aligns it to 16 bytes.
    auto* copies = static_cast<ScriptValue*>(alloca(static_cast<size_t>(argc) * sizeof(ScriptValue) + 1));
    for (int32_t i = 0; i < argc; ++i) std::memcpy(&copies[i], args[i], sizeof(ScriptValue));
    if (extension) {
        // A function of an extension package: the loader resolved its name to 500000 + its id.
        if (!Extension_CallFunction(index - kFunctionIdExtensionBase, argc, copies, result)) ReportBadIndex(index);
        return result;
    }
    if (entry->handler != nullptr) entry->handler(result, self, other, argc, copies);
    return result;
}
