#pragma once
// CRoom: one room. The same class serves the room templates read from the
// container (Room_Main.h keeps them for the whole run) and the runtime rooms
// made when a room is entered: CopyFrom with instance creation turns a
// template into a populated runtime room.
//
// A room holds its size, speed and colours, 8 backgrounds and 8 views, its
// creation code, physics settings, its instances (active ones ascending by
// depth, deactivated ones apart), its runtime tiles, its template layers and a
// reference to its template: the stored instance and tile records that the
// next entry creates. Templates are shared by reference count between a room
// and its copies, so a copy never outlives the records it was made from.
// Main thread only.

#include <cstdint>

#include "Files/Instance/Instance_List.h"

class CCode;
class CInstance;
class IBuffer;
struct ByteView;
struct PhysicsWorld;

constexpr int32_t kRoomBackgroundCount = 8;
constexpr int32_t kRoomViewCount = 8;

// One of a room's background slots (colours 0x00BBGGRR).
struct RoomBackground {
    uint8_t visible;
    uint8_t foreground;
    int32_t index;  // background asset shown
    float x, y;
    uint8_t htiled, vtiled;
    float hspeed, vspeed;
    float xscale, yscale;
    int32_t blend;
    float alpha;
};

// One of a room's views: a room rectangle drawn into a window port.
struct RoomView {
    uint8_t visible;
    float xview, yview, wview, hview;  // room coordinates
    int32_t xport, yport, wport, hport;  // window pixels
    float angle;  // degrees
    int32_t hborder, vborder;
    int32_t hspeed, vspeed;
    int32_t object;  // followed object
    int32_t surfaceId;
};

// A runtime tile: a rectangle of a background placed at a depth. It covers
// x <= px < x + width * xscale and y <= py < y + height * yscale.
struct RoomTile {
    float x, y;
    int32_t background;
    int32_t left, top, width, height;  // source rectangle, background pixels
    float depth;
    int32_t id;
    float xscale, yscale;
    int32_t blend;  // 0xBBGGRR
    float alpha;    // 0 .. 1
    uint8_t visible;
};

// The stored records, 36 and 48 bytes, as laid out in the container.
struct RoomInstanceRecord {
    int32_t x, y;
    int32_t object;
    int32_t id;
    int32_t code;  // creation code: the code index as stored, the creation-code entry once loaded
    float xscale, yscale;
    uint32_t colour;  // low 24 bits blend 0xBBGGRR, top byte alpha
    float rotation;   // degrees
};
static_assert(sizeof(RoomInstanceRecord) == 36);

struct RoomTileRecord {
    int32_t x, y;
    int32_t background;
    int32_t left, top, width, height;
    int32_t depth;
    int32_t id;
    float xscale, yscale;
    uint32_t colour;
};
static_assert(sizeof(RoomTileRecord) == 48);

RoomInstanceRecord RoomInstanceRecord_Read(const uint8_t* record);
RoomTileRecord RoomTileRecord_Read(const uint8_t* record);
// The runtime form of a stored tile: positions and depth as floats, blend the
// low 24 bits, alpha the top byte / 255, visible.
RoomTile RoomTile_FromRecord(const RoomTileRecord& record);

// {count, references to stored records}; `storage` (owned, or null) holds the
// records when they are private copies rather than the container's own.
struct RoomRecordList {
    int32_t count = 0;
    uint8_t** records = nullptr;
    uint8_t* storage = nullptr;
};

// The stored lists a room's entries are built from. Shared by reference count.
struct RoomTemplate {
    int32_t refCount = 1;
    bool hasInstanceList = false;  // the stored record names an instance list
    bool hasTileList = false;
    RoomRecordList instances;  // 36-byte records
    RoomRecordList tiles;      // 48-byte records
};

RoomTemplate* RoomTemplate_New();
RoomTemplate* RoomTemplate_Ref(RoomTemplate* t);
void RoomTemplate_Unref(RoomTemplate* t);
// A private template with copies of the source's records (an empty one for no
// source), counting as having both lists.
RoomTemplate* RoomTemplate_CopyPrivate(const RoomTemplate* source);
// Appends a copy of a record (the list becomes private copies of its records).
void RoomRecordList_Append(RoomRecordList* list, const void* record, uint32_t recordSize);
void RoomRecordList_Free(RoomRecordList* list);

// --- template layers ---

enum RoomLayerKind : int32_t { kRoomLayerBackground = 1, kRoomLayerInstances = 2, kRoomLayerTiles = 3 };

// {count, references to stored tile records}.
struct RoomTemplateTileList {
    int32_t count = 0;
    uint8_t** records = nullptr;
};

struct RoomTemplateElement {
    int32_t kind = 0;
    RoomTemplateElement* next = nullptr;
    RoomTemplateElement* prev = nullptr;
    RoomBackground* background = nullptr;  // kind 1, owned
    int32_t instanceId = 0;                // kind 2
    RoomTemplateTileList tiles;            // kind 3, owned reference array
};

struct RoomTemplateLayer {
    int32_t id = 0;
    int32_t kind = 0;
    int32_t depth = 0;
    RoomTemplateElement* first = nullptr;
    RoomTemplateElement* last = nullptr;
    int32_t count = 0;
    RoomTemplateLayer* next = nullptr;
    RoomTemplateLayer* prev = nullptr;
};

struct RoomTemplateLayerList {
    RoomTemplateLayer* first = nullptr;
    RoomTemplateLayer* last = nullptr;
    int32_t count = 0;
};

struct CRoom {
    CRoom();
    ~CRoom();
    CRoom(const CRoom&) = delete;
    CRoom& operator=(const CRoom&) = delete;

