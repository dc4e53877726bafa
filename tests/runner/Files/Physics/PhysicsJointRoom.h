#pragma once
// Test support for joints: a physics room (scale 0.1, 30 steps a second,
// update speed 30) with a static ground box at (100, 100), dynamic boxes at
// (200, 100) and (300, 100), and an instance without a body at (50, 50).
// Objects: 0 ground, 1 box, 2 bare.

#include "PhysicsFamily.h"

constexpr int32_t kGround = 100001, kBox1 = 100002, kBox2 = 100003, kBare = 100004;

class PhysicsJointRoomTest : public PhysicsFamilyTest {
public:
    void SetUpRoom() {
        BoxObject(0.0f, {}, "objGround");
        BoxObject(0.5f, {}, "objBox");
        AddObject();
        StartPhysicsRoom({InstanceRec{.x = 100, .y = 100, .object = 0, .id = kGround},
                          InstanceRec{.x = 200, .y = 100, .object = 1, .id = kBox1},
                          InstanceRec{.x = 300, .y = 100, .object = 1, .id = kBox2},
                          InstanceRec{.x = 50, .y = 50, .object = 2, .id = kBare}});
    }
    double Get(double joint, double number, std::string* error = nullptr) {
        return Call("physics_joint_get_value", {joint, number}, nullptr, error).real;
    }
    void Set(double joint, double number, double value) { Call("physics_joint_set_value", {joint, number, value}); }
};
