/*
 * Works out where the instruction blocks of the loaded CODE chunk lie and which words in them
 * start an instruction, and refuses game data whose pieces are out of place. CodeLayout_Build runs
 * four steps that feed one another: records are read, their blocks sorted and merged, the blocks
 * walked to set marks, and the entries checked against those marks. Input comes from g_CodeChunk;
 * the result is a CodeLayout that the caller releases with CodeLayout_Free, also after a failed
 * build. The lookups at the end rely on the blocks being sorted by base and disjoint.
 */
#include "Files/Code/Code_Layout.h"

#include <algorithm>
#include <cstring>

#include "Files/Code/Code_Main.h"
#include "Files/Code/VM_Bytecode.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"

namespace {

// Returns false so that a check can log and fail in one statement. The offset reaches the format
// as a long long, so a format holds one such conversion or none; without one the value goes
// unused.
bool Refuse(const char* format, uint32_t index, const char* name, int64_t offset = -1) {
    TraceConsole->Output("Bad game data: CODE entry %u (%s) ", index, name != nullptr ? name : "<unnamed>");
    TraceConsole->Output(format, static_cast<long long>(offset));
    TraceConsole->Output("\n");
    return false;
}

bool ReadEntries(CodeLayout* layout) {
    const CodeChunk& c = g_CodeChunk;
    const int64_t bodyStart = c.body - c.container;
    layout->entries = static_cast<CodeLayoutEntry*>(MEM_ALLOC(sizeof(CodeLayoutEntry) * static_cast<size_t>(c.count)));
    layout->entryCount = c.count;
    for (int32_t i = 0; i < c.count; ++i) {
        CodeLayoutEntry& e = layout->entries[i];
        const char* why = nullptr;
        // PlaceBlocks replaces this for entries with a length above 0. An empty entry keeps it,
        // and CheckEntries then skips its boundary tests.
        e.block = -1;
        if (!VM_ReadCodeRecord(c.container, bodyStart, c.bodyLength, static_cast<uint32_t>(i), c.currentFormat,
                               &e.record, &why)) {
            TraceConsole->Output("Bad game data: CODE entry %d: %s\n", i, why);
            return false;
        }
        // The record offsets are words starting at byte 4 of the body, so entry 3's offset is read
        // from body + 16.
        e.recordOffset = VM_ReadWord(c.body + 4 + 4 * static_cast<int64_t>(i));
        if (e.record.nameOffset != 0) {
            const int64_t at = e.record.nameOffset;
            // The name must have its NUL inside the container, or reading it as a C string would
            // run past the data. Testing the offset first keeps the size given to memchr above 0.
            if (at >= c.containerSize ||
                std::memchr(c.container + at, '\0', static_cast<size_t>(c.containerSize - at)) == nullptr) {
                TraceConsole->Output("Bad game data: CODE entry %d has a name outside the game data\n", i);
                return false;
            }
            e.name = reinterpret_cast<const char*>(c.container + at);
        }
    }
    return true;
}

// Groups the entries' blocks by their start: same start, one block (the longest length).
bool PlaceBlocks(CodeLayout* layout) {
    const int32_t n = layout->entryCount;
    int32_t* order = static_cast<int32_t*>(MEM_ALLOC(sizeof(int32_t) * static_cast<size_t>(std::max(n, 1))));
    int32_t used = 0;
    for (int32_t i = 0; i < n; ++i)
        if (layout->entries[i].record.length > 0) order[used++] = i;
    // Sorting by start puts sharers side by side and lets an overlap be found by looking at the
    // last placed block alone. Sharers may come in either order, since the longest length wins
    // both ways.
    std::sort(order, order + used, [layout](int32_t a, int32_t b) {
        return layout->entries[a].record.block < layout->entries[b].record.block;
    });
    layout->blocks =
        static_cast<CodeLayoutBlock*>(MEM_ALLOC(sizeof(CodeLayoutBlock) * static_cast<size_t>(std::max(used, 1))));
    bool ok = true;
    for (int32_t k = 0; k < used && ok; ++k) {
        CodeLayoutEntry& e = layout->entries[order[k]];
        CodeLayoutBlock* last = layout->blockCount > 0 ? &layout->blocks[layout->blockCount - 1] : nullptr;
        // Take entries at 100 with 40 bytes, at 100 with 60 and at 150 with 8: the first two
        // become one block from 100 to 160, and the third is refused because 160 > 150. A block
        // starting at exactly 160 would be accepted.
        if (last != nullptr && last->base == e.record.block) {
            last->length = std::max<int64_t>(last->length, e.record.length);
        } else if (last != nullptr && last->base + last->length > e.record.block) {
            ok = Refuse("has a block that overlaps the block of entry %lld", static_cast<uint32_t>(order[k]), e.name,
                        last->firstEntry);
        } else {
            layout->blocks[layout->blockCount++] = CodeLayoutBlock{e.record.block, e.record.length, order[k], nullptr};
        }
        // A longer sharer may now reach into the next block: checked when that block is placed.
        e.block = layout->blockCount - 1;
    }
    MemoryManager_Free(order);
    return ok;
}

bool MarkInstructions(CodeLayout* layout, bool remapOld) {
    int64_t words = 0;
    // Rounds up to whole words: a 10-byte block gets 3 marks, the last for its partial word.
    for (int32_t b = 0; b < layout->blockCount; ++b) words += (layout->blocks[b].length + 3) / 4;
    layout->marks = static_cast<uint8_t*>(MEM_ALLOC(static_cast<size_t>(std::max<int64_t>(words, 1))));
    int64_t next = 0;
    for (int32_t b = 0; b < layout->blockCount; ++b) {
        CodeLayoutBlock& block = layout->blocks[b];
        block.marks = layout->marks + next;
        next += (block.length + 3) / 4;
        uint8_t* marks = block.marks;
        // The walk returns the offset it got to. Anything but the block's length means the last
        // instruction does not fit, and the block is refused.
        const int64_t end = VM_WalkBlock(g_CodeChunk.container + block.base, block.length, remapOld,
                                         [marks](int64_t offset, uint32_t) { marks[offset / 4] |= kCodeMarkStart; });
        if (end != block.length)
            return Refuse("has an instruction at 0x%08llx that runs past the end of its block",
                          static_cast<uint32_t>(block.firstEntry), layout->entries[block.firstEntry].name, end);
    }
    return true;
}

// True when [start, end) shares a byte with a block.
bool Overlaps(const CodeLayout& layout, int64_t start, int64_t end) {
    const CodeLayoutBlock* first = layout.blocks;
    const CodeLayoutBlock* last = first + layout.blockCount;
    // Sorted, disjoint blocks also have ascending ends, so a binary search by end works. It finds
    // the first block ending after start, which overlaps if it begins before end. With blocks
    // 100-160 and 200-240, the range 160-200 finds the second block, and 200 < 200 is false: no
    // overlap.
    const CodeLayoutBlock* block = std::lower_bound(
        first, last, start,
        [](const CodeLayoutBlock& b, int64_t at) { return b.base + b.length <= at; });
    return block != last && block->base < end;
}

// The block's own end counts as a boundary though it has no mark. The range test comes before the
// marks are read, so an offset past the block never indexes them.
bool OnBoundary(const CodeLayoutBlock& block, int64_t offset) {
    return offset == block.length || (offset % 4 == 0 && offset < block.length &&
                                      (block.marks[offset / 4] & kCodeMarkStart) != 0);
}

// Entries start and end on instructions; no record lies inside a block.
bool CheckEntries(const CodeLayout& layout) {
    for (int32_t i = 0; i < layout.entryCount; ++i) {
        const CodeLayoutEntry& e = layout.entries[i];
        const uint32_t index = static_cast<uint32_t>(i);
        if (e.block >= 0) {
            const CodeLayoutBlock& block = layout.blocks[e.block];
            if (!OnBoundary(block, e.record.start))
                return Refuse("starts at 0x%08llx, inside an instruction", index, e.name, e.record.start);
            if (!OnBoundary(block, e.record.length))
                return Refuse("ends at 0x%08llx, inside an instruction", index, e.name, e.record.length);
        }
        const int32_t size = g_CodeChunk.currentFormat ? kVMCodeRecordSizeCurrent : kVMCodeRecordSizeOld;
        // CODE_Link writes ids into the blocks, so a record lying in one could change after it was
        // read.
        if (Overlaps(layout, e.recordOffset, e.recordOffset + size))
            return Refuse("has its record inside a code block", index, e.name);
        if (e.record.nameOffset != 0 && !CodeLayout_TextOutsideCode(layout, e.record.nameOffset))
            return Refuse("has its name inside a code block", index, e.name);
    }
    return true;
}

}  // namespace

