/*
 * Draws particles as textured quads in one pass over the particle arrays per stage. The sprite
 * frame is first resolved to a texture slot, a texture rectangle and corner offsets; then the
 * selected particles are counted, and a second walk fills vertex requests of exactly that many
 * quads. Both walks use the same selection test, so the flags and categories must not change
 * between them.
 */
#include <cmath>

#include "Files/Graphics/Graphics_Texture.h"
#include "Files/Graphics/Graphics_TextureDraw.h"
#include "Files/Graphics_API/GR_Batch.h"
#include "Files/Graphics_API/Graphics_Transform.h"
#include "Files/Physics/Physics_Particle.h"
#include "Files/Physics/Physics_ParticleOutput.h"
#include "Files/Runner/TexturePage.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Main.h"

namespace {

// In radians; a turn this small moves a corner 100 pixels out by only 0.1 pixel, so it is drawn as
// straight.
constexpr float kStraightAngle = 0.001f;
// Six vertices make a quad, and the whole division keeps a quad from being split between two
// requests.
constexpr int32_t kQuadsPerRequest = static_cast<int32_t>(kBatchMaxVertices / 6);

// The frame's rectangle on its texture and where it sits around the origin.
struct Frame {
    int32_t slot;
    float u0, v0, u1, v1;
    float left, top;      // offset minus origin
    float width, height;  // crop size, at least 1
};

// Takes the rectangle from the frame's page entry, or builds an entry covering the whole texture
// when there is none, so that one calculation serves both. On false the frame may be unfilled and
// must not be used.
bool FrameOf(int32_t spriteIndex, int32_t image, Frame* f) {
    if (!Sprite_Exists(spriteIndex)) return false;
    const CSprite* sprite = Sprite_Get(spriteIndex);
    const SpriteFrameTexture t = sprite->GetFrameTexture(image);
    // Declared out here because e may point to it until the end; the zeroed source and target
    // offsets are what the whole picture needs.
    TexturePageEntry whole{};
    const TexturePageEntry* e = t.entry;
    if (e == nullptr) {
        // A frame of its own texture: the whole picture.
        const TextureSlot* slot = GR_Texture_GetSlot(t.slot);
        if (slot == nullptr) return false;
        whole.sourceWidth = whole.targetWidth = slot->width;
        whole.sourceHeight = whole.targetHeight = slot->height;
        whole.page = static_cast<int16_t>(t.slot);
        e = &whole;
    }
    if (!GR_Texture_Exists(e->page)) return false;
    const TextureSlot* slot = GR_Texture_GetSlot(e->page);
    f->slot = e->page;
    // Pixels on the page times the size of a texel: sourceX 64 with texelWidth 1/256 gives u0
    // 0.25.
    f->u0 = static_cast<float>(e->sourceX) * slot->texelWidth;
    f->v0 = static_cast<float>(e->sourceY) * slot->texelHeight;
    f->u1 = static_cast<float>(e->sourceX + e->sourceWidth) * slot->texelWidth;
    f->v1 = static_cast<float>(e->sourceY + e->sourceHeight) * slot->texelHeight;
    // With targetX 3 and an origin of 16 the left edge lies at -13 from the particle.
    f->left = static_cast<float>(e->targetX - sprite->m_OriginX);
    f->top = static_cast<float>(e->targetY - sprite->m_OriginY);
    f->width = static_cast<float>(e->targetWidth != 0 ? e->targetWidth : 1);
    f->height = static_cast<float>(e->targetHeight != 0 ? e->targetHeight : 1);
    return true;
}

// Both tests must pass. A mask of 0 still selects the particles without flags.
bool Selected(const PhysicsParticleSystem* s, int32_t i, uint32_t mask, int32_t category) {
    const uint32_t flags = s->flags[i];
    return (flags == 0 || (flags & mask) != 0) && (category == 0 || s->category[i] == category);
}

// The particle's own colour: its alpha byte through a / 255 x 255, truncated.
uint32_t ParticleColour(const PhysicsParticleColour& c) {
    const float a = (static_cast<float>(c.a) / 255.0f) * 255.0f;
    const uint32_t alpha = a < 0.0f ? 0u : a > 255.0f ? 255u : static_cast<uint32_t>(a);
    return alpha << 24 | static_cast<uint32_t>(c.r) << 16 | static_cast<uint32_t>(c.g) << 8 | c.b;
}

// Corners left top, right top, right bottom, left bottom; two triangles
// (LT RT RB) (RB LB LT).
void Quad(BatchVertex24* v, const b2Vec2 (&p)[4], uint32_t colour, const Frame& f) {
    const float u[4] = {f.u0, f.u1, f.u1, f.u0}, w[4] = {f.v0, f.v0, f.v1, f.v1};
    static constexpr int32_t kOrder[6] = {0, 1, 2, 2, 3, 0};
    const float z = g_GRTransform.drawDepth;
    for (int32_t i = 0; i < 6; ++i) {
        const int32_t k = kOrder[i];
        v[i] = BatchVertex24{p[k].x, p[k].y, z, colour, u[k], w[k]};
    }
}

}  // namespace

