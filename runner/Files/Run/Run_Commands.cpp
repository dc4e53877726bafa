/*
 * Carries out commands that create, destroy, change and move instances, look for them, and ask for
 * another room. Searches go through FindInTarget, which walks the room, a single instance or an
 * object's list; a callback that answers false turns the search into a visit to every live match.
 * Most movement commands try places through Free, which ends in PlaceTest: it puts the instance
 * there, tests for contact and puts it back. The room commands only record a request in
 * g_RoomChangeCode, so control returns to the caller with the current room still in place.
 */
#include "Files/Run/Run_Commands.h"

#include <cmath>

#include "Files/Code/Code_Error.h"
#include "Files/Code/Code_Services.h"
#include "Files/Instance/Instance_Class.h"
#include "Files/Object/Event_Class.h"
#include "Files/Object/Event_Perform.h"
#include "Files/Object/Object_Main.h"
#include "Files/Room/Room_Main.h"
#include "Files/Variable/Variable_RunState.h"

namespace {

// An instance whose destroy event is still running can count as live, since m_DestroyDone is not
// looked at.
bool Live(const CInstance* inst) { return inst != nullptr && !inst->m_Marked && !inst->m_Deactivated; }

// Calls fn(instance) on every live instance the target names until fn answers true;
// answers that instance or null.
template <typename Fn>
CInstance* FindInTarget(int32_t target, Fn fn) {
    // The order of the three cases matters: the all value is taken out first, then numbers from
    // kFirstInstanceId up are instance ids, and the rest are looked up as object indexes.
    if (target == kTargetAll) {
        if (g_pRunRoom == nullptr) return nullptr;
        for (CInstance* inst = g_pRunRoom->m_Active.first; inst != nullptr;) {
            // The link is read before fn runs, because fn may perform events that take this
            // instance off the list.
            CInstance* next = inst->m_pNext;
            if (Live(inst) && fn(inst)) return inst;
            inst = next;
        }
        return nullptr;
    }
    if (target >= kFirstInstanceId) {
        CInstance* inst = Instance_FindById(target);
        return Live(inst) && fn(inst) ? inst : nullptr;
    }
    CObject* object = ObjectHash_Find(target);
    if (object == nullptr) return nullptr;
    for (SLinkedListNode<CInstance>* node = object->m_InstancesRecursive.first; node != nullptr;) {
        SLinkedListNode<CInstance>* next = node->next;
        if (Live(node->value) && fn(node->value)) return node->value;
        node = next;
    }
    return nullptr;
}

template <typename Test>
CInstance* CollisionQuery(CInstance* caller, int32_t target, bool notMe, Test test) {
    // With notMe set, the caller's own id can't match anything, so the lookup is skipped. For
    // other targets the caller is passed over before its shape is tested.
    if (notMe && caller != nullptr && target >= kFirstInstanceId && target == caller->id) return nullptr;
    return FindInTarget(target, [&](CInstance* inst) { return !(notMe && inst == caller) && test(inst); });
}

void DestroyWithEvent(CInstance* inst) {
    // Set before the event, so a destroy command on the same instance from inside its own destroy
    // event returns at once instead of running the event again.
    inst->m_DestroyDone = true;
    Event_Perform(inst, inst, EVENT_DESTROY, 0);
    inst->MarkDestroyed();
}

// The place test of the movement commands.
bool Free(CInstance* inst, float x, float y, bool all) {
    // With "all" set, non-solid instances block as well; otherwise only solid ones do.
    return all ? Command_PlaceEmpty(inst, x, y) : Command_PlaceFree(inst, x, y);
}

// A distance of zero or less means the default limit of 1000 steps, not no movement.
int32_t StepCount(float maxDistance) { return maxDistance <= 0.0f ? 1000 : Instance_Nearest(maxDistance); }

// Gives a step of length one. The sine is negated because y grows downwards: direction 90 gives
// roughly 0, -1, which is up the screen.
void StepVector(float direction, float* dx, float* dy) {
    const auto theta = static_cast<float>(direction * 3.1415927410125732 / 180.0);
    *dx = static_cast<float>(std::cos(theta));
    *dy = -static_cast<float>(std::sin(theta));
}

}  // namespace

// --- instances ---

