// The 3D family's matrices as arrays, the view frustum and the lights.

#include <cmath>

#include "Files/Code/Code_Arguments.h"
#include "Files/Code/Code_Error.h"
#include "Files/Code/Code_Value.h"
#include "Files/Function/Function_3D.h"
#include "Files/Function/Function_Graphics.h"
#include "Files/Graphics/Graphics_Light.h"
#include "Files/Graphics_API/Graphics_Transform.h"
#include "Files/Graphics_API/Shader.h"

namespace {

// Serves the script functions that handle 4x4 matrices as flat arrays of 16 numbers, test spheres
// against the view frustum and define lights. Matrix handlers check count and kinds, copy the
// array into a GRMatrix, call the transform layer and return a new array. frustum_build stores six
// planes in s_frustum, which frustum_test_sphere reads, so it has to be called again whenever the
// view or projection changes. Light handlers write their settings both to g_ShaderLights and
// through the Light_ functions, and the two must stay in agreement.
#define BUILTIN(name) void name(ScriptValue* result, CInstance*, CInstance*, int32_t argc, ScriptValue* args)

// π / 180 in single precision, as the builders use it.
constexpr float kDegreesToRadians = 0.01745329238474369f;
// 1 / 255 in single precision.
constexpr float kByteToUnit = 0.003921568859368563f;

// Returns void so that a handler can report and leave in one statement, with return Fatal(...).
void Fatal(const char* text) { Error_Report(text, true); }

// Strict on purpose of its callers: integers and booleans fail here, although MatrixFromArray
// accepts them as elements. With no arguments it answers true.
bool AllReal(int32_t argc, const ScriptValue* args) {
    for (int32_t i = 0; i < argc; ++i)
        if (args[i].Kind() != VALUE_REAL) return false;
    return true;
}

// Writes row after row, so element i is row i / 4, column i % 4, and a translation lands in
// elements 12 to 14. MatrixFromArray reads the same order, so the result of matrix_get can go
// straight into matrix_set.
void ReturnMatrix(ScriptValue* result, const GRMatrix& m) {
    double values[16];
    for (int32_t i = 0; i < 16; ++i) values[i] = m.m[i / 4][i % 4];
    Graphics_ReturnRealArray(result, values, 16);
}

// The first row of an array argument when it holds exactly 16 values.
bool MatrixFromArray(const ScriptValue& value, GRMatrix* out) {
    // A value that is not an array becomes null here and fails in the same check as a missing or
    // empty array. On failure, out is left unwritten.
    const ScriptArray* array = value.Kind() == VALUE_ARRAY ? value.arr : nullptr;
    if (array == nullptr || array->rows == nullptr || array->rowCount < 1) return false;
    const ScriptArrayRow& row = array->rows[0];
    if (row.length != 16 || row.items == nullptr) return false;
    for (int32_t i = 0; i < 16; ++i) {
        const ScriptValue& item = row.items[i];
        double v = 0.0;
        // Booleans keep their value in the real member, so they share the branch with reals. An
        // element of a kind not listed counts as 0 and does not reject the matrix.
        if (item.Kind() == VALUE_REAL || item.Kind() == VALUE_BOOL) v = item.real;
        else if (item.Kind() == VALUE_INT32) v = item.v32;
        else if (item.Kind() == VALUE_INT64) v = static_cast<double>(item.v64);
        out->m[i / 4][i % 4] = static_cast<float>(v);
    }
    return true;
}

// --- vertex transform and matrices ---

BUILTIN(F_D3DTransformVertex) {
    if (argc != 3) return Fatal("Illegal argument count or type");
    if (!AllReal(argc, args)) return Fatal("Illegal argument type");
    float x = static_cast<float>(args[0].real), y = static_cast<float>(args[1].real), z = static_cast<float>(args[2].real);
    // The three coordinates are passed by address and overwritten with the transformed point,
    // which is then returned.
    GR_TransformVertex(&x, &y, &z);
    Graphics_ReturnRealArray(result, {x, y, z});
}

// The matrix type of argument 0 (0 view, 1 projection, 2 world), or -1 after a report.
int32_t MatrixType(const ScriptValue* args) {
    // The fraction is dropped before the range check, so 1.9 selects the projection and -0.5
    // selects the view.
    const int64_t type = Function3D_Truncate(args[0].real);
    if (type < kMatrixView || type > kMatrixWorld) {
        Fatal("Illegal matrix type");
        return -1;
    }
    return static_cast<int32_t>(type);
}

BUILTIN(F_MatrixGet) {
    if (argc != 1) return Fatal("Illegal argument count");
    if (!AllReal(argc, args)) return Fatal("Illegal argument type");
    const int32_t type = MatrixType(args);
    if (type < 0) return;
    GRMatrix m;
    GR_Matrix_Get(type, &m);
    ReturnMatrix(result, m);
}

BUILTIN(F_MatrixSet) {
    (void)result;
    if (argc != 2) return Fatal("Illegal argument count");
    if (args[0].Kind() != VALUE_REAL || args[1].Kind() != VALUE_ARRAY) return Fatal("Illegal argument type");
    const int32_t type = MatrixType(args);
    if (type < 0) return;
    GRMatrix m;
    // The array is converted into a local matrix first, so a bad one is reported before the
    // current matrix is touched.
    if (!MatrixFromArray(args[1], &m)) return Fatal("Illegal matrix");
    GR_Matrix_Set(type, m);
}

BUILTIN(F_MatrixBuild) {
    if (argc != 9) return Fatal("Illegal argument count or type");
    if (!AllReal(argc, args)) return Fatal("Illegal argument type");
    float a[9];
    for (int32_t i = 0; i < 9; ++i) a[i] = static_cast<float>(args[i].real);
    // The angles are negated before conversion to radians, so a positive angle turns the opposite
    // way to the plain formula.
    const float rx = -a[3] * kDegreesToRadians, ry = -a[4] * kDegreesToRadians, rz = -a[5] * kDegreesToRadians;
    const float sx = std::sin(rx), cx = std::cos(rx), sy = std::sin(ry), cy = std::cos(ry);
    const float sz = std::sin(rz), cz = std::cos(rz);
    const float xs = a[6], ys = a[7], zs = a[8];
    // For row vectors this is rotation about y, then x, then z, followed by scale and translation.
    // Scale multiplies columns, so it acts on the axes after turning: with zrot 90, xscale 2 and
    // yscale 3, the point (1, 0, 0) goes to about (0, -3, 0). The last row is not scaled.
    const GRMatrix m = {{
        {(cz * cy - sx * sy * sz) * xs, (sx * sy * cz + sz * cy) * ys, -sy * cx * zs, 0.0f},
        {-sz * cx * xs, cz * cx * ys, sx * zs, 0.0f},
        {(sx * sz * cy + cz * sy) * xs, (sz * sy - sx * cz * cy) * ys, cy * cx * zs, 0.0f},
        {a[0], a[1], a[2], 1.0f},
    }};
    ReturnMatrix(result, m);
}

BUILTIN(F_MatrixMultiply) {
    if (argc != 2) return Fatal("Illegal argument count");
    if (args[0].Kind() != VALUE_ARRAY || args[1].Kind() != VALUE_ARRAY) return Fatal("Illegal argument type");
    GRMatrix a, b, product;
    if (!MatrixFromArray(args[0], &a) || !MatrixFromArray(args[1], &b)) return Fatal("Illegal matrix");
    // The product goes into a third matrix, so neither operand is overwritten while it is still
    // being read. Order matters: a is applied first for row vectors.
    GR_Matrix_Multiply(&product, a, b);
    ReturnMatrix(result, product);
}

// --- the frustum ---

struct FrustumPlanes {
    float plane[6][4];  // left, right, top, bottom, near, far: a, b, c, d
};
// One set of planes for all callers, replaced by each successful build. Until the first build all
// planes are zero, and a sphere with a radius of 0 or more then passes the test.
FrustumPlanes s_frustum = {};

BUILTIN(F_FrustumBuild) {
    (void)args;
    if (argc != 0) return Fatal("Illegal argument count or type");
    GRMatrix view, projection, vp;
    GR_Matrix_Get(kMatrixView, &view);
    GR_Matrix_Get(kMatrixProjection, &projection);
    // The world matrix is left out, so the planes lie in the space the view matrix starts from,
    // and sphere centres must be given in that space.
    GR_Matrix_Multiply(&vp, view, projection);
    float m[16];
    for (int32_t i = 0; i < 16; ++i) m[i] = vp.m[i / 4][i % 4];
    // The planes are sums and differences of the product's columns: left is w + x, right w - x,
    // top w - y, bottom w + y. Near is the z column alone because clip depth starts at 0, and far
    // is w - z. A point inside gives zero or more for each of the six.
    const float planes[6][4] = {
        {m[0] + m[3], m[4] + m[7], m[8] + m[11], m[12] + m[15]},
        {m[3] - m[0], m[7] - m[4], m[11] - m[8], m[15] - m[12]},
        {m[3] - m[1], m[7] - m[5], m[11] - m[9], m[15] - m[13]},
        {m[1] + m[3], m[5] + m[7], m[9] + m[11], m[13] + m[15]},
        {m[2], m[6], m[10], m[14]},
        {m[3] - m[2], m[7] - m[6], m[11] - m[10], m[15] - m[14]},
    };
    // Each plane is divided through by the length of its normal, d included,
    // so that a·x + b·y + c·z + d is a distance and compares with a radius.
    for (int32_t p = 0; p < 6; ++p) {
        const float* q = planes[p];
        const float length = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2]);
        // A plane of (0, 0, 2, -10) has length 2 and is stored as (0, 0, 1, -5). A normal of zero
        // length is stored as it is, to avoid dividing by zero.
        for (int32_t c = 0; c < 4; ++c) s_frustum.plane[p][c] = length > 0.0f ? q[c] / length : q[c];
    }
    *result = ScriptValue_Real(0);
}

