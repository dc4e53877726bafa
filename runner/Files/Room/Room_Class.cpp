// The room record: defaults, copying (and creating a template's instances),
// and the upkeep of the active and deactivated instance lists.

#include "Files/Room/Room_Class.h"

#include <cstring>

#include "Files/Code/Code_Main.h"
#include "Files/Instance/Instance_Class.h"
#include "Files/Room/Room_Layers.h"
#include "Files/Room/Room_Main.h"
#include "Files/Room/Room_Services.h"
#include "Files/Runner/GameHeader.h"
#include "Platform/MemoryManager.h"

// CopyFrom and ReleaseContents test these hooks against null before each call, so a room can be
// built and copied before physics is installed.
RoomServices g_RoomServices{};

void RoomServices_Reset() { g_RoomServices = RoomServices{}; }

namespace {

// Which of the room's two lists holds the instance: the head its links lead back to.
InstanceList* ListHolding(CRoom* room, CInstance* instance) {
    CInstance* head = instance;
    // The walk is bounded by the two counts together, so damaged links that form a ring cannot
    // hang it: with 3 active and 2 deactivated instances it takes at most 5 steps. An instance in
    // neither list ends at a head that matches neither, and the result is null.
    for (int32_t guard = room->m_Active.count + room->m_Deactive.count; head->m_pPrev != nullptr && guard-- > 0;)
        head = head->m_pPrev;
    if (head == room->m_Active.first) return &room->m_Active;
    if (head == room->m_Deactive.first) return &room->m_Deactive;
    return nullptr;
}

// The links live in the instance itself, so it can be in one list at a time and must be taken out
// of its old list before this call overwrites them. On an empty list it becomes both first and
// last.
void AppendToList(InstanceList* list, CInstance* instance) {
    instance->m_pNext = nullptr;
    instance->m_pPrev = list->last;
    (list->last != nullptr ? list->last->m_pNext : list->first) = instance;
    list->last = instance;
    ++list->count;
}

// Deletes every instance of one list (layer, id table, list), leaving it empty.
void ClearList(InstanceList* list) {
    for (CInstance* instance = list->first; instance != nullptr;) {
        // Read before the delete, since the link is part of the instance being freed.
        CInstance* next = instance->m_pNext;
        Layer_RemoveInstance(instance);
        Instance_RemoveFromIdHash(instance);
        InstanceList_Remove(list, instance);
        delete instance;
        instance = next;
    }
    *list = InstanceList{};
}

// Takes the address of the field so that it can be nulled, which keeps a later release from
// freeing the same block twice.
void FreeText(char** text) {
    MemoryManager_Free(*text);
    *text = nullptr;
}

// The caller owns the copy and gives it back with FreeText; null stays null.
char* CopyText(const char* text) { return text != nullptr ? MEM_STRDUP(text) : nullptr; }

// A copy of another room's instance, in a list by depth or at the tail, and in the id table.
void CopyInstanceInto(InstanceList* list, const CInstance* source, bool byDepth) {
    // Built with placeholder values that CopyFrom replaces, which is why the list and the id table
    // come only afterwards: both place the instance by its own fields.
    auto* copy = new CInstance(0.0f, 0.0f, 0, -1, false);
    copy->CopyFrom(source, false);
    if (byDepth)
        InstanceList_InsertByDepth(list, copy);
    else
        AppendToList(list, copy);
    Instance_AddToIdHash(copy);
}

}  // namespace

// --- record helpers ---

RoomInstanceRecord RoomInstanceRecord_Read(const uint8_t* record) {
    RoomInstanceRecord r;
    // Copied byte by byte because the record is a raw byte pointer with no promise of alignment.
    // The caller must supply at least sizeof r readable bytes.
    std::memcpy(&r, record, sizeof r);
    return r;
}

RoomTileRecord RoomTileRecord_Read(const uint8_t* record) {
    RoomTileRecord r;
    std::memcpy(&r, record, sizeof r);
    return r;
}

RoomTile RoomTile_FromRecord(const RoomTileRecord& r) {
    RoomTile t{};
    t.x = static_cast<float>(r.x);
    t.y = static_cast<float>(r.y);
    t.background = r.background;
    t.left = r.left;
    t.top = r.top;
    t.width = r.width;
    t.height = r.height;
    t.depth = static_cast<float>(r.depth);
    t.id = r.id;
    t.xscale = r.xscale;
    t.yscale = r.yscale;
    // The colour packs blend in the low 24 bits and alpha in the top byte: 0x80FF0000 gives blend
    // 0xFF0000 and alpha 128 / 255, about 0.502.
    t.blend = static_cast<int32_t>(r.colour & 0xFFFFFFu);
    t.alpha = static_cast<float>(static_cast<double>(r.colour >> 24) / 255.0);
    t.visible = 1;
    return t;
}

