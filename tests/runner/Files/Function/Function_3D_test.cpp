// The 3D family through the registry on the recording device: its 95
// registrations in order, matrices as arrays, the view frustum, the lights'
// two states (the device's and the one shaders receive) and their index
// check, and the transform stack's answers.

#include <cmath>
#include <cstring>
#include <vector>

#include "../Code/ErrorCapture.h"
#include "../Graphics_API/RecordingDeviceFixture.h"
#include "BuiltinByName.h"
#include "Files/Code/Code_Array.h"
#include "Files/Function/Function_3D.h"
#include "Files/Graphics_API/Shader.h"

namespace {

// Each test registers the family anew and frees the registry afterwards, so a registration test
// never depends on what an earlier test left behind. The shader lights are a global that outlives
// a test, which is why the fixture keeps a copy and puts it back.
class Function3DTest : public RecordingDeviceTest {
protected:
    void SetUp() override {
        RecordingDeviceTest::SetUp();
        Function_3D_Register();
        saved = g_ShaderLights;
    }
    void TearDown() override {
        // The steps undo SetUp in reverse: lights, registry, then the base fixture. Without the
        // first one, a light enabled or coloured in one test would still be set when the next one
        // starts.
        g_ShaderLights = saved;
        Code_Function_Free();
        RecordingDeviceTest::TearDown();
    }

    // The first row of an array result; empty for any other result.
    static std::vector<double> Row(const Val& r) {
        // An empty vector stands for "not an array", so a built-in that refused its arguments
        // fails the length check in ExpectNear instead of being read through a null pointer. Items
        // are read as reals without looking at their kind, so use this on arrays of reals.
        std::vector<double> out;
        if (r.v.Kind() != VALUE_ARRAY || r.v.arr == nullptr || r.v.arr->rowCount < 1) return out;
        const ScriptArrayRow& row = r.v.arr->rows[0];
        for (int32_t i = 0; i < row.length; ++i) out.push_back(row.items[i].real);
        return out;
    }
    // Fills a fresh value element by element, the first write turning it into an array. An empty
    // list writes nothing and so gives back a value that is no array at all.
    static Val Array(const std::vector<double>& values) {
        Val a;
        for (size_t i = 0; i < values.size(); ++i)
            *ScriptValue_ArrayElementForWrite(a.get(), static_cast<int32_t>(i)) = ScriptValue_Real(values[i]);
        return a;
    }

    ShaderLightState saved;
    ErrorCapture errors;
};

// Sixteen values, four to a row. A translation sits in the last row, elements 12 to 14, so points
// are multiplied as row vectors from the left.
const std::vector<double> kIdentity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// The lengths must agree before the loop indexes both vectors. The ASSERT leaves this helper but
// not the calling test, so the caller's later checks still run. The tolerance is needed because,
// for example, the cosine of 90 degrees does not come out as an exact zero.
void ExpectNear(const std::vector<double>& got, const std::vector<double>& want, const char* what) {
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-6) << what << ", element " << i;
}

