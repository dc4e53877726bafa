// The Physics family: the world, fixture, body, debug-drawing handlers and
// the registration table (the family's script API, one line per built-in with
// its argument count). Joints register from Function_Physics_Joint.cpp,
// particles from Function_Physics_Particle.cpp.
//
// Arguments are read as reals (missing ones as 0); ids, targets and counts
// are rounded to the nearest integer, flags are true above 0.5, lengths and
// positions are converted with the current room world's scale. Misuse is a
// non-fatal report and changes nothing.

#include "Files/Physics/Function_Physics.h"

#include <cmath>
#include <iterator>

#include "Files/Code/Code_Arguments.h"
#include "Files/Code/Code_Error.h"
#include "Files/Code/Code_Numbers.h"
#include "Files/Function/Function_Builtin.h"
#include "Files/Instance/Instance_Class.h"
#include "Files/Physics/Physics_Arguments.h"
#include "Files/Physics/Physics_Body.h"
#include "Files/Physics/Physics_Check.h"
#include "Files/Physics/Physics_Debug.h"
#include "Files/Physics/Physics_Fixture.h"
#include "Files/Physics/Physics_Targets.h"
#include "Files/Physics/Physics_World.h"
#include "Files/Room/Room_Class.h"

namespace {

// --- messages ---

constexpr const char* kNoRoom = "No room is available to create a physics world for";
constexpr const char* kNoFixture = "The physics fixture does not exist";
// Reported when PhysicsFixture_AddPoint refuses a point. Coordinates that are not finite never get
// that far: the handler stops them first with the "vertex.IsValid()" check.
constexpr const char* kBadPoint =
    "The fixture must be a polygon shape, convex, ordered clockwise and have no more than 8 points";
// Takes the place of the default no-world text in the two handlers that attach and detach
// fixtures.
constexpr const char* kNoBindWorld = "Cannot bind a fixture if no physics world exists for the current room";
constexpr const char* kNoBody = "The instance does not have an associated physics representation";

// --- arguments ---

#define R(n) PhysicsArg_Real(args, argc, n)
#define F(n) PhysicsArg_Single(args, argc, n)
#define I(n) PhysicsArg_Rounded(args, argc, n)
#define B(n) PhysicsArg_Flag(args, argc, n)
// Expands to a use of a local named `world`, besides args and argc, so a handler must have a
// non-null world under that name before it reads a length. At a scale of 0.1, an argument of 50
// pixels comes out as 5 metres.
#define M(n) PhysicsArg_Metres(world, args, argc, n)

// The fixture named by argument 0, or null after the report.
PhysicsFixture* FixtureArg(const ScriptValue* args, int32_t argc) {
    // A call without arguments looks up id 0, since missing arguments read as 0.
    PhysicsFixture* fixture = PhysicsFixture_Find(I(0));
    if (fixture == nullptr) Error_Report(kNoFixture, false);
    return fixture;
}

// The current room's world, or null after the report.
PhysicsWorld* WorldOrReport(const char* message = kPhysicsNoWorld) {
    PhysicsWorld* world = Physics_CurrentWorld();
    if (world == nullptr) Error_Report(message, false);
    return world;
}

// Self's body, or null after the report.
PhysicsBody* SelfBody(CInstance* self) {
    // Both levels are tested: the instance may have no physics record, or a record whose library
    // body is null. Callers can therefore use the returned record's body without testing it again.
    PhysicsBody* body = self != nullptr ? self->m_pPhysicsBody : nullptr;
    if (body == nullptr || body->body == nullptr) {
        Error_Report(kNoBody, false);
        return nullptr;
    }
    return body;
}

// --- world ---

GAME_BUILTIN(F_PhysicsWorldCreate) {
    CRoom* room = g_pRunRoom;
    if (room == nullptr) return Error_Report(kNoRoom, false);
    const float scale = F(0);
    // Checked before the room is touched, so a refused scale leaves an existing world with its old
    // scale and speed.
    if (!Physics_CheckScale(scale)) return;
    // A second call in the same room keeps the world and what is in it, and only replaces the two
    // settings. Lengths converted earlier are not revisited here: a 50 pixel radius stored as 5
    // metres at scale 0.1 is still 5 metres after a change to 0.05.
    if (room->m_pPhysicsWorld != nullptr) {
        room->m_pPhysicsWorld->scale = scale;
        // The update speed goes back to the room's speed, so a value set earlier through
        // physics_world_update_speed is lost when the world is created again.
        room->m_pPhysicsWorld->updateSpeed = room->m_Speed;
        return;
    }
    room->m_pPhysicsWorld = PhysicsWorld_Create(scale, room->m_Speed);
}

// The current room's world after the two reports of the world setters.
PhysicsWorld* WorldForSetter() {
    // Without a room there can be no world either; testing the room first gives the more exact
    // message, and the early return keeps it to one report.
    if (g_pRunRoom == nullptr) {
        Error_Report(kNoRoom, false);
        return nullptr;
    }
    return WorldOrReport();
}

GAME_BUILTIN(F_PhysicsWorldGravity) {
    // Gravity is passed on as given, without the pixel scale that positions and lengths get.
    if (PhysicsWorld* world = WorldForSetter()) PhysicsWorld_SetGravity(world, F(0), F(1));
}

GAME_BUILTIN(F_PhysicsWorldUpdateSpeed) {
    PhysicsWorld* world = WorldForSetter();
    const int32_t speed = I(0);
    // The world is tested first, so a missing world gives its own report and the limit check,
    // which could add a second one, is not run. A refused speed leaves the old one in force.
    if (world != nullptr && Physics_Check(speed <= kPhysicsMaxUpdateSpeed, "updateSpeed <= 10000"))
        world->updateSpeed = speed;
}

GAME_BUILTIN(F_PhysicsWorldUpdateIterations) {
    PhysicsWorld* world = WorldForSetter();
    const int32_t count = I(0);
    // Same order as for the update speed: world, then limit, then the store, so a count above the
    // limit changes nothing.
    if (world != nullptr && Physics_Check(count <= kPhysicsMaxIterations, "iterations <= 1000"))
        world->iterations = count;
}

GAME_BUILTIN(F_PhysicsPauseEnable) {
    PhysicsWorld* world = WorldOrReport("physics_pause_enable() The current room does not have a physics world representation");
    if (world != nullptr) world->paused = B(0);
}

GAME_BUILTIN(F_PhysicsWorldDrawDebug) {
    // The flags are truncated, not rounded as ids and counts are: 2.9 becomes 2 here, where I()
    // would make it 3.
    if (PhysicsWorld* world = WorldOrReport()) PhysicsWorld_DrawDebug(world, Number_TruncateToInt32(R(0)));
}

GAME_BUILTIN(F_PhysicsDrawDebug) {
    PhysicsWorld* world = WorldOrReport();
    // A missing world is reported, but a call without a self instance is passed over silently.
    if (world != nullptr && self != nullptr)
        PhysicsBody_DrawDebug(self->m_pPhysicsBody, PhysicsWorld_InverseScale(world));
}

// --- fixtures ---

GAME_BUILTIN(F_FixtureCreate) { ScriptValue_SetReal(result, PhysicsFixture_Create()->id); }

GAME_BUILTIN(F_FixtureSetKinematic) {
    // There is no flag argument: the call can only switch the property on, and no row of the table
    // below switches it off.
    if (PhysicsFixture* f = FixtureArg(args, argc)) f->kinematic = true;
}
GAME_BUILTIN(F_FixtureSetAwake) {
    // The flag is true only above 0.5, so 0.5 itself still counts as false.
    if (PhysicsFixture* f = FixtureArg(args, argc)) f->awake = B(1);
}
GAME_BUILTIN(F_FixtureSetDensity) {
    // Like the other plain property setters, this writes only to the fixture record. It has no
    // length to convert, so it works in a room without a world, unlike the circle, box and edge
    // setters.
    if (PhysicsFixture* f = FixtureArg(args, argc)) f->density = F(1);
}
GAME_BUILTIN(F_FixtureSetRestitution) {
    if (PhysicsFixture* f = FixtureArg(args, argc)) f->restitution = F(1);
}
GAME_BUILTIN(F_FixtureSetFriction) {
    if (PhysicsFixture* f = FixtureArg(args, argc)) f->friction = F(1);
}
GAME_BUILTIN(F_FixtureSetCollisionGroup) {
    if (PhysicsFixture* f = FixtureArg(args, argc)) f->group = I(1);
}
GAME_BUILTIN(F_FixtureSetSensor) {
    if (PhysicsFixture* f = FixtureArg(args, argc)) f->sensor = B(1);
}
GAME_BUILTIN(F_FixtureSetLinearDamping) {
    if (PhysicsFixture* f = FixtureArg(args, argc)) f->linearDamping = F(1);
}
GAME_BUILTIN(F_FixtureSetAngularDamping) {
    if (PhysicsFixture* f = FixtureArg(args, argc)) f->angularDamping = F(1);
}

GAME_BUILTIN(F_FixtureSetCircleShape) {
    PhysicsFixture* f = FixtureArg(args, argc);
    // The world is looked up only once the fixture is found, so one call gives at most one report.
    // It is needed for its scale alone, to turn the radius into metres.
    PhysicsWorld* world = f != nullptr ? WorldOrReport() : nullptr;
    if (world != nullptr) PhysicsFixture_SetCircleShape(f, M(1));
}
GAME_BUILTIN(F_FixtureSetBoxShape) {
    PhysicsFixture* f = FixtureArg(args, argc);
    PhysicsWorld* world = f != nullptr ? WorldOrReport() : nullptr;
    // The arguments are half extents: a box of 64 x 32 pixels is passed as 32 and 16, which become
    // 3.2 and 1.6 metres at scale 0.1.
    if (world != nullptr) PhysicsFixture_SetBoxShape(f, M(1), M(2));
}
GAME_BUILTIN(F_FixtureSetEdgeShape) {
    PhysicsFixture* f = FixtureArg(args, argc);
    PhysicsWorld* world = f != nullptr ? WorldOrReport() : nullptr;
    if (world != nullptr) PhysicsFixture_SetEdgeShape(f, M(1), M(2), M(3), M(4));
}
GAME_BUILTIN(F_FixtureSetPolygonShape) {
    // Needs no world, as there is nothing to convert here: the points were already turned into
    // metres when physics_fixture_add_point took them.
    if (PhysicsFixture* f = FixtureArg(args, argc)) PhysicsFixture_SetPolygonShape(f);
}
GAME_BUILTIN(F_FixtureSetChainShape) {
    if (PhysicsFixture* f = FixtureArg(args, argc)) PhysicsFixture_SetChainShape(f, B(1));
}
GAME_BUILTIN(F_FixtureAddPoint) {
    PhysicsFixture* f = FixtureArg(args, argc);
    PhysicsWorld* world = f != nullptr ? WorldOrReport() : nullptr;
    if (world == nullptr) return;
    // Converted with the scale of this moment. Points added before and after a change of scale
    // would therefore be measured differently within one fixture.
    const float x = M(1), y = M(2);
    // Tested after the conversion, so a coordinate that only overflows when scaled is refused as
    // well.
    if (!Physics_Check(std::isfinite(x) && std::isfinite(y), "vertex.IsValid()")) return;
    if (!PhysicsFixture_AddPoint(f, x, y)) Error_Report(kBadPoint, false);
}
// The id goes straight to the delete without FixtureArg, so this handler itself gives no "does not
// exist" report for an unknown one.
GAME_BUILTIN(F_FixtureDelete) { PhysicsFixture_Delete(I(0)); }

// --- binding ---

void Bind(ScriptValue* result, CInstance* self, const ScriptValue* args, int32_t argc, float offsetX, float offsetY) {
    // Set before any check, so each early return below leaves -1 as the script's answer.
    ScriptValue_SetReal(result, -1.0);
    PhysicsFixture* fixture = FixtureArg(args, argc);
    if (fixture == nullptr) return;
    PhysicsWorld* world = WorldOrReport(kNoBindWorld);
    if (world == nullptr) return;
    int32_t last = -1;
    // The callback returns false to go on to the next target. The one fixture is bound to each
    // instance visited and `last` is overwritten each time, so with three instances the script
    // gets the third binding's id and the first two are not returned.
    const bool known = Physics_ForEachTarget(self, I(1), "  is not valid.", [&](CInstance* inst) {
        last = PhysicsWorld_BindFixture(world, fixture, inst, offsetX, offsetY);
        return false;
    });
    // With a valid target that matches no instance, `last` is still -1, the same answer as for a
    // refused one.
    if (known) ScriptValue_SetReal(result, last);
}

GAME_BUILTIN(F_FixtureBind) { Bind(result, self, args, argc, 0.0f, 0.0f); }
// The two offsets are handed over as given; no pixel scale is applied to them here.
GAME_BUILTIN(F_FixtureBindExt) { Bind(result, self, args, argc, F(2), F(3)); }

GAME_BUILTIN(F_RemoveFixture) {
    ScriptValue_SetReal(result, -1.0);
    // The world is only a precondition and is not used further; the removal works through each
    // instance's own body.
    if (WorldOrReport(kNoBindWorld) == nullptr) return;
    // The argument order is the reverse of binding: the target comes first here and the binding id
    // second.
    const int32_t binding = I(1);
    Physics_ForEachTarget(self, I(0), "  is not valid.", [&](CInstance* inst) {
        // Instances without a body are skipped and leave the result alone. It stays -1 if no
        // target had a body; otherwise it is 1 or 0 for the last one that did, even if an earlier
        // removal went differently.
        if (inst->m_pPhysicsBody != nullptr && inst->m_pPhysicsBody->body != nullptr)
            ScriptValue_SetReal(result, PhysicsBody_RemoveFixture(inst->m_pPhysicsBody, binding) ? 1.0 : 0.0);
        return false;
    });
}

// --- material ---

template <float (*Get)(PhysicsBody*, int32_t)>
GAME_BUILTIN(F_MaterialGet) {
    ScriptValue_SetReal(result, -1.0);
    // The getter is a template argument, so one handler serves friction, density and restitution.
    // -1 remains when self has no body.
    if (PhysicsBody* body = SelfBody(self)) ScriptValue_SetReal(result, Get(body, I(0)));
}

template <void (*Set)(PhysicsBody*, int32_t, float)>
GAME_BUILTIN(F_MaterialSet) {
    ScriptValue_SetReal(result, 0.0);
    if (PhysicsBody* body = SelfBody(self)) Set(body, I(0), F(1));
}

// --- forces and mass ---

// Self's body in a room with a world, or null after the report.
PhysicsBody* SelfBodyInWorld(CInstance* self, PhysicsWorld** world) {
    // The body is checked before the world, and a failure returns at once, so only one of the two
    // reports is given. In that case *world is not written, which is why callers start it at null.
    PhysicsBody* body = SelfBody(self);
    if (body == nullptr) return nullptr;
    *world = WorldOrReport();
    return *world != nullptr ? body : nullptr;
}

// One handler for force, impulse and their local forms; the table picks the function through the
// template argument, which must take the point first and then the vector.
template <void (*Apply)(PhysicsBody*, float, float, float, float)>
GAME_BUILTIN(F_Apply) {
    PhysicsWorld* world = nullptr;
    // Only the point is scaled. At scale 0.1 the arguments (100, 50, 20, 0) apply the vector (20,
    // 0) at (10, 5) metres.
    if (PhysicsBody* body = SelfBodyInWorld(self, &world)) Apply(body, M(0), M(1), F(2), F(3));
}

GAME_BUILTIN(F_ApplyTorque) {
    // Nothing here is converted and only the body is asked for, so unlike the angular impulse this
    // does not report a missing world.
    if (PhysicsBody* body = SelfBody(self)) PhysicsBody_ApplyTorque(body, F(0));
}
GAME_BUILTIN(F_ApplyAngularImpulse) {
    PhysicsWorld* world = nullptr;
    if (PhysicsBody* body = SelfBodyInWorld(self, &world)) PhysicsBody_ApplyAngularImpulse(body, F(0));
}
GAME_BUILTIN(F_MassProperties) {
    PhysicsWorld* world = nullptr;
    // The centre of mass is a position and is scaled; mass and inertia are passed as given.
    if (PhysicsBody* body = SelfBodyInWorld(self, &world)) PhysicsBody_SetMassData(body, F(0), M(1), M(2), F(3));
}

GAME_BUILTIN(F_TestOverlap) {
    ScriptValue_SetReal(result, 0.0);
    PhysicsWorld* world = nullptr;
    // Only the check and the world it fills in matter here: M() below needs that world, and the
    // overlap test takes the instance rather than its body.
    if (SelfBodyInWorld(self, &world) == nullptr) return;
    const float x = M(0), y = M(1), angle = F(2);
    bool overlap = false;
    Physics_ForEachTarget(self, I(3), "physics_test_overlap:   is not valid.", [&](CInstance* target) {
        overlap = Physics_TestOverlap(self, target, x, y, angle);
        // Returning true ends the walk at the first overlapping target, so a later one cannot
        // overwrite the answer with false.
        return overlap;
    });
    ScriptValue_SetReal(result, overlap ? 1.0 : 0.0);
}

#undef R
#undef F
#undef I
#undef B
#undef M

// --- registration ---

// clang-format off
const PhysicsRegistration kWorldAndBodies[] = {
    {"physics_world_create", F_PhysicsWorldCreate, 1},                          // (scale)
    {"physics_world_gravity", F_PhysicsWorldGravity, 2},                        // (x, y)
    {"physics_world_update_speed", F_PhysicsWorldUpdateSpeed, 1},               // (speed)
    {"physics_world_update_iterations", F_PhysicsWorldUpdateIterations, 1},     // (count)
    {"physics_world_draw_debug", F_PhysicsWorldDrawDebug, 1},                   // (flags)
    {"physics_pause_enable", F_PhysicsPauseEnable, 1},                          // (flag)
    {"physics_fixture_create", F_FixtureCreate, 0},                             // () -> fixture
    {"physics_fixture_set_kinematic", F_FixtureSetKinematic, 1},                // (fixture)
    {"physics_fixture_set_awake", F_FixtureSetAwake, 2},                        // (fixture, flag)
    {"physics_fixture_set_density", F_FixtureSetDensity, 2},                    // (fixture, density)
    {"physics_fixture_set_restitution", F_FixtureSetRestitution, 2},            // (fixture, restitution)
    {"physics_fixture_set_friction", F_FixtureSetFriction, 2},                  // (fixture, friction)
    {"physics_fixture_set_collision_group", F_FixtureSetCollisionGroup, 2},     // (fixture, group)
    {"physics_fixture_set_sensor", F_FixtureSetSensor, 2},                      // (fixture, flag)
    {"physics_fixture_set_linear_damping", F_FixtureSetLinearDamping, 2},       // (fixture, damping)
    {"physics_fixture_set_angular_damping", F_FixtureSetAngularDamping, 2},     // (fixture, damping)
    {"physics_fixture_set_circle_shape", F_FixtureSetCircleShape, 2},           // (fixture, radius)
    {"physics_fixture_set_box_shape", F_FixtureSetBoxShape, 3},                 // (fixture, half width, half height)
    {"physics_fixture_set_edge_shape", F_FixtureSetEdgeShape, 5},               // (fixture, x1, y1, x2, y2)
    {"physics_fixture_set_polygon_shape", F_FixtureSetPolygonShape, 1},         // (fixture)
    {"physics_fixture_set_chain_shape", F_FixtureSetChainShape, 2},             // (fixture, loop)
    {"physics_fixture_add_point", F_FixtureAddPoint, 3},                        // (fixture, x, y)
    {"physics_fixture_bind", F_FixtureBind, 2},                                 // (fixture, target) -> binding
    {"physics_fixture_bind_ext", F_FixtureBindExt, 4},                          // (fixture, target, x off, y off) -> binding
    {"physics_fixture_delete", F_FixtureDelete, 1},                             // (fixture)
    {"physics_apply_force", F_Apply<PhysicsBody_ApplyForce>, 4},                // (x, y, x force, y force)
    {"physics_apply_impulse", F_Apply<PhysicsBody_ApplyImpulse>, 4},            // (x, y, x impulse, y impulse)
    {"physics_apply_angular_impulse", F_ApplyAngularImpulse, 1},                // (impulse)
    {"physics_apply_local_force", F_Apply<PhysicsBody_ApplyLocalForce>, 4},     // (x, y, x force, y force)
    {"physics_apply_local_impulse", F_Apply<PhysicsBody_ApplyLocalImpulse>, 4}, // (x, y, x impulse, y impulse)
    {"physics_apply_torque", F_ApplyTorque, 1},                                 // (torque)
    {"physics_mass_properties", F_MassProperties, 4},                           // (mass, centre x, centre y, inertia)
    {"physics_draw_debug", F_PhysicsDrawDebug, 0},                              // ()
    {"physics_test_overlap", F_TestOverlap, 4},                                 // (x, y, angle, target) -> 0/1
    {"physics_remove_fixture", F_RemoveFixture, 2},                             // (target, binding) -> 1/0/-1
    {"physics_get_friction", F_MaterialGet<PhysicsBody_GetFriction>, 1},        // (binding) -> friction
    {"physics_get_density", F_MaterialGet<PhysicsBody_GetDensity>, 1},          // (binding) -> density
    {"physics_get_restitution", F_MaterialGet<PhysicsBody_GetRestitution>, 1},  // (binding) -> restitution
    {"physics_set_friction", F_MaterialSet<PhysicsBody_SetFriction>, 2},        // (binding, friction)
    {"physics_set_density", F_MaterialSet<PhysicsBody_SetDensity>, 2},          // (binding, density)
    {"physics_set_restitution", F_MaterialSet<PhysicsBody_SetRestitution>, 2},  // (binding, restitution)
};
// clang-format on

}  // namespace

// The order of the three groups is the family's fixed order: the 41 rows above, then 13 joint rows
// and 44 particle rows, 98 in all. A new row shifts the entries after it and changes the counts
// given in the header.
void Function_Physics_Register() {
    for (const PhysicsRegistration& r : kWorldAndBodies) Code_Function_Add(r.name, r.handler, r.argumentCount, false);
    Function_Physics_RegisterJoints();
    Function_Physics_RegisterParticles();
}
