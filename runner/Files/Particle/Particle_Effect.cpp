/*
 * Makes ready-made effects by setting up preset particle types and then creating particles of them
 * in one of two shared systems, one below and one above. Effect_Create makes sure the systems and
 * types exist, gathers the call's values in an Effect and passes it to the function for its kind.
 * That function writes its type's settings again on each call, before any particle is made. Speeds
 * and growth are multiplied by the frame-rate scale and lives divided by it, so effects last about
 * as long in fast rooms.
 */
#include "Files/Particle/Particle_Effect.h"

#include <cmath>

#include "Files/Instance/Instance_Services.h"
#include "Files/Particle/Particle_System.h"
#include "Files/Particle/Particle_Type.h"
#include "Files/Room/Room_Class.h"
#include "Files/Variable/Variable_RunState.h"
#include "Platform/Random.h"

namespace {

// The preset types by their place in the table of 38. Explosions have a
// burst and a core type per size; the single-type kinds one per size; the
// firework uses its first for every size; rain and snow one each. The last
// three are made with the rest (scripts see their ids taken) and stay unused.
enum PresetType : int32_t {
    // Up to kCloud each value is the first of three slots and the size is added to it, so a large
    // star uses slot 21 + 2 = 23.
    kBurst = 0,
    kCore = 3,
    kRing = 6,
    kEllipse = 9,
    kFirework = 12,
    kSmoke = 15,
    kSmokeUp = 18,
    kStar = 21,
    kSpark = 24,
    kFlare = 27,
    kCloud = 30,
    kRain = 33,
    kSnow = 34,
};

// Both are -1 until Effect_EnsureSystems makes the systems, and again after Effect_ForgetSystems.
int32_t s_below = -1;
int32_t s_above = -1;
// The ids count only while s_typesMade is true.
int32_t s_effectTypes[kEffectTypeCount];
bool s_typesMade = false;

// One effect being made: where, in which system, at what size and scale.
struct Effect {
    int32_t system;
    float x, y;
    int32_t size;  // 0 small, 1 medium, 2 large
    int32_t colour;
    // At scale 0.5 a life of 20 becomes 40 steps, while a speed of 4 becomes 2 a step, so the
    // distance covered stays the same.
    float s;       // the frame-rate scale

