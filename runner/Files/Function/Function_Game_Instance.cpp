// The instance half of the Game family: collision queries, finding, counting,
// creating, copying, changing and destroying instances, position tests and
// activation.

#include <initializer_list>

#include "Files/Code/Code_Arguments.h"
#include "Files/Function/Function_Builtin.h"
#include "Files/Function/Function_Game.h"
#include "Files/Function/Function_Game_Internal.h"
#include "Files/Instance/Instance_Class.h"
#include "Files/Instance/Instance_Services.h"
#include "Files/Instance/Variable_Access.h"
#include "Files/Object/Event_Class.h"
#include "Files/Object/Event_Perform.h"
#include "Files/Object/Object_Class.h"
#include "Files/Room/Room_Class.h"
#include "Files/Run/Run_Commands.h"
#include "Files/Run/Run_Step.h"

namespace {

// Connects the script functions for instances to the engine's commands: each wrapper reads its
// arguments, calls a command or walks a target's instances, and turns the answer into an id, a
// count or a truth value. Deactivation works in two stages: the functions here set a flag and
// queue the instance, and the run loop moves it between the room's lists later. Until then the
// flag and the list can disagree, so filters test the flag and look through both lists.
// Function_GameInstance_Register ties the script names to the wrappers and must run before scripts
// can use them.
bool LiveInactive(const CInstance* i) { return i != nullptr && !i->m_Marked && i->m_Deactivated; }

// Scripts get noone rather than 0 when nothing was found, since 0 is a valid object index.
void SetInstanceResult(ScriptValue* result, const CInstance* instance) {
    ScriptValue_SetReal(result, instance != nullptr ? instance->id : TARGET_NOONE);
}

// --- collision queries ---

GAME_BUILTIN(F_CollisionPoint) {
    GAME_NEED_ARGS(5);
    SetInstanceResult(result, Command_CollisionPoint(self, Arg_GetFloat(args, 0), Arg_GetFloat(args, 1),
                                                     Arg_GetInt32(args, 2), Arg_GetBool(args, 3), Arg_GetBool(args, 4)));
}

using ShapeQuery = CInstance* (*)(CInstance*, float, float, float, float, int32_t, bool, bool);

// One wrapper for the queries that take two corners. The query is a template argument chosen at
// registration, so a new shape needs only a function with the ShapeQuery signature.
template <ShapeQuery kQuery>
GAME_BUILTIN(F_CollisionShape) {
    GAME_NEED_ARGS(7);
    SetInstanceResult(result, kQuery(self, Arg_GetFloat(args, 0), Arg_GetFloat(args, 1), Arg_GetFloat(args, 2),
                                     Arg_GetFloat(args, 3), Arg_GetInt32(args, 4), Arg_GetBool(args, 5),
                                     Arg_GetBool(args, 6)));
}

GAME_BUILTIN(F_CollisionCircle) {
    GAME_NEED_ARGS(6);
    // A circle is passed on as the ellipse in its bounding square: centre (100, 50) with radius 10
    // gives the corners (90, 40) and (110, 60).
    const float x = Arg_GetFloat(args, 0), y = Arg_GetFloat(args, 1), r = Arg_GetFloat(args, 2);
    SetInstanceResult(result, Command_CollisionEllipse(self, x - r, y - r, x + r, y + r, Arg_GetInt32(args, 3),
                                                       Arg_GetBool(args, 4), Arg_GetBool(args, 5)));
}

// --- finding and counting ---

GAME_BUILTIN(F_InstanceFind) {
    GAME_NEED_ARGS(2);
    const int32_t target = Arg_GetInt32(args, 0), n = Arg_GetInt32(args, 1);
    CInstance* found = nullptr;
    // A negative n skips the walk and gives noone, as does an n at or beyond the number of
    // instances.
    if (n >= 0) {
        // Starts at -1 because it is raised before the comparison, so n = 0 matches the first
        // instance visited.
        int32_t counter = -1;
        WalkTarget(target, [&](CInstance* i) {
            // The callback returns false to go on to the next instance and true once it has the
            // one wanted.
            if (++counter != n) return false;
            found = i;
            return true;
        });
    }
    SetInstanceResult(result, found);
}

GAME_BUILTIN(F_InstanceExists) {
    GAME_NEED_ARGS(1);
    ScriptValue_SetReal(result, Game_InstanceExists(self, other, Arg_GetInt32(args, 0)) ? 1 : 0);
}

GAME_BUILTIN(F_InstanceNumber) {
    GAME_NEED_ARGS(1);
    ScriptValue_SetReal(result, Command_InstanceNumber(Arg_GetInt32(args, 0)));
}

GAME_BUILTIN(F_InstancePosition) {
    GAME_NEED_ARGS(3);
    SetInstanceResult(result, Command_InstancePosition(Arg_GetFloat(args, 0), Arg_GetFloat(args, 1),
                                                       Arg_GetInt32(args, 2)));
}

// Shared by the nearest and furthest searches, which differ only in the command passed as template
// argument.
template <CInstance* (*kExtreme)(float, float, int32_t)>
GAME_BUILTIN(F_InstanceExtreme) {
    GAME_NEED_ARGS(3);
    SetInstanceResult(result, kExtreme(Arg_GetFloat(args, 0), Arg_GetFloat(args, 1), Arg_GetInt32(args, 2)));
}

GAME_BUILTIN(F_InstancePlace) {
    GAME_NEED_ARGS(3);
    // The test is made for the calling instance placed at the given point, so without one the
    // answer is noone.
    if (self == nullptr) {
        SetInstanceResult(result, nullptr);
        return;
    }
    SetInstanceResult(result, Command_InstancePlace(self, Arg_GetFloat(args, 0), Arg_GetFloat(args, 1),
                                                    Arg_GetInt32(args, 2)));
}

// --- creating, copying, changing, destroying ---

GAME_BUILTIN(F_InstanceCreate) {
    GAME_NEED_ARGS(3);
    ScriptValue_SetReal(result, Game_InstanceCreate(Arg_GetFloat(args, 0), Arg_GetFloat(args, 1),
                                                    Arg_GetInt32(args, 2)));
}

GAME_BUILTIN(F_InstanceCopy) {
    GAME_NEED_ARGS(1);
    // Without a calling instance or a running room nothing is made and the result is not set.
    if (self == nullptr || g_pRunRoom == nullptr) return;
    // Adding a normal instance first gives the copy its own id and a place in the room; its fields
    // are then replaced with those of self.
    CInstance* copy = g_pRunRoom->AddInstance(self->x, self->y, self->object_index);
    // Saved here because CopyFrom overwrites the id along with the other fields.
    const int32_t id = copy->id;
    // The copy takes every field of self but keeps its own id (and its place in the id table).
    Instance_RemoveFromIdHash(copy);
    // The copy is out of the id table while its id is wrong. It goes back in only after its own id
    // is restored, or a lookup could confuse it with self.
    copy->CopyFrom(self, true);
    copy->id = id;
    Instance_AddToIdHash(copy);
    // The copied fields replace the ones it was added to the room with, so its place in the depth
    // order has to be worked out again.
    PointerList_AddUnique(&g_DepthResortQueue, copy);
    if (Arg_GetBool(args, 0)) {
        // The copy is both self and other in its Create event. With a false argument the event
        // does not run and m_CreateDone is not set here.
        Event_Perform(copy, copy, EVENT_CREATE, 0);
        copy->m_CreateDone = true;
    }
    ScriptValue_SetReal(result, id);
}

GAME_BUILTIN(F_InstanceChange) {
    GAME_NEED_ARGS(2);
    // The second argument says whether the change should run the events that go with it.
    if (self != nullptr) Command_ChangeInstance(self, Arg_GetInt32(args, 0), Arg_GetBool(args, 1));
}

GAME_BUILTIN(F_InstanceDestroy) { Game_InstanceDestroy(self); }

GAME_BUILTIN(F_InstanceSprite) {
    GAME_NEED_ARGS(1);
    Command_SetSprite(self, Arg_GetInt32(args, 0));
}

// --- positions ---

GAME_BUILTIN(F_PositionEmpty) {
    GAME_NEED_ARGS(2);
    // The opposite of a meeting test against all instances: 1 when none is at the point.
    ScriptValue_SetReal(result, Command_PositionMeeting(Arg_GetFloat(args, 0), Arg_GetFloat(args, 1), TARGET_ALL) ? 0 : 1);
}

GAME_BUILTIN(F_PositionMeeting) {
    GAME_NEED_ARGS(3);
    // The command receives no self or other, so -1 and -2 are turned into instance ids first. When
    // the instance they refer to is missing, the target becomes noone.
    int32_t target = Arg_GetInt32(args, 2);
    if (target == TARGET_SELF) target = self != nullptr ? self->id : TARGET_NOONE;
    else if (target == TARGET_OTHER) target = other != nullptr ? other->id : TARGET_NOONE;
    ScriptValue_SetReal(result, Command_PositionMeeting(Arg_GetFloat(args, 0), Arg_GetFloat(args, 1), target) ? 1 : 0);
}

GAME_BUILTIN(F_PositionDestroy) {
    GAME_NEED_ARGS(2);
    Command_PositionDestroy(Arg_GetFloat(args, 0), Arg_GetFloat(args, 1));
}

GAME_BUILTIN(F_PositionChange) {
    GAME_NEED_ARGS(4);
    Command_PositionChange(Arg_GetFloat(args, 0), Arg_GetFloat(args, 1), Arg_GetInt32(args, 2), Arg_GetBool(args, 3));
}

// --- activation ---
// A change flips the flag and queues the instance; the room moves it between
// its two lists when the run loop applies the queue after the event pass.

void SetActive(CInstance* instance, bool active) {
    // Changes no list, so it may be called several times for one instance before the queue is
    // applied. The instance is queued once and the last flag set is the one that counts.
    instance->m_Deactivated = !active;
    PointerList_AddUnique(&g_ActivationQueue, instance);
}

// Every instance of the room's two lists that passes the filter (collected
// first, so changing flags cannot disturb the walk).
template <typename Filter, typename Fn>
void ForRoomInstances(Filter filter, Fn fn) {
    if (g_pRunRoom == nullptr) return;
    // A temporary list of pointers; it must be released with PointerList_Term after the calls
    // below.
    PointerList<CInstance> found{};
    // Both lists are searched because an instance whose flag changed earlier in this step is still
    // in its old list. The filter decides by flag, not by the list it was found in.
    for (InstanceList* list : {&g_pRunRoom->m_Active, &g_pRunRoom->m_Deactive})
        for (CInstance* i = list->first; i != nullptr; i = i->m_pNext)
            if (filter(i)) PointerList_AddUnique(&found, i);
    for (int32_t k = 0; k < found.count; ++k) fn(found.items[k]);
    PointerList_Term(&found);
}

// True for the object itself and for those that inherit from it. An instance without an object
// pointer can match only by its own index.
bool OfObject(const CInstance* i, int32_t object) {
    return i->object_index == object || (i->m_pObject != nullptr && i->m_pObject->IsDescendantOf(object));
}

// Whether the instance lies outside the region: its bounding box when it has a
// sprite or a mask, else its origin.
struct Region {
    // Left, top, right and bottom edges in room coordinates, worked out by ReadRegion.
    float x1, y1, x2, y2;
};
bool Outside(CInstance* i, const Region& r) {
    InstanceSpriteInfo info{};
    // The mask is asked only when the sprite index gives no sprite information.
    if (Instance_SpriteInfo(i->sprite_index, &info) || Instance_SpriteInfo(i->mask_index, &info)) {
        // The stored box may be from before the instance last moved, so it is refreshed before its
        // edges are compared.
        Instance_UpdateBoundingBox(i);
        // An instance is outside only when its box lies wholly beyond one edge. Overlapping or
        // just touching counts as inside: with x2 = 100, a box whose left edge is 100 is not
        // outside.
        return r.x1 > static_cast<float>(i->bbox_right) || static_cast<float>(i->bbox_left) > r.x2 ||
               r.y1 > static_cast<float>(i->bbox_bottom) || static_cast<float>(i->bbox_top) > r.y2;
    }
    return r.x1 > i->x || i->x > r.x2 || r.y1 > i->y || i->y > r.y2;
}

Region ReadRegion(ScriptValue* args) {
    const float left = Arg_GetFloat(args, 0), top = Arg_GetFloat(args, 1);
    // Scripts give a width and height, not a second corner: left 10 and width 100 make x2 = 110.
    return {left, top, left + Arg_GetFloat(args, 2), top + Arg_GetFloat(args, 3)};
}

// A target's own instance for -1 and -2, else null.
CInstance* SelfOrOther(int32_t target, CInstance* self, CInstance* other) {
    // The result can be null for -1 and -2 too, when the call has no self or other, so callers
    // have to allow for that.
    return target == TARGET_SELF ? self : (target == TARGET_OTHER ? other : nullptr);
}

// Undoes the deactivation of the caller for the notme argument. A destroyed instance is left
// alone.
void ActivateSelfAgain(CInstance* self) {
    if (self != nullptr && !self->m_Marked && self->m_Deactivated) SetActive(self, true);
}

GAME_BUILTIN(F_InstanceDeactivateAll) {
    GAME_NEED_ARGS(1);
    // Self is deactivated with the rest and then switched back on if asked. Since this only flips
    // the flag twice, self stays in the list it was in.
    ForRoomInstances(Game_IsLive, [](CInstance* i) { SetActive(i, false); });
    if (Arg_GetBool(args, 0)) ActivateSelfAgain(self);
}

// Serves both instance_activate_object and instance_deactivate_object; kActivate is the flag value
// to set and also selects which instances qualify.
template <bool kActivate>
GAME_BUILTIN(F_InstanceActivationObject) {
    GAME_NEED_ARGS(1);
    const int32_t target = Arg_GetInt32(args, 0);
    // Self and other are handled first because they name one instance directly and need no search
    // of the room. A destroyed instance is never activated again.
    if (target == TARGET_SELF || target == TARGET_OTHER) {
        CInstance* i = SelfOrOther(target, self, other);
        if (i != nullptr && (!kActivate || !i->m_Marked)) SetActive(i, kActivate);
        return;
    }
    // Picks only instances whose flag would really change: inactive ones when activating, live
    // active ones when deactivating. The others are not queued.
    auto candidate = [](const CInstance* i) { return kActivate ? LiveInactive(i) : Game_IsLive(i); };
    if (target == TARGET_ALL) {
        ForRoomInstances(candidate, [](CInstance* i) { SetActive(i, kActivate); });
    } else if (target >= TARGET_INSTANCE_FIRST) {
        // An id names a single instance, so the id table is used instead of a search through the
        // room.
        CInstance* i = Instance_FindById(target);
        if (candidate(i)) SetActive(i, kActivate);
    } else if (target >= 0 && ObjectHash_Find(target) != nullptr) {
        // Reached only for an object that exists; an unknown index changes nothing. Instances of
        // descendant objects are included.
        ForRoomInstances([&](const CInstance* i) { return candidate(i) && OfObject(i, target); },
                         [](CInstance* i) { SetActive(i, kActivate); });
    }
}

GAME_BUILTIN(F_InstanceDeactivateRegion) {
    GAME_NEED_ARGS(6);
    const Region region = ReadRegion(args);
    const bool inside = Arg_GetBool(args, 4);
    ForRoomInstances(Game_IsLive, [&](CInstance* i) {
        // The comparison covers both meanings of the argument. With inside true, an instance in
        // the region gives false != true and is deactivated; with inside false, one outside gives
        // true != false and is deactivated.
        if (Outside(i, region) != inside) SetActive(i, false);
    });
    // Comes after the pass over the region, which may have switched self off.
    if (Arg_GetBool(args, 5)) ActivateSelfAgain(self);
}

GAME_BUILTIN(F_InstanceActivateAll) {
    // Destroyed instances are skipped, so this cannot bring one back.
    ForRoomInstances(LiveInactive, [](CInstance* i) { SetActive(i, true); });
}

GAME_BUILTIN(F_InstanceActivateRegion) {
    GAME_NEED_ARGS(5);
    const Region region = ReadRegion(args);
    const bool inside = Arg_GetBool(args, 4);
    // Same test as in the region deactivation, applied to inactive instances. There is no notme
    // argument here.
    ForRoomInstances(LiveInactive, [&](CInstance* i) {
        if (Outside(i, region) != inside) SetActive(i, true);
    });
}

}  // namespace

