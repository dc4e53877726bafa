// Room templates: the stored instance and tile record lists a room's next
// entry is built from, shared by reference count, and the script edits of
// them (room_instance_add, room_tile_add, room_tile_clear, room_instance_clear).

#include <cstring>

#include "Files/Code/Code_Numbers.h"
#include "Files/Room/Room_Class.h"
#include "Files/Runner/GameHeader.h"
#include "Platform/MemoryManager.h"

namespace {

// Packs the records into one new block and points records at each slot. The source is read through
// its pointers, so its records need not lie side by side. Whatever "to" held is overwritten
// without being freed, so it must own nothing on entry.
void CopyList(RoomRecordList* to, const RoomRecordList& from, uint32_t recordSize) {
    *to = RoomRecordList{};
    // An empty source allocates nothing and leaves the list at its defaults.
    if (from.count <= 0) return;
    const auto n = static_cast<size_t>(from.count);
    to->storage = static_cast<uint8_t*>(MEM_ALLOC(n * recordSize));
    to->records = static_cast<uint8_t**>(MEM_ALLOC(n * sizeof(uint8_t*)));
    for (size_t i = 0; i < n; ++i) {
        std::memcpy(to->storage + i * recordSize, from.records[i], recordSize);
        to->records[i] = to->storage + i * recordSize;
    }
    to->count = from.count;
}

// The room's template, made (private, with both lists) when it has none.
RoomTemplate* EnsureTemplate(CRoom* room) {
    if (room->m_pTemplate == nullptr) {
        room->m_pTemplate = RoomTemplate_New();
        room->m_pTemplate->hasInstanceList = room->m_pTemplate->hasTileList = true;
    }
    return room->m_pTemplate;
}

}  // namespace

RoomTemplate* RoomTemplate_New() { return new RoomTemplate; }

// Hands back its argument so that taking a reference can be part of an assignment; null passes
// through.
RoomTemplate* RoomTemplate_Ref(RoomTemplate* t) {
    if (t != nullptr) ++t->refCount;
    return t;
}

void RoomTemplate_Unref(RoomTemplate* t) {
    // Only the last holder gets past this line, and it frees both lists by hand before deleting
    // the template that points to them.
    if (t == nullptr || --t->refCount > 0) return;
    RoomRecordList_Free(&t->instances);
    RoomRecordList_Free(&t->tiles);
    delete t;
}

// A deep copy: edits to the result never reach the source's records. A null source gives an empty
// template with both lists marked as present.
RoomTemplate* RoomTemplate_CopyPrivate(const RoomTemplate* source) {
    RoomTemplate* t = RoomTemplate_New();
    t->hasInstanceList = t->hasTileList = true;
    if (source != nullptr) {
        CopyList(&t->instances, source->instances, sizeof(RoomInstanceRecord));
        CopyList(&t->tiles, source->tiles, sizeof(RoomTileRecord));
    }
    return t;
}

// Builds the longer list beside the old one and then swaps it in. With two records, n is 3 and the
// new record goes to index 2. The old list is freed only after the record is copied, so the record
// may itself lie in that list. Pointers to earlier records do not survive an append.
void RoomRecordList_Append(RoomRecordList* list, const void* record, uint32_t recordSize) {
    RoomRecordList grown;
    RoomRecordList with{list->count, list->records, list->storage};
    CopyList(&grown, with, recordSize);
    const auto n = static_cast<size_t>(list->count) + 1;
    MemoryManager_ReallocHolder(&grown.storage, n * recordSize, __FILE__, __LINE__);
    MemoryManager_ReallocHolder(&grown.records, n * sizeof(uint8_t*), __FILE__, __LINE__);
    std::memcpy(grown.storage + (n - 1) * recordSize, record, recordSize);
    // Resizing may have moved the storage, so the earlier pointers are set again along with the
    // new one.
    for (size_t i = 0; i < n; ++i) grown.records[i] = grown.storage + i * recordSize;
    grown.count = static_cast<int32_t>(n);
    RoomRecordList_Free(list);
    *list = grown;
}

void RoomRecordList_Free(RoomRecordList* list) {
    MemoryManager_Free(list->records);
    MemoryManager_Free(list->storage);
    *list = RoomRecordList{};
}

// --- CRoom ---

void CRoom::InitPrivateTemplate() {
    // Gives up this room's reference to its template; other holders keep theirs.
    m_OwnsTemplate = true;
    RoomTemplate_Unref(m_pTemplate);
    m_pTemplate = RoomTemplate_New();
    m_pTemplate->hasInstanceList = m_pTemplate->hasTileList = true;
}

int32_t CRoom::AddTemplateInstance(float x, float y, int32_t objectIndex) {
    RoomTemplate* t = EnsureTemplate(this);
    RoomInstanceRecord r{};
    r.x = Number_TruncateToInt32(x);
    r.y = Number_TruncateToInt32(y);
    r.object = objectIndex;
    // The counter is global, so ids go on rising from room to room: after 100 comes 101.
    r.id = ++g_LastRoomInstanceId;
    r.code = -1;
    r.xscale = 1.0f;
    r.yscale = 1.0f;
    r.colour = 0xFFFFFFFFu;
    r.rotation = 0.0f;
    RoomRecordList_Append(&t->instances, &r, sizeof r);
    // A stored room without instances gets its list now, so the next entry creates this one.
    t->hasInstanceList = true;
    return r.id;
}

int32_t CRoom::AddTile(int32_t background, int32_t left, int32_t top, int32_t width, int32_t height, int32_t x,
                       int32_t y, int32_t depth, float xscale, float yscale, uint32_t colour) {
    RoomTemplate* t = EnsureTemplate(this);
    RoomTileRecord r{};
    r.x = x;
    r.y = y;
    r.background = background;
    r.left = left;
    r.top = top;
    r.width = width;
    r.height = height;
    r.depth = depth;
    // AppendTile draws runtime tile ids from this same counter.
    r.id = ++g_LastRoomTileId;
    r.xscale = xscale;
    r.yscale = yscale;
    r.colour = colour;
    RoomRecordList_Append(&t->tiles, &r, sizeof r);
    t->hasTileList = true;
    return r.id;
}

void CRoom::ClearTemplateTiles() {
    // Frees the records but leaves hasTileList as it was, so the template can still have a list
    // that is empty.
    if (m_pTemplate != nullptr) RoomRecordList_Free(&m_pTemplate->tiles);
}

void CRoom::ClearTemplateInstances() {
    if (m_pTemplate != nullptr) RoomRecordList_Free(&m_pTemplate->instances);
}