void PhysicsParticles_Draw(const PhysicsParticleSystem* s, float inverseScale, uint32_t mask, int32_t category,
                           int32_t sprite, int32_t image, const PhysicsParticleDrawExt* ext) {
    Frame f;
    if (!FrameOf(sprite, image, &f)) return;
    const int32_t n = PhysicsParticles_Count(s);
    int32_t selected = 0;
    // Counted ahead because each request needs its vertex count before any vertex is written.
    for (int32_t i = 0; i < n; ++i) selected += Selected(s, i, mask, category);
    if (selected == 0) return;
    GRTexture* texture = GR_Texture_GetObject(f.slot);

    // Corner offsets from the particle.
    float lx[2] = {f.left, f.left + f.width}, ly[2] = {f.top, f.top + f.height};
    float c = 1.0f, sn = 0.0f;
    bool turned = false;
    uint32_t colour = 0;
    if (ext != nullptr) {
        // The far edge is measured from the scaled near one: left -13, width 32 and scale 2 give
        // -26 and 38. A negative scale swaps the sides, which mirrors the picture.
        lx[0] = f.left * ext->xScale, lx[1] = lx[0] + f.width * ext->xScale;
        ly[0] = f.top * ext->yScale, ly[1] = ly[0] + f.height * ext->yScale;
        turned = !(std::fabs(ext->angle) < kStraightAngle);
        c = std::cos(ext->angle), sn = std::sin(ext->angle);
        colour = Colour_ToARGB(ext->colour, ext->alpha);
    }
    // Indices into lx and ly, in the corner order Quad expects.
    static constexpr int32_t kCorner[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};

    // Kept outside the loop so that each request carries on at the particle after the last one
    // drawn.
    int32_t i = 0;
    while (selected > 0) {
        const int32_t quads = selected < kQuadsPerRequest ? selected : kQuadsPerRequest;
        auto* v = static_cast<BatchVertex24*>(
            GR_Batch_Alloc(GRPT_TRIANGLELIST, texture, kBatchKindTextured, static_cast<uint32_t>(quads) * 6));
        if (v == nullptr) return;
        // Steps through particles but ends on quads written; i has no bound of its own and relies
        // on the count above having found enough matches.
        for (int32_t q = 0; q < quads; ++i) {
            if (!Selected(s, i, mask, category)) continue;
            // Only the position goes through the world scale; the corner offsets are already in
            // pixels.
            const float px = s->position[i].x * inverseScale, py = s->position[i].y * inverseScale;
            b2Vec2 p[4];
            for (int32_t k = 0; k < 4; ++k) {
                const float x = lx[kCorner[k][0]], y = ly[kCorner[k][1]];
                // With y pointing down a positive angle turns anticlockwise on screen: a quarter
                // turn takes the offset (10, 0) to (0, -10).
                p[k] = turned ? b2Vec2(px + x * c + y * sn, py + y * c - x * sn) : b2Vec2(px + x, py + y);
            }
            Quad(v + 6 * q, p, ext != nullptr ? colour : ParticleColour(s->colour[i]), f);
            ++q;
        }
        selected -= quads;
    }
}
