/*
 * Prints bytecode as text and maps code offsets back to source lines. The block dump goes from
 * offset to offset: each instruction is decoded from its first word, built up in a fixed line
 * buffer with column padding and written to the console with its operand, and the offset returned
 * drives the next step. Source lookup is a separate path: a search of the line table gives an
 * entry, whose text position is then turned into a line number or into the line's text. String
 * operands are read through the global code chunk.
 */
#include "Files/Code/VM_Dump.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Main.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/VM_Bytecode.h"
#include "Platform/Console.h"

namespace {

constexpr int32_t kNameColumn = 36;
constexpr int32_t kOperandColumn = 46;
constexpr size_t kSourceLineBytes = 255;
constexpr char kLineDirective[] = "#line ";

// A dump line as it grows. The column count follows the dump's own rule (the
// suffixes count as 2 each whatever their length), not the characters written.
struct DumpLine {
    char text[160];
    size_t used = 0;
    int32_t column = 0;

    // The attribute's indexes count the hidden this pointer as argument 1, so the format is 2 and
    // its first value 3.
    void Add(const char* format, ...) __attribute__((format(printf, 2, 3))) {
        va_list args;
        va_start(args, format);
        const int n = std::vsnprintf(text + used, sizeof text - used, format, args);
        va_end(args);
        // vsnprintf returns the length it wanted, not what fitted. Capping at 159 keeps `used` on
        // the terminator, so a later Add gets at least one byte of room and the text stays
        // terminated.
        if (n > 0) used = std::min(sizeof text - 1, used + static_cast<size_t>(n));
    }
    void PadTo(int32_t target) {
        while (column < target) {
            Add(" ");
            ++column;
        }
    }
};

// The text of string-table entry `index` ({u32 length, text}), or null.
const char* StringText(uint32_t index) {
    const CodeChunk& c = g_CodeChunk;
    if (c.strings == nullptr || index >= c.stringCount) return nullptr;
    // The table holds one 4-byte word per string, the offset of its record in the container; the
    // further 4 skips the record's length. Index 3 therefore reads the word at byte 12 of the
    // table.
    const int64_t at = static_cast<int64_t>(VM_ReadWord(c.strings + 4 * static_cast<int64_t>(index))) + 4;
    if (at >= c.containerSize) return nullptr;
    const auto* text = reinterpret_cast<const char*>(c.container + at);
    // The stored length is not consulted: the text counts only if a NUL lies between its start and
    // the end of the container, so printing it cannot run past the data.
    return std::memchr(text, '\0', static_cast<size_t>(c.containerSize - at)) != nullptr ? text : nullptr;
}

// The operand text; null for a string constant, which the caller writes.
const char* OperandText(const char* codeName, uint32_t word, const uint8_t* operand, int32_t offset, char* scratch,
                        size_t size) {
    const uint8_t opcode = VM_Opcode(word);
    scratch[0] = '\0';
    if (!VM_HasOperand(opcode)) {
        if (VM_IsBranchForm(opcode))
            std::snprintf(scratch, size, "0x%08x", static_cast<uint32_t>(VM_BranchTarget(word, offset)));
        return scratch;
    }
    switch (VM_FirstType(word)) {
        case eVMType_Double: {
            double value;
            std::memcpy(&value, operand, sizeof value);
            std::snprintf(scratch, size, "%f", value);
            return scratch;
        }
        case eVMType_Float: {
            float value;
            std::memcpy(&value, operand, sizeof value);
            std::snprintf(scratch, size, "%f", static_cast<double>(value));
            return scratch;
        }
        case eVMType_Int32: {
            const int32_t value = static_cast<int32_t>(VM_ReadWord(operand));
            BuiltinFunctionEntry* entry = nullptr;
            // Only a call's operand below the script base can name a built-in. In other cases
            // `entry` stays null and the number itself is printed.
            if (opcode == eVMOp_Call && value < kFunctionIdScriptBase)
                Code_Function_Get(value, &entry, nullptr, nullptr, nullptr);
            if (entry != nullptr) return entry->name;
            std::snprintf(scratch, size, "%d", value);
            return scratch;
        }
        case eVMType_Int64: {
            long long value;
            std::memcpy(&value, operand, sizeof value);
            std::snprintf(scratch, size, "%lld", value);
            return scratch;
        }
        case eVMType_Bool:
            return VM_ReadWord(operand) == 1 ? "true" : "false";
        case eVMType_Variable: {
            const uint32_t reference = VM_ReadWord(operand);
            // Without this flag the target is not in the instruction's argument, so there is
            // nothing to look the name up with.
            if ((reference & kVMRefTargetInArg) == 0) return "$unknown$";
            // A relative reference has 100000 taken off its stored target: an argument of 5 with
            // the flag set means target 100005.
            const int32_t target = VM_SignedArgument(word) + ((reference & kVMRefRelative) != 0 ? 100000 : 0);
            std::snprintf(scratch, size, "$%s$",
                          Code_Variable_GetName(codeName, target, static_cast<int32_t>(reference & kVMRefIdMask)));
            return scratch;
        }
        case eVMType_String:
            return nullptr;  // the text may be long: the caller writes it
        case eVMType_DebugString:
            return "\"\"";  // only a debugger's watch holds these strings
        case eVMType_Short:
            std::snprintf(scratch, size, "%d", VM_SignedArgument(word));
            return scratch;
        default:
            return scratch;
    }
}

// Bytes of the UTF-8 character that starts at `text` (never past its NUL).
size_t CharacterBytes(const char* text) {
    const auto lead = static_cast<unsigned char>(*text);
    // The lead byte's high bits give the length: 0xC3 gives 2, 0xE2 gives 3, 0xF0 gives 4. A stray
    // continuation byte such as 0x80 counts as 1, so a walk over malformed text still moves on.
    size_t n = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 1;
    for (size_t k = 1; k < n; ++k)
        if (text[k] == '\0') return k;
    return n;
}

// The number after "#line <name> ", and the name.
int64_t ReadDirective(const char* after, const char** outName, size_t* outNameLength) {
    const char* p = after + sizeof kLineDirective - 1;
    *outName = p;
    while (*p != '\0' && *p != ' ' && *p != '\t' && *p != '\r' && *p != '\n') ++p;
    *outNameLength = static_cast<size_t>(p - *outName);
    while (*p == ' ' || *p == '\t') ++p;
    int64_t number = 0;
    // The loop stops once the number reaches INT32_MAX, so one more digit at most goes past it and
    // the 64-bit value cannot overflow. With no digits the number is 0.
    for (; *p >= '0' && *p <= '9' && number < INT32_MAX; ++p) number = number * 10 + (*p - '0');
    return number;
}

}  // namespace

