/*
 * Turns calls for clears, points, lines, triangles, rectangles, arrows, buttons and health bars
 * into vertices written straight into batcher room. The public functions settle colour and corner
 * order, then mostly hand over to the cores in the unnamed namespace, which take finished vertex
 * colours. Buttons and health bars are composed from the triangle and rectangle drawers, so later
 * pieces cover earlier ones. When the batcher gives no room, that piece is skipped and nothing is
 * reported. The pixel offset differs from shape to shape, so it is applied where the vertices are
 * made and not in a shared step.
 */
#include "Files/Graphics/Draw_Shapes.h"

#include <cmath>
#include <utility>

#include "Files/Graphics/Draw_Vertices.h"
#include "Files/Graphics_API/Graphics_D3D.h"
#include "Files/Graphics_API/Graphics_Flush.h"

namespace {

constexpr float kOff = kDrawPixelOffset;
constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kBevelLight = 0xFFFFFF;
constexpr uint32_t kBevelShade = 0x808080;
constexpr float kButtonBevel = 2.0f;

void PointCore(float x, float y, uint32_t c) {
    BatchVertex16* v = Draw_AllocPlain(GRPT_POINTLIST, 1);
    if (v != nullptr) Draw_Put(v, x + kOff, y + kOff, c);
}

void LineCore(float x1, float y1, float x2, float y2, uint32_t c1, uint32_t c2) {
    BatchVertex16* v = Draw_AllocPlain(GRPT_LINELIST, 2);
    if (v == nullptr) return;
    Draw_Put(&v[0], x1 + kOff, y1 + kOff, c1);
    Draw_Put(&v[1], x2 + kOff, y2 + kOff, c2);
}

// A band of the width around the line: four corners as a fan, the start's in c1, the end's in c2.
void LineWidthCore(float x1, float y1, float x2, float y2, float width, uint32_t c1, uint32_t c2) {
    // Measured before the offset, which shifts both ends alike and cannot change the length.
    const float length = std::sqrt((x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1));
    // Written as a negated test so that a NaN length is turned away as well as zero, which would
    // divide by zero below.
    if (!(length > 0.0f)) return;
    const float X1 = x1 + kOff, Y1 = y1 + kOff, X2 = x2 + kOff, Y2 = y2 + kOff;
    const float half = width / 2.0f;
    // (nx, ny) is the line's direction scaled to half the width; the corners use it turned by 90
    // degrees. From (0, 0) to (10, 0) with width 4 it is (2, 0), which gives the corners (1, 3),
    // (11, 3), (11, -1) and (1, -1).
    const float nx = (X2 - X1) * half / length;
    const float ny = (Y2 - Y1) * half / length;
    BatchVertex16* v = Draw_AllocPlain(GRPT_TRIANGLEFAN, 4);
    if (v == nullptr) return;
    Draw_Put(&v[0], X1 - ny, Y1 + nx, c1);
    Draw_Put(&v[1], X2 - ny, Y2 + nx, c2);
    Draw_Put(&v[2], X2 + ny, Y2 - nx, c2);
    Draw_Put(&v[3], X1 + ny, Y1 - nx, c1);
}

// Takes the corners as given, without the pixel offset. Colours must already be vertex colours.
void TriangleCore(float x1, float y1, float x2, float y2, float x3, float y3, uint32_t c1, uint32_t c2, uint32_t c3,
                  bool outline) {
    BatchVertex24* v = Draw_AllocTextured(outline ? GRPT_LINESTRIP : GRPT_TRIANGLELIST, outline ? 4 : 3);
    if (v == nullptr) return;
    Draw_Put(&v[0], x1, y1, c1);
    Draw_Put(&v[1], x2, y2, c2);
    Draw_Put(&v[2], x3, y3, c3);
    // A line strip does not close itself, so the first corner is repeated as the fourth vertex.
    if (outline) Draw_Put(&v[3], x1, y1, c1);
}

// The one-colour filled rectangle: the far edges carry the offset, the near
// ones do not, so pixels x1..x2 and y1..y2 are covered. The box is in order.
void FilledRectangle(float x1, float y1, float x2, float y2, uint32_t c) {
    BatchVertex24* v = Draw_AllocTextured(GRPT_TRIANGLELIST, 6);
    if (v == nullptr) return;
    // With x1 = 10 and x2 = 19 the quad runs from 10 to 20 and so fills ten pixels.
    const float X2 = x2 + kOff, Y2 = y2 + kOff;
    Draw_Put(&v[0], x1, y1, c);
    Draw_Put(&v[1], X2, y1, c);
    Draw_Put(&v[2], X2, Y2, c);
    Draw_Put(&v[3], X2, Y2, c);
    Draw_Put(&v[4], x1, Y2, c);
    Draw_Put(&v[5], x1, y1, c);
}

// The outline, then its four corners as points, so the corner pixels are always set.
void OutlinedRectangle(float x1, float y1, float x2, float y2, uint32_t c) {
    // Unlike the filled form, the offset goes on all four edges, because lines and points name
    // pixels and not the borders between them.
    const float X1 = x1 + kOff, Y1 = y1 + kOff, X2 = x2 + kOff, Y2 = y2 + kOff;
    if (BatchVertex24* v = Draw_AllocTextured(GRPT_LINESTRIP, 5)) {
        Draw_Put(&v[0], X1, Y1, c);
        Draw_Put(&v[1], X2, Y1, c);
        Draw_Put(&v[2], X2, Y2, c);
        Draw_Put(&v[3], X1, Y2, c);
        Draw_Put(&v[4], X1, Y1, c);
    }
    // Allocated separately from the strip: either one may fail without affecting the other.
    if (BatchVertex24* p = Draw_AllocTextured(GRPT_POINTLIST, 4)) {
        Draw_Put(&p[0], X1, Y1, c);
        Draw_Put(&p[1], X2, Y1, c);
        Draw_Put(&p[2], X2, Y2, c);
        Draw_Put(&p[3], X1, Y2, c);
    }
}

// Swaps the two values when they are out of order. A NaN compares false and leaves both as they
// are.
void Order(float* a, float* b) {
    if (*a > *b) std::swap(*a, *b);
}

}  // namespace

