#pragma once
// Physics joints: a library joint between two bodies, known to scripts by an
// id. Every joint has a `PhysicsJoint` record in one global table (512
// buckets, ids from 1, never reused), and the library joint's user data points
// back at its record.
//
// Our layer over Box2D 2.4.1:
// - The rope joint (kind 10) is a library distance joint with lengths 0 to
//   its maximum, no spring: it only keeps the bodies from moving apart.
// - Distance, wheel and weld joints keep a frequency (Hz) and a damping ratio;
//   the library takes a stiffness and a damping, computed from them and the
//   bodies' masses (distance and wheel: b2LinearStiffness) or rotational
//   inertias (weld: b2AngularStiffness) whenever either is set and before
//   every step (the masses may have changed). A distance joint with frequency
//   0 is rigid (both lengths equal to its length); with a frequency it is a
//   spring towards its length, free between 0 and the largest length.
// - Revolute limits keep what was set; the library gets (lower, upper), or
//   (lower, lower) while the lower limit lies above the upper one.
// - A gear joint holds its two joints: deleting either (or a body under one)
//   deletes the gear joint and its record first.
//
// Values the library would assert on are refused through Physics_Check first
// (Physics_JointCheck.h). Main thread only.

#include <box2d/box2d.h>

#include <cstdint>

struct PhysicsWorld;
struct PhysicsBody;

// Joint kinds by the library's numbering, and the rope as kind 10.
enum class PhysicsJointKind : int32_t {
    Revolute = 1,
    Prismatic = 2,
    Distance = 3,
    Pulley = 4,
    Gear = 6,
    Wheel = 7,
    Weld = 8,
    Friction = 9,
    Rope = 10,
};

// Property numbers of physics_joint_get_value and physics_joint_set_value (the
// phy_joint_ constants for 0 to 18).
enum PhysicsJointValue : int32_t {
    kJointAnchor1X = 0,
    kJointAnchor1Y = 1,
    kJointAnchor2X = 2,
    kJointAnchor2Y = 3,
    kJointReactionForceX = 4,
    kJointReactionForceY = 5,
    kJointReactionTorque = 6,
    kJointMotorSpeed = 7,
    kJointAngle = 8,
    kJointMotorTorque = 9,
    kJointMaxMotorTorque = 10,
    kJointTranslation = 11,
    kJointSpeed = 12,
    kJointMotorForce = 13,
    kJointMaxMotorForce = 14,
    kJointLength1 = 15,
    kJointLength2 = 16,
    kJointDampingRatio = 17,
    kJointFrequency = 18,
    kJointLowerAngle = 19,
    kJointUpperAngle = 20,
    kJointLimitOn = 21,
    kJointMaxLength = 22,
    kJointMaxTorque = 23,
    kJointMaxForce = 24,
};

struct PhysicsJoint {
    PhysicsWorld* world = nullptr;
    b2Joint* joint = nullptr;
    int32_t id = 0;
    PhysicsJointKind kind = PhysicsJointKind::Revolute;
    float frequency = 0.0f;     // distance, wheel, weld (Hz)
    float dampingRatio = 0.0f;  // distance, wheel, weld
    float lower = 0.0f;         // revolute limits as set (radians)
    float upper = 0.0f;
};

// The record of a library joint (its user data), or null for a joint made
// without one.
inline PhysicsJoint* PhysicsJoint_FindByLibraryJoint(const b2Joint* joint) {
    return reinterpret_cast<PhysicsJoint*>(const_cast<b2Joint*>(joint)->GetUserData().pointer);
}

// --- the table ---

// The library makes the joint from the definition; its record (this world,
// the joint, the next id, the kind) joins the table. Null (with a report) when
// the world is stepping.
PhysicsJoint* PhysicsWorld_CreateJoint(PhysicsWorld* world, const b2JointDef& def, PhysicsJointKind kind);
PhysicsJoint* PhysicsJoint_Find(int32_t id);
// False when the id is not in the table. Otherwise the gear joints over the
// joint go first, then the record leaves the table and the library destroys
// the joint.
bool PhysicsJoint_Delete(int32_t id);
// The same for a library joint with or without a record.
void PhysicsJoint_DestroyLibraryJoint(b2Joint* joint);
// Every joint on the body's joint list (body teardown, before the body goes).
void PhysicsBody_DeleteJoints(b2Body* body);
// The records of every joint left in the world leave the table; the library
// joints stay for the world's own destruction.
void PhysicsWorld_ForgetJoints(PhysicsWorld* world);
// Empties the table and starts the ids at 1 again (program exit).
void PhysicsJoint_DeleteAll();
int32_t PhysicsJoint_Count();

// --- motors, values ---

// Revolute, prismatic and wheel joints: both bodies woken, motor on or off.
void PhysicsJoint_EnableMotor(PhysicsJoint* joint, bool on);
// The value numbered `number` (0 for numbers the kind does not have).
float PhysicsJoint_GetValue(const PhysicsJoint* joint, int32_t number);
// Sets the value numbered `number`; numbers the kind does not have, and
// values refused by the checks, change nothing.
void PhysicsJoint_SetValue(PhysicsJoint* joint, int32_t number, float value);

// --- our layer ---

// The library's spring of a distance, wheel or weld joint from the record's
// frequency and damping ratio (and, for the distance joint, its lengths).
void PhysicsJoint_ApplySpring(PhysicsJoint* joint);
// The stiffness and damping alone, from the bodies' masses (or rotational
// inertias) as they are now.
void PhysicsJoint_SetSpringConstants(PhysicsJoint* joint);
// The record's frequency (the library's spring follows with ApplySpring).
void PhysicsJoint_SetFrequency(PhysicsJoint* joint, float frequency);
// Before a step: every spring's stiffness and damping from the masses its
// bodies have now (a body's mass changes with its fixtures and densities).
void PhysicsWorld_UpdateSprings(PhysicsWorld* world);
// The record's revolute limits as set, and the library's as it can take them.
void PhysicsJoint_SetRevoluteLimits(PhysicsJoint* joint, float lower, float upper);
