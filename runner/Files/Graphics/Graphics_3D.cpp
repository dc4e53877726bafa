/*
 * Builds 3-D primitives vertex by vertex in one shared store and passes them on when they end or
 * when the store is full. Begin fixes the kind and texture, the vertex functions all go through
 * Add, and GR_3D_PrimitiveEnd sends the result either to the capturing recorder or to the batcher.
 * The shapes are written on top of the same three steps, so drawing a shape discards whatever
 * primitive was being collected. The store is a single static object, which means primitives
 * cannot be nested.
 */
#include "Files/Graphics/Graphics_3D.h"

#include <cmath>
#include <cstring>
#include <numbers>

#include "Files/Graphics/Draw_Colour.h"
#include "Files/Graphics/GraphicsRecorder.h"
#include "Files/Graphics/Graphics_TextureValue.h"
#include "Files/Graphics_API/GR_Batch.h"
#include "Files/Graphics_API/GR_Colour.h"
#include "Files/Graphics_API/Graphics_Flush.h"
#include "Files/Graphics_API/Graphics_States.h"
#include "Files/Runner/TexturePage.h"

namespace {

// Bounds for the steps of round shapes; the upper one also sizes the arrays in Ring.
constexpr int32_t kMinSteps = 3, kMaxSteps = 128;

struct Primitive3DStore {
    Vertex3D vertices[kPrimitive3DStoreSize];
    // How many vertices are filled; it survives the end of a primitive and is reset by the next
    // begin.
    int32_t count = 0;
    int32_t kind = 0;
    // Zero until the first begin and for kinds that draw nothing.
    int32_t limit = 0;
    TextureValueTarget texture;
    // Borrowed and not freed here. While it is set, primitives are recorded instead of batched.
    GraphicsRecorder* capture = nullptr;
    // Stays set across primitives until the capture target is set or the state is reset.
    bool usedDrawColour = false;
};
Primitive3DStore s_store;

bool IsDrawnKind(int32_t kind) { return kind >= GRPT_POINTLIST && kind <= GRPT_TRIANGLEFAN; }

// The most vertices the store takes for a kind before it is handed on: a
// triangle list stops at a whole number of triangles; kinds that draw nothing take none.
int32_t KindLimit(int32_t kind) {
    if (!IsDrawnKind(kind)) return 0;
    return kind == GRPT_TRIANGLELIST ? kPrimitive3DStoreSize - 1 : kPrimitive3DStoreSize;
}

// Does not touch usedDrawColour, so a recording made only of such vertices reports that the draw
// colour was not used.
uint32_t OwnColour(int32_t colour, float alpha) {
    return GR_Colour_ToVertex(static_cast<uint32_t>(colour) | 1u, GR_Colour_FloatToByte(alpha));
}

// Notes that the draw colour was used, and clears bit 0 as the recorder's colour mark expects.
uint32_t DrawColour() {
    s_store.usedDrawColour = true;
    return Draw_CurrentVertexColour() & ~1u;
}

void Add(float x, float y, float z, float nx, float ny, float nz, uint32_t colour, float u, float v) {
    Primitive3DStore& s = s_store;
    // A full strip or fan goes on with the vertices it still needs. With a limit of 0 this runs
    // for every vertex and sets the count back to 0, so kinds that draw nothing keep overwriting
    // the first slot and cannot run past the array.
    if (s.count >= s.limit) GR_3D_FlushContinue();
    // Texture coordinates are relative to the page entry and are moved into its page. With
    // targetWidth 64, sourceX 128 and a page width of 1024, u = 0.5 becomes (32 + 128) / 1024 =
    // 0.15625. This happens before recording, so recorders hold page coordinates.
    if (const TexturePageEntry* e = s.texture.entry) {
        u = (static_cast<float>(e->targetWidth) * u + static_cast<float>(e->sourceX)) / s.texture.pageWidth;
        v = (static_cast<float>(e->targetHeight) * v + static_cast<float>(e->sourceY)) / s.texture.pageHeight;
    }
    s.vertices[s.count++] = Vertex3D{x, y, z, nx, ny, nz, colour, u, v};
}

// A shape in the draw colour.
void Put(float x, float y, float z, float nx, float ny, float nz, float u, float v) {
    Add(x, y, z, nx, ny, nz, DrawColour(), u, v);
}

// Shapes change texture repeat: the batch is drawn before and after them.
class ShapeScope {
public:
    ShapeScope() : m_repeat(GR_GetTextureRepeat()) {
        // What is already batched must be drawn with the old setting. The old value was read in
        // the initialiser, before it changes here.
        GraphicsFlush();
        GR_SetTextureRepeat(true);
    }
    ~ShapeScope() {
        // The shape itself has to be drawn while repeat is still on, so the flush comes before the
        // restore.
        GraphicsFlush();
        GR_SetTextureRepeat(m_repeat);
    }
    // A copy would flush and restore a second time.
    ShapeScope(const ShapeScope&) = delete;
    ShapeScope& operator=(const ShapeScope&) = delete;

private:
    bool m_repeat;
};

// The ring of cylinders, cones and ellipsoids: steps + 1 angles, the last a full turn.
struct Ring {
    int32_t steps;
    float c[kMaxSteps + 1], s[kMaxSteps + 1];
    explicit Ring(int32_t wanted) {
        // A wish of 2 becomes 3 and 200 becomes 128, so the loop below stays inside the arrays.
        steps = wanted < kMinSteps ? kMinSteps : wanted > kMaxSteps ? kMaxSteps : wanted;
        // The extra last entry closes the ring. It stands at the first position again but lets the
        // texture coordinate reach its full value there instead of jumping back to 0.
        for (int32_t i = 0; i <= steps; ++i) {
            const float angle = static_cast<float>(i) * 2.0f * std::numbers::pi_v<float> / static_cast<float>(steps);
            c[i] = std::cos(angle);
            s[i] = std::sin(angle);
        }
    }
};

// Centre and radii of the ellipse that fits the box: x from 0 to 10 gives cx = 5 and rx = 5.
struct Box {
    float cx, cy, rx, ry;
    Box(float x1, float y1, float x2, float y2)
        : cx((x1 + x2) / 2.0f), cy((y1 + y2) / 2.0f), rx((x2 - x1) / 2.0f), ry((y2 - y1) / 2.0f) {}
};

// The bottom cap of cylinders and cones: a fan around (cx, cy, z1), clockwise.
void BottomCap(const Ring& ring, const Box& b, float z1, int64_t texture) {
    GR_3D_PrimitiveBegin(GRPT_TRIANGLEFAN, texture);
    Put(b.cx, b.cy, z1, 0.0f, 0.0f, -1.0f, 0.0f, 0.0f);
    // Runs backwards through the ring, so the cap faces the opposite way to the top cap of the
    // cylinder, which runs forwards.
    for (int32_t i = ring.steps; i >= 0; --i)
        Put(ring.c[i] * b.rx + b.cx, ring.s[i] * b.ry + b.cy, z1, 0.0f, 0.0f, -1.0f, 0.0f, 0.0f);
    GR_3D_PrimitiveEnd();
}

}  // namespace

