/*
 * Takes over the bytes of a debug file, walks its chunks once and keeps pointers to three tables
 * inside it, from which the getters answer by code index. Nothing is copied, so tables and answers
 * hold only until DebugData_Free or the next load. One bad chunk drops all three tables, yet the
 * load still answers true: the debug data is optional.
 */
#include "Files/Option/DebugData.h"

#include <cstring>

#include "Files/Code/Code_Main.h"
#include "Files/Runner/GameData_View.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"

uint8_t* g_pDebugData = nullptr;
uint32_t g_DebugDataSize = 0;
DebugDataTable g_DebugInfo = {nullptr, 0};
DebugDataTable g_DebugSources = {nullptr, 0};
DebugDataTable g_DebugInstances = {nullptr, 0};

namespace {

ByteView File() { return ByteView{g_pDebugData, g_DebugDataSize}; }

bool KeepTable(const ChunkInfo& chunk, DebugDataTable* table) {
    uint32_t count = 0;
    if (!GameData_CheckOffsetTable(File(), chunk.body, 4, &count)) {
        TraceConsole->Output("Bad debug data: chunk %s has a table outside its bounds\n",
                             GameData_TagText(chunk.tag).text);
        return false;
    }
    // The offsets start after the count word: with a count of 3 they lie at body bytes 4, 8 and
    // 12.
    table->entries = chunk.body.data + 4;
    table->count = count;
    return true;
}

// INST: a count, then records the debugger link reads; only the count word is ours to check.
bool KeepInstances(const ChunkInfo& chunk) {
    uint32_t count = 0;
    if (!chunk.body.ReadU32(0, &count)) return false;
    g_DebugInstances.entries = chunk.body.data + 4;
    g_DebugInstances.count = count;
    return true;
}

void ForgetTables() {
    g_DebugInfo = {nullptr, 0};
    g_DebugSources = {nullptr, 0};
    g_DebugInstances = {nullptr, 0};
}

// A zero offset counts as no entry. With a count of 3, index 2 reads bytes 8 .. 11 of a 12-byte
// view.
bool DebugTableOffset(const DebugDataTable& table, uint32_t index, uint32_t* out) {
    if (table.entries == nullptr || index >= table.count) return false;
    const ByteView entries{table.entries, static_cast<uint64_t>(table.count) * 4};
    return entries.ReadU32(static_cast<uint64_t>(index) * 4, out) && *out != 0;
}

// What the code entries ask of the debug file: source text and line table of a code index.
bool CodeLookup(int32_t codeIndex, const char** outSource, const uint8_t** outLineTable) {
    *outSource = nullptr;
    *outLineTable = nullptr;
    // Tested before the cast, which would turn -1 into 4294967295.
    if (codeIndex < 0) return false;
    const uint8_t* words = nullptr;
    uint32_t count = 0;
    // Steps back over the count, so the line table handed out begins with its own count word.
    if (DebugData_GetEntryInfo(static_cast<uint32_t>(codeIndex), &words, &count)) *outLineTable = words - 4;
    *outSource = DebugData_GetEntrySource(static_cast<uint32_t>(codeIndex));
    // One of the two is enough, so a caller has to test each pointer by itself.
    return *outSource != nullptr || *outLineTable != nullptr;
}

}  // namespace

bool DebugData_Load(uint8_t* data, uint32_t size) {
    // Frees the block held so far, so data must not be that same block.
    DebugData_Free();
    g_CodeDebugLookup = CodeLookup;
    g_pDebugData = data;
    g_DebugDataSize = data != nullptr ? size : 0;
    const ByteView file = File();
    // The block stays owned even when its framing is refused; only the tables remain empty.
    if (!GameData_FramingMatches(file)) return true;
    uint64_t position = 8;
    ChunkInfo chunk{};
    for (;;) {
        const ChunkWalk step = GameData_NextChunk(file, &position, &chunk, "debug data");
        if (step == ChunkWalk::End) break;
        if (step == ChunkWalk::Malformed) {
            ForgetTables();
            break;
        }
        TraceConsole->Output("Process Chunk: %s   %d\n", GameData_TagText(chunk.tag).text,
                             static_cast<int32_t>(chunk.body.size));
        // Skipped rather than checked: an empty INST has no count word, would fail, and would take
        // the good tables with it.
        if (chunk.body.size == 0) continue;
        bool ok = true;
        if (chunk.tag == GameData_Tag("DBGI")) ok = KeepTable(chunk, &g_DebugInfo);
        else if (chunk.tag == GameData_Tag("SCPT")) ok = KeepTable(chunk, &g_DebugSources);
        else if (chunk.tag == GameData_Tag("INST")) ok = KeepInstances(chunk);
        if (!ok) {
            ForgetTables();
            break;
        }
    }
    return true;
}

bool DebugData_GetEntryInfo(uint32_t index, const uint8_t** outWords, uint32_t* outCount) {
    *outWords = nullptr;
    *outCount = 0;
    uint32_t offset = 0, count = 0;
    const ByteView file = File();
    if (!DebugTableOffset(g_DebugInfo, index, &offset) || !file.ReadU32(offset, &count)) return false;
    // Widened to 64 bits first: a count of 0x40000000 times 4 would wrap to 0 in 32 bits and pass.
    if (!file.Contains(static_cast<uint64_t>(offset) + 4, static_cast<uint64_t>(count) * 4)) return false;
    *outWords = file.data + offset + 4;
    *outCount = count;
    return true;
}

const char* DebugData_GetEntrySource(uint32_t index) {
    uint32_t holder = 0, textAt = 0;
    const ByteView file = File();
    // Two steps lead to the text: the table gives the offset of a word, and that word gives the
    // offset of the text.
    if (!DebugTableOffset(g_DebugSources, index, &holder) || !file.ReadU32(holder, &textAt)) return nullptr;
    const char* text = nullptr;
    return GameData_ReadString(file, textAt, &text) ? text : nullptr;
}

// The lookup installed by DebugData_Load stays in place; with the tables forgotten it finds
// nothing.
void DebugData_Free() {
    MemoryManager_Free(g_pDebugData);
    g_pDebugData = nullptr;
    g_DebugDataSize = 0;
    ForgetTables();
}
