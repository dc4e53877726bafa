/*
 * Resolves the variable and function names of a bytecode game to ids and writes those ids into the
 * operands of its code. VARI_Load and FUNC_Load store their chunk bodies in g_CodeChunk and
 * resolve each name once, so a bad name fails the load before linking. CODE_Fixup checks the
 * blocks and renumbers old-format code. CODE_Link then builds a fresh layout, reads the same
 * records again, follows their chains through the code and has the result verified. The chunk
 * bodies must therefore stay in memory until linking is done, and the variable counts must be set
 * before slots are checked against them.
 */
#include "Files/Code/Code_Load.h"

#include <cstdio>
#include <cstring>

#include "Files/Code/Code_Error.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Layout.h"
#include "Files/Code/Code_Main.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/VM_Bytecode.h"
#include "Platform/Console.h"

namespace {

// A longer name is cut by snprintf; the text stays NUL-terminated.
constexpr int kLoadErrorSize = 1024;

// Gives a pointer into the container, not a copy. Offset 0, an offset past the end and a text
// without a NUL before the container's end give null, which VariableId and FunctionId refuse as a
// record without a name.
const char* TextAt(uint32_t offset) {
    const CodeChunk& c = g_CodeChunk;
    if (offset == 0 || static_cast<int64_t>(offset) >= c.containerSize) return nullptr;
    const auto* text = reinterpret_cast<const char*>(c.container + offset);
    return std::memchr(text, '\0', static_cast<size_t>(c.containerSize - offset)) != nullptr ? text : nullptr;
}

// A name the runner does not know: the fatal load error of the game.
bool LoadError(const char* what, const char* name) {
    // Callers use the false result as the last operand of an ||, so a failed lookup shows the
    // error and fails the load in one expression.
    char text[kLoadErrorSize];
    std::snprintf(text, sizeof text, "Error on load\nUnable to find %s %s\n", what, name);
    Error_Display(text, true);
    return false;
}

// --- the records of VARI and FUNC ---

enum class ChainKind { Variable, Function };

// One record of a chunk: the name, and the chain that names it.
struct ChainRecord {
    const char* chunk;  // "VARI" or "FUNC"
    uint32_t index;
    const char* name;
    int32_t scope;  // VARI, current format
    int32_t slot;
    // Number of occurrences. This ends the chain, not a special distance in the last operand.
    uint32_t count;
    // Container offset of the first instruction in the chain; the operand to patch lies 4 bytes
    // after it.
    uint32_t first;
};

// The records of a VARI or FUNC body, in order: where they lie and how long each is.
struct RecordList {
    const uint8_t* first;
    uint32_t count;
    int32_t size;
};

// The value of at is passed to the text as a long long, so a text may hold one such conversion or
// none.
bool RefuseRecord(const ChainRecord& r, const char* why, long long at = -1) {
    TraceConsole->Output("Bad game data: %s record %u (%s) ", r.chunk, r.index,
                         r.name != nullptr ? r.name : "<unnamed>");
    TraceConsole->Output(why, at);
    TraceConsole->Output("\n");
    return false;
}

// The name offset comes first in both forms. Moving r past scope and slot lets the same two reads
// serve both: count and first come from bytes 12 and 16 of a record with a scope, and from bytes 4
// and 8 of one without.
ChainRecord ReadRecord(const char* chunk, const RecordList& list, uint32_t index, bool withScope) {
    const uint8_t* r = list.first + static_cast<int64_t>(index) * list.size;
    ChainRecord record{chunk, index, TextAt(VM_ReadWord(r)), 0, 0, 0, 0};
    if (withScope) {
        record.scope = static_cast<int32_t>(VM_ReadWord(r + 4));
        record.slot = static_cast<int32_t>(VM_ReadWord(r + 8));
        r += 8;
    }
    record.count = VM_ReadWord(r + 4);
    record.first = VM_ReadWord(r + 8);
    return record;
}

// The VARI records: after the header in the current format, from the start in the old one.
bool VariRecords(const uint8_t* body, int64_t length, RecordList* out) {
    const bool current = g_CodeChunk.currentFormat;
    const int64_t header = current ? kVMVariHeaderSize : 0;
    const int32_t size = current ? kVMVariRecordSize : kVMVariRecordSizeOld;
    // The header test comes first, so the remainder is never taken of a negative length. The
    // division below is then exact.
    if (length < header || (length - header) % size != 0) {
        TraceConsole->Output("Bad game data: VARI is %lld bytes, not a header and whole %d-byte records\n",
                             static_cast<long long>(length), size);
        return false;
    }
    *out = RecordList{body + header, static_cast<uint32_t>((length - header) / size), size};
    return true;
}

// The FUNC records: a count first in the current format, to the end in the old one.
bool FuncRecords(const uint8_t* body, int64_t length, RecordList* out) {
    if (!g_CodeChunk.currentFormat) {
        if (length % kVMFuncRecordSize != 0) {
            TraceConsole->Output("Bad game data: FUNC is %lld bytes, not whole %d-byte records\n",
                                 static_cast<long long>(length), kVMFuncRecordSize);
            return false;
        }
        *out = RecordList{body, static_cast<uint32_t>(length / kVMFuncRecordSize), kVMFuncRecordSize};
        return true;
    }
    const uint32_t count = length >= 4 ? VM_ReadWord(body) : 0;
    // Dividing the room by the record size, rather than multiplying the count, tests the count
    // without overflow. Bytes left after the records are allowed, because the local names follow
    // them in this format.
    if (length < 4 || static_cast<int64_t>(count) > (length - 4) / kVMFuncRecordSize) {
        TraceConsole->Output("Bad game data: FUNC names %u functions, more than its %lld bytes hold\n", count,
                             static_cast<long long>(length));
        return false;
    }
    *out = RecordList{body + 4, count, kVMFuncRecordSize};
    return true;
}

// The id a VARI record's variable gets; defines its name in the scope tables.
bool VariableId(const ChainRecord& r, int32_t* outId) {
    if (r.name == nullptr) return RefuseRecord(r, "has no name");
    if (!g_CodeChunk.currentFormat) {
        *outId = Code_Variable_FindOrAdd(r.name);
        return *outId >= 0 || LoadError("variable", r.name);
    }
    // With 10 globals, slots 0 to 9 pass and slot 10 is refused. A scope that is neither global
    // nor local is measured against the instance count. Built-in variables and negative slots skip
    // the test.
    if (r.scope != kVariableScopeBuiltin && r.slot >= 0) {
        const int32_t count = r.scope == kVariableScopeGlobal  ? g_GlobalVariableCount
                              : r.scope == kVariableScopeLocal ? g_LocalVariableCount
                                                               : g_InstanceVariableCount;
        if (r.slot >= count) return RefuseRecord(r, "has a slot past its scope's count");
    }
    *outId = Code_Variable_Define(r.name, r.scope, r.slot);
    return *outId >= 0 || LoadError("variable", r.name);
}

// The id is in the number space of Code_Function_FindId, so a script takes precedence over an
// extension function or built-in of the same name.
bool FunctionId(const ChainRecord& r, int32_t* outId) {
    if (r.name == nullptr) return RefuseRecord(r, "has no name");
    return Code_Function_FindId(r.name, outId) || LoadError("function", r.name);
}

// --- chains ---

// Walks a record's chain: each occurrence must be an instruction of a block
// that takes the operand, and no operand word may be visited twice.
bool PatchChain(const CodeLayout& layout, const ChainRecord& r, int32_t id, ChainKind kind) {
    const VMChain chain = kind == ChainKind::Function ? VMChain::Function
                          : g_CodeChunk.currentFormat ? VMChain::Variable
                                                      : VMChain::VariableOld;
    int64_t at = r.first;
    for (uint32_t k = 0; k < r.count; ++k) {
        // Asks for 8 bytes, the instruction word and its operand, so the operand access and
        // marks[word + 1] below stay within the block. With a block at 1000, an instruction at
        // 1012 is word 3 and its operand word 4.
        const CodeLayoutBlock* block = CodeLayout_FindBlock(layout, at, 8);
        if (block == nullptr || (at - block->base) % 4 != 0)
            return RefuseRecord(r, "has a chain that leaves the code at 0x%08llx", at);
        const int64_t word = (at - block->base) / 4;
        uint8_t* const instruction = g_CodeChunk.container + at;
        const uint32_t code = VM_ReadWord(instruction);
        const bool takes = kind == ChainKind::Function ? VM_TakesFunction(code) : VM_TakesVariable(code);
        // The start mark rules out a word that merely looks like a fitting instruction but is the
        // operand of another.
        if ((block->marks[word] & kCodeMarkStart) == 0 || !takes)
            return RefuseRecord(r, "has a chain through 0x%08llx, which is no instruction that names it", at);
        // A patched operand holds an id instead of a distance, so following it again would lead
        // astray. The marks last for the whole link, so this also catches two records claiming one
        // operand. As each step needs an unmarked word, a circular chain ends here even when the
        // count is huge.
        if ((block->marks[word + 1] & kCodeMarkPatched) != 0)
            return RefuseRecord(r, "has a chain that visits 0x%08llx twice", at);
        block->marks[word + 1] |= kCodeMarkPatched;
        // The operand must be read before it is overwritten, because it holds the distance to the
        // next occurrence. The distance counts from this instruction, not from its operand.
        const uint32_t operand = VM_ReadWord(instruction + 4);
        VM_WriteWord(instruction + 4, VM_ChainPatch(operand, id, chain));
        at += VM_ChainDistance(operand, chain);
    }
    return true;
}

// Patches the chains of every record of a VARI or FUNC body.
bool LinkChunk(const CodeLayout& layout, uint8_t* body, int64_t length, ChainKind kind) {
    // A chunk that was not loaded has no chains, which is no error.
    if (body == nullptr) return true;
    const bool variables = kind == ChainKind::Variable;
    RecordList list;
    if (!(variables ? VariRecords(body, length, &list) : FuncRecords(body, length, &list))) return false;
    for (uint32_t i = 0; i < list.count; ++i) {
        const ChainRecord r = ReadRecord(variables ? "VARI" : "FUNC", list, i, variables && g_CodeChunk.currentFormat);
        int32_t id = -1;
        // Stops at the first bad record. Chains patched before it keep their ids, so the code
        // cannot be linked again after a failure.
        if (!(variables ? VariableId(r, &id) : FunctionId(r, &id)) || !PatchChain(layout, r, id, kind)) return false;
    }
    return true;
}

// --- the VARI header ---

bool ReadVariCounts(const uint8_t* body) {
    const char* const scopes[3] = {"global", "instance", "local"};
    uint32_t counts[3];
    for (int k = 0; k < 3; ++k) {
        counts[k] = VM_ReadWord(body + 4 * k);
        if (counts[k] > kVariableSlotLimit) {
            TraceConsole->Output("Bad game data: VARI declares %u %s variables, more than %u\n", counts[k], scopes[k],
                                 kVariableSlotLimit);
            return false;
        }
    }
    // A declared count of 0 becomes 2, so VariableId accepts instance slots 0 and 1 in such a
    // game.
    if (counts[1] == 0) counts[1] = 2;
    g_GlobalVariableCount = static_cast<int32_t>(counts[0]);
    g_InstanceVariableCount = static_cast<int32_t>(counts[1]);
    g_LocalVariableCount = static_cast<int32_t>(counts[2]);
    Code_Variable_SetCounts(g_GlobalVariableCount, g_InstanceVariableCount, g_LocalVariableCount);
    TraceConsole->Output("got %d global variables\n", g_GlobalVariableCount);
    TraceConsole->Output("got %d instance variables\n", g_InstanceVariableCount);
    TraceConsole->Output("got %d local variables\n", g_LocalVariableCount);
    return true;
}

}  // namespace

