#pragma once
// The bytecode chunks' record layouts, shared by the loader and the container
// writer's read-back check: CODE entry records and the occurrence chains of
// VARI and FUNC. Pure functions over the container's bytes.
//
// CODE body: u32 entry count N, then N u32 record offsets (from the
// container's first byte). A record, old format (bytecode version below 15):
// {u32 name offset, u32 length, the instructions}; current format: {u32 name
// offset, u32 length, u16 locals, u16 arguments, i32 block position relative
// to this field, u32 start offset inside the block}. Entries of the current
// format may share a block (same position; the entry with start 0 owns it).
//
// Chains: a VARI or FUNC record names its first occurrence (the container
// offset of an instruction word) and a count; before linking, each
// occurrence's operand word holds the signed distance in bytes to the next.

#include <cstdint>

constexpr int32_t kVMCodeRecordSizeOld = 8;
constexpr int32_t kVMCodeRecordSizeCurrent = 20;
constexpr int32_t kVMVariRecordSize = 20;     // name, scope, slot, count, first occurrence
constexpr int32_t kVMVariRecordSizeOld = 12;  // name, count, first occurrence
constexpr int32_t kVMVariHeaderSize = 12;     // global, instance and local counts
constexpr int32_t kVMFuncRecordSize = 12;     // name, count, first occurrence

struct VMCodeRecord {
    uint32_t nameOffset;
    uint32_t length;     // bytes of the block the entry runs in
    uint16_t locals;     // current format only
    uint16_t arguments;  // current format only
    int64_t block;       // container offset of the instruction block
    uint32_t start;      // the entry's first instruction, inside the block
};

// The record of CODE entry `index`, which must lie, with its block, inside
// the CODE body [bodyStart, bodyStart + bodyLength) of the container; the
// start must not pass the length. False with *outWhy naming the fault.
bool VM_ReadCodeRecord(const uint8_t* container, int64_t bodyStart, int64_t bodyLength, uint32_t index,
                       bool currentFormat, VMCodeRecord* out, const char** outWhy);

// How an occurrence's operand holds the distance to the next one and takes the id.
enum class VMChain {
    Variable,     // bits 0-27 signed; the id replaces bits 0-27, bits 28-31 stay
    VariableOld,  // bits 0-28 signed; the id replaces bits 0-27, bits 28-31 stay
    Function,     // the whole word, signed; the id replaces it
};
int64_t VM_ChainDistance(uint32_t operand, VMChain chain);
uint32_t VM_ChainPatch(uint32_t operand, int32_t id, VMChain chain);