// The number beside each name is its argument count: d3d_transform_vertex has 3 for x, y and z.
// Both spellings of colour are entries of their own, so removing one shifts the ids of all that
// follow.
TEST_F(Function3DTest, NinetyFiveBuiltinsRegisterInTheFamilyOrder) {
    ExpectRegisteredInOrder({
        {"d3d_start", 0}, {"d3d_end", 0}, {"d3d_set_perspective", 1}, {"d3d_set_hidden", 1}, {"d3d_set_depth", 1},
        {"d3d_set_lighting", 1}, {"d3d_set_shading", 1}, {"d3d_set_fog", 4}, {"d3d_set_culling", 1},
        {"d3d_set_zwriteenable", 1}, {"d3d_primitive_begin", 1}, {"d3d_primitive_begin_texture", 2},
        {"d3d_primitive_end", 0}, {"d3d_vertex", 3}, {"d3d_vertex_color", 5}, {"d3d_vertex_colour", 5},
        {"d3d_vertex_texture", 5}, {"d3d_vertex_texture_color", 7}, {"d3d_vertex_texture_colour", 7},
        {"d3d_vertex_normal", 6}, {"d3d_vertex_normal_color", 8}, {"d3d_vertex_normal_colour", 8},
        {"d3d_vertex_normal_texture", 8}, {"d3d_vertex_normal_texture_color", 10},
        {"d3d_vertex_normal_texture_colour", 10}, {"d3d_draw_block", 9}, {"d3d_draw_cylinder", 11},
        {"d3d_draw_cone", 11}, {"d3d_draw_ellipsoid", 10}, {"d3d_draw_wall", 9}, {"d3d_draw_floor", 9},
        {"d3d_set_projection", 9}, {"d3d_set_projection_ext", 13}, {"d3d_set_projection_ortho", 5},
        {"d3d_set_projection_perspective", 5}, {"d3d_transform_set_identity", 0}, {"d3d_transform_set_translation", 3},
        {"d3d_transform_set_scaling", 3}, {"d3d_transform_set_rotation_x", 1}, {"d3d_transform_set_rotation_y", 1},
        {"d3d_transform_set_rotation_z", 1}, {"d3d_transform_set_rotation_axis", 4},
        {"d3d_transform_add_translation", 3}, {"d3d_transform_add_scaling", 3}, {"d3d_transform_add_rotation_x", 1},
        {"d3d_transform_add_rotation_y", 1}, {"d3d_transform_add_rotation_z", 1}, {"d3d_transform_add_rotation_axis", 4},
        {"d3d_transform_stack_clear", 0}, {"d3d_transform_stack_empty", 0}, {"d3d_transform_stack_push", 0},
        {"d3d_transform_stack_pop", 0}, {"d3d_transform_stack_top", 0}, {"d3d_transform_stack_discard", 0},
        {"d3d_transform_vertex", 3}, {"matrix_get", 1}, {"matrix_set", 2}, {"matrix_build", 9}, {"matrix_multiply", 2},
        {"frustum_build", 0}, {"frustum_test_sphere", 4}, {"d3d_light_define_ambient", 1},
        {"d3d_light_define_direction", 5}, {"d3d_light_define_point", 6}, {"d3d_light_enable", 2},
        {"d3d_model_create", 0}, {"d3d_model_destroy", 1}, {"d3d_model_clear", 1}, {"d3d_model_load", 2},
        {"d3d_model_save", 2}, {"d3d_model_draw", 5}, {"d3d_model_primitive_begin", 2}, {"d3d_model_primitive_end", 1},
        {"d3d_model_vertex", 4}, {"d3d_model_vertex_color", 6}, {"d3d_model_vertex_colour", 6},
        {"d3d_model_vertex_texture", 6}, {"d3d_model_vertex_texture_color", 8}, {"d3d_model_vertex_texture_colour", 8},
        {"d3d_model_vertex_normal", 7}, {"d3d_model_vertex_normal_color", 9}, {"d3d_model_vertex_normal_colour", 9},
        {"d3d_model_vertex_normal_texture", 9}, {"d3d_model_vertex_normal_texture_color", 11},
        {"d3d_model_vertex_normal_texture_colour", 11}, {"d3d_model_block", 9}, {"d3d_model_cylinder", 11},
        {"d3d_model_cone", 11}, {"d3d_model_ellipsoid", 10}, {"d3d_model_wall", 9}, {"d3d_model_floor", 9},
        {"Vexa_EnableAlphaBlend", 1}, {"draw_enable_alphablend", 1}, {"draw_texture_flush", 0}, {"draw_flush", 0},
    });
    // Ids are handed out one after another, so the distance between the first and the last name
    // plus one is the size of the family. It would also show an entry registered between them that
    // the list above lacks.
    EXPECT_EQ(IndexOf("draw_flush") - IndexOf("d3d_start") + 1, 95);
}