// Scripts get -1 on failure here, not the noone value the queries give.
int32_t Game_InstanceCreate(float x, float y, int32_t object) {
    CInstance* made = Command_CreateInstance(object, x, y);
    return made != nullptr ? made->id : -1;
}

void Game_InstanceDestroy(CInstance* instance) { Command_DestroyInstance(instance); }

// Self and other are answered by looking at the instance itself, all and ids by a walk, and
// objects by a walk followed by the activation queue.
bool Game_InstanceExists(CInstance* self, CInstance* other, int32_t target) {
    if (target == TARGET_SELF || target == TARGET_OTHER) return Game_IsLive(SelfOrOther(target, self, other));
    if (target == TARGET_ALL || target >= TARGET_INSTANCE_FIRST) {
        bool found = false;
        // The assignment in the return is intended: it records the find and returns true in one
        // go.
        WalkTarget(target, [&](CInstance*) { return found = true; });
        return found;
    }
    // Negative targets other than self, other and all, such as noone, never exist.
    if (target < 0) return false;
    bool found = false;
    WalkTarget(target, [&](CInstance*) { return found = true; });
    if (found) return true;
    // Activated during this pass, not yet back in its object's list.
    for (int32_t k = 0; k < g_ActivationQueue.count; ++k) {
        const CInstance* i = g_ActivationQueue.items[k];
        if (Game_IsLive(i) && OfObject(i, target)) return true;
    }
    return false;
}

