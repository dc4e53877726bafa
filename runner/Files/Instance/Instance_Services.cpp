#include "Files/Instance/Instance_Services.h"

#include <cstring>

#include "Files/Instance/Instance_Class.h"

PointerHash<CObject>* g_pObjectHash = nullptr;
CRoom* g_pRunRoom = nullptr;
uint64_t g_EventSerial = 0;
PointerList<CInstance> g_ObjectChangeQueue;
PointerList<CInstance> g_ActivationQueue;
PointerList<CInstance> g_DepthResortQueue;
InstanceServices g_InstanceServices{};

// --- objects ---

CObject* ObjectHash_Find(int32_t index) {
    if (g_pObjectHash == nullptr || g_pObjectHash->buckets == nullptr) return nullptr;
    return PointerHash_Find(g_pObjectHash, index);
}

namespace {

// Calls fn on every ancestor of the object (parent indices through the object
// table); a parent cycle ends the walk after as many steps as there are objects.
template <typename Fn>
void ForEachAncestor(const CObject* object, Fn fn) {
    int32_t guard = g_pObjectHash != nullptr ? g_pObjectHash->count : 0;
    for (CObject* a = object->m_ParentIndex >= 0 ? ObjectHash_Find(object->m_ParentIndex) : nullptr;
         a != nullptr && a != object && guard-- > 0;
         a = a->m_ParentIndex >= 0 ? ObjectHash_Find(a->m_ParentIndex) : nullptr)
        fn(a);
}

}  // namespace

void CObject::AddInstance(CInstance* instance) {
    if (instance->m_pListedObject == this) return;
    if (instance->m_pListedObject != nullptr) instance->m_pListedObject->RemoveInstance(instance);
    SLinkedList_Append(&m_Instances, instance);
    SLinkedList_Append(&m_InstancesRecursive, instance);
    ForEachAncestor(this, [instance](CObject* a) { SLinkedList_Append(&a->m_InstancesRecursive, instance); });
    instance->m_pListedObject = this;
}

void CObject::RemoveInstance(CInstance* instance) {
    SLinkedList_Remove(&m_Instances, instance);
    SLinkedList_Remove(&m_InstancesRecursive, instance);
    ForEachAncestor(this, [instance](CObject* a) { SLinkedList_Remove(&a->m_InstancesRecursive, instance); });
    if (instance->m_pListedObject == this) instance->m_pListedObject = nullptr;
}

void CObject::ClearInstanceLists() {
    for (SLinkedListNode<CInstance>* node = m_Instances.first; node != nullptr; node = node->next)
        if (node->value != nullptr && node->value->m_pListedObject == this) node->value->m_pListedObject = nullptr;
    SLinkedList_Clear(&m_Instances);
    SLinkedList_Clear(&m_InstancesRecursive);
}

// --- queues ---

void InstanceQueue_Remove(PointerList<CInstance>* queue, CInstance* instance) {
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

void Instance_PathPosition(CPath* path, double fraction, double* x, double* y, double* speed) {
    *x = 0.0;
    *y = 0.0;
    *speed = 100.0;
    if (path != nullptr && g_InstanceServices.pathGetPosition != nullptr)
        g_InstanceServices.pathGetPosition(path, fraction, x, y, speed);
}

bool Instance_ProfilerEnter(int32_t kind, int32_t index) {
    if (g_InstanceServices.profilerActive == nullptr || !g_InstanceServices.profilerActive()) return false;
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
