// Ellipses, circles and rounded rectangles over the precomputed cosine and
// sine tables of the circle precision.

#include <cmath>
#include <numbers>
#include <utility>

#include "Files/Graphics/Draw_Shapes.h"
#include "Files/Graphics/Draw_Vertices.h"

namespace {

// A precision of 0 marks the tables as not yet built. The arrays have one entry beyond the largest
// precision because the closing point of the circle is stored too.
struct CircleTables {
    int32_t precision = 0;
    float cosine[kDrawCirclePrecisionMax + 1] = {};
    float sine[kDrawCirclePrecisionMax + 1] = {};
};
CircleTables s_tables;

// The tables are built on first use when start-up has not set a precision (tests, tools).
const CircleTables& Tables() {
    if (s_tables.precision == 0) Draw_SetCirclePrecision(kDrawCirclePrecisionStart);
    return s_tables;
}

}  // namespace

void Draw_SetCirclePrecision(int32_t precision) {
    if (precision < kDrawCirclePrecisionMin) precision = kDrawCirclePrecisionMin;
    if (precision > kDrawCirclePrecisionMax) precision = kDrawCirclePrecisionMax;
    // Rounds down to a multiple of four, 30 becoming 28, so that a quarter turn is a whole number
    // of table steps; the rounded rectangle's arcs depend on this.
    precision &= ~3;
    s_tables.precision = precision;
    // The last index is included and lands on a full turn, which repeats the starting point. Loops
    // can therefore read entry i + 1, or run up to n, without wrapping the index.
    for (int32_t i = 0; i <= precision; ++i) {
        const float angle = 2.0f * std::numbers::pi_v<float> * static_cast<float>(i) / static_cast<float>(precision);
        s_tables.cosine[i] = std::cos(angle);
        s_tables.sine[i] = std::sin(angle);
    }
}

int32_t Draw_GetCirclePrecision() { return Tables().precision; }

void Draw_InitCirclePrecision() { Draw_SetCirclePrecision(kDrawCirclePrecisionStart); }

float Draw_CircleCos(int32_t i) {
    const CircleTables& t = Tables();
    // An index outside the built range gives 0 instead of reading entries left from an earlier,
    // larger precision.
    return i >= 0 && i <= t.precision ? t.cosine[i] : 0.0f;
}

float Draw_CircleSin(int32_t i) {
    const CircleTables& t = Tables();
    return i >= 0 && i <= t.precision ? t.sine[i] : 0.0f;
}

// --- ellipses and circles ---

void Draw_EllipseCore(float x1, float y1, float x2, float y2, uint32_t centre, uint32_t edge, bool outline) {
    const CircleTables& t = Tables();
    const int32_t n = t.precision;
    const float X1 = x1 + kDrawPixelOffset, Y1 = y1 + kDrawPixelOffset;
    const float X2 = x2 + kDrawPixelOffset, Y2 = y2 + kDrawPixelOffset;
    const float cx = (X1 + X2) / 2.0f, cy = (Y1 + Y2) / 2.0f;
    // Taking absolute values lets the two corners arrive in either order, and the centre is a
    // plain average, so it doesn't depend on the order either.
    const float rx = std::fabs(X1 - X2) / 2.0f, ry = std::fabs(Y1 - Y2) / 2.0f;
    if (outline) {
        // n segments need n + 1 points, the last one meeting the first to close the outline. The
        // centre colour plays no part here.
        BatchVertex16* v = Draw_AllocPlain(GRPT_LINESTRIP, static_cast<uint32_t>(n + 1));
        if (v == nullptr) return;
        for (int32_t i = 0; i <= n; ++i) Draw_Put(&v[i], t.cosine[i] * rx + cx, t.sine[i] * ry + cy, edge);
        return;
    }
    // One separate triangle per table step, made of the centre and two neighbouring edge points; a
    // precision of 24 takes 72 vertices. The centre vertex carries its own colour, so the fill
    // blends from centre to edge.
    BatchVertex16* v = Draw_AllocPlain(GRPT_TRIANGLELIST, static_cast<uint32_t>(3 * n));
    if (v == nullptr) return;
    for (int32_t i = 0; i < n; ++i, v += 3) {
        Draw_Put(&v[0], cx, cy, centre);
        Draw_Put(&v[1], t.cosine[i] * rx + cx, t.sine[i] * ry + cy, edge);
        Draw_Put(&v[2], t.cosine[i + 1] * rx + cx, t.sine[i + 1] * ry + cy, edge);
    }
}

void Draw_Ellipse(float x1, float y1, float x2, float y2, bool outline) {
    const uint32_t c = Draw_CurrentVertexColour();
    Draw_EllipseCore(x1, y1, x2, y2, c, c, outline);
}

