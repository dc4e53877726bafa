/*
 * Turns the live particles of a system into quads or sprite draws, and lets a caller walk the
 * systems from the greatest depth downwards. The walk starts at Particle_MaxSystemDepth, draws
 * that depth, then steps on with Particle_NextSystemDepthBelow until kParticleNoDepth comes back.
 * Both queries and the draw by depth pass over systems without automatic draw, while
 * Particle_SystemDraw draws such a system too. System state is only read here; ages, sizes and
 * positions are used as they stand.
 */
#include "Files/Particle/Particle_Draw.h"

#include <cmath>

#include "Files/Graphics/Graphics_BuiltinPictures.h"
#include "Files/Graphics/Graphics_SpriteDraw.h"
#include "Files/Graphics/Graphics_Texture.h"
#include "Files/Graphics_API/GR_Batch.h"
#include "Files/Graphics_API/GR_Colour.h"
#include "Files/Graphics_API/Graphics_States.h"
#include "Files/Graphics_API/Graphics_Transform.h"
#include "Files/Particle/Particle_System.h"
#include "Files/Particle/Particle_Type.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Main.h"

namespace {

constexpr float kDrawDegToRad = 0.017453292f;
constexpr float kHalfPicture = 32.0f;  // a shape at size 1 covers its 64 x 64 picture
constexpr float kStraightAngle = 0.01f;

// The alpha byte: alpha x 255 truncated, 255 above 1, 0 below 0 (and for NaN).
uint32_t AlphaByte(float alpha) {
    // The test is negated because NaN fails every comparison; it returns here instead of reaching
    // the integer cast, where its result would be undefined.
    if (!(alpha > 0.0f)) return 0;
    if (alpha > 1.0f) return 255;
    return static_cast<uint32_t>(alpha * 255.0f);
}

// The wiggle of the drawn angle and size: a triangle wave of 16 steps, -1 .. 1.
float DrawWiggle(int64_t step) {
    // Steps 0, 4, 8 and 12 give -1, 0, 1 and 0, and step 16 starts again at -1.
    const float p = static_cast<float>(step % 16) / 4.0f;
    return (p > 2.0f ? 4.0f - p : p) - 1.0f;
}

// The frame of a sprite particle, reduced into the sprite's frames.
int32_t SpriteFrame(const ParticleType* t, const Particle& p, int32_t frames) {
    int64_t frame = p.image;
    // Stretching spreads the frames over the whole life: with 8 frames, age 15 of life 30 adds 4.
    // The product is taken in 64 bits before dividing, and the caller has already ruled out a life
    // below 1.
    if (t->animate && t->stretch) frame += static_cast<int64_t>(frames) * p.age / p.life;
    else if (t->animate) frame += p.age;
    // The caller makes sure there is at least one frame. The remainder keeps the sign of a
    // negative image, so -1 of 4 frames stays -1 and becomes frame 3 on the next line.
    frame %= frames;
    return static_cast<int32_t>(frame < 0 ? frame + frames : frame);
}

// The four corners of a shape quad, centred on whole pixels.
void ShapeQuad(GRTexture* texture, float cx, float cy, float hx, float hy, float angle, uint32_t colour) {
    auto* v = static_cast<BatchVertex24*>(GR_Batch_AllocQuads(texture, kBatchKindTextured, 1));
    if (v == nullptr) return;
    const float lx[4] = {-hx, hx, hx, -hx}, ly[4] = {-hy, -hy, hy, hy};
    const float u[4] = {0.0f, 1.0f, 1.0f, 0.0f}, w[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    float px[4], py[4];
    if (std::fabs(angle) < kStraightAngle) {
        for (int32_t k = 0; k < 4; ++k) {
            px[k] = cx + lx[k];
            py[k] = cy + ly[k];
        }
    } else {
        const float a = angle * kDrawDegToRad, c = std::cos(a), s = std::sin(a);
        for (int32_t k = 0; k < 4; ++k) {
            // With y growing downwards a positive angle turns anticlockwise: at 90 degrees the
            // corner offset (32, -32) moves to (-32, -32).
            px[k] = cx + lx[k] * c + ly[k] * s;
            py[k] = cy - lx[k] * s + ly[k] * c;
        }
    }
    const float z = g_GRTransform.drawDepth;
    for (int32_t k = 0; k < 4; ++k) v[k] = BatchVertex24{px[k], py[k], z, colour, u[k], w[k]};
}

// Blend mode calls are made only where a type differs from the one before, counting on mode 0 at
// entry and putting it back at the end.
void DrawParticles(const ParticleSystem* s) {
    // Each shape's texture is looked up when a particle first needs it: a
    // shape's picture is drawn when it is first used.
    GRTexture* shapes[kParticleShapeCount] = {};
    bool looked[kParticleShapeCount] = {};
    bool additive = false;
    // The one loop condition serves both directions and also ends at once for an empty system.
    const int32_t n = s->count, first = s->oldestFirst ? 0 : n - 1, step = s->oldestFirst ? 1 : -1;
    for (int32_t i = first; i >= 0 && i < n; i += step) {
        const Particle& p = s->particles[i];
        // Ends the pass for the whole system, not just this particle, and keeps a zero life out of
        // the division in SpriteFrame.
        if (p.life < 1) break;
        const ParticleType* t = Particle_TypeGet(p.type);
        if (t == nullptr) continue;
        const CSprite* sprite = Sprite_Exists(t->sprite) ? Sprite_Get(t->sprite) : nullptr;
        if (sprite != nullptr && sprite->m_FrameCount < 1) break;
        if (sprite == nullptr && (t->shape < 0 || t->shape >= kParticleShapeCount)) break;

        const int64_t age = p.age, seed = p.seed;
        float angle = p.orientation;
        if (t->orientationRelative) angle += p.direction;
        // The seed shifts each particle's place in the wave, and doubling it here keeps angle and
        // size from swinging in step.
        angle += t->orientationWiggle * DrawWiggle(age + 2 * seed);
        const float size = p.size + t->sizeWiggle * DrawWiggle(age + seed);
        if (t->additive != additive) {
            additive = t->additive;
            GR_SetBlendMode(additive ? 1 : 0);
        }
        if (sprite != nullptr) {
            SpriteDraw(sprite, SpriteFrame(t, p, sprite->m_FrameCount), p.x + s->x, p.y + s->y, t->xScale * size,
                       t->yScale * size, angle, static_cast<uint32_t>(p.colour), p.alpha);
            continue;
        }
        if (!looked[t->shape]) {
            shapes[t->shape] = GR_Texture_GetObject(GR_BuiltinPictures_ParticleSlot(t->shape));
            looked[t->shape] = true;
        }
        GRTexture* texture = shapes[t->shape];
        if (texture == nullptr) continue;  // the picture could not be made: the particle is not drawn
        ShapeQuad(texture, std::trunc(p.x + s->x), std::trunc(p.y + s->y), kHalfPicture * t->xScale * size,
                  kHalfPicture * t->yScale * size, angle,
                  GR_Colour_ToVertex(static_cast<uint32_t>(p.colour), AlphaByte(p.alpha)));
    }
    GR_SetBlendMode(0);
}

bool AutoDrawn(const ParticleSystem* s) { return s != nullptr && s->automaticDraw; }

}  // namespace

void Particle_SystemDraw(int32_t id) {
    const ParticleSystem* s = Particle_SystemGet(id);
    if (s == nullptr) return;
    const bool interpolation = GR_GetTextureInterpolation();
    DrawParticles(s);
    GR_SetTextureInterpolation(interpolation);
}

float Particle_MaxSystemDepth() {
    float best = kParticleNoDepth;
    for (int32_t id = 0; id < Particle_SystemSlotCount(); ++id) {
        const ParticleSystem* s = Particle_SystemGet(id);
        if (AutoDrawn(s) && s->depth > best) best = s->depth;
    }
    return best;
}

// The comparison is strict so that the walk moves on: with depths 100, 50, 50 and 0, asking below
// 100 gives 50 and asking below 50 gives 0.
float Particle_NextSystemDepthBelow(float depth) {
    float best = kParticleNoDepth;
    for (int32_t id = 0; id < Particle_SystemSlotCount(); ++id) {
        const ParticleSystem* s = Particle_SystemGet(id);
        if (AutoDrawn(s) && s->depth < depth && s->depth > best) best = s->depth;
    }
    return best;
}

void Particle_DrawSystemsAtDepth(float depth) {
    for (int32_t id = 0; id < Particle_SystemSlotCount(); ++id) {
        const ParticleSystem* s = Particle_SystemGet(id);
        if (AutoDrawn(s) && std::fabs(s->depth - depth) < kGRSystemDepthTolerance) Particle_SystemDraw(id);
    }
}