// Reads the counts before the records, since VariableId checks slots against them. In the old
// format the counts stay 0 and are not used for checking.
bool VARI_Load(uint8_t* body, uint32_t length, uint8_t*) {
    Code_Variable_Free();  // the names of this container's variables, and no other's
    g_CodeChunk.vari = body;
    g_CodeChunk.variLength = length;
    g_GlobalVariableCount = g_InstanceVariableCount = g_LocalVariableCount = 0;
    RecordList list;
    if (!VariRecords(body, length, &list)) return false;
    if (g_CodeChunk.currentFormat && !ReadVariCounts(body)) return false;
    for (uint32_t i = 0; i < list.count; ++i) {
        // The id is dropped here: the loop runs to define the names and to report a bad one early.
        // LinkChunk asks for the id again.
        int32_t id = -1;
        if (!VariableId(ReadRecord("VARI", list, i, g_CodeChunk.currentFormat), &id)) return false;
    }
    return true;
}

bool FUNC_Load(uint8_t* body, uint32_t length, uint8_t*) {
    g_CodeChunk.func = body;
    g_CodeChunk.funcLength = length;
    RecordList list;
    if (!FuncRecords(body, length, &list)) return false;
    for (uint32_t i = 0; i < list.count; ++i) {
        int32_t id = -1;
        if (!FunctionId(ReadRecord("FUNC", list, i, false), &id)) return false;
    }
    if (!g_CodeChunk.currentFormat) return true;
    // The local names start after the 4-byte count and the records; FuncRecords has made sure that
    // this point is not past the end of the body.
    const int64_t names = 4 + static_cast<int64_t>(list.count) * kVMFuncRecordSize;
    if (!Code_Variable_LoadLocals(body + names, length - names, g_CodeChunk.container, g_CodeChunk.containerSize)) {
        TraceConsole->Output("Bad game data: FUNC has local names that run past its end\n");
        return false;
    }
    return true;
}

// Takes what it needs from g_CodeChunk, not from its parameters. The layout is thrown away; what
// remains is the rewritten numbering in the container and the verdict on the blocks.
bool CODE_Fixup(uint8_t*, uint32_t, uint8_t*) {
    CodeLayout layout;
    const bool ok = CodeLayout_Build(&layout, !g_CodeChunk.currentFormat);
    CodeLayout_Free(&layout);
    return ok;
}

bool CODE_Link() {
    if (g_CodeChunk.container == nullptr) return true;
    CodeLayout layout;
    // Passes false because CODE_Fixup has already renumbered old code, and a second pass would
    // take the new numbers for old ones. The order matters: chains need the start marks from the
    // build, and verification must see operands that hold ids. It works once per loaded container,
    // as patching replaces the distances the chains are made of.
    const bool ok = CodeLayout_Build(&layout, false) &&
                    LinkChunk(layout, g_CodeChunk.vari, g_CodeChunk.variLength, ChainKind::Variable) &&
                    LinkChunk(layout, g_CodeChunk.func, g_CodeChunk.funcLength, ChainKind::Function) &&
                    CodeLayout_Verify(layout);
    // Reached on success and failure alike, so a partly built layout is released too.
    CodeLayout_Free(&layout);
    return ok;
}
