#pragma once
// Drawing particle systems: each particle as a quad of one of the fourteen
// built-in shape pictures, or as a frame of a sprite; coloured, faded,
// scaled, turned and, for additive types, blended additively. The room
// render weaves the systems with automatic draw between instances and tiles
// by depth (through the three depth queries below); part_system_drawit draws
// a system on demand. Main thread only.

#include <cstdint>

#include "Files/Graphics/Graphics_DepthSystems.h"

// The depth the queries give when there is no such system (below kGRNoSystemDepth).
constexpr float kParticleNoDepth = -1e9f;

// Draws one system now; nothing for an id that names no system.
void Particle_SystemDraw(int32_t id);
// The greatest depth among systems with automatic draw, or kParticleNoDepth.
float Particle_MaxSystemDepth();
// The greatest such depth strictly below `depth`, or kParticleNoDepth.
float Particle_NextSystemDepthBelow(float depth);
// Draws, in id order, every system with automatic draw within kGRSystemDepthTolerance of `depth`.
void Particle_DrawSystemsAtDepth(float depth);