// --- the code dump ---

void VM_DumpCode(const char* codeName, const VMBuffer* code, tagIConsole* console) {
    if (code == nullptr || code->m_pBuffer == nullptr || console == nullptr) return;
    for (int32_t offset = 0; offset < code->m_Length;)
        offset = VM_DumpInstruction(codeName, code->m_pBuffer, code->m_Length, offset, console);
}

int32_t VM_DumpInstruction(const char* codeName, const uint8_t* instructions, int32_t length, int32_t offset,
                           tagIConsole* console) {
    if (offset < 0 || length - offset < 4) return length;
    const uint8_t* at = instructions + offset;
    const uint32_t word = VM_ReadWord(at);
    const int32_t size = VM_InstructionLength(word);
    // Returning `length` for an instruction that is cut off ends the caller's loop without reading
    // beyond the block.
    if (length - offset < size) return length;

    DumpLine line;
    line.Add("%08x : ", static_cast<uint32_t>(offset));
    line.column = 11;
    for (int32_t k = 0; k < size; ++k) line.Add("%02x", at[k]);
    // Two hex digits per byte follow the 11 columns of the offset: a 4-byte instruction ends at
    // column 19 and gets 17 spaces, an 8-byte one ends at 27 and gets 9.
    line.column += 2 * size;
    line.PadTo(kNameColumn);
    const uint8_t opcode = VM_Opcode(word);
    const char* name = VM_OpcodeName(opcode);
    line.Add("%s", name);
    line.column += static_cast<int32_t>(std::strlen(name));
    const int32_t suffixes = VM_TypeSuffixCount(opcode);
    if (suffixes >= 1) line.Add("%s", VM_TypeSuffix(VM_FirstType(word)));
    if (suffixes == 2) line.Add("%s", VM_TypeSuffix(VM_SecondType(word)));
    line.column += 2 * suffixes;
    line.PadTo(kOperandColumn);

    char scratch[64];
    const char* operand = OperandText(codeName, word, at + 4, offset, scratch, sizeof scratch);
    if (operand == nullptr) {
        // The string goes straight to the console because the 160-byte line buffer or the scratch
        // would cut it. An index that has no valid text prints as an empty pair of quotes.
        const char* text = StringText(VM_ReadWord(at + 4));
        console->Output("%s\"%s\"\n", line.text, text != nullptr ? text : "");
    } else {
        console->Output("%s%s\n", line.text, operand);
    }
    return offset + size;
}

