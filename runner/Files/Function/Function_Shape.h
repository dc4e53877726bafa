#pragma once
// Point and rectangle shape tests of the Game family: a point against a
// rectangle, triangle or circle, and a rectangle against a rectangle, triangle
// or circle. Pure geometry on single-precision arguments; no instance is read.
//
// Point tests answer 0 or 1; rectangle tests 0 (apart), 1 (wholly inside the
// other shape) or 2 (overlapping in part).

// Barycentric point-in-triangle test in single precision: inside when
// u >= 0, v >= 0 and u + v < 1, so the edge opposite the first corner is
// outside and the two edges through it are inside. A degenerate triangle
// holds no point.
bool Shape_PointInTriangle(float px, float py, float x1, float y1, float x2, float y2, float x3, float y3);

// Registers the six built-ins in their fixed order (called by the Game family's registrar).
void Function_Shape_Register();