// --- the store --------------------------------------------------------------------------

void GR_3D_PrimitiveBegin(int32_t kind, int64_t texture) {
    Primitive3DStore& s = s_store;
    // Vertices left from an earlier primitive are dropped. The capture target and usedDrawColour
    // are kept, since a recording spans many primitives.
    s.count = 0;
    s.kind = kind;
    s.limit = KindLimit(kind);
    GR_TextureValue_Resolve(texture, &s.texture);  // an unusable value draws untextured
}

void GR_3D_Vertex(float x, float y, float z) { Add(x, y, z, 0.0f, 0.0f, 0.0f, DrawColour(), 0.0f, 0.0f); }

void GR_3D_VertexColour(float x, float y, float z, int32_t colour, float alpha) {
    Add(x, y, z, 0.0f, 0.0f, 0.0f, OwnColour(colour, alpha), 0.0f, 0.0f);
}

void GR_3D_VertexTexture(float x, float y, float z, float u, float v) {
    Add(x, y, z, 0.0f, 0.0f, 0.0f, DrawColour(), u, v);
}

void GR_3D_VertexTextureColour(float x, float y, float z, float u, float v, int32_t colour, float alpha) {
    Add(x, y, z, 0.0f, 0.0f, 0.0f, OwnColour(colour, alpha), u, v);
}

void GR_3D_VertexNormal(float x, float y, float z, float nx, float ny, float nz) {
    Add(x, y, z, nx, ny, nz, DrawColour(), 0.0f, 0.0f);
}

void GR_3D_VertexNormalColour(float x, float y, float z, float nx, float ny, float nz, int32_t colour, float alpha) {
    Add(x, y, z, nx, ny, nz, OwnColour(colour, alpha), 0.0f, 0.0f);
}

void GR_3D_VertexNormalTexture(float x, float y, float z, float nx, float ny, float nz, float u, float v) {
    Add(x, y, z, nx, ny, nz, DrawColour(), u, v);
}

