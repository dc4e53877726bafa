/*
 * Turns the contacts of a physics step into collision events and decides which fixtures may meet.
 * The listener pushes contacts while the library steps. A hash index over the stack finds the
 * entry of a fixture pair, so repeated reports of one pair share it. Dispatch then pops the
 * entries and publishes each as the world's current pair while its events run, and the contact
 * queries read that pair, so they find nothing outside those events. Category assignment fills
 * masks and marks changed slots, refiltering copies them to the fixture parts, and the contact
 * filter reads them there.
 */
#include "Files/Physics/Physics_Contacts.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "Files/Code/Code_Error.h"
#include "Files/Instance/Instance_Class.h"
#include "Files/Object/Event_Class.h"
#include "Files/Object/Event_Perform.h"
#include "Files/Object/Object_Class.h"
#include "Files/Object/Object_Lists.h"
#include "Files/Physics/Physics_Body.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"

namespace {

// --- the pair index ---

uint32_t PairHash(const b2Fixture* a, const b2Fixture* b) {
    // The low bits of a product depend only on the low bits of the pointer, which alignment makes
    // alike, so the upper half is kept. The two multipliers differ, so (a, b) and (b, a) hash
    // differently; callers must order the pair first.
    const uint64_t h = reinterpret_cast<uintptr_t>(a) * 0x9E3779B97F4A7C15ull ^
                       reinterpret_cast<uintptr_t>(b) * 0xC2B2AE3D27D4EB4Full;
    return static_cast<uint32_t>(h >> 32);
}

// Gives a pair one form whichever way round the library reports it. The comparison goes through
// integers because < on unrelated pointers has no specified result.
void OrderPair(b2Fixture** a, b2Fixture** b) {
    if (reinterpret_cast<uintptr_t>(*b) < reinterpret_cast<uintptr_t>(*a)) {
        b2Fixture* t = *a;
        *a = *b;
        *b = t;
    }
}

// The slot of the pair: the one holding it, or the empty one where it would go.
PhysicsPairSlot* FindSlot(PhysicsContactStack* stack, b2Fixture* a, b2Fixture* b) {
    const uint32_t mask = static_cast<uint32_t>(stack->slotCapacity) - 1;
    // Linear probing that wraps at the end of the table. The mask works only because slotCapacity
    // is a power of two, and the loop ends only at a match or an empty slot, so the table must
    // never fill up.
    for (uint32_t i = PairHash(a, b) & mask;; i = (i + 1) & mask) {
        PhysicsPairSlot* slot = &stack->slots[i];
        if (slot->fixtureA == nullptr || (slot->fixtureA == a && slot->fixtureB == b)) return slot;
    }
}

// Confirms that an index slot still describes a live entry. Popping and forgetting leave slots
// behind, so a slot may name an index at or above count, or an entry whose fixtures were cleared.
// Both orders are accepted because entries keep the order of the contact while slots keep the
// sorted one.
bool EntryHolds(const PhysicsContactStack* stack, int32_t index, const b2Fixture* a, const b2Fixture* b) {
    if (index < 0 || index >= stack->count) return false;
    const PhysicsContactEntry& e = stack->entries[index];
    return (e.fixtureA == a && e.fixtureB == b) || (e.fixtureA == b && e.fixtureB == a);
}

// Room for twice the entry capacity; the pairs of the live entries indexed again.
void GrowSlots(PhysicsContactStack* stack) {
    // Doubling from 16 keeps the size a power of two. With 100 entries it runs 16, 32, 64, 128,
    // 256 and stops at 256, the first size not below 200.
    int32_t capacity = 16;
    while (capacity < stack->capacity * 2) capacity *= 2;
    if (capacity <= stack->slotCapacity) return;
    MemoryManager_Free(stack->slots);
    stack->slots = static_cast<PhysicsPairSlot*>(MEM_ALLOC(sizeof(PhysicsPairSlot) * static_cast<size_t>(capacity)));
    stack->slotCapacity = capacity;
    for (int32_t i = 0; i < stack->count; ++i) {
        b2Fixture* a = stack->entries[i].fixtureA;
        b2Fixture* b = stack->entries[i].fixtureB;
        // Entries with a forgotten fixture get no slot, since a null fixtureA in the table means
        // empty.
        if (a == nullptr || b == nullptr) continue;
        OrderPair(&a, &b);
        *FindSlot(stack, a, b) = PhysicsPairSlot{a, b, i};
    }
}

// Stores the values in the library's metres; the scale is applied when a point is read. Both
// points are copied whatever the count, so readers must go by the manifold's pointCount.
void CopyManifold(PhysicsContactEntry* entry, int32_t at, const b2Manifold& manifold, const b2WorldManifold& world) {
    entry->manifolds[at] = manifold;
    PhysicsWorldManifold& w = entry->worldManifolds[at];
    w.normalX = world.normal.x;
    w.normalY = world.normal.y;
    w.point0X = world.points[0].x;
    w.point0Y = world.points[0].y;
    w.point1X = world.points[1].x;
    w.point1Y = world.points[1].y;
}

// The key fixture of a library fixture (a chain's segments share their first).
b2Fixture* KeyOf(b2Fixture* fixture) {
    PhysicsFixturePart* part = Physics_FixturePart(fixture);
    return part != nullptr ? part->key : nullptr;
}

// The manifold holding point n of the running pair, and n within it; false past the last point.
bool FindPoint(const PhysicsWorld* world, const CInstance* instance, int32_t n, int32_t* manifold, int32_t* point) {
    // Walks the manifolds with a running total of points. With counts 2, 1 and 2, n = 2 passes the
    // first (total 2) and stops at the second (total 3), giving manifold 1, point 0. A manifold
    // without points never raises the total and so is never chosen.
    const PhysicsContactEntry* e = world->currentPair;
    if (e == nullptr || n < 0) return false;
    // Fixtures are tested for null because an event may have made the running pair forget one of
    // them.
    const bool inPair = (e->fixtureA != nullptr && Physics_BodyInstance(e->fixtureA->GetBody()) == instance) ||
                        (e->fixtureB != nullptr && Physics_BodyInstance(e->fixtureB->GetBody()) == instance);
    if (!inPair) return false;
    int32_t total = 0;
    for (int32_t m = 0; m < e->manifoldCount; ++m) {
        const int32_t before = total;
        total += e->manifolds[m].pointCount;
        if (total > n) {
            *manifold = m;
            *point = n - before;
            return true;
        }
    }
    return false;
}

}  // namespace

