/*
 * Turns each precondition of a joint into one Physics_Check call, which gets the condition and the
 * text to report, and hands the result back as the bool. The functions share no state and can run
 * in any order.
 */
#include "Files/Physics/Physics_JointCheck.h"

#include "Files/Physics/Physics_Check.h"

bool Physics_CheckJointBodies(const b2World* world, const b2Body* bodyA, const b2Body* bodyB) {
    // The && stops at the first failure, so one call reports at most one message. Both bodies are
    // dereferenced at once, so neither may be null.
    return Physics_Check(bodyA->GetWorld() == world && bodyB->GetWorld() == world,
                         "bodyA->GetWorld() == this && bodyB->GetWorld() == this") &&
           Physics_Check(bodyA != bodyB, "def->bodyA != def->bodyB");
}

bool Physics_CheckJointValue(float value) { return Physics_Check(Physics_IsFinite(value), "b2IsValid(value)"); }

bool Physics_CheckJointPoint(const b2Vec2& point) { return Physics_Check(Physics_IsFinite(point), "point.IsValid()"); }

bool Physics_CheckJointFrequency(float frequency) {
    // Infinity would pass the >= 0 test alone, hence the separate finiteness test; zero is
    // accepted.
    return Physics_Check(Physics_IsFinite(frequency) && frequency >= 0.0f,
                         "b2IsValid(frequencyHz) && frequencyHz >= 0.0f");
}

bool Physics_CheckJointDampingRatio(float dampingRatio) {
    return Physics_Check(Physics_IsFinite(dampingRatio) && dampingRatio >= 0.0f,
                         "b2IsValid(dampingRatio) && dampingRatio >= 0.0f");
}

bool Physics_CheckPulleyRatio(float ratio) {
    return Physics_Check(Physics_IsFinite(ratio) && ratio > b2_epsilon, "ratio > b2_epsilon");
}

bool Physics_CheckFrictionForce(float force) {
    return Physics_Check(Physics_IsFinite(force) && force >= 0.0f, "b2IsValid(force) && force >= 0.0f");
}

bool Physics_CheckFrictionTorque(float torque) {
    return Physics_Check(Physics_IsFinite(torque) && torque >= 0.0f, "b2IsValid(torque) && torque >= 0.0f");
}

// Equal limits pass. NaN on either side fails the comparison, but infinities can pass, so
// finiteness needs Physics_CheckJointValue.
bool Physics_CheckLimits(float lower, float upper) { return Physics_Check(lower <= upper, "lower <= upper"); }
