#pragma once
// The 3D built-in family: 3-D mode and its render settings, immediate 3-D
// primitives and shapes, projections, world transforms and their stack,
// matrices as arrays, the view frustum, eight lights, 3-D models, and three
// drawing-control built-ins, registered in that order (95 registrations; a
// built-in's index is its registration place).
//
// Unless a built-in says otherwise the handlers read each argument's real
// value without checking the count or kinds (callers pass the registered
// number); a flag is true from 0.5 on; rounding is to the nearest, ties to even.

#include <cstdint>

#include "Files/Code/Code_Function.h"

void Function_3D_Register();

// One registration: name, handler, argument count.
struct Function3DEntry {
    const char* name;
    BuiltinFunctionHandler handler;
    int32_t argc;
};

// The parts' tables, in registration order (the family's registrar adds them in turn).
int32_t Function_3D_DrawingEntries(const Function3DEntry** out);  // mode, settings, primitives, shapes, transforms
int32_t Function_3D_MatrixEntries(const Function3DEntry** out);   // vertex transform, matrices, frustum, lights
int32_t Function_3D_ModelEntries(const Function3DEntry** out);    // models
int32_t Function_3D_ControlEntries(const Function3DEntry** out);  // alpha blending and flushes

// Helpers the parts share.
inline bool Function3D_Flag(double value) { return value >= 0.5; }
int32_t Function3D_Round(double value);
int64_t Function3D_Truncate(double value);
