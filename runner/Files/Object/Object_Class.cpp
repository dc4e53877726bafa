// The object record: names, events and their lookups with inheritance, and
// the two instance lists.

#include "Files/Object/Object_Class.h"

#include <cstring>
#include <initializer_list>

#include "Files/Code/Code_Error.h"
#include "Files/Code/Code_Services.h"
#include "Files/Instance/Instance_Class.h"
#include "Files/Object/Event_Class.h"
#include "Files/Object/Object_Main.h"
#include "Platform/MemoryManager.h"

namespace {

// Drops link i of the instance, keeping the rest in order.
void EraseLink(CInstance* instance, int32_t i) {
    // Closes the gap by moving the later links down one slot, so joining order survives: with 4
    // links and i = 1, links 2 and 3 move to 1 and 2 and the count becomes 3. ObjectList_Leave
    // relies on that order to find the oldest node.
    InstanceListLink* links = instance->ListLinks();
    std::memmove(links + i, links + i + 1, sizeof(InstanceListLink) * static_cast<size_t>(instance->m_ListLinkCount - i - 1));
    --instance->m_ListLinkCount;
}

// Matches the node as well as the list, because the caller is about to free that exact node. The
// node itself is left in the list.
void ForgetLink(CInstance* instance, const SLinkedList<CInstance>* list, const SLinkedListNode<CInstance>* node) {
    for (int32_t i = 0; i < instance->m_ListLinkCount; ++i) {
        if (instance->ListLinks()[i].list == list && instance->ListLinks()[i].node == node) {
            EraseLink(instance, i);
            return;
        }
    }
}

// Goes through the table by index rather than through m_pParent, so a parent that is no longer in
// the table gives null and ends the climb.
CObject* ParentOf(const CObject* object) {
    return object->m_ParentIndex >= 0 ? ObjectHash_Find(object->m_ParentIndex) : nullptr;
}

// Longest parent chain worth walking: a cycle must not hang the runner.
int32_t ChainLimit() { return (g_pObjectHash != nullptr ? g_pObjectHash->count : 0) + 1; }

// The unsigned cast lets one comparison catch both ends: type -1 becomes 4294967295, which is
// above 11. A sub-number has no upper bound here; OwnEvent compares it with the length of the
// list.
bool BadEventArguments(int32_t type, int32_t subtype) {
    return subtype < 0 || static_cast<uint32_t>(type) >= static_cast<uint32_t>(kObjectEventTypeCount);
}

// The chain from `start` (itself, then its parents) holding a loaded (type, subtype) event.
CEvent* ClimbFor(CObject* start, int32_t type, int32_t subtype, int32_t* outFoundIndex) {
    // The limit counts `start` too: with 3 objects in the table it is 4 steps, enough for any
    // chain without a cycle even when `start` itself is not in the table.
    int32_t steps = ChainLimit();
    for (CObject* o = start; o != nullptr && steps-- > 0; o = ParentOf(o)) {
        // OwnEvent passes over empty and unloaded slots, so neither hides a parent's event. The
        // first hit wins, which is how a child overrides its parent.
        if (CEvent* e = o->OwnEvent(type, subtype)) {
            if (outFoundIndex != nullptr) *outFoundIndex = o->m_Index;
            return e;
        }
    }
    return nullptr;
}

}  // namespace

