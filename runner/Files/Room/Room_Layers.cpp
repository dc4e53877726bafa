/*
 * Turns a room's template layers into one live, depth-ordered list, and also copies and frees
 * those template layers. Layers_BuildForRoom takes layers and elements from free lists, converts
 * stored tiles into a shared arena, then attaches the instances of the id table. Layers_Clear
 * hands everything back for the next room, and Layers_Shutdown frees the memory itself. Live
 * elements borrow their background records and tile lists from the room's template layers, so
 * those have to outlive the live list.
 */
#include "Files/Room/Room_Layers.h"

#include <cstring>

#include "Files/Instance/Instance_Class.h"
#include "Platform/MemoryManager.h"

namespace {

// Slot 0 stands for the layer pool and slots 1 to 3 for the element kinds, so s_ElementPools[0]
// stays empty.
constexpr int32_t kPoolCount = 4;
constexpr int32_t kFirstRefill[kPoolCount] = {32, 32, 256, 32};
constexpr int32_t kFirstArenaCapacity = 1024;

struct ElementPool {
    CLayerElement* first = nullptr;
    int32_t count = 0;
    int32_t refill = 0;
};

// Free layers are chained through m_pNext, the same link the live list uses, so a layer can be in
// only one of the two.
struct LayerPool {
    CLayer* first = nullptr;
    int32_t count = 0;
    int32_t refill = 0;
};

bool s_Initialised = false;
LayerPool s_LayerPool;
ElementPool s_ElementPools[kPoolCount];  // indexed by element kind (1 .. 3)

CLayer* s_pFirst = nullptr;
CLayer* s_pLast = nullptr;
int32_t s_LayerCount = 0;

// Elements store positions in this block, not pointers, because ReserveTiles may move it.
RoomTile* s_pArena = nullptr;
int32_t s_ArenaCapacity = 0;
int32_t s_ArenaUsed = 0;

void FillElements(ElementPool* pool, int32_t n) {
    for (int32_t i = 0; i < n; ++i) {
        auto* e = new CLayerElement;
        e->next = pool->first;
        pool->first = e;
        ++pool->count;
    }
}

void FillLayers(int32_t n) {
    for (int32_t i = 0; i < n; ++i) {
        auto* layer = new CLayer;
        layer->m_pNext = s_LayerPool.first;
        s_LayerPool.first = layer;
        ++s_LayerPool.count;
    }
}

// An empty pool grows by its refill size, which then doubles. Instance elements start with 256;
// the 257th one in use adds another 256 and sets the next refill to 512.
CLayerElement* TakeElement(int32_t kind) {
    Layers_Init();
    ElementPool& pool = s_ElementPools[kind];
    if (pool.first == nullptr) {
        FillElements(&pool, pool.refill);
        pool.refill *= 2;
    }
    CLayerElement* e = pool.first;
    pool.first = e->next;
    --pool.count;
    *e = CLayerElement{};
    e->kind = kind;
    return e;
}

// The element must already be off its layer, since its links are overwritten here. A kind outside
// 1 to 3 falls back to the tile pool, which keeps the index in range. The background and tile list
// it pointed at are not freed, as the template layer owns them.
void GiveElement(CLayerElement* e) {
    const int32_t kind = e->kind >= kRoomLayerBackground && e->kind <= kRoomLayerTiles ? e->kind : kRoomLayerTiles;
    ElementPool& pool = s_ElementPools[kind];
    *e = CLayerElement{};
    e->kind = kind;
    e->next = pool.first;
    pool.first = e;
    ++pool.count;
}

// Only the links are reset here. The other fields hold their defaults already, from the
// constructor or from GiveLayer.
CLayer* TakeLayer() {
    Layers_Init();
    if (s_LayerPool.first == nullptr) {
        FillLayers(s_LayerPool.refill);
        s_LayerPool.refill *= 2;
    }
    CLayer* layer = s_LayerPool.first;
    s_LayerPool.first = layer->m_pNext;
    --s_LayerPool.count;
    layer->m_pNext = layer->m_pPrev = nullptr;
    return layer;
}

// The element pointers are simply dropped, so the caller has to return the elements to their pools
// first.
void GiveLayer(CLayer* layer) {
    layer->m_Id = -1;
    layer->m_Depth = 0;
    layer->m_pFirst = layer->m_pLast = nullptr;
    layer->m_ElementCount = 0;
    layer->m_pPrev = nullptr;
    layer->m_pNext = s_LayerPool.first;
    s_LayerPool.first = layer;
    ++s_LayerPool.count;
}

void AppendElement(CLayer* layer, CLayerElement* e) {
    e->next = nullptr;
    e->prev = layer->m_pLast;
    (layer->m_pLast != nullptr ? layer->m_pLast->next : layer->m_pFirst) = e;
    layer->m_pLast = e;
    ++layer->m_ElementCount;
}

// The element's own links are left as they were; the caller passes it on to GiveElement, which
// resets them.
void UnlinkElement(CLayer* layer, CLayerElement* e) {
    (e->prev != nullptr ? e->prev->next : layer->m_pFirst) = e->next;
    (e->next != nullptr ? e->next->prev : layer->m_pLast) = e->prev;
    --layer->m_ElementCount;
}

// n records of the arena, from the used count on; the arena doubles until they fit.
int32_t ReserveTiles(int32_t n) {
    // The sum is taken in 64 bits so that it cannot wrap. With 1000 of 1024 records used, asking
    // for 100 needs 1100, so the capacity doubles to 2048, the run starts at 1000 and the used
    // count becomes 1100.
    if (static_cast<int64_t>(s_ArenaUsed) + n > s_ArenaCapacity) {
        int64_t capacity = s_ArenaCapacity > 0 ? s_ArenaCapacity : kFirstArenaCapacity;
        while (capacity < static_cast<int64_t>(s_ArenaUsed) + n) capacity *= 2;
        auto* block = static_cast<RoomTile*>(MEM_ALLOC(sizeof(RoomTile) * static_cast<size_t>(capacity)));
        // Only the used records move. Pointers obtained earlier from LayerElement_Tiles are stale
        // once the old block is freed.
        if (s_ArenaUsed > 0) std::memcpy(block, s_pArena, sizeof(RoomTile) * static_cast<size_t>(s_ArenaUsed));
        MemoryManager_Free(s_pArena);
        s_pArena = block;
        s_ArenaCapacity = static_cast<int32_t>(capacity);
    }
    const int32_t start = s_ArenaUsed;
    s_ArenaUsed += n;
    return start;
}

}  // namespace

