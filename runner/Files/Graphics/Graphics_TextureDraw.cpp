/*
 * Draws textured quads, either from a whole texture slot or from a texture page entry, the
 * rectangle of a page that holds one picture. Each draw finds its slot, works out four corners,
 * texture coordinates and colours, and writes vertices into space requested from the batcher, at
 * the depth currently set in g_GRTransform. Most share the Quad helpers; the slot tiling and the
 * splash write their four-vertex fans directly. The draws that return a bool give false when there
 * is no slot or the batcher gives no space. Two settings persist between calls: the default alpha
 * and the corner-id switch.
 */
#include "Files/Graphics/Graphics_TextureDraw.h"

#include <cmath>

#include "Files/Graphics/Graphics_Texture.h"
#include "Files/Graphics_API/GR_Batch.h"
#include "Files/Graphics_API/Graphics_Flush.h"
#include "Files/Graphics_API/Graphics_Transform.h"
#include "Files/Runner/TexturePage.h"

namespace {

// Angles are in radians, so these are about 0.06 and 0.6 degrees. Below them a quad is drawn
// unrotated, by plain addition.
constexpr float kExtAngleThreshold = 0.001f;
constexpr float kGeneralAngleThreshold = 0.01f;

// Used by GR_Texture_Draw and GR_Texture_DrawTPE, which take no alpha; the other draws use the
// alpha they are passed or, for the splash, full alpha.
float s_drawAlpha = 1.0f;
// Honoured by GR_Texture_Draw and the page-entry draws; the other slot draws and the splash leave
// the colour bits alone.
bool s_cornerIds = false;

struct Point {
    float x, y;
};

// Sine and cosine taken in double precision, kept as floats; 0 and 1 near 0.
struct Turn {
    float s = 0.0f, c = 1.0f;
    bool rotated = false;
};

// Below the threshold the defaults s = 0 and c = 1 are returned, so code that multiplies by them
// without looking at `rotated`, as CropPart does, still gets the unrotated result.
Turn TurnOf(float angle, float threshold) {
    Turn t;
    if (std::fabs(angle) < threshold) return t;
    t.s = static_cast<float>(std::sin(static_cast<double>(angle)));
    t.c = static_cast<float>(std::cos(static_cast<double>(angle)));
    t.rotated = true;
    return t;
}

// Turns the offset (dx, dy) about (x, y). With y growing downwards a positive angle is
// counter-clockwise: a quarter turn (s = 1, c = 0) takes the offset (10, 0) to (0, -10), so what
// pointed right points up.
Point Corner(float x, float y, float dx, float dy, const Turn& t) {
    if (!t.rotated) return Point{x + dx, y + dy};
    return Point{x + dx * t.c + dy * t.s, y - dx * t.s + dy * t.c};
}

// Corner ids in the low red and blue bits: TL (0,0), TR (0,1), BR (1,0), BL (1,1).
uint32_t WithCorner(uint32_t colour, int32_t corner) {
    static constexpr uint32_t kBits[4] = {0x000000u, 0x000001u, 0x010000u, 0x010001u};
    // Both id bits are cleared first, so the id does not depend on the colour given; red and blue
    // change by at most 1 each.
    return (colour & ~0x010001u) | kBits[corner];
}

// Quad corners in TL, TR, BR, BL order.
struct Quad {
    Point p[4];
    float u0, v0, u1, v1;
    uint32_t colour[4];
};

void Vertex(BatchVertex24* v, const Point& p, uint32_t colour, float u, float w) {
    *v = BatchVertex24{p.x, p.y, g_GRTransform.drawDepth, colour, u, w};
}

// One quad: six vertices of two triangles in the given corner order.
bool GR_Texture_DrawQuad(GRTexture* texture, const Quad& q, const int32_t (&order)[6]) {
    auto* v = static_cast<BatchVertex24*>(GR_Batch_Alloc(GRPT_TRIANGLELIST, texture, kBatchKindTextured, 6));
    if (v == nullptr) return false;
    // Indexed by corner like q.p, so one entry of `order` picks a matching position, colour and
    // texture coordinate.
    const float us[4] = {q.u0, q.u1, q.u1, q.u0};
    const float vs[4] = {q.v0, q.v0, q.v1, q.v1};
    for (int32_t i = 0; i < 6; ++i) Vertex(v + i, q.p[order[i]], q.colour[order[i]], us[order[i]], vs[order[i]]);
    return true;
}

// The orders differ in the diagonal the two triangles share: TL-BR here, TR-BL in the two below.
// With four different corner colours the diagonal decides how they blend across the quad.
constexpr int32_t kQuadOrder[6] = {0, 1, 2, 2, 3, 0};       // TL TR BR, BR BL TL
constexpr int32_t kPartQuadOrder[6] = {0, 1, 3, 1, 2, 3};   // TL TR BL, TR BR BL
constexpr int32_t kTiledQuadOrder[6] = {3, 0, 1, 1, 2, 3};  // BL TL TR, TR BR BL

void OneColour(Quad* q, uint32_t colour, bool cornerIds) {
    for (int32_t i = 0; i < 4; ++i) q->colour[i] = cornerIds ? WithCorner(colour, i) : colour;
}

// A rectangle (dx0, dy0)-(dx1, dy1) around the anchor, rotated.
void Rectangle(Quad* q, float x, float y, float dx0, float dy0, float dx1, float dy1, const Turn& t) {
    // The corners are turned as offsets from the anchor, so the anchor stays fixed even when it
    // lies outside the rectangle. A negative scale in the offsets mirrors the picture, since the
    // texture coordinates stay with their corners.
    q->p[0] = Corner(x, y, dx0, dy0, t);
    q->p[1] = Corner(x, y, dx1, dy0, t);
    q->p[2] = Corner(x, y, dx1, dy1, t);
    q->p[3] = Corner(x, y, dx0, dy1, t);
}

// The part (left, top, width, height) of a slot's picture at (x, y), scaled and turned.
void SlotPart(Quad* q, const TextureSlot* slot, float left, float top, float width, float height, float x, float y,
              float sx, float sy, const Turn& t) {
    Rectangle(q, x, y, 0.0f, 0.0f, width * sx, height * sy, t);
    q->u0 = left * slot->texelWidth;
    q->v0 = top * slot->texelHeight;
    q->u1 = (left + width) * slot->texelWidth;
    q->v1 = (top + height) * slot->texelHeight;
}

// Rounds to the nearest step: 0.5 gives 127.5 + 0.5 and so 128, where AlphaByteTruncated gives
// 127. The two are not interchangeable, as draws that use different ones can differ by one step at
// the same alpha. Both clamp to 0 to 255.
uint32_t AlphaByteRounded(float alpha) {
    const float a = std::floor(alpha * 255.0f + 0.5f);
    return a <= 0.0f ? 0u : a >= 255.0f ? 255u : static_cast<uint32_t>(a);
}

uint32_t AlphaByteTruncated(float alpha) {
    const float a = alpha * 255.0f;
    return a < 0.0f ? 0u : a >= 255.0f ? 255u : static_cast<uint32_t>(a);
}

// Swaps the lowest and third bytes, because incoming colours have red lowest and vertex colours
// have blue lowest. Colour 0x112233 with alpha 0x80 gives 0x80332211; a top byte in the colour is
// dropped.
uint32_t WithAlphaByte(uint32_t colour, uint32_t alphaByte) {
    return alphaByte << 24 | (colour & 0xFFu) << 16 | (colour & 0xFF00u) | ((colour >> 16) & 0xFFu);
}

// The entry's slot, or null; a target size of 0 is drawn as 1 and stored back.
TextureSlot* EntrySlot(TexturePageEntry* entry, bool fixZeroSize) {
    if (entry == nullptr) return nullptr;
    // The change is made in the entry itself, so later draws see the size 1 as well, including
    // those that pass false here.
    if (fixZeroSize) {
        if (entry->targetWidth == 0) entry->targetWidth = 1;
        if (entry->targetHeight == 0) entry->targetHeight = 1;
    }
    return GR_Texture_GetSlot(entry->page);
}

// The source rectangle is in page pixels and may differ in size from the target rectangle; the
// corners then stretch it to fit.
void SourceRect(Quad* q, const TexturePageEntry* e, const TextureSlot* slot) {
    q->u0 = static_cast<float>(e->sourceX) * slot->texelWidth;
    q->v0 = static_cast<float>(e->sourceY) * slot->texelHeight;
    q->u1 = static_cast<float>(e->sourceX + e->sourceWidth) * slot->texelWidth;
    q->v1 = static_cast<float>(e->sourceY + e->sourceHeight) * slot->texelHeight;
}

// The part of an entry (in full-image coordinates) that its kept rectangle
// holds, and where its anchor moves: shared by the part and general draws.
struct Part {
    float x, y;
    int32_t column, row, width, height;
};

// The part is given in coordinates of the full image, but the page holds only the kept rectangle
// at (targetX, targetY). The result says where in the kept rectangle to start, how much to take
// and where to draw it. Its width or height can be zero or negative when the part misses the kept
// rectangle, so callers must test for that before drawing.
Part CropPart(const TexturePageEntry* e, float left, float top, float width, float height, float x, float y,
              float sx, float sy, const Turn& t) {
    Part p{x, y, 0, 0, static_cast<int32_t>(width), static_cast<int32_t>(height)};
    const int32_t l = static_cast<int32_t>(left), tp = static_cast<int32_t>(top);
    if (e->targetX > l) {
        // The part starts left of the kept pixels: with targetX 10, left 4 and width 20, the first
        // 6 columns are empty, 14 remain, and unrotated at scale 1 the anchor moves right by 6.
        const int32_t d = e->targetX - l;
        p.width -= d;
        p.x += std::trunc(static_cast<float>(d) * t.c * sx);
        p.y -= std::trunc(static_cast<float>(d) * t.s * sy);
    } else {
        // The part starts inside the kept pixels: with targetX 10 and left 14, sampling starts at
        // column 4 and the anchor stays.
        p.column = l - e->targetX;
    }
    if (e->targetY > tp) {
        const int32_t d = e->targetY - tp;
        p.height -= d;
        p.x += std::trunc(static_cast<float>(d) * t.s * sx);
        p.y += std::trunc(static_cast<float>(d) * t.c * sy);
    } else {
        p.row = tp - e->targetY;
    }
    // What is left of the kept rectangle after the part's start: a part that
    // reaches past it would sample the neighbouring pictures on the page.
    if (p.width > e->targetWidth - p.column) p.width = e->targetWidth - p.column;
    // With 8 rows kept and a start at row 6, at most 2 rows are left to draw.
    if (p.height > e->targetHeight - p.row) p.height = e->targetHeight - p.row;
    return p;
}

}  // namespace

