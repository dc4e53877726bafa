#pragma once
// The Particle family of built-ins (part_type_*, part_system_*,
// part_particles_*, part_emitter_*, effect_*): registered tenth, after the
// 3D family and before Misc.

#include <cstdint>

constexpr int32_t kParticleBuiltinCount = 61;

// Registers the family's 61 entries in their fixed order.
void Function_Particle_Register();
