// A room's part of a saved game, and its background, view and tile records.
// Values go through the buffer's typed writes: s32, u32, f32 and strings.

#include "Files/Room/Room_Serialise.h"

#include <initializer_list>
#include <type_traits>

#include "Files/Buffer/Buffer_Values.h"
#include "Files/Code/Code_Error.h"
#include "Files/Code/Code_Numbers.h"
#include "Files/Instance/Instance_Class.h"
#include "Files/Object/Object_Class.h"
#include "Files/Room/Room_Layers.h"
#include "Files/Runner/GameHeader.h"
#include "Platform/MemoryManager.h"

namespace {

// Smallest record sizes in the buffer: bounds for stored counts.
constexpr int32_t kTileRecordBytes = 14 * 4;
// A lower bound is enough: it caps a stored count by the bytes left. With 80 bytes remaining, a
// count above 10 is refused before any instance is made.
constexpr int32_t kMinInstanceRecordBytes = 8;

bool Put(IBuffer* buffer, int32_t type, double number) { return Buffer_PutNumber(buffer, type, number); }
bool PutText(IBuffer* buffer, const char* text) { return Buffer_PutText(buffer, text); }
bool Get(IBuffer* buffer, int32_t type, double* out) { return Buffer_GetNumber(buffer, type, out); }

// Reads one value into a field of any numeric type; false when the read failed.
template <typename T>
bool GetInto(IBuffer* buffer, int32_t type, T* field) {
    // The value lands in a local first, so a failed read leaves the field as it was.
    double d = 0.0;
    if (!Get(buffer, type, &d)) return false;
    // U32 values go through int64_t, which holds the whole unsigned range; a stored 4294967295
    // then becomes -1 in a signed 32-bit field. Other integer reads are truncated to int32. The
    // buffer type and the field type may differ, as with the views, whose S32 values go into float
    // fields.
    if constexpr (std::is_floating_point_v<T>)
        *field = static_cast<T>(d);
    else
        *field = static_cast<T>(type == eBuffer_U32 ? static_cast<int64_t>(d) : Number_TruncateToInt32(d));
    return true;
}

// Flags are stored as full S32 values, and a nonzero one is normalised to 1, so a stored 5 reads
// back as 1.
bool GetBool(IBuffer* buffer, uint8_t* field) {
    double d = 0.0;
    if (!Get(buffer, eBuffer_S32, &d)) return false;
    *field = d != 0.0 ? 1 : 0;
    return true;
}

// A text of the buffer: a memory-manager copy, null for an empty text; false when the read failed.
bool GetText(IBuffer* buffer, char** out) {
    char* text = buffer->ReadString();
    if (text == nullptr) return false;
    if (text[0] == '\0') {
        MemoryManager_Free(text);
        text = nullptr;
    }
    // The old text is released only once the new one has been read, so a failed read keeps it. The
    // field must therefore hold null or a memory-manager text on entry.
    MemoryManager_Free(*out);
    *out = text;
    return true;
}

// Adds at the tail, which keeps the saved order. In an empty list the conditional below picks
// list->first, so first and last both end up at the new instance.
void AppendDeactivated(InstanceList* list, CInstance* instance) {
    instance->m_pNext = nullptr;
    instance->m_pPrev = list->last;
    (list->last != nullptr ? list->last->m_pNext : list->first) = instance;
    list->last = instance;
    ++list->count;
}

}  // namespace

// --- sub-records ---

bool RoomBackground_Serialise(const RoomBackground* b, IBuffer* buffer) {
    // The order and types here must match RoomBackground_Deserialise value for value, since the
    // calls pass no field names or tags. The chained ok stops writing at the first failure.
    bool ok = Put(buffer, eBuffer_S32, b->visible) && Put(buffer, eBuffer_S32, b->foreground);
    ok = ok && Put(buffer, eBuffer_S32, b->index) && Put(buffer, eBuffer_F32, b->x) && Put(buffer, eBuffer_F32, b->y);
    ok = ok && Put(buffer, eBuffer_S32, b->htiled) && Put(buffer, eBuffer_S32, b->vtiled);
    ok = ok && Put(buffer, eBuffer_F32, b->hspeed) && Put(buffer, eBuffer_F32, b->vspeed);
    ok = ok && Put(buffer, eBuffer_F32, b->xscale) && Put(buffer, eBuffer_F32, b->yscale);
    return ok && Put(buffer, eBuffer_S32, b->blend) && Put(buffer, eBuffer_F32, b->alpha);
}