// The steps stop at the first failure, leaving the layout partly filled. Without a code chunk the
// layout stays empty and the result is true.
bool CodeLayout_Build(CodeLayout* out, bool remapOld) {
    *out = CodeLayout{};
    if (!Code_HasCodeChunk()) return true;
    return ReadEntries(out) && PlaceBlocks(out) && MarkInstructions(out, remapOld) && CheckEntries(*out);
}

// The blocks' own marks pointers lead into the one shared array, so they are not freed separately.
void CodeLayout_Free(CodeLayout* layout) {
    MemoryManager_Free(layout->entries);
    MemoryManager_Free(layout->blocks);
    MemoryManager_Free(layout->marks);
    *layout = CodeLayout{};
}

const CodeLayoutBlock* CodeLayout_FindBlock(const CodeLayout& layout, int64_t offset, int64_t size) {
    const CodeLayoutBlock* first = layout.blocks;
    const CodeLayoutBlock* end = first + layout.blockCount;
    // Finds the first block that starts after offset; the one before it is the sole candidate. The
    // whole range must fit: in a block from 100 to 160, 8 bytes at 152 are found, but 8 bytes at
    // 156 give null.
    const CodeLayoutBlock* after = std::upper_bound(
        first, end, offset, [](int64_t at, const CodeLayoutBlock& block) { return at < block.base; });
    if (after == first) return nullptr;
    const CodeLayoutBlock* block = after - 1;
    return offset + size <= block->base + block->length ? block : nullptr;
}

const char* CodeLayout_EntryName(const CodeLayout& layout, int32_t entry) {
    const char* name = entry >= 0 && entry < layout.entryCount ? layout.entries[entry].name : nullptr;
    return name != nullptr ? name : "<unnamed>";
}

bool CodeLayout_TextOutsideCode(const CodeLayout& layout, int64_t offset) {
    const CodeChunk& c = g_CodeChunk;
    if (offset <= 0 || offset >= c.containerSize) return false;
    const void* nul = std::memchr(c.container + offset, '\0', static_cast<size_t>(c.containerSize - offset));
    if (nul == nullptr) return false;
    // The NUL is part of the range: a 3-character text at 96 covers 96 to 100, so a block may
    // begin at 100.
    const int64_t end = static_cast<const uint8_t*>(nul) - c.container + 1;
    return !Overlaps(layout, offset, end);
}