// --- listener and filter ---

void CRunnerContactListener::BeginContact(b2Contact* contact) {
    // The library does not solve sensor contacts, so they never reach PostSolve and must be
    // recorded when they begin. Solid contacts are left to PostSolve, which would otherwise add
    // them a second time.
    if (contact->GetFixtureA()->IsSensor() || contact->GetFixtureB()->IsSensor())
        PhysicsContactStack_Push(&m_pWorld->contacts, contact);
}

void CRunnerContactListener::PostSolve(b2Contact* contact, const b2ContactImpulse*) {
    PhysicsContactStack_Push(&m_pWorld->contacts, contact);
}

bool CRunnerContactFilter::ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB) {
    const PhysicsFixturePart* a = Physics_FixturePart(fixtureA);
    const PhysicsFixturePart* b = Physics_FixturePart(fixtureB);
    // A fixture without a part has no bits to test and collides with nothing.
    if (a == nullptr || b == nullptr) return false;
    if (a->group == b->group && a->group != 0) return a->group > 0;
    // Both directions must agree. Category 1 with mask 2 meets category 2 with mask 1, but not
    // category 2 with mask 0.
    return (a->mask & b->category) != 0 && (a->category & b->mask) != 0;
}

// --- the stack ---

void PhysicsContactStack_Init(PhysicsContactStack* stack) {
    *stack = PhysicsContactStack{};
    stack->capacity = kPhysicsContactStackStart;
    stack->entries = static_cast<PhysicsContactEntry*>(
        MEM_ALLOC(sizeof(PhysicsContactEntry) * static_cast<size_t>(stack->capacity)));
    // Sizes the index from the entry capacity, so that must be set before this call.
    GrowSlots(stack);
}

