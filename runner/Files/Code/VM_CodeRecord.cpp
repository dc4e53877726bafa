/*
 * Reads one code entry's record out of a container held in memory, and decodes and rewrites the
 * operand words that link variable and function references into chains. The record reader goes
 * from the offset table to the record and then to the instruction block, checking each range
 * before relying on it. The two chain helpers are pure functions on an operand word and share no
 * state with the reader.
 */
#include "Files/Code/VM_CodeRecord.h"

#include <cstring>

#include "Files/Code/VM_Bytecode.h"

// On failure *outWhy names the reason and *out may be partly filled; on success *outWhy is left
// untouched.
bool VM_ReadCodeRecord(const uint8_t* container, int64_t bodyStart, int64_t bodyLength, uint32_t index,
                       bool currentFormat, VMCodeRecord* out, const char** outWhy) {
    *out = VMCodeRecord{};
    const uint8_t* body = container + bodyStart;
    const int64_t bodyEnd = bodyStart + bodyLength;
    // The table starts 4 bytes into the body, so index 2 needs 16 bytes; the 64-bit sum keeps a
    // huge index from wrapping.
    if (bodyLength < 4 || 4 + 4 * static_cast<int64_t>(index) + 4 > bodyLength) {
        *outWhy = "its offset lies past the entry table";
        return false;
    }
    const int64_t record = VM_ReadWord(body + 4 + 4 * static_cast<int64_t>(index));
    const int32_t size = currentFormat ? kVMCodeRecordSizeCurrent : kVMCodeRecordSizeOld;
    if (record < bodyStart || record + size > bodyEnd) {
        *outWhy = "its record lies outside the CODE chunk";
        return false;
    }
    const uint8_t* r = container + record;
    out->nameOffset = VM_ReadWord(r);
    out->length = VM_ReadWord(r + 4);
    if (currentFormat) {
        uint16_t counts[2];
        std::memcpy(counts, r + 8, sizeof counts);
        out->locals = counts[0];
        out->arguments = counts[1];
        int32_t relative;
        std::memcpy(&relative, r + 12, sizeof relative);
        // The distance counts from its own field, 12 bytes into the record: record 1000 with -200
        // gives block 812.
        out->block = record + 12 + relative;
        out->start = VM_ReadWord(r + 16);
    } else {
        out->block = record + kVMCodeRecordSizeOld;
    }
    // Block is bounded first, so the subtraction cannot go negative.
    if (out->block < bodyStart || out->block > bodyEnd || out->length > bodyEnd - out->block) {
        *outWhy = "its instructions lie outside the CODE chunk";
        return false;
    }
    if (out->start > out->length) {
        *outWhy = "it starts past the end of its block";
        return false;
    }
    return true;
}

int64_t VM_ChainDistance(uint32_t operand, VMChain chain) {
    switch (chain) {
        case VMChain::Variable: {
            const uint32_t bits = operand & 0x0FFFFFFF;
            // Sign-extends 28 bits: 0x0FFFFFFC becomes -4.
            return (bits & 0x08000000) != 0 ? static_cast<int64_t>(bits) - 0x10000000 : bits;
        }
        case VMChain::VariableOld: {
            const uint32_t bits = operand & 0x1FFFFFFF;
            return (bits & 0x10000000) != 0 ? static_cast<int64_t>(bits) - 0x20000000 : bits;
        }
        case VMChain::Function:
            return static_cast<int32_t>(operand);
    }
    return 0;
}

uint32_t VM_ChainPatch(uint32_t operand, int32_t id, VMChain chain) {
    if (chain == VMChain::Function) return static_cast<uint32_t>(id);
    // The top four bits survive: 0xA0000010 with id 5 becomes 0xA0000005.
    return (operand & 0xF0000000u) | (static_cast<uint32_t>(id) & 0x0FFFFFFF);
}