// --- source lines ---

uint32_t VMLineEntry::CodeOffset() const {
    uint32_t value;
    // The entry may lie at an unaligned address, so the bytes are copied instead of being read
    // through a uint32_t pointer.
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

int32_t VMLineEntry::TextPosition() const {
    int32_t value;
    std::memcpy(&value, bytes + 4, sizeof value);
    return value;
}

const VMLineEntry* VM_FindLineEntry(const VMBuffer* lineTable, int32_t offset) {
    if (lineTable == nullptr || lineTable->m_pBuffer == nullptr) return nullptr;
    const auto* entries = reinterpret_cast<const VMLineEntry*>(lineTable->m_pBuffer);
    const int32_t count = lineTable->m_Length / 8;
    const VMLineEntry* found = nullptr;
    // The early stop relies on ascending offsets. With entries at 0, 8 and 20, offset 12 gives the
    // one at 8; of several entries with the same offset the last wins.
    for (int32_t i = 0; i < count && static_cast<int64_t>(entries[i].CodeOffset()) <= offset; ++i) found = &entries[i];
    return found;
}

int32_t VM_GetSourceLine(const VMLineEntry* entry, const char* source, char** outFileName) {
    if (outFileName != nullptr) *outFileName = nullptr;
    if (entry == nullptr || source == nullptr) return -1;
    const int64_t length = static_cast<int64_t>(std::strlen(source));
    int64_t position = entry->TextPosition();
    // A position past the end is moved to the last character; for an empty text that is -1, which
    // the next test turns away.
    if (position >= length) position = length - 1;
    if (position < 0) return -1;
    int64_t newlines = 0;
    // The walk goes backwards from just before the position, so a line feed at the position itself
    // belongs to the line it ends. The nearest directive above decides, and earlier ones are not
    // reached.
    for (int64_t i = position - 1; i >= 0; --i) {
        if (source[i] != '\n') continue;
        const char* after = source + i + 1;
        if (std::strncmp(after, kLineDirective, sizeof kLineDirective - 1) == 0) {
            const char* name = nullptr;
            size_t nameLength = 0;
            const int64_t number = ReadDirective(after, &name, &nameLength);
            if (outFileName != nullptr) {
                *outFileName = static_cast<char*>(std::malloc(nameLength + 1));
                std::memcpy(*outFileName, name, nameLength);
                (*outFileName)[nameLength] = '\0';
            }
            // The line feed that ends the directive is among those counted, hence the -1. After
            // "#line foo 10" the next line has one line feed behind it and gives 10 + 1 - 1 = 10,
            // the one after it 11.
            return static_cast<int32_t>(std::min<int64_t>(number + newlines - 1, INT32_MAX));
        }
        ++newlines;
    }
    return static_cast<int32_t>(std::min<int64_t>(newlines + 1, INT32_MAX));
}

const char* VM_GetSourceLineText(const VMLineEntry* entry, const char* source) {
    static char s_line[kSourceLineBytes + 1];
    if (entry == nullptr || source == nullptr) return "<unknown source line>";
    int64_t characters = 0;
    for (const char* p = source; *p != '\0'; p += CharacterBytes(p)) ++characters;
    const int64_t position = entry->TextPosition();
    // The position is used here as a count of characters. An empty text can make it -1, in which
    // case the loop below does not run and the result is an empty string.
    int64_t skip = position > characters ? characters - 1 : position;
    const char* lineStart = source;
    const char* p = source;
    for (; skip > 0 && *p != '\0'; --skip) {
        if (*p == '\n') lineStart = p + 1;
        p += CharacterBytes(p);
    }
    size_t used = 0;
    // A line ends at a carriage return or a line feed (sources written here end lines with LF alone).
    for (p = lineStart; *p != '\0' && *p != '\r' && *p != '\n';) {
        const size_t n = CharacterBytes(p);
        // Stopping before a character that does not fit keeps the text whole and leaves byte 255
        // for the terminator.
        if (used + n > kSourceLineBytes) break;
        std::memcpy(s_line + used, p, n);
        used += n;
        p += n;
    }
    s_line[used] = '\0';
    return s_line;
}
