#pragma once
// Test support: vector sprite data (the layout of Sprite_Vector.h) written
// from a small description, and a standard file with a gradient, a bitmap
// and a clip.
//
// The standard file is 32 x 32 pixels (640 twips), version 6, four items:
//   0 bitmap id 7: 2 x 2 raw pixels, red, green, blue, white;
//   1 shape: a 32 x 32 square filled solid green (0xFF00FF00);
//   2 shape: the same square with a linear gradient from red (ratio 0) to
//     blue (ratio 255) across it;
//   3 shape: the square filled with bitmap 7, scaled to 2 x 2 px per texel;
//   4 shape: the clip, a 16 x 16 square at (8, 8) px, solid white.
// Frames: 0 the clip (depth 1, clip depth 3) over the green square (depth 2);
// 1 the gradient square; 2 the bitmap square.

#include <cstdint>
#include <cstring>
#include <vector>

struct VxFill {
    int32_t kind = 1;              // 1 solid, 2 gradient, 3 bitmap, other: absent
    uint32_t colour = 0xFFFFFFFF;  // 0xAARRGGBB
    int32_t gradientKind = 0;
    std::vector<std::pair<int32_t, uint32_t>> stops;  // ratio, colour
    int32_t bitmapId = 0;
    int32_t repeatMode = 0;
    float matrix[6] = {1, 0, 0, 0, 1, 0};  // a, c, tx, b, d, ty
};

struct VxBatch {
    int32_t fill = 0, line = -1;
    std::vector<float> vertices;         // x, y pairs (twips)
    std::vector<uint32_t> triangles;     // 3 per triangle
    std::vector<uint32_t> edges;         // 2 per edge (version >= 5)
    std::vector<float> edgeOffsets;      // x, y per vertex (version >= 5)
    std::vector<float> lineVertices;
    std::vector<uint32_t> lineTriangles;
};

struct VxItem {
    int32_t kind = 1;  // 1 shape, 2 bitmap, other: placeholder
    int32_t id = 0;
    // shape
    std::vector<VxFill> fills;
    std::vector<uint32_t> lineColours;
    std::vector<VxBatch> batches;
    // bitmap
    int32_t imageKind = 6, width = 0, height = 0;
    std::vector<uint8_t> data, alpha, palette;
};

struct VxPlacement {
    int32_t item = 0, depth = 1, clipDepth = 0, present = 1;
    float matrix[6] = {1, 0, 0, 0, 1, 0};
    // The colour transform, per channel R, G, B, A: multipliers (256 is 1) and offsets.
    int32_t multiply[4] = {256, 256, 256, 256};
    int32_t add[4] = {0, 0, 0, 0};
};

struct VxFrame {
    std::vector<VxPlacement> placements;
    float bounds[4] = {0, 640, 0, 640};  // left, right, top, bottom (twips)
};

struct VxFile {
    bool versionSlot = true;
    uint32_t version = 6;
    std::vector<uint8_t> shared;
    std::vector<VxItem> items;
    std::vector<VxFrame> frames;
    float bounds[4] = {0, 640, 0, 640};
    int32_t maskWidth = 0, maskHeight = 0;
    std::vector<std::vector<uint8_t>> masks;

