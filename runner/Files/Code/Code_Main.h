#pragma once
// Code entries: the runner's handle on one unit of game code (an object's
// event, a creation code, a timeline moment or a script) and running it.
//
// In native mode an entry points at the compiled function of the link
// record's code table; in bytecode mode it points at its instructions inside
// the loaded game container, which the interpreter runs. Every entry made for
// a code index is on one runner-wide list (newest first) that the profiler and
// the debugger link walk. Room instances' creation codes are kept in the
// creation-code table, by the slot index their instance records carry.
// Main thread only.

#include <cstddef>
#include <cstdint>

#include "Files/Code/Code_LinkRecord.h"
#include "Files/Code/Code_Value.h"

class CInstance;
struct VMPrepared;
struct VxObjectBase;

// A run of instructions (or a line table) inside the loaded container or debug
// file. The bytes belong to those; a buffer never frees them.
class VMBuffer {
public:
    VMBuffer() = default;
    virtual ~VMBuffer();
    // A copy names the same bytes and makes its own decoded form when it runs.
    VMBuffer(const VMBuffer& other)
        : m_Length(other.m_Length),
          m_LocalCount(other.m_LocalCount),
          m_ArgumentCount(other.m_ArgumentCount),
          m_pBuffer(other.m_pBuffer) {}
    VMBuffer& operator=(const VMBuffer& other);

    int32_t m_Length = 0;        // bytes
    int32_t m_LocalCount = 0;    // local variables of the entry
    int32_t m_ArgumentCount = 0; // arguments of the entry
    const uint8_t* m_pBuffer = nullptr;
    VMPrepared* m_pPrepared = nullptr;  // the interpreter's decoded form (VM_Prepared.h), made on first run
};

class CCode {
public:
    // Mode 1 makes an entry of kind 2; every caller passes 0.
    CCode(int32_t codeIndex, int32_t mode);
    virtual ~CCode();
    CCode(const CCode&) = delete;
    CCode& operator=(const CCode&) = delete;

    CCode* m_pNext = nullptr;          // list of code entries
    int32_t m_Kind = 0;                // runs only when positive
    const char* m_pSource = nullptr;   // "" in native mode; bytecode: the debug file's text, or null
    VMBuffer* m_pBuffer = nullptr;     // bytecode instructions (owned record, borrowed bytes), or null
    VMBuffer* m_pLineTable = nullptr;  // bytecode line table from the debug file, or null
    const char* m_pInterpreterSource = nullptr;  // the source again, for the interpreter
    const char* m_pName = nullptr;     // code-table or CODE entry name; null for a bad index
    int32_t m_Index = -1;              // the code index the entry was made for
    const CodeTableEntry* m_pNative = nullptr;  // native mode: the code-table entry, or null
    // From a current-format CODE entry, for the interpreter; 0 otherwise.
    int32_t m_LocalCount = 0;
    int32_t m_ArgumentCount = 0;
    int32_t m_CodeOffset = 0;          // first instruction's offset inside the buffer

private:
    void LoadNative(int32_t codeIndex);
    void LoadBytecode(int32_t codeIndex);
};

// --- the list of code entries ---
extern CCode* g_pFirstCode;       // newest first
extern int32_t g_TotalCodeBlocks;  // entries on the list

// --- the creation-code table ---
// Appends a new entry for the code index (a null slot for a negative index, or
// when there is neither a CODE chunk nor native mode) and returns its slot.
// 0, without adding, when the table cannot be made.
int32_t Code_CreateEntry(int32_t codeIndex, int32_t mode);
// The entry in a slot; null for a slot outside the table.
CCode* Code_GetEntry(int32_t slot);
int32_t Code_EntryCount();

// --- bytecode inputs (set by the game data loader) ---
// The first pass clears it and fills what it meets; the full pass's bytecode
// readers add theirs (Code_Load.h). Linking writes into the container.
struct CodeChunk {
    uint8_t* container = nullptr;        // start of the game container
    int64_t containerSize = 0;
    uint8_t* body = nullptr;             // CODE chunk body: u32 count, then count entry offsets
    int64_t bodyLength = 0;
    int32_t count = 0;                   // 0: no CODE chunk
    bool currentFormat = false;          // bytecode version 15 and above
    const uint8_t* strings = nullptr;    // STRG offset table: stringCount u32 offsets of {u32 length, text}
    uint32_t stringCount = 0;
    uint8_t* vari = nullptr;             // VARI body (first pass), or null
    int64_t variLength = 0;
    uint8_t* func = nullptr;             // FUNC body (full pass), or null
    int64_t funcLength = 0;
};
extern CodeChunk g_CodeChunk;
bool Code_HasCodeChunk();
// The text of entry `index` of the string table (STRG), or null past the table.
const char* Code_StringConstant(uint32_t index);

// The debug data file's parts for a code entry: its source text and its line
// table ({u32 word count, then word count words}). False when it has none.
using CodeDebugLookup = bool (*)(int32_t codeIndex, const char** outSource, const uint8_t** outLineTable);
extern CodeDebugLookup g_CodeDebugLookup;

// --- the interpreter ---
// Runs a bytecode entry; false when the run failed (the code error text says
// why). Flags bit 0: self becomes the innermost scope of name lookups.
using VMExecuteCodeHook = bool (*)(CCode* code, CInstance* self, CInstance* other, ScriptValue* result,
                                   VxObjectBase* locals, int32_t argc, ScriptValue* args, int32_t flags,
                                   VxObjectBase* argumentsObject);
extern VMExecuteCodeHook g_VMExecuteCode;  // installed by the interpreter; null until then
// Forwards to the interpreter. Without one it reports "No bytecode interpreter is
// available to run <name>" and returns true (nothing ran).
bool VM_ExecuteCode(CCode* code, CInstance* self, CInstance* other, ScriptValue* result, VxObjectBase* locals,
                    int32_t argc, ScriptValue* args, int32_t flags, VxObjectBase* argumentsObject);

// --- running ---
extern bool g_CodeExecutionEnabled;  // cleared by -oldexec: code runs as if empty
// The last error text of running code (reported by Code_Execute), or null.
extern ScriptString* g_pCodeErrorText;
void Code_SetErrorText(const char* text);
const char* Code_GetErrorText();  // "" when none

// Runs the entry: its compiled function (self, other), or its bytecode. Running
// never fails; errors are reported where they happen.
bool Code_Run(CInstance* self, CInstance* other, CCode* code, ScriptValue* result, int32_t scopeFlag);
// Code_Run; a failed run reports the code error text and clears the suppressed-error flag.
bool Code_Execute(CInstance* self, CInstance* other, CCode* code, ScriptValue* result, int32_t scopeFlag);
// Code_Run; a failed run makes the result the string "ERROR".
bool Code_ExecuteForScript(CInstance* self, CInstance* other, CCode* code, ScriptValue* result, int32_t scopeFlag);

// Puts the record's previous back as the top of the call-stack chain (unwinding
// past compiled functions that will not return normally). Null does nothing.
struct CallStackRecord;
void Code_PopCallStack(const CallStackRecord* record);

// --- memory for compiled code (tagged Files/Code/Code_Main, not cleared) ---
void* Code_Alloc(size_t size);
void* Code_Realloc(void* block, size_t size);
void Code_Free(void* block);

// Deletes the creation-code table's entries and frees the table; forgets the
// code error text.
void Code_Shutdown();
