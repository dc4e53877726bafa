// The Physics family's 13 joint rows: the nine creators, the motor switch,
// the value getter and setter and the delete (Physics_Joint.h has the
// records and our layer over the library's joints).
//
// The two instance arguments of the creators: -1 self, -2 other, below
// 100000 an object index (the first instance of the object), else an
// instance id. Positions are room pixels (x scale into metres); angles
// degrees; the collide flag is the library's collide-connected flag.

#include <cstdio>
#include <initializer_list>

#include "Files/Code/Code_Error.h"
#include "Files/Function/Function_Builtin.h"
#include "Files/Instance/Instance_Class.h"
#include "Files/Object/Object_Class.h"
#include "Files/Physics/Function_Physics.h"
#include "Files/Physics/Physics_Arguments.h"
#include "Files/Physics/Physics_Body.h"
#include "Files/Physics/Physics_Check.h"
#include "Files/Physics/Physics_Joint.h"
#include "Files/Physics/Physics_JointCheck.h"
#include "Files/Physics/Physics_Targets.h"

namespace {

constexpr const char* kNoJoint = "A joint does not exist";
constexpr int32_t kJointSelf = -1;
constexpr int32_t kJointOther = -2;

#define F(n) PhysicsArg_Single(args, argc, n)
#define I(n) PhysicsArg_Rounded(args, argc, n)
#define M(n) PhysicsArg_Metres(world, args, argc, n)
// The creators' flags compare the rounded value.
#define B(n) (PhysicsArg_Rounded(args, argc, n) > 0)

// --- the two bodies ---

CInstance* JointInstance(int32_t which, CInstance* self, CInstance* other) {
    if (which == kJointSelf) return self;
    if (which == kJointOther) return other;
    if (which >= kPhysicsFirstInstanceId) return Instance_FindById(which);
    CObject* object = ObjectHash_Find(which);
    if (object == nullptr) return nullptr;
    for (SLinkedListNode<CInstance>* node = object->m_Instances.first; node != nullptr; node = node->next)
        if (node->value != nullptr) return node->value;
    return nullptr;
}

struct JointBodies {
    PhysicsWorld* world;
    b2Body* a;
    b2Body* b;
};

// The current world and the two instances' bodies, or false after the
// creator's report: an instance not found, an instance without a body (named
// after `creator`, or the missing world's text), no world.
bool ResolveBodies(const char* creator, CInstance* self, CInstance* other, const ScriptValue* args, int32_t argc,
                   JointBodies* out) {
    char text[128];
    CInstance* instances[2] = {};
    for (int32_t n = 0; n < 2; ++n) {
        instances[n] = JointInstance(I(n), self, other);
        if (instances[n] == nullptr) {
            std::snprintf(text, sizeof text, "Unable to find instance: %d", I(n));
            Error_Report(text, false);
            return false;
        }
    }
    out->world = Physics_CurrentWorld();
    for (CInstance* inst : instances) {
        if (inst->m_pPhysicsBody == nullptr || inst->m_pPhysicsBody->body == nullptr) {
            std::snprintf(text, sizeof text, "%s: An instance does not have an associated physics representation",
                          creator);
            Error_Report(out->world != nullptr ? text : kPhysicsNoWorld, false);
            return false;
        }
    }
    if (out->world == nullptr) {
        Error_Report(kPhysicsNoWorld, false);
        return false;
    }
    out->a = instances[0]->m_pPhysicsBody->body;
    out->b = instances[1]->m_pPhysicsBody->body;
    return Physics_CheckJointBodies(out->world->world, out->a, out->b);
}

// The bodies woken, as every creator but the gear does before its definition.
bool Prepare(const char* creator, CInstance* self, CInstance* other, const ScriptValue* args, int32_t argc,
             JointBodies* out) {
    if (!ResolveBodies(creator, self, other, args, argc, out)) return false;
    out->a->SetAwake(true);
    out->b->SetAwake(true);
    return true;
}

// A point in pixels as metres, refused when not finite.
bool PointArg(const PhysicsWorld* world, const ScriptValue* args, int32_t argc, int32_t n, b2Vec2* out) {
    out->Set(M(n), M(n + 1));
    return Physics_CheckJointPoint(*out);
}

// Every value finite.
bool Finite(std::initializer_list<float> values) {
    for (float v : values)
        if (!Physics_CheckJointValue(v)) return false;
    return true;
}

void Made(ScriptValue* result, const PhysicsJoint* joint) {
    if (joint != nullptr) ScriptValue_SetReal(result, joint->id);
}

// The bodies woken and `count` points in the world from argument 2 on (x, y each).
bool PrepareAtPoints(const char* creator, CInstance* self, CInstance* other, const ScriptValue* args, int32_t argc,
                     JointBodies* out, b2Vec2* points, int32_t count = 1) {
    if (!Prepare(creator, self, other, args, argc, out)) return false;
    for (int32_t i = 0; i < count; ++i)
        if (!PointArg(out->world, args, argc, 2 + 2 * i, &points[i])) return false;
    return true;
}

// A joint with a spring (wheel, weld): made, then its frequency and damping
// ratio kept and handed to the library.
void MadeWithSpring(ScriptValue* result, PhysicsWorld* world, const b2JointDef& def, PhysicsJointKind kind,
                    float frequency, float dampingRatio) {
    PhysicsJoint* joint = PhysicsWorld_CreateJoint(world, def, kind);
    if (joint == nullptr) return;
    PhysicsJoint_SetFrequency(joint, frequency);
    joint->dampingRatio = dampingRatio;
    PhysicsJoint_ApplySpring(joint);
    Made(result, joint);
}

// --- creators ---

GAME_BUILTIN(F_JointDistanceCreate) {
    ScriptValue_SetReal(result, -1.0);
    JointBodies j{};
    b2Vec2 points[2];
    if (!PrepareAtPoints("physics_joint_distance_create", self, other, args, argc, &j, points, 2)) return;
    const b2Vec2 anchorA = points[0], anchorB = points[1];
    b2DistanceJointDef def;
    def.Initialize(j.a, j.b, anchorA, anchorB);
    def.collideConnected = B(6);
    Made(result, PhysicsWorld_CreateJoint(j.world, def, PhysicsJointKind::Distance));
}

GAME_BUILTIN(F_JointRopeCreate) {
    ScriptValue_SetReal(result, -1.0);
    JointBodies j{};
    b2Vec2 points[2];
    if (!PrepareAtPoints("physics_rope_distance_create", self, other, args, argc, &j, points, 2)) return;
    const b2Vec2 anchorA = points[0], anchorB = points[1];
    const PhysicsWorld* world = j.world;
    const float maxLength = M(6);
    if (!Finite({maxLength})) return;
    // A distance joint free between 0 and the maximum length, without a spring.
    b2DistanceJointDef def;
    def.bodyA = j.a;
    def.bodyB = j.b;
    def.localAnchorA = j.a->GetLocalPoint(anchorA);
    def.localAnchorB = j.b->GetLocalPoint(anchorB);
    def.minLength = 0.0f;
    def.maxLength = maxLength;
    def.length = maxLength;
    def.collideConnected = B(7);
    Made(result, PhysicsWorld_CreateJoint(j.world, def, PhysicsJointKind::Rope));
}

GAME_BUILTIN(F_JointRevoluteCreate) {
    ScriptValue_SetReal(result, -1.0);
    JointBodies j{};
    b2Vec2 anchor;
    if (!PrepareAtPoints("physics_joint_revolute_create", self, other, args, argc, &j, &anchor)) return;
    const float lower = F(4) * kPhysicsPi / 180.0f, upper = F(5) * kPhysicsPi / 180.0f;
    const float torque = F(7), speed = F(8);
    if (!Finite({lower, upper, torque, speed}) ||
        !Physics_CheckMotor(j.a, j.b, torque, speed, PhysicsWorld_TimeStep(j.world), true))
        return;
    b2RevoluteJointDef def;
    def.Initialize(j.a, j.b, anchor);
    def.enableLimit = B(6);
    def.lowerAngle = def.upperAngle = lower;
    def.maxMotorTorque = torque;
    def.motorSpeed = speed;
    def.enableMotor = B(9);
    def.collideConnected = B(10);
    PhysicsJoint* joint = PhysicsWorld_CreateJoint(j.world, def, PhysicsJointKind::Revolute);
    if (joint != nullptr) PhysicsJoint_SetRevoluteLimits(joint, lower, upper);
    Made(result, joint);
}

GAME_BUILTIN(F_JointPrismaticCreate) {
    ScriptValue_SetReal(result, -1.0);
    JointBodies j{};
    b2Vec2 anchor;
    if (!PrepareAtPoints("physics_joint_prismatic_create", self, other, args, argc, &j, &anchor)) return;
    const PhysicsWorld* world = j.world;
    const b2Vec2 axis(F(4), F(5));  // a direction: not scaled
    const float lower = M(6), upper = M(7), force = F(9), speed = F(10);
    if (!Physics_CheckJointPoint(axis) || !Finite({lower, upper, force, speed}) ||
        !Physics_CheckMotor(j.a, j.b, force, speed, PhysicsWorld_TimeStep(world), false))
        return;
    b2PrismaticJointDef def;
    def.Initialize(j.a, j.b, anchor, axis);
    def.lowerTranslation = lower;
    // Limits the library could not hold hold at the lower one.
    def.upperTranslation = Physics_CheckLimits(lower, upper) ? upper : lower;
    def.enableLimit = B(8);
    def.maxMotorForce = force;
    def.motorSpeed = speed;
    def.enableMotor = B(11);
    def.collideConnected = B(12);
    Made(result, PhysicsWorld_CreateJoint(j.world, def, PhysicsJointKind::Prismatic));
}

GAME_BUILTIN(F_JointPulleyCreate) {
    ScriptValue_SetReal(result, -1.0);
    JointBodies j{};
    b2Vec2 points[2];
    if (!PrepareAtPoints("physics_joint_pulley_create", self, other, args, argc, &j, points, 2)) return;
    const b2Vec2 groundA = points[0], groundB = points[1];
    // The body anchors are local points taken as metres, without the pixel scale.
    const b2Vec2 localA(F(6), F(7)), localB(F(8), F(9));
    const float ratio = F(10);
    if (!Physics_CheckJointPoint(localA) || !Physics_CheckJointPoint(localB) || !Physics_CheckPulleyRatio(ratio))
        return;
    b2PulleyJointDef def;
    def.Initialize(j.a, j.b, groundA, groundB, j.a->GetWorldPoint(localA), j.b->GetWorldPoint(localB), ratio);
    def.collideConnected = B(11);
    Made(result, PhysicsWorld_CreateJoint(j.world, def, PhysicsJointKind::Pulley));
}

GAME_BUILTIN(F_JointWheelCreate) {
    ScriptValue_SetReal(result, -1.0);
    JointBodies j{};
    b2Vec2 anchor;
    if (!PrepareAtPoints("physics_joint_wheel_create", self, other, args, argc, &j, &anchor)) return;
    const b2Vec2 axis(F(4), F(5));
    const float torque = F(7), speed = F(8), frequency = F(9), dampingRatio = F(10);
    if (!Physics_CheckJointPoint(axis) || !Finite({torque, speed}) || !Physics_CheckJointFrequency(frequency) ||
        !Physics_CheckJointDampingRatio(dampingRatio) ||
        !Physics_CheckMotor(j.a, j.b, torque, speed, PhysicsWorld_TimeStep(j.world), true))
        return;
    b2WheelJointDef def;
    def.Initialize(j.a, j.b, anchor, axis);
    def.enableMotor = B(6);
    def.maxMotorTorque = torque;
    def.motorSpeed = speed;
    def.collideConnected = B(11);
    MadeWithSpring(result, j.world, def, PhysicsJointKind::Wheel, frequency, dampingRatio);
}

GAME_BUILTIN(F_JointGearCreate) {
    ScriptValue_SetReal(result, -1.0);
    JointBodies j{};
    if (!ResolveBodies("physics_joint_gear_create", self, other, args, argc, &j)) return;
    PhysicsJoint* joint1 = PhysicsJoint_Find(I(2));
    PhysicsJoint* joint2 = PhysicsJoint_Find(I(3));
    if (joint1 == nullptr || joint2 == nullptr) return Error_Report(kNoJoint, false);
    auto geared = [](const PhysicsJoint* joint) {
        return joint->kind == PhysicsJointKind::Revolute || joint->kind == PhysicsJointKind::Prismatic;
    };
    if (!geared(joint1) || !geared(joint2)) return;
    // The gear joint holds both joints: they must be joints of its own world.
    const float ratio = F(4);
    if (!Physics_Check(joint1->world == j.world && joint2->world == j.world, "joint1 and joint2 in this world") ||
        !Finite({ratio}))
        return;
    b2GearJointDef def;
    def.bodyA = j.a;
    def.bodyB = j.b;
    def.joint1 = joint1->joint;
    def.joint2 = joint2->joint;
    def.ratio = ratio;
    def.collideConnected = false;
    Made(result, PhysicsWorld_CreateJoint(j.world, def, PhysicsJointKind::Gear));
}

GAME_BUILTIN(F_JointWeldCreate) {
    ScriptValue_SetReal(result, -1.0);
    JointBodies j{};
    b2Vec2 anchor;
    if (!PrepareAtPoints("physics_joint_weld_create", self, other, args, argc, &j, &anchor)) return;
    const float angle = -(F(4) * kPhysicsPi / 180.0f), frequency = F(5), dampingRatio = F(6);
    if (!Finite({angle}) || !Physics_CheckJointFrequency(frequency) || !Physics_CheckJointDampingRatio(dampingRatio))
        return;
    b2WeldJointDef def;
    def.Initialize(j.a, j.b, anchor);
    def.referenceAngle = angle;
    def.collideConnected = B(7);
    MadeWithSpring(result, j.world, def, PhysicsJointKind::Weld, frequency, dampingRatio);
}

GAME_BUILTIN(F_JointFrictionCreate) {
    ScriptValue_SetReal(result, -1.0);
    JointBodies j{};
    b2Vec2 anchor;
    if (!PrepareAtPoints("physics_joint_friction_create", self, other, args, argc, &j, &anchor)) return;
    const float force = F(4), torque = F(5);
    if (!Physics_CheckFrictionForce(force) || !Physics_CheckFrictionTorque(torque)) return;
    b2FrictionJointDef def;
    def.Initialize(j.a, j.b, anchor);
    def.maxForce = force;
    def.maxTorque = torque;
    def.collideConnected = B(6);
    Made(result, PhysicsWorld_CreateJoint(j.world, def, PhysicsJointKind::Friction));
}

// --- the rest ---

// The joint named by argument 0, or null after the report.
PhysicsJoint* JointArg(const ScriptValue* args, int32_t argc) {
    PhysicsJoint* joint = PhysicsJoint_Find(I(0));
    if (joint == nullptr) Error_Report(kNoJoint, false);
    return joint;
}

GAME_BUILTIN(F_JointEnableMotor) {
    if (PhysicsJoint* joint = JointArg(args, argc)) PhysicsJoint_EnableMotor(joint, B(1));
}

GAME_BUILTIN(F_JointGetValue) {
    ScriptValue_SetReal(result, -1.0);
    if (PhysicsJoint* joint = JointArg(args, argc)) ScriptValue_SetReal(result, PhysicsJoint_GetValue(joint, I(1)));
}

GAME_BUILTIN(F_JointSetValue) {
    if (PhysicsJoint* joint = JointArg(args, argc)) PhysicsJoint_SetValue(joint, I(1), F(2));
}

// Needs the world; an id not in the table is ignored.
GAME_BUILTIN(F_JointDelete) {
    if (Physics_CurrentWorld() == nullptr) return Error_Report(kPhysicsNoWorld, false);
    PhysicsJoint_Delete(I(0));
}

#undef F
#undef I
#undef M
#undef B

// clang-format off
const PhysicsRegistration kJoints[] = {
    {"physics_joint_distance_create", F_JointDistanceCreate, 7},   // (inst1, inst2, x1, y1, x2, y2, collide) -> joint
    {"physics_joint_rope_create", F_JointRopeCreate, 8},           // (inst1, inst2, x1, y1, x2, y2, max length, collide) -> joint
    {"physics_joint_revolute_create", F_JointRevoluteCreate, 11},  // (inst1, inst2, x, y, lower, upper, limit, torque, speed, motor, collide) -> joint
    {"physics_joint_prismatic_create", F_JointPrismaticCreate, 13},// (inst1, inst2, x, y, axis x, axis y, lower, upper, limit, force, speed, motor, collide) -> joint
    {"physics_joint_pulley_create", F_JointPulleyCreate, 12},      // (inst1, inst2, ground x1, y1, x2, y2, local x1, y1, x2, y2, ratio, collide) -> joint
    {"physics_joint_wheel_create", F_JointWheelCreate, 12},        // (inst1, inst2, x, y, axis x, axis y, motor, torque, speed, frequency, damping, collide) -> joint
    {"physics_joint_gear_create", F_JointGearCreate, 5},           // (inst1, inst2, joint1, joint2, ratio) -> joint
    {"physics_joint_weld_create", F_JointWeldCreate, 8},           // (inst1, inst2, x, y, angle, frequency, damping, collide) -> joint
    {"physics_joint_friction_create", F_JointFrictionCreate, 7},   // (inst1, inst2, x, y, max force, max torque, collide) -> joint
    {"physics_joint_enable_motor", F_JointEnableMotor, 2},         // (joint, flag)
    {"physics_joint_get_value", F_JointGetValue, 2},               // (joint, number) -> value
    {"physics_joint_set_value", F_JointSetValue, 3},               // (joint, number, value)
    {"physics_joint_delete", F_JointDelete, 1},                    // (joint)
};
// clang-format on

}  // namespace

void Function_Physics_RegisterJoints() {
    for (const PhysicsRegistration& r : kJoints) Code_Function_Add(r.name, r.handler, r.argumentCount, false);
}