void RoomBackground_SetDefaults(RoomBackground* b) {
    if (b == nullptr) return;
    *b = RoomBackground{};
    b->index = -1;
    b->htiled = b->vtiled = 1;
    b->xscale = b->yscale = 1.0f;
    b->blend = 0xFFFFFF;
    b->alpha = 1.0f;
}

void RoomView_SetDefaults(RoomView* v) {
    if (v == nullptr) return;
    // The surface id outlives the reset, so putting a view back to its defaults does not lose
    // track of its surface.
    const int32_t surface = v->surfaceId;
    *v = RoomView{};
    v->wview = 640.0f;
    v->hview = 480.0f;
    v->wport = 640;
    v->hport = 480;
    v->hborder = v->vborder = 32;
    v->hspeed = v->vspeed = -1;
    v->object = -1;
    v->surfaceId = surface;
}

// --- construction ---

CRoom::CRoom() {
    // The pointers lead to records inside this same object, so copying a room must copy the
    // records and never the pointers, as CopyFrom does.
    for (int32_t i = 0; i < kRoomBackgroundCount; ++i) m_pBackgrounds[i] = &m_BackgroundRecords[i];
    for (int32_t i = 0; i < kRoomViewCount; ++i) {
        m_pViews[i] = &m_ViewRecords[i];
        // Has to be set before SetDefaults, because RoomView_SetDefaults keeps whatever surface id
        // it finds.
        m_ViewRecords[i].surfaceId = -1;
    }
    SetDefaults();
}

CRoom::~CRoom() {
    ReleaseContents();
    // The name is freed here and not in ReleaseContents, so a room keeps its name through Reset
    // and CopyFrom.
    FreeText(&m_pName);
}

void CRoom::ReleaseContents() {
    // The world goes while the instances are still alive: PhysicsWorld_Destroy reaches each bound
    // instance through its body and clears its m_pPhysicsBody, which would touch freed memory
    // after the lists are cleared.
    if (m_pPhysicsWorld != nullptr && g_RoomServices.physicsWorldFree != nullptr)
        g_RoomServices.physicsWorldFree(m_pPhysicsWorld);
    m_pPhysicsWorld = nullptr;
    RoomTemplate_Unref(m_pTemplate);
    m_pTemplate = nullptr;
    FreeText(&m_pCaption);
    FreeText(&m_pCreationCodeText);
    // Only the pointer is dropped; CopyFrom shares the code between rooms, so no room frees it.
    m_pCode = nullptr;
    ClearActiveInstances();
    ClearDeactivatedInstances();
    FreeCreatedIds();
    MemoryManager_Free(m_pTiles);
    m_pTiles = nullptr;
    m_TileCount = m_TileCapacity = 0;
    FreeTemplateLayers();
}

// Assigns without freeing anything, so on a room in use ReleaseContents must run first, as Reset
// does. The background and view pointers must already be set.
void CRoom::SetDefaults() {
    m_LastTileIndex = -1;
    m_Speed = 30;
    m_Width = 640;
    m_Height = 480;
    m_Persistent = 0;
    m_BackgroundColour = 0xC0C0C0;
    m_ShowColour = 1;
    m_ViewsEnabled = 0;
    m_ClearWindowBeforeViews = 0;
    m_ClearDisplayBuffer = 0;
    m_PhysicsWorldFlag = 0;
    m_GravityX = m_GravityY = 0;
    m_PixelsToMetres = 0.0f;
    m_LayerFormat = 0;
    for (RoomBackground* b : m_pBackgrounds) RoomBackground_SetDefaults(b);
    for (RoomView* v : m_pViews) RoomView_SetDefaults(v);
}

void CRoom::Reset() {
    ReleaseContents();
    SetDefaults();
}

void CRoom::SetName(const char* text) {
    // Copied before the old name is freed, so the text passed in may be the room's current name.
    char* copy = CopyText(text);
    FreeText(&m_pName);
    m_pName = copy;
}

void CRoom::FreeCreatedIds() {
    MemoryManager_Free(m_pCreatedIds);
    m_pCreatedIds = nullptr;
    m_CreatedIdCount = 0;
}

// --- copying ---

