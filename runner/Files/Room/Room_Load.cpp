// CRoom::LoadFromRecord: a room template from its ROOM record.
//
// Record: name, caption, width, height, speed, persistent, colour, show
// colour, creation code index, flags (+36; the signed 16 bits at +38 are the
// layer format), offsets of the background, view, instance and tile lists
// (+40 .. +52), from version 6 the physics world flag, gravity and scale
// (+56 .. +84), and with layer format 2 or more the layer list (+88). A list is
// {u32 count, count record offsets}. The reader rewrites two fields in the
// container: an instance list of count 0 is unlinked (offset 0), and each
// stored instance's creation code index becomes its creation-code entry.

#include <cstring>
#include <unordered_set>

#include "Files/Code/Code_Main.h"
#include "Files/Code/Code_Numbers.h"
#include "Files/Room/Room_Class.h"
#include "Files/Room/Room_Main.h"
#include "Files/Room/Room_Services.h"
#include "Files/Runner/GameData_Budget.h"
#include "Files/Runner/GameData_View.h"
#include "Files/Variable/Variable_Services.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"

namespace {

constexpr uint64_t kRecordSizeOld = 56;       // up to the tile list
constexpr uint64_t kRecordSizePhysics = 88;   // with the physics fields
constexpr uint64_t kRecordSizeLayers = 92;    // with the layer list
constexpr uint32_t kBackgroundRecordSize = 40;
constexpr uint32_t kViewRecordSize = 56;
constexpr uint32_t kBackgroundLayerSize = 12 + 44;

// A room's size and its views' ports: up to a million pixels and more, yet far
// from overflowing the sums (port position plus size) the window fitting takes.
constexpr int32_t kRoomMaxSide = 1 << 20;
bool SizeInRange(int32_t size) { return size >= 0 && size <= kRoomMaxSide; }
bool PlaceInRange(int32_t place) { return place >= -kRoomMaxSide && place <= kRoomMaxSide; }

// What a room builds is charged to the container's budget before it is built.
bool Charge(uint64_t count, uint64_t size) { return GameData_Charge(count, size); }

bool ChargeText(const char* text) { return text == nullptr || Charge(1, std::strlen(text) + 1); }

// A creation code: the code and its slot in the table that keeps it.
constexpr uint64_t kCreationCodeCost = sizeof(CCode) + sizeof(CCode*);
// An instance record's mark among the converted ones (a hash node, roughly).
constexpr uint64_t kConvertedMarkCost = 4 * sizeof(void*);

// The instance records this ROOM chunk has converted. Converting rewrites a
// record's creation-code field with its creation-code entry, so a record named
// twice (by two rooms, or twice in one list) would have that entry taken for a
// code index the second time: such a chunk is refused.
std::unordered_set<const uint8_t*> s_convertedInstances;

struct Reader {
    const ByteView& c;

    int32_t I32(uint64_t at) const {
        int32_t v = 0;
        c.ReadI32(at, &v);
        return v;
    }
    uint32_t U32(uint64_t at) const {
        uint32_t v = 0;
        c.ReadU32(at, &v);
        return v;
    }
    float F32(uint64_t at) const {
        const uint32_t bits = U32(at);
        float f;
        std::memcpy(&f, &bits, sizeof f);
        return f;
    }
    bool Bool(uint64_t at) const { return U32(at) != 0; }

