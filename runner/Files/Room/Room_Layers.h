#pragma once
// Runtime layers: the current room's CLayers, one run-wide list ascending by
// depth, built from the room's template layers when it is entered and given
// back to the pools when it ends. Layers and their elements come from pools
// that grow on demand; tile elements keep their tiles in one growing arena
// (an element names its first record by position, so growing the arena never
// leaves an element pointing into freed memory). Main thread only.

#include <cstdint>

#include "Files/Instance/VxObjectBase.h"
#include "Files/Room/Room_Class.h"

class CInstance;

struct CLayerElement {
    int32_t kind = 0;  // RoomLayerKind
    CLayerElement* next = nullptr;
    CLayerElement* prev = nullptr;
    // background elements
    RoomBackground* background = nullptr;  // the template layer's record
    // instance elements
    int32_t instanceId = 0;
    CInstance* instance = nullptr;
    // tile elements
    const RoomTemplateTileList* tileList = nullptr;
    int32_t tileCount = 0;
    int32_t tileStart = 0;  // first record in the tile arena
};

class CLayer : public VxObjectBase {
public:
    CLayer();
    ~CLayer() override = default;

    int32_t m_Id = -1;
    int32_t m_Depth = 0;
    CLayerElement* m_pFirst = nullptr;
    CLayerElement* m_pLast = nullptr;
    int32_t m_ElementCount = 0;
    CLayer* m_pNext = nullptr;
    CLayer* m_pPrev = nullptr;
};

// Once: the four pools (32 layers, 32 background, 256 instance and 32 tile
// elements) and a tile arena of 1,024 records.
void Layers_Init();
// The live layers of a room being entered (template layers with at least one
// element), then every instance of the id table attached to its layer.
void Layers_BuildForRoom(CRoom* room);
// Every live layer and element back to the pools; the tile arena is reused.
void Layers_Clear();
// Layers_Clear, then the pools' items and the arena freed (module exit).
void Layers_Shutdown();
// Inserts a layer by depth; equal depths keep their order of insertion.
void Layer_Insert(CLayer* layer);
// Attaches an instance to the live layer of its layer id (-1 takes the layer of
// smallest depth); nothing without such a layer or when already attached.
void Layer_AddInstance(CInstance* instance);
// Detaches an instance from its layer; its on-layer flag is cleared.
void Layer_RemoveInstance(CInstance* instance);
// Appends a tile element for the template tile list to the layer.
void Layer_AddTiles(CLayer* layer, const RoomTemplateElement* element);

// The live list.
CLayer* Layers_First();
int32_t Layers_Count();
CLayer* Layer_Find(int32_t id);
// The records of a tile element.
RoomTile* LayerElement_Tiles(const CLayerElement* element);

// Pool and arena figures (diagnostics and tests).
enum LayerPoolKind : int32_t { kLayerPoolLayers = 0, kLayerPoolBackgrounds, kLayerPoolInstances, kLayerPoolTiles };
int32_t LayerPool_Count(int32_t pool);
int32_t LayerPool_RefillSize(int32_t pool);
int32_t LayerArena_Capacity();
int32_t LayerArena_Used();