void GR_3D_VertexNormalTextureColour(float x, float y, float z, float nx, float ny, float nz, float u, float v,
                                     int32_t colour, float alpha) {
    Add(x, y, z, nx, ny, nz, OwnColour(colour, alpha), u, v);
}

// Hands the collected vertices on but does not clear them, so a second end sends them again.
void GR_3D_PrimitiveEnd() {
    const Primitive3DStore& s = s_store;
    if (!IsDrawnKind(s.kind) || s.count <= 0) return;
    const uint32_t n = static_cast<uint32_t>(s.count);
    // Recording bypasses the batcher completely; the texture is not passed, as the recorder
    // carries its own texture key.
    if (s.capture != nullptr) {
        GraphicsRecorder_AddPrimitive(s.capture, s.kind, s.count, s.vertices);
        return;
    }
    void* room = GR_Batch_Alloc(static_cast<GRPrimitive>(s.kind), GR_TextureValue_Object(s.texture), kBatchKindNormal, n);
    // A plain byte copy, so Vertex3D must match the layout of the batcher's normal vertex kind.
    if (room != nullptr) std::memcpy(room, s.vertices, n * sizeof(Vertex3D));
}

// Ends the primitive early and starts the store again with the vertices the next part needs to
// join on. Lists and points need none.
void GR_3D_FlushContinue() {
    Primitive3DStore& s = s_store;
    const int32_t n = s.count;
    Vertex3D kept[3];
    int32_t keep = 0;
    if (n >= 1 && s.kind == GRPT_LINESTRIP) {
        kept[keep++] = s.vertices[n - 1];
    } else if (n >= 2 && s.kind == GRPT_TRIANGLESTRIP) {
        // An odd count repeats the second-to-last vertex: the triangles after it keep their winding.
        kept[keep++] = s.vertices[n - 2];
        // After 5 vertices v0 to v4 the store restarts with v3, v3, v4. The first triangle has no
        // area, and the next one, v3, v4 and the new vertex, falls on an odd position as it would
        // have in the unbroken strip.
        if (n % 2 != 0) kept[keep++] = s.vertices[n - 2];
        kept[keep++] = s.vertices[n - 1];
    } else if (n >= 2 && s.kind == GRPT_TRIANGLEFAN) {
        // Every triangle of a fan uses the first vertex, so it is carried over together with the
        // last one.
        kept[keep++] = s.vertices[0];
        kept[keep++] = s.vertices[n - 1];
    }
    GR_3D_PrimitiveEnd();
    for (int32_t i = 0; i < keep; ++i) s.vertices[i] = kept[i];
    // Set after the end, which still needs the full count.
    s.count = keep;
}

// --- shapes ---------------------------------------------------------------------------

void GR_3D_DrawBlock(float x1, float y1, float z1, float x2, float y2, float z2, int64_t texture, float h, float v) {
    struct Corner {
        float x, y, z, u, v;
    };
    struct Face {
        float nx, ny, nz;
        Corner c[6];
    };
    // Each face is two triangles that share its first and third corners, 36 vertices in all. With
    // x1 < x2, y1 < y2 and z1 < z2, the corner order of each triangle agrees with the outward
    // normal by the right-hand rule; keep that order when editing, or culling and lighting would
    // disagree. The texture repeats h by v times on every face.
    const Face faces[6] = {
        {0, 0, -1, {{x1, y1, z1, 0, 0}, {x1, y2, z1, 0, v}, {x2, y2, z1, h, v}, {x2, y2, z1, h, v}, {x2, y1, z1, h, 0}, {x1, y1, z1, 0, 0}}},
        {0, 0, 1, {{x1, y1, z2, 0, 0}, {x2, y1, z2, h, 0}, {x2, y2, z2, h, v}, {x2, y2, z2, h, v}, {x1, y2, z2, 0, v}, {x1, y1, z2, 0, 0}}},
        {0, 1, 0, {{x1, y2, z1, 0, 0}, {x1, y2, z2, 0, v}, {x2, y2, z2, h, v}, {x2, y2, z2, h, v}, {x2, y2, z1, h, 0}, {x1, y2, z1, 0, 0}}},
        {1, 0, 0, {{x2, y2, z1, 0, 0}, {x2, y2, z2, 0, v}, {x2, y1, z2, h, v}, {x2, y1, z2, h, v}, {x2, y1, z1, h, 0}, {x2, y2, z1, 0, 0}}},
        {0, -1, 0, {{x2, y1, z1, 0, 0}, {x2, y1, z2, 0, v}, {x1, y1, z2, h, v}, {x1, y1, z2, h, v}, {x1, y1, z1, h, 0}, {x2, y1, z1, 0, 0}}},
        {-1, 0, 0, {{x1, y1, z1, 0, 0}, {x1, y1, z2, 0, v}, {x1, y2, z2, h, v}, {x1, y2, z2, h, v}, {x1, y2, z1, h, 0}, {x1, y1, z1, 0, 0}}},
    };
    ShapeScope scope;
    GR_3D_PrimitiveBegin(GRPT_TRIANGLELIST, texture);
    for (const Face& f : faces)
        for (const Corner& c : f.c) Put(c.x, c.y, c.z, f.nx, f.ny, f.nz, c.u, c.v);
    GR_3D_PrimitiveEnd();
}