void Draw_EllipseColour(float x1, float y1, float x2, float y2, uint32_t centre, uint32_t edge, bool outline) {
    Draw_EllipseCore(x1, y1, x2, y2, Draw_VertexColour(centre), Draw_VertexColour(edge), outline);
}

void Draw_Circle(float x, float y, float r, bool outline) {
    const uint32_t c = Draw_CurrentVertexColour();
    // The circle goes in as its bounding box, from which the core works the radius back out; a
    // negative r gives the same box with its corners exchanged, and so the same circle.
    Draw_EllipseCore(x - r, y - r, x + r, y + r, c, c, outline);
}

void Draw_CircleColour(float x, float y, float r, uint32_t centre, uint32_t edge, bool outline) {
    Draw_EllipseCore(x - r, y - r, x + r, y + r, Draw_VertexColour(centre), Draw_VertexColour(edge), outline);
}

// --- rounded rectangles ---

void Draw_RoundRectCore(float x1, float y1, float x2, float y2, float cornerWidth, float cornerHeight,
                        uint32_t centre, uint32_t edge, bool outline) {
    const CircleTables& t = Tables();
    const int32_t n = t.precision, quarter = n / 4;
    const float X1 = x1 + kDrawPixelOffset, Y1 = y1 + kDrawPixelOffset;
    const float X2 = x2 + kDrawPixelOffset, Y2 = y2 + kDrawPixelOffset;
    const float w = std::fabs(X2 - X1), h = std::fabs(Y2 - Y1);
    // Limiting the corner size to the rectangle keeps dx and dy from going negative. With w = 10
    // and a corner width of 30, rw becomes 5 and dx 0, so the two arcs of a side meet in the
    // middle.
    if (cornerWidth > w) cornerWidth = w;
    if (cornerHeight > h) cornerHeight = h;
    const float rw = cornerWidth / 2.0f, rh = cornerHeight / 2.0f;
    const float cx = (X1 + X2) / 2.0f, cy = (Y1 + Y2) / 2.0f;
    const float dx = w / 2.0f - rw, dy = h / 2.0f - rh;
    // One centre, four arcs of quarter + 1 points and one closing point: 1 + (n + 4) + 1. For n =
    // 24 that is 1 + 28 + 1 = 30.
    const uint32_t count = static_cast<uint32_t>(n + 6);
    BatchVertex24* v = Draw_AllocTextured(outline ? GRPT_LINESTRIP : GRPT_TRIANGLEFAN, count);
    if (v == nullptr) return;
    Draw_Put(&v[0], cx, cy, centre);
    // Four quarter arcs, each with both of its end points: bottom right, bottom left, top left, top right.
    const float cornerX[4] = {cx + dx, cx - dx, cx - dx, cx + dx};
    const float cornerY[4] = {cy + dy, cy + dy, cy - dy, cy - dy};
    uint32_t at = 1;
    // Neighbouring arcs share a table index but use different corner centres, so the step from one
    // arc's last point to the next arc's first point forms the straight side.
    for (int32_t arc = 0; arc < 4; ++arc)
        for (int32_t i = arc * quarter; i <= (arc + 1) * quarter; ++i)
            Draw_Put(&v[at++], t.cosine[i] * rw + cornerX[arc], t.sine[i] * rh + cornerY[arc], edge);
    // Repeats the first arc point to close the shape, which also draws the last straight side, on
    // the right.
    v[at] = v[1];
    // A line strip has no use for the centre and would draw a spoke from it, so slot 0 is
    // overwritten with the first arc point and the first segment has no length.
    if (outline) v[0] = v[1];
}

namespace {

void RoundRectOrdered(float x1, float y1, float x2, float y2, float cornerWidth, float cornerHeight, uint32_t centre,
                      uint32_t edge, bool outline) {
    // The core accepts corners in either order, but the nudge below is meant for the larger
    // coordinates, so the corners are sorted first.
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    Draw_RoundRectCore(x1, y1, Draw_NudgeWholeEdge(x2), Draw_NudgeWholeEdge(y2), cornerWidth, cornerHeight, centre,
                       edge, outline);
}

}  // namespace

void Draw_RoundRect(float x1, float y1, float x2, float y2, float cornerWidth, float cornerHeight, bool outline) {
    const uint32_t c = Draw_CurrentVertexColour();
    RoundRectOrdered(x1, y1, x2, y2, cornerWidth, cornerHeight, c, c, outline);
}

void Draw_RoundRectColour(float x1, float y1, float x2, float y2, float cornerWidth, float cornerHeight,
                          uint32_t centre, uint32_t edge, bool outline) {
    RoundRectOrdered(x1, y1, x2, y2, cornerWidth, cornerHeight, Draw_VertexColour(centre), Draw_VertexColour(edge),
                     outline);
}
