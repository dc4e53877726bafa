#pragma once
// Effect presets: twelve ready-made effects (explosion, ring, ellipse,
// firework, smoke, rising smoke, star, spark, flare, cloud, rain, snow) put
// at a point in a colour and one of three sizes, without the script making
// any type or system. They live in two systems of their own, one drawn below
// everything (depth 100000) and one above (depth -100000), and in preset
// types made on the first effect. Speeds, size changes, gravities and lives
// are scaled by the frame-rate scale, so an effect lasts and travels the same
// in seconds whatever the room speed. Main thread only.

#include <cstdint>

enum EffectKind : int32_t {
    kEffectExplosion = 0,
    kEffectRing,
    kEffectEllipse,
    kEffectFirework,
    kEffectSmoke,
    kEffectSmokeUp,
    kEffectStar,
    kEffectSpark,
    kEffectFlare,
    kEffectCloud,
    kEffectRain,
    kEffectSnow,
    kEffectKindCount,
};

constexpr int32_t kEffectTypeCount = 38;
constexpr float kEffectBelowDepth = 100000.0f;
constexpr float kEffectAboveDepth = -100000.0f;

// One effect in the below or the above system. Size 0 small, 2 large, any
// other medium; a kind outside 0-11 makes the systems and types only.
void Effect_Create(bool below, int32_t kind, float x, float y, int32_t size, int32_t colour);
// The two systems (made again when gone) and the preset types (once).
void Effect_EnsureSystems();
// Removes every effect particle (room starts, effect_clear); systems and types stay.
void Effect_ClearAll();
// The frame-rate scale: 30 / room speed (or 30 / fps when the game runs 1.2
// times slower than its room speed) while both are above 30; else 1.
float Effect_FrameScale();
// The preset types are gone (every type was freed): they are made again when next needed.
void Effect_ForgetTypes();
// Every system was destroyed: the ids the presets kept name nothing of theirs any more.
void Effect_ForgetSystems();
// The systems' ids, -1 before the first effect.
int32_t Effect_BelowSystem();
int32_t Effect_AboveSystem();