    // A life of k steps at 30 steps a second, in steps of the running game.
    int32_t L(float k) const { return static_cast<int32_t>(std::nearbyint(k / s)); }
    // The preset type of a kind with one type per size.
    int32_t Sized(PresetType first) const { return s_effectTypes[first + size]; }
    void Make(int32_t type, int32_t n) const { Particle_CreateColour(system, x, y, type, colour, n); }
};

// With no room running the size is 0, which gives weather particles a life of 0.
float RoomWidth() { return g_pRunRoom != nullptr ? static_cast<float>(g_pRunRoom->m_Width) : 0.0f; }
float RoomHeight() { return g_pRunRoom != nullptr ? static_cast<float>(g_pRunRoom->m_Height) : 0.0f; }

void FullCircle(int32_t type) { Particle_TypeOrientation(type, 0.0f, 360.0f, 0.0f, 0.0f, false); }

void Explosion(const Effect& e) {
    static constexpr float kSize[3] = {0.1f, 0.3f, 0.4f};
    static constexpr float kBurstGrowth[3] = {0.05f, 0.1f, 0.2f};
    static constexpr float kCoreGrowth[3] = {0.1f, 0.2f, 0.4f};
    static constexpr float kSpeed[3] = {2.0f, 4.0f, 7.0f};
    // At scale 1 the small burst slows from 2 to 2 - 15 x 0.1 = 0.5 over its longest life, so it
    // never turns back; the larger sizes also stay above 0.
    static constexpr float kSlowing[3] = {-0.1f, -0.18f, -0.2f};
    static constexpr float kLifeMin[3] = {10.0f, 12.0f, 15.0f};
    static constexpr float kLifeMax[3] = {15.0f, 17.0f, 20.0f};  // also the core's life
    const int32_t i = e.size, burst = e.Sized(kBurst), core = e.Sized(kCore);
    Particle_TypeShape(burst, kParticleShapeExplosion);
    Particle_TypeSize(burst, kSize[i], kSize[i], kBurstGrowth[i] * e.s, 0.0f);
    Particle_TypeDirection(burst, 0.0f, 360.0f, 0.0f, 0.0f);
    Particle_TypeSpeed(burst, kSpeed[i] * e.s, kSpeed[i] * e.s, kSlowing[i] * e.s, 0.0f);
    FullCircle(burst);
    Particle_TypeAlpha2(burst, 0.6f, 0.0f);
    Particle_TypeLife(burst, e.L(kLifeMin[i]), e.L(kLifeMax[i]));
    Particle_TypeShape(core, kParticleShapeExplosion);
    // The core starts at the burst's size but grows twice as fast, and it lives as long as the
    // longest-lived burst particle.
    Particle_TypeSize(core, kSize[i], kSize[i], kCoreGrowth[i] * e.s, 0.0f);
    FullCircle(core);
    Particle_TypeAlpha2(core, 0.8f, 0.0f);
    Particle_TypeLife(core, e.L(kLifeMax[i]), e.L(kLifeMax[i]));
    e.Make(burst, 20);
    // Make would pass the caller's colour, so the core is created directly with colour 0.
    Particle_CreateColour(e.system, e.x, e.y, core, 0, 1);  // a black core over the burst
}

// Ring and ellipse: a ring shape growing from nothing.
void Ring(const Effect& e, bool ellipse) {
    static constexpr float kRingGrowth[3] = {0.15f, 0.25f, 0.4f};
    static constexpr float kEllipseGrowth[3] = {0.2f, 0.35f, 0.6f};
    static constexpr float kLifeMin[3] = {10.0f, 13.0f, 18.0f};
    static constexpr float kLifeMax[3] = {12.0f, 15.0f, 20.0f};
    const int32_t i = e.size, t = e.Sized(ellipse ? kEllipse : kRing);
    Particle_TypeShape(t, kParticleShapeRing);
    // At scale 1 a medium ring grows by 0.25 a step for up to 15 steps, to about 3.75 times its
    // 64-pixel picture, or 240 pixels across.
    Particle_TypeSize(t, 0.0f, 0.0f, (ellipse ? kEllipseGrowth[i] : kRingGrowth[i]) * e.s, 0.0f);
    if (ellipse) Particle_TypeScale(t, 1.0f, 0.5f);
    Particle_TypeAlpha2(t, 1.0f, 0.0f);
    Particle_TypeLife(t, e.L(kLifeMin[i]), e.L(kLifeMax[i]));
    e.Make(t, 1);
}

void Firework(const Effect& e) {
    static constexpr float kSpeedMax[3] = {3.0f, 6.0f, 8.0f};
    static constexpr float kGravity[3] = {0.1f, 0.15f, 0.17f};
    static constexpr float kLifeMin[3] = {15.0f, 20.0f, 30.0f};
    static constexpr float kLifeMax[3] = {25.0f, 30.0f, 40.0f};
    static constexpr int32_t kCount[3] = {75, 150, 250};
    // All sizes share this one type, so speed, gravity and life must be set again on each call
    // before the particles are made.
    const int32_t i = e.size, t = s_effectTypes[kFirework];
    Particle_TypeShape(t, kParticleShapeFlare);
    Particle_TypeSize(t, 0.1f, 0.2f, 0.0f, 0.0f);
    Particle_TypeSpeed(t, 0.5f * e.s, kSpeedMax[i] * e.s, 0.0f, 0.0f);
    Particle_TypeDirection(t, 0.0f, 360.0f, 0.0f, 0.0f);
    // Direction 270 is straight down, the opposite of the 90 that rising smoke uses.
    Particle_TypeGravity(t, kGravity[i] * e.s, 270.0f);
    Particle_TypeAlpha2(t, 1.0f, 0.4f);
    Particle_TypeLife(t, e.L(kLifeMin[i]), e.L(kLifeMax[i]));
    e.Make(t, kCount[i]);
}

// Smoke, still or rising, scattered around the point.
void Smoke(const Effect& e, bool rising) {
    static constexpr float kSizeMin[3] = {0.2f, 0.4f, 0.4f};
    static constexpr float kSizeMax[3] = {0.4f, 0.7f, 1.0f};
    static constexpr float kLife[3] = {25.0f, 30.0f, 50.0f};
    static constexpr float kSpeedMin[3] = {3.0f, 5.0f, 6.0f};
    static constexpr int32_t kCount[3] = {6, 11, 16};
    static constexpr int32_t kScatter[3] = {5, 15, 30};
    const int32_t i = e.size, t = e.Sized(rising ? kSmokeUp : kSmoke);
    Particle_TypeShape(t, kParticleShapeSmoke);
    Particle_TypeSize(t, kSizeMin[i], kSizeMax[i], -0.01f * e.s, 0.0f);
    if (rising) {
        Particle_TypeSpeed(t, kSpeedMin[i] * e.s, (kSpeedMin[i] + 1.0f) * e.s, 0.0f, 0.0f);
        Particle_TypeDirection(t, 90.0f, 90.0f, 0.0f, 0.0f);
    }
    Particle_TypeAlpha2(t, 0.4f, 0.0f);
    Particle_TypeLife(t, e.L(kLife[i]), e.L(kLife[i]));
    const int32_t k = kScatter[i];
    for (int32_t n = 0; n < kCount[i]; ++n) {
        // Taking k away centres the draw on the point. Swapping the two draws would put the puffs
        // elsewhere for the same random sequence.
        const float dy = static_cast<float>(Random_Int(2 * k));  // y is drawn first
        const float dx = static_cast<float>(Random_Int(2 * k));
        Particle_CreateColour(e.system, e.x - static_cast<float>(k) + dx, e.y - static_cast<float>(k) + dy, t,
                              e.colour, 1);
    }
}

// Star, spark and flare: one shrinking, turned picture.
void Sparkle(const Effect& e, PresetType first, int32_t shape) {
    static constexpr float kSize[3] = {0.4f, 0.75f, 1.2f};
    static constexpr float kShrink[3] = {-0.02f, -0.03f, -0.04f};
    static constexpr float kLife[3] = {20.0f, 25.0f, 30.0f};
    const int32_t i = e.size, t = e.Sized(first);
    Particle_TypeShape(t, shape);
    // The small star's range runs from 0.4 down to 0.3, so it is always 0.4.
    const float max = first == kStar && i == 0 ? 0.3f : kSize[i];
    // The shrink matches the life, so the picture reaches nothing as it ends: 0.4 - 20 x 0.02,
    // 0.75 - 25 x 0.03 and 1.2 - 30 x 0.04 are all 0.
    Particle_TypeSize(t, kSize[i], max, kShrink[i] * e.s, 0.0f);
    FullCircle(t);
    Particle_TypeAlpha1(t, 1.0f);
    Particle_TypeLife(t, e.L(kLife[i]), e.L(kLife[i]));
    e.Make(t, 1);
}

void Cloud(const Effect& e) {
    static constexpr float kSize[3] = {2.0f, 4.0f, 8.0f};
    const int32_t t = e.Sized(kCloud);
    Particle_TypeShape(t, kParticleShapeCloud);
    Particle_TypeSize(t, kSize[e.size], kSize[e.size], 0.0f, 0.0f);
    Particle_TypeScale(t, 1.0f, 0.5f);
    // The cloud fades in from nothing to 0.3 and out again, over 100 steps at 30 a second, a
    // little more than three seconds.
    Particle_TypeAlpha3(t, 0.0f, 0.3f, 0.0f);
    Particle_TypeLife(t, e.L(100.0f), e.L(100.0f));
    e.Make(t, 1);
}

// Rain and snow fall across the whole room from just above it; the point is not used.
void Weather(const Effect& e, bool snow) {
    // These are counts for a single call, so lasting weather takes repeated calls.
    static constexpr int32_t kRainCount[3] = {2, 5, 9};
    static constexpr int32_t kSnowCount[3] = {1, 3, 7};
    const int32_t t = s_effectTypes[snow ? kSnow : kRain];
    const float height = RoomHeight(), width = RoomWidth();
    int32_t life = 0;
    if (snow) {
        Particle_TypeShape(t, kParticleShapeSnow);
        Particle_TypeSize(t, 0.1f, 0.25f, 0.0f, 0.0f);
        Particle_TypeSpeed(t, 2.5f * e.s, 3.0f * e.s, 0.0f, 0.0f);
        Particle_TypeDirection(t, 240.0f, 300.0f, 0.0f, 20.0f);
        FullCircle(t);
        Particle_TypeAlpha1(t, 0.6f);
        // The life follows the room height so that flakes can cross it: at scale 1 a height of 480
        // gives 240 steps, and even the slowest speed of 2.5 covers 600 pixels. Dividing by the
        // scale makes up for the speed being multiplied by it.
        life = static_cast<int32_t>(std::nearbyint(height * 0.5f / e.s));
    } else {
        Particle_TypeShape(t, kParticleShapeLine);
        Particle_TypeSize(t, 0.2f, 0.3f, 0.0f, 0.0f);
        Particle_TypeSpeed(t, 7.0f * e.s, 7.0f * e.s, 0.0f, 0.0f);
        Particle_TypeDirection(t, 260.0f, 260.0f, 0.0f, 0.0f);
        // The relative flag adds the direction of travel to the drawn angle, so the line lies
        // along its fall.
        Particle_TypeOrientation(t, 0.0f, 0.0f, 0.0f, 0.0f, true);
        Particle_TypeAlpha1(t, 0.4f);
        // Rain is faster and needs fewer steps: a height of 480 gives 96, which at 7 a step is 672
        // pixels.
        life = static_cast<int32_t>(std::nearbyint(height * 0.2f / e.s));
    }
    Particle_TypeLife(t, life, life);
    const int32_t count = snow ? kSnowCount[e.size] : kRainCount[e.size];
    for (int32_t n = 0; n < count; ++n) {
        const float y = static_cast<float>(Random_Real(20.0)) - 30.0f;  // y is drawn first
        // The range is a fifth wider than the room because rain at 260 degrees drifts left as it
        // falls. For a width of 1000 rain starts between 0 and 1200, and snow between -60 and
        // 1140.
        const float x = static_cast<float>(Random_Real(1.0)) * 1.2f * width - (snow ? 60.0f : 0.0f);
        Particle_CreateColour(e.system, x, y, t, e.colour, 1);
    }
}

}  // namespace

