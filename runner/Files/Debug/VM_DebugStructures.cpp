/*
 * Writes windows of the live data structures into a debugger's reply buffer and changes single
 * entries on request. Each writer looks its id up in the matching global table, writes the missing
 * marker if nothing is there, and otherwise sends a header followed by values through
 * VM_DebugWriteValue. The setters number entries exactly as the writers send them, so an entry
 * number seen in a reply can be used to change that entry. Nothing is cached between calls: every
 * request goes back to the tables.
 */
#include "Files/Debug/VM_DebugStructures.h"

#include "Files/Buffer/IBuffer.h"
#include "Files/Code/VM_Debug.h"
#include "Files/Code/VM_DebugIO.h"
#include "Files/Support/Support_DsGrid.h"
#include "Files/Support/Support_DsList.h"
#include "Files/Support/Support_DsMap.h"
#include "Files/Support/Support_DsQueue.h"
#include "Files/Support/Support_DsValues.h"
#include "Platform/Console.h"
#include "Files/Support/Support_DsTables.h"

namespace {

constexpr uint32_t kMissingStructure = 0xFFFFFFFFu;
// Largest grid sent whole, in cells: 20 x 20 still goes, 21 x 20 (420) sends no columns.
constexpr int64_t kWholeGridCells = 400;

// The structure of an id, or u32 4294967295 written and null.
template <typename T>
T* FindOrWriteMissing(IBuffer* buffer, DsTable<T>* table, int32_t id) {
    // The marker takes the place of the window header, so a caller that gets null must return
    // without writing more.
    T* structure = DsTable_Get(table, id);
    if (structure == nullptr) Debug_WriteU32(buffer, kMissingStructure);
    return structure;
}

// The map pair at a position of the iteration order (null past the end), with
// the iteration standing at it.
DsMapEntry* MapPairAt(const CDS_Map* map, int32_t position, PointerHashIterator<DsMapEntry>* it) {
    *it = map->Begin();
    DsMapEntry* pair = CDS_Map::Next(it);
    // The first Next above already yields pair 0, so position 2 takes two more steps. A negative
    // position would also give pair 0, which is why VM_DebugSetMapEntry tests the range first.
    for (int32_t i = 0; pair != nullptr && i < position; ++i) pair = CDS_Map::Next(it);
    return pair;
}

}  // namespace

void VM_DebugWriteStack(IBuffer* buffer, int32_t stack, int32_t start) {
    const CDS_Stack* s = FindOrWriteMissing(buffer, &g_DsStacks, stack);
    if (s == nullptr) return;
    // The start goes in by address, so the header function can change it; the loop uses the value
    // left there together with the returned n.
    const int32_t n = VM_DebugWriteWindowHeader(buffer, s->Size(), &start);
    // The top is the last used slot, so the index runs downwards: with m_count 5 and start 1, the
    // first value sent is m_values[3].
    for (int32_t i = 0; i < n; ++i) VM_DebugWriteValue(&s->m_values[s->m_count - 1 - start - i], buffer);
}

void VM_DebugWriteQueue(IBuffer* buffer, int32_t queue, int32_t start) {
    const CDS_Queue* q = FindOrWriteMissing(buffer, &g_DsQueues, queue);
    if (q == nullptr) return;
    const int32_t n = VM_DebugWriteWindowHeader(buffer, q->Size(), &start);
    // Positions count from m_head, not from the start of the storage: with m_head 3 and start 2
    // the first value sent is m_values[5].
    for (int32_t i = 0; i < n; ++i) VM_DebugWriteValue(&q->m_values[q->m_head + start + i], buffer);
}

void VM_DebugWritePriority(IBuffer* buffer, int32_t priority, int32_t start) {
    const CDS_Priority* p = FindOrWriteMissing(buffer, &g_DsPriorities, priority);
    if (p == nullptr) return;
    const int32_t n = VM_DebugWriteWindowHeader(buffer, p->Size(), &start);
    for (int32_t i = 0; i < n; ++i) {
        VM_DebugWriteValue(&p->m_values[start + i], buffer);
        ScriptValue payload = ScriptValue_Real(0.0);
        // Only the 64 payload bits are copied over a real value, so every priority leaves as eight
        // bytes after its value, without the priority's own kind.
        payload.v64 = p->m_priorities[start + i].v64;
        buffer->Write(eBuffer_F64, &payload);
    }
}

void VM_DebugWriteMap(IBuffer* buffer, int32_t map, int32_t start) {
    const CDS_Map* m = FindOrWriteMissing(buffer, &g_DsMaps, map);
    if (m == nullptr) return;
    const int32_t n = VM_DebugWriteWindowHeader(buffer, m->GetCount(), &start);
    PointerHashIterator<DsMapEntry> it;
    // Pairs have no index, so reaching the start means walking the map from its beginning; the
    // iterator then carries on from there.
    DsMapEntry* pair = MapPairAt(m, start, &it);
    int32_t written = 0;
    for (; pair != nullptr && written < n; pair = CDS_Map::Next(&it), ++written) {
        VM_DebugWriteValue(&pair->key, buffer);
        VM_DebugWriteValue(&pair->value, buffer);
    }
    // The header has already announced n pairs, so a walk that ends early is logged.
    if (written < n)
        TraceConsole->Output("GetDSMap ERROR: mapSize=%d startIndex=%d count=%d\n", m->GetCount(), start, n);
}

