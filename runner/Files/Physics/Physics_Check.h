#pragma once
// Checks before the physics library: Box2D stops the whole process when one
// of its assertions fails, so every value it would assert on (and every value
// that would poison its state: NaN, infinities) is checked here first.
//
// A failed check is reported the way the library's assertion would be: the
// expression text followed by one blank. With the assertion handler installed
// (-debug, or "Debug" in options.ini) that is a non-fatal run-time error;
// without it the text goes to the output console as one line. Either way the
// caller leaves the library alone and changes nothing. Main thread only.

#include <box2d/box2d.h>

#include <cstdint>

// Routes failed checks to the run-time error reporter.
void Physics_InstallAssertHandler();
// Failed checks back to the output console (tests).
void Physics_ResetAssertHandler();

// Reports the expression when the condition is false; returns the condition.
bool Physics_Check(bool condition, const char* expression);

bool Physics_IsFinite(float v);
bool Physics_IsFinite(const b2Vec2& v);

// The library world accepts no change while it steps.
bool Physics_CheckUnlocked(const b2World* world);

// Shapes. Points closer than the library's linear slop (0.005 m) are refused.
bool Physics_CheckCircle(float radius, const b2Vec2& centre);
bool Physics_CheckBox(float halfWidth, float halfHeight);
bool Physics_CheckEdge(const b2Vec2& a, const b2Vec2& b);
// 3 to 8 points, all finite, no two too close, spanning an area (the library's hull).
bool Physics_CheckPolygon(const b2Vec2* points, int32_t count);
// At least 2 points (3 for a loop), neighbours not too close.
bool Physics_CheckChain(const b2Vec2* points, int32_t count, bool loop);

// A world's scale (metres per pixel): positive, with a finite reciprocal
// (the write-back multiplies by it).
bool Physics_CheckScale(float scale);

// Material and body settings.
bool Physics_CheckDensity(float density);
bool Physics_CheckFriction(float friction);
bool Physics_CheckDamping(float damping);

// A shape's own size, whatever its density: its area, centroid and second
// moment (and an edge's squared length) finite in single precision. A huge
// scale or extent is refused here before any arithmetic on it overflows.
bool Physics_CheckShapeSize(const b2Shape* shape);

// Whether the library would accept the mass data on a body that may rotate:
// its inertia about the centre (inertia - mass x |centre|^2) must be positive
// when the inertia is. `mass` below or at 0 counts as 1, as the library takes it.
bool Physics_CheckMassData(float mass, const b2Vec2& centre, float inertia);

// The mass data the library would compute for the body after a change: the
// body's fixtures, less `without` (may be null), with the density of
// `changed` taken as `density` (may be null), plus `extra` with `extraDensity`
// (may be null). Checks that the mass, centre and inertia are finite in single
// precision, and so is the weight (mass x gravity), and, for a body free to
// rotate, the inertia about the centre as the library asserts it; true for
// bodies that are not dynamic.
bool Physics_CheckBodyMass(const b2Body* body, const b2Fixture* without, const b2Fixture* changed, float density,
                           const b2Shape* extra, float extraDensity);
// The same for the body turned dynamic (`asDynamic`) or free to rotate.
bool Physics_CheckBodyMassAs(const b2Body* body, bool asDynamic, bool fixedRotation);

// --- effects on a body ---
// What a value does to a dynamic body in one library step of `timeStep`
// seconds: each change of velocity it makes (h x F / m for a force, I / m for
// an impulse, h x T / I for a torque, with the turn a force or impulse off the
// centre gives) must be finite in single precision, and so must its square:
// the library squares velocities when it limits a step's motion.

bool Physics_CheckForce(const b2Body* body, const b2Vec2& force, const b2Vec2& point, float timeStep);
bool Physics_CheckImpulse(const b2Body* body, const b2Vec2& impulse, const b2Vec2& point);
bool Physics_CheckTorque(const b2Body* body, float torque, float timeStep);
bool Physics_CheckAngularImpulse(const b2Body* body, float impulse);
// A gravity every dynamic body of the world can weigh under (mass x gravity
// finite), whose pull in one step has a finite square.
bool Physics_CheckGravity(const b2World* world, const b2Vec2& gravity, float timeStep);
// A motor between two bodies: its speed squared finite, and its largest force
// (or torque, `angular`) in one step finite on the lighter body.
bool Physics_CheckMotor(const b2Body* bodyA, const b2Body* bodyB, float maxForce, float speed, float timeStep,
                        bool angular);

// Whether the body's position, angle and velocities are all finite.
bool Physics_IsBodyStateFinite(const b2Body* body);
