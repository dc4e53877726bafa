// The 3D family's registrar, 3-D mode and settings, immediate primitives and
// shapes, projections and world transforms.

#include "Files/Function/Function_3D.h"

#include <cmath>

#include "Files/Code/Code_Arguments.h"
#include "Files/Code/Code_Value.h"
#include "Files/Graphics/Graphics_3D.h"
#include "Files/Graphics_API/Graphics_States.h"
#include "Files/Graphics_API/Graphics_Transform.h"
#include "Files/Graphics_API/Shader.h"

// Turns script calls into calls on the graphics layer: a handler picks its arguments by fixed
// position, converts them to floats, flags, rounded integers or texture references, and hands them
// to a GR_ function. Handlers that have an answer write it to result; the others leave result
// untouched. The handlers sit in the kDrawing table, and Function_3D_Register walks that table and
// the three from the family's other parts to add them all to the function list. The rounding and
// truncating helpers at the top are shared with those parts, and they give a defined integer for
// NaN and for values out of range.
int32_t Function3D_Round(double value) {
    // nearbyint follows the current rounding mode, which by default sends ties to even: 2.5 gives
    // 2 and 3.5 gives 4.
    const double r = std::nearbyint(value);
    // NaN is the one value that differs from itself. It has to be caught before the cast, because
    // converting NaN to an integer is undefined in C++.
    if (!(r == r)) return 0;
    // Out-of-range values stick at the ends of the 32-bit range instead of reaching the cast,
    // which would be undefined for them. A colour of 4294967295 therefore comes out as 2147483647.
    if (r >= 2147483647.0) return INT32_MAX;
    if (r <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(r);
}

// Drops the fraction toward zero, so 2.9 gives 2 and -2.9 gives -2; NaN gives 0. Callers that need
// fewer bits narrow the 64-bit result themselves.
int64_t Function3D_Truncate(double value) {
    if (!(value == value)) return 0;
    // The limit lies a little under 2^63 (about 9.223e18), so whatever passes both checks fits the
    // cast below. Values from 9.2e18 upward all become INT64_MAX.
    if (value >= 9.2e18) return INT64_MAX;
    if (value <= -9.2e18) return INT64_MIN;
    return static_cast<int64_t>(value);
}

namespace {

// Gives a handler the signature that Code_Function_Add expects. The two instance parameters stay
// unnamed because no handler here uses them. The macro is undefined after the last handler, and it
// also works behind a template line, as the transform handlers show.
#define BUILTIN(name) void name(ScriptValue* result, CInstance*, CInstance*, int32_t argc, ScriptValue* args)

// Reads the real member whatever kind the argument has, so the caller must supply both the index
// and a real. Narrowing to float keeps about seven digits: 16777217 becomes 16777216.
float Real32(const ScriptValue* args, int32_t n) { return static_cast<float>(args[n].real); }
// 0.5 is already true and 0.49 is false. Negative numbers and NaN are false too, since the
// comparison fails for them.
bool Flag(const ScriptValue* args, int32_t n) { return Function3D_Flag(args[n].real); }

// --- 3-D mode and settings ---

BUILTIN(F_D3DStart) {
    (void)argc, (void)args;
    // The mode functions answer 1 unconditionally, unlike the setting handlers below, which write
    // no result.
    GR_Set3DMode(true);
    *result = ScriptValue_Real(1);
}
BUILTIN(F_D3DEnd) {
    (void)argc, (void)args;
    GR_Set3DMode(false);
    *result = ScriptValue_Real(1);
}
BUILTIN(F_D3DSetPerspective) { (void)result, (void)argc, GR_SetPerspective(Flag(args, 0)); }
BUILTIN(F_D3DSetHidden) { (void)result, (void)argc, GR_SetHidden(Flag(args, 0)); }
BUILTIN(F_D3DSetDepth) { (void)result, (void)argc, GR_SetDrawDepth(Real32(args, 0)); }
BUILTIN(F_D3DSetLighting) {
    (void)result, (void)argc;
    // The lighting switch lives in two places, the shader light data and the render state. Both
    // must be set from the same flag, or shader drawing and the render state would disagree about
    // whether lights apply.
    g_ShaderLights.lighting = Flag(args, 0);
    GR_SetLighting(Flag(args, 0));
}
BUILTIN(F_D3DSetShading) { (void)result, (void)argc, GR_SetShading(Flag(args, 0)); }
BUILTIN(F_D3DSetFog) {
    (void)result, (void)argc;
    // The colour is rounded, but the two distances are truncated and then cut to 16 bits: 300.9
    // becomes 300, while 40000 arrives as -25536. Values between -32768 and 32767 keep their whole
    // part.
    GR_SetFog(Flag(args, 0), static_cast<uint32_t>(Function3D_Round(args[1].real)),
              static_cast<int16_t>(Function3D_Truncate(args[2].real)), static_cast<int16_t>(Function3D_Truncate(args[3].real)));
}
BUILTIN(F_D3DSetCulling) { (void)result, (void)argc, GR_SetCulling(Flag(args, 0)); }
BUILTIN(F_D3DSetZWriteEnable) { (void)result, (void)argc, GR_SetZWriteEnable(Flag(args, 0)); }

// --- primitives and shapes ---

int32_t RoundedColour(const ScriptValue* args, int32_t n) { return Function3D_Round(args[n].real); }
// A texture may come as a number or as a pointer, so it is not read through the real member like
// the other arguments. The 64-bit return type keeps a pointer whole on its way to the GR_ call.
int64_t Texture(ScriptValue* args, int32_t n) { return Arg_GetNumberOrPointer(args, n); }

// Passes -1 where the textured variant passes its texture; both go through the same
// GR_3D_PrimitiveBegin. Vertices are meant to follow this call and d3d_primitive_end to close the
// run.
BUILTIN(F_D3DPrimitiveBegin) { (void)result, (void)argc, GR_3D_PrimitiveBegin(Function3D_Round(args[0].real), -1); }
BUILTIN(F_D3DPrimitiveBeginTexture) {
    (void)result, (void)argc;
    GR_3D_PrimitiveBegin(Function3D_Round(args[0].real), Texture(args, 1));
}
BUILTIN(F_D3DPrimitiveEnd) { (void)result, (void)argc, (void)args, GR_3D_PrimitiveEnd(); }
BUILTIN(F_D3DVertex) { (void)result, (void)argc, GR_3D_Vertex(Real32(args, 0), Real32(args, 1), Real32(args, 2)); }
// In the vertex handlers the colour is rounded to an integer while alpha stays a float, so an
// alpha of 0.5 survives. Colour and alpha are the last two arguments wherever they occur.
BUILTIN(F_D3DVertexColour) {
    (void)result, (void)argc;
    GR_3D_VertexColour(Real32(args, 0), Real32(args, 1), Real32(args, 2), RoundedColour(args, 3), Real32(args, 4));
}
BUILTIN(F_D3DVertexTexture) {
    (void)result, (void)argc;
    GR_3D_VertexTexture(Real32(args, 0), Real32(args, 1), Real32(args, 2), Real32(args, 3), Real32(args, 4));
}
// Texture coordinates come between position and colour, which moves colour from index 3 to 5 and
// alpha from 4 to 6 compared with the untextured form.
BUILTIN(F_D3DVertexTextureColour) {
    (void)result, (void)argc;
    GR_3D_VertexTextureColour(Real32(args, 0), Real32(args, 1), Real32(args, 2), Real32(args, 3), Real32(args, 4),
                              RoundedColour(args, 5), Real32(args, 6));
}
BUILTIN(F_D3DVertexNormal) {
    (void)result, (void)argc;
    GR_3D_VertexNormal(Real32(args, 0), Real32(args, 1), Real32(args, 2), Real32(args, 3), Real32(args, 4),
                       Real32(args, 5));
}
BUILTIN(F_D3DVertexNormalColour) {
    (void)result, (void)argc;
    GR_3D_VertexNormalColour(Real32(args, 0), Real32(args, 1), Real32(args, 2), Real32(args, 3), Real32(args, 4),
                             Real32(args, 5), RoundedColour(args, 6), Real32(args, 7));
}
BUILTIN(F_D3DVertexNormalTexture) {
    (void)result, (void)argc;
    GR_3D_VertexNormalTexture(Real32(args, 0), Real32(args, 1), Real32(args, 2), Real32(args, 3), Real32(args, 4),
                              Real32(args, 5), Real32(args, 6), Real32(args, 7));
}
// The fullest vertex form fixes the order that the shorter ones follow: position 0 to 2, normal 3
// to 5, texture coordinates 6 and 7, colour 8, alpha 9. A shorter form drops a group and closes
// the gap.
BUILTIN(F_D3DVertexNormalTextureColour) {
    (void)result, (void)argc;
    GR_3D_VertexNormalTextureColour(Real32(args, 0), Real32(args, 1), Real32(args, 2), Real32(args, 3), Real32(args, 4),
                                    Real32(args, 5), Real32(args, 6), Real32(args, 7), RoundedColour(args, 8),
                                    Real32(args, 9));
}
// The shape handlers share a layout: two corners in 0 to 5, texture in 6, horizontal and vertical
// repeats in 7 and 8. Extra arguments come after these.
BUILTIN(F_D3DDrawBlock) {
    (void)result, (void)argc;
    GR_3D_DrawBlock(Real32(args, 0), Real32(args, 1), Real32(args, 2), Real32(args, 3), Real32(args, 4),
                    Real32(args, 5), Texture(args, 6), Real32(args, 7), Real32(args, 8));
}
BUILTIN(F_D3DDrawCylinder) {
    (void)result, (void)argc;
    // Arguments 9 and 10 are the closed flag and the step count. Steps are rounded, not truncated,
    // so 23.6 asks for 24.
    GR_3D_DrawCylinder(Real32(args, 0), Real32(args, 1), Real32(args, 2), Real32(args, 3), Real32(args, 4),
                       Real32(args, 5), Texture(args, 6), Real32(args, 7), Real32(args, 8), Flag(args, 9),
                       Function3D_Round(args[10].real));
}
BUILTIN(F_D3DDrawCone) {
    (void)result, (void)argc;
    GR_3D_DrawCone(Real32(args, 0), Real32(args, 1), Real32(args, 2), Real32(args, 3), Real32(args, 4), Real32(args, 5),
                   Texture(args, 6), Real32(args, 7), Real32(args, 8), Flag(args, 9), Function3D_Round(args[10].real));
}
BUILTIN(F_D3DDrawEllipsoid) {
    (void)result, (void)argc;
    // An ellipsoid takes no closed flag, so its step count sits at index 9, where the cylinder and
    // the cone have the flag.
    GR_3D_DrawEllipsoid(Real32(args, 0), Real32(args, 1), Real32(args, 2), Real32(args, 3), Real32(args, 4),
                        Real32(args, 5), Texture(args, 6), Real32(args, 7), Real32(args, 8),
                        Function3D_Round(args[9].real));
}
BUILTIN(F_D3DDrawWall) {
    (void)result, (void)argc;
    GR_3D_DrawWall(Real32(args, 0), Real32(args, 1), Real32(args, 2), Real32(args, 3), Real32(args, 4), Real32(args, 5),
                   Texture(args, 6), Real32(args, 7), Real32(args, 8));
}
BUILTIN(F_D3DDrawFloor) {
    (void)result, (void)argc;
    GR_3D_DrawFloor(Real32(args, 0), Real32(args, 1), Real32(args, 2), Real32(args, 3), Real32(args, 4),
                    Real32(args, 5), Texture(args, 6), Real32(args, 7), Real32(args, 8));
}

// --- projections and transforms ---

BUILTIN(F_D3DSetProjection) {
    (void)result, (void)argc;
    // Three points of three floats each: the eye position, the point looked at and the up
    // direction.
    GR_SetProjection(Real32(args, 0), Real32(args, 1), Real32(args, 2), Real32(args, 3), Real32(args, 4),
                     Real32(args, 5), Real32(args, 6), Real32(args, 7), Real32(args, 8));
}
BUILTIN(F_D3DSetProjectionExt) {
    (void)result, (void)argc;
    // The first nine values are laid out as in d3d_set_projection; after them come angle, aspect,
    // near and far at indexes 9 to 12.
    GR_SetProjectionExt(Real32(args, 0), Real32(args, 1), Real32(args, 2), Real32(args, 3), Real32(args, 4),
                        Real32(args, 5), Real32(args, 6), Real32(args, 7), Real32(args, 8), Real32(args, 9),
                        Real32(args, 10), Real32(args, 11), Real32(args, 12));
}
BUILTIN(F_D3DSetProjectionOrtho) {
    (void)result, (void)argc;
    GR_SetProjectionOrtho(Real32(args, 0), Real32(args, 1), Real32(args, 2), Real32(args, 3), Real32(args, 4));
}
BUILTIN(F_D3DSetProjectionPerspective) {
    (void)result, (void)argc;
    GR_SetProjectionPerspective(Real32(args, 0), Real32(args, 1), Real32(args, 2), Real32(args, 3), Real32(args, 4));
}

// The transforms of three values, of one angle and of an axis with an angle.
template <void (*Op)(float, float, float)>
BUILTIN(F_Transform3) {
    (void)result, (void)argc;
    Op(Real32(args, 0), Real32(args, 1), Real32(args, 2));
}
// The GR_ function is a template argument, so each instantiation is a separate plain function that
// fits the table's handler type. A new one-angle transform needs only a table row, not another
// handler.
template <void (*Op)(float)>
BUILTIN(F_Transform1) {
    (void)result, (void)argc;
    Op(Real32(args, 0));
}
// The axis takes arguments 0 to 2 and the angle comes last, at index 3.
template <void (*Op)(float, float, float, float)>
BUILTIN(F_Transform4) {
    (void)result, (void)argc;
    Op(Real32(args, 0), Real32(args, 1), Real32(args, 2), Real32(args, 3));
}
BUILTIN(F_D3DTransformSetIdentity) { (void)result, (void)argc, (void)args, GR_Transform_SetIdentity(); }
// Clearing reports nothing, so it cannot use the F_TransformStack template below, whose operations
// return a bool.
BUILTIN(F_D3DTransformStackClear) { (void)result, (void)argc, (void)args, GR_TransformStack_Clear(); }
// The stack operations answer 1 when they did what they were asked.
template <bool (*Op)()>
BUILTIN(F_TransformStack) {
    (void)argc, (void)args;
    *result = ScriptValue_Real(Op() ? 1 : 0);
}

#undef BUILTIN

// A row's place decides the index its built-in gets, so inserting or moving a row shifts those
// after it, in this table and in the later parts. The color and colour spellings share a handler
// but take a row each. The count in a row must cover the highest argument its handler reads:
// d3d_draw_cylinder reads args[10] and so registers 11.
const Function3DEntry kDrawing[] = {
    {"d3d_start", F_D3DStart, 0},                                    // ()
    {"d3d_end", F_D3DEnd, 0},                                        // ()
    {"d3d_set_perspective", F_D3DSetPerspective, 1},                 // (flag)
    {"d3d_set_hidden", F_D3DSetHidden, 1},                           // (flag)
    {"d3d_set_depth", F_D3DSetDepth, 1},                             // (depth)
    {"d3d_set_lighting", F_D3DSetLighting, 1},                       // (flag)
    {"d3d_set_shading", F_D3DSetShading, 1},                         // (smooth)
    {"d3d_set_fog", F_D3DSetFog, 4},                                 // (enable, colour, start, end)
    {"d3d_set_culling", F_D3DSetCulling, 1},                         // (flag)
    {"d3d_set_zwriteenable", F_D3DSetZWriteEnable, 1},               // (flag)
    {"d3d_primitive_begin", F_D3DPrimitiveBegin, 1},                 // (kind)
    {"d3d_primitive_begin_texture", F_D3DPrimitiveBeginTexture, 2},  // (kind, texture)
    {"d3d_primitive_end", F_D3DPrimitiveEnd, 0},                     // ()
    {"d3d_vertex", F_D3DVertex, 3},                                  // (x, y, z)
    {"d3d_vertex_color", F_D3DVertexColour, 5},                      // (x, y, z, colour, alpha)
    {"d3d_vertex_colour", F_D3DVertexColour, 5},
    {"d3d_vertex_texture", F_D3DVertexTexture, 5},                   // (x, y, z, u, v)
    {"d3d_vertex_texture_color", F_D3DVertexTextureColour, 7},       // (x, y, z, u, v, colour, alpha)
    {"d3d_vertex_texture_colour", F_D3DVertexTextureColour, 7},
    {"d3d_vertex_normal", F_D3DVertexNormal, 6},                     // (x, y, z, nx, ny, nz)
    {"d3d_vertex_normal_color", F_D3DVertexNormalColour, 8},         // (x, y, z, nx, ny, nz, colour, alpha)
    {"d3d_vertex_normal_colour", F_D3DVertexNormalColour, 8},
    {"d3d_vertex_normal_texture", F_D3DVertexNormalTexture, 8},      // (x, y, z, nx, ny, nz, u, v)
    {"d3d_vertex_normal_texture_color", F_D3DVertexNormalTextureColour, 10},  // (..., u, v, colour, alpha)
    {"d3d_vertex_normal_texture_colour", F_D3DVertexNormalTextureColour, 10},
    {"d3d_draw_block", F_D3DDrawBlock, 9},          // (x1, y1, z1, x2, y2, z2, texture, hrepeat, vrepeat)
    {"d3d_draw_cylinder", F_D3DDrawCylinder, 11},   // (..., hrepeat, vrepeat, closed, steps)
    {"d3d_draw_cone", F_D3DDrawCone, 11},           // (..., hrepeat, vrepeat, closed, steps)
    {"d3d_draw_ellipsoid", F_D3DDrawEllipsoid, 10}, // (..., hrepeat, vrepeat, steps)
    {"d3d_draw_wall", F_D3DDrawWall, 9},            // as the block
    {"d3d_draw_floor", F_D3DDrawFloor, 9},          // as the block
    {"d3d_set_projection", F_D3DSetProjection, 9},  // (from xyz, to xyz, up xyz)
    {"d3d_set_projection_ext", F_D3DSetProjectionExt, 13},  // (from, to, up, angle, aspect, znear, zfar)
    {"d3d_set_projection_ortho", F_D3DSetProjectionOrtho, 5},              // (x, y, w, h, angle)
    {"d3d_set_projection_perspective", F_D3DSetProjectionPerspective, 5},  // (x, y, w, h, angle)
    {"d3d_transform_set_identity", F_D3DTransformSetIdentity, 0},                          // ()
    {"d3d_transform_set_translation", F_Transform3<GR_Transform_SetTranslation>, 3},       // (x, y, z)
    {"d3d_transform_set_scaling", F_Transform3<GR_Transform_SetScaling>, 3},               // (x, y, z)
    {"d3d_transform_set_rotation_x", F_Transform1<GR_Transform_SetRotationX>, 1},          // (angle)
    {"d3d_transform_set_rotation_y", F_Transform1<GR_Transform_SetRotationY>, 1},          // (angle)
    {"d3d_transform_set_rotation_z", F_Transform1<GR_Transform_SetRotationZ>, 1},          // (angle)
    {"d3d_transform_set_rotation_axis", F_Transform4<GR_Transform_SetRotationAxis>, 4},    // (x, y, z, angle)
    {"d3d_transform_add_translation", F_Transform3<GR_Transform_AddTranslation>, 3},       // (x, y, z)
    {"d3d_transform_add_scaling", F_Transform3<GR_Transform_AddScaling>, 3},               // (x, y, z)
    {"d3d_transform_add_rotation_x", F_Transform1<GR_Transform_AddRotationX>, 1},          // (angle)
    {"d3d_transform_add_rotation_y", F_Transform1<GR_Transform_AddRotationY>, 1},          // (angle)
    {"d3d_transform_add_rotation_z", F_Transform1<GR_Transform_AddRotationZ>, 1},          // (angle)
    {"d3d_transform_add_rotation_axis", F_Transform4<GR_Transform_AddRotationAxis>, 4},    // (x, y, z, angle)
    {"d3d_transform_stack_clear", F_D3DTransformStackClear, 0},                            // ()
    {"d3d_transform_stack_empty", F_TransformStack<GR_TransformStack_IsEmpty>, 0},         // () -> 1 when empty
    {"d3d_transform_stack_push", F_TransformStack<GR_TransformStack_Push>, 0},             // () -> 1 when pushed
    {"d3d_transform_stack_pop", F_TransformStack<GR_TransformStack_Pop>, 0},               // () -> 1 when popped
    {"d3d_transform_stack_top", F_TransformStack<GR_TransformStack_Top>, 0},               // () -> 1 when taken
    {"d3d_transform_stack_discard", F_TransformStack<GR_TransformStack_Discard>, 0},       // () -> 1 when dropped
};

}  // namespace

// The table has static lifetime: the caller gets a pointer to it, must not free it, and may read
// as many rows as the return value says.
int32_t Function_3D_DrawingEntries(const Function3DEntry** out) {
    *out = kDrawing;
    // The count comes from the array's own size, so adding a row needs no second edit.
    return static_cast<int32_t>(sizeof kDrawing / sizeof kDrawing[0]);
}

void Function_3D_Register() {
    // The order of this list is the registration order. With 54 rows in the drawing table, the
    // first matrix row is the family's 55th registration.
    for (auto part : {Function_3D_DrawingEntries, Function_3D_MatrixEntries, Function_3D_ModelEntries,
                      Function_3D_ControlEntries}) {
        const Function3DEntry* entries = nullptr;
        const int32_t count = part(&entries);
        // Rows are added strictly front to back, which keeps the place in the table and the
        // registration index in step.
        for (int32_t i = 0; i < count; ++i) Code_Function_Add(entries[i].name, entries[i].handler, entries[i].argc, false);
    }
}