// The conversion the draws share for a colour and a separate alpha: alpha is truncated to a byte,
// and any top byte already in the colour is ignored.
uint32_t Colour_ToARGB(uint32_t colour, float alpha) { return WithAlphaByte(colour, AlphaByteTruncated(alpha)); }

void GR_TextureDraw_SetAlpha(float alpha) { s_drawAlpha = alpha; }
float GR_TextureDraw_GetAlpha() { return s_drawAlpha; }
void GR_TextureDraw_SetCornerIds(bool on) { s_cornerIds = on; }
bool GR_TextureDraw_GetCornerIds() { return s_cornerIds; }

bool GR_Texture_Draw(int32_t index, float x, float y) {
    const TextureSlot* slot = GR_Texture_GetSlot(index);
    if (slot == nullptr) return false;
    Quad q;
    Rectangle(&q, x, y, 0.0f, 0.0f, slot->width, slot->height, Turn{});
    q.u0 = q.v0 = 0.0f;
    // Stops at the picture's edge rather than at 1.0, because the texture may be larger than the
    // picture.
    q.u1 = static_cast<float>(slot->width) * slot->texelWidth;
    q.v1 = static_cast<float>(slot->height) * slot->texelHeight;
    OneColour(&q, WithAlphaByte(0xFFFFFFu, AlphaByteTruncated(s_drawAlpha)), s_cornerIds);
    return GR_Texture_DrawQuad(slot->texture, q, kQuadOrder);
}