    // Every field to its default: no caption, no template, no creation code,
    // physics off, backgrounds and views to their defaults (a view's surface
    // stays), every instance removed and deleted, created ids, tiles and
    // template layers freed.
    void Reset();
    void SetName(const char* text);
    // Fills a template from its ROOM record at `offset` (Room_Load.cpp). False
    // when the record or anything it names lies outside the container.
    bool LoadFromRecord(const ByteView& container, uint32_t offset, int32_t version);
    // room_add: an empty private template that has both lists.
    void InitPrivateTemplate();
    // Makes this room a copy of the source; with createInstances, the source's
    // template tiles and instances become runtime tiles and instances (no
    // event runs; their ids are kept in the created ids, in creation order).
    void CopyFrom(const CRoom* source, bool createInstances);

    // --- instances ---
    // A new instance with the next room-instance id, in the active list, the
    // id table and its layer. No event runs.
    CInstance* AddInstance(float x, float y, int32_t objectIndex);
    // Detaches, unlinks and deletes one instance of this room.
    void RemoveInstance(CInstance* instance);
    void RemoveDestroyedInstances();
    // Moves instances between the active and deactivated lists by their flag.
    void UpdateActivation();
    void ClearActiveInstances();
    void ClearDeactivatedInstances();
    void FreeCreatedIds();
    void ScrollBackgrounds();

    // --- saved games (Room_Serialise.cpp) ---
    // False (after the fatal report) for a room with a physics world, or when a write failed.
    bool Serialise(IBuffer* buffer);
    // Reads into a freshly constructed room; false when the record is damaged or short.
    // The instances read stay out of every run-wide table unless the room is
    // the current one, whose instances then enter them (EnterLoadedInstances).
    bool Deserialise(IBuffer* buffer, bool isCurrentRoom);
    // The loaded room becomes the current one: its active instances join their
    // objects' lists, every instance the id table (unless its id is there
    // already) and its layer.
    void EnterLoadedInstances();

    // --- tiles (Room_Tiles.cpp) ---
    int32_t AppendTile(const RoomTile& tile);
    void DeleteTileAt(int32_t index);
    int32_t FindTileIndex(int32_t id);
    void SortTilesByDepth();
    void HideTileLayer(float depth);
    void ShowTileLayer(float depth);
    void ShiftTileLayer(float depth, float dx, float dy);
    void SetTileLayerDepth(float depth, float newDepth);
    int32_t FindTileAt(float depth, float x, float y) const;
    void DeleteTileLayer(float depth);
    void DeleteTileLayerAt(float depth, float x, float y);

    // --- template additions (Room_Template.cpp) ---
    int32_t AddTemplateInstance(float x, float y, int32_t objectIndex);
    int32_t AddTile(int32_t background, int32_t left, int32_t top, int32_t width, int32_t height, int32_t x, int32_t y,
                    int32_t depth, float xscale, float yscale, uint32_t colour);
    void ClearTemplateTiles();
    void ClearTemplateInstances();

    // --- template layers (Room_Layers.cpp) ---
    int32_t FindLayerOfInstance(int32_t id) const;
    void CopyTemplateLayers(const RoomTemplateLayerList& source);
    void FreeTemplateLayers();

    // --- fields ---
    int32_t m_LastTileIndex = -1;  // the tile FindTileIndex found last
    char* m_pCaption = nullptr;    // memory-manager text, or null
    int32_t m_Speed = 30;
    int32_t m_Width = 640;
    int32_t m_Height = 480;
    uint8_t m_Persistent = 0;
    int32_t m_BackgroundColour = 0xC0C0C0;
    uint8_t m_ShowColour = 1;
    RoomBackground* m_pBackgrounds[kRoomBackgroundCount] = {};
    uint8_t m_ViewsEnabled = 0;
    uint8_t m_ClearWindowBeforeViews = 0;
    uint8_t m_ClearDisplayBuffer = 0;
    RoomView* m_pViews[kRoomViewCount] = {};
    char* m_pCreationCodeText = nullptr;
    CCode* m_pCode = nullptr;  // shared with copies; the room table owns it
    uint8_t m_PhysicsWorldFlag = 0;
    int32_t m_GravityX = 0;
    int32_t m_GravityY = 0;
    float m_PixelsToMetres = 0.0f;
    InstanceList m_Active;    // active instances, by depth
    InstanceList m_Deactive;  // deactivated instances, in order of deactivation
    int32_t* m_pCreatedIds = nullptr;  // ids the last instance-creating copy made
    int32_t m_CreatedIdCount = 0;
    RoomTemplate* m_pTemplate = nullptr;
    PhysicsWorld* m_pPhysicsWorld = nullptr;
    RoomTile* m_pTiles = nullptr;
    int32_t m_TileCount = 0;
    int32_t m_TileCapacity = 0;
    char* m_pName = nullptr;
    bool m_OwnsTemplate = false;  // room_duplicate and room_add: the template is private
    RoomTemplateLayerList m_TemplateLayers;
    int32_t m_LayerFormat = 0;

    // Private to the room: the records m_pBackgrounds and m_pViews point at.
    void ReleaseContents();
    void SetDefaults();
    RoomBackground m_BackgroundRecords[kRoomBackgroundCount] = {};
    RoomView m_ViewRecords[kRoomViewCount] = {};
};

// A background slot to its defaults: hidden, background -1, at 0,0, tiled both
// ways, still, scale 1, blend white, alpha 1.
void RoomBackground_SetDefaults(RoomBackground* background);
// A view to its defaults except its surface.
void RoomView_SetDefaults(RoomView* view);