CInstance* Command_CreateInstance(int32_t object, float x, float y) {
    // A missing running room is reported with the same message as an unknown object.
    if (!Object_Exists(object) || g_pRunRoom == nullptr) {
        Error_Report(Common_MessageWithNumber("Creating instance for non-existing object: ", object), false);
        return nullptr;
    }
    CInstance* inst = g_pRunRoom->AddInstance(x, y, object);
    // The create event runs before m_CreateDone is set, and the instance is returned even if that
    // event destroyed it.
    Event_Perform(inst, inst, EVENT_CREATE, 0);
    inst->m_CreateDone = true;
    return inst;
}

void Command_DestroyInstance(CInstance* instance) {
    if (instance == nullptr || instance->m_DestroyDone) return;
    DestroyWithEvent(instance);
}

void Command_ChangeInstance(CInstance* instance, int32_t object, bool performEvents) {
    if (!Object_Exists(object)) {
        Error_Report(Common_MessageWithNumber("Asking to change into non-existing object: ", object), false);
        return;
    }
    // Changing into the object it already is does nothing, and neither event runs.
    if (instance == nullptr || instance->object_index == object) return;
    // The destroy event runs while the instance is still the old object, and the create event runs
    // after the change. m_DestroyDone is left unset here, so the instance can still be destroyed
    // later with its event.
    if (performEvents && !instance->m_DestroyDone) Event_Perform(instance, instance, EVENT_DESTROY, 0);
    instance->ChangeObject(object);
    if (performEvents) Event_Perform(instance, instance, EVENT_CREATE, 0);
}

void Command_SetSprite(CInstance* instance, int32_t sprite) {
    InstanceSpriteInfo info{};
    // The sprite is checked before the instance, so a bad sprite is reported even when the
    // instance is null.
    if (!Instance_SpriteInfo(sprite, &info)) {
        Error_Report(Common_MessageWithNumber("Setting instance to non-existing sprite: ", sprite), false);
        return;
    }
    if (instance != nullptr) instance->SetSprite(sprite);
}

// The callback answers false even after a hit, so every live instance at the point is destroyed,
// not just the first.
void Command_PositionDestroy(float x, float y) {
    FindInTarget(kTargetAll, [&](CInstance* inst) {
        if (!inst->m_DestroyDone && inst->CollisionPoint(x, y, true)) DestroyWithEvent(inst);
        return false;
    });
}

void Command_PositionChange(float x, float y, int32_t object, bool performEvents) {
    // Checked once up front, so a bad object gives one error rather than one for each instance at
    // the point.
    if (!Object_Exists(object)) {
        Error_Report(Common_MessageWithNumber("Asking to change into non-existing object: ", object), false);
        return;
    }
    FindInTarget(kTargetAll, [&](CInstance* inst) {
        if (inst->CollisionPoint(x, y, true)) Command_ChangeInstance(inst, object, performEvents);
        return false;
    });
}

// --- rooms and the game ---

bool Command_RoomGoto(int32_t n) {
    // The request is stored before the room is checked; for an unknown room it is replaced by the
    // quit code once the error has been reported.
    g_RoomChangeCode = n;
    g_RunState.transitionKind = 0;
    if (Room_Exists(n)) return true;
    Error_Report(Common_MessageWithNumber("Unexisting room number: ", n), true);
    g_RoomChangeCode = kRoomChangeQuit;
    return false;
}

void Command_RoomGotoPrevious() {
    // The end of the order is caught here, so RoomOrder_Previous is not asked for a room before
    // the first.
    if (g_RunState.roomIndex == RoomOrder_First()) {
        Error_Report("Moving to previous room before the first room.", true);
        g_RoomChangeCode = kRoomChangeQuit;
        return;
    }
    Command_RoomGoto(RoomOrder_Previous(g_RunState.roomIndex));
}

void Command_RoomGotoNext() {
    if (g_RunState.roomIndex == RoomOrder_Last()) {
        Error_Report("Moving to next room after the last room.", true);
        g_RoomChangeCode = kRoomChangeQuit;
        return;
    }
    Command_RoomGoto(RoomOrder_Next(g_RunState.roomIndex));
}