void CRoom::CopyFrom(const CRoom* s, bool createInstances) {
    // Runs before the null test, so a null source leaves an empty room with default settings.
    Reset();
    if (s == nullptr || s == this) return;

    m_pCaption = CopyText(s->m_pCaption);
    m_Width = s->m_Width;
    m_Height = s->m_Height;
    m_Speed = s->m_Speed;
    m_Persistent = s->m_Persistent;
    m_BackgroundColour = s->m_BackgroundColour;
    m_ShowColour = s->m_ShowColour;
    m_pCreationCodeText = CopyText(s->m_pCreationCodeText);
    m_pCode = s->m_pCode;
    m_PhysicsWorldFlag = s->m_PhysicsWorldFlag;
    m_GravityX = s->m_GravityX;
    m_GravityY = s->m_GravityY;
    m_PixelsToMetres = s->m_PixelsToMetres;
    m_LayerFormat = s->m_LayerFormat;

    for (int32_t i = 0; i < kRoomBackgroundCount; ++i)
        if (m_pBackgrounds[i] != nullptr && s->m_pBackgrounds[i] != nullptr) *m_pBackgrounds[i] = *s->m_pBackgrounds[i];
    m_ViewsEnabled = s->m_ViewsEnabled;
    m_ClearWindowBeforeViews = s->m_ClearWindowBeforeViews;
    m_ClearDisplayBuffer = s->m_ClearDisplayBuffer;
    for (int32_t i = 0; i < kRoomViewCount; ++i) {
        if (m_pViews[i] == nullptr || s->m_pViews[i] == nullptr) continue;
        // Each room's view keeps its own surface id; taking the source's would leave two rooms
        // naming the same surface.
        const int32_t surface = m_pViews[i]->surfaceId;
        *m_pViews[i] = *s->m_pViews[i];
        m_pViews[i]->surfaceId = surface;
    }

    // The new world takes the source's settings but none of its bodies. It is made before the
    // instances below, whose CreatePhysicsFixture is handed this room.
    if (s->m_pPhysicsWorld != nullptr && g_RoomServices.physicsWorldCopy != nullptr)
        m_pPhysicsWorld = g_RoomServices.physicsWorldCopy(s->m_pPhysicsWorld);

    // A room that owns its template gets a private copy, any other a counted reference to the
    // shared one. ReleaseContents gives back either kind with RoomTemplate_Unref.
    m_pTemplate = m_OwnsTemplate ? RoomTemplate_CopyPrivate(s->m_pTemplate) : RoomTemplate_Ref(s->m_pTemplate);

    CopyTemplateLayers(s->m_TemplateLayers);

    const RoomTemplate* t = s->m_pTemplate;
    // Tiles come from the template records when instances are to be created and a template exists.
    // Otherwise a room that does not own its template takes over the source's present tiles.
    if (createInstances && t != nullptr) {
        if (t->hasTileList && t->tiles.count > 0) {
            m_pTiles = static_cast<RoomTile*>(MEM_ALLOC(sizeof(RoomTile) * static_cast<size_t>(t->tiles.count)));
            m_TileCapacity = m_TileCount = t->tiles.count;
            for (int32_t i = 0; i < t->tiles.count; ++i)
                m_pTiles[i] = RoomTile_FromRecord(RoomTileRecord_Read(t->tiles.records[i]));
        }
        if (t->hasInstanceList && t->instances.count > 0) {
            // Sized for every record, though skipped ones use no slot: 5 records with one negative
            // object leave m_CreatedIdCount at 4. The count starts from 0 because Reset ran
            // FreeCreatedIds.
            m_pCreatedIds = static_cast<int32_t*>(MEM_ALLOC(sizeof(int32_t) * static_cast<size_t>(t->instances.count)));
            for (int32_t i = 0; i < t->instances.count; ++i) {
                const RoomInstanceRecord r = RoomInstanceRecord_Read(t->instances.records[i]);
                if (r.object < 0) continue;
                // The id comes from the record, unlike AddInstance, which draws a new one.
                auto* instance = new CInstance(static_cast<float>(r.x), static_cast<float>(r.y), r.id, r.object, true);
                instance->m_pCreationCode = Code_GetEntry(r.code);
                instance->SetImageXScale(r.xscale);
                instance->SetImageYScale(r.yscale);
                instance->image_blend = static_cast<int32_t>(r.colour & 0xFFFFFFu);
                instance->image_alpha = static_cast<float>(static_cast<double>(r.colour >> 24) / 255.0);
                instance->SetImageAngle(r.rotation);
                instance->CreatePhysicsFixture(this);
                instance->m_LayerId = FindLayerOfInstance(r.id);
                InstanceList_InsertByDepth(&m_Active, instance);
                Instance_AddToIdHash(instance);
                m_pCreatedIds[m_CreatedIdCount++] = r.id;
            }
        }
    } else if (!m_OwnsTemplate && s->m_TileCount > 0) {
        m_pTiles = static_cast<RoomTile*>(MEM_ALLOC(sizeof(RoomTile) * static_cast<size_t>(s->m_TileCount)));
        std::memcpy(m_pTiles, s->m_pTiles, sizeof(RoomTile) * static_cast<size_t>(s->m_TileCount));
        m_TileCapacity = m_TileCount = s->m_TileCount;
    }

    // The source's live instances are copied whichever branch ran above, in addition to those
    // created from the template.
    for (const CInstance* i = s->m_Active.first; i != nullptr; i = i->m_pNext) CopyInstanceInto(&m_Active, i, true);
    for (const CInstance* i = s->m_Deactive.first; i != nullptr; i = i->m_pNext)
        CopyInstanceInto(&m_Deactive, i, false);
}

