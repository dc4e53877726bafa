/*
 * Keeps the game's objects in one hash table keyed by index: the OBJT reader fills it, Object_Add
 * extends it, and the lookups and walks answer from it. Loading takes two passes, records first
 * and parent links second, because a child may be read before its parent. Instances hold plain
 * pointers to objects, so deleting one object first clears the pointers that name it, and freeing
 * the table clears them in every live instance before the objects go.
 */
#include "Files/Object/Object_Main.h"

#include <cstdio>
#include <cstring>

#include "Files/Code/Code_Constant.h"
#include "Files/Code/Code_Services.h"
#include "Files/Instance/Instance_Class.h"
#include "Files/Instance/VxObjectBase.h"
#include "Files/Object/Object_Lists.h"
#include "Files/Runner/GameData_Budget.h"
#include "Files/Runner/GameData_Chunks.h"
#include "Files/Runner/GameData_View.h"
#include "Files/Runner/GameHeader.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"

PointerHash<CObject>* g_pObjectHash = nullptr;
// Goes up on an insertion, on a removal by index and when the table is freed, so a remembered
// value that differs shows that the set of objects may have changed.
uint32_t g_ObjectEventsVersion = 0;
uint32_t g_ObjectSpriteMarker = 0;

namespace {

// Moves only upward between loads: deleting an object does not give its index back to Object_Add.
int32_t s_NextIndex = 0;

// Makes the table on first use, so an insertion works straight after Object_Free without a
// separate set-up call.
PointerHash<CObject>* Table() {
    if (g_pObjectHash == nullptr) g_pObjectHash = PointerHash_Create<CObject>(kObjectHashBuckets);
    return g_pObjectHash;
}

// Calls fn(instance) for every live instance (every instance is in the object-base table).
template <typename Fn>
void ForEachLiveInstance(Fn fn) {
    for (int32_t i = 0; i < g_ObjectTable.capacity; ++i) {
        VxObjectBase* object = g_ObjectTable.items != nullptr ? g_ObjectTable.items[i] : nullptr;
        // The kind test must come before the cast, since the table can hold objects that are not
        // instances.
        if (object != nullptr && object->m_Kind == VXOBJECT_INSTANCE) fn(static_cast<CInstance*>(object));
    }
}

// Before an object goes: nothing may keep pointing at it.
void Forget(CObject* object) {
    // Instances listed under it (and under its descendants) also sit in its
    // ancestors' all-instances lists; with the link through this object gone,
    // no later removal would find them there.
    for (SLinkedListNode<CInstance>* node = object->m_InstancesRecursive.first; node != nullptr; node = node->next) {
        // The loop reads node->next after this step, so it relies on the removals touching the
        // ancestors' lists and not the one being walked.
        CInstance* instance = node->value;
        Object_ForEachAncestor(object, [instance](CObject* a) { ObjectList_Leave(&a->m_InstancesRecursive, instance); });
    }
    ForEachLiveInstance([object](CInstance* instance) {
        // Each pointer is tested on its own, because an instance can name this object in one of
        // them and a different object in another.
        if (instance->m_pObject == object) instance->m_pObject = nullptr;
        if (instance->m_pPreviousObject == object) instance->m_pPreviousObject = nullptr;
        if (instance->m_pListedObject == object) instance->m_pListedObject = nullptr;
    });
    // Children lose the pointer but keep m_ParentIndex, so a later Object_LinkParents can attach
    // them to whatever object then holds that index.
    if (g_pObjectHash != nullptr) {
        PointerHashIterator<CObject> it = ObjectHash_Begin();
        for (CObject* o = ObjectHashIterator_Next(&it); o != nullptr; o = ObjectHashIterator_Next(&it))
            if (o->m_pParent == object) o->m_pParent = nullptr;
    }
    ObjectLists_ForgetObject(object);
}

}  // namespace

// --- the table ---

CObject* ObjectHash_Find(int32_t index) {
    if (g_pObjectHash == nullptr || g_pObjectHash->buckets == nullptr) return nullptr;
    return PointerHash_Find(g_pObjectHash, index);
}

// From here the table owns the object: Object_Delete and Object_Free destroy it. An entry already
// at the index is not looked for here, which is why Object_LoadChunk removes it first.
void ObjectHash_Insert(int32_t index, CObject* object) {
    ++g_ObjectEventsVersion;
    PointerHash_Insert(Table(), index, object);
}

bool ObjectHash_Remove(int32_t index, DisposeMode mode) {
    // Counted before the lookup, so a call that finds nothing raises the version too.
    ++g_ObjectEventsVersion;
    if (g_pObjectHash == nullptr || g_pObjectHash->buckets == nullptr) return false;
    PointerHashNode<CObject>* node = PointerHash_FindNode(g_pObjectHash, index);
    if (node == nullptr) return false;
    CObject* object = node->value;
    // Unlinked before disposal, so the table cannot lead to an object that is being destroyed.
    PointerHash_Unlink(g_pObjectHash, node);
    Dispose(object, mode);
    return true;
}

void ObjectHash_Clear(DisposeMode mode) {
    if (g_pObjectHash != nullptr) PointerHash_Clear(g_pObjectHash, mode);
}

PointerHashIterator<CObject> ObjectHash_Begin() { return PointerHash_Begin(g_pObjectHash); }

// Accepts an iterator without a table, so callers can walk before the first object exists. With no
// current node, a negative bucket means the walk is over.
CObject* ObjectHashIterator_Next(PointerHashIterator<CObject>* it) {
    if (it->table == nullptr || it->table->buckets == nullptr) return nullptr;
    if (it->current != nullptr) return PointerHashIterator_Advance(it);
    if (it->bucket < 0) return nullptr;
    return PointerHashIterator_Next(it);
}