    std::vector<uint8_t> Bytes() const {
        std::vector<uint32_t> w;
        auto u = [&](uint32_t v) { w.push_back(v); };
        auto f = [&](float v) {
            uint32_t bits;
            std::memcpy(&bits, &v, 4);
            w.push_back(bits);
        };
        auto colour = [&](uint32_t argb) {
            u(((argb >> 16) & 0xFF) | ((argb >> 8) & 0xFF) << 8 | (argb & 0xFF) << 16 | (argb >> 24) << 24);
        };
        auto bytes = [&](const std::vector<uint8_t>& b) {
            for (size_t i = 0; i < b.size(); i += 4) {
                uint32_t v = 0;
                std::memcpy(&v, b.data() + i, std::min<size_t>(4, b.size() - i));
                u(v);
            }
        };
        u(static_cast<uint32_t>(shared.size()) | (versionSlot ? 0x80000000u : 0u));
        if (versionSlot) u(version);
        bytes(shared);
        const uint32_t v = versionSlot ? version : 4;
        u(static_cast<uint32_t>(items.size()));
        for (const VxItem& item : items) {
            u(static_cast<uint32_t>(item.kind));
            u(static_cast<uint32_t>(item.id));
            if (item.kind == 1) {
                for (int i = 0; i < 4; ++i) u(0);
                u(1);  // one sub-shape
                u(static_cast<uint32_t>(item.fills.size()));
                u(static_cast<uint32_t>(item.lineColours.size()));
                u(static_cast<uint32_t>(item.batches.size()));
                for (const VxFill& fill : item.fills) {
                    u(static_cast<uint32_t>(fill.kind));
                    if (fill.kind == 1) {
                        colour(fill.colour);
                    } else if (fill.kind == 2) {
                        u(static_cast<uint32_t>(fill.gradientKind));
                        for (float m : fill.matrix) f(m);
                        u(0), u(0), u(0);
                        u(static_cast<uint32_t>(fill.stops.size()));
                        for (const auto& [ratio, c] : fill.stops) u(static_cast<uint32_t>(ratio)), colour(c);
                    } else if (fill.kind == 3) {
                        u(static_cast<uint32_t>(fill.repeatMode));
                        u(static_cast<uint32_t>(fill.bitmapId));
                        for (float m : fill.matrix) f(m);
                        u(0), u(0), u(0);
                    }
                }
                for (uint32_t c : item.lineColours) colour(c);
                for (const VxBatch& b : item.batches) {
                    u(0);
                    u(static_cast<uint32_t>(b.fill));
                    u(static_cast<uint32_t>(b.line));
                    u(static_cast<uint32_t>(b.vertices.size() / 2));
                    u(0);
                    u(static_cast<uint32_t>(b.triangles.size() / 3));
                    u(static_cast<uint32_t>(b.lineVertices.size() / 2));
                    u(static_cast<uint32_t>(b.lineTriangles.size() / 3));
                    if (v >= 5) u(static_cast<uint32_t>(b.edges.size() / 2)), u(static_cast<uint32_t>(b.edgeOffsets.size() / 2));
                    if (v >= 6) u(0), u(0);
                    for (float x : b.vertices) f(x);
                    for (uint32_t t : b.triangles) u(t);
                    for (float x : b.lineVertices) f(x);
                    for (uint32_t t : b.lineTriangles) u(t);
                    if (v >= 5) {
                        for (uint32_t e : b.edges) u(e);
                        for (float o : b.edgeOffsets) f(o);
                    }
                }
            } else if (item.kind == 2) {
                u(static_cast<uint32_t>(item.imageKind));
                u(static_cast<uint32_t>(item.width));
                u(static_cast<uint32_t>(item.height));
                u(static_cast<uint32_t>(item.data.size()));
                u(static_cast<uint32_t>(item.alpha.size()));
                u(static_cast<uint32_t>(item.palette.size()));
                std::vector<uint8_t> block(item.data);
                block.insert(block.end(), item.alpha.begin(), item.alpha.end());
                block.insert(block.end(), item.palette.begin(), item.palette.end());
                bytes(block);
            }
        }
        u(0);  // kept value
        u(static_cast<uint32_t>(frames.size()));
        for (float b : bounds) f(b);
        u(static_cast<uint32_t>(masks.size()));
        u(static_cast<uint32_t>(maskWidth));
        u(static_cast<uint32_t>(maskHeight));
        for (const VxFrame& frame : frames) {
            u(static_cast<uint32_t>(frame.placements.size()));
            for (float b : frame.bounds) f(b);
            for (const VxPlacement& p : frame.placements) {
                u(static_cast<uint32_t>(p.present));
                u(static_cast<uint32_t>(p.item));
                u(static_cast<uint32_t>(p.depth));
                u(static_cast<uint32_t>(p.clipDepth));
                for (int32_t m : p.multiply) u(static_cast<uint32_t>(m));
                for (int32_t a : p.add) u(static_cast<uint32_t>(a));
                for (int i = 0; i < 4; ++i) f(0);
                for (float m : p.matrix) f(m);
                u(0), u(0), u(0);
            }
        }
        for (const std::vector<uint8_t>& mask : masks) {
            u(static_cast<uint32_t>(mask.size()));
            bytes(mask);
        }
        std::vector<uint8_t> out(w.size() * 4);
        std::memcpy(out.data(), w.data(), out.size());
        return out;
    }
};

// A square of side `size` twips at (x, y) twips: two triangles and, from
// version 5, its four outline edges with outward offsets of one twip.
inline VxBatch VectorFixture_Square(float x, float y, float size, int32_t fill) {
    VxBatch b;
    b.fill = fill;
    b.vertices = {x, y, x + size, y, x + size, y + size, x, y + size};
    b.triangles = {0, 1, 2, 0, 2, 3};
    b.edges = {0, 1, 1, 2, 2, 3, 3, 0};
    b.edgeOffsets = {-1, -1, 1, -1, 1, 1, -1, 1};
    return b;
}

inline VxItem VectorFixture_SquareShape(const VxFill& fill, float x = 0, float y = 0, float size = 640) {
    VxItem item;
    item.kind = 1;
    item.fills = {fill};
    item.batches = {VectorFixture_Square(x, y, size, 0)};
    return item;
}

inline VxFile VectorFixture_Standard() {
    VxFile file;
    VxItem bitmap;
    bitmap.kind = 2;
    bitmap.id = 7;
    bitmap.imageKind = 6;
    bitmap.width = bitmap.height = 2;
    bitmap.data = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    file.items.push_back(bitmap);

    VxFill solid;
    solid.colour = 0xFF00FF00;
    file.items.push_back(VectorFixture_SquareShape(solid));

    VxFill gradient;
    gradient.kind = 2;
    // Gradient space runs from -16384 to 16384: the square's 640 twips span it.
    const float g = 32768.0f / 640.0f;
    gradient.matrix[0] = g, gradient.matrix[2] = -16384.0f, gradient.matrix[4] = g, gradient.matrix[5] = -16384.0f;
    gradient.stops = {{0, 0xFFFF0000}, {255, 0xFF0000FF}};
    file.items.push_back(VectorFixture_SquareShape(gradient));

    VxFill image;
    image.kind = 3;
    image.bitmapId = 7;
    image.repeatMode = 1;
    image.matrix[0] = 1.0f / 320.0f, image.matrix[4] = 1.0f / 320.0f;
    file.items.push_back(VectorFixture_SquareShape(image));

    VxFill white;
    white.colour = 0xFFFFFFFF;
    file.items.push_back(VectorFixture_SquareShape(white, 160, 160, 320));

    VxFrame clipped;
    clipped.placements = {VxPlacement{4, 1, 3, 1, {1, 0, 0, 0, 1, 0}}, VxPlacement{1, 2, 0, 1, {1, 0, 0, 0, 1, 0}}};
    VxFrame gradientFrame;
    gradientFrame.placements = {VxPlacement{2, 1, 0, 1, {1, 0, 0, 0, 1, 0}}};
    VxFrame bitmapFrame;
    bitmapFrame.placements = {VxPlacement{3, 1, 0, 1, {1, 0, 0, 0, 1, 0}}};
    file.frames = {clipped, gradientFrame, bitmapFrame};
    return file;
}
