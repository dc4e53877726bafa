/*
 * Serialises chosen fields of a run of particles as back-to-back records, with no header or count,
 * so a reader needs the same flags to take them apart. Lengths are turned into pixels on the way
 * out.
 */
#include "Files/Buffer/Buffer_Values.h"
#include "Files/Physics/Physics_Particle.h"
#include "Files/Physics/Physics_ParticleOutput.h"

void PhysicsParticles_WriteData(const PhysicsParticleSystem* s, float inverseScale, IBuffer* buffer, int32_t flags,
                                int32_t first, int32_t last) {
    const int32_t count = PhysicsParticles_Count(s);
    // An empty system fails here even for 0, 0, while first equal to last passes and writes no
    // record.
    if (!(0 <= first && first < count && first <= last && last <= count)) return;
    const int32_t start = buffer->Seek(eBuffer_SeekRelative, 0);
    auto put = [&](int32_t type, double value) { return Buffer_PutNumber(buffer, type, value); };
    for (int32_t i = first; i < last; ++i) {
        bool ok = true;
        // Once ok is false the && skips each later put, so a refused write can leave a record cut
        // short but never one with a gap.
        if ((flags & kParticleDataFlags) != 0) ok = ok && put(eBuffer_U32, s->flags[i]);
        if ((flags & kParticleDataPosition) != 0)
            ok = ok && put(eBuffer_F32, s->position[i].x * inverseScale) &&
                 put(eBuffer_F32, s->position[i].y * inverseScale);
        if ((flags & kParticleDataVelocity) != 0)
            ok = ok && put(eBuffer_F32, s->velocity[i].x * inverseScale) &&
                 put(eBuffer_F32, s->velocity[i].y * inverseScale);
        if ((flags & kParticleDataColour) != 0) {
            const PhysicsParticleColour c = s->colour[i];
            // For example a 255, r 16, g 32, b 48 packs to 0xFF102030.
            const uint32_t packed = static_cast<uint32_t>(c.a) << 24 | static_cast<uint32_t>(c.r) << 16 |
                                    static_cast<uint32_t>(c.g) << 8 | c.b;
            ok = ok && put(eBuffer_U32, packed);
        }
        if ((flags & kParticleDataCategory) != 0) ok = ok && put(eBuffer_S32, s->category[i]);
        if (!ok) break;
    }
    buffer->Seek(eBuffer_SeekStart, start);
}