// --- instances ---

CInstance* CRoom::AddInstance(float x, float y, int32_t objectIndex) {
    // Incremented before use, so g_LastRoomInstanceId names the newest id handed out: from 100005
    // the new instance gets 100006.
    const int32_t id = ++g_LastRoomInstanceId;
    auto* instance = new CInstance(x, y, id, objectIndex, true);
    instance->CreatePhysicsFixture(this);
    InstanceList_InsertByDepth(&m_Active, instance);
    Instance_AddToIdHash(instance);
    Layer_AddInstance(instance);
    return instance;
}

// The instance is deleted, so the caller's pointer is dead afterwards. The layer and the id table
// let go of it first, or they would keep a pointer to freed memory.
void CRoom::RemoveInstance(CInstance* instance) {
    if (instance == nullptr) return;
    Layer_RemoveInstance(instance);
    Instance_RemoveFromIdHash(instance);
    // The list it is really in (its flag may have changed since the lists were last updated).
    if (InstanceList* list = ListHolding(this, instance)) InstanceList_Remove(list, instance);
    delete instance;
}

void CRoom::RemoveDestroyedInstances() {
    // Only the active list is searched; a marked instance that is deactivated stays until
    // UpdateActivation brings it back.
    for (CInstance* instance = m_Active.first; instance != nullptr;) {
        CInstance* next = instance->m_pNext;
        if (instance->m_Marked) {
            // The resort queue can hold the instance as well, so it is taken out there before the
            // delete.
            InstanceQueue_Remove(&g_DepthResortQueue, instance);
            Layer_RemoveInstance(instance);
            Instance_RemoveFromIdHash(instance);
            InstanceList_Remove(&m_Active, instance);
            delete instance;
        }
        instance = next;
    }
    // Marked deactivated instances say so again when they come back.
    if (this == g_pRunRoom) g_InstanceDestroyedWaiting = false;
}

// Moves instances to the list that matches their m_Deactivated flag, which is set elsewhere.
// Returning ones go first; their flag is clear, so the second loop passes over them.
void CRoom::UpdateActivation() {
    for (CInstance* instance = m_Deactive.first; instance != nullptr;) {
        CInstance* next = instance->m_pNext;
        if (!instance->m_Deactivated) {
            if (instance->m_Marked) g_InstanceDestroyedWaiting = true;
            InstanceList_Remove(&m_Deactive, instance);
            // The deactivated list is not kept in depth order, so the place among the active ones
            // is found anew on return.
            InstanceList_InsertByDepth(&m_Active, instance);
            if (instance->m_pObject != nullptr) instance->m_pObject->AddInstance(instance);
        }
        instance = next;
    }
    for (CInstance* instance = m_Active.first; instance != nullptr;) {
        CInstance* next = instance->m_pNext;
        if (instance->m_Deactivated) {
            InstanceList_Remove(&m_Active, instance);
            AppendToList(&m_Deactive, instance);
            // Removal goes through m_pListedObject, while the return above goes through m_pObject;
            // the two are separate fields, so one should not be swapped for the other.
            if (instance->m_pListedObject != nullptr) instance->m_pListedObject->RemoveInstance(instance);
        }
        instance = next;
    }
}

void CRoom::ClearActiveInstances() { ClearList(&m_Active); }

void CRoom::ClearDeactivatedInstances() { ClearList(&m_Deactive); }

void CRoom::ScrollBackgrounds() {
    for (RoomBackground* b : m_pBackgrounds) {
        if (b == nullptr) continue;
        // Speeds are pixels per call and the position is not wrapped here: x 10 with hspeed -2 is
        // 4 after three calls.
        b->x += b->hspeed;
        b->y += b->vspeed;
    }
}
