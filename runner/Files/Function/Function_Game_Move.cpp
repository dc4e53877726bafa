// The place tests and moves of the Game family: free and empty places,
// random, snapped, contact and wrapped moves, bounces, motion, distances to
// the bounding box, and paths. Self is the instance that calls; every move
// goes through the run loop's commands and the instance record.

#include "Files/Function/Function_Game_Move.h"

#include <cmath>

#include "Files/Code/Code_Arguments.h"
#include "Files/Code/Code_Services.h"
#include "Files/Function/Function_Builtin.h"
#include "Files/Instance/Instance_Class.h"
#include "Files/Instance/Instance_Services.h"
#include "Files/Object/Object_Class.h"
#include "Files/Room/Room_Main.h"
#include "Files/Run/Run_Commands.h"
#include "Platform/Random.h"

namespace {

// F_DistanceToObject starts its minimum here, so a gap larger than this is also answered as this
// value.
constexpr float kFarAway = 1000000.0f;  // distance_to_object when nothing counts

float FloatArg(const ScriptValue* args, int32_t n) { return Arg_GetFloat(args, n); }

// Round half to even, as the rounding of positions and counts does everywhere.
double RoundEven(double v) { return std::nearbyint(v); }

// -1 names self, -2 the other instance; anything else is taken as it is.
int32_t Target(int32_t obj, CInstance* self, CInstance* other) {
    // Without a self or other instance the negative number is handed back unchanged. Other
    // negatives, such as the -3 for all, pass through to the command that receives the target.
    if (obj == -1) return self != nullptr ? self->id : obj;
    if (obj == -2) return other != nullptr ? other->id : obj;
    return obj;
}

// Null counts as not live, so callers can pass an `other` or a failed id lookup straight in.
bool Live(const CInstance* i) { return i != nullptr && !i->m_Marked && !i->m_Deactivated; }

// Tells GameMove_Random whether self has a box worth keeping inside the room. The info filled in
// is thrown away; what counts is whether either lookup succeeds, and the mask is asked for when
// the sprite has none.
bool HasSpriteOrMask(const CInstance* self) {
    InstanceSpriteInfo info{};
    return Instance_SpriteInfo(self->sprite_index, &info) || Instance_SpriteInfo(self->mask_index, &info);
}

// The gap of two boxes in whole pixels, in single precision.
float BoxDistance(CInstance* a, CInstance* b) {
    // Both boxes are refreshed before their edges are read below, so the gap belongs to the
    // current positions.
    Instance_UpdateBoundingBox(a);
    Instance_UpdateBoundingBox(b);
    // The gap along one axis is 0 when the ranges overlap or share an edge. Its sign depends on
    // which box comes first, and squaring removes it: 0..10 against 15..20 gives -5. Widening to
    // 64 bits keeps the subtraction of two far apart edges from overflowing.
    const auto gap = [](int32_t lowA, int32_t highA, int32_t lowB, int32_t highB) -> int64_t {
        if (highA < lowB) return int64_t{highA} - lowB;
        if (highB < lowA) return int64_t{lowA} - highB;
        return 0;
    };
    const auto gx = static_cast<float>(gap(a->bbox_left, a->bbox_right, b->bbox_left, b->bbox_right));
    const auto gy = static_cast<float>(gap(a->bbox_top, a->bbox_bottom, b->bbox_top, b->bbox_bottom));
    // Gaps of 3 across and 4 down give 5; when one axis overlaps, the other axis's gap is the
    // whole distance.
    return std::sqrt(gx * gx + gy * gy);
}

GAME_BUILTIN(F_MoveRandom) {
    GAME_NEED_ARGS(2);
    // The script gives the two snaps; the limit of 100 attempts is fixed here and bounds the time
    // spent in a crowded room.
    if (self != nullptr) GameMove_Random(self, Arg_GetInt32(args, 0), Arg_GetInt32(args, 1), 100);
}

GAME_BUILTIN(F_PlaceFree) {
    GAME_NEED_ARGS(2);
    // The conditional binds looser than &&, so a missing self answers 0 and the command is not
    // called.
    ScriptValue_SetReal(result, self != nullptr && Command_PlaceFree(self, FloatArg(args, 0), FloatArg(args, 1)) ? 1 : 0);
}

GAME_BUILTIN(F_PlaceEmpty) {
    GAME_NEED_ARGS(2);
    ScriptValue_SetReal(result, self != nullptr && Command_PlaceEmpty(self, FloatArg(args, 0), FloatArg(args, 1)) ? 1 : 0);
}

GAME_BUILTIN(F_PlaceMeeting) {
    GAME_NEED_ARGS(3);
    // Resolved before self is checked, which works because Target accepts null for both instances.
    const int32_t target = Target(Arg_GetInt32(args, 2), self, other);
    ScriptValue_SetReal(result,
                        self != nullptr && Command_PlaceMeeting(self, target, FloatArg(args, 0), FloatArg(args, 1)) ? 1 : 0);
}

GAME_BUILTIN(F_PlaceSnapped) {
    GAME_NEED_ARGS(2);
    if (self == nullptr) return;
    const double hsnap = Arg_GetReal(args, 0), vsnap = Arg_GetReal(args, 1);
    // An axis with a snap of 0 or less counts as on the grid, which also avoids dividing by zero.
    // Otherwise the distance to the nearest multiple must stay below 0.001: with snap 16, 48.0005
    // is on the grid, while 40 is compared with 32 (2.5 rounds to the even 2) and is off.
    const auto off = [](double v, double snap) { return snap > 0 && std::fabs(v - RoundEven(v / snap) * snap) >= 0.001; };
    ScriptValue_SetReal(result, off(self->x, hsnap) || off(self->y, vsnap) ? 0 : 1);
}

GAME_BUILTIN(F_MoveSnap) {
    GAME_NEED_ARGS(2);
    if (self != nullptr) Command_MoveSnap(self, FloatArg(args, 0), FloatArg(args, 1));
}

GAME_BUILTIN(F_MoveContact) {
    GAME_NEED_ARGS(1);
    if (self == nullptr) return;
    const float direction = FloatArg(args, 0);
    // The starting spot picks the direction of work: from a free place self moves up to contact,
    // from an occupied one it moves out. The last two arguments are fixed, where the two-argument
    // forms below take the distance from the script.
    if (Command_PlaceFree(self, self->x, self->y)) Command_MoveContact(self, direction, -1.0f, false);
    else Command_MoveOutside(self, direction, -1.0f, false);
}

// All is fixed at registration: false for the _solid names, true for the _all names. The same
// holds for the two templates that follow.
template <bool All>
GAME_BUILTIN(F_MoveContactOf) {
    GAME_NEED_ARGS(2);
    if (self != nullptr) Command_MoveContact(self, FloatArg(args, 0), FloatArg(args, 1), All);
}

template <bool All>
GAME_BUILTIN(F_MoveOutsideOf) {
    GAME_NEED_ARGS(2);
    if (self != nullptr) Command_MoveOutside(self, FloatArg(args, 0), FloatArg(args, 1), All);
}

template <bool All>
GAME_BUILTIN(F_MoveBounceOf) {
    GAME_NEED_ARGS(1);
    if (self != nullptr) Command_MoveBounce(self, Arg_GetBool(args, 0), All);
}

GAME_BUILTIN(F_MoveWrap) {
    GAME_NEED_ARGS(3);
    // The room gives the sizes to wrap around, so without one self stays where it is.
    if (self == nullptr || g_pRunRoom == nullptr) return;
    const bool horizontal = Arg_GetBool(args, 0), vertical = Arg_GetBool(args, 1);
    const float margin = FloatArg(args, 2);
    // Shifts by the room size plus a margin on both sides. With size 640 and margin 10, -11
    // becomes 649 and 651 becomes -9, while -10 and 650 stay. A value raised by the first test
    // ends below size + margin, so the second test does not undo it.
    const auto wrap = [margin](float v, float size) {
        if (v < -margin) v = v + size + 2 * margin;
        if (v > size + margin) v = v - size - 2 * margin;
        return v;
    };
    if (horizontal) self->SetPosition(wrap(self->x, static_cast<float>(g_pRunRoom->m_Width)), self->y);
    // Reads self->x afresh, so the horizontal wrap made just before is kept.
    if (vertical) self->SetPosition(self->x, wrap(self->y, static_cast<float>(g_pRunRoom->m_Height)));
}

GAME_BUILTIN(F_MotionSet) {
    GAME_NEED_ARGS(2);
    if (self == nullptr) return;
    self->SetDirection(FloatArg(args, 0));
    self->SetSpeed(FloatArg(args, 1));
}

GAME_BUILTIN(F_MotionAdd) {
    GAME_NEED_ARGS(2);
    if (self != nullptr) self->AddMotion(FloatArg(args, 0), FloatArg(args, 1));
}

GAME_BUILTIN(F_DistanceToObject) {
    GAME_NEED_ARGS(1);
    if (self == nullptr) return;
    float best = kFarAway;
    // Keeps the smallest box distance. Self is skipped, so asking for self's own object measures
    // to the other instances of it.
    const auto consider = [&](CInstance* candidate) {
        if (candidate != self && Live(candidate)) best = std::fmin(best, BoxDistance(candidate, self));
    };
    const int32_t obj = Arg_GetInt32(args, 0);
    if (obj == -2) {
        consider(other);
    } else if (obj == kTargetAll) {
        if (g_pRunRoom != nullptr)
            for (CInstance* i = g_pRunRoom->m_Active.first; i != nullptr; i = i->m_pNext) consider(i);
    } else if (obj >= kFirstInstanceId) {
        // Instance ids are tested before object indexes, since both are non-negative numbers and
        // the range alone tells them apart.
        consider(Instance_FindById(obj));
    } else if (CObject* object = ObjectHash_Find(obj); object != nullptr) {
        // The recursive list also holds instances of descendant objects; an empty entry ends the
        // walk, as in WalkTarget.
        for (auto* node = object->m_InstancesRecursive.first; node != nullptr && node->value != nullptr; node = node->next)
            consider(node->value);
    }
    ScriptValue_SetReal(result, best);
}

GAME_BUILTIN(F_PathStart) {
    GAME_NEED_ARGS(4);
    if (self == nullptr) return;
    // The order differs from the script's: endaction is its third argument but goes last here, and
    // absolute is inverted, so a true absolute passes false.
    self->StartPath(Arg_GetInt32(args, 0), FloatArg(args, 1), 1.0f, 0.0f, !Arg_GetBool(args, 3), Arg_GetInt32(args, 2));
}

GAME_BUILTIN(F_PathEnd) {
    // Ending a path is a start with path index -1. No arguments are read, so there is no count
    // check.
    if (self != nullptr) self->StartPath(-1, 0.0f, 1.0f, 0.0f, false, 0);
}

}  // namespace

