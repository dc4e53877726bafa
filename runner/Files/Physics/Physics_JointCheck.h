#pragma once
// Checks before a joint reaches the physics library (see Physics_Check.h):
// each reports as the library's assertion would and returns false, and the
// caller then makes or changes nothing.

#include <box2d/box2d.h>

// Two different bodies, both of the world (the library joins a body to
// another body of its own world only).
bool Physics_CheckJointBodies(const b2World* world, const b2Body* bodyA, const b2Body* bodyB);
// A finite value (anchors, axes, lengths, speeds, torques, ratios, angles).
bool Physics_CheckJointValue(float value);
bool Physics_CheckJointPoint(const b2Vec2& point);
// A spring: finite, not negative.
bool Physics_CheckJointFrequency(float frequency);
bool Physics_CheckJointDampingRatio(float dampingRatio);
// A pulley's ratio as the library's initialiser asserts it (above b2_epsilon).
bool Physics_CheckPulleyRatio(float ratio);
// A friction joint's largest force and torque: finite, not negative.
bool Physics_CheckFrictionForce(float force);
bool Physics_CheckFrictionTorque(float torque);
// Limits: the lower one not above the upper one.
bool Physics_CheckLimits(float lower, float upper);
