/*
 * Answers script questions about whether a point or rectangle lies within another shape. The
 * handlers read their arguments as floats, run them through the small helpers and set one number
 * as the result; no state is shared, so calls may come in any order. Differences and products are
 * formed in double and rounded back to float step by step, so answers exactly on a boundary depend
 * on that rounding. Shape_PointInTriangle also serves the rectangle test, once per corner.
 */
#include "Files/Function/Function_Shape.h"

#include <algorithm>
#include <cmath>

#include "Files/Code/Code_Arguments.h"
#include "Files/Function/Function_Builtin.h"

namespace {

// A sum or product formed in double precision from floats, kept in single precision.
float F(double v) { return static_cast<float>(v); }

// Both ends count as inside. If low is greater than high, no value passes.
bool Within(float v, float low, float high) { return v >= low && v <= high; }

bool InRect(float x, float y, float left, float top, float right, float bottom) {
    return Within(x, left, right) && Within(y, top, bottom);
}

// Compares squares to avoid a root; a point exactly on the rim is inside.
bool InCircle(float x, float y, float cx, float cy, float r2) {
    const float dx = F(static_cast<double>(x) - cx), dy = F(static_cast<double>(y) - cy);
    return r2 >= F(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy);
}

// Normalised rectangle: left <= right, top <= bottom.
struct Rect {
    float l, t, r, b;
};

// Accepts any two opposite corners: (10, 20) and (0, 5) become left 0, top 5, right 10, bottom 20.
Rect Normalise(float x1, float y1, float x2, float y2) {
    return {std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
}

// The answer is not symmetric: s inside d gives 1, but d inside s gives 2. Touching counts, so s
// from (0, 0) to (10, 10) and d from (10, 0) to (20, 10) give 2.
int RectangleInRectangle(const Rect& s, const Rect& d) {
    const float sx[4] = {s.l, s.r, s.r, s.l}, sy[4] = {s.t, s.t, s.b, s.b};
    int inside = 0;
    for (int i = 0; i < 4; ++i) inside += InRect(sx[i], sy[i], d.l, d.t, d.r, d.b) ? 1 : 0;
    if (inside == 4) return 1;
    if (inside > 0) return 2;
    const float dx[4] = {d.l, d.r, d.r, d.l}, dy[4] = {d.t, d.t, d.b, d.b};
    for (int i = 0; i < 4; ++i)
        if (InRect(dx[i], dy[i], s.l, s.t, s.r, s.b)) return 2;
    // Edges crossing without a corner of either inside the other.
    const bool dlIn = Within(d.l, s.l, s.r), drIn = Within(d.r, s.l, s.r);
    const bool stIn = Within(s.t, d.t, d.b), sbIn = Within(s.b, d.t, d.b);
    // Catches a wide s crossing a tall d: with s (0, 4, 10, 6) and d (4, 0, 6, 10), the left side
    // of d lies within the width of s and the top of s within the height of d. The next test
    // handles the opposite case.
    if ((dlIn && stIn) || (drIn && stIn) || (drIn && sbIn) || (dlIn && sbIn)) return 2;
    const bool slIn = Within(s.l, d.l, d.r), srIn = Within(s.r, d.l, d.r);
    const bool dtIn = Within(d.t, s.t, s.b), dbIn = Within(d.b, s.t, s.b);
    if ((slIn && dtIn) || (srIn && dtIn) || (srIn && dbIn) || (slIn && dbIn)) return 2;
    return 0;
}

GAME_BUILTIN(F_PointInRectangle) {
    GAME_NEED_ARGS(6);
    const float px = Arg_GetFloat(args, 0), py = Arg_GetFloat(args, 1);
    const float x1 = Arg_GetFloat(args, 2), y1 = Arg_GetFloat(args, 3);
    const float x2 = Arg_GetFloat(args, 4), y2 = Arg_GetFloat(args, 5);
    // The corners are not sorted, so the first must be the top left one; reversed corners contain
    // no point.
    ScriptValue_SetReal(result, InRect(px, py, x1, y1, x2, y2) ? 1.0 : 0.0);
}

GAME_BUILTIN(F_PointInTriangle) {
    GAME_NEED_ARGS(8);
    float a[8];
    for (int i = 0; i < 8; ++i) a[i] = Arg_GetFloat(args, i);
    ScriptValue_SetReal(result, Shape_PointInTriangle(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]) ? 1.0 : 0.0);
}

GAME_BUILTIN(F_PointInCircle) {
    GAME_NEED_ARGS(5);
    const float px = Arg_GetFloat(args, 0), py = Arg_GetFloat(args, 1);
    const float cx = Arg_GetFloat(args, 2), cy = Arg_GetFloat(args, 3), r = Arg_GetFloat(args, 4);
    const float dx = F(static_cast<double>(px) - cx), dy = F(static_cast<double>(py) - cy);
    const float distance = std::sqrt(F(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy));
    // Radius 0 holds only the centre, and a negative radius holds nothing, since a distance is
    // never below 0.
    ScriptValue_SetReal(result, r >= distance ? 1.0 : 0.0);
}

GAME_BUILTIN(F_RectangleInRectangle) {
    GAME_NEED_ARGS(8);
    float a[8];
    for (int i = 0; i < 8; ++i) a[i] = Arg_GetFloat(args, i);
    ScriptValue_SetReal(result,
                        RectangleInRectangle(Normalise(a[0], a[1], a[2], a[3]), Normalise(a[4], a[5], a[6], a[7])));
}

GAME_BUILTIN(F_RectangleInTriangle) {
    GAME_NEED_ARGS(10);
    float a[10];
    for (int i = 0; i < 10; ++i) a[i] = Arg_GetFloat(args, i);
    const float cx[4] = {a[0], a[2], a[2], a[0]}, cy[4] = {a[1], a[1], a[3], a[3]};
    int inside = 0;
    for (int i = 0; i < 4; ++i)
        inside += Shape_PointInTriangle(cx[i], cy[i], a[4], a[5], a[6], a[7], a[8], a[9]) ? 1 : 0;
    // Only the rectangle's four corners decide this answer.
    ScriptValue_SetReal(result, inside == 4 ? 1 : (inside > 0 ? 2 : 0));
}

GAME_BUILTIN(F_RectangleInCircle) {
    GAME_NEED_ARGS(7);
    const float x1 = Arg_GetFloat(args, 0), y1 = Arg_GetFloat(args, 1);
    const float x2 = Arg_GetFloat(args, 2), y2 = Arg_GetFloat(args, 3);
    const float cx = Arg_GetFloat(args, 4), cy = Arg_GetFloat(args, 5), r = Arg_GetFloat(args, 6);
    // The corners are not swapped: raised to the first, then lowered to the second.
    const float nx = std::min(std::max(cx, x1), x2), ny = std::min(std::max(cy, y1), y2);
    const float r2 = F(static_cast<double>(r) * r);
    // Tests the rectangle's nearest point to the centre. For (0, 0) to (10, 10) and a circle at
    // (13, 14) with radius 5, that is (10, 10): 9 + 16 equals 25, so they touch and the result is
    // 2.
    if (!InCircle(nx, ny, cx, cy, r2)) {
        ScriptValue_SetReal(result, 0);
        return;
    }
    // A circle is convex, so four corners inside mean the whole rectangle is inside.
    const bool all = InCircle(x1, y1, cx, cy, r2) && InCircle(x2, y1, cx, cy, r2) && InCircle(x2, y2, cx, cy, r2) &&
                     InCircle(x1, y2, cx, cy, r2);
    ScriptValue_SetReal(result, all ? 1 : 2);
}

}  // namespace

