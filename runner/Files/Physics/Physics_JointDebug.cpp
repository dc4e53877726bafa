/*
 * Walks a body's joint list and draws from the library joint's anchors, choosing the shape by the
 * kind in the joint's record. A joint sits on the lists of both its bodies, so drawing both bodies
 * visits it twice.
 */
#include "Files/Physics/Physics_JointDebug.h"

#include "Files/Graphics/Draw_Shapes.h"
#include "Files/Physics/Physics_Joint.h"

namespace {

constexpr float kCrossHalf = 2.0f;  // pixels

void Line(const b2Vec2& a, const b2Vec2& b, float k) { Draw_Line(a.x * k, a.y * k, b.x * k, b.y * k); }

}  // namespace

void PhysicsBody_DrawJointsDebug(const b2Body* body, float k) {
    for (const b2JointEdge* e = body->GetJointList(); e != nullptr; e = e->next) {
        b2Joint* j = e->joint;
        const PhysicsJoint* record = PhysicsJoint_FindByLibraryJoint(j);
        // Without a record there is no kind to choose by, so the joint is skipped.
        if (record == nullptr) continue;
        switch (record->kind) {
            case PhysicsJointKind::Revolute: {
                // Only the anchor is scaled, so the cross keeps its size: x = 3 with k = 10 spans
                // 28 to 32.
                const float x = j->GetAnchorA().x * k, y = j->GetAnchorA().y * k;
                Draw_Line(x - kCrossHalf, y - kCrossHalf, x + kCrossHalf, y + kCrossHalf);
                Draw_Line(x - kCrossHalf, y + kCrossHalf, x + kCrossHalf, y - kCrossHalf);
                break;
            }
            case PhysicsJointKind::Prismatic: Line(j->GetAnchorA(), body->GetPosition(), k); break;
            case PhysicsJointKind::Distance: Line(j->GetAnchorA(), j->GetAnchorB(), k); break;
            case PhysicsJointKind::Pulley: {
                // The cast relies on the record's kind matching the library joint's real type.
                const auto* pulley = static_cast<const b2PulleyJoint*>(j);
                // Each body draws its own side of the pulley.
                if (j->GetBodyA() == body)
                    Line(j->GetAnchorA(), pulley->GetGroundAnchorA(), k);
                else
                    Line(j->GetAnchorB(), pulley->GetGroundAnchorB(), k);
                Line(pulley->GetGroundAnchorA(), pulley->GetGroundAnchorB(), k);
                break;
            }
            default: break;
        }
    }
}