// The number after each function is its argument count and must match the GAME_NEED_ARGS in the
// wrapper, where there is one. Keep the order of the entries, since the family is registered in a
// fixed order.
void Function_GameInstance_Register() {
    Code_Function_Add("collision_point", F_CollisionPoint, 5, false);        // (x, y, obj, prec, notme) -> id
    // The template argument selects the query, so rectangle, ellipse and line each get their own
    // instance of the same wrapper.
    Code_Function_Add("collision_rectangle", F_CollisionShape<Command_CollisionRectangle>, 7, false);  // (x1..y2, ...)
    Code_Function_Add("collision_circle", F_CollisionCircle, 6, false);      // (xc, yc, r, obj, prec, notme) -> id
    Code_Function_Add("collision_ellipse", F_CollisionShape<Command_CollisionEllipse>, 7, false);      // (x1..y2, ...)
    Code_Function_Add("collision_line", F_CollisionShape<Command_CollisionLine>, 7, false);            // (x1..y2, ...)
    Code_Function_Add("instance_find", F_InstanceFind, 2, false);            // (obj, n) -> id
    Code_Function_Add("instance_exists", F_InstanceExists, 1, false);        // (obj) -> bool
    Code_Function_Add("instance_number", F_InstanceNumber, 1, false);        // (obj) -> count
    Code_Function_Add("instance_position", F_InstancePosition, 3, false);    // (x, y, obj) -> id
    Code_Function_Add("instance_nearest", F_InstanceExtreme<Command_InstanceNearest>, 3, false);    // (x, y, obj) -> id
    Code_Function_Add("instance_furthest", F_InstanceExtreme<Command_InstanceFurthest>, 3, false);  // (x, y, obj) -> id
    Code_Function_Add("instance_place", F_InstancePlace, 3, false);          // (x, y, obj) -> id
    Code_Function_Add("instance_create", F_InstanceCreate, 3, false);        // (x, y, obj) -> id, -1
    Code_Function_Add("instance_copy", F_InstanceCopy, 1, false);            // (performevent) -> id
    Code_Function_Add("instance_change", F_InstanceChange, 2, false);        // (obj, performevents)
    Code_Function_Add("instance_destroy", F_InstanceDestroy, 0, false);      // ()
    Code_Function_Add("instance_sprite", F_InstanceSprite, 1, false);        // (sprite)
    Code_Function_Add("position_empty", F_PositionEmpty, 2, false);          // (x, y) -> bool
    Code_Function_Add("position_meeting", F_PositionMeeting, 3, false);      // (x, y, obj) -> bool
    Code_Function_Add("position_destroy", F_PositionDestroy, 2, false);      // (x, y)
    Code_Function_Add("position_change", F_PositionChange, 4, false);        // (x, y, obj, performevents)
    Code_Function_Add("instance_deactivate_all", F_InstanceDeactivateAll, 1, false);             // (notme)
    // False deactivates and true activates; swapping the two would still compile.
    Code_Function_Add("instance_deactivate_object", F_InstanceActivationObject<false>, 1, false);  // (obj)
    Code_Function_Add("instance_deactivate_region", F_InstanceDeactivateRegion, 6, false);  // (l, t, w, h, in, notme)
    Code_Function_Add("instance_activate_all", F_InstanceActivateAll, 0, false);                 // ()
    Code_Function_Add("instance_activate_object", F_InstanceActivationObject<true>, 1, false);   // (obj)
    Code_Function_Add("instance_activate_region", F_InstanceActivateRegion, 5, false);      // (l, t, w, h, inside)
}