BUILTIN(F_FrustumTestSphere) {
    if (argc != 4) return Fatal("Illegal argument count");
    if (args[0].Kind() != VALUE_REAL) return Fatal("Illegal argument type");
    const float x = static_cast<float>(args[0].real), y = static_cast<float>(args[1].real);
    const float z = static_cast<float>(args[2].real), radius = static_cast<float>(args[3].real);
    for (const float* q : s_frustum.plane) {
        // The sum is the centre's signed distance plus the radius. At distance -3 a radius of 2
        // gives -1 and the sphere is outside; a radius of 3 gives 0 and it still counts as
        // visible.
        if (q[0] * x + q[1] * y + q[2] * z + q[3] + radius < 0.0f) {
            *result = ScriptValue_Real(0);
            // One plane with the whole sphere behind it settles the answer. A sphere near a corner
            // can pass all six planes and still lie just outside.
            return;
        }
    }
    *result = ScriptValue_Real(1);
}

// --- lights ---

// The light index of argument 0, or -1 after the (non-fatal) report.
int32_t LightIndex(const ScriptValue* args) {
    // Truncation comes first, so 7.9 is light 7 and -0.9 is light 0, while 8 is reported.
    const int64_t index = Function3D_Truncate(args[0].real);
    if (index < 0 || index > 7) {
        Error_Report("Light index out of range - must be between 0 and 7 (inclusive)", false);
        return -1;
    }
    return static_cast<int32_t>(index);
}