// For collisions the sub-number is the other object's index. If object 5 meets object 9, whose
// parent is 4 and grandparent 2, the whole chain of 5 is searched for 9, then for 4, then for 2. A
// handler for 4 inherited by 5 therefore beats 5's own handler for 2. *outFoundIndex names the
// holder in 5's chain, not the ancestor matched, and stays unwritten when nothing is found.
CEvent* Object_FindEvent(CObject* object, int32_t type, int32_t subtype, int32_t* outFoundIndex) {
    if (object == nullptr) return nullptr;
    if (BadEventArguments(type, subtype)) {
        Error_Report("Invalid event argument", true);
        return nullptr;
    }
    if (CEvent* e = ClimbFor(object, type, subtype, outFoundIndex)) return e;
    if (type != EVENT_COLLISION) return nullptr;
    // A handler written for an ancestor of the other object applies too, nearest ancestor first.
    CObject* other = ObjectHash_Find(subtype);
    if (other == nullptr) return nullptr;
    int32_t steps = ChainLimit();
    // Two guards end a parent cycle: coming back to `other` stops the walk at once, and the step
    // count stops a cycle further up that does not include it.
    for (CObject* a = ParentOf(other); a != nullptr && a != other && steps-- > 0; a = ParentOf(a))
        if (CEvent* e = ClimbFor(object, EVENT_COLLISION, a->m_Index, outFoundIndex)) return e;
    return nullptr;
}

// --- construction ---

CObject::CObject(int32_t index) : m_Index(index) {}

// Clear leaves the physics settings alone, so the shape points have to be released here.
CObject::~CObject() {
    Clear();
    if (m_OwnsShapePoints) MemoryManager_Free(m_pShapePoints);
    m_pShapePoints = nullptr;
    m_OwnsShapePoints = false;
}

void CObject::Clear() {
    // Invalidates every EventLookup kept by version before the events below are deleted; a lookup
    // that still matched would hand out a pointer to a freed CEvent.
    ++g_ObjectEventsVersion;
    m_Flags = kObjectFlagVisible;
    m_SpriteIndex = -1;
    m_Depth = 0;
    m_ParentIndex = -1;
    m_MaskIndex = -1;
    m_pParent = nullptr;
    if (m_OwnsName) MemoryManager_Free(const_cast<char*>(m_pName));
    m_pName = nullptr;
    m_OwnsName = false;
    // Each list owns its array and the events in it. Resetting the record to count 0 and null
    // makes a second Clear, such as the one in the destructor, find nothing left to free.
    for (ObjectEventList& list : m_Events) {
        for (int32_t i = 0; i < list.count; ++i) delete list.events[i];
        MemoryManager_Free(list.events);
        list = ObjectEventList{};
    }
    ClearInstanceLists();
}

void CObject::SetName(const char* text) {
    if (m_OwnsName) MemoryManager_Free(const_cast<char*>(m_pName));
    m_pName = nullptr;
    m_OwnsName = false;
    if (text == nullptr || text[0] == '\0') return;
    m_pName = MEM_STRDUP(text);
    m_OwnsName = true;
}

// Ownership passes to the object, so the caller must not free the text afterwards. Unlike SetName,
// an empty text is kept as the name; null leaves the object without one.
void CObject::AdoptName(char* text) {
    if (m_OwnsName) MemoryManager_Free(const_cast<char*>(m_pName));
    m_pName = text;
    m_OwnsName = text != nullptr;
}

void CObject::SetShapePoints(const CObjectShapePoint* points, int32_t count) {
    if (m_OwnsShapePoints) MemoryManager_Free(m_pShapePoints);
    m_pShapePoints = nullptr;
    m_OwnsShapePoints = false;
    // A negative count is stored as 0, so the count and the null pointer agree when there are no
    // points.
    m_ShapePointCount = count > 0 ? count : 0;
    if (m_ShapePointCount == 0) return;
    m_pShapePoints = static_cast<CObjectShapePoint*>(
        MEM_ALLOC(sizeof(CObjectShapePoint) * static_cast<size_t>(m_ShapePointCount)));
    // With null points the object still gets an owned block for `count` points, but nothing is
    // written into it here.
    if (points != nullptr)
        std::memcpy(m_pShapePoints, points, sizeof(CObjectShapePoint) * static_cast<size_t>(m_ShapePointCount));
    m_OwnsShapePoints = true;
}