// Restarting is a move to the current room, so it also clears the transition kind.
void Command_RoomRestart() { Command_RoomGoto(g_RunState.roomIndex); }
void Command_GameEnd() { g_RoomChangeCode = kRoomChangeEndGame; }
void Command_GameRestart() { g_RoomChangeCode = -200; }

// --- motion ---

void Command_MoveSnap(CInstance* instance, float h, float v) {
    // Each axis goes to the nearest multiple of its cell size: x 37 with h 16 is 2.3125 cells,
    // which rounds to 2 and gives 32. A size of zero or less leaves that axis alone.
    float x = instance->x, y = instance->y;
    if (h > 0.0f) x = static_cast<float>(std::nearbyint(static_cast<double>(x) / h) * h);
    if (v > 0.0f) y = static_cast<float>(std::nearbyint(static_cast<double>(y) / v) * v);
    instance->SetPosition(x, y);
}

// Wraps only an instance that is moving outwards, so one that has just been placed beyond an edge
// and is heading in is not thrown back. The scaled sprite size is added to the jump so that it
// enters from out of sight; without a sprite this margin is zero.
void Command_MoveWrap(CInstance* instance, bool horizontal, bool vertical) {
    if (g_pRunRoom == nullptr) return;
    float mx = 0.0f, my = 0.0f;
    InstanceSpriteInfo info{};
    if (Instance_SpriteInfo(instance->sprite_index, &info)) {
        mx = static_cast<float>(info.width) * instance->image_xscale;
        my = static_cast<float>(info.height) * instance->image_yscale;
    }
    const auto w = static_cast<float>(g_pRunRoom->m_Width);
    const auto h = static_cast<float>(g_pRunRoom->m_Height);
    float x = instance->x, y = instance->y;
    if (horizontal) {
        // In a room 640 wide with a margin of 32, x -5 moving left becomes 667, and x 650 moving
        // right becomes -22.
        if (instance->hspeed < 0.0f && x < 0.0f) x = w + x + mx;
        else if (instance->hspeed > 0.0f && x >= w) x = x - w - mx;
    }
    if (vertical) {
        if (instance->vspeed < 0.0f && y < 0.0f) y = h + y + my;
        else if (instance->vspeed > 0.0f && y >= h) y = y - h - my;
    }
    instance->SetPosition(x, y);
}

void Command_MoveTowardsPoint(CInstance* instance, float x, float y, float speed) {
    // The two components set the heading and their length is only the distance to the point, so
    // SetSpeed has to come last to give the wanted speed.
    instance->SetHSpeed(x - instance->x);
    instance->SetVSpeed(y - instance->y);
    instance->SetSpeed(speed);
}

// Advances one unit at a time and keeps the last free place. An instance that is already blocked
// stays where it is, and one that meets nothing travels the full number of steps.
void Command_MoveContact(CInstance* instance, float direction, float maxDistance, bool all) {
    if (!Free(instance, instance->x, instance->y, all)) return;
    float dx, dy;
    StepVector(direction, &dx, &dy);
    const int32_t steps = StepCount(maxDistance);
    for (int32_t i = 1; i <= steps; ++i) {
        const auto nx = static_cast<float>(static_cast<double>(instance->x) + dx);
        const auto ny = static_cast<float>(static_cast<double>(instance->y) + dy);
        if (!Free(instance, nx, ny, all)) break;
        instance->SetPosition(nx, ny);
    }
}

// Moves first and tests afterwards, the reverse of Command_MoveContact. When no free place turns
// up within the limit it returns false and the instance stays at the end of the path, not back at
// its start.
bool Command_MoveOutside(CInstance* instance, float direction, float maxDistance, bool all) {
    bool free = Free(instance, instance->x, instance->y, all);
    if (free) return true;
    float dx, dy;
    StepVector(direction, &dx, &dy);
    const int32_t steps = StepCount(maxDistance);
    for (int32_t i = 1; i <= steps; ++i) {
        instance->SetPosition(static_cast<float>(static_cast<double>(instance->x) + dx),
                              static_cast<float>(static_cast<double>(instance->y) + dy));
        free = Free(instance, instance->x, instance->y, all);
        if (free) break;
    }
    return free;
}