bool GR_Texture_DrawExt(int32_t index, float ox, float oy, float x, float y, float sx, float sy, float angle,
                        uint32_t colour, float alpha) {
    TextureSlot* slot = GR_Texture_GetSlot(index);
    if (slot == nullptr) return false;
    // A slot whose image could not be loaded has size 0 x 0 and would give an empty quad. It
    // becomes 8 x 8 with texel size 1 / 8, so the coordinates still run from 0 to 1. The slot
    // keeps this size from then on.
    if (slot->width == 0 || slot->height == 0) {
        slot->width = slot->height = 8;
        slot->texelWidth = slot->texelHeight = 0.125f;
    }
    Quad q;
    // The origin (ox, oy) is in picture pixels, so it is scaled with the picture and lands exactly
    // on (x, y), which is also the point the quad turns about.
    const float dx0 = -ox * sx, dy0 = -oy * sy;
    Rectangle(&q, x, y, dx0, dy0, dx0 + slot->width * sx, dy0 + slot->height * sy, TurnOf(angle, kExtAngleThreshold));
    q.u0 = q.v0 = 0.0f;
    q.u1 = static_cast<float>(slot->width) * slot->texelWidth;
    q.v1 = static_cast<float>(slot->height) * slot->texelHeight;
    OneColour(&q, Colour_ToARGB(colour, alpha), false);
    return GR_Texture_DrawQuad(slot->texture, q, kQuadOrder);
}