void Effect_Create(bool below, int32_t kind, float x, float y, int32_t size, int32_t colour) {
    // Has to run before the Effect is built, which copies a system id, and before a preset's type
    // id is looked up.
    Effect_EnsureSystems();
    // A size other than 0 or 2, negative ones included, counts as medium.
    const Effect e{below ? s_below : s_above, x, y, size == 0 ? 0 : size == 2 ? 2 : 1, colour, Effect_FrameScale()};
    switch (kind) {
        case kEffectExplosion: Explosion(e); break;
        case kEffectRing: Ring(e, false); break;
        case kEffectEllipse: Ring(e, true); break;
        case kEffectFirework: Firework(e); break;
        case kEffectSmoke: Smoke(e, false); break;
        case kEffectSmokeUp: Smoke(e, true); break;
        case kEffectStar: Sparkle(e, kStar, kParticleShapeStar); break;
        case kEffectSpark: Sparkle(e, kSpark, kParticleShapeSpark); break;
        case kEffectFlare: Sparkle(e, kFlare, kParticleShapeFlare); break;
        case kEffectCloud: Cloud(e); break;
        case kEffectRain: Weather(e, false); break;
        case kEffectSnow: Weather(e, true); break;
        default: break;
    }
}

// Systems are looked up on every call, so one that has been destroyed is replaced and given its
// depth again. The types rest on the flag alone and are made together, once, until
// Effect_ForgetTypes clears it.
void Effect_EnsureSystems() {
    if (!Particle_SystemExists(s_below)) {
        s_below = Particle_SystemCreate();
        Particle_SystemDepth(s_below, kEffectBelowDepth);
    }
    if (!Particle_SystemExists(s_above)) {
        s_above = Particle_SystemCreate();
        Particle_SystemDepth(s_above, kEffectAboveDepth);
    }
    if (s_typesMade) return;
    for (int32_t& t : s_effectTypes) t = Particle_TypeCreate();
    s_typesMade = true;
}