// --- clears ---

void Draw_Clear(uint32_t colour) {
    // Shapes still waiting in the batch belong before the clear; without the flush they would be
    // drawn on top of the cleared target.
    GraphicsFlush();
    GR_D3D_Clear(colour, 1.0f, 0, kGRClearAll);
}

void Draw_ClearAlpha(uint32_t colour, float alpha) {
    // Any top byte already in colour is masked off first, so alpha alone decides it. An alpha of
    // 0.5 gives 127, stored as 0x7F.
    Draw_Clear((colour & 0xFFFFFFu) | (static_cast<uint32_t>(GR_Colour_FloatToByte(alpha)) << 24));
}

// --- points and lines ---

void Draw_Point(float x, float y) { PointCore(x, y, Draw_CurrentVertexColour()); }

void Draw_PointColour(float x, float y, uint32_t colour) { PointCore(x, y, Draw_VertexColour(colour)); }

void Draw_Line(float x1, float y1, float x2, float y2) {
    const uint32_t c = Draw_CurrentVertexColour();
    LineCore(x1, y1, x2, y2, c, c);
}

void Draw_LineColour(float x1, float y1, float x2, float y2, uint32_t colour1, uint32_t colour2) {
    LineCore(x1, y1, x2, y2, Draw_VertexColour(colour1), Draw_VertexColour(colour2));
}

void Draw_LineWidth(float x1, float y1, float x2, float y2, float width) {
    const uint32_t c = Draw_CurrentVertexColour();
    LineWidthCore(x1, y1, x2, y2, width, c, c);
}

void Draw_LineWidthColour(float x1, float y1, float x2, float y2, float width, uint32_t colour1, uint32_t colour2) {
    LineWidthCore(x1, y1, x2, y2, width, Draw_VertexColour(colour1), Draw_VertexColour(colour2));
}

// --- triangles and rectangles ---

void Draw_Triangle(float x1, float y1, float x2, float y2, float x3, float y3, bool outline) {
    const uint32_t c = Draw_CurrentVertexColour();
    TriangleCore(x1, y1, x2, y2, x3, y3, c, c, c, outline);
}

void Draw_TriangleColour(float x1, float y1, float x2, float y2, float x3, float y3, uint32_t colour1,
                         uint32_t colour2, uint32_t colour3, bool outline) {
    TriangleCore(x1, y1, x2, y2, x3, y3, Draw_VertexColour(colour1), Draw_VertexColour(colour2),
                 Draw_VertexColour(colour3), outline);
}

void Draw_Rectangle(float x1, float y1, float x2, float y2, bool outline) {
    // Both rectangle cores expect the box in order: the far edges get an offset that the near ones
    // may not.
    Order(&x1, &x2);
    Order(&y1, &y2);
    if (outline)
        OutlinedRectangle(x1, y1, x2, y2, Draw_CurrentVertexColour());
    else
        FilledRectangle(x1, y1, x2, y2, Draw_CurrentVertexColour());
}

void Draw_RectangleColour(float x1, float y1, float x2, float y2, uint32_t colour1, uint32_t colour2,
                          uint32_t colour3, uint32_t colour4, bool outline) {
    // The offset goes on before the ordering and the nudge: x1 = 10 and x2 = 19 give an edge of
    // 20, which is whole and becomes 20.01.
    float right = x2 + kOff, bottom = y2 + kOff;
    Order(&x1, &right);
    Order(&y1, &bottom);
    right = Draw_NudgeWholeEdge(right);
    bottom = Draw_NudgeWholeEdge(bottom);
    // Five vertices serve both kinds. The repeated first corner closes the line strip; in the fan
    // it only adds a triangle without area.
    BatchVertex24* v = Draw_AllocTextured(outline ? GRPT_LINESTRIP : GRPT_TRIANGLEFAN, 5);
    if (v == nullptr) return;
    const uint32_t c1 = Draw_VertexColour(colour1);
    Draw_Put(&v[0], x1, y1, c1);
    Draw_Put(&v[1], right, y1, Draw_VertexColour(colour2));
    Draw_Put(&v[2], right, bottom, Draw_VertexColour(colour3));
    Draw_Put(&v[3], x1, bottom, Draw_VertexColour(colour4));
    Draw_Put(&v[4], x1, y1, c1);
}