bool GR_Texture_DrawPartExt(int32_t index, float left, float top, float width, float height, float x, float y,
                            float sx, float sy, float angle, uint32_t colour, float alpha) {
    const TextureSlot* slot = GR_Texture_GetSlot(index);
    if (slot == nullptr) return false;
    Quad q;
    // The part is not clipped to the picture, so a rectangle reaching past it samples whatever
    // lies there in the texture. The turn is about the part's top-left corner, which sits at (x,
    // y).
    SlotPart(&q, slot, left, top, width, height, x, y, sx, sy, TurnOf(angle, kExtAngleThreshold));
    OneColour(&q, Colour_ToARGB(colour, alpha), false);
    return GR_Texture_DrawQuad(slot->texture, q, kQuadOrder);
}

bool GR_Texture_DrawGeneral(int32_t index, float left, float top, float width, float height, float x, float y,
                            float sx, float sy, float angle, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4,
                            float alpha) {
    const TextureSlot* slot = GR_Texture_GetSlot(index);
    if (slot == nullptr) return false;
    Quad q;
    SlotPart(&q, slot, left, top, width, height, x, y, sx, sy, TurnOf(angle, kGeneralAngleThreshold));
    const uint32_t a = AlphaByteTruncated(alpha);
    // One colour per corner, in the order TL, TR, BR, BL; all four share the one alpha.
    const uint32_t colours[4] = {c1, c2, c3, c4};
    for (int32_t i = 0; i < 4; ++i) q.colour[i] = WithAlphaByte(colours[i], a);
    return GR_Texture_DrawQuad(slot->texture, q, kQuadOrder);
}