    // A {count, offsets} list whose every non-zero record has `recordSize` bytes: false when it does not fit.
    bool List(uint32_t offset, uint32_t recordSize, uint32_t* outCount) const {
        *outCount = 0;
        if (offset == 0) return true;
        uint32_t count = 0;
        if (!c.ReadU32(offset, &count) || !c.Contains(static_cast<uint64_t>(offset) + 4, 4ull * count)) return false;
        for (uint32_t i = 0; i < count; ++i) {
            const uint32_t record = ListItem(offset, i);
            if (record == 0 || !c.Contains(record, recordSize)) return false;
        }
        *outCount = count;
        return true;
    }
    uint32_t ListItem(uint32_t listOffset, uint32_t i) const { return U32(static_cast<uint64_t>(listOffset) + 4 + 4ull * i); }
};

// Background fields in stored order (visible .. stretch) into a slot; x scale
// and y scale stretch the background over the room when asked and it exists.
void ReadBackground(const Reader& r, uint64_t at, const CRoom* room, RoomBackground* b) {
    b->visible = r.Bool(at) ? 1 : 0;
    b->foreground = r.Bool(at + 4) ? 1 : 0;
    b->index = r.I32(at + 8);
    b->x = static_cast<float>(r.I32(at + 12));
    b->y = static_cast<float>(r.I32(at + 16));
    b->htiled = r.Bool(at + 20) ? 1 : 0;
    b->vtiled = r.Bool(at + 24) ? 1 : 0;
    b->hspeed = static_cast<float>(r.I32(at + 28));
    b->vspeed = static_cast<float>(r.I32(at + 32));
    b->xscale = b->yscale = 1.0f;
    b->blend = 0xFFFFFF;
    b->alpha = 1.0f;
    int32_t w = 0, h = 0;
    if (r.Bool(at + 36) && VariableServices_BackgroundSize(b->index, &w, &h)) {
        if (w > 0) b->xscale = static_cast<float>(static_cast<double>(room->m_Width) / static_cast<double>(w));
        if (h > 0) b->yscale = static_cast<float>(static_cast<double>(room->m_Height) / static_cast<double>(h));
    }
}

void AppendTemplateElement(RoomTemplateLayer* layer, RoomTemplateElement* e) {
    e->prev = layer->last;
    (layer->last != nullptr ? layer->last->next : layer->first) = e;
    layer->last = e;
    ++layer->count;
}

void AppendLayer(RoomTemplateLayerList* list, RoomTemplateLayer* layer) {
    layer->prev = list->last;
    (list->last != nullptr ? list->last->next : list->first) = layer;
    list->last = layer;
    ++list->count;
}

// The tile list as references into the container (count 0: none).
bool ReadTileList(const Reader& r, uint32_t offset, RoomTemplateTileList* out) {
    uint32_t count = 0;
    if (!r.List(offset, sizeof(RoomTileRecord), &count)) return false;
    *out = RoomTemplateTileList{};
    if (count == 0) return true;
    if (!Charge(count, sizeof(uint8_t*))) return false;
    out->records = static_cast<uint8_t**>(MEM_ALLOC(sizeof(uint8_t*) * count));
    for (uint32_t i = 0; i < count; ++i) out->records[i] = r.c.data + r.ListItem(offset, i);
    out->count = static_cast<int32_t>(count);
    return true;
}

bool ReadLayer(const Reader& r, uint32_t at, CRoom* room) {
    if (!r.c.Contains(at, 12) || !Charge(1, sizeof(RoomTemplateLayer))) return false;
    auto* layer = new RoomTemplateLayer;
    layer->id = r.I32(at);
    layer->kind = r.I32(at + 4);
    layer->depth = static_cast<int32_t>((static_cast<int64_t>(r.I32(at + 8)) + 1) * 100);
    AppendLayer(&room->m_TemplateLayers, layer);  // the room frees it, whatever follows
    const uint64_t body = static_cast<uint64_t>(at) + 12;
    switch (layer->kind) {
        case kRoomLayerBackground: {
            if (!r.c.Contains(at, kBackgroundLayerSize) ||
                !Charge(1, sizeof(RoomTemplateElement) + sizeof(RoomBackground)))
                return false;
            auto* e = new RoomTemplateElement;
            e->kind = kRoomLayerBackground;
            e->background = new RoomBackground;
            ReadBackground(r, body, room, e->background);
            const uint32_t colour = r.U32(body + 40);
            e->background->blend = static_cast<int32_t>(colour & 0xFFFFFFu);
            e->background->alpha = static_cast<float>(static_cast<double>(colour >> 24) / 255.0);
            AppendTemplateElement(layer, e);
            break;
        }
        case kRoomLayerInstances: {
            uint32_t count = 0;
            if (!r.c.ReadU32(body, &count) || !r.c.Contains(body + 4, 4ull * count) ||
                !Charge(count, sizeof(RoomTemplateElement)))
                return false;
            for (uint32_t i = 0; i < count; ++i) {
                auto* e = new RoomTemplateElement;
                e->kind = kRoomLayerInstances;
                e->instanceId = r.I32(body + 4 + 4ull * i);
                AppendTemplateElement(layer, e);
            }
            break;
        }
        case kRoomLayerTiles: {
            RoomTemplateTileList tiles;
            if (!r.c.Contains(body, 4) || !ReadTileList(r, r.U32(body), &tiles)) return false;
            if (tiles.count < 1) break;
            if (!Charge(1, sizeof(RoomTemplateElement))) {
                MemoryManager_Free(tiles.records);
                return false;
            }
            auto* e = new RoomTemplateElement;
            e->kind = kRoomLayerTiles;
            e->tiles = tiles;
            AppendTemplateElement(layer, e);
            break;
        }
        default:
            break;
    }
    return true;
}

}  // namespace