// A script colour's bytes 0, 1 and 2 (red, green, blue) as the shader's light colour, alpha 1.
void ShaderColour(uint32_t colour, float out[4]) {
    // For 0x00FF8040 the result is red 64 / 255, about 0.251, green about 0.502 and blue 1.
    for (int32_t c = 0; c < 3; ++c) out[c] = static_cast<float>((colour >> (8 * c)) & 0xFFu) * kByteToUnit;
    out[3] = 1.0f;
}

BUILTIN(F_D3DLightDefineAmbient) {
    (void)result, (void)argc;
    // An argument of another kind is ignored without a report, and the ambient colour stays as it
    // was.
    if (args[0].Kind() != VALUE_REAL) return;
    const uint32_t colour = static_cast<uint32_t>(Function3D_Truncate(args[0].real));
    g_ShaderLights.ambient = colour;
    Light_SetAmbient(colour);
}

BUILTIN(F_D3DLightDefineDirection) {
    (void)argc;
    *result = ScriptValue_Real(-1);
    const int32_t index = LightIndex(args);
    // The index is used directly on the shader arrays below, so a bad one must leave before
    // anything is written. The result was set to -1 beforehand and stays so on success too.
    if (index < 0) return;
    const float dx = static_cast<float>(args[1].real), dy = static_cast<float>(args[2].real);
    const float dz = static_cast<float>(args[3].real);
    const uint32_t colour = static_cast<uint32_t>(Function3D_Truncate(args[4].real));
    // A zero direction lights nothing rather than turning into NaNs.
    const float length = std::sqrt(dx * dx + dy * dy + dz * dz);
    const float inv = length > 0.0f ? 1.0f / length : 0.0f;
    ShaderColour(colour, g_ShaderLights.colour[index]);
    // The shader data holds the reversed unit vector, while Light_DefineDirection gets it as
    // given: (0, 3, 4) is stored as (0, -0.6, -0.8) and passed on as (0, 0.6, 0.8).
    const float direction[4] = {-dx * inv, -dy * inv, -dz * inv, 1.0f};
    for (int32_t c = 0; c < 4; ++c) {
        g_ShaderLights.direction[index][c] = direction[c];
        // Clearing the position and range removes what an earlier point light left in this slot.
        g_ShaderLights.posRange[index][c] = 0.0f;
    }
    Light_DefineDirection(index, dx * inv, dy * inv, dz * inv, 0xFF000000u | GR_SwapRedBlue(colour));
}