// Reads straight into the record, so a failure part way leaves the earlier fields already
// overwritten.
bool RoomBackground_Deserialise(RoomBackground* b, IBuffer* buffer) {
    return GetBool(buffer, &b->visible) && GetBool(buffer, &b->foreground) && GetInto(buffer, eBuffer_S32, &b->index) &&
           GetInto(buffer, eBuffer_F32, &b->x) && GetInto(buffer, eBuffer_F32, &b->y) && GetBool(buffer, &b->htiled) &&
           GetBool(buffer, &b->vtiled) && GetInto(buffer, eBuffer_F32, &b->hspeed) &&
           GetInto(buffer, eBuffer_F32, &b->vspeed) && GetInto(buffer, eBuffer_F32, &b->xscale) &&
           GetInto(buffer, eBuffer_F32, &b->yscale) && GetInto(buffer, eBuffer_S32, &b->blend) &&
           GetInto(buffer, eBuffer_F32, &b->alpha);
}

bool RoomView_Serialise(const RoomView* v, IBuffer* buffer) {
    bool ok = Put(buffer, eBuffer_S32, v->visible);
    // The view rectangle is held as floats but saved as whole numbers: an xview of 10.75 is stored
    // as 10, and the fraction is lost on loading.
    for (float f : {v->xview, v->yview, v->wview, v->hview}) ok = ok && Put(buffer, eBuffer_S32, Number_TruncateToInt32(f));
    for (int32_t i : {v->xport, v->yport, v->wport, v->hport}) ok = ok && Put(buffer, eBuffer_S32, i);
    ok = ok && Put(buffer, eBuffer_F32, v->angle);
    for (int32_t i : {v->hborder, v->vborder, v->hspeed, v->vspeed, v->object, v->surfaceId})
        ok = ok && Put(buffer, eBuffer_S32, i);
    return ok;
}

bool RoomView_Deserialise(RoomView* v, IBuffer* buffer) {
    // Sixteen values in the order RoomView_Serialise writes them. The four rectangle fields are
    // read as S32, not F32, to match the writer.
    return GetBool(buffer, &v->visible) && GetInto(buffer, eBuffer_S32, &v->xview) &&
           GetInto(buffer, eBuffer_S32, &v->yview) && GetInto(buffer, eBuffer_S32, &v->wview) &&
           GetInto(buffer, eBuffer_S32, &v->hview) && GetInto(buffer, eBuffer_S32, &v->xport) &&
           GetInto(buffer, eBuffer_S32, &v->yport) && GetInto(buffer, eBuffer_S32, &v->wport) &&
           GetInto(buffer, eBuffer_S32, &v->hport) && GetInto(buffer, eBuffer_F32, &v->angle) &&
           GetInto(buffer, eBuffer_S32, &v->hborder) && GetInto(buffer, eBuffer_S32, &v->vborder) &&
           GetInto(buffer, eBuffer_S32, &v->hspeed) && GetInto(buffer, eBuffer_S32, &v->vspeed) &&
           GetInto(buffer, eBuffer_S32, &v->object) && GetInto(buffer, eBuffer_S32, &v->surfaceId);
}