void GR_3D_DrawCylinder(float x1, float y1, float z1, float x2, float y2, float z2, int64_t texture, float hrepeat,
                        float vrepeat, bool closed, int32_t steps) {
    ShapeScope scope;
    const Ring ring(steps);
    const Box b(x1, y1, x2, y2);
    // The caps are separate primitives because their normals point along z, while those of the
    // side point outwards.
    if (closed) {
        GR_3D_PrimitiveBegin(GRPT_TRIANGLEFAN, texture);
        Put(b.cx, b.cy, z2, 0.0f, 0.0f, 1.0f, 0.0f, vrepeat);
        for (int32_t i = 0; i <= ring.steps; ++i)
            Put(ring.c[i] * b.rx + b.cx, ring.s[i] * b.ry + b.cy, z2, 0.0f, 0.0f, 1.0f, 0.0f, vrepeat);
        GR_3D_PrimitiveEnd();
    }
    GR_3D_PrimitiveBegin(GRPT_TRIANGLESTRIP, texture);
    for (int32_t i = 0; i <= ring.steps; ++i) {
        // With 4 steps and hrepeat 2, u runs 0, 0.5, 1, 1.5, 2 around the side.
        const float u = static_cast<float>(i) * hrepeat / static_cast<float>(ring.steps);
        const float x = ring.c[i] * b.rx + b.cx, y = ring.s[i] * b.ry + b.cy;
        // Top and bottom vertices alternate, so each step adds two triangles. The normal is the
        // ring direction itself, not scaled by the radii.
        Put(x, y, z2, ring.c[i], ring.s[i], 0.0f, u, vrepeat);
        Put(x, y, z1, ring.c[i], ring.s[i], 0.0f, u, 0.0f);
    }
    GR_3D_PrimitiveEnd();
    if (closed) BottomCap(ring, b, z1, texture);
}

void GR_3D_DrawCone(float x1, float y1, float z1, float x2, float y2, float z2, int64_t texture, float hrepeat,
                    float vrepeat, bool closed, int32_t steps) {
    ShapeScope scope;
    const Ring ring(steps);
    const Box b(x1, y1, x2, y2);
    GR_3D_PrimitiveBegin(GRPT_TRIANGLESTRIP, texture);
    for (int32_t i = 0; i <= ring.steps; ++i) {
        const float u = static_cast<float>(i) * hrepeat / static_cast<float>(ring.steps);
        // The apex is repeated at every step so that each copy can carry its own u. Half of the
        // strip's triangles therefore have no area, and the others form the side.
        Put(b.cx, b.cy, z2, 0.0f, 0.0f, 1.0f, u, vrepeat);
        Put(ring.c[i] * b.rx + b.cx, ring.s[i] * b.ry + b.cy, z1, ring.c[i], ring.s[i], 0.0f, u, 0.0f);
    }
    GR_3D_PrimitiveEnd();
    if (closed) BottomCap(ring, b, z1, texture);
}