CLayer::CLayer() : VxObjectBase(0, VALUE_UNSET) {}

void Layers_Init() {
    if (s_Initialised) return;
    s_Initialised = true;
    s_LayerPool.refill = kFirstRefill[kLayerPoolLayers];
    FillLayers(s_LayerPool.refill);
    for (int32_t kind = kRoomLayerBackground; kind <= kRoomLayerTiles; ++kind) {
        s_ElementPools[kind].refill = kFirstRefill[kind];
        FillElements(&s_ElementPools[kind], s_ElementPools[kind].refill);
    }
    s_ArenaCapacity = kFirstArenaCapacity;
    s_pArena = static_cast<RoomTile*>(MEM_ALLOC(sizeof(RoomTile) * kFirstArenaCapacity));
    s_ArenaUsed = 0;
}

// The walk passes layers of equal depth and stops at the first greater one: a new layer of depth
// 100 put into 0, 100, 200 lands just before 200.
void Layer_Insert(CLayer* layer) {
    CLayer* at = s_pFirst;
    while (at != nullptr && !(at->m_Depth > layer->m_Depth)) at = at->m_pNext;
    if (at == nullptr) {
        layer->m_pNext = nullptr;
        layer->m_pPrev = s_pLast;
        (s_pLast != nullptr ? s_pLast->m_pNext : s_pFirst) = layer;
        s_pLast = layer;
    } else {
        layer->m_pNext = at;
        layer->m_pPrev = at->m_pPrev;
        (at->m_pPrev != nullptr ? at->m_pPrev->m_pNext : s_pFirst) = layer;
        at->m_pPrev = layer;
    }
    ++s_LayerCount;
}

void Layer_AddTiles(CLayer* layer, const RoomTemplateElement* element) {
    const int32_t n = element->tiles.count;
    CLayerElement* e = TakeElement(kRoomLayerTiles);
    e->tileList = &element->tiles;
    e->tileCount = n;
    // Reserving comes before the first write because it may replace s_pArena. An empty list
    // reserves nothing and leaves the element with a count of 0.
    e->tileStart = ReserveTiles(n);
    for (int32_t i = 0; i < n; ++i)
        s_pArena[e->tileStart + i] = RoomTile_FromRecord(RoomTileRecord_Read(element->tiles.records[i]));
    AppendElement(layer, e);
}

