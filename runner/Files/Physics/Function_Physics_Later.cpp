// The Physics family's joint rows, registered in their place so the family
// keeps its 98 entries and their indices. Until joints are built they answer
// as with no joint in the joint table ([physics-joints]).

#include <cmath>
#include <iterator>
#include <utility>

#include "Files/Code/Code_Arguments.h"
#include "Files/Code/Code_Error.h"
#include "Files/Function/Function_Builtin.h"
#include "Files/Physics/Function_Physics.h"
#include "Files/Physics/Physics_World.h"

namespace {

// --- joints: an empty joint table ---

// A creator makes nothing: -1.
GAME_BUILTIN(F_JointCreate) { ScriptValue_SetReal(result, -1.0); }

// Every joint id names no joint.
GAME_BUILTIN(F_JointMissing) { Error_Report("A joint does not exist", false); }
GAME_BUILTIN(F_JointGetValue) {
    ScriptValue_SetReal(result, -1.0);
    Error_Report("A joint does not exist", false);
}

// Deleting needs the world; an id not in the table is ignored.
GAME_BUILTIN(F_JointDelete) {
    if (Physics_CurrentWorld() == nullptr)
        Error_Report("The current room does not have a physics world representation", false);
}

// clang-format off
const PhysicsRegistration kJoints[] = {
    {"physics_joint_distance_create", F_JointCreate, 7},   // (inst1, inst2, x1, y1, x2, y2, collide)
    {"physics_joint_rope_create", F_JointCreate, 8},       // (inst1, inst2, x1, y1, x2, y2, max length, collide)
    {"physics_joint_revolute_create", F_JointCreate, 11},  // (inst1, inst2, x, y, lower, upper, limit, torque, speed, motor, collide)
    {"physics_joint_prismatic_create", F_JointCreate, 13}, // (inst1, inst2, x, y, axis x, axis y, lower, upper, limit, force, speed, motor, collide)
    {"physics_joint_pulley_create", F_JointCreate, 12},    // (inst1, inst2, ground x1, y1, x2, y2, local x1, y1, x2, y2, ratio, collide)
    {"physics_joint_wheel_create", F_JointCreate, 12},     // (inst1, inst2, x, y, axis x, axis y, motor, torque, speed, frequency, damping, collide)
    {"physics_joint_gear_create", F_JointCreate, 5},       // (inst1, inst2, joint1, joint2, ratio)
    {"physics_joint_weld_create", F_JointCreate, 8},       // (inst1, inst2, x, y, angle, frequency, damping, collide)
    {"physics_joint_friction_create", F_JointCreate, 7},   // (inst1, inst2, x, y, max force, max torque, collide)
    {"physics_joint_enable_motor", F_JointMissing, 2},     // (joint, flag)
    {"physics_joint_get_value", F_JointGetValue, 2},       // (joint, number) -> value
    {"physics_joint_set_value", F_JointMissing, 3},        // (joint, number, value)
    {"physics_joint_delete", F_JointDelete, 1},            // (joint)
};
// clang-format on

}  // namespace

void Function_Physics_RegisterJoints() {
    for (const PhysicsRegistration& r : kJoints) Code_Function_Add(r.name, r.handler, r.argumentCount, false);
}