// Only the particles go; the two systems and the preset types remain for the next effect.
void Effect_ClearAll() {
    Particle_ClearParticles(s_below);
    Particle_ClearParticles(s_above);
}

// The scale is 1 unless both the room speed and the measured rate are above 30, and it never
// exceeds 1. Speed 60 at 60 fps gives 30 / 60 = 0.5. Speed 60 at 40 fps has a ratio of 1.5, past
// the 1.2 limit, so the real rate is used and gives 30 / 40 = 0.75.
float Effect_FrameScale() {
    const float speed = g_pRunRoom != nullptr ? static_cast<float>(g_pRunRoom->m_Speed) : 0.0f;
    const float fps = static_cast<float>(g_RunState.fps);
    if (!(speed > 30.0f && fps > 30.0f)) return 1.0f;
    return speed / fps >= 1.2f ? 30.0f / fps : 30.0f / speed;
}

// Destroys nothing: it only makes the next effect create a new set, so it belongs where the types
// themselves are dropped.
void Effect_ForgetTypes() { s_typesMade = false; }

// Likewise only drops the ids; a system still alive would stay, with a new one made beside it.
void Effect_ForgetSystems() { s_below = s_above = -1; }

int32_t Effect_BelowSystem() { return s_below; }
int32_t Effect_AboveSystem() { return s_above; }