void GameMove_Random(CInstance* self, int32_t hsnap, int32_t vsnap, int32_t tries) {
    if (g_pRunRoom == nullptr) return;
    int32_t left = 0, right = g_pRunRoom->m_Width, top = 0, bottom = g_pRunRoom->m_Height;
    if (HasSpriteOrMask(self)) {
        Instance_UpdateBoundingBox(self);
        // The range is for self's origin, not its box, so the offsets from origin to box edges are
        // worked in. With x 100, box 84..115 and room width 640, the origin may range from 16 to
        // 625, which keeps the box inside the room.
        left = static_cast<int32_t>(RoundEven(self->x - self->bbox_left));
        right = static_cast<int32_t>(RoundEven(g_pRunRoom->m_Width + self->x - self->bbox_right));
        top = static_cast<int32_t>(RoundEven(self->y - self->bbox_top));
        bottom = static_cast<int32_t>(RoundEven(g_pRunRoom->m_Height + self->y - self->bbox_bottom));
    }
    // A range of 0 or less leaves one position: its start.
    const auto pick = [](int32_t low, int32_t high) {
        // Drawing over the width and adding low back keeps Random_Int from being given zero or a
        // negative count, as when the box is larger than the room.
        return high - low > 0 ? low + static_cast<int32_t>(Random_Int(high - low)) : low;
    };
    for (int32_t attempt = 0; attempt < tries; ++attempt) {
        // x is drawn before y; swapping them would change the places a given random sequence leads
        // to.
        auto cx = static_cast<float>(pick(left, right)), cy = static_cast<float>(pick(top, bottom));
        // Snapping goes down to a multiple: 100 with snap 32 becomes 96. A snap of 0 or less
        // leaves the axis alone and avoids a division by zero.
        if (hsnap > 0) cx = std::floor(cx / static_cast<float>(hsnap)) * static_cast<float>(hsnap);
        if (vsnap > 0) cy = std::floor(cy / static_cast<float>(vsnap)) * static_cast<float>(vsnap);
        // The test uses the snapped spot, the same one self is then moved to.
        if (Command_PlaceFree(self, cx, cy)) {
            self->SetPosition(cx, cy);
            return;
        }
    }
}

