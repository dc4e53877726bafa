#pragma once
// Debug drawing of a body's joints (physics_draw_debug), in the current
// drawing colour and room pixels.

#include <box2d/box2d.h>

// The joints on the body's joint list, in its order: a revolute joint as a
// 4 x 4 pixel cross at its first anchor, a prismatic joint as a line from its
// first anchor to the body, a distance joint as a line between its anchors, a
// pulley as the line from the body's anchor to its ground anchor and the line
// between the ground anchors; other kinds draw nothing.
void PhysicsBody_DrawJointsDebug(const b2Body* body, float inverseScale);
