#pragma once
// The shapes particle groups are filled from and particle regions are
// deleted with: a circle, a box or a polygon of up to 8 points, in metres,
// tested as the physics library tests its own shapes (edges inside).
//
// A polygon is built from its collected points when it is used: fewer than 3
// points, or points that span no area, are reported as the library's
// assertion and the library's box of half size 1 m stands in. Non-finite
// sizes are reported and hold no point. Main thread only.

#include <box2d/box2d.h>

#include <cstdint>

struct PhysicsParticleShape {
    enum Kind : int32_t { None, Circle, Polygon };
    Kind kind = None;
    float radius = 0.0f;         // circle, centred on the origin
    b2PolygonShape polygon;      // box or built polygon
    b2Vec2 points[b2_maxPolygonVertices];
    int32_t pointCount = 0;      // points collected for a polygon
    bool collecting = false;     // a polygon still taking points
    bool valid = false;          // the shape may be tested (finite, built)
};

// A circle of |radius| metres around the origin.
void PhysicsParticleShape_SetCircle(PhysicsParticleShape* shape, float radius);
// The library's box of half extents (hx, hy) around the origin; a negative
// extent holds no point, as the library's inside-out box.
void PhysicsParticleShape_SetBox(PhysicsParticleShape* shape, float hx, float hy);
// An empty polygon that takes points.
void PhysicsParticleShape_SetPolygon(PhysicsParticleShape* shape);
// Appends a point while the shape is a polygon with fewer than 8; false otherwise.
bool PhysicsParticleShape_AddPoint(PhysicsParticleShape* shape, const b2Vec2& point);
// Builds a polygon from its collected points (hull, normals); circles and
// boxes are left as they are.
void PhysicsParticleShape_Finish(PhysicsParticleShape* shape);

// Whether the point (in the shape's own frame) lies inside.
bool PhysicsParticleShape_Contains(const PhysicsParticleShape& shape, const b2Vec2& point);
// The shape's bounds in its own frame as the library boxes it (a polygon's
// with its skin); false when it holds no point.
bool PhysicsParticleShape_Bounds(const PhysicsParticleShape& shape, b2Vec2* lower, b2Vec2* upper);

// Calls `add` (with the context) for each point of the grid of the given
// stride (multiples of it in the shape's frame) that the shape contains, row
// by row from the top, each row from the left, moved by the transform. Stops
// when `add` answers false or after `budget` rows and points; false when it
// stopped for the budget.
using PhysicsParticleShapeVisit = bool (*)(void* context, const b2Vec2& point);
bool PhysicsParticleShape_Fill(const PhysicsParticleShape& shape, const b2Transform& xf, float stride, int64_t budget,
                               PhysicsParticleShapeVisit add, void* context);
