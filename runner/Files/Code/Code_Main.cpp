/*
 * Builds code entries from the native code table or from the container's bytecode, keeps creation
 * codes in a growing slot table, and runs an entry on request. The CCode constructor picks a
 * loader by g_CodeMode, and Code_Run later picks the route by what that loader left: m_pNative
 * leads to a direct call, m_pBuffer to VM_ExecuteCode and its hook. The link record or
 * g_CodeChunk, and any debug lookup, must be in place before an entry is made, since an entry
 * reads them only in its constructor. Code_Execute and Code_ExecuteForScript differ only in how
 * they handle a failed run.
 */
#include "Files/Code/Code_Main.h"

#include <cstdio>
#include <cstring>

#include "Files/Code/Code_Error.h"
#include "Files/Code/Code_Services.h"
#include "Files/Code/VM_CodeRecord.h"
#include "Files/Code/VM_Prepared.h"
#include "Files/Instance/Instance_Services.h"
#include "Platform/MemoryManager.h"

GameLinkRecord* g_pGameLinkRecord = nullptr;
CCode* g_pFirstCode = nullptr;
int32_t g_TotalCodeBlocks = 0;
CodeChunk g_CodeChunk;
CodeDebugLookup g_CodeDebugLookup = nullptr;
VMExecuteCodeHook g_VMExecuteCode = nullptr;
bool g_CodeExecutionEnabled = true;
ScriptString* g_pCodeErrorText = nullptr;

