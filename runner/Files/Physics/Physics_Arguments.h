#pragma once
// Reading the Physics family's arguments: every argument as a real (a missing
// one as 0); ids, targets and counts rounded to the nearest integer; flags
// true above 0.5; lengths and positions in pixels turned into metres with the
// world's scale.

#include <cmath>
#include <cstdint>

#include "Files/Code/Code_Arguments.h"
#include "Files/Code/Code_Numbers.h"
#include "Files/Physics/Physics_World.h"

// The report of a built-in called while the room has no world.
constexpr const char* kPhysicsNoWorld = "The current room does not have a physics world representation";

inline double PhysicsArg_Real(const ScriptValue* args, int32_t argc, int32_t n) {
    return n < argc ? Arg_GetReal(args, n) : 0.0;
}
inline float PhysicsArg_Single(const ScriptValue* args, int32_t argc, int32_t n) {
    return Number_ToSingle(PhysicsArg_Real(args, argc, n));
}
inline int32_t PhysicsArg_Rounded(const ScriptValue* args, int32_t argc, int32_t n) {
    return Number_TruncateToInt32(std::nearbyint(PhysicsArg_Real(args, argc, n)));
}
inline bool PhysicsArg_Flag(const ScriptValue* args, int32_t argc, int32_t n) {
    return PhysicsArg_Real(args, argc, n) > 0.5;
}
inline float PhysicsArg_Metres(const PhysicsWorld* world, const ScriptValue* args, int32_t argc, int32_t n) {
    return Number_ToSingle(PhysicsArg_Real(args, argc, n) * static_cast<double>(world->scale));
}