// Layers are added to whatever is already live, so the previous room's layers must have been
// cleared beforehand.
void Layers_BuildForRoom(CRoom* room) {
    Layers_Init();
    if (room == nullptr) return;
    for (RoomTemplateLayer* t = room->m_TemplateLayers.first; t != nullptr; t = t->next) {
        if (t->count < 1) continue;
        CLayer* layer = TakeLayer();
        layer->m_Id = t->id;
        layer->m_Depth = t->depth;
        // Instance elements of the template are passed over: they count towards the layer being
        // non-empty, but the live ones are made from the id table below.
        for (RoomTemplateElement* te = t->first; te != nullptr; te = te->next) {
            if (te->kind == kRoomLayerBackground) {
                CLayerElement* e = TakeElement(kRoomLayerBackground);
                e->background = te->background;
                AppendElement(layer, e);
            } else if (te->kind == kRoomLayerTiles) {
                Layer_AddTiles(layer, te);
            }
        }
        Layer_Insert(layer);
    }
    // Instances come after all the layers are in, because an instance with layer id -1 takes the
    // head of the list, which is the smallest depth only once the list is complete.
    PointerHash<CInstance>* ids = Instance_IdHash();
    PointerHashIterator<CInstance> it = PointerHash_Begin(ids);
    for (CInstance* instance = PointerHashIterator_Next(&it); instance != nullptr;
         instance = PointerHashIterator_Advance(&it))
        Layer_AddInstance(instance);
}

// Should two layers share an id, the one nearer the head, with the smaller or equal depth, is
// found.
CLayer* Layer_Find(int32_t id) {
    for (CLayer* layer = s_pFirst; layer != nullptr; layer = layer->m_pNext)
        if (layer->m_Id == id) return layer;
    return nullptr;
}

void Layer_AddInstance(CInstance* instance) {
    if (instance == nullptr || instance->m_OnLayer) return;
    // The chosen id is stored in the instance, so that Layer_RemoveInstance can find the same
    // layer later.
    if (instance->m_LayerId == -1 && s_pFirst != nullptr) instance->m_LayerId = s_pFirst->m_Id;
    CLayer* layer = Layer_Find(instance->m_LayerId);
    if (layer == nullptr) return;
    CLayerElement* e = TakeElement(kRoomLayerInstances);
    e->instanceId = instance->id;
    e->instance = instance;
    AppendElement(layer, e);
    instance->m_LayerId = layer->m_Id;
    instance->m_OnLayer = true;
    // An instance deleted while attached leaves its layer by itself.
    g_InstanceServices.layerRemoveInstance = Layer_RemoveInstance;
}

// The layer is looked up by the instance's current layer id, so that id must not change while the
// instance is attached. The flag is cleared even when no layer or element is found.
void Layer_RemoveInstance(CInstance* instance) {
    if (instance == nullptr || !instance->m_OnLayer) return;
    if (CLayer* layer = Layer_Find(instance->m_LayerId)) {
        for (CLayerElement* e = layer->m_pFirst; e != nullptr; e = e->next) {
            if (e->kind == kRoomLayerInstances && e->instance == instance) {
                UnlinkElement(layer, e);
                GiveElement(e);
                break;
            }
        }
    }
    instance->m_OnLayer = false;
}

// Attached instances are written to here, so they must still exist. They keep their layer id and
// lose only the on-layer flag, which lets a later build attach them again.
void Layers_Clear() {
    while (CLayer* layer = s_pFirst) {
        for (CLayerElement* e = layer->m_pFirst; e != nullptr;) {
            // GiveElement reuses the next link for the pool's chain, so the successor is read
            // first.
            CLayerElement* next = e->next;
            if (e->kind == kRoomLayerInstances && e->instance != nullptr) e->instance->m_OnLayer = false;
            GiveElement(e);
            e = next;
        }
        s_pFirst = layer->m_pNext;
        if (s_pFirst != nullptr) s_pFirst->m_pPrev = nullptr;
        GiveLayer(layer);
    }
    s_pLast = nullptr;
    s_LayerCount = 0;
    s_ArenaUsed = 0;  // no tile element is left: the arena is free again
}

// Clearing first moves the live items into the pools, so emptying the pools reaches them too. With
// s_Initialised false again, the next take sets everything up anew.
void Layers_Shutdown() {
    Layers_Clear();
    while (CLayer* layer = s_LayerPool.first) {
        s_LayerPool.first = layer->m_pNext;
        delete layer;
    }
    s_LayerPool = LayerPool{};
    for (ElementPool& pool : s_ElementPools) {
        while (CLayerElement* e = pool.first) {
            pool.first = e->next;
            delete e;
        }
        pool = ElementPool{};
    }
    MemoryManager_Free(s_pArena);
    s_pArena = nullptr;
    s_ArenaCapacity = s_ArenaUsed = 0;
    s_Initialised = false;
}