namespace {

constexpr const char* kModuleTag = "Files/Code/Code_Main";
constexpr int32_t kProfileKindCode = 1;

CCode** s_pCreationCodes = nullptr;
int32_t s_CreationCodeCount = 0;
int32_t s_CreationCodeCapacity = 0;

uint32_t ReadU32(const uint8_t* p) {
    // Copies the bytes because an offset in the container need not be aligned for a direct 32-bit
    // read.
    uint32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Offsets come from the container: [offset, offset + size) must lie inside it.
bool InContainer(int64_t offset, int64_t size) {
    // Subtracting size from the container size, instead of adding it to offset, keeps the test
    // from overflowing. In a container of 100 bytes, offset 96 with size 4 passes (96 <= 96) and
    // offset 97 fails.
    return offset >= 0 && size >= 0 && offset <= g_CodeChunk.containerSize - size;
}

// The NUL-terminated text at a container offset; null for 0 or a text that runs off the end.
const char* ContainerText(uint32_t offset) {
    if (offset == 0 || !InContainer(offset, 1)) return nullptr;
    const auto* text = reinterpret_cast<const char*>(g_CodeChunk.container + offset);
    // The search is limited to the bytes left in the container, so a name without a terminator
    // gives null and not a read past the end.
    size_t room = static_cast<size_t>(g_CodeChunk.containerSize - offset);
    return std::memchr(text, '\0', room) != nullptr ? text : nullptr;
}

void ReportBadIndex(const char* what, int32_t index, int32_t count) {
    char text[256];
    std::snprintf(text, sizeof text, "%s %d does not name a code entry (the game has %d)", what, index, count);
    Error_Display(text, false);
}

}  // namespace

const char* Code_StringConstant(uint32_t index) {
    const CodeChunk& c = g_CodeChunk;
    if (c.strings == nullptr || index >= c.stringCount) return nullptr;
    // The table's offsets point at the length word, so 4 is added to reach the text: an entry of
    // 1000 gives 1004. The sum is made in 64 bits so that an offset near the 32-bit limit cannot
    // wrap to a small one.
    const int64_t text = static_cast<int64_t>(ReadU32(c.strings + 4 * static_cast<int64_t>(index))) + 4;
    if (text <= 0 || text >= c.containerSize) return nullptr;
    return reinterpret_cast<const char*>(c.container + text);
}

// --- the link record ---

const CodeTableEntry* GameLink_GetCodeEntry(int32_t codeIndex) {
    const GameLinkRecord* record = g_pGameLinkRecord;
    if (record == nullptr || record->codeTable == nullptr) return nullptr;
    if (codeIndex < 0 || codeIndex >= record->codeEntryCount) return nullptr;
    return &record->codeTable[codeIndex];
}

int32_t GameLink_CodeEntryCount() {
    return g_pGameLinkRecord != nullptr && g_pGameLinkRecord->codeTable != nullptr
               ? g_pGameLinkRecord->codeEntryCount
               : 0;
}

bool Code_HasCodeChunk() { return g_CodeChunk.body != nullptr && g_CodeChunk.count > 0; }

// --- CCode ---

VMBuffer::~VMBuffer() { VM_PreparedFree(m_pPrepared); }

VMBuffer& VMBuffer::operator=(const VMBuffer& other) {
    if (this == &other) return *this;
    // The decoded form was made from the old bytes, so it is dropped. Copying the other buffer's
    // pointer instead would make two destructors free one block.
    VM_PreparedFree(m_pPrepared);
    m_pPrepared = nullptr;
    m_Length = other.m_Length;
    m_LocalCount = other.m_LocalCount;
    m_ArgumentCount = other.m_ArgumentCount;
    m_pBuffer = other.m_pBuffer;
    return *this;
}

CCode::CCode(int32_t codeIndex, int32_t mode) {
    m_Kind = mode == 1 ? 2 : 1;
    m_Index = codeIndex;
    if (g_CodeMode == CodeMode::Native)
        LoadNative(codeIndex);
    else
        LoadBytecode(codeIndex);
    // Must follow the loader, which may have replaced the source with the debug text.
    m_pInterpreterSource = m_pSource;
    // A negative index still gives an object, but it stays off the list and out of the count.
    if (codeIndex >= 0) {
        m_pNext = g_pFirstCode;
        g_pFirstCode = this;
        ++g_TotalCodeBlocks;
    }
}

CCode::~CCode() {
    // Walks the links, not the entries, so removing the head needs no special case. An entry made
    // with a negative index is not found, and the count stays as it is.
    for (CCode** link = &g_pFirstCode; *link != nullptr; link = &(*link)->m_pNext) {
        if (*link == this) {
            *link = m_pNext;
            --g_TotalCodeBlocks;
            break;
        }
    }
    delete m_pBuffer;
    delete m_pLineTable;
}

void CCode::LoadNative(int32_t codeIndex) {
    m_pSource = "";
    // For a bad index this stays null, as does m_pBuffer, so Code_Run finds nothing to run and
    // returns true.
    m_pNative = GameLink_GetCodeEntry(codeIndex);
    if (m_pNative == nullptr) {
        // A bad index from the container runs nothing instead of reaching past the table.
        ReportBadIndex("Code index", codeIndex, GameLink_CodeEntryCount());
        return;
    }
    m_pName = m_pNative->name;
}

void CCode::LoadBytecode(int32_t codeIndex) {
    m_pSource = "";
    // Leaves an entry with an empty source and no buffer, which Code_Run treats as a successful
    // run of nothing.
    if (!Code_HasCodeChunk() || codeIndex < 0 || codeIndex >= g_CodeChunk.count) return;

    VMCodeRecord record;
    const char* why = nullptr;
    if (!VM_ReadCodeRecord(g_CodeChunk.container, g_CodeChunk.body - g_CodeChunk.container, g_CodeChunk.bodyLength,
                           static_cast<uint32_t>(codeIndex), g_CodeChunk.currentFormat, &record, &why)) {
        char text[256];
        std::snprintf(text, sizeof text, "The record of code entry %d: %s", codeIndex, why);
        Error_Display(text, false);
        return;
    }
    m_pBuffer = new VMBuffer;
    m_pBuffer->m_Length = static_cast<int32_t>(record.length);
    m_pBuffer->m_pBuffer = g_CodeChunk.container + record.block;
    if (g_CodeChunk.currentFormat) {
        // The entry and its buffer both carry the counts. In an older format both keep their
        // default of 0.
        m_LocalCount = m_pBuffer->m_LocalCount = record.locals;
        m_ArgumentCount = m_pBuffer->m_ArgumentCount = record.arguments;
        m_CodeOffset = static_cast<int32_t>(record.start);
    }
    m_pName = ContainerText(record.nameOffset);

    // Once the record has been read, the source is what the debug lookup supplies, or null without
    // one. The empty string stays only on entries that returned earlier.
    m_pSource = nullptr;
    const char* source = nullptr;
    const uint8_t* lines = nullptr;
    if (g_CodeDebugLookup != nullptr && g_CodeDebugLookup(codeIndex, &source, &lines)) {
        m_pSource = source;
        if (lines != nullptr) {
            m_pLineTable = new VMBuffer;
            // The first word counts the words after it: a value of 6 gives a length of 24 bytes,
            // starting 4 bytes in.
            m_pLineTable->m_Length = static_cast<int32_t>(ReadU32(lines) * 4);
            m_pLineTable->m_pBuffer = lines + 4;
        }
    }
}

// --- the creation-code table ---

int32_t Code_CreateEntry(int32_t codeIndex, int32_t mode) {
    if (s_CreationCodeCount + 1 > s_CreationCodeCapacity) {
        // Grows by about half: 10 slots become (30 + 1) / 2 = 15, and 1 becomes 2. From 0 the
        // formula stays at 0, so the first table is sized by the game's number of code entries
        // instead.
        int32_t capacity = (s_CreationCodeCapacity * 3 + 1) / 2;
        if (capacity == 0)
            capacity = g_CodeMode == CodeMode::Native ? GameLink_CodeEntryCount() : g_CodeChunk.count;
        if (capacity <= s_CreationCodeCapacity) return 0;
        MemoryManager_ReallocHolder(&s_pCreationCodes, sizeof(CCode*) * static_cast<size_t>(capacity), kModuleTag,
                                    __LINE__);
        s_CreationCodeCapacity = capacity;
    }
    const bool haveCode = g_CodeMode == CodeMode::Native || Code_HasCodeChunk();
    // A null entry still takes a slot, so the slots handed out later keep counting from it and
    // Code_GetEntry returns null for this one.
    s_pCreationCodes[s_CreationCodeCount] = codeIndex >= 0 && haveCode ? new CCode(codeIndex, mode) : nullptr;
    return s_CreationCodeCount++;
}

CCode* Code_GetEntry(int32_t slot) {
    return slot >= 0 && slot < s_CreationCodeCount ? s_pCreationCodes[slot] : nullptr;
}

int32_t Code_EntryCount() { return s_CreationCodeCount; }

// --- the interpreter ---

bool VM_ExecuteCode(CCode* code, CInstance* self, CInstance* other, ScriptValue* result, VxObjectBase* locals,
                    int32_t argc, ScriptValue* args, int32_t flags, VxObjectBase* argumentsObject) {
    if (g_VMExecuteCode != nullptr)
        return g_VMExecuteCode(code, self, other, result, locals, argc, args, flags, argumentsObject);
    char text[512];
    std::snprintf(text, sizeof text, "No bytecode interpreter is available to run %s",
                  code != nullptr && code->m_pName != nullptr ? code->m_pName : "<unnamed code>");
    Error_Report(text, false);
    return true;
}

// --- running ---

void Code_SetErrorText(const char* text) {
    // The new string is made before the old one is released, so text may itself point into the
    // current error text.
    ScriptString* next = ScriptString_New(text);
    ScriptString_Unref(g_pCodeErrorText);
    g_pCodeErrorText = next;
}

const char* Code_GetErrorText() {
    return g_pCodeErrorText != nullptr && g_pCodeErrorText->text != nullptr ? g_pCodeErrorText->text : "";
}

bool Code_Run(CInstance* self, CInstance* other, CCode* code, ScriptValue* result, int32_t scopeFlag) {
    // Returns before the suppressed-error flag is cleared, so with execution switched off the flag
    // keeps its value.
    if (!g_CodeExecutionEnabled) return true;
    g_SuppressedError = false;
    if (code == nullptr || code->m_Kind <= 0) return true;

    // A compiled function returns no outcome, so this route gives true and leaves result and
    // scopeFlag unused. A table entry that yields no function runs nothing.
    if (code->m_pNative != nullptr) {
        if (const CodeFunction function = CodeTable_CodeFunction(code->m_pNative)) function(self, other);
        return true;
    }
    if (code->m_pBuffer == nullptr || code->m_pBuffer->m_Length <= 0) return true;

    const bool profiling = Instance_ProfilerEnter(kProfileKindCode, code->m_Index);
    const bool ran = VM_ExecuteCode(code, self, other, result, nullptr, 0, nullptr, scopeFlag, nullptr);
    // Leave is called only when Enter returned true, and also after a failed run, because failure
    // arrives here as a return value.
    if (profiling) Instance_ProfilerLeave();
    return ran;
}

bool Code_Execute(CInstance* self, CInstance* other, CCode* code, ScriptValue* result, int32_t scopeFlag) {
    const bool ran = Code_Run(self, other, code, result, scopeFlag);
    // False can only have come from VM_ExecuteCode, so the text reported is the one set while
    // bytecode ran.
    if (!ran) {
        Error_Report(Code_GetErrorText(), false);
        g_SuppressedError = false;
    }
    return ran;
}

bool Code_ExecuteForScript(CInstance* self, CInstance* other, CCode* code, ScriptValue* result, int32_t scopeFlag) {
    const bool ran = Code_Run(self, other, code, result, scopeFlag);
    // With a null result the failure shows only in the return value. Unlike Code_Execute, this
    // neither reports the error text nor clears g_SuppressedError.
    if (!ran && result != nullptr) ScriptValue_SetString(result, "ERROR");
    return ran;
}

void Code_PopCallStack(const CallStackRecord* record) {
    if (record != nullptr) g_pCallStackTop = record->previous;
}

// --- memory ---

void* Code_Alloc(size_t size) { return MemoryManager_Alloc(size, kModuleTag, __LINE__, false); }
void* Code_Realloc(void* block, size_t size) { return MemoryManager_Realloc(block, size, kModuleTag, __LINE__); }
void Code_Free(void* block) { MemoryManager_Free(block); }

void Code_Shutdown() {
    // Each delete also unlinks the entry from g_pFirstCode, so entries created outside this table
    // stay on that list. Deleting a null slot does nothing.
    for (int32_t i = 0; i < s_CreationCodeCount; ++i) delete s_pCreationCodes[i];
    MemoryManager_Free(s_pCreationCodes);
    s_pCreationCodes = nullptr;
    // With both at 0, the next Code_CreateEntry sizes and allocates a new table as it did the
    // first time.
    s_CreationCodeCount = s_CreationCodeCapacity = 0;
    g_pCodeErrorText = ScriptString_Unref(g_pCodeErrorText);
}
