#pragma once
// Debug drawing of the physics world: the library walks the world and calls
// back `CPhysicsDebugRender`, which draws with the engine's primitives in room
// pixels; `PhysicsBody_DrawDebug` draws one body's own fixtures directly.
//
// Script flags and the library bits they select: 1 shapes, 2 joints, 4 centres
// of mass, 8 bounding boxes, 64 contact pairs; 16 and 32 select nothing.

#include <box2d/box2d.h>

#include <cstdint>

struct PhysicsWorld;
struct PhysicsBody;

class CPhysicsDebugRender : public b2Draw {
public:
    explicit CPhysicsDebugRender(PhysicsWorld* world) : m_pWorld(world) {}
    void DrawPolygon(const b2Vec2* vertices, int32 count, const b2Color& colour) override;
    void DrawSolidPolygon(const b2Vec2* vertices, int32 count, const b2Color& colour) override;
    void DrawCircle(const b2Vec2& centre, float radius, const b2Color& colour) override;
    void DrawSolidCircle(const b2Vec2& centre, float radius, const b2Vec2& axis, const b2Color& colour) override;
    void DrawSegment(const b2Vec2& p1, const b2Vec2& p2, const b2Color& colour) override;
    void DrawTransform(const b2Transform& transform) override;
    // The library marks the ends of two-sided edges with points; the engine's
    // debug view draws edges as lines only.
    void DrawPoint(const b2Vec2&, float, const b2Color&) override {}

private:
    PhysicsWorld* m_pWorld;
};

// The library colour as the engine's 0x00BBGGRR: each component x 256,
// truncated, its low 8 bits (so 1.0 becomes 0).
uint32_t Physics_DebugColour(const b2Color& colour);
// The library draw bits of the script flags (their low 8 bits).
uint32_t Physics_DebugDrawBits(int32_t flags);

// Draws the world with the flags; the renderer's flags are 0 again afterwards.
void PhysicsWorld_DrawDebug(PhysicsWorld* world, int32_t flags);
// The body's circles and polygons in the current colour.
void PhysicsBody_DrawDebug(PhysicsBody* body, float inverseScale);