// --- module functions ---

void Object_Init() {
    Object_Free();  // the table is made again with the first object
    s_NextIndex = 0;
}

void Object_Free() {
    if (g_pObjectHash != nullptr) {
        // Every object goes: no instance may keep a record of one.
        ForEachLiveInstance([](CInstance* instance) {
            instance->m_pObject = nullptr;
            instance->m_pPreviousObject = nullptr;
            instance->m_pListedObject = nullptr;
        });
        // Runs while the objects still exist. The per-ancestor clean-up of Forget is not needed
        // here, since the objects that hold those lists are all destroyed next.
        ObjectLists_Free();
        PointerHash_Destroy(g_pObjectHash, DisposeMode::Delete);
        g_pObjectHash = nullptr;
        ++g_ObjectEventsVersion;
    }
    s_NextIndex = 0;
}

bool Object_Load(uint8_t* body, uint32_t length, uint8_t* containerBase) {
    (void)containerBase;
    return Object_LoadChunk(GameData_Container(), ByteView{body, length});
}

bool Object_LoadChunk(const ByteView& container, const ByteView& body) {
    uint32_t count = 0;
    if (!GameData_CheckOffsetTable(container, body, 32, &count)) {
        TraceConsole->Output("Bad game data: OBJT has a record table outside its bounds\n");
        return false;
    }
    Table();
    // Counts empty slots too: five offsets with two of them zero still give 5, so an added object
    // cannot take the index of a record.
    s_NextIndex = static_cast<int32_t>(count);
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t offset = 0;
        body.ReadU32(4 + 4 * static_cast<uint64_t>(i), &offset);
        // A zero offset leaves its index without an object; the records after it keep their own
        // numbers.
        if (offset == 0) continue;
        const auto index = static_cast<int32_t>(i);
        // Charged before allocating; LoadFromRecord charges separately for the name, events and
        // shape points.
        if (!GameData_Charge(1, sizeof(CObject) + sizeof(PointerHashNode<CObject>))) return false;
        auto* object = new CObject(index);
        if (!object->LoadFromRecord(container, offset, g_HeaderVersion)) {
            TraceConsole->Output("Bad game data: object %d cannot be read\n", index);
            // Not in the table yet, so it has to be deleted here.
            delete object;
            return false;
        }
        ObjectHash_Remove(index, DisposeMode::Delete);  // a second OBJT replaces, never duplicates
        ObjectHash_Insert(index, object);
    }
    Object_LinkParents();
    return true;
}

bool Object_Prepare() {
    TraceConsole->Output("Preparing %d objects:\n", s_NextIndex);
    PointerHashIterator<CObject> it = ObjectHash_Begin();
    for (CObject* o = ObjectHashIterator_Next(&it); o != nullptr; o = ObjectHashIterator_Next(&it)) {
        TraceConsole->Output("\tObjects %d: %s\n", o->m_Index, o->m_pName != nullptr ? o->m_pName : "");
        // Set before the events are prepared, so that an error raised there is tied to this
        // object.
        g_CurrentEventObject = o->m_Index;
        if (!o->PrepareEvents()) return false;
    }
    Object_LinkParents();
    return true;
}

void Object_LinkParents() {
    PointerHashIterator<CObject> it = ObjectHash_Begin();
    for (CObject* o = ObjectHashIterator_Next(&it); o != nullptr; o = ObjectHashIterator_Next(&it)) {
        if (o->m_ParentIndex < 0 || o->m_ParentIndex > 99999) continue;
        if (CObject* parent = ObjectHash_Find(o->m_ParentIndex)) o->m_pParent = parent;
    }
}

bool Object_Exists(int32_t index) { return ObjectHash_Find(index) != nullptr; }

const char* Object_NameOrNull(int32_t index) {
    const CObject* object = ObjectHash_Find(index);
    if (object == nullptr) return nullptr;
    return object->m_pName != nullptr ? object->m_pName : "";
}

int32_t Object_Find(const char* name) {
    if (name == nullptr) return -1;
    PointerHashIterator<CObject> it = ObjectHash_Begin();
    for (CObject* o = ObjectHashIterator_Next(&it); o != nullptr; o = ObjectHashIterator_Next(&it))
        if (o->m_pName != nullptr && std::strcmp(o->m_pName, name) == 0) return o->m_Index;
    return -1;
}

int32_t Object_NextIndex() { return s_NextIndex; }

int32_t Object_Add() {
    const int32_t index = s_NextIndex++;
    auto* object = new CObject(index);
    // Large enough for any index: 11 characters of prefix, at most 11 for the number and the
    // terminator make 23.
    char name[32];
    std::snprintf(name, sizeof name, "__newobject%d", index);
    object->SetName(name);
    ObjectHash_Insert(index, object);
    return index;
}

bool Object_Delete(int32_t index) {
    CObject* object = ObjectHash_Find(index);
    if (object == nullptr) return true;
    // Must precede the removal: it reads the object's instance list and parent chain, which are
    // gone once the object is destroyed.
    Forget(object);
    ObjectHash_Remove(index, DisposeMode::Delete);
    return true;
}

void Object_ClearAllInstanceLists() {
    PointerHashIterator<CObject> it = ObjectHash_Begin();
    for (CObject* o = ObjectHashIterator_Next(&it); o != nullptr; o = ObjectHashIterator_Next(&it))
        o->ClearInstanceLists();
}

void Object_InstallServices() {
    g_RunnerServices.objectGetName = Object_NameOrNull;
    Code_Constant_SetAssetFind(CONSTANT_ASSET_OBJECT, Object_Find);
}