// The number in each entry matches the GAME_NEED_ARGS count of its function, so the two must
// change together.
void Function_GameMove_RegisterPlaces() {
    Code_Function_Add("move_random", F_MoveRandom, 2, false);      // (hsnap, vsnap)
    Code_Function_Add("place_free", F_PlaceFree, 2, false);        // (x, y) -> no solid instance there
    Code_Function_Add("place_empty", F_PlaceEmpty, 2, false);      // (x, y) -> no instance there
    Code_Function_Add("place_meeting", F_PlaceMeeting, 3, false);  // (x, y, obj)
    Code_Function_Add("place_snapped", F_PlaceSnapped, 2, false);  // (hsnap, vsnap) -> on the grid
    Code_Function_Add("move_snap", F_MoveSnap, 2, false);          // (hsnap, vsnap)
}

void Function_GameMove_RegisterMoves() {
    Code_Function_Add("move_contact", F_MoveContact, 1, false);                    // (dir)
    Code_Function_Add("move_contact_solid", F_MoveContactOf<false>, 2, false);     // (dir, maxdist)
    Code_Function_Add("move_contact_all", F_MoveContactOf<true>, 2, false);        // (dir, maxdist)
    Code_Function_Add("move_outside_solid", F_MoveOutsideOf<false>, 2, false);     // (dir, maxdist)
    Code_Function_Add("move_outside_all", F_MoveOutsideOf<true>, 2, false);        // (dir, maxdist)
    // The plain name and the _solid name share one instantiation, so a change to it reaches both.
    Code_Function_Add("move_bounce", F_MoveBounceOf<false>, 1, false);             // (advanced)
    Code_Function_Add("move_bounce_solid", F_MoveBounceOf<false>, 1, false);       // (advanced)
    Code_Function_Add("move_bounce_all", F_MoveBounceOf<true>, 1, false);          // (advanced)
    Code_Function_Add("move_wrap", F_MoveWrap, 3, false);                          // (hor, vert, margin)
    Code_Function_Add("motion_set", F_MotionSet, 2, false);                        // (dir, speed)
    Code_Function_Add("motion_add", F_MotionAdd, 2, false);                        // (dir, speed)
}

void Function_GameMove_RegisterDistancesAndPaths() {
    Code_Function_Add("distance_to_object", F_DistanceToObject, 1, false);  // (obj) -> box distance
    Code_Function_Add("path_start", F_PathStart, 4, false);                 // (path, speed, endaction, absolute)
    Code_Function_Add("path_end", F_PathEnd, 0, false);                     // ()
}