namespace {

// The first cell position of a tiled run: on the grid of `step` through
// `origin`, at or before `from`.
int32_t FirstCell(float origin, int32_t step, float from) {
    int32_t j = static_cast<int32_t>(std::lround(origin)) % step;  // keeps the sign of the dividend
    // A positive remainder is pulled back one cell, then the loop walks forward to the cell that
    // holds `from`. Origin 70 and step 32 give 6, then -26; with `from` 100 the walk ends at 70,
    // whose cell runs from 70 to 102.
    if (j > 0) j -= step;
    while (from > static_cast<float>(j + step)) j += step;
    return j;
}

}  // namespace

bool GR_Texture_DrawTiled(int32_t index, float ox, float oy, float x, float y, float sx, float sy, bool across,
                          bool down, float left, float top, float width, float height, uint32_t colour, float alpha) {
    const TextureSlot* slot = GR_Texture_GetSlot(index);
    if (slot == nullptr) return false;
    // The grid steps are whole pixels while each quad keeps its exact scaled size: a picture 33
    // wide at scale 0.5 steps by 16 and is drawn 16.5 wide, so neighbours overlap slightly instead
    // of leaving gaps.
    const int32_t a = static_cast<int32_t>(slot->width * sx), c = static_cast<int32_t>(slot->height * sy);
    // A step of 0 would divide by zero in FirstCell and keep the loops below from advancing.
    if (a <= 0 || c <= 0) return false;
    const uint32_t argb = WithAlphaByte(colour, AlphaByteRounded(alpha));
    const float u1 = static_cast<float>(slot->width) * slot->texelWidth;
    const float v1 = static_cast<float>(slot->height) * slot->texelHeight;
    const float z = g_GRTransform.drawDepth;
    // An axis that is not tiled has a single cell at the rounded position, and the breaks below
    // end its loop after one pass. Nothing is drawn if that position is already past the area's
    // right or bottom edge.
    int32_t j = across ? FirstCell(x, a, left) : static_cast<int32_t>(std::lround(x));
    while (static_cast<float>(j) < left + width) {
        int32_t r = down ? FirstCell(y, c, top) : static_cast<int32_t>(std::lround(y));
        while (static_cast<float>(r) < top + height) {
            // The grid places the origins of the cells; the picture itself starts ox * sx and oy *
            // sy before them.
            const float l = static_cast<float>(j) - ox * sx, t = static_cast<float>(r) - oy * sy;
            const float rr = l + slot->width * sx, b = t + slot->height * sy;
            auto* v = static_cast<BatchVertex24*>(GR_Batch_Alloc(GRPT_TRIANGLEFAN, slot->texture, kBatchKindTextured, 4));
            // Cells written before this point stay in the batch, so false can also mean a partly
            // drawn run.
            if (v == nullptr) return false;
            v[0] = BatchVertex24{l, t, z, argb, 0.0f, 0.0f};
            v[1] = BatchVertex24{rr, t, z, argb, u1, 0.0f};
            v[2] = BatchVertex24{rr, b, z, argb, u1, v1};
            v[3] = BatchVertex24{l, b, z, argb, 0.0f, v1};
            if (!down) break;
            r += c;
        }
        if (!across) break;
        j += a;
    }
    return true;
}

bool GR_Texture_DrawTPE(TexturePageEntry* entry, float x, float y) {
    const TextureSlot* slot = EntrySlot(entry, true);
    if (slot == nullptr) return false;
    Quad q;
    // The target offset puts back the border trimmed from the picture, so (x, y) is the corner of
    // the full image and not of the kept pixels.
    const float l = x + entry->targetX, t = y + entry->targetY;
    Rectangle(&q, l, t, 0.0f, 0.0f, entry->targetWidth, entry->targetHeight, Turn{});
    SourceRect(&q, entry, slot);
    OneColour(&q, Colour_ToARGB(0xFFFFFFu, s_drawAlpha), s_cornerIds);
    return GR_Texture_DrawQuad(slot->texture, q, kQuadOrder);
}

