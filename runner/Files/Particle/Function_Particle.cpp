// The Particle family of built-ins: 61 entries over the particle types,
// systems, emitters and effect presets. Each handler converts its arguments
// and calls one operation; none keeps state of its own.
//
// Arguments are read as reals straight from each value's 8-byte payload,
// whatever its kind (a string passed as an id is read as the real its bits
// make, without a type error). Ids, counts, shapes, lives, colours, types,
// kinds and sizes are rounded to the nearest integer, halves to even (NaN and
// values beyond 32 bits give the lowest integer, which names nothing); flags
// are true from 0.5 up; the other values are stored as 32-bit floats.
// Handlers that answer give a real; the others leave the result untouched.
// A call with fewer arguments than the entry takes does nothing.

#include "Files/Particle/Function_Particle.h"

#include <bit>
#include <cmath>

#include "Files/Code/Code_Numbers.h"
#include "Files/Function/Function_Builtin.h"
#include "Files/Particle/Particle_Draw.h"
#include "Files/Particle/Particle_Effect.h"
#include "Files/Particle/Particle_System.h"
#include "Files/Particle/Particle_Type.h"

namespace {

double Real(const ScriptValue* args, int32_t i) { return std::bit_cast<double>(args[i].v64); }
int32_t Int(const ScriptValue* args, int32_t i) { return Number_TruncateToInt32(std::nearbyint(Real(args, i))); }
bool Flag(const ScriptValue* args, int32_t i) { return Real(args, i) >= 0.5; }
float Single(const ScriptValue* args, int32_t i) { return Number_ToSingle(Real(args, i)); }

// A handler body: the result and the arguments, at least as many as its entry takes.
using Body = void (*)(ScriptValue* result, const ScriptValue* args);

// The registered handler: the body, when the call brings the entry's arguments.
template <Body body, int32_t count>
GAME_BUILTIN(Checked) {
    GAME_NEED_ARGS(count);
    body(result, args);
}

#define BODY(name) void name([[maybe_unused]] ScriptValue* result, [[maybe_unused]] const ScriptValue* args)

// --- types ---

BODY(F_TypeCreate) { ScriptValue_SetReal(result, Particle_TypeCreate()); }
BODY(F_TypeDestroy) { Particle_TypeDestroy(Int(args, 0)); }
BODY(F_TypeExists) { ScriptValue_SetReal(result, Particle_TypeExists(Int(args, 0)) ? 1.0 : 0.0); }
BODY(F_TypeClear) { Particle_TypeClear(Int(args, 0)); }
BODY(F_TypeShape) { Particle_TypeShape(Int(args, 0), Int(args, 1)); }
BODY(F_TypeSprite) {
    Particle_TypeSprite(Int(args, 0), Int(args, 1), Flag(args, 2), Flag(args, 3), Flag(args, 4));
}
BODY(F_TypeSize) {
    Particle_TypeSize(Int(args, 0), Single(args, 1), Single(args, 2), Single(args, 3), Single(args, 4));
}
BODY(F_TypeScale) { Particle_TypeScale(Int(args, 0), Single(args, 1), Single(args, 2)); }
BODY(F_TypeLife) { Particle_TypeLife(Int(args, 0), Int(args, 1), Int(args, 2)); }
BODY(F_TypeStep) { Particle_TypeStep(Int(args, 0), Int(args, 1), Int(args, 2)); }
BODY(F_TypeDeath) { Particle_TypeDeath(Int(args, 0), Int(args, 1), Int(args, 2)); }
BODY(F_TypeSpeed) {
    Particle_TypeSpeed(Int(args, 0), Single(args, 1), Single(args, 2), Single(args, 3), Single(args, 4));
}
BODY(F_TypeDirection) {
    Particle_TypeDirection(Int(args, 0), Single(args, 1), Single(args, 2), Single(args, 3), Single(args, 4));
}
BODY(F_TypeOrientation) {
    Particle_TypeOrientation(Int(args, 0), Single(args, 1), Single(args, 2), Single(args, 3), Single(args, 4),
                             Flag(args, 5));
}
BODY(F_TypeGravity) { Particle_TypeGravity(Int(args, 0), Single(args, 1), Single(args, 2)); }
BODY(F_TypeColourMix) { Particle_TypeColourMix(Int(args, 0), Int(args, 1), Int(args, 2)); }
BODY(F_TypeColourRGB) {
    Particle_TypeColourRGB(Int(args, 0), Int(args, 1), Int(args, 2), Int(args, 3), Int(args, 4), Int(args, 5),
                           Int(args, 6));
}
BODY(F_TypeColourHSV) {
    Particle_TypeColourHSV(Int(args, 0), Int(args, 1), Int(args, 2), Int(args, 3), Int(args, 4), Int(args, 5),
                           Int(args, 6));
}
BODY(F_TypeColour1) { Particle_TypeColour1(Int(args, 0), Int(args, 1)); }
BODY(F_TypeColour2) { Particle_TypeColour2(Int(args, 0), Int(args, 1), Int(args, 2)); }
BODY(F_TypeColour3) {
    Particle_TypeColour3(Int(args, 0), Int(args, 1), Int(args, 2), Int(args, 3));
}
BODY(F_TypeAlpha1) { Particle_TypeAlpha1(Int(args, 0), Single(args, 1)); }
BODY(F_TypeAlpha2) { Particle_TypeAlpha2(Int(args, 0), Single(args, 1), Single(args, 2)); }
BODY(F_TypeAlpha3) {
    Particle_TypeAlpha3(Int(args, 0), Single(args, 1), Single(args, 2), Single(args, 3));
}
BODY(F_TypeBlend) { Particle_TypeBlend(Int(args, 0), Flag(args, 1)); }

// --- systems ---

BODY(F_SystemCreate) { ScriptValue_SetReal(result, Particle_SystemCreate()); }
BODY(F_SystemDestroy) { Particle_SystemDestroy(Int(args, 0)); }
BODY(F_SystemExists) {
    ScriptValue_SetReal(result, Particle_SystemExists(Int(args, 0)) ? 1.0 : 0.0);
}
BODY(F_SystemClear) { Particle_SystemClear(Int(args, 0)); }
BODY(F_SystemDrawOrder) { Particle_SystemDrawOrder(Int(args, 0), Flag(args, 1)); }
BODY(F_SystemDepth) { Particle_SystemDepth(Int(args, 0), Single(args, 1)); }
BODY(F_SystemPosition) { Particle_SystemPosition(Int(args, 0), Single(args, 1), Single(args, 2)); }
BODY(F_SystemAutomaticUpdate) { Particle_SystemAutomaticUpdate(Int(args, 0), Flag(args, 1)); }
BODY(F_SystemAutomaticDraw) { Particle_SystemAutomaticDraw(Int(args, 0), Flag(args, 1)); }
BODY(F_SystemUpdate) { Particle_SystemUpdate(Int(args, 0)); }
BODY(F_SystemDrawIt) { Particle_SystemDraw(Int(args, 0)); }

// --- particles ---

BODY(F_ParticlesCreate) {
    Particle_Create(Int(args, 0), Single(args, 1), Single(args, 2), Int(args, 3), Int(args, 4));
}
BODY(F_ParticlesCreateColour) {
    Particle_CreateColour(Int(args, 0), Single(args, 1), Single(args, 2), Int(args, 3), Int(args, 4), Int(args, 5));
}
BODY(F_ParticlesClear) { Particle_ClearParticles(Int(args, 0)); }
BODY(F_ParticlesCount) { ScriptValue_SetReal(result, Particle_Count(Int(args, 0))); }

// --- emitters ---

BODY(F_EmitterCreate) { ScriptValue_SetReal(result, Particle_EmitterCreate(Int(args, 0))); }
BODY(F_EmitterDestroy) { Particle_EmitterDestroy(Int(args, 0), Int(args, 1)); }
BODY(F_EmitterDestroyAll) { Particle_EmitterDestroyAll(Int(args, 0)); }
BODY(F_EmitterExists) {
    ScriptValue_SetReal(result, Particle_EmitterExists(Int(args, 0), Int(args, 1)) ? 1.0 : 0.0);
}
BODY(F_EmitterClear) { Particle_EmitterClear(Int(args, 0), Int(args, 1)); }
BODY(F_EmitterRegion) {
    Particle_EmitterRegion(Int(args, 0), Int(args, 1), Single(args, 2), Single(args, 3), Single(args, 4),
                           Single(args, 5), Int(args, 6), Int(args, 7));
}
BODY(F_EmitterBurst) {
    Particle_EmitterBurst(Int(args, 0), Int(args, 1), Int(args, 2), Int(args, 3));
}
BODY(F_EmitterStream) {
    Particle_EmitterStream(Int(args, 0), Int(args, 1), Int(args, 2), Int(args, 3));
}

// --- effects ---

BODY(F_EffectCreateBelow) {
    Effect_Create(true, Int(args, 0), Single(args, 1), Single(args, 2), Int(args, 3), Int(args, 4));
}
BODY(F_EffectCreateAbove) {
    Effect_Create(false, Int(args, 0), Single(args, 1), Single(args, 2), Int(args, 3), Int(args, 4));
}
BODY(F_EffectClear) { Effect_ClearAll(); }

struct Entry {
    const char* name;
    BuiltinFunctionHandler handler;
    int32_t argumentCount;
};

// An entry whose handler runs its body when the call brings `count` arguments.
#define ENTRY(name, body, count) Entry{name, Checked<body, count>, count}

// The family in registration order: the order fixes the built-in indices.
constexpr Entry kEntries[kParticleBuiltinCount] = {
    ENTRY("part_type_create", F_TypeCreate, 0),                            // () -> type
    ENTRY("part_type_destroy", F_TypeDestroy, 1),                          // (ind)
    ENTRY("part_type_exists", F_TypeExists, 1),                            // (ind) -> 1 or 0
    ENTRY("part_type_clear", F_TypeClear, 1),                              // (ind)
    ENTRY("part_type_shape", F_TypeShape, 2),                              // (ind, shape)
    ENTRY("part_type_sprite", F_TypeSprite, 5),                            // (ind, sprite, animate, stretch, random)
    ENTRY("part_type_size", F_TypeSize, 5),                                // (ind, min, max, increment, wiggle)
    ENTRY("part_type_scale", F_TypeScale, 3),                              // (ind, xscale, yscale)
    ENTRY("part_type_life", F_TypeLife, 3),                                // (ind, min, max)
    ENTRY("part_type_step", F_TypeStep, 3),                                // (ind, number, type)
    ENTRY("part_type_death", F_TypeDeath, 3),                              // (ind, number, type)
    ENTRY("part_type_speed", F_TypeSpeed, 5),                              // (ind, min, max, increment, wiggle)
    ENTRY("part_type_direction", F_TypeDirection, 5),                      // (ind, min, max, increment, wiggle)
    ENTRY("part_type_orientation", F_TypeOrientation, 6),                  // (ind, min, max, increment, wiggle, relative)
    ENTRY("part_type_gravity", F_TypeGravity, 3),                          // (ind, amount, direction)
    ENTRY("part_type_color_mix", F_TypeColourMix, 3),                      // (ind, colour1, colour2)
    ENTRY("part_type_color_rgb", F_TypeColourRGB, 7),                      // (ind, rmin, rmax, gmin, gmax, bmin, bmax)
    ENTRY("part_type_color_hsv", F_TypeColourHSV, 7),                      // (ind, hmin, hmax, smin, smax, vmin, vmax)
    ENTRY("part_type_color1", F_TypeColour1, 2),                           // (ind, colour)
    ENTRY("part_type_color2", F_TypeColour2, 3),                           // (ind, colour1, colour2)
    ENTRY("part_type_color3", F_TypeColour3, 4),                           // (ind, colour1, colour2, colour3)
    ENTRY("part_type_color", F_TypeColour3, 4),                            // (ind, colour1, colour2, colour3)
    ENTRY("part_type_colour_mix", F_TypeColourMix, 3),                     // (ind, colour1, colour2)
    ENTRY("part_type_colour_rgb", F_TypeColourRGB, 7),                     // (ind, rmin, rmax, gmin, gmax, bmin, bmax)
    ENTRY("part_type_colour_hsv", F_TypeColourHSV, 7),                     // (ind, hmin, hmax, smin, smax, vmin, vmax)
    ENTRY("part_type_colour1", F_TypeColour1, 2),                          // (ind, colour)
    ENTRY("part_type_colour2", F_TypeColour2, 3),                          // (ind, colour1, colour2)
    ENTRY("part_type_colour3", F_TypeColour3, 4),                          // (ind, colour1, colour2, colour3)
    ENTRY("part_type_colour", F_TypeColour3, 4),                           // (ind, colour1, colour2, colour3)
    ENTRY("part_type_alpha1", F_TypeAlpha1, 2),                            // (ind, alpha)
    ENTRY("part_type_alpha2", F_TypeAlpha2, 3),                            // (ind, alpha1, alpha2)
    ENTRY("part_type_alpha3", F_TypeAlpha3, 4),                            // (ind, alpha1, alpha2, alpha3)
    ENTRY("part_type_alpha", F_TypeAlpha3, 4),                             // (ind, alpha1, alpha2, alpha3)
    ENTRY("part_type_blend", F_TypeBlend, 2),                              // (ind, additive)
    ENTRY("part_system_create", F_SystemCreate, 0),                        // () -> system
    ENTRY("part_system_destroy", F_SystemDestroy, 1),                      // (ind)
    ENTRY("part_system_exists", F_SystemExists, 1),                        // (ind) -> 1 or 0
    ENTRY("part_system_clear", F_SystemClear, 1),                          // (ind)
    ENTRY("part_system_draw_order", F_SystemDrawOrder, 2),                 // (ind, oldtonew)
    ENTRY("part_system_depth", F_SystemDepth, 2),                          // (ind, depth)
    ENTRY("part_system_position", F_SystemPosition, 3),                    // (ind, x, y)
    ENTRY("part_system_automatic_update", F_SystemAutomaticUpdate, 2),     // (ind, automatic)
    ENTRY("part_system_automatic_draw", F_SystemAutomaticDraw, 2),         // (ind, automatic)
    ENTRY("part_system_update", F_SystemUpdate, 1),                        // (ind)
    ENTRY("part_system_drawit", F_SystemDrawIt, 1),                        // (ind)
    ENTRY("part_particles_create", F_ParticlesCreate, 5),                  // (ind, x, y, type, number)
    ENTRY("part_particles_create_color", F_ParticlesCreateColour, 6),      // (ind, x, y, type, colour, number)
    ENTRY("part_particles_create_colour", F_ParticlesCreateColour, 6),     // (ind, x, y, type, colour, number)
    ENTRY("part_particles_clear", F_ParticlesClear, 1),                    // (ind)
    ENTRY("part_particles_count", F_ParticlesCount, 1),                    // (ind) -> count
    ENTRY("part_emitter_create", F_EmitterCreate, 1),                      // (ps) -> emitter, -1
    ENTRY("part_emitter_destroy", F_EmitterDestroy, 2),                    // (ps, ind)
    ENTRY("part_emitter_destroy_all", F_EmitterDestroyAll, 1),             // (ps)
    ENTRY("part_emitter_exists", F_EmitterExists, 2),                      // (ps, ind) -> 1 or 0
    ENTRY("part_emitter_clear", F_EmitterClear, 2),                        // (ps, ind)
    ENTRY("part_emitter_region", F_EmitterRegion, 8),                      // (ps, ind, xmin, xmax, ymin, ymax, shape, distribution)
    ENTRY("part_emitter_burst", F_EmitterBurst, 4),                        // (ps, ind, type, number)
    ENTRY("part_emitter_stream", F_EmitterStream, 4),                      // (ps, ind, type, number)
    ENTRY("effect_create_below", F_EffectCreateBelow, 5),                  // (kind, x, y, size, colour)
    ENTRY("effect_create_above", F_EffectCreateAbove, 5),                  // (kind, x, y, size, colour)
    ENTRY("effect_clear", F_EffectClear, 0),                               // ()
};

#undef BODY
#undef ENTRY

}  // namespace

void Function_Particle_Register() {
    for (const Entry& e : kEntries) Code_Function_Add(e.name, e.handler, e.argumentCount, true);
}