void VM_DebugWriteList(IBuffer* buffer, int32_t list, int32_t start) {
    const CDS_List* l = DsTable_Get(&g_DsLists, list);
    if (l == nullptr) {
        Debug_WriteU32(buffer, kMissingStructure);
        return;
    }
    const int32_t n = VM_DebugWriteWindowHeader(buffer, l->GetCount(), &start);
    for (int32_t i = 0; i < n; ++i) VM_DebugWriteValue(l->GetItem(start + i), buffer);
}

void VM_DebugWriteGrid(IBuffer* buffer, int32_t grid, int32_t column) {
    const CDS_Grid* g = DsTable_Get(&g_DsGrids, grid);
    if (g == nullptr) {
        Debug_WriteU32(buffer, kMissingStructure);
        return;
    }
    // A grid without cell storage is reported as 0 x 0, which also keeps the loops below from
    // calling GetCell.
    const int32_t width = g->m_cells != nullptr ? g->m_width : 0;
    const int32_t height = g->m_cells != nullptr ? g->m_height : 0;
    Debug_WriteU32(buffer, width);
    Debug_WriteU32(buffer, height);
    int32_t first = 0;
    int32_t columns = 0;
    if (column < 0) {
        // The product is taken in 64 bits, since two large 32-bit sizes could overflow before the
        // comparison.
        columns = static_cast<int64_t>(width) * height <= kWholeGridCells ? width : 0;
    } else if (column < width) {
        first = column;
        columns = 1;
    }
    // The column count goes out even when it is 0, so a reader can tell a grid too large to send
    // from one whose cells follow.
    Debug_WriteU32(buffer, columns);
    for (int32_t x = first; x < first + columns; ++x)
        for (int32_t y = 0; y < height; ++y) VM_DebugWriteValue(g->GetCell(x, y), buffer);
}

void VM_DebugWriteDSCounts(IBuffer* buffer) {
    // The six numbers carry no labels, so their order is the format.
    Debug_WriteU32(buffer, g_DsLists.length);
    Debug_WriteU32(buffer, g_DsStacks.length);
    Debug_WriteU32(buffer, g_DsMaps.length);
    Debug_WriteU32(buffer, g_DsQueues.length);
    Debug_WriteU32(buffer, g_DsPriorities.length);
    Debug_WriteU32(buffer, g_DsGrids.length);
}

bool VM_DebugSetListEntry(int32_t list, int32_t entry, const ScriptValue* value) {
    CDS_List* l = DsTable_Get(&g_DsLists, list);
    // GetItem's null answer serves as the range test for the entry.
    if (l == nullptr || value == nullptr || l->GetItem(entry) == nullptr) return false;
    l->Replace(entry, value);
    return true;
}

bool VM_DebugSetStackEntry(int32_t stack, int32_t entry, const ScriptValue* value) {
    CDS_Stack* s = DsTable_Get(&g_DsStacks, stack);
    if (s == nullptr || value == nullptr || entry < 0 || entry >= s->Size()) return false;
    // Same mapping as VM_DebugWriteStack: with m_count 5, entry 0 is slot 4 and entry 4 is slot 0.
    DsValue_Store(&s->m_values[s->m_count - 1 - entry], value);
    return true;
}

bool VM_DebugSetQueueEntry(int32_t queue, int32_t entry, const ScriptValue* value) {
    CDS_Queue* q = DsTable_Get(&g_DsQueues, queue);
    if (q == nullptr || value == nullptr || entry < 0 || entry >= q->Size()) return false;
    DsValue_Store(&q->m_values[q->m_head + entry], value);
    return true;
}

bool VM_DebugSetPriorityEntry(int32_t priority, int32_t entry, const ScriptValue* value) {
    CDS_Priority* p = DsTable_Get(&g_DsPriorities, priority);
    if (p == nullptr || value == nullptr || entry < 0 || entry >= p->Size()) return false;
    // The entry is the storage position that VM_DebugWritePriority sends; the priority beside it
    // stays as it was.
    DsValue_Store(&p->m_values[entry], value);
    return true;
}

bool VM_DebugSetMapEntry(int32_t map, int32_t entry, const ScriptValue* value) {
    CDS_Map* m = DsTable_Get(&g_DsMaps, map);
    if (m == nullptr || value == nullptr || entry < 0 || entry >= m->GetCount()) return false;
    PointerHashIterator<DsMapEntry> it;
    DsMapEntry* pair = MapPairAt(m, entry, &it);
    if (pair == nullptr) return false;
    // Only the value is replaced. The key stays, so the pair keeps its place in the map and in the
    // iteration order.
    DsValue_Store(&pair->value, value);
    return true;
}

bool VM_DebugSetGridCell(int32_t grid, int32_t column, int32_t row, const ScriptValue* value) {
    CDS_Grid* g = DsTable_Get(&g_DsGrids, grid);
    if (g == nullptr || value == nullptr || g->m_cells == nullptr || !g->InBounds(column, row)) return false;
    g->SetCell(column, row, value);
    return true;
}