void PhysicsContactStack_Free(PhysicsContactStack* stack) {
    MemoryManager_Free(stack->entries);
    MemoryManager_Free(stack->slots);
    *stack = PhysicsContactStack{};
}

void PhysicsContactStack_Push(PhysicsContactStack* stack, b2Contact* contact) {
    b2Fixture* fa = KeyOf(contact->GetFixtureA());
    b2Fixture* fb = KeyOf(contact->GetFixtureB());
    // Without a key on both sides the pair cannot be indexed, so the contact is dropped.
    if (fa == nullptr || fb == nullptr) return;
    b2WorldManifold world;
    contact->GetWorldManifold(&world);
    const b2Manifold& manifold = *contact->GetManifold();

    b2Fixture* a = fa;
    b2Fixture* b = fb;
    OrderPair(&a, &b);
    PhysicsPairSlot* slot = FindSlot(stack, a, b);
    // A matching slot alone is not enough: if its entry is gone or was forgotten, the code falls
    // through, makes a new entry and points the same slot at it.
    if (slot->fixtureA != nullptr && EntryHolds(stack, slot->entry, a, b)) {
        PhysicsContactEntry* entry = &stack->entries[slot->entry];
        if (entry->manifoldCount >= kPhysicsMaxManifolds) {
            TraceConsole->Output("WARNING: Too many manifolds in collision\n");
            return;
        }
        CopyManifold(entry, entry->manifoldCount++, manifold, world);
        return;
    }
    if (stack->count == stack->capacity) {
        // Grows by half (at least the start size): the stack is reused every update.
        const int32_t capacity = stack->capacity + (stack->capacity / 2 > kPhysicsContactStackStart
                                                        ? stack->capacity / 2
                                                        : kPhysicsContactStackStart);
        MemoryManager_ReallocHolder(&stack->entries, sizeof(PhysicsContactEntry) * static_cast<size_t>(capacity),
                                    __FILE__, __LINE__);
        stack->capacity = capacity;
        // Must follow the new capacity, which it reads. It may free the old table, so the slot
        // found earlier could dangle and is looked up again.
        GrowSlots(stack);
        slot = FindSlot(stack, a, b);
    }
    PhysicsContactEntry* entry = &stack->entries[stack->count];
    entry->manifoldCount = 1;
    // The entry keeps the contact's own order, not the sorted one, and this order decides whose
    // event runs first.
    entry->fixtureA = fa;
    entry->fixtureB = fb;
    CopyManifold(entry, 0, manifold, world);
    *slot = PhysicsPairSlot{a, b, stack->count};
    ++stack->count;
}

PhysicsContactEntry* PhysicsContactStack_Pop(PhysicsContactStack* stack) {
    if (stack->count == 0) return nullptr;
    // The slot of a popped entry is not cleared unless the stack is now empty; until then
    // EntryHolds rejects it because its index is no longer below count.
    --stack->count;
    // Emptied: the index starts afresh (the popped entry stays readable).
    if (stack->count == 0)
        std::memset(stack->slots, 0, sizeof(PhysicsPairSlot) * static_cast<size_t>(stack->slotCapacity));
    return &stack->entries[stack->count];
}

// Dispatch and the queries call GetBody on stored fixtures, so a fixture has to be forgotten
// before either can meet it after its destruction. Entries stay in place with a null, which keeps
// the indices held by the slots valid; dispatch skips them.
void PhysicsWorld_ForgetFixture(PhysicsWorld* world, b2Fixture* fixture) {
    if (world == nullptr || fixture == nullptr) return;
    PhysicsContactStack* stack = &world->contacts;
    for (int32_t i = 0; i < stack->count; ++i) {
        PhysicsContactEntry& e = stack->entries[i];
        if (e.fixtureA == fixture) e.fixtureA = nullptr;
        if (e.fixtureB == fixture) e.fixtureB = nullptr;
    }
    // The running pair too: its events read the fixtures' bodies.
    if (PhysicsContactEntry* e = world->currentPair) {
        // A popped entry lies outside the range scanned above, so it needs its own pass.
        if (e->fixtureA == fixture) e->fixtureA = nullptr;
        if (e->fixtureB == fixture) e->fixtureB = nullptr;
    }
}