void GR_3D_DrawEllipsoid(float x1, float y1, float z1, float x2, float y2, float z2, int64_t texture, float hrepeat,
                         float vrepeat, int32_t steps) {
    ShapeScope scope;
    const Ring ring(steps);
    const Box b(x1, y1, x2, y2);
    const float cz = (z1 + z2) / 2.0f, rz = (z2 - z1) / 2.0f;
    // Half as many bands as steps, rounded up, because they cover half a turn: 24 steps give 12
    // bands, 5 give 3 and the minimum of 3 gives 2.
    const int32_t rings = (ring.steps + 1) / 2;
    for (int32_t r = 0; r < rings; ++r) {
        // Bands run from z2, where the angle is 0 and c0 is 1, down to z1. The lower edge of one
        // band and the upper edge of the next come from the same expression, so no gap opens
        // between them.
        const float a0 = static_cast<float>(r) * std::numbers::pi_v<float> / static_cast<float>(rings);
        const float a1 = static_cast<float>(r + 1) * std::numbers::pi_v<float> / static_cast<float>(rings);
        const float s0 = std::sin(a0), c0 = std::cos(a0), s1 = std::sin(a1), c1 = std::cos(a1);
        const float v0 = static_cast<float>(r) * vrepeat / static_cast<float>(rings);
        const float v1 = static_cast<float>(r + 1) * vrepeat / static_cast<float>(rings);
        // Each band is its own strip; joining them would need extra vertices to get from one to
        // the next.
        GR_3D_PrimitiveBegin(GRPT_TRIANGLESTRIP, texture);
        for (int32_t i = 0; i <= ring.steps; ++i) {
            const float u = static_cast<float>(i) * hrepeat / static_cast<float>(ring.steps);
            const float c = ring.c[i], s = ring.s[i];
            // The normal is the point on the unit sphere, before the radii are applied.
            Put(c * s0 * b.rx + b.cx, s * s0 * b.ry + b.cy, c0 * rz + cz, c * s0, s * s0, c0, u, v0);
            Put(c * s1 * b.rx + b.cx, s * s1 * b.ry + b.cy, c1 * rz + cz, c * s1, s * s1, c1, u, v1);
        }
        GR_3D_PrimitiveEnd();
    }
}

void GR_3D_DrawWall(float x1, float y1, float z1, float x2, float y2, float z2, int64_t texture, float hrepeat,
                    float vrepeat) {
    // Only the x and y extent counts. A wall without any returns before the scope is made, so it
    // costs no flush and avoids dividing by zero.
    const float length = std::sqrt((y2 - y1) * (y2 - y1) + (x2 - x1) * (x2 - x1));
    if (length == 0.0f) return;
    // The wall's direction turned by a quarter: from (0, 0) to (10, 0) the normal is (0, -1).
    const float nx = (y2 - y1) / length, ny = -(x2 - x1) / length;
    ShapeScope scope;
    GR_3D_PrimitiveBegin(GRPT_TRIANGLEFAN, texture);
    Put(x1, y1, z1, nx, ny, 0.0f, 0.0f, 0.0f);
    Put(x2, y2, z1, nx, ny, 0.0f, hrepeat, 0.0f);
    Put(x2, y2, z2, nx, ny, 0.0f, hrepeat, vrepeat);
    Put(x1, y1, z2, nx, ny, 0.0f, 0.0f, vrepeat);
    GR_3D_PrimitiveEnd();
}

void GR_3D_DrawFloor(float x1, float y1, float z1, float x2, float y2, float z2, int64_t texture, float hrepeat,
                     float vrepeat) {
    // The floor may slope along x only: z1 belongs to x1 and z2 to x2, while y does not affect the
    // length or the normal.
    const float length = std::sqrt((z2 - z1) * (z2 - z1) + (x2 - x1) * (x2 - x1));
    if (length == 0.0f) return;
    // Perpendicular to the slope: a rise of 10 over an x extent of 10 gives about (-0.707, 0,
    // 0.707), and a level floor with x1 < x2 gives (0, 0, 1).
    const float nx = -(z2 - z1) / length, nz = (x2 - x1) / length;
    ShapeScope scope;
    GR_3D_PrimitiveBegin(GRPT_TRIANGLEFAN, texture);
    Put(x1, y1, z1, nx, 0.0f, nz, 0.0f, 0.0f);
    Put(x1, y2, z1, nx, 0.0f, nz, 0.0f, vrepeat);
    Put(x2, y2, z2, nx, 0.0f, nz, hrepeat, vrepeat);
    Put(x2, y1, z2, nx, 0.0f, nz, hrepeat, 0.0f);
    GR_3D_PrimitiveEnd();
}

// --- capture and state ------------------------------------------------------------------

void GR_3D_SetCaptureTarget(GraphicsRecorder* recorder) {
    s_store.capture = recorder;
    // Cleared on every change of target, also when capturing stops, so GR_3D_UsedDrawColour has to
    // be read before the target is changed.
    s_store.usedDrawColour = false;
}

GraphicsRecorder* GR_3D_CaptureTarget() { return s_store.capture; }

bool GR_3D_UsedDrawColour() { return s_store.usedDrawColour; }

// Counts what the store holds now. After a full store was handed on, this is fewer than the
// vertices added since the begin.
int32_t GR_3D_VertexCount() { return s_store.count; }

// Back to the state before any begin: with kind and limit 0, vertices or an end without a begin
// draw nothing. The old vertices stay in the array but no longer count.
void GR_3D_ResetState() {
    s_store.count = 0;
    s_store.kind = 0;
    s_store.limit = 0;
    s_store.texture = TextureValueTarget{};
    s_store.capture = nullptr;
    s_store.usedDrawColour = false;
}
