#pragma once
// The code blocks of the loaded CODE chunk, as the loader's fix-up, link and
// verification steps see them (internal to Code_Load).
//
// Each entry's record and block lie inside the CODE chunk; entries whose
// blocks start at the same place share that block, which is walked once, over
// the longest length any of them gives; distinct blocks must not overlap, and
// no record may lie inside a block (linking writes into blocks). Every entry
// starts and ends on an instruction boundary of its block. Each word of a
// block carries marks: where an instruction starts, and which operand words
// a chain has patched.

#include <cstdint>

#include "Files/Code/VM_CodeRecord.h"

constexpr uint8_t kCodeMarkStart = 1;    // an instruction starts at this word
constexpr uint8_t kCodeMarkPatched = 2;  // a chain wrote this operand word

struct CodeLayoutEntry {
    VMCodeRecord record;
    int64_t recordOffset;  // container offset of the record
    const char* name;      // the record's name text, or null
    int32_t block;         // index into the blocks, or -1 for an empty entry
};

struct CodeLayoutBlock {
    int64_t base;         // container offset
    int64_t length;       // bytes
    int32_t firstEntry;   // an entry that runs in it (for messages)
    uint8_t* marks;       // one per word
};

struct CodeLayout {
    CodeLayoutEntry* entries = nullptr;
    int32_t entryCount = 0;
    CodeLayoutBlock* blocks = nullptr;  // by base, disjoint
    int32_t blockCount = 0;
    uint8_t* marks = nullptr;           // every block's marks, back to back
};

// Reads the records of g_CodeChunk and walks every block once (rewriting the
// old numbering on the way when `remapOld`). False, after its "Bad game data:
// CODE ..." line, when a record, a block or an instruction is out of place.
bool CodeLayout_Build(CodeLayout* out, bool remapOld);
void CodeLayout_Free(CodeLayout* layout);

// The block that holds `size` bytes at a container offset, or null.
const CodeLayoutBlock* CodeLayout_FindBlock(const CodeLayout& layout, int64_t offset, int64_t size);
// The name an entry is reported by.
const char* CodeLayout_EntryName(const CodeLayout& layout, int32_t entry);
// True when a NUL-terminated text at a container offset ends inside the
// container and shares no byte with a code block.
bool CodeLayout_TextOutsideCode(const CodeLayout& layout, int64_t offset);

// Checks every instruction of every block after linking (Code_Verify.cpp).
bool CodeLayout_Verify(const CodeLayout& layout);
