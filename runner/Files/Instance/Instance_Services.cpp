/*
 * Holds the run state that instances share (the current room, the event serial and three step
 * queues) and calls through the hook table, so that callers need no null checks: while a hook is
 * not installed, its wrapper returns the default. The queues hold plain pointers, so an instance
 * must leave them before its memory goes.
 */
#include "Files/Instance/Instance_Services.h"

#include <cstring>

#include "Files/Instance/Instance_Class.h"

CRoom* g_pRunRoom = nullptr;
uint64_t g_EventSerial = 0;
PointerList<CInstance> g_ObjectChangeQueue;
PointerList<CInstance> g_ActivationQueue;
PointerList<CInstance> g_DepthResortQueue;
InstanceServices g_InstanceServices{};

// --- queues ---

void InstanceQueue_Remove(PointerList<CInstance>* queue, CInstance* instance) {
    // Compacts in place, which drops repeated entries too. Removing B from A, B, C writes A to 0
    // and C to 1, and count becomes 2; a loop running over the queue by index sees later entries
    // shift down.
    int32_t kept = 0;
    for (int32_t i = 0; i < queue->count; ++i)
        if (queue->items[i] != instance) queue->items[kept++] = queue->items[i];
    queue->count = kept;
}

// --- physics ---

bool PhysicsFixtureDef_AddPoint(PhysicsFixtureDef* def, float x, float y) {
    if (def->pointCount >= kPhysicsFixtureMaxPoints) return false;
    def->points[def->pointCount++] = CObjectShapePoint{x, y};
    return true;
}

// --- hooks with defaults ---

bool Instance_SpriteInfo(int32_t index, InstanceSpriteInfo* out) {
    return g_InstanceServices.spriteGetInfo != nullptr && g_InstanceServices.spriteGetInfo(index, out);
}

CPath* Instance_PathGet(int32_t index) {
    return g_InstanceServices.pathGet != nullptr ? g_InstanceServices.pathGet(index) : nullptr;
}

double Instance_PathLength(CPath* path) {
    return (path != nullptr && g_InstanceServices.pathGetLength != nullptr) ? g_InstanceServices.pathGetLength(path)
                                                                             : 0.0;
}

// The outputs are set before the hook runs, so a null path still gives position (0, 0) and speed
// 100.
void Instance_PathPosition(CPath* path, double fraction, double* x, double* y, double* speed) {
    *x = 0.0;
    *y = 0.0;
    *speed = 100.0;
    if (path != nullptr && g_InstanceServices.pathGetPosition != nullptr)
        g_InstanceServices.pathGetPosition(path, fraction, x, y, speed);
}

bool Instance_ProfilerActive() {
    return g_InstanceServices.profilerActive != nullptr && g_InstanceServices.profilerActive();
}

// True tells the caller to pair this with Instance_ProfilerLeave, even when no enter hook is
// installed.
bool Instance_ProfilerEnter(int32_t kind, int32_t index) {
    if (!Instance_ProfilerActive()) return false;
    if (g_InstanceServices.profilerEnter != nullptr) g_InstanceServices.profilerEnter(kind, index);
    return true;
}

void Instance_ProfilerLeave() {
    if (g_InstanceServices.profilerLeave != nullptr) g_InstanceServices.profilerLeave();
}

void Instance_Services_Reset() {
    g_InstanceServices = InstanceServices{};
    g_pRunRoom = nullptr;
    g_EventSerial = 0;
    PointerList_Term(&g_ObjectChangeQueue);
    PointerList_Term(&g_ActivationQueue);
    PointerList_Term(&g_DepthResortQueue);
}
