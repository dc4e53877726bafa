#include "Files/Debug/VM_DebugStructures.h"

#include "Files/Buffer/IBuffer.h"
#include "Files/Code/VM_Debug.h"
#include "Files/Support/Support_DsGrid.h"
#include "Files/Support/Support_DsList.h"
#include "Files/Support/Support_DsTables.h"

namespace {

constexpr double kMissing = 4294967295.0;
constexpr int64_t kWholeGridCells = 400;

void WriteU32(IBuffer* buffer, double value) {
    ScriptValue v = ScriptValue_Real(value);
    buffer->Write(eBuffer_U32, &v);
}

}  // namespace

void VM_DebugWriteList(IBuffer* buffer, int32_t list, int32_t start) {
    const CDS_List* l = DsTable_Get(&g_DsLists, list);
    if (l == nullptr) {
        WriteU32(buffer, kMissing);
        return;
    }
    const int32_t n = VM_DebugWriteWindowHeader(buffer, l->GetCount(), &start);
    for (int32_t i = 0; i < n; ++i) VM_DebugWriteValue(l->GetItem(start + i), buffer);
}

void VM_DebugWriteGrid(IBuffer* buffer, int32_t grid, int32_t column) {
    const CDS_Grid* g = DsTable_Get(&g_DsGrids, grid);
    if (g == nullptr) {
        WriteU32(buffer, kMissing);
        return;
    }
    const int32_t width = g->m_cells != nullptr ? g->m_width : 0;
    const int32_t height = g->m_cells != nullptr ? g->m_height : 0;
    WriteU32(buffer, width);
    WriteU32(buffer, height);
    int32_t first = 0;
    int32_t columns = 0;
    if (column < 0) {
        columns = static_cast<int64_t>(width) * height <= kWholeGridCells ? width : 0;
    } else if (column < width) {
        first = column;
        columns = 1;
    }
    WriteU32(buffer, columns);
    for (int32_t x = first; x < first + columns; ++x)
        for (int32_t y = 0; y < height; ++y) VM_DebugWriteValue(g->GetCell(x, y), buffer);
}

void VM_DebugWriteDSCounts(IBuffer* buffer) {
    WriteU32(buffer, g_DsLists.length);
    WriteU32(buffer, g_DsStacks.length);
    WriteU32(buffer, g_DsMaps.length);
    WriteU32(buffer, g_DsQueues.length);
    WriteU32(buffer, g_DsPriorities.length);
    WriteU32(buffer, g_DsGrids.length);
}

bool VM_DebugSetListEntry(int32_t list, int32_t entry, const ScriptValue* value) {
    CDS_List* l = DsTable_Get(&g_DsLists, list);
    if (l == nullptr || value == nullptr || l->GetItem(entry) == nullptr) return false;
    l->Replace(entry, value);
    return true;
}

bool VM_DebugSetGridCell(int32_t grid, int32_t column, int32_t row, const ScriptValue* value) {
    CDS_Grid* g = DsTable_Get(&g_DsGrids, grid);
    if (g == nullptr || value == nullptr || g->m_cells == nullptr || !g->InBounds(column, row)) return false;
    g->SetCell(column, row, value);
    return true;
}