void PhysicsWorld_DispatchContacts(PhysicsWorld* world) {
    while (PhysicsContactEntry* entry = PhysicsContactStack_Pop(&world->contacts)) {
        if (entry->fixtureA == nullptr || entry->fixtureB == nullptr) continue;
        CInstance* a = Physics_BodyInstance(entry->fixtureA->GetBody());
        CInstance* b = Physics_BodyInstance(entry->fixtureB->GetBody());
        world->currentPair = entry;
        if (a != nullptr && b != nullptr) {
            // Both object indices are read before any event runs, so the second event uses the
            // object its partner had at the start even if the first event changes it.
            const int32_t objectA = a->object_index;
            const int32_t objectB = b->object_index;
            Event_Perform(a, b, EVENT_COLLISION, objectB);
            Event_Perform(b, a, EVENT_COLLISION, objectA);
        }
        world->currentPair = nullptr;
    }
}

// --- queries ---

int32_t PhysicsWorld_GetContactPointCount(PhysicsWorld* world, CInstance* instance) {
    int32_t manifold = 0, point = 0;
    // Asking for point 0 also checks that a pair is running and that the instance belongs to it,
    // so currentPair can be used below.
    if (!FindPoint(world, instance, 0, &manifold, &point)) {
        // No first point: in the pair with no points, or not in it.
        return 0;
    }
    int32_t total = 0;
    for (int32_t m = 0; m < world->currentPair->manifoldCount; ++m) total += world->currentPair->manifolds[m].pointCount;
    return total;
}

bool PhysicsWorld_GetContactPoint(PhysicsWorld* world, CInstance* instance, int32_t n, float* x, float* y) {
    int32_t m = 0, p = 0;
    if (!FindPoint(world, instance, n, &m, &p)) return false;
    const PhysicsWorldManifold& w = world->currentPair->worldManifolds[m];
    // Converts metres to room pixels: with an inverse scale of 10, a point at 2.5 m is returned as
    // 25. On failure x and y are left untouched.
    const float k = PhysicsWorld_InverseScale(world);
    *x = (p == 0 ? w.point0X : w.point1X) * k;
    *y = (p == 0 ? w.point0Y : w.point1Y) * k;
    return true;
}

// The normal belongs to the manifold, so both points of one manifold give the same result. It is a
// direction and is not scaled.
bool PhysicsWorld_GetContactNormal(PhysicsWorld* world, CInstance* instance, int32_t n, float* x, float* y) {
    int32_t m = 0, p = 0;
    if (!FindPoint(world, instance, n, &m, &p)) return false;
    *x = world->currentPair->worldManifolds[m].normalX;
    *y = world->currentPair->worldManifolds[m].normalY;
    return true;
}

// --- categories ---

