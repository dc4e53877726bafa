#pragma once
// The untextured 2-D shapes: clears, points, lines, lines with a width,
// triangles, rectangles with one or four colours, ellipses and circles,
// rounded rectangles, arrows, bevelled buttons and health bars. Each shape
// writes its vertices straight into room the batcher hands out (plain
// 16-byte vertices for points, lines, line bands, arrow shafts and ellipses;
// 24-byte textured vertices, drawn without a texture, for the rest), with the
// current draw depth as z.
//
// Colours are script colours 0x00BBGGRR, turned into vertex colours with the
// current alpha (Draw_Colour.h). Coordinates that name pixels get the pixel
// offset below added where each shape says, so that a shape from (x1, y1) to
// (x2, y2) covers those pixels inclusively. Main thread only.

#include <cstdint>

// Added to pixel coordinates of the shapes that say so. Setting a projection
// stores 1.0 again and nothing else is ever stored, so it is a constant.
constexpr float kDrawPixelOffset = 1.0f;

// The circle precision: segments of a whole ellipse, a multiple of 4 in 4..64.
constexpr int32_t kDrawCirclePrecisionStart = 24;
constexpr int32_t kDrawCirclePrecisionMin = 4;
constexpr int32_t kDrawCirclePrecisionMax = 64;

// --- clears ---
// Flushes the batch, then clears target, depth (1.0) and stencil (0).
// `colour` is a script colour whose top byte is the alpha.
void Draw_Clear(uint32_t colour);
// The same with the alpha byte made from alpha (clamped to 0..1, truncated x 255).
void Draw_ClearAlpha(uint32_t colour, float alpha);

// --- circle precision ---
// Clamped to 4..64 and rounded down to a multiple of 4; the cosine and sine
// tables are rebuilt for it.
void Draw_SetCirclePrecision(int32_t precision);
int32_t Draw_GetCirclePrecision();
// Start-up: precision 24.
void Draw_InitCirclePrecision();
// Entry i (0 .. precision) of the tables: cos and sin of 2 pi i / precision.
float Draw_CircleCos(int32_t i);
float Draw_CircleSin(int32_t i);

// --- shapes ---
void Draw_Point(float x, float y);
void Draw_PointColour(float x, float y, uint32_t colour);
void Draw_Line(float x1, float y1, float x2, float y2);
void Draw_LineColour(float x1, float y1, float x2, float y2, uint32_t colour1, uint32_t colour2);
void Draw_LineWidth(float x1, float y1, float x2, float y2, float width);
void Draw_LineWidthColour(float x1, float y1, float x2, float y2, float width, uint32_t colour1, uint32_t colour2);
void Draw_Triangle(float x1, float y1, float x2, float y2, float x3, float y3, bool outline);
void Draw_TriangleColour(float x1, float y1, float x2, float y2, float x3, float y3, uint32_t colour1,
                         uint32_t colour2, uint32_t colour3, bool outline);
void Draw_Rectangle(float x1, float y1, float x2, float y2, bool outline);
// Colours top-left, top-right, bottom-right, bottom-left.
void Draw_RectangleColour(float x1, float y1, float x2, float y2, uint32_t colour1, uint32_t colour2,
                          uint32_t colour3, uint32_t colour4, bool outline);
void Draw_Ellipse(float x1, float y1, float x2, float y2, bool outline);
void Draw_EllipseColour(float x1, float y1, float x2, float y2, uint32_t centre, uint32_t edge, bool outline);
void Draw_Circle(float x, float y, float r, bool outline);
void Draw_CircleColour(float x, float y, float r, uint32_t centre, uint32_t edge, bool outline);
// Vertex colours (0xAARRGGBB) for centre and edge.
void Draw_EllipseCore(float x1, float y1, float x2, float y2, uint32_t centre, uint32_t edge, bool outline);
void Draw_RoundRect(float x1, float y1, float x2, float y2, float cornerWidth, float cornerHeight, bool outline);
void Draw_RoundRectColour(float x1, float y1, float x2, float y2, float cornerWidth, float cornerHeight,
                          uint32_t centre, uint32_t edge, bool outline);
// Vertex colours; the box in order, whole right and bottom edges already moved by 0.01.
void Draw_RoundRectCore(float x1, float y1, float x2, float y2, float cornerWidth, float cornerHeight,
                        uint32_t centre, uint32_t edge, bool outline);
void Draw_Arrow(float x1, float y1, float x2, float y2, float size);
void Draw_Button(float x1, float y1, float x2, float y2, bool up);
// direction: 1 grows from the right, 2 from the top, 3 from the bottom, else from the left.
void Draw_HealthBar(float x1, float y1, float x2, float y2, float amount, uint32_t backColour, uint32_t minColour,
                    uint32_t midColour, uint32_t maxColour, int32_t direction, bool showBack, bool showBorder);