void Command_MoveBounce(CInstance* instance, bool advanced, bool all) {
    bool blocked = false;
    // An instance that is already in contact is put back to its previous place, and the probes
    // below start from there. It also counts as blocked, so the advanced bounce can't conclude
    // that nothing was hit.
    if (!Free(instance, instance->x, instance->y, all)) {
        instance->SetPosition(instance->xprevious, instance->yprevious);
        blocked = true;
    }
    const float x0 = instance->x, y0 = instance->y;
    if (advanced) {
        // The search works in steps of ten degrees, so the heading is rounded first: 47 becomes
        // 50.
        const auto base = static_cast<float>(std::nearbyint(instance->direction / 10.0) * 10.0);
        const float sp = instance->speed;
        // Tests the place one step away at the current speed in the given direction.
        auto probe = [&](float angle) {
            const auto rad = static_cast<float>(angle * 3.1415927410125732 / 180.0);
            const auto px = static_cast<float>(x0 + sp * std::cos(static_cast<double>(rad)));
            const auto py = static_cast<float>(y0 - sp * std::sin(static_cast<double>(rad)));
            return Free(instance, px, py, all);
        };
        float a1 = base;
        // Looks for the first free direction below the heading, then the loop after it does the
        // same above. Offsets run from 10 to 350 degrees; the heading itself is not probed. If
        // nothing is free, the last angle tried is used.
        for (int32_t k = 1; k <= 35; ++k) {
            a1 = base - 10.0f * static_cast<float>(k);
            if (probe(a1)) break;
            blocked = true;
        }
        float b1 = base;
        for (int32_t k = 1; k <= 35; ++k) {
            b1 = base + 10.0f * static_cast<float>(k);
            if (probe(b1)) {
                if (!blocked) return;  // free all round: the motion stays
                break;
            }
            blocked = true;
        }
        // The two free directions bound the obstacle, and the heading is mirrored against the line
        // they suggest. With base 40, a1 -90 and b1 90, as at an upright wall on the right, the
        // result is 0 + 180 - 40 = 140.
        instance->SetDirection(static_cast<float>(static_cast<double>(a1) + b1 + 180.0 - base));
        return;
    }
    const float hs = instance->hspeed, vs = instance->vspeed;
    // Each axis is tried alone to learn which component of the motion is stopped.
    const bool hFree = Free(instance, x0 + hs, y0, all);
    const bool vFree = Free(instance, x0, y0 + vs, all);
    if (!hFree) {
        instance->SetHSpeed(-hs);
        if (!vFree) instance->SetVSpeed(-vs);
    } else if (vFree) {
        // Each axis is free alone but the combined step is not, as when meeting a corner head on,
        // so both components turn round.
        if (!Free(instance, x0 + hs, y0 + vs, all)) {
            instance->SetHSpeed(-hs);
            instance->SetVSpeed(-vs);
        }
    } else {
        instance->SetVSpeed(-vs);
    }
}

// --- queries ---

CInstance* Command_CollisionPoint(CInstance* caller, float x, float y, int32_t target, bool precise, bool notMe) {
    // This query and the three after it differ only in the shape tested; the first match in list
    // order is returned, not the nearest.
    return CollisionQuery(caller, target, notMe, [&](CInstance* i) { return i->CollisionPoint(x, y, precise); });
}
CInstance* Command_CollisionRectangle(CInstance* caller, float x1, float y1, float x2, float y2, int32_t target,
                                      bool precise, bool notMe) {
    return CollisionQuery(caller, target, notMe,
                          [&](CInstance* i) { return i->CollisionRectangle(x1, y1, x2, y2, precise); });
}
CInstance* Command_CollisionEllipse(CInstance* caller, float x1, float y1, float x2, float y2, int32_t target,
                                    bool precise, bool notMe) {
    return CollisionQuery(caller, target, notMe,
                          [&](CInstance* i) { return i->CollisionEllipse(x1, y1, x2, y2, precise); });
}
CInstance* Command_CollisionLine(CInstance* caller, float x1, float y1, float x2, float y2, int32_t target,
                                 bool precise, bool notMe) {
    return CollisionQuery(caller, target, notMe,
                          [&](CInstance* i) { return i->CollisionLine(x1, y1, x2, y2, precise); });
}

CInstance* Command_InstancePosition(float x, float y, int32_t target) {
    return FindInTarget(target, [&](CInstance* i) { return i->CollisionPoint(x, y, true); });
}

