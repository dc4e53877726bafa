#pragma once
// Physics fixtures: shape and material descriptions that scripts build step by
// step and bind to instances (Physics_Body.h). Binding copies a fixture into
// library fixtures, so a fixture can be bound many times and deleted without
// touching the bodies made from it.
//
// Fixtures live in one global table by id (1024 buckets); ids start at 1 and
// are never reused. Lengths are in metres. Main thread only.

#include <box2d/box2d.h>

#include <cstdint>
#include <vector>

class CInstance;

enum class PhysicsShape : int32_t { None, Circle, Box, Edge, Polygon, Chain };

constexpr int32_t kPhysicsPolygonMaxPoints = 8;
constexpr int32_t kPhysicsPointStartCapacity = 8;

struct PhysicsFixture {
    float linearDamping = 0.0f;
    float angularDamping = 0.0f;
    bool awake = true;
    int32_t pointCount = 0;
    int32_t pointCapacity = 0;
    std::vector<b2Vec2> points;  // pointCount of them are used
    bool kinematic = false;
    bool chainLoop = false;
    int32_t id = 0;
    // The definition: shape and material.
    PhysicsShape shape = PhysicsShape::None;
    float radius = 0.0f;                         // circle
    float halfWidth = 0.0f, halfHeight = 0.0f;   // box
    float friction = 0.2f;
    float restitution = 0.0f;
    float density = 0.0f;
    bool sensor = false;
    uint32_t category = 1;
    uint32_t mask = 0xFFFF;
    int32_t group = 0;
};

// --- the table ---

// A new fixture with the next id and the defaults above.
PhysicsFixture* PhysicsFixture_Create();
PhysicsFixture* PhysicsFixture_Find(int32_t id);
// False when no fixture has the id.
bool PhysicsFixture_Delete(int32_t id);
// Deletes every fixture and starts the ids at 1 again (program exit, tests).
void PhysicsFixture_DeleteAll();

// --- shapes ---
// Each setter first drops the current shape and its points.

void PhysicsFixture_SetCircleShape(PhysicsFixture* fixture, float radius);
void PhysicsFixture_SetBoxShape(PhysicsFixture* fixture, float halfWidth, float halfHeight);
void PhysicsFixture_SetEdgeShape(PhysicsFixture* fixture, float x1, float y1, float x2, float y2);
void PhysicsFixture_SetPolygonShape(PhysicsFixture* fixture);
void PhysicsFixture_SetChainShape(PhysicsFixture* fixture, bool loop);

// A polygon takes up to 8 points, each followed by the convexity check (which
// reports "ERROR: The polygon shape for fixture %d is concave or ordered
// anti-clockwise" and fails, the point staying in); a chain grows its room to
// count x 3 / 2 when full. False for a ninth polygon point and for any other shape.
bool PhysicsFixture_AddPoint(PhysicsFixture* fixture, float x, float y);

// Whether every point, seen in room coordinates (y down), runs clockwise with
// every other point strictly on the inner side of every edge.
bool PhysicsFixture_IsConvexClockwise(const b2Vec2* points, int32_t count);

// The library shapes a binding makes from the fixture: one for a circle, box,
// edge or polygon, one two-sided edge per segment of a chain (the library's
// own chains collide on one side only). False, with a report, when the shape
// is missing or the library would refuse it: "Too few vertices in polygon
// shape fixture for %s" (fatal) for a polygon of fewer than 3 points, else the
// check's own text.
struct PhysicsShapeSet {
    PhysicsShape kind = PhysicsShape::None;
    b2CircleShape circle;
    b2PolygonShape polygon;             // a box or a polygon
    std::vector<b2EdgeShape> edges;     // an edge, or the segments of a chain
    int32_t Count() const;
    const b2Shape* At(int32_t i) const;
};
bool PhysicsFixture_MakeShapes(const PhysicsFixture* fixture, const CInstance* instance, PhysicsShapeSet* out);