bool GR_Texture_DrawTPEPos(TexturePageEntry* entry, float x1, float y1, float x2, float y2, float x3, float y3,
                           float x4, float y4, uint32_t colour, float alpha) {
    const TextureSlot* slot = EntrySlot(entry, false);
    if (slot == nullptr) return false;
    Quad q;
    // The corners are taken as given, in the order TL, TR, BR, BL, so the caller may pass any
    // four-sided shape. The target offset and size play no part here.
    q.p[0] = Point{x1, y1};
    q.p[1] = Point{x2, y2};
    q.p[2] = Point{x3, y3};
    q.p[3] = Point{x4, y4};
    SourceRect(&q, entry, slot);
    OneColour(&q, Colour_ToARGB(colour, alpha), s_cornerIds);
    return GR_Texture_DrawQuad(slot->texture, q, kQuadOrder);
}

bool GR_Texture_DrawTPEExt(TexturePageEntry* entry, float ox, float oy, float x, float y, float sx, float sy,
                           float angle, uint32_t colour, float alpha) {
    const TextureSlot* slot = EntrySlot(entry, true);
    if (slot == nullptr) return false;
    Quad q;
    // The origin is in full-image pixels, so trimming does not shift the picture: with targetX 4,
    // ox 16 and sx 2 the kept pixels start 24 left of x.
    const float dx0 = (entry->targetX - ox) * sx, dy0 = (entry->targetY - oy) * sy;
    Rectangle(&q, x, y, dx0, dy0, dx0 + entry->targetWidth * sx, dy0 + entry->targetHeight * sy,
              TurnOf(angle, kExtAngleThreshold));
    SourceRect(&q, entry, slot);
    OneColour(&q, Colour_ToARGB(colour, alpha), s_cornerIds);
    return GR_Texture_DrawQuad(slot->texture, q, kQuadOrder);
}

bool GR_Texture_DrawTPEPartExt(TexturePageEntry* entry, float left, float top, float width, float height, float x,
                               float y, float sx, float sy, float angle, uint32_t colour, float alpha) {
    const TextureSlot* slot = EntrySlot(entry, false);
    if (slot == nullptr) return false;
    // This test also guards the divisions by targetWidth and targetHeight below.
    if (entry->targetWidth <= 0 || entry->targetHeight <= 0) return true;  // nothing kept: nothing to draw
    const Turn t = TurnOf(angle, kExtAngleThreshold);
    const Part p = CropPart(entry, left, top, width, height, x, y, sx, sy, t);
    if (p.width <= 0 || p.height <= 0) return true;  // an empty part draws nothing, and that is no failure
    Quad q;
    Rectangle(&q, p.x, p.y, 0.0f, 0.0f, p.width * sx, p.height * sy, t);
    // Texels per kept pixel: a picture 100 wide stored 50 wide on the page gives 0.5, so column 20
    // starts 10 texels into the source rectangle.
    const float rx = static_cast<float>(entry->sourceWidth) / static_cast<float>(entry->targetWidth);
    const float ry = static_cast<float>(entry->sourceHeight) / static_cast<float>(entry->targetHeight);
    q.u0 = (entry->sourceX + rx * p.column) * slot->texelWidth;
    q.u1 = (entry->sourceX + rx * p.column + rx * p.width) * slot->texelWidth;
    q.v0 = (entry->sourceY + ry * p.row) * slot->texelHeight;
    q.v1 = (entry->sourceY + ry * p.row + ry * p.height) * slot->texelHeight;
    OneColour(&q, Colour_ToARGB(colour, alpha), s_cornerIds);
    return GR_Texture_DrawQuad(slot->texture, q, kPartQuadOrder);
}

