/*
 * Draws physics shapes in room pixels for debugging, by two routes. For a whole world, the script
 * flags are turned into library bits and the library calls the renderer back with metres, which
 * each callback scales by the world's inverse scale. For a single body, its fixtures are walked
 * directly with a scale given by the caller, and its joints follow.
 */
#include "Files/Physics/Physics_Debug.h"

#include "Files/Graphics/Draw_Colour.h"
#include "Files/Graphics/Draw_Shapes.h"
#include "Files/Physics/Physics_Body.h"
#include "Files/Physics/Physics_JointDebug.h"
#include "Files/Physics/Physics_World.h"

namespace {

constexpr float kAxisLength = 0.4f;  // metres
constexpr uint32_t kRed = 255;
constexpr uint32_t kBlue = 255u << 16;

// Truncates after scaling: 0.5 gives 128 and 0.9 gives 230 (from 230.4).
int32_t Component(float c) { return static_cast<int32_t>(c * 256.0f) & 0xFF; }

}  // namespace

uint32_t Physics_DebugColour(const b2Color& colour) {
    return Draw_MakeColour(Component(colour.r), Component(colour.g), Component(colour.b));
}

// The bits are mapped one by one because the numbering differs: script flag 4 means centres of
// mass, while the library's own bit 4 means bounding boxes. Flags 5 select shapes and centres of
// mass.
uint32_t Physics_DebugDrawBits(int32_t flags) {
    uint32_t bits = 0;
    if ((flags & 1) != 0) bits |= b2Draw::e_shapeBit;
    if ((flags & 2) != 0) bits |= b2Draw::e_jointBit;
    if ((flags & 4) != 0) bits |= b2Draw::e_centerOfMassBit;
    if ((flags & 8) != 0) bits |= b2Draw::e_aabbBit;
    if ((flags & 64) != 0) bits |= b2Draw::e_pairBit;
    return bits;
}

void CPhysicsDebugRender::DrawPolygon(const b2Vec2* v, int32 count, const b2Color& colour) {
    Draw_SetColour(Physics_DebugColour(colour));
    const float k = PhysicsWorld_InverseScale(m_pWorld);
    for (int32 i = 0; i < count; ++i) {
        const b2Vec2& a = v[i];
        // The remainder closes the outline: with 4 vertices, the last edge runs from 3 back to 0.
        const b2Vec2& b = v[(i + 1) % count];
        Draw_Line(a.x * k, a.y * k, b.x * k, b.y * k);
    }
}

void CPhysicsDebugRender::DrawSolidPolygon(const b2Vec2* v, int32 count, const b2Color& colour) {
    Draw_SetColour(Physics_DebugColour(colour));
    if (count < 3) return;
    const float k = PhysicsWorld_InverseScale(m_pWorld);
    // A fan around vertex 0, which fills the shape because library polygons are convex. Five
    // vertices give the triangles 0-1-2, 0-2-3 and 0-3-4.
    for (int32 i = 1; i + 1 < count; ++i)
        Draw_Triangle(v[0].x * k, v[0].y * k, v[i].x * k, v[i].y * k, v[i + 1].x * k, v[i + 1].y * k, false);
}

void CPhysicsDebugRender::DrawCircle(const b2Vec2& c, float r, const b2Color& colour) {
    Draw_SetColour(Physics_DebugColour(colour));
    const float k = PhysicsWorld_InverseScale(m_pWorld);
    // The ellipse is given by its bounding corners: centre (2, 3), radius 1 and k = 10 give (10,
    // 20) to (30, 40).
    Draw_Ellipse((c.x - r) * k, (c.y - r) * k, (c.x + r) * k, (c.y + r) * k, true);
}

// The axis is ignored, so the circle does not show the body's rotation.
void CPhysicsDebugRender::DrawSolidCircle(const b2Vec2& c, float r, const b2Vec2&, const b2Color& colour) {
    Draw_SetColour(Physics_DebugColour(colour));
    const float k = PhysicsWorld_InverseScale(m_pWorld);
    Draw_Ellipse((c.x - r) * k, (c.y - r) * k, (c.x + r) * k, (c.y + r) * k, false);
}

void CPhysicsDebugRender::DrawSegment(const b2Vec2& p1, const b2Vec2& p2, const b2Color& colour) {
    Draw_SetColour(Physics_DebugColour(colour));
    const float k = PhysicsWorld_InverseScale(m_pWorld);
    Draw_Line(p1.x * k, p1.y * k, p2.x * k, p2.y * k);
}

void CPhysicsDebugRender::DrawTransform(const b2Transform& xf) {
    const float k = PhysicsWorld_InverseScale(m_pWorld);
    const b2Vec2 p = xf.p;
    // The axis ends are found in metres and scaled with the origin, so at k = 10 each line is 4
    // pixels long. X is red, Y is blue.
    const b2Vec2 xAxis = p + kAxisLength * xf.q.GetXAxis();
    const b2Vec2 yAxis = p + kAxisLength * xf.q.GetYAxis();
    Draw_SetColour(kRed);
    Draw_Line(p.x * k, p.y * k, xAxis.x * k, xAxis.y * k);
    Draw_SetColour(kBlue);
    Draw_Line(p.x * k, p.y * k, yAxis.x * k, yAxis.y * k);
}

void PhysicsWorld_DrawDebug(PhysicsWorld* world, int32_t flags) {
    // The flags must be set before DebugDraw, which reads them to choose what to draw.
    world->debugRender->SetFlags(Physics_DebugDrawBits(flags & 0xFF));
    world->world->DebugDraw();
    world->debugRender->SetFlags(0);
}

// Sets no colour itself for the fixtures. Edges and chains match neither branch and are not drawn.
void PhysicsBody_DrawDebug(PhysicsBody* body, float k) {
    if (body == nullptr || body->body == nullptr) return;
    const b2Body* b = body->body;
    const b2Transform& xf = b->GetTransform();
    for (const b2Fixture* f = b->GetFixtureList(); f != nullptr; f = f->GetNext()) {
        const b2Shape* shape = f->GetShape();
        if (shape->GetType() == b2Shape::e_circle) {
            // Centred on the body: the circle's own offset is not applied.
            const float r = shape->m_radius;
            const b2Vec2 p = b->GetPosition();
            Draw_Ellipse((p.x - r) * k, (p.y - r) * k, (p.x + r) * k, (p.y + r) * k, true);
        } else if (shape->GetType() == b2Shape::e_polygon) {
            const auto* polygon = static_cast<const b2PolygonShape*>(shape);
            for (int32 i = 0; i < polygon->m_count; ++i) {
                // Vertices are stored relative to the body, so each is rotated and moved by its
                // transform before scaling.
                const b2Vec2 a = b2Mul(xf, polygon->m_vertices[i]);
                const b2Vec2 c = b2Mul(xf, polygon->m_vertices[(i + 1) % polygon->m_count]);
                Draw_Line(a.x * k, a.y * k, c.x * k, c.y * k);
            }
        }
    }
    PhysicsBody_DrawJointsDebug(b, k);
}