void Room_ForgetConvertedInstances() { std::unordered_set<const uint8_t*>().swap(s_convertedInstances); }

bool CRoom::LoadFromRecord(const ByteView& c, uint32_t offset, int32_t version) {
    Reset();
    const Reader r{c};
    const uint64_t at = offset;
    if (offset == 0 || !c.Contains(at, version >= 6 ? kRecordSizePhysics : kRecordSizeOld)) return false;
    m_pTemplate = RoomTemplate_New();

    const char* name = nullptr;
    const char* caption = nullptr;
    if (!GameData_ReadString(c, r.U32(at), &name) || !GameData_ReadString(c, r.U32(at + 4), &caption)) return false;
    if (!ChargeText(name) || !ChargeText(caption)) return false;
    SetName(name);
    m_pCaption = caption != nullptr ? MEM_STRDUP(caption) : nullptr;
    m_Width = r.I32(at + 8);
    m_Height = r.I32(at + 12);
    if (!SizeInRange(m_Width) || !SizeInRange(m_Height)) {
        TraceConsole->Output("Bad game data: room size %d x %d is outside 0 to %d\n", m_Width, m_Height, kRoomMaxSide);
        return false;
    }
    m_Speed = r.I32(at + 16);
    m_Persistent = r.Bool(at + 20) ? 1 : 0;
    m_BackgroundColour = r.I32(at + 24);
    m_ShowColour = r.Bool(at + 28) ? 1 : 0;

    m_pCreationCodeText = MEM_STRDUP("");
    const int32_t codeIndex = r.I32(at + 32);
    if (codeIndex != -1) {
        if (!Charge(1, kCreationCodeCost)) return false;
        m_pCode = new CCode(codeIndex, 0);
        Room_KeepCreationCode(m_pCode);
    }

    const uint32_t flags = r.U32(at + 36);
    m_ViewsEnabled = (flags & 1u) != 0 ? 1 : 0;
    m_ClearWindowBeforeViews = (flags & 2u) != 0 ? 1 : 0;
    m_ClearDisplayBuffer = (flags & 4u) == 0 ? 1 : 0;
    int16_t layerFormat = 0;
    c.ReadI16(at + 38, &layerFormat);
    m_LayerFormat = layerFormat;

    if (version >= 6) {
        m_PhysicsWorldFlag = r.Bool(at + 56) ? 1 : 0;
        m_GravityX = Number_TruncateToInt32(r.F32(at + 76));
        m_GravityY = Number_TruncateToInt32(r.F32(at + 80));
        m_PixelsToMetres = r.F32(at + 84);
        if (m_PhysicsWorldFlag && g_RoomServices.physicsWorldCreate != nullptr) {
            m_pPhysicsWorld = g_RoomServices.physicsWorldCreate(m_PixelsToMetres, m_Speed);
            if (m_pPhysicsWorld != nullptr && g_RoomServices.physicsWorldSetGravity != nullptr)
                g_RoomServices.physicsWorldSetGravity(m_pPhysicsWorld, static_cast<float>(m_GravityX),
                                                      static_cast<float>(m_GravityY));
        }
    }

    uint32_t count = 0;
    const uint32_t backgrounds = r.U32(at + 40);
    if (!r.List(backgrounds, kBackgroundRecordSize, &count)) return false;
    for (uint32_t j = 0; j < count && j < static_cast<uint32_t>(kRoomBackgroundCount); ++j)
        if (m_pBackgrounds[j] != nullptr) ReadBackground(r, r.ListItem(backgrounds, j), this, m_pBackgrounds[j]);

    const uint32_t views = r.U32(at + 44);
    if (!r.List(views, kViewRecordSize, &count)) return false;
    for (uint32_t j = 0; j < count && j < static_cast<uint32_t>(kRoomViewCount); ++j) {
        RoomView* v = m_pViews[j];
        if (v == nullptr) continue;
        const uint64_t w = r.ListItem(views, j);
        v->visible = r.Bool(w) ? 1 : 0;
        v->xview = static_cast<float>(r.I32(w + 4));
        v->yview = static_cast<float>(r.I32(w + 8));
        v->wview = static_cast<float>(r.I32(w + 12));
        v->hview = static_cast<float>(r.I32(w + 16));
        v->xport = r.I32(w + 20);
        v->yport = r.I32(w + 24);
        v->wport = r.I32(w + 28);
        v->hport = r.I32(w + 32);
        if (!PlaceInRange(v->xport) || !PlaceInRange(v->yport) || !SizeInRange(v->wport) || !SizeInRange(v->hport)) {
            TraceConsole->Output("Bad game data: view %u port %d, %d, %d x %d is outside the room bounds\n", j,
                                 v->xport, v->yport, v->wport, v->hport);
            return false;
        }
        v->angle = 0.0f;
        v->hborder = r.I32(w + 36);
        v->vborder = r.I32(w + 40);
        v->hspeed = r.I32(w + 44);
        v->vspeed = r.I32(w + 48);
        v->object = r.I32(w + 52);
    }

    const uint32_t instances = r.U32(at + 48);
    if (!r.List(instances, sizeof(RoomInstanceRecord), &count)) return false;
    if (instances != 0 && count == 0) {
        const uint32_t none = 0;
        std::memcpy(c.data + at + 48, &none, sizeof none);  // no instance list from now on
    } else if (count > 0) {
        // Each instance keeps a pointer to its record and gets a creation-code entry.
        if (!Charge(count, sizeof(uint8_t*) + kCreationCodeCost + kConvertedMarkCost)) return false;
        RoomRecordList& list = m_pTemplate->instances;
        list.records = static_cast<uint8_t**>(MEM_ALLOC(sizeof(uint8_t*) * count));
        for (uint32_t i = 0; i < count; ++i) {
            uint8_t* record = c.data + r.ListItem(instances, i);
            if (!s_convertedInstances.insert(record).second) {
                TraceConsole->Output("Bad game data: ROOM names one instance record twice\n");
                return false;
            }
            list.records[i] = record;
            list.count = static_cast<int32_t>(i + 1);
            int32_t stored = 0;
            std::memcpy(&stored, record + 16, sizeof stored);
            const int32_t entry = Code_CreateEntry(stored, 0);
            std::memcpy(record + 16, &entry, sizeof entry);
        }
        m_pTemplate->hasInstanceList = true;
    }

    const uint32_t tiles = r.U32(at + 52);
    if (!r.List(tiles, sizeof(RoomTileRecord), &count)) return false;
    m_pTemplate->hasTileList = tiles != 0;
    if (count > 0) {
        if (!Charge(count, sizeof(uint8_t*))) return false;
        RoomRecordList& list = m_pTemplate->tiles;
        list.records = static_cast<uint8_t**>(MEM_ALLOC(sizeof(uint8_t*) * count));
        for (uint32_t i = 0; i < count; ++i) list.records[i] = c.data + r.ListItem(tiles, i);
        list.count = static_cast<int32_t>(count);
    }

    if (m_LayerFormat >= 2) {
        if (!c.Contains(at, kRecordSizeLayers)) return false;
        const uint32_t layers = r.U32(at + 88);
        if (layers != 0) {
            uint32_t layerCount = 0;
            if (!r.List(layers, 12, &layerCount)) return false;
            for (uint32_t i = 0; i < layerCount; ++i)
                if (!ReadLayer(r, r.ListItem(layers, i), this)) return false;
        }
    }
    return true;
}