BUILTIN(F_D3DLightDefinePoint) {
    (void)argc;
    *result = ScriptValue_Real(-1);
    const int32_t index = LightIndex(args);
    if (index < 0) return;
    float p[4];
    // Arguments 1 to 4 are x, y, z and range, stored together as the four components of posRange.
    for (int32_t c = 0; c < 4; ++c) p[c] = static_cast<float>(args[1 + c].real);
    const uint32_t colour = static_cast<uint32_t>(Function3D_Truncate(args[5].real));
    ShaderColour(colour, g_ShaderLights.colour[index]);
    for (int32_t c = 0; c < 4; ++c) {
        // The mirror of the directional case: the old direction is cleared so that the slot
        // describes a point light only.
        g_ShaderLights.direction[index][c] = 0.0f;
        g_ShaderLights.posRange[index][c] = p[c];
    }
    Light_DefinePoint(index, p[0], p[1], p[2], p[3], colour);
}

BUILTIN(F_D3DLightEnable) {
    (void)argc;
    *result = ScriptValue_Real(-1);
    const int32_t index = LightIndex(args);
    if (index < 0) return;
    const bool on = Function3D_Flag(args[1].real);
    // The shader side takes the switch as a float, 1 or 0. The define handlers do not touch it, so
    // a light must be enabled separately.
    g_ShaderLights.enable[index] = on ? 1.0f : 0.0f;
    Light_Enable(index, on);
}

#undef BUILTIN

// Rows follow the drawing table in registration order. Where a handler checks argc itself, as
// matrix_build does with 9, the count in its row and that check must change together.
const Function3DEntry kMatrix[] = {
    {"d3d_transform_vertex", F_D3DTransformVertex, 3},            // (x, y, z) -> [x, y, z]
    {"matrix_get", F_MatrixGet, 1},                                // (type) -> 16 reals
    {"matrix_set", F_MatrixSet, 2},                                // (type, 16 reals)
    {"matrix_build", F_MatrixBuild, 9},                            // (x, y, z, xrot, yrot, zrot, xscale, yscale, zscale)
    {"matrix_multiply", F_MatrixMultiply, 2},                      // (a, b) -> a x b
    {"frustum_build", F_FrustumBuild, 0},                          // () from view x projection
    {"frustum_test_sphere", F_FrustumTestSphere, 4},               // (x, y, z, radius) -> 1 unless wholly outside
    {"d3d_light_define_ambient", F_D3DLightDefineAmbient, 1},      // (colour)
    {"d3d_light_define_direction", F_D3DLightDefineDirection, 5},  // (index, dx, dy, dz, colour)
    {"d3d_light_define_point", F_D3DLightDefinePoint, 6},          // (index, x, y, z, range, colour)
    {"d3d_light_enable", F_D3DLightEnable, 2},                     // (index, flag)
};

}  // namespace

int32_t Function_3D_MatrixEntries(const Function3DEntry** out) {
    *out = kMatrix;
    return static_cast<int32_t>(sizeof kMatrix / sizeof kMatrix[0]);
}