// Writes fourteen four-byte values, 56 bytes, which is what kTileRecordBytes states. A field added
// here must also be added to RoomTile_Deserialise and to that constant, or the tile count check
// goes wrong.
bool RoomTile_Serialise(const RoomTile* t, IBuffer* buffer) {
    bool ok = Put(buffer, eBuffer_F32, t->x) && Put(buffer, eBuffer_F32, t->y) && Put(buffer, eBuffer_S32, t->background);
    for (int32_t i : {t->left, t->top, t->width, t->height}) ok = ok && Put(buffer, eBuffer_S32, i);
    ok = ok && Put(buffer, eBuffer_F32, t->depth) && Put(buffer, eBuffer_S32, t->id);
    ok = ok && Put(buffer, eBuffer_F32, t->xscale) && Put(buffer, eBuffer_F32, t->yscale);
    ok = ok && Put(buffer, eBuffer_S32, t->blend) && Put(buffer, eBuffer_F32, t->alpha);
    return ok && Put(buffer, eBuffer_S32, t->visible);
}

bool RoomTile_Deserialise(RoomTile* t, IBuffer* buffer) {
    return GetInto(buffer, eBuffer_F32, &t->x) && GetInto(buffer, eBuffer_F32, &t->y) &&
           GetInto(buffer, eBuffer_S32, &t->background) && GetInto(buffer, eBuffer_S32, &t->left) &&
           GetInto(buffer, eBuffer_S32, &t->top) && GetInto(buffer, eBuffer_S32, &t->width) &&
           GetInto(buffer, eBuffer_S32, &t->height) && GetInto(buffer, eBuffer_F32, &t->depth) &&
           GetInto(buffer, eBuffer_S32, &t->id) && GetInto(buffer, eBuffer_F32, &t->xscale) &&
           GetInto(buffer, eBuffer_F32, &t->yscale) && GetInto(buffer, eBuffer_S32, &t->blend) &&
           GetInto(buffer, eBuffer_F32, &t->alpha) && GetBool(buffer, &t->visible);
}

// --- the room ---

bool CRoom::Serialise(IBuffer* buffer) {
    // Tested before the first write, so a refused room adds nothing to the buffer.
    if (m_PhysicsWorldFlag) {
        Error_Display("ERROR: game_save unavailable for rooms using physics", true);
        return false;
    }
    bool ok = PutText(buffer, m_pCaption) && Put(buffer, eBuffer_S32, m_Width) && Put(buffer, eBuffer_S32, m_Height);
    ok = ok && Put(buffer, eBuffer_S32, m_Speed) && Put(buffer, eBuffer_S32, m_Persistent);
    ok = ok && Put(buffer, eBuffer_U32, static_cast<uint32_t>(m_BackgroundColour));
    ok = ok && Put(buffer, eBuffer_S32, m_ShowColour) && PutText(buffer, m_pCreationCodeText);
    RoomBackground blankBackground{};
    RoomView blankView{};
    RoomBackground_SetDefaults(&blankBackground);
    RoomView_SetDefaults(&blankView);
    // A null slot is written as a default record, because the reader expects one record per slot
    // and no count is stored. Skipping a slot would shift everything after it.
    for (const RoomBackground* b : m_pBackgrounds)
        ok = ok && RoomBackground_Serialise(b != nullptr ? b : &blankBackground, buffer);
    ok = ok && Put(buffer, eBuffer_S32, m_ViewsEnabled);
    for (const RoomView* v : m_pViews) ok = ok && RoomView_Serialise(v != nullptr ? v : &blankView, buffer);
    ok = ok && Put(buffer, eBuffer_S32, m_TileCount);
    for (int32_t i = 0; i < m_TileCount && ok; ++i) ok = RoomTile_Serialise(&m_pTiles[i], buffer);
    // The count goes ahead of the instances and the reader takes exactly that many, so it must
    // agree with the length of the linked list. The same holds for the deactivated list below.
    ok = ok && Put(buffer, eBuffer_S32, m_Active.count);
    for (CInstance* i = m_Active.first; i != nullptr && ok; i = i->m_pNext) ok = i->SaveState(buffer);
    ok = ok && Put(buffer, eBuffer_S32, m_Deactive.count);
    for (CInstance* i = m_Deactive.first; i != nullptr && ok; i = i->m_pNext) ok = i->SaveState(buffer);
    return ok;
}