bool GR_Texture_DrawTPEGeneral(TexturePageEntry* entry, float left, float top, float width, float height, float x,
                               float y, float sx, float sy, float angle, uint32_t c1, uint32_t c2, uint32_t c3,
                               uint32_t c4, float alpha) {
    const TextureSlot* slot = EntrySlot(entry, false);
    if (slot == nullptr) return false;
    const Turn t = TurnOf(angle, kGeneralAngleThreshold);
    const Part p = CropPart(entry, left, top, width, height, x, y, sx, sy, t);
    if (p.width <= 0 || p.height <= 0) return true;  // an empty part draws nothing, and that is no failure
    Quad q;
    Rectangle(&q, p.x, p.y, 0.0f, 0.0f, p.width * sx, p.height * sy, t);
    q.u0 = static_cast<float>(entry->sourceX + p.column) * slot->texelWidth;
    q.u1 = static_cast<float>(entry->sourceX + p.column + p.width) * slot->texelWidth;
    q.v0 = static_cast<float>(entry->sourceY + p.row) * slot->texelHeight;
    q.v1 = static_cast<float>(entry->sourceY + p.row + p.height) * slot->texelHeight;
    // Rounded here, where GR_Texture_DrawGeneral truncates: an alpha of 0.5 gives 128 instead of
    // 127.
    const uint32_t a = AlphaByteRounded(alpha);
    const uint32_t colours[4] = {c1, c2, c3, c4};
    for (int32_t i = 0; i < 4; ++i) {
        q.colour[i] = WithAlphaByte(colours[i], a);
        // The ids go in after the conversion, because they belong in the low red and blue bits of
        // the final vertex colour.
        if (s_cornerIds) q.colour[i] = WithCorner(q.colour[i], i);
    }
    return GR_Texture_DrawQuad(slot->texture, q, kQuadOrder);
}

bool GR_Texture_DrawTPETiled(TexturePageEntry* entry, float ox, float oy, float x, float y, float sx, float sy,
                             bool across, bool down, uint32_t colour, float alpha) {
    // Rejects negative scales as well as tiny ones, which would need a huge number of cells to
    // fill the view.
    if (sx < 0.0001f || sy < 0.0001f) return false;
    const TextureSlot* slot = EntrySlot(entry, false);
    if (slot == nullptr) return false;
    if (!across && !down) return GR_Texture_DrawTPEExt(entry, ox, oy, x, y, sx, sy, 0.0f, colour, alpha);
    // Cells repeat by the full image size and not the kept size, so trimmed borders stay as gaps
    // between the copies.
    const float tw = entry->fullWidth * sx, th = entry->fullHeight * sy;
    if (tw <= 0.0f || th <= 0.0f) return false;
    const float vl = static_cast<float>(g_GRTransform.viewLeft), vt = static_cast<float>(g_GRTransform.viewTop);
    const float vr = static_cast<float>(g_GRTransform.viewRight), vb = static_cast<float>(g_GRTransform.viewBottom);
    float spanX = tw, spanY = th;
    if (across) {
        // Moves x by whole cells to a start less than two cells left of the view: with the view at
        // 0, a cell of 64 and x = 100, fmod gives 36 and the run starts at -28.
        x = vl + std::fmod(x - vl, tw) - tw;
        // Rounds the view up to whole cells and adds two for the early start. A view of 640 with
        // cells of 64 gives 12 columns, or 768 pixels, which still reaches the right edge from a
        // start almost 128 to the left.
        spanX = std::trunc((vr - vl + tw - 1.0f) / tw + 2.0f) * tw;
    }
    if (down) {
        y = vt + std::fmod(y - vt, th) - th;
        spanY = std::trunc((vb - vt + th - 1.0f) / th + 2.0f) * th;
    }
    const int64_t columns = static_cast<int64_t>(spanX / tw), rows = static_cast<int64_t>(spanY / th);
    // One row has to fit in a single request. Without this test rowsPerRequest could come out as
    // 0, and the loop over `first` would never end.
    if (columns <= 0 || rows <= 0 || columns * 6 > kBatchMaxVertices) return false;
    const int64_t rowsPerRequest =
        columns * rows * 6 > kBatchMaxVertices ? static_cast<int64_t>(kBatchMaxVertices) / (columns * 6) : rows;
    Quad q;
    SourceRect(&q, entry, slot);
    // Corners numbered bottom-left (0,0), top-left (0,1), top-right (1,0), bottom-right (1,1).
    const uint32_t argb = Colour_ToARGB(colour, alpha);
    // The drawing order stays TL, TR, BR, BL; the shift by one only changes which id each corner
    // carries.
    for (int32_t i = 0; i < 4; ++i) q.colour[i] = s_cornerIds ? WithCorner(argb, (i + 1) % 4) : argb;
    const float w = entry->targetWidth * sx, h = entry->targetHeight * sy;
    for (int64_t first = 0; first < rows; first += rowsPerRequest) {
        const int64_t count = rows - first < rowsPerRequest ? rows - first : rowsPerRequest;
        auto* v = static_cast<BatchVertex24*>(GR_Batch_Alloc(GRPT_TRIANGLELIST, slot->texture, kBatchKindTextured,
                                                             static_cast<uint32_t>(count * columns * 6)));
        if (v == nullptr) return false;
        // Worked out afresh from `first` for each request, so the rows continue where the last
        // request stopped and the rounding from repeated adding does not carry over.
        float top = y + entry->targetY * sy + static_cast<float>(first) * th;
        for (int64_t i = 0; i < count; ++i, top += th) {
            float left = x + entry->targetX * sx;
            for (int64_t j = 0; j < columns; ++j, left += tw) {
                // Only the positions change from cell to cell; the texture coordinates and colours
                // set before the loops are reused.
                Rectangle(&q, left, top, 0.0f, 0.0f, w, h, Turn{});
                const float us[4] = {q.u0, q.u1, q.u1, q.u0};
                const float vs[4] = {q.v0, q.v0, q.v1, q.v1};
                for (int32_t k = 0; k < 6; ++k) {
                    const int32_t c = kTiledQuadOrder[k];
                    Vertex(v++, q.p[c], q.colour[c], us[c], vs[c]);
                }
            }
        }
    }
    return true;
}

