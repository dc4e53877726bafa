// The 3D family's models, and its drawing-control built-ins.

#include <cmath>

#include "Files/Code/Code_Arguments.h"
#include "Files/Code/Code_Error.h"
#include "Files/Code/Code_Value.h"
#include "Files/Function/Function_3D.h"
#include "Files/Graphics/Graphics_3D_Model.h"
#include "Files/Graphics_API/GR_Texture.h"
#include "Files/Graphics_API/Graphics_Flush.h"
#include "Files/Graphics_API/RenderStateCache.h"
#include "Files/IO/Linux/LoadSave.h"
#include "Platform/Console.h"

namespace {

#define BUILTIN(name) void name(ScriptValue* result, CInstance*, CInstance*, int32_t argc, ScriptValue* args)

int32_t Model(const ScriptValue* args) { return Function3D_Round(args[0].real); }

BUILTIN(F_D3DModelCreate) {
    (void)argc, (void)args;
    *result = ScriptValue_Real(Model_Create());
}
BUILTIN(F_D3DModelDestroy) { (void)result, (void)argc, Model_Destroy(Model(args)); }
BUILTIN(F_D3DModelClear) { (void)result, (void)argc, Model_Clear(Model(args)); }

bool ModelAndName(int32_t argc, const ScriptValue* args) {
    return argc >= 2 && args[0].Kind() == VALUE_REAL && args[1].Kind() == VALUE_STRING;
}

// 1 only when the file was found and read as a model; 0 when it is missing
// (with the trace line) or no model file; -1 for wrong arguments.
BUILTIN(F_D3DModelLoad) {
    *result = ScriptValue_Real(-1);
    if (!ModelAndName(argc, args)) return;
    const char* name = ScriptValue_GetText(&args[1]);
    char path[kLoadSavePathCapacity] = {};
    const bool found = (LoadSave_SaveFileExists(name) && LoadSave_ResolveSavePath(path, sizeof path, name)) ||
                       (LoadSave_BundleFileExists(name) && LoadSave_ResolveBundlePath(path, sizeof path, name));
    if (!found) {
        TraceConsole->Output("d3d_model_load - unable to find file %s\n", name);
        *result = ScriptValue_Real(0);
        return;
    }
    *result = ScriptValue_Real(Model_Load(Model(args), path) ? 1 : 0);
}

BUILTIN(F_D3DModelSave) {
    *result = ScriptValue_Real(-1);
    if (!ModelAndName(argc, args)) return;
    Model_Save(Model(args), ScriptValue_GetText(&args[1]));
}

BUILTIN(F_D3DModelDraw) {
    (void)result, (void)argc;
    Model_Draw(Model(args), static_cast<float>(args[1].real), static_cast<float>(args[2].real),
               static_cast<float>(args[3].real), Arg_GetNumberOrPointer(args, 4));
}

// Command K with the arguments after the model in its slots: integer slots
// rounded (the closed flag of cylinders and cones as 0 or 1), the kind of a
// begin rounded, the rest as they are.
template <int32_t K>
BUILTIN(F_D3DModelCommand) {
    (void)result;
    double values[kModelSlots] = {};
    const int32_t count = argc - 1 < kModelSlots ? argc - 1 : kModelSlots;
    for (int32_t i = 0; i < count; ++i) {
        const double v = args[1 + i].real;
        const bool closedFlag = (K == kModelCylinder || K == kModelCone) && i == 8;
        if (closedFlag) values[i] = Function3D_Flag(v) ? 1 : 0;
        else if (Model_IsIntegerSlot(K, i) || K == kModelBegin) values[i] = Function3D_Round(v);
        else values[i] = v;
    }
    Model_AddCommand(Model(args), K, values, count);
}

// --- drawing control ---

BUILTIN(F_DrawEnableAlphaBlend) {
    *result = ScriptValue_Real(0);
    if (argc != 1) return Error_Report("Illegal argument count", false);
    if (args[0].Kind() != VALUE_REAL) return Error_Report("Illegal argument type: true/false expected", false);
    RenderStateCache::SetRenderState(kRS_AlphaBlendEnable, static_cast<int32_t>(Function3D_Truncate(args[0].real)));
}
BUILTIN(F_DrawTextureFlush) {
    (void)argc, (void)args;
    GraphicsFlush();
    GR_TextureFlushAll();
    *result = ScriptValue_Real(0);
}
BUILTIN(F_DrawFlush) {
    (void)argc, (void)args;
    GraphicsFlush();
    *result = ScriptValue_Real(0);
}

#undef BUILTIN

const Function3DEntry kModel[] = {
    {"d3d_model_create", F_D3DModelCreate, 0},    // () -> model
    {"d3d_model_destroy", F_D3DModelDestroy, 1},  // (model)
    {"d3d_model_clear", F_D3DModelClear, 1},      // (model)
    {"d3d_model_load", F_D3DModelLoad, 2},        // (model, file) -> 1 loaded, 0 not
    {"d3d_model_save", F_D3DModelSave, 2},        // (model, file)
    {"d3d_model_draw", F_D3DModelDraw, 5},        // (model, x, y, z, texture)
    {"d3d_model_primitive_begin", F_D3DModelCommand<kModelBegin>, 2},  // (model, kind)
    {"d3d_model_primitive_end", F_D3DModelCommand<kModelEnd>, 1},      // (model)
    {"d3d_model_vertex", F_D3DModelCommand<kModelVertex>, 4},          // (model, x, y, z)
    {"d3d_model_vertex_color", F_D3DModelCommand<kModelVertexColour>, 6},   // (model, x, y, z, colour, alpha)
    {"d3d_model_vertex_colour", F_D3DModelCommand<kModelVertexColour>, 6},
    {"d3d_model_vertex_texture", F_D3DModelCommand<kModelVertexTexture>, 6},  // (model, x, y, z, u, v)
    {"d3d_model_vertex_texture_color", F_D3DModelCommand<kModelVertexTextureColour>, 8},  // (..., u, v, colour, alpha)
    {"d3d_model_vertex_texture_colour", F_D3DModelCommand<kModelVertexTextureColour>, 8},
    {"d3d_model_vertex_normal", F_D3DModelCommand<kModelVertexNormal>, 7},  // (model, x, y, z, nx, ny, nz)
    {"d3d_model_vertex_normal_color", F_D3DModelCommand<kModelVertexNormalColour>, 9},  // (..., colour, alpha)
    {"d3d_model_vertex_normal_colour", F_D3DModelCommand<kModelVertexNormalColour>, 9},
    {"d3d_model_vertex_normal_texture", F_D3DModelCommand<kModelVertexNormalTexture>, 9},  // (..., nz, u, v)
    {"d3d_model_vertex_normal_texture_color", F_D3DModelCommand<kModelVertexNormalTextureColour>, 11},
    {"d3d_model_vertex_normal_texture_colour", F_D3DModelCommand<kModelVertexNormalTextureColour>, 11},
    {"d3d_model_block", F_D3DModelCommand<kModelBlock>, 9},          // (model, x1, y1, z1, x2, y2, z2, hrep, vrep)
    {"d3d_model_cylinder", F_D3DModelCommand<kModelCylinder>, 11},   // (..., hrep, vrep, closed, steps)
    {"d3d_model_cone", F_D3DModelCommand<kModelCone>, 11},           // (..., hrep, vrep, closed, steps)
    {"d3d_model_ellipsoid", F_D3DModelCommand<kModelEllipsoid>, 10}, // (..., hrep, vrep, steps)
    {"d3d_model_wall", F_D3DModelCommand<kModelWall>, 9},            // as the block
    {"d3d_model_floor", F_D3DModelCommand<kModelFloor>, 9},          // as the block
};

const Function3DEntry kControl[] = {
    {"Vexa_EnableAlphaBlend", F_DrawEnableAlphaBlend, 1},   // (enable)
    {"draw_enable_alphablend", F_DrawEnableAlphaBlend, 1},  // (enable)
    {"draw_texture_flush", F_DrawTextureFlush, 0},          // ()
    {"draw_flush", F_DrawFlush, 0},                         // ()
};

}  // namespace

int32_t Function_3D_ModelEntries(const Function3DEntry** out) {
    *out = kModel;
    return static_cast<int32_t>(sizeof kModel / sizeof kModel[0]);
}

int32_t Function_3D_ControlEntries(const Function3DEntry** out) {
    *out = kControl;
    return static_cast<int32_t>(sizeof kControl / sizeof kControl[0]);
}