// --- arrows, buttons, health bars ---

void Draw_Arrow(float x1, float y1, float x2, float y2, float size) {
    // Draws a shaft from the first point to the second, then a solid head with its tip on the
    // second. The shaft carries the pixel offset through LineCore, the head does not.
    const float dx = x2 - x1, dy = y2 - y1;
    const float length = std::sqrt(dx * dx + dy * dy);
    if (!(length > 0.0f)) return;
    // The head is never longer than the shaft.
    if (size > length) size = length;
    // (ux, uy) runs along the shaft with the head's length. From (0, 0) to (10, 0) with size 6 it
    // is (6, 0), so the base centre is (4, 0) and the base corners are (4, 2) and (4, -2): the
    // base is two thirds of the size wide.
    const float ux = size * dx / length, uy = size * dy / length;
    const uint32_t c = Draw_CurrentVertexColour();
    LineCore(x1, y1, x2, y2, c, c);
    const float bx = x2 - ux, by = y2 - uy;
    BatchVertex24* v = Draw_AllocTextured(GRPT_TRIANGLELIST, 3);
    if (v == nullptr) return;
    Draw_Put(&v[0], bx - uy / 3.0f, by + ux / 3.0f, c);
    Draw_Put(&v[1], x2, y2, c);
    Draw_Put(&v[2], bx + uy / 3.0f, by - ux / 3.0f, c);
}

void Draw_Button(float x1, float y1, float x2, float y2, bool up) {
    const uint32_t light = Draw_VertexColour(kBevelLight), shade = Draw_VertexColour(kBevelShade);
    // The box is split along the diagonal from top right to bottom left. The upper-left half is
    // light when the button is up and shaded when it is pressed, and the other half is the
    // reverse. The face drawn afterwards leaves only the bevel visible.
    TriangleCore(x1, y1, x2, y1, x1, y2, up ? light : shade, up ? light : shade, up ? light : shade, false);
    TriangleCore(x1, y2, x2, y1, x2, y2, up ? shade : light, up ? shade : light, up ? shade : light, false);
    float fx1 = x1 + kButtonBevel, fy1 = y1 + kButtonBevel, fx2 = x2 - kButtonBevel, fy2 = y2 - kButtonBevel;
    // On a button narrower than two bevels the inset edges cross. A width from 0 to 2 gives 2 and
    // 0, which are swapped back because FilledRectangle needs them in order.
    Order(&fx1, &fx2);
    Order(&fy1, &fy2);
    FilledRectangle(fx1, fy1, fx2, fy2, Draw_CurrentVertexColour());
}

void Draw_HealthBar(float x1, float y1, float x2, float y2, float amount, uint32_t backColour, uint32_t minColour,
                    uint32_t midColour, uint32_t maxColour, int32_t direction, bool showBack, bool showBorder) {
    // The back covers the full box, so it has to be drawn before the edges are moved for the bar.
    // Its border depends on showBack as well.
    if (showBack) {
        Draw_RectangleColour(x1, y1, x2, y2, backColour, backColour, backColour, backColour, false);
        if (showBorder) Draw_RectangleColour(x1, y1, x2, y2, kBlack, kBlack, kBlack, kBlack, true);
    }
    if (!(amount > 0.0f)) return;  // NaN draws no bar either
    if (amount > 100.0f) amount = 100.0f;
    const float f = amount / 100.0f;
    // One edge moves and the opposite one stays. With x from 0 to 200 and amount 25, the default
    // case moves x2 to 50, while direction 1 moves x1 to 150.
    switch (direction) {
        case 1: x1 = x2 - (x2 - x1) * f; break;
        case 2: y2 = y1 + (y2 - y1) * f; break;
        case 3: y1 = y2 - (y2 - y1) * f; break;
        default: x2 = x1 + (x2 - x1) * f; break;
    }
    // Two blends meet at 50. Amount 25 merges min and mid with weight 0.5, and amount 75 merges
    // mid and max with weight 0.5.
    const uint32_t colour = amount <= 50.0f ? GR_Colour_Merge(minColour, midColour, amount / 50.0f)
                                            : GR_Colour_Merge(midColour, maxColour, (amount - 50.0f) / 50.0f);
    Draw_RectangleColour(x1, y1, x2, y2, colour, colour, colour, colour, false);
    if (showBorder) Draw_RectangleColour(x1, y1, x2, y2, kBlack, kBlack, kBlack, kBlack, true);
}