int32_t PhysicsWorld_AssignObjectCategory(PhysicsWorld* world, int32_t object) {
    int32_t pairCount = 0;
    const CollisionPair* pairs = ObjectLists_GetCollisionPairs(&pairCount);
    if (pairs == nullptr) pairCount = 0;

    // Partners in the order the pairs name them.
    std::vector<int32_t> partners;
    // An index of -1 marks a side that names no object and is ignored. A pair of the object with
    // itself adds it once as its own partner.
    for (int32_t i = 0; i < pairCount; ++i) {
        if (pairs[i].indexA == object && pairs[i].indexB != -1)
            partners.push_back(pairs[i].indexB);
        else if (pairs[i].indexB == object && pairs[i].indexA != -1)
            partners.push_back(pairs[i].indexA);
    }
    if (partners.empty()) return -1;

    // Objects sharing a parent with as many pairings share the parent's category.
    int32_t owner = object;
    const CObject* current = ObjectHash_Find(object);
    // Climbs while the parent has the same number of pairings. With 3 pairings on the object, 3 on
    // its parent and 2 on its grandparent, the parent becomes the owner. The guard ends the walk
    // even if the parent links form a loop.
    for (int32_t guard = pairCount + 64; current != nullptr && guard > 0; --guard) {
        const CObject* parent = current->m_ParentIndex >= 0 ? ObjectHash_Find(current->m_ParentIndex) : nullptr;
        if (parent == nullptr) break;
        int32_t count = 0;
        for (int32_t i = 0; i < pairCount; ++i)
            if ((pairs[i].indexA == parent->m_Index && pairs[i].indexB != -1) ||
                (pairs[i].indexB == parent->m_Index && pairs[i].indexA != -1))
                ++count;
        if (count != static_cast<int32_t>(partners.size())) break;
        owner = parent->m_Index;
        current = parent;
    }

    int32_t found = -1;
    // An existing slot of the owner is preferred; only then is the first free one (object -1)
    // taken. Slot i owns bit i, so slot 5 has category 32.
    for (int32_t i = 0; i < kPhysicsCategorySlots && found < 0; ++i)
        if (world->categories[i].object == owner) found = i;
    for (int32_t i = 0; i < kPhysicsCategorySlots && found < 0; ++i) {
        if (world->categories[i].object != -1) continue;
        world->categories[i] = PhysicsCategorySlot{owner, 1u << i, 0};
        found = i;
    }
    if (found < 0) {
        const CObject* named = ObjectHash_Find(owner);
        char text[512];
        std::snprintf(text, sizeof text,
                      "Unable to assign a collision category for object %s.\nConsider using parenting to reduce "
                      "collision overheads where possible.",
                      named != nullptr && named->m_pName != nullptr ? named->m_pName : "<undefined>");
        Error_Report(text, false);
        return -1;
    }

    PhysicsCategorySlot& slot = world->categories[found];
    for (int32_t partner : partners) {
        for (int32_t i = 0; i < kPhysicsCategorySlots; ++i) {
            PhysicsCategorySlot& other = world->categories[i];
            if (other.object != partner) continue;
            // The change is tested before the mask is widened, as it could not be seen afterwards.
            // If new slots 0 and 1 are partners, their masks become 2 and 1 and dirtyCategories
            // gains bits 0 and 1. A partner without a slot of its own adds nothing here.
            if ((slot.mask | other.category) != slot.mask) world->dirtyCategories |= 1u << found;
            slot.mask |= other.category;
            if ((other.mask | slot.category) != other.mask) world->dirtyCategories |= 1u << i;
            other.mask |= slot.category;
        }
    }
    return found;
}

void PhysicsWorld_RefilterAll(PhysicsWorld* world) {
    const uint32_t dirty = world->dirtyCategories;
    world->dirtyCategories = 0;
    if (dirty == 0) return;
    for (b2Body* b = world->world->GetBodyList(); b != nullptr; b = b->GetNext()) {
        CInstance* inst = Physics_BodyInstance(b);
        // Only a body that its instance still names as its own is handled, because the category
        // index is read through the instance.
        if (inst == nullptr || inst->m_pPhysicsBody == nullptr || inst->m_pPhysicsBody->body != b) continue;
        const int32_t index = inst->m_pPhysicsBody->categoryIndex;
        if (index < 0 || (dirty & (1u << index)) == 0) continue;
        const PhysicsCategorySlot& slot = world->categories[index];
        for (b2Fixture* f = b->GetFixtureList(); f != nullptr; f = f->GetNext()) {
            if (PhysicsFixturePart* part = Physics_FixturePart(f)) {
                part->category = slot.category;
                part->mask = slot.mask;
            }
            // Only marks the fixture's contacts and proxies for another look; the library asks the
            // contact filter again during a later step, which then sees the new bits.
            f->Refilter();
        }
    }
}
