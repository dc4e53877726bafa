// The Physics family's 44 particle rows: single particles, groups made from
// the pending definition and its shape, their data into buffers, drawing, and
// the particle system's settings. Every row needs the current room's world;
// without one each reports its own text and answers its default.
//
// Ids, indices, colours, categories and counts are rounded to the nearest
// integer; flag words are truncated toward zero; positions and lengths are
// multiplied by the world's scale and results divided by it; angles are
// degrees (a group's angle is negated on the way in, as the room's y points
// down, and handed back as the library keeps it).

#include <climits>
#include <cmath>

#include "Files/Buffer/Buffer_Table.h"
#include "Files/Code/Code_Arguments.h"
#include "Files/Code/Code_Error.h"
#include "Files/Code/Code_Numbers.h"
#include "Files/Function/Function_Builtin.h"
#include "Files/Physics/Function_Physics.h"
#include "Files/Physics/Physics_Arguments.h"
#include "Files/Physics/Physics_Check.h"
#include "Files/Physics/Physics_Particle.h"
#include "Files/Physics/Physics_ParticleOutput.h"
#include "Files/Physics/Physics_World.h"
#include "Files/Support/Support_DsList.h"
#include "Files/Support/Support_DsTables.h"

namespace {

// Handlers first look up the current room's particle system, then turn script arguments into
// metres, radians and integers, act on the system, and convert what they read back into script
// units. Group building is spread over several script calls that share system->pending: begin
// fills the definition, a shape call and added points fill its shape, and end creates the group.
// This macro joins adjacent string literals, so who must be a literal and not a variable.
#define NO_WORLD(who) who "() The current room does not have a physics world representation"

// --- arguments ---

// A flag word: truncated toward zero, its low 32 bits.
uint32_t FlagWord(const ScriptValue* args, int32_t argc, int32_t n) {
    // Going through 64 bits keeps the top flag bit: 2147483648 does not fit an int32 but becomes
    // 0x80000000 here, and -1 becomes 0xFFFFFFFF.
    return static_cast<uint32_t>(Number_TruncateToInt64(PhysicsArg_Real(args, argc, n)));
}

// These short macros expect args and argc under exactly those names, as in a handler's parameters.
// An argument the script left out reads as 0.
#define F(n) PhysicsArg_Single(args, argc, n)
#define I(n) PhysicsArg_Rounded(args, argc, n)
#define W(n) FlagWord(args, argc, n)
// A length or position in pixels as metres.
#define M(n) static_cast<float>(PhysicsArg_Real(args, argc, n) * static_cast<double>(world->scale))

// Colour bytes of a script colour 0x00BBGGRR and an alpha 0 to 1.
PhysicsParticleColour ColourOf(int32_t colour, double alpha) {
    // Red sits in the lowest byte, so 0x00FF8040 yields 64, 128 and 255 in that order. Working
    // unsigned keeps the shifts free of sign bits.
    const auto c = static_cast<uint32_t>(colour);
    // Alpha is truncated, not rounded: 0.5 gives 127.5 and so 127, while 1.0 gives 255. Nothing
    // clamps it, and only the low 8 bits are kept below, so 2.0 gives 510 and ends as 254.
    const auto a = static_cast<uint32_t>(Number_TruncateToInt64(alpha * 255.0));
    return PhysicsParticleColour{static_cast<uint8_t>(c & 255), static_cast<uint8_t>((c >> 8) & 255),
                                 static_cast<uint8_t>((c >> 16) & 255), static_cast<uint8_t>(a & 255)};
}

// The current room's world, or null after the report.
PhysicsWorld* WorldOr(const char* report) {
    // The lookup is repeated on every call and nothing is cached here, so a handler works on the
    // room that is current when the script calls it.
    PhysicsWorld* world = Physics_CurrentWorld();
    if (world == nullptr) Error_Report(report, false);
    return world;
}

// Hands back two things: the system as the result and the world through the out parameter, because
// callers also need the world's scale. The parameter is written even on failure, so it is null
// after the report.
PhysicsParticleSystem* SystemOr(const char* report, PhysicsWorld** world) {
    *world = WorldOr(report);
    // PhysicsParticles_Of is reached only with a world in hand.
    return *world != nullptr ? PhysicsParticles_Of(*world) : nullptr;
}

// Declares world and system in the handler's own scope and returns from the handler if there is no
// system. It is therefore not wrapped in a block, can appear once per function, and must stand
// before any use of M, which reads world. A handler with a default answer must set it first,
// because the return skips everything after. The cast to void quiets the unused warning where only
// system is needed.
#define SYSTEM_OR(who)                                                  \
    PhysicsWorld* world = nullptr;                                      \
    PhysicsParticleSystem* system = SystemOr(NO_WORLD(who), &world);    \
    if (system == nullptr) return;                                      \
    (void)world

// The buffer of an id, or null after the report.
IBuffer* BufferOr(int32_t id) {
    // The report differs from the missing world's, so callers look for the world first and for the
    // buffer second.
    IBuffer* buffer = Buffer_Get(id);
    if (buffer == nullptr) Error_Report("Illegal Buffer Index", false);
    return buffer;
}

// --- particles ---

GAME_BUILTIN(F_Create) {
    // The default goes in before SYSTEM_OR, whose early return would otherwise leave the result
    // unset by this handler.
    ScriptValue_SetReal(result, -1.0);
    SYSTEM_OR("physics_particle_create");
    // Velocities are scaled like positions: with a scale of 0.1, a speed of 50 pixels per second
    // is passed on as 5 metres per second.
    ScriptValue_SetReal(result, PhysicsParticles_Create(system, W(0), b2Vec2(M(1), M(2)), b2Vec2(M(3), M(4)),
                                            ColourOf(I(5), PhysicsArg_Real(args, argc, 6)), I(7)));
}

GAME_BUILTIN(F_Delete) {
    SYSTEM_OR("physics_particle_delete");
    PhysicsParticles_DestroyParticle(system, I(0));
}

// Destroys the particles inside the shape placed at (x, y) metres.
void DeleteIn(PhysicsParticleSystem* system, const PhysicsParticleShape& shape, float x, float y) {
    // A NaN or infinite position deletes nothing and reports nothing.
    if (!Physics_IsFinite(b2Vec2(x, y))) return;
    // The rotation is always zero, so a region box stays aligned with the axes.
    PhysicsParticles_DestroyInShape(system, shape, b2Transform(b2Vec2(x, y), b2Rot(0.0f)));
}

GAME_BUILTIN(F_DeleteCircle) {
    SYSTEM_OR("physics_particle_delete_region_circle");
    PhysicsParticleShape shape;
    // With a scale of 0.1, the arguments (100, 50, 20) give a circle of radius 2 centred on (10,
    // 5).
    PhysicsParticleShape_SetCircle(&shape, M(2));
    DeleteIn(system, shape, M(0), M(1));
}

GAME_BUILTIN(F_DeleteBox) {
    SYSTEM_OR("physics_particle_delete_region_box");
    PhysicsParticleShape shape;
    // Arguments 2 and 3 are half extents, so a box given 10 and 5 covers 20 by 10 pixels. They are
    // passed on as they are, whereas F_GroupBox replaces a zero.
    PhysicsParticleShape_SetBox(&shape, M(2), M(3));
    DeleteIn(system, shape, M(0), M(1));
}

GAME_BUILTIN(F_DeletePoly) {
    SYSTEM_OR("physics_particle_delete_region_poly");
    const CDS_List* list = DsList_Get(I(0));
    // An unknown list id is reported, while an empty list below simply deletes nothing.
    if (list == nullptr) return Error_Report("Data structure with index does not exist.", false);
    if (list->Empty()) return;
    PhysicsParticleShape shape;
    PhysicsParticleShape_SetPolygon(&shape);
    // The list holds x and y in turn. Testing i + 1 drops an unpaired last entry: 7 entries give 3
    // points.
    for (int32_t i = 0; i + 1 < list->GetCount(); i += 2) {
        const double x = Arg_GetReal(list->GetItem(i), 0), y = Arg_GetReal(list->GetItem(i + 1), 0);
        // Once a point is refused the remaining ones are skipped, but the points already taken
        // still form the region.
        if (!PhysicsParticleShape_AddPoint(&shape, b2Vec2(Number_ToSingle(x * world->scale),
                                                          Number_ToSingle(y * world->scale))))
            break;
    }
    // Must come after the last point and before the shape is used.
    PhysicsParticleShape_Finish(&shape);
    // The points are already room positions in metres, so the shape is placed at the origin. Any
    // other offset would shift the region.
    DeleteIn(system, shape, 0.0f, 0.0f);
}

GAME_BUILTIN(F_SetFlags) {
    SYSTEM_OR("physics_particle_set_flags");
    const int32_t index = I(0);
    // The new word replaces the old flags rather than adding to them. An index outside 0 to count
    // - 1 is ignored without a report.
    if (index >= 0 && index < PhysicsParticles_Count(system)) system->flags[index] = W(1);
}

GAME_BUILTIN(F_SetCategoryFlags) {
    SYSTEM_OR("physics_particle_set_category_flags");
    // Category 0 is a wildcard here: the loop then changes all particles, not just those whose own
    // category is 0.
    const int32_t category = I(0);
    const uint32_t flags = W(1);
    for (int32_t i = 0; i < PhysicsParticles_Count(system); ++i)
        if (category == 0 || system->category[i] == category) system->flags[i] = flags;
}

GAME_BUILTIN(F_Count) {
    ScriptValue_SetReal(result, -1.0);
    SYSTEM_OR("physics_particle_count");
    // A world without particles answers 0, which a script can tell apart from the -1 of a missing
    // world.
    ScriptValue_SetReal(result, PhysicsParticles_Count(system));
}

// --- data ---

constexpr int32_t kToTheEnd = INT32_MIN;

// Shared by the three data rows. The particles run from first up to but not including last. The
// flags are read from the argument right after the buffer. With group set, first and last are
// ignored and taken from the group whose id is argument 0. The result is -1 on every path,
// including after a successful write.
void WriteData(ScriptValue* result, const char* report, const ScriptValue* args, int32_t argc, int32_t bufferArg,
               int32_t first, int32_t last, bool group) {
    ScriptValue_SetReal(result, -1.0);
    PhysicsWorld* world = nullptr;
    PhysicsParticleSystem* system = SystemOr(report, &world);
    if (system == nullptr) return;
    IBuffer* buffer = BufferOr(I(bufferArg));
    if (buffer == nullptr) return;
    if (group) {
        // A group id that finds nothing ends the call without a report, unlike a wrong buffer id.
        const PhysicsParticleGroup* g = PhysicsParticles_Group(system, I(0));
        if (g == nullptr) return;
        first = g->first, last = g->last;
    }
    // The count can only be resolved here, since the caller has no system yet. That is why
    // F_GetData passes a marker instead of a number.
    if (last == kToTheEnd) last = PhysicsParticles_Count(system);
    PhysicsParticles_WriteData(system, PhysicsWorld_InverseScale(world), buffer,
                               Number_TruncateToInt32(PhysicsArg_Real(args, argc, bufferArg + 1)), first, last);
}

GAME_BUILTIN(F_GetData) { WriteData(result, NO_WORLD("physics_particle_data"), args, argc, 0, 0, kToTheEnd, false); }

GAME_BUILTIN(F_GetDataParticle) {
    // Index 5 gives the range 5 to 6, which is one particle. At INT32_MAX adding 1 would overflow,
    // so the range is left empty. The end can never equal kToTheEnd, because the smallest index
    // plus 1 is still above INT32_MIN.
    const int32_t index = I(0);
    WriteData(result, NO_WORLD("physics_particle_get_data_particle"), args, argc, 1, index,
              index < INT32_MAX ? index + 1 : index, false);
}

GAME_BUILTIN(F_GroupGetData) {
    WriteData(result, NO_WORLD("physics_particle_group_get_data"), args, argc, 1, 0, 0, true);
}

// --- the pending group ---

GAME_BUILTIN(F_GroupBegin) {
    SYSTEM_OR("physics_particle_group_begin");
    // Nothing is created yet: the values wait in the system until F_GroupEnd. The pending shape is
    // not touched here; it comes from the circle, box or polygon call.
    PhysicsParticleGroupDef& d = system->pending;
    d.flags = W(0);
    d.groupFlags = W(1);
    d.position = b2Vec2(M(2), M(3));
    // A script angle of 90 is stored as about -1.571 radians. The angular velocity below is
    // converted the same way but keeps its sign.
    d.angle = -(F(4) * kPhysicsPi / 180.0f);
    d.linearVelocity = b2Vec2(M(5), M(6));
    d.angularVelocity = F(7) * kPhysicsPi / 180.0f;
    d.colour = ColourOf(I(8), PhysicsArg_Real(args, argc, 9));
    d.strength = F(10);
    // Scripts have no argument for this, so each group begun here gets it.
    d.destroyAutomatically = true;
    d.category = I(11);
}

GAME_BUILTIN(F_GroupCircle) {
    SYSTEM_OR("physics_particle_group_circle");
    PhysicsParticleShape_SetCircle(&system->pending.shape, M(0));
}

GAME_BUILTIN(F_GroupBox) {
    SYSTEM_OR("physics_particle_group_box");
    // A zero half extent counts as one pixel.
    const double hx = PhysicsArg_Real(args, argc, 0), hy = PhysicsArg_Real(args, argc, 1);
    // With a scale of 0.1, a half width of 0 becomes 0.1 metres and a half width of 8 becomes 0.8.
    PhysicsParticleShape_SetBox(&system->pending.shape, Number_ToSingle((hx != 0.0 ? hx : 1.0) * world->scale),
                                Number_ToSingle((hy != 0.0 ? hy : 1.0) * world->scale));
}

GAME_BUILTIN(F_GroupPolygon) {
    SYSTEM_OR("physics_particle_group_polygon");
    // Run this before F_GroupAddPoint, which adds to whatever shape is pending and does not choose
    // the kind itself.
    PhysicsParticleShape_SetPolygon(&system->pending.shape);
}

GAME_BUILTIN(F_GroupAddPoint) {
    SYSTEM_OR("physics_particle_group_add_point");
    // The outcome of adding is not passed on, so a script gets no sign of a refused point.
    PhysicsParticleShape_AddPoint(&system->pending.shape, b2Vec2(M(0), M(1)));
}

GAME_BUILTIN(F_GroupEnd) {
    ScriptValue_SetReal(result, -1.0);
    SYSTEM_OR("physics_particle_group_end");
    // The answer is whatever PhysicsParticles_CreateGroup returns, and it replaces the -1 set
    // above.
    ScriptValue_SetReal(result, PhysicsParticles_CreateGroup(system));
}

// --- groups ---

GAME_BUILTIN(F_GroupJoin) {
    SYSTEM_OR("physics_particle_group_join");
    PhysicsParticles_JoinGroups(system, I(0), I(1));
}

GAME_BUILTIN(F_GroupDelete) {
    SYSTEM_OR("physics_particle_group_delete");
    PhysicsParticles_DeleteGroup(system, I(0));
}

GAME_BUILTIN(F_SetGroupFlags) {
    SYSTEM_OR("physics_particle_set_group_flags");
    // Replaces the whole flag word. An id without a group is ignored.
    if (PhysicsParticleGroup* g = PhysicsParticles_Group(system, I(0))) g->groupFlags = W(1);
}

// What a group getter reads, in script units.
enum class GroupValue { Count, Mass, Inertia, CentreX, CentreY, VelX, VelY, AngVel, X, Y, Angle, Flags };

// Answers in two stages: values stored in the group return from the first switch, and the rest
// need the statistics. A new GroupValue belongs in the switch that matches its source; one left
// out of both answers 0. The group must not be null, which F_GroupGet checks.
double GroupRead(const PhysicsWorld* world, const PhysicsParticleSystem* s, const PhysicsParticleGroup* g,
                 GroupValue what) {
    // Turns metres back into pixels: at a scale of 0.1 the factor is 10, so 2.5 metres read as 25.
    // Mass and inertia are returned without it.
    const float k = PhysicsWorld_InverseScale(world);
    constexpr float kDegrees = 180.0f / kPhysicsPi;
    switch (what) {
    case GroupValue::Count: return PhysicsParticles_GroupCount(g);
    case GroupValue::X: return g->position.x * k;
    case GroupValue::Y: return g->position.y * k;
    // The sign is not flipped back, so this angle runs opposite to the one given to F_GroupBegin.
    case GroupValue::Angle: return g->angle * kDegrees;
    case GroupValue::Flags: return g->groupFlags;
    default: break;
    }
    // Reached only for the values that need it, so reading a count, position, angle or flags skips
    // this call.
    const PhysicsParticleGroupStats stats = PhysicsParticles_GroupStats(s, g);
    switch (what) {
    case GroupValue::Mass: return stats.mass;
    case GroupValue::Inertia: return stats.inertia;
    case GroupValue::CentreX: return stats.centre.x * k;
    case GroupValue::CentreY: return stats.centre.y * k;
    case GroupValue::VelX: return stats.linearVelocity.x * k;
    case GroupValue::VelY: return stats.linearVelocity.y * k;
    case GroupValue::AngVel: return stats.angularVelocity * kDegrees;
    default: return 0.0;
    }
}

// Pairs a missing-world text with the value to read, so one template can serve all the group
// getters.
struct GroupGetter {
    const char* report;
    GroupValue what;
};

// The order is a contract: the registration table picks rows by number, as in F_GroupGet<3> for
// the centre's x. Inserting a row in the middle would silently make later getters read the wrong
// value, so add new ones at the end.
constexpr GroupGetter kGroupGetters[] = {
    {NO_WORLD("physics_particle_group_count"), GroupValue::Count},
    {NO_WORLD("physics_particle_group_get_mass"), GroupValue::Mass},
    {NO_WORLD("physics_particle_group_get_inertia"), GroupValue::Inertia},
    {NO_WORLD("physics_particle_group_get_centre_x"), GroupValue::CentreX},
    {NO_WORLD("physics_particle_group_get_centre_y"), GroupValue::CentreY},
    {NO_WORLD("physics_particle_group_get_vel_x"), GroupValue::VelX},
    {NO_WORLD("physics_particle_group_get_vel_y"), GroupValue::VelY},
    {NO_WORLD("physics_particle_group_get_ang_vel"), GroupValue::AngVel},
    {NO_WORLD("physics_particle_group_get_x"), GroupValue::X},
    {NO_WORLD("physics_particle_group_get_y"), GroupValue::Y},
    {NO_WORLD("physics_particle_group_get_angle"), GroupValue::Angle},
    {NO_WORLD("physics_particle_get_group_flags"), GroupValue::Flags},
};

// -1 without a world, 0 for a free or out-of-range slot.
template <size_t N>
GAME_BUILTIN(F_GroupGet) {
    ScriptValue_SetReal(result, -1.0);
    PhysicsWorld* world = nullptr;
    // Written out instead of SYSTEM_OR because the text comes from the table, not from a literal.
    // N is fixed at compile time, so each row gets its own function with the plain handler
    // signature.
    PhysicsParticleSystem* system = SystemOr(kGroupGetters[N].report, &world);
    if (system == nullptr) return;
    const PhysicsParticleGroup* g = PhysicsParticles_Group(system, I(0));
    ScriptValue_SetReal(result, g != nullptr ? GroupRead(world, system, g, kGroupGetters[N].what) : 0.0);
}

// --- the system's settings ---

GAME_BUILTIN(F_GetMaxCount) {
    ScriptValue_SetReal(result, -1.0);
    // The text leaves out the "get_" of the registered name, as do the other settings getters
    // below, so a search for the registered name will not find it.
    SYSTEM_OR("physics_particle_max_count");
    ScriptValue_SetReal(result, system->maxCount);
}
GAME_BUILTIN(F_GetRadius) {
    ScriptValue_SetReal(result, -1.0);
    SYSTEM_OR("physics_particle_radius");
    // The one setting here that is a length, hence the scaling; F_SetRadius applies the opposite
    // conversion with M.
    ScriptValue_SetReal(result, system->radius * PhysicsWorld_InverseScale(world));
}
GAME_BUILTIN(F_GetDensity) {
    ScriptValue_SetReal(result, -1.0);
    SYSTEM_OR("physics_particle_density");
    // Passed through unscaled, as are damping and gravity scale, and their setters use F rather
    // than M to match.
    ScriptValue_SetReal(result, system->density);
}
GAME_BUILTIN(F_GetDamping) {
    ScriptValue_SetReal(result, -1.0);
    SYSTEM_OR("physics_particle_damping");
    ScriptValue_SetReal(result, system->damping);
}
GAME_BUILTIN(F_GetGravityScale) {
    ScriptValue_SetReal(result, -1.0);
    SYSTEM_OR("physics_particle_gravity_scale");
    ScriptValue_SetReal(result, system->gravityScale);
}

GAME_BUILTIN(F_SetMaxCount) {
    SYSTEM_OR("physics_particle_set_max_count");
    // Settings are read straight from the fields but changed through the system's own functions;
    // keep to that when adding one.
    PhysicsParticles_SetMaxCount(system, I(0));
}
GAME_BUILTIN(F_SetRadius) {
    SYSTEM_OR("physics_particle_set_radius");
    PhysicsParticles_SetRadius(system, M(0));
}
GAME_BUILTIN(F_SetDensity) {
    SYSTEM_OR("physics_particle_set_density");
    PhysicsParticles_SetDensity(system, F(0));
}
GAME_BUILTIN(F_SetDamping) {
    SYSTEM_OR("physics_particle_set_damping");
    PhysicsParticles_SetDamping(system, F(0));
}
GAME_BUILTIN(F_SetGravityScale) {
    SYSTEM_OR("physics_particle_set_gravity_scale");
    PhysicsParticles_SetGravityScale(system, F(0));
}

// --- drawing ---

GAME_BUILTIN(F_Draw) {
    SYSTEM_OR("physics_particles_draw");
    // The null stands for no extended settings; F_DrawExt makes the same call with its five extra
    // values. Both report a missing world under the same text.
    PhysicsParticles_Draw(system, PhysicsWorld_InverseScale(world), W(0), I(1), I(2), I(3), nullptr);
}

GAME_BUILTIN(F_DrawExt) {
    SYSTEM_OR("physics_particles_draw");
    // The angle goes from degrees to radians without the sign change F_GroupBegin makes: 90
    // becomes about 1.571. The colour stays a packed integer here and is not split by ColourOf.
    const PhysicsParticleDrawExt ext{F(4), F(5), F(6) * kPhysicsPi / 180.0f, static_cast<uint32_t>(I(7)), F(8)};
    PhysicsParticles_Draw(system, PhysicsWorld_InverseScale(world), W(0), I(1), I(2), I(3), &ext);
}

#undef NO_WORLD
#undef F
#undef I
#undef W
#undef M
#undef SYSTEM_OR

// --- registration ---

// clang-format off
const PhysicsRegistration kParticles[] = {
    {"physics_particle_create", F_Create, 8},                         // (flags, x, y, xv, yv, colour, alpha, category) -> index
    {"physics_particle_delete", F_Delete, 1},                         // (index)
    {"physics_particle_delete_region_circle", F_DeleteCircle, 3},     // (x, y, radius)
    {"physics_particle_delete_region_box", F_DeleteBox, 4},           // (x, y, half w, half h)
    {"physics_particle_delete_region_poly", F_DeletePoly, 1},         // (list)
    {"physics_particle_set_flags", F_SetFlags, 2},                    // (index, flags)
    {"physics_particle_set_category_flags", F_SetCategoryFlags, 2},   // (category, flags)
    {"physics_particle_draw", F_Draw, 4},                             // (mask, category, sprite, image)
    {"physics_particle_draw_ext", F_DrawExt, 9},                      // (mask, category, sprite, image, xs, ys, angle, colour, alpha)
    {"physics_particle_count", F_Count, 0},                           // () -> count
    {"physics_particle_get_data", F_GetData, 2},                      // (buffer, flags)
    {"physics_particle_get_data_particle", F_GetDataParticle, 2},     // (index, buffer, flags)
    {"physics_particle_group_begin", F_GroupBegin, 12},               // (flags, group flags, x, y, angle, xv, yv, av, colour, alpha, strength, category)
    {"physics_particle_group_circle", F_GroupCircle, 2},              // (radius, unused)
    {"physics_particle_group_box", F_GroupBox, 3},                    // (half w, half h, unused)
    {"physics_particle_group_polygon", F_GroupPolygon, 1},            // (unused)
    {"physics_particle_group_add_point", F_GroupAddPoint, 3},         // (x, y, unused)
    {"physics_particle_group_end", F_GroupEnd, 0},                    // () -> group
    {"physics_particle_group_join", F_GroupJoin, 2},                  // (group a, group b)
    {"physics_particle_group_delete", F_GroupDelete, 1},              // (group)
    {"physics_particle_group_count", F_GroupGet<0>, 1},               // (group) -> count
    {"physics_particle_group_get_data", F_GroupGetData, 3},           // (group, buffer, flags)
    {"physics_particle_group_get_mass", F_GroupGet<1>, 1},            // (group) -> mass
    {"physics_particle_group_get_inertia", F_GroupGet<2>, 1},         // (group) -> inertia
    {"physics_particle_group_get_centre_x", F_GroupGet<3>, 1},        // (group) -> x
    {"physics_particle_group_get_centre_y", F_GroupGet<4>, 1},        // (group) -> y
    {"physics_particle_group_get_vel_x", F_GroupGet<5>, 1},           // (group) -> x velocity
    {"physics_particle_group_get_vel_y", F_GroupGet<6>, 1},           // (group) -> y velocity
    {"physics_particle_group_get_ang_vel", F_GroupGet<7>, 1},         // (group) -> degrees per second
    {"physics_particle_group_get_x", F_GroupGet<8>, 1},               // (group) -> x
    {"physics_particle_group_get_y", F_GroupGet<9>, 1},               // (group) -> y
    {"physics_particle_group_get_angle", F_GroupGet<10>, 1},          // (group) -> degrees
    {"physics_particle_set_group_flags", F_SetGroupFlags, 2},         // (group, flags)
    {"physics_particle_get_group_flags", F_GroupGet<11>, 1},          // (group) -> flags
    {"physics_particle_get_max_count", F_GetMaxCount, 0},             // () -> count
    {"physics_particle_get_radius", F_GetRadius, 0},                  // () -> radius
    {"physics_particle_get_density", F_GetDensity, 0},                // () -> density
    {"physics_particle_get_damping", F_GetDamping, 0},                // () -> damping
    {"physics_particle_get_gravity_scale", F_GetGravityScale, 0},     // () -> scale
    {"physics_particle_set_max_count", F_SetMaxCount, 1},             // (count)
    {"physics_particle_set_radius", F_SetRadius, 1},                  // (radius)
    {"physics_particle_set_density", F_SetDensity, 1},                // (density)
    {"physics_particle_set_damping", F_SetDamping, 1},                // (damping)
    {"physics_particle_set_gravity_scale", F_SetGravityScale, 1},     // (scale)
};
// clang-format on

}  // namespace

void Function_Physics_RegisterParticles() {
    // Rows are added in table order, so moving one changes the order in which the functions are
    // registered.
    for (const PhysicsRegistration& r : kParticles) Code_Function_Add(r.name, r.handler, r.argumentCount, false);
}