// Prepares the loaded events of this object alone, by type and then sub-number. The first failure
// ends the loop, leaving the later events unprepared.
bool CObject::PrepareEvents() {
    for (int32_t type = 0; type < kObjectEventTypeCount; ++type) {
        const ObjectEventList& list = m_Events[type];
        for (int32_t sub = 0; sub < list.count; ++sub) {
            CEvent* e = list.events[sub];
            if (e == nullptr || !e->IsLoaded()) continue;
            // Set before Prepare so that code reading the event context during it sees the event
            // being prepared. The values are not restored afterwards.
            g_CurrentEventType = type;
            g_CurrentEventNumber = sub;
            if (!e->Prepare()) return false;
        }
    }
    return true;
}

// --- event lookups ---

CEvent* CObject::OwnEvent(int32_t type, int32_t subtype) const {
    // Answers null quietly, which lets HasEvent and ClimbFor probe any type and sub-number without
    // raising an error.
    if (BadEventArguments(type, subtype)) return nullptr;
    const ObjectEventList& list = m_Events[type];
    if (subtype >= list.count) return nullptr;
    CEvent* e = list.events[subtype];
    return e != nullptr && e->IsLoaded() ? e : nullptr;
}

CEvent* CObject::FindEvent(int32_t type, int32_t subtype) {
    if (BadEventArguments(type, subtype)) {
        Error_Report("Invalid event argument", true);
        return nullptr;
    }
    return OwnEvent(type, subtype);
}

CEvent* CObject::FindEventWithParents(int32_t type, int32_t subtype) {
    return Object_FindEvent(this, type, subtype, nullptr);
}

// Stops at the first hit and, for collisions, looks for exactly this sub-number. A handler written
// for an ancestor of the other object is missed here; FindEventWithParents finds it.
bool CObject::HasEvent(int32_t type, int32_t subtype) const {
    int32_t steps = ChainLimit();
    for (const CObject* o = this; o != nullptr && steps-- > 0; o = ParentOf(o))
        if (o->OwnEvent(type, subtype) != nullptr) return true;
    return false;
}

bool CObject::IsDescendantOf(int32_t index) const {
    int32_t steps = ChainLimit();
    for (int32_t p = m_ParentIndex; p >= 0 && steps-- > 0;) {
        // The index is compared before the table is asked, so a parent index matches even if no
        // such object exists. With 7 under 4 under 2, asking 7 about 2 compares 4, then 2, and
        // answers true; asking 7 about itself answers false.
        if (p == index) return true;
        const CObject* parent = ObjectHash_Find(p);
        if (parent == nullptr) return false;
        p = parent->m_ParentIndex;
    }
    return false;
}

// --- parents and instance lists ---

void CObject::SetParent(int32_t parentIndex) {
    // Instances listed here (and below) leave the old ancestors' lists ...
    for (SLinkedListNode<CInstance>* node = m_InstancesRecursive.first; node != nullptr; node = node->next) {
        CInstance* instance = node->value;
        // Has to run while m_ParentIndex still names the old parent, since the walk starts from
        // it. Object_ForEachAncestor skips this object, so the list being iterated does not change
        // under the loop.
        Object_ForEachAncestor(this, [instance](CObject* a) { ObjectList_Leave(&a->m_InstancesRecursive, instance); });
    }
    m_ParentIndex = parentIndex;
    ++g_ObjectEventsVersion;
    // An index above 999,999 is still stored in m_ParentIndex and followed by the table walks;
    // just the direct record stays null.
    m_pParent = parentIndex >= 0 && parentIndex <= 999999 ? ObjectHash_Find(parentIndex) : nullptr;
    // ... and join the new ones' lists.
    for (SLinkedListNode<CInstance>* node = m_InstancesRecursive.first; node != nullptr; node = node->next) {
        CInstance* instance = node->value;
        Object_ForEachAncestor(this, [instance](CObject* a) { ObjectList_Join(&a->m_InstancesRecursive, instance); });
    }
}

