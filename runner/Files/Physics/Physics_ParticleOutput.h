#pragma once
// What scripts get out of the particles: their data written into a buffer,
// and their quads drawn with a sprite frame through the batcher. Positions
// are turned into room pixels with the world's inverse scale. Main thread only.

#include <cstdint>

class IBuffer;
struct PhysicsParticleSystem;

// Data bits, written per particle in this order.
constexpr int32_t kParticleDataFlags = 1;     // u32
constexpr int32_t kParticleDataPosition = 2;  // f32 x, y (pixels)
constexpr int32_t kParticleDataVelocity = 4;  // f32 x, y (pixels per second)
constexpr int32_t kParticleDataColour = 8;    // u32 a << 24 | r << 16 | g << 8 | b
constexpr int32_t kParticleDataCategory = 16; // s32

// Writes the particles [first, last) through the buffer's typed writes from
// its position, then seeks back there. Nothing unless 0 <= first < count and
// first <= last <= count; the writing stops at the first write the buffer
// refuses (a full fixed buffer).
void PhysicsParticles_WriteData(const PhysicsParticleSystem* s, float inverseScale, IBuffer* buffer, int32_t flags,
                                int32_t first, int32_t last);

// The scale, rotation (radians) and one colour of physics_particle_draw_ext.
struct PhysicsParticleDrawExt {
    float xScale, yScale, angle;
    uint32_t colour;  // 0x00BBGGRR
    float alpha;
};

// One quad per selected particle (flags 0 or sharing a bit with the mask;
// category 0 or equal), in index order, with the sprite's frame (wrapped into
// its frame count). Nothing for a missing sprite or texture page. `ext` null:
// the frame at its own size in each particle's colour.
void PhysicsParticles_Draw(const PhysicsParticleSystem* s, float inverseScale, uint32_t mask, int32_t category,
                           int32_t sprite, int32_t image, const PhysicsParticleDrawExt* ext);