void GR_Texture_DrawSplash(int32_t index, float left, float top, float right, float bottom, int32_t width,
                           int32_t height) {
    const TextureSlot* slot = GR_Texture_GetSlot(index);
    if (slot == nullptr || width <= 0 || height <= 0) return;
    // Sets the viewport and projection to the whole window and does not restore them, so whatever
    // draws next must set its own.
    GR_SetViewport(0, 0, width, height);
    GR_SetViewProjection(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height), 0.0f);
    auto* v = static_cast<BatchVertex24*>(GR_Batch_Alloc(GRPT_TRIANGLEFAN, slot->texture, kBatchKindTextured, 4));
    if (v == nullptr) return;
    // The edges come as fractions of the window: left 0.25 in a window 800 wide is pixel 200.
    const float l = left * width, t = top * height, r = right * width, b = bottom * height;
    const float u1 = static_cast<float>(slot->width) * slot->texelWidth;
    const float v1 = static_cast<float>(slot->height) * slot->texelHeight;
    // Opaque white at depth 0, so neither the default alpha nor the current draw depth affects the
    // splash.
    v[0] = BatchVertex24{l, t, 0.0f, 0xFFFFFFFFu, 0.0f, 0.0f};
    v[1] = BatchVertex24{r, t, 0.0f, 0xFFFFFFFFu, u1, 0.0f};
    v[2] = BatchVertex24{r, b, 0.0f, 0xFFFFFFFFu, u1, v1};
    v[3] = BatchVertex24{l, b, 0.0f, 0xFFFFFFFFu, 0.0f, v1};
    // Flushed at once, while the viewport and projection set above are still in force.
    GraphicsFlush();
}