// Writes the point as the first corner plus u times the edge to the third and v times the edge to
// the second. For (0, 0), (10, 0), (0, 10) and point (2, 3), u is about 0.3 and v about 0.2, so it
// is inside. Either winding order works.
bool Shape_PointInTriangle(float px, float py, float x1, float y1, float x2, float y2, float x3, float y3) {
    const float e1x = F(static_cast<double>(x2) - x1), e1y = F(static_cast<double>(y2) - y1);
    const float e2x = F(static_cast<double>(x3) - x1), e2y = F(static_cast<double>(y3) - y1);
    const float qx = F(static_cast<double>(px) - x1), qy = F(static_cast<double>(py) - y1);
    auto dot = [](float ax, float ay, float bx, float by) {
        return F(static_cast<double>(ax) * bx + static_cast<double>(ay) * by);
    };
    const float d11 = dot(e1x, e1y, e1x, e1y), d22 = dot(e2x, e2y, e2x, e2y), d12 = dot(e1x, e1y, e2x, e2y);
    const float p1 = dot(qx, qy, e1x, e1y), p2 = dot(qx, qy, e2x, e2y);
    const float determinant = F(static_cast<double>(d11) * d22 - static_cast<double>(d12) * d12);
    // Must precede the division. Corners (0, 0), (1, 1), (2, 2) give 2 * 8 - 4 * 4 = 0.
    if (determinant == 0.0f) return false;
    const float inv = F(1.0 / determinant);
    const float u = F(F(static_cast<double>(d11) * p2 - static_cast<double>(p1) * d12) * static_cast<double>(inv));
    const float v = F(F(static_cast<double>(p1) * d22 - static_cast<double>(p2) * d12) * static_cast<double>(inv));
    return u >= 0.0f && v >= 0.0f && F(static_cast<double>(u) + v) < 1.0f;
}

// Each count matches the handler's GAME_NEED_ARGS value; change both together.
void Function_Shape_Register() {
    Code_Function_Add("point_in_rectangle", F_PointInRectangle, 6, false);          // (px, py, x1, y1, x2, y2)
    Code_Function_Add("point_in_triangle", F_PointInTriangle, 8, false);            // (px, py, x1, y1, x2, y2, x3, y3)
    Code_Function_Add("point_in_circle", F_PointInCircle, 5, false);                // (px, py, cx, cy, r)
    Code_Function_Add("rectangle_in_rectangle", F_RectangleInRectangle, 8, false);  // (s rect, d rect) -> 0/1/2
    Code_Function_Add("rectangle_in_triangle", F_RectangleInTriangle, 10, false);   // (rect, triangle) -> 0/1/2
    Code_Function_Add("rectangle_in_circle", F_RectangleInCircle, 7, false);        // (rect, cx, cy, r) -> 0/1/2
}