// Fills the room in place, so false can leave it partly loaded. Nothing here empties the tiles or
// the instance lists first; loaded entries join whatever they already hold.
bool CRoom::Deserialise(IBuffer* buffer, bool isCurrentRoom) {
    if (!GetText(buffer, &m_pCaption) || !GetInto(buffer, eBuffer_S32, &m_Width) ||
        !GetInto(buffer, eBuffer_S32, &m_Height) || !GetInto(buffer, eBuffer_S32, &m_Speed) ||
        !GetBool(buffer, &m_Persistent) || !GetInto(buffer, eBuffer_U32, &m_BackgroundColour) ||
        !GetBool(buffer, &m_ShowColour) || !GetText(buffer, &m_pCreationCodeText))
        return false;
    // Null slots still have a record in the buffer. Reading it into a scratch record moves the
    // read position past it, and the values are dropped.
    RoomBackground scratchBackground{};
    RoomView scratchView{};
    for (RoomBackground* b : m_pBackgrounds)
        if (!RoomBackground_Deserialise(b != nullptr ? b : &scratchBackground, buffer)) return false;
    if (!GetBool(buffer, &m_ViewsEnabled)) return false;
    for (RoomView* v : m_pViews)
        if (!RoomView_Deserialise(v != nullptr ? v : &scratchView, buffer)) return false;

    int32_t tiles = 0;
    // Dividing the remaining bytes avoids the overflow that multiplying the stored count could
    // cause. With 560 bytes left, up to 10 tiles are accepted.
    if (!GetInto(buffer, eBuffer_S32, &tiles) || tiles < 0 || tiles > buffer->ReadableBytes() / kTileRecordBytes)
        return false;
    for (int32_t i = 0; i < tiles; ++i) {
        RoomTile tile{};
        if (!RoomTile_Deserialise(&tile, buffer)) return false;
        const int32_t at = AppendTile(tile);
        m_pTiles[at].id = tile.id;  // loading takes no tile id
        --g_LastRoomTileId;
    }

    // Active instances come first, in the order Serialise wrote the two lists.
    for (bool active : {true, false}) {
        int32_t count = 0;
        if (!GetInto(buffer, eBuffer_S32, &count) || count < 0 || count > buffer->ReadableBytes() / kMinInstanceRecordBytes)
            return false;
        for (int32_t i = 0; i < count; ++i) {
            auto* instance = new CInstance(0.0f, 0.0f, 0, -1, false);
            // The instance is not in a list yet, so a failed load must delete it here. Those
            // loaded earlier stay in their lists.
            if (!instance->LoadState(buffer, false)) {
                delete instance;
                return false;
            }
            // Active instances are placed by depth, so their position need not follow the saved
            // order; deactivated ones are simply appended.
            if (active)
                InstanceList_InsertByDepth(&m_Active, instance);
            else
                AppendDeactivated(&m_Deactive, instance);
        }
    }
    // Runs after both lists are complete. For a room that is not current, the instances stay only
    // in the room's lists, without being entered with their objects, the id hash or the layers
    // here.
    if (isCurrentRoom) EnterLoadedInstances();
    return true;
}

void CRoom::EnterLoadedInstances() {
    for (InstanceList* list : {&m_Active, &m_Deactive}) {
        for (CInstance* instance = list->first; instance != nullptr; instance = instance->m_pNext) {
            // A deactivated instance is not added to its object's list. The m_pListedObject test
            // skips one that is already listed, which would otherwise be entered twice.
            if (!instance->m_Deactivated && instance->m_pObject != nullptr && instance->m_pListedObject == nullptr)
                instance->m_pObject->AddInstance(instance);
            // Deactivated instances are entered too, so they can be found by id. If the id is
            // already in use, the existing entry is kept and this instance is not added to the
            // hash.
            if (Instance_FindById(instance->id) == nullptr) Instance_AddToIdHash(instance);
            Layer_AddInstance(instance);
        }
    }
}
