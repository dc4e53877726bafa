#pragma once
// The Physics family of built-ins (98 entries in their fixed order): the
// world, fixtures, bodies and debug drawing (Function_Physics.cpp), then the
// joints (Function_Physics_Joint.cpp) and the particles
// (Function_Physics_Particle.cpp).

#include <cstdint>

#include "Files/Code/Code_Function.h"

struct PhysicsRegistration {
    const char* name;
    BuiltinFunctionHandler handler;
    int32_t argumentCount;
};

// Registers the whole family (the start-up's "Physics.." step).
void Function_Physics_Register();

// The 13 joint rows (Function_Physics_Joint.cpp).
void Function_Physics_RegisterJoints();
// The 44 particle rows (Function_Physics_Particle.cpp).
void Function_Physics_RegisterParticles();