// The caller really stands at x,y while the targets are tested, so its position must be put back
// before returning, whether or not something was found. A null caller finds nothing.
CInstance* Command_InstancePlace(CInstance* caller, float x, float y, int32_t target) {
    if (caller == nullptr) return nullptr;
    const float ox = caller->x, oy = caller->y;
    caller->SetPosition(x, y);
    CInstance* found = FindInTarget(target, [&](CInstance* i) { return Collision_Instance(i, caller, true); });
    caller->SetPosition(ox, oy);
    return found;
}

bool Command_PlaceMeeting(CInstance* caller, int32_t target, float x, float y) {
    return Command_InstancePlace(caller, x, y, target) != nullptr;
}

bool Command_PositionMeeting(float x, float y, int32_t target) {
    return Command_InstancePosition(x, y, target) != nullptr;
}

int32_t Command_InstanceNumber(int32_t target) {
    int32_t n = 0;
    // The callback never accepts an instance, so the search runs to the end and serves as a count.
    FindInTarget(target, [&](CInstance*) {
        ++n;
        return false;
    });
    if (target != kTargetAll && target < kFirstInstanceId && Object_Exists(target)) {
        // Instances that changed into the object during this pass and have not joined its lists yet.
        for (int32_t i = 0; i < g_ObjectChangeQueue.count; ++i) {
            CInstance* inst = g_ObjectChangeQueue.items[i];
            // Comparing the listed object with the current one leaves out instances already in the
            // right list, which the pass above has counted. Only changes into exactly this object
            // are added here, not into one derived from it.
            if (Live(inst) && inst->object_index == target && inst->m_pListedObject != inst->m_pObject) ++n;
        }
    }
    return n;
}

namespace {

// Compares squared distances, which rank the same as true ones and need no root. An instance id as
// target gives null, and on a tie the earlier instance is kept.
CInstance* Extreme(float x, float y, int32_t target, bool nearest) {
    if (target >= kFirstInstanceId) return nullptr;
    CInstance* best = nullptr;
    // The furthest search starts below zero so that an instance exactly at the point, at distance
    // 0, can still be chosen.
    float bestDistance = nearest ? INFINITY : -1.0f;
    FindInTarget(target, [&](CInstance* i) {
        const double dx = static_cast<double>(i->x) - x, dy = static_cast<double>(i->y) - y;
        const auto d = static_cast<float>(dx * dx + dy * dy);
        if (nearest ? d < bestDistance : d > bestDistance) {
            bestDistance = d;
            best = i;
        }
        return false;
    });
    return best;
}

// Without a caller or a running room, every place counts as free. The loop stops at the first
// contact, and the caller's position is restored on the single way out after it.
bool PlaceTest(CInstance* caller, float x, float y, bool solidOnly) {
    if (caller == nullptr || g_pRunRoom == nullptr) return true;
    const float ox = caller->x, oy = caller->y;
    caller->SetPosition(x, y);
    bool free = true;
    for (CInstance* i = g_pRunRoom->m_Active.first; i != nullptr && free; i = i->m_pNext) {
        if (i->m_Deactivated || (solidOnly && !i->solid)) continue;
        if (Collision_Instance(i, caller, true)) free = false;
    }
    caller->SetPosition(ox, oy);
    return free;
}

}  // namespace

CInstance* Command_InstanceNearest(float x, float y, int32_t target) { return Extreme(x, y, target, true); }
CInstance* Command_InstanceFurthest(float x, float y, int32_t target) { return Extreme(x, y, target, false); }

bool Command_PlaceEmpty(CInstance* caller, float x, float y) { return PlaceTest(caller, x, y, false); }
bool Command_PlaceFree(CInstance* caller, float x, float y) { return PlaceTest(caller, x, y, true); }

bool Command_IsPlaceFree(CInstance* caller, float x, float y, int32_t target, bool checkAll) {
    // checkAll matters only for the all target; for a particular object or instance, solidity
    // plays no part. A null caller gets true on either path.
    if (target != kTargetAll) return !Command_PlaceMeeting(caller, target, x, y);
    return checkAll ? Command_PlaceEmpty(caller, x, y) : Command_PlaceFree(caller, x, y);
}