// An instance gets two links here plus one per ancestor: with a parent and a grandparent, four in
// all. The early return keeps a repeated call from listing it twice.
void CObject::AddInstance(CInstance* instance) {
    if (instance->m_pListedObject == this) return;
    // Must come before the joins: the old object's walk takes out the links of its own ancestors,
    // some of which may be shared with this object.
    if (instance->m_pListedObject != nullptr) instance->m_pListedObject->RemoveInstance(instance);
    ObjectList_Join(&m_Instances, instance);
    ObjectList_Join(&m_InstancesRecursive, instance);
    Object_ForEachAncestor(this, [instance](CObject* a) { ObjectList_Join(&a->m_InstancesRecursive, instance); });
    instance->m_pListedObject = this;
}

// The ancestors are found through the current parent index, so they must be the ones joined
// earlier. That is why a parent change has to move the instances, as SetParent does.
void CObject::RemoveInstance(CInstance* instance) {
    ObjectList_Leave(&m_Instances, instance);
    ObjectList_Leave(&m_InstancesRecursive, instance);
    Object_ForEachAncestor(this, [instance](CObject* a) { ObjectList_Leave(&a->m_InstancesRecursive, instance); });
    if (instance->m_pListedObject == this) instance->m_pListedObject = nullptr;
}

void CObject::ClearInstanceLists() {
    // Without this reset, a later AddInstance to this object would take the instance for already
    // listed and return early.
    for (SLinkedListNode<CInstance>* node = m_Instances.first; node != nullptr; node = node->next)
        if (node->value != nullptr && node->value->m_pListedObject == this) node->value->m_pListedObject = nullptr;
    // The instances must not keep links to the nodes about to be freed.
    for (SLinkedList<CInstance>* list : {&m_Instances, &m_InstancesRecursive}) {
        for (SLinkedListNode<CInstance>* node = list->first; node != nullptr; node = node->next)
            if (node->value != nullptr) ForgetLink(node->value, list, node);
        // Frees the nodes last, since the loop above still reads them. Links into other objects'
        // lists remain with the instances.
        SLinkedList_Clear(list);
    }
}

void ObjectList_Join(SLinkedList<CInstance>* list, CInstance* instance) {
    if (instance->m_ListLinkCount == instance->m_ListLinkCapacity) {
        if (instance->m_ListLinkCapacity == 0) {
            // The first joins use the array inside the instance, so a short parent chain needs no
            // allocation for links.
            instance->m_ListLinkCapacity = CInstance::kInlineListLinks;
        } else {
            // Read before the reallocation, which sets m_pListLinks and would hide that the links
            // were still inline.
            const bool inlineLinks = instance->m_pListLinks == nullptr;
            instance->m_ListLinkCapacity *= 2;
            MemoryManager_ReallocHolder(&instance->m_pListLinks,
                                        sizeof(InstanceListLink) * static_cast<size_t>(instance->m_ListLinkCapacity),
                                        __FILE__, __LINE__);
            // Growing from a null pointer carries nothing over, so the inline links are copied by
            // hand this once. Later growth keeps the contents of the existing block.
            if (inlineLinks)
                std::memcpy(instance->m_pListLinks, instance->m_ListLinksInline, sizeof instance->m_ListLinksInline);
        }
    }
    instance->ListLinks()[instance->m_ListLinkCount++] = InstanceListLink{list, SLinkedList_Append(list, instance)};
}

void ObjectList_Leave(SLinkedList<CInstance>* list, CInstance* instance) {
    // Links are kept in joining order and nodes are appended, so the first
    // link into this list names the oldest node.
    for (int32_t i = 0; i < instance->m_ListLinkCount; ++i) {
        if (instance->ListLinks()[i].list != list) continue;
        // Copied out before EraseLink, which moves the next link into slot i.
        SLinkedListNode<CInstance>* node = instance->ListLinks()[i].node;
        EraseLink(instance, i);
        SLinkedList_RemoveNode(list, node);
        return;
    }
    SLinkedList_Remove(list, instance);  // a node made outside the object module
}