TEST_F(Function3DTest, MatrixBuildMakesScaleRotationAndTranslation) {
    struct Case {
        const char* what;
        std::vector<Val> args;
        std::vector<double> want;
    };
    // Arguments are position, rotation in degrees, then scale. In the second case the scales 2, 3,
    // 4 land on the diagonal while 10, 20, 30 stay unscaled in the last row, so scaling comes
    // before the move. In the third case the point (1, 0, 0) picks out the first row and becomes
    // (0, -1, 0), which fixes the direction of turning.
    const std::vector<Case> cases = {
        {"identity", {0, 0, 0, 0, 0, 0, 1, 1, 1}, kIdentity},
        {"scale and move", {10, 20, 30, 0, 0, 0, 2, 3, 4}, {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 10, 20, 30, 1}},
        {"z rotation of 90", {0, 0, 0, 0, 0, 90, 1, 1, 1}, {0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
    };
    for (const Case& c : cases) ExpectNear(Row(CallByName("matrix_build", c.args)), c.want, c.what);
    // Clears what the cases above may have reported, so the message has to come from the call with
    // three of the nine arguments.
    errors.Reset();
    CallByName("matrix_build", {1, 2, 3});
    EXPECT_TRUE(errors.Says("Illegal argument count or type"));
}

TEST_F(Function3DTest, MatricesGoInAndOutAsSixteenValues) {
    // Sixteen different values make a transposed, shifted or dropped element visible, which a
    // symmetric matrix such as the identity would hide.
    const std::vector<double> a = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    ExpectNear(Row(CallByName("matrix_multiply", {Array(a), Array(kIdentity)})), a, "a x identity");
    CallByName("matrix_set", {2, Array(a)});
    ExpectNear(Row(CallByName("matrix_get", {2})), a, "world set and read back");
    // d3d_transform_vertex works with the world matrix, type 2, so the identity must be back
    // before the point can come out unchanged. The last check of this test also counts on this
    // identity still being in place.
    CallByName("matrix_set", {2, Array(kIdentity)});
    ExpectNear(Row(CallByName("d3d_transform_vertex", {1, 2, 3})), {1, 2, 3}, "identity world");

    struct Case {
        const char* what;
        const char* name;
        std::vector<Val> args;
        const char* report;
    };
    // Each row breaks one rule. The lengths 15 and 17 lie on either side of the sixteen values
    // required, and the types -1 and 3 on either side of the valid 0 to 2. A wrong number of
    // arguments and a wrong kind of argument have different messages.
    const std::vector<Case> cases = {
        {"15 values", "matrix_multiply", {Array(std::vector<double>(15, 1)), Array(kIdentity)}, "Illegal matrix"},
        {"not arrays", "matrix_multiply", {1, 2}, "Illegal argument type"},
        {"type 3", "matrix_get", {3}, "Illegal matrix type"},
        {"type -1", "matrix_set", {-1, Array(kIdentity)}, "Illegal matrix type"},
        {"17 values", "matrix_set", {2, Array(std::vector<double>(17, 0))}, "Illegal matrix"},
        {"two arguments", "d3d_transform_vertex", {1, 2}, "Illegal argument count or type"},
        {"a text", "d3d_transform_vertex", {1, 2, "3"}, "Illegal argument type"},
    };
    for (const Case& c : cases) {
        errors.Reset();
        CallByName(c.name, c.args);
        EXPECT_TRUE(errors.Says(c.report)) << c.what << ": " << errors.Report();
    }
    // Two of the refused calls were matrix_set. The one with 17 zeros aimed at this very matrix,
    // so a partial copy made before the length check would show up here.
    ExpectNear(Row(CallByName("matrix_get", {2})), kIdentity, "a refused matrix changes nothing");
}

TEST_F(Function3DTest, TheFrustumTestsSpheresAgainstPlanesOfUnitNormal) {
    // With both matrices the identity, the volume runs from -1 to 1 in x and from 0 to 1 in z. A
    // sphere of radius 1 at x = 2.5 reaches down to 1.5 and is outside; at x = 1.5 it reaches 0.5
    // and is inside. At z = -1.5 it ends at -0.5, short of the near plane. The last case, a point
    // exactly on the near plane, counts as inside.
    CallByName("matrix_set", {0, Array(kIdentity)});
    CallByName("matrix_set", {1, Array(kIdentity)});
    EXPECT_EQ(RealByName("frustum_build"), 0);
    struct Case {
        double x, y, z, r;
        double inside;
    };
    for (const Case& c : {Case{2.5, 0, 0.5, 1, 0}, Case{1.5, 0, 0.5, 1, 1}, Case{0, 0, -1.5, 1, 0}, Case{0, 0, 0, 0, 1}})
        EXPECT_EQ(RealByName("frustum_test_sphere", {c.x, c.y, c.z, c.r}), c.inside) << c.x << " " << c.z;

    // A perspective projection (near 10, far 20): the near plane's d is
    // divided by the same length as its normal, so a sphere at z = 5 of
    // radius 6 reaches past z = 10 and is not culled; one of radius 4 is.
    const double zn = 10, zf = 20, q = zf / (zf - zn);
    // Here q = 20 / 10 = 2, so the near plane comes out as 2z - 20 and, divided by its length 2,
    // as z - 10. At z = 5 the distance is -5, which radius 6 bridges and radius 4 does not. Were
    // only the normal divided, the distance would be 5 - 20 = -15 and both would be culled. At the
    // far end, z = 25 with radius 4 stops at 21, beyond 20.
    CallByName("matrix_set", {1, Array({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, q, 1, 0, 0, -zn * q, 0})});
    // Must follow the new projection, so that the spheres below are tested against its planes and
    // not those of the identity.
    CallByName("frustum_build");
    for (const Case& c : {Case{0, 0, 5, 6, 1}, Case{0, 0, 5, 4, 0}, Case{0, 0, 15, 1, 1}, Case{0, 0, 25, 4, 0}})
        EXPECT_EQ(RealByName("frustum_test_sphere", {c.x, c.y, c.z, c.r}), c.inside) << "z " << c.z << " r " << c.r;
    errors.Reset();
    CallByName("frustum_build", {1});
    EXPECT_TRUE(errors.Says("Illegal argument count or type"));
}

TEST_F(Function3DTest, LightsReachTheShaderStateAndTheDeviceAndCheckTheirIndex) {
    struct Case {
        const char* what;
        double dx, dy, dz;
        float shader[4];  // the shader's direction: towards the light
        float device[3];  // the device's: where it shines
    };
    // The direction is brought to length 1 and the shader gets it negated: (3, 0, 4) has length 5,
    // giving 0.6 and 0.8 for the device and -0.6 and -0.8 for the shader. A zero vector must skip
    // the division, which would otherwise give NaN. All cases write light 2, so the last one also
    // shows that the former direction is replaced.
    const Case cases[] = {
        {"along z", 0, 0, 2, {0, 0, -1, 1}, {0, 0, 1}},
        {"diagonal", 3, 0, 4, {-0.6f, 0, -0.8f, 1}, {0.6f, 0, 0.8f}},
        {"no length: no light, no NaN", 0, 0, 0, {0, 0, 0, 1}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        // The lowest byte of a colour is red: 0x0000FF fills component 0, and 0xFF0000 further
        // down fills component 2, blue.
        EXPECT_EQ(RealByName("d3d_light_define_direction", {2, c.dx, c.dy, c.dz, 0x0000FF}), -1) << c.what;
        for (int32_t k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(g_ShaderLights.direction[2][k], c.shader[k]) << c.what << k;
        for (int32_t k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(device->lights[2].direction[k], c.device[k]) << c.what << k;
        EXPECT_FLOAT_EQ(g_ShaderLights.colour[2][0], 1.0f) << c.what << ": red first";
        EXPECT_EQ(device->lights[2].diffuse.r, 1.0f) << c.what << ": a red light on the device too";
    }
    // After the index come the position and the range, which the shader state keeps together as
    // four floats: 1, 2, 3 and 40.
    CallByName("d3d_light_define_point", {5, 1, 2, 3, 40, 0xFF0000});
    EXPECT_EQ(std::vector<float>(g_ShaderLights.posRange[5], g_ShaderLights.posRange[5] + 4),
              (std::vector<float>{1, 2, 3, 40}));
    EXPECT_FLOAT_EQ(g_ShaderLights.colour[5][2], 1.0f);
    EXPECT_EQ(device->lights[5].diffuse.b, 1.0f);
    CallByName("d3d_light_enable", {5, 1});
    EXPECT_EQ(g_ShaderLights.enable[5], 1.0f);
    EXPECT_TRUE(device->lightsOn[5]);

    const ShaderLightState before = g_ShaderLights;
    for (const char* name : {"d3d_light_define_direction", "d3d_light_define_point", "d3d_light_enable"}) {
        errors.Reset();
        // The valid calls above left SetLight and LightEnable lines in the journal. They have to
        // go before an empty result can prove that the refused call never reached the device.
        device->ClearJournal();
        // 8 is the first index past the eight lights. The same six arguments serve all three
        // built-ins, although two of them take fewer, and the index is what gets reported.
        CallByName(name, {8, 1, 1, 1, 1, 1});
        EXPECT_TRUE(errors.Says("Light index out of range - must be between 0 and 7 (inclusive)")) << name;
        EXPECT_TRUE(device->Lines("SetLight").empty() && device->Lines("LightEnable").empty()) << name;
    }
    // Comparing the whole state rather than light by light also catches a write past the end of
    // one array that lands in the member after it.
    EXPECT_EQ(std::memcmp(&before, &g_ShaderLights, sizeof before), 0) << "a bad index changes nothing";

    CallByName("d3d_light_define_ambient", {"red"});
    EXPECT_EQ(g_ShaderLights.ambient, before.ambient) << "a text is no colour";
    CallByName("d3d_light_define_ambient", {0x102030});
    // The ambient colour is kept as one packed number, unlike the colours of single lights, which
    // are split into floats.
    EXPECT_EQ(g_ShaderLights.ambient, 0x102030u);
}

TEST_F(Function3DTest, TheTransformStackSaysWhenItIsFull) {
    EXPECT_EQ(RealByName("d3d_transform_stack_empty"), 1);
    // Counts the pushes that were accepted; the refused one ends the loop uncounted. The limit of
    // 1000 keeps the test from hanging if push never said no.
    int32_t pushed = 0;
    while (RealByName("d3d_transform_stack_push") == 1 && pushed < 1000) ++pushed;
    EXPECT_EQ(pushed, kTransformStackSize);
    EXPECT_EQ(RealByName("d3d_transform_stack_empty"), 0);
    // The refused push must leave the stack usable, so a pop still succeeds here. After a clear
    // there is nothing to take, and pop answers 0 instead of 1.
    EXPECT_EQ(RealByName("d3d_transform_stack_pop"), 1);
    CallByName("d3d_transform_stack_clear");
    EXPECT_EQ(RealByName("d3d_transform_stack_pop"), 0);
}

TEST_F(Function3DTest, SettingsReachTheirRenderStates) {
    EXPECT_EQ(RealByName("d3d_start"), 1);
    struct Case {
        const char* name;
        double value;
        int32_t state;
        int32_t wanted;
    };
    // A real counts as true from 0.5 upwards: 0.4 turns the depth test off and 0.5 turns it on.
    // Where both values of a setting are listed, a state that merely kept its earlier value could
    // not pass both rows.
    const Case cases[] = {
        {"d3d_set_hidden", 0.4, kRS_ZEnable, 0},       {"d3d_set_hidden", 0.5, kRS_ZEnable, 1},
        {"d3d_set_culling", 1, kRS_CullMode, 2},       {"d3d_set_culling", 0, kRS_CullMode, 0},
        {"d3d_set_zwriteenable", 0, kRS_ZWriteEnable, 0}, {"d3d_set_zwriteenable", 1, kRS_ZWriteEnable, 1},
        {"d3d_set_shading", 0, kRS_ShadeMode, 1},      {"d3d_set_shading", 1, kRS_ShadeMode, 2},
        {"d3d_set_lighting", 1, kRS_Lighting, 1},      {"draw_enable_alphablend", 0, kRS_AlphaBlendEnable, 0},
        {"Vexa_EnableAlphaBlend", 1, kRS_AlphaBlendEnable, 1},
    };
    for (const Case& c : cases) {
        CallByName(c.name, {c.value});
        EXPECT_EQ(RenderStateCache::GetRenderState(c.state), c.wanted) << c.name << " " << c.value;
    }
    // d3d_set_lighting has to reach two places: the render state checked in the loop and this
    // flag, which the shaders receive.
    EXPECT_TRUE(g_ShaderLights.lighting);
    errors.Reset();
    CallByName("draw_enable_alphablend", {"yes"});
    EXPECT_TRUE(errors.Says("Illegal argument type: true/false expected"));
    EXPECT_EQ(RealByName("d3d_end"), 1);
}

}  // namespace