CLayer* Layers_First() { return s_pFirst; }
int32_t Layers_Count() { return s_LayerCount; }

// The pointer holds only until the arena next grows or is freed; after adding tiles, fetch it
// again.
RoomTile* LayerElement_Tiles(const CLayerElement* element) {
    return element != nullptr && element->kind == kRoomLayerTiles && s_pArena != nullptr ? s_pArena + element->tileStart
                                                                                         : nullptr;
}

// Counts the free items waiting in a pool, not those in use; an unknown pool number gives 0.
int32_t LayerPool_Count(int32_t pool) {
    if (pool == kLayerPoolLayers) return s_LayerPool.count;
    return pool > 0 && pool < kPoolCount ? s_ElementPools[pool].count : 0;
}

int32_t LayerPool_RefillSize(int32_t pool) {
    if (pool == kLayerPoolLayers) return s_LayerPool.refill;
    return pool > 0 && pool < kPoolCount ? s_ElementPools[pool].refill : 0;
}

int32_t LayerArena_Capacity() { return s_ArenaCapacity; }
int32_t LayerArena_Used() { return s_ArenaUsed; }

// --- the room's template layers ---

namespace {

// The background is duplicated, but for tiles only the array of references is: both copies point
// at the same stored records. The links stay null for the caller to set.
RoomTemplateElement* CopyElement(const RoomTemplateElement* source) {
    auto* e = new RoomTemplateElement;
    e->kind = source->kind;
    e->instanceId = source->instanceId;
    if (source->background != nullptr) e->background = new RoomBackground(*source->background);
    if (source->tiles.count > 0 && source->tiles.records != nullptr) {
        e->tiles.count = source->tiles.count;
        e->tiles.records =
            static_cast<uint8_t**>(MEM_ALLOC(sizeof(uint8_t*) * static_cast<size_t>(source->tiles.count)));
        std::memcpy(e->tiles.records, source->tiles.records, sizeof(uint8_t*) * static_cast<size_t>(source->tiles.count));
    }
    return e;
}

// Frees the reference array but not the tile records it points at, which other copies may share.
void FreeElement(RoomTemplateElement* e) {
    delete e->background;
    MemoryManager_Free(e->tiles.records);
    delete e;
}

}  // namespace

// Only layers of the instance kind are searched; -1 means that none of them lists the id.
int32_t CRoom::FindLayerOfInstance(int32_t id) const {
    for (const RoomTemplateLayer* layer = m_TemplateLayers.first; layer != nullptr; layer = layer->next) {
        if (layer->kind != kRoomLayerInstances) continue;
        for (const RoomTemplateElement* e = layer->first; e != nullptr; e = e->next)
            if (e->kind == kRoomLayerInstances && e->instanceId == id) return layer->id;
    }
    return -1;
}

// Appends to the layers already present without freeing them. The source must not be this room's
// own list, because the loop would keep meeting the layers it has just added.
void CRoom::CopyTemplateLayers(const RoomTemplateLayerList& source) {
    for (const RoomTemplateLayer* s = source.first; s != nullptr; s = s->next) {
        auto* layer = new RoomTemplateLayer;
        layer->id = s->id;
        layer->kind = s->kind;
        layer->depth = s->depth;
        for (const RoomTemplateElement* se = s->first; se != nullptr; se = se->next) {
            RoomTemplateElement* e = CopyElement(se);
            e->prev = layer->last;
            (layer->last != nullptr ? layer->last->next : layer->first) = e;
            layer->last = e;
            ++layer->count;
        }
        layer->prev = m_TemplateLayers.last;
        (m_TemplateLayers.last != nullptr ? m_TemplateLayers.last->next : m_TemplateLayers.first) = layer;
        m_TemplateLayers.last = layer;
        ++m_TemplateLayers.count;
    }
}

// Live elements built from this room still point at the backgrounds and tile lists freed here, so
// they must not be used afterwards.
void CRoom::FreeTemplateLayers() {
    for (RoomTemplateLayer* layer = m_TemplateLayers.first; layer != nullptr;) {
        RoomTemplateLayer* next = layer->next;
        for (RoomTemplateElement* e = layer->first; e != nullptr;) {
            RoomTemplateElement* following = e->next;
            FreeElement(e);
            e = following;
        }
        delete layer;
        layer = next;
    }
    // Resetting the list leaves no dangling pointers, so a second call does nothing.
    m_TemplateLayers = RoomTemplateLayerList{};
}
