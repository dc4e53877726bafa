// Shaders on the recording device: the SHDR reader (skipped entries, entry
// layouts, refusals), compile failures, the built-ins' uploads as they reach
// the device, the engine uniforms sent on apply, selection without needless
// applies, handles that cannot reach another shader's table, and the fatal
// report when an unusable shader is selected.

#include <string>
#include <vector>

#include "../Code/ErrorCapture.h"
#include "../Runner/ChunkLoad.h"
#include "../Function/BuiltinByName.h"
#include "../Runner/ContainerBuilder.h"
#include "ConsoleLines.h"
#include "Files/Code/Code_Array.h"
#include "Files/Code/Code_Constant.h"
#include "Files/Code/Code_Function.h"
#include "Files/Graphics/Graphics_ShaderFunctions.h"
#include "Files/Graphics_API/GR_Batch.h"
#include "Files/Graphics_API/Shader.h"
#include "Files/Graphics_API/ShaderM.h"
#include "Files/Runner/GameData_Chunks.h"
#include "Files/Runner/GameData_Services.h"
#include "RecordingDeviceFixture.h"

namespace {

// The order of the uniforms matters, as it numbers their entries: pf_Matrices is 0, u_tint 1,
// u_pairs 2 and _u_tint 3. The two tints differ in type, vec4 and float, so the shape of an upload
// tells which of them a handle reached.
constexpr char kVertex[] = R"(#version 330 core
in vec3 in_Position;
in vec4 in_Colour;
in vec2 in_TextureCoord;
uniform mat4 pf_Matrices[5];
uniform vec4 u_tint;
uniform vec2 u_pairs[2];
uniform float _u_tint;
out vec4 v_colour;
void main() { v_colour = in_Colour; gl_Position = pf_Matrices[4] * vec4(in_Position, 1.0); }
)";
// u_other is declared ahead of pf_BaseTexture so that the base texture is sampler 1 and cannot be
// mistaken for the default stage 0. Light colours are declared but no light directions or
// positions, which lets the tests see that engine uniforms a program lacks are skipped.
constexpr char kFragment[] = R"(#version 330 core
uniform sampler2D u_other;
uniform sampler2D pf_BaseTexture;
uniform vec4 pf_AmbientColour;
uniform vec4 pf_Lights_Colour[8];
uniform bool pf_LightingEnabled;
uniform int u_count;
uniform mat4 u_bones[2];
uniform mat3 u_turn;
uniform mat2 u_squash;
in vec4 v_colour;
out vec4 colour;
void main() { colour = v_colour; }
)";
constexpr char kOtherFragment[] = R"(#version 330 core
uniform vec4 u_first;
out vec4 colour;
void main() { colour = u_first; }
)";

// A one-row array of the values.
Val Row(const std::vector<double>& values) {
    // The elements are set by index into an empty value, so an empty list returns it without any
    // element written.
    Val row;
    for (size_t i = 0; i < values.size(); ++i) {
        ScriptValue x = ScriptValue_Real(values[i]);
        ScriptArray_SetElement(row.get(), &x, static_cast<int32_t>(i));
    }
    return row;
}

class ShaderTest : public RecordingDeviceTest {
protected:
    void SetUp() override {
        // The device has to be open before the shader layer is installed on it; TearDown goes the
        // other way round.
        RecordingDeviceTest::SetUp();
        Shader_Install();
        Function_Shader_Register();
    }
    void TearDown() override {
        // The compiled programs belong to the device, so they are freed before the base class
        // deletes it. The hook, chunk reader, asset finder and reset entry are global and would
        // otherwise stay in place for tests that never install shaders.
        Shader_FreeAll();
        GR_Transform_SetShaderHook(nullptr);
        GameData_SetChunkReader(GameData_Tag("SHDR"), nullptr);
        Code_Constant_SetAssetFind(CONSTANT_ASSET_SHADER, nullptr);
        g_GameDataServices.resets[GAMEDATA_RESET_SHADERS] = nullptr;
        ForgetChunkContainer();
        Code_Function_Free();
        RecordingDeviceTest::TearDown();
    }

    // Entries: {name, vertex, fragment, attributes}; a null name leaves an entry offset of 0.
    struct Entry {
        const char* name;
        // A null source is written as offset 0; an entry with neither source loads as a record
        // marked "Invalid shader".
        const char* vertex;
        const char* fragment;
        std::vector<std::string> attributes;
    };
    // Builds a container with a single SHDR chunk and loads it. The entry offsets come first, then
    // the entries, then the strings after the end of the chunk. References are written by label
    // before their targets exist, so every label has to be defined by the time Finish is called.
    bool Load(const std::vector<Entry>& entries) {
        ContainerBuilder b;
        b.Begin("SHDR").U32(static_cast<uint32_t>(entries.size()));
        for (size_t i = 0; i < entries.size(); ++i) {
            if (entries[i].name == nullptr) b.U32(0);
            else b.Ref("e" + std::to_string(i));
        }
        for (size_t i = 0; i < entries.size(); ++i) {
            const Entry& e = entries[i];
            if (e.name == nullptr) continue;
            const std::string n = std::to_string(i);
            // The extended bit announces the version and blob pairs that follow the attributes. It
            // is not part of the type: the loaded record shows plain 1.
            b.Label("e" + n).Ref("name" + n).U32(kShaderExtendedBit | 1);
            // Eight words lie between the type and the attribute count: two zeros, the vertex and
            // fragment sources, and four more zeros. Their number and order have to match the
            // layout that the reader expects.
            b.U32(0).U32(0);
            if (e.vertex != nullptr) b.Ref("vs" + n); else b.U32(0);
            if (e.fragment != nullptr) b.Ref("fs" + n); else b.U32(0);
            b.U32(0).U32(0).U32(0).U32(0);
            b.U32(static_cast<uint32_t>(e.attributes.size()));
            for (size_t a = 0; a < e.attributes.size(); ++a) b.Ref("a" + n + "_" + std::to_string(a));
            b.U32(2).Zeros(32 + 16);  // version 2: four blob pairs and two more pairs, all empty
        }
        b.End();
        for (size_t i = 0; i < entries.size(); ++i) {
            const Entry& e = entries[i];
            if (e.name == nullptr) continue;
            const std::string n = std::to_string(i);
            b.Text("name" + n, e.name);
            if (e.vertex != nullptr) b.Text("vs" + n, e.vertex);
            if (e.fragment != nullptr) b.Text("fs" + n, e.fragment);
            for (size_t a = 0; a < e.attributes.size(); ++a) b.Text("a" + n + "_" + std::to_string(a), e.attributes[a]);
        }
        // The loaded records keep pointing into the container, so the bytes live in the fixture
        // and not in a local. A second Load replaces them under any records still in the table.
        bytes_ = b.Finish();
        return LoadChunk(bytes_, "SHDR", Shader_LoadChunk);
    }

    static double Call(const char* name, std::vector<Val> args = {}) { return RealByName(name, std::move(args)); }
    // The built-in returns a real, which is narrowed here to the handle; an unknown name gives -1.
    int32_t Uniform(int32_t shader, const char* name) {
        return static_cast<int32_t>(Call("shader_get_uniform", {shader, name}));
    }
    // The journal's uniform uploads since the last clear.
    std::vector<std::string> Uploads() const {
        // The prefix is common to the float, integer and matrix uploads, so all three kinds are
        // kept in the order they were sent.
        std::vector<std::string> lines;
        for (const std::string& line : device->journal)
            if (line.rfind("SetProgramUniform", 0) == 0) lines.push_back(line);
        return lines;
    }
    // The device's location of a uniform of a compiled shader.
    int32_t Location(int32_t shader, const char* name) {
        // The shader must have compiled: an unusable one has a null compiled pointer, and this
        // would dereference it.
        for (const GRProgramUniform& u : device->ProgramUniforms(Shader_Get(shader)->compiled->program))
            if (u.name == name) return u.location;
        return -1;
    }
    std::string Prefix(const char* kind, int32_t shader, const char* uniform) {
        // Gives the start of a journal line up to the trailing space, for example the kind, the
        // program number and the location. A test then adds the shape and the values, as in "4x1 1
        // 2 0 0".
        return std::string(kind) + " " + std::to_string(Shader_Get(shader)->compiled->program) + " " +
               std::to_string(Location(shader, uniform)) + " ";
    }

    std::vector<uint8_t> bytes_;
    ErrorCapture errors;
};

const std::vector<std::string> kAttributes = {"in_Position", "in_Colour", "in_TextureCoord"};

TEST_F(ShaderTest, TheChunkSkipsEmptyEntriesBindsAttributesInOrderAndKeepsUnusableShaders) {
    ConsoleLines trace;
    tagIConsole* saved = TraceConsole;
    TraceConsole = &trace;
    // The four entries are a good shader, an empty slot, one without sources and one whose
    // fragment stage fails to compile.
    const bool loaded = Load({{"sh_tint", kVertex, kFragment, kAttributes},
                              {nullptr, nullptr, nullptr, {}},
                              {"sh_mobile", nullptr, nullptr, {}},
                              {"sh_broken", kVertex, "#error 0:3: 'vec5' : undeclared\n", {}}});
    // The trace console is put back before the first ASSERT, as an early return would leave the
    // global pointing at a local that is gone.
    TraceConsole = saved;
    ASSERT_TRUE(loaded);
    ASSERT_EQ(Shader_Count(), 3);  // the empty entry made no record: the next shader took id 1
    EXPECT_EQ(Shader_FindByName("sh_mobile"), 1);
    EXPECT_EQ(Shader_FindByName("sh_broken"), 2);
    // Names are matched with their case.
    EXPECT_EQ(Shader_FindByName("SH_TINT"), -1);
    EXPECT_EQ(Code_Constant_FindAsset(CONSTANT_ASSET_SHADER, "sh_broken"), 2);  // scripts name shaders too

    const ShaderRecord* tint = Shader_Get(0);
    EXPECT_EQ(tint->type, 1);
    EXPECT_EQ(tint->error, nullptr);
    ASSERT_NE(tint->compiled, nullptr);
    // A vertex attribute's place in the entry's list is its place in the program, so the order is
    // compared as well as the names.
    EXPECT_EQ(device->shaderPrograms[tint->compiled->program].attributes, kAttributes);
    EXPECT_EQ(tint->baseTextureSampler, 1);  // the second sampler of the program
    EXPECT_EQ(tint->matricesHandle, Uniform(0, "pf_Matrices"));
    // An engine uniform that the program does not declare is kept as handle -1.
    EXPECT_EQ(tint->lightsDirectionHandle, -1);

    const ShaderRecord* mobile = Shader_Get(1);
    EXPECT_STREQ(mobile->error, "Invalid shader");
    EXPECT_EQ(mobile->compiled, nullptr);
    const ShaderRecord* broken = Shader_Get(2);
    // The message is the text after "#error " without its line end, and stage 1 means the fragment
    // shader.
    EXPECT_STREQ(broken->error, "0:3: 'vec5' : undeclared");
    EXPECT_EQ(broken->errorStage, 1);
    EXPECT_EQ(broken->compiled, nullptr);
    EXPECT_EQ(trace.Find("Invalid shader (is it marked as incompatible type for this target?) \"sh_mobile\":"), 0);
    EXPECT_NE(trace.Find("Error in fragment shader \"sh_broken\""), -1);

    EXPECT_EQ(Call("shader_is_compiled", {0}), 1.0);
    EXPECT_EQ(Call("shader_is_compiled", {1}), 0.0);
    // Asking about an unusable shader is a normal question with the answer 0. Only an id past the
    // table, here 3 of 3 records, is reported, and it too returns 0.
    EXPECT_FALSE(errors.Reported());
    EXPECT_EQ(Call("shader_is_compiled", {3}), 0.0);
    EXPECT_TRUE(errors.Says("Illegal shader handle"));
}

TEST_F(ShaderTest, TheBuiltInsRegisterInTheirFamilysOrder) {
    ExpectRegisteredInOrder({{"shader_set", -1}, {"shader_reset", -1}, {"shader_get_uniform", -1},
                             {"shader_get_sampler_index", -1}, {"shader_set_uniform_i", -1},
                             {"shader_set_uniform_i_array", -1}, {"shader_set_uniform_f", -1},
                             {"shader_set_uniform_f_array", -1}, {"shader_set_uniform_matrix", -1},
                             {"shader_set_uniform_matrix_array", -1}, {"shader_is_compiled", -1},
                             {"shaders_are_supported", -1}, {"texture_set_stage", -1},
                             {"texture_get_texel_width", -1}, {"texture_get_texel_height", -1}});
    // A texture id of -1 gives a texel size of 1 instead of an error.
    EXPECT_EQ(RealByName("texture_get_texel_width", {-1}), 1.0);
    // The capability is switched off and on between calls because the built-in reads it each time
    // and does not remember its first answer.
    device->caps.shaderModel2 = false;
    EXPECT_EQ(RealByName("shaders_are_supported"), 0.0);
    device->caps.shaderModel2 = true;
    EXPECT_EQ(RealByName("shaders_are_supported"), 1.0);
    device->ClearJournal();
    RealByName("texture_set_stage", {9, -1});  // a stage past the last does nothing and reports nothing
    EXPECT_TRUE(device->Lines("SetTexture").empty());
    EXPECT_FALSE(errors.Reported());
}

TEST_F(ShaderTest, AnEntryReachingPastTheContainerRefusesTheChunkAndKeepsTheTable) {
    ASSERT_TRUE(Load({{"sh_tint", kVertex, kFragment, kAttributes}}));
    ContainerBuilder b;
    b.Begin("SHDR").U32(1).Ref("e");
    // The first two words and the 32 zero bytes stand for the name, the type and the eight words
    // after them, so the large number lands on the attribute count. At four bytes an offset it
    // asks for 2^32 bytes, which wraps to 0 in 32-bit arithmetic; a size check done that way would
    // let it through.
    b.Label("e").U32(0).U32(0).Zeros(32).U32(0x40000000u);  // a billion attribute offsets
    b.End();
    // The refused container gets its own buffer, because the records that survive still point into
    // bytes_.
    std::vector<uint8_t> bad = b.Finish();
    ConsoleLines trace;
    tagIConsole* saved = TraceConsole;
    TraceConsole = &trace;
    EXPECT_FALSE(LoadChunk(bad, "SHDR", Shader_LoadChunk));
    TraceConsole = saved;
    EXPECT_EQ(trace.Find("Bad game data: SHDR entry 0 reaches past the end of the game data"), 0);
    EXPECT_EQ(Shader_Count(), 1);
    EXPECT_NE(Shader_Get(0)->compiled, nullptr);

    // The next container's full pass starts without them: they point into the old container.
    Call("shader_set", {0});
    // The reset is called through the services table, as the game data loader would reach it.
    // Shader 0 is selected at this point, so the reset must also clear the selection and unbind
    // the program, not just empty the table.
    g_GameDataServices.resets[GAMEDATA_RESET_SHADERS]();
    EXPECT_EQ(Shader_Count(), 0);
    EXPECT_EQ(Shader_Current(), nullptr);
    EXPECT_EQ(device->program, 0u);
}

TEST_F(ShaderTest, SelectingAppliesOnceAndUploadsTheEngineUniforms) {
    ASSERT_TRUE(Load({{"sh_tint", kVertex, kFragment, kAttributes}}));
    device->ClearJournal();
    // An id of -1 deselects and is not an error.
    Call("shader_set", {-1});  // nothing current: nothing to apply
    EXPECT_TRUE(device->Lines("SetProgram").empty());

    // The lowest byte is red: 0x99, 0x66 and 0x33 over 255 give 0.6, 0.4 and 0.2, and the top byte
    // gives alpha 1.
    g_ShaderLights.ambient = 0xFF336699u;
    g_ShaderLights.colour[2][0] = 0.5f;
    g_ShaderLights.enable[2] = 0.0f;  // a disabled light sends black
    g_ShaderLights.colour[3][1] = 0.25f;
    g_ShaderLights.enable[3] = 1.0f;
    g_ShaderLights.lighting = true;
    Call("shader_set", {0});
    // The lights are global, so they go back to their defaults before any check can end the test
    // early.
    g_ShaderLights = ShaderLightState{0xFFFFFFFFu, {}, {}, {}, {}, false};
    const std::string program = std::to_string(Shader_Get(0)->compiled->program);
    EXPECT_EQ(device->Lines("SetProgram "), std::vector<std::string>{"SetProgram " + program});
    // Batches put their texture on the stage of the shader's base sampler, which is 1 for this
    // program.
    EXPECT_EQ(g_BatchTextureStage, 1);
    const std::vector<std::string> uploads = Uploads();
    ASSERT_EQ(uploads.size(), 4u);  // matrices, ambient, light colours, lighting; no directions or positions
    // Only the start of the line is compared, five 4 x 4 matrices at the right location; their
    // values are left unchecked.
    EXPECT_EQ(uploads[0].rfind(Prefix("SetProgramUniformMatrix", 0, "pf_Matrices") + "4x5 ", 0), 0u);
    EXPECT_EQ(uploads[1], Prefix("SetProgramUniformF", 0, "pf_AmbientColour") + "4x1 0.6 0.4 0.2 1");
    std::string colours = Prefix("SetProgramUniformF", 0, "pf_Lights_Colour") + "4x8";
    // Light 3's green is at 3 * 4 + 1 = 13, the one value that is not zero. The 0.5 set for light
    // 2 would be at index 8 but is sent as 0, since that light is disabled.
    for (int i = 0; i < 32; ++i) colours += i == 13 ? " 0.25" : " 0";
    EXPECT_EQ(uploads[2], colours);
    EXPECT_EQ(uploads[3], Prefix("SetProgramUniformI", 0, "pf_LightingEnabled") + "1x1 1");

    device->ClearJournal();
    Call("shader_set", {0});  // already current: no apply
    EXPECT_TRUE(device->journal.empty());
    GR_Matrix_Set(kMatrixWorld, GR_Matrix_Identity());  // a matrix change reaches the current shader
    EXPECT_EQ(Uploads().size(), 1u);

    device->ClearJournal();
    Call("shader_reset");
    EXPECT_EQ(device->Lines("SetProgram "), std::vector<std::string>{"SetProgram 0"});
    // The stage has to go back to 0 together with the program, or later plain drawing would put
    // its texture on the shader's stage.
    EXPECT_EQ(g_BatchTextureStage, 0);
    // The hook still runs on a matrix change, but with no current shader it has nothing to upload
    // to.
    GR_Matrix_Set(kMatrixWorld, GR_Matrix_Identity());
    EXPECT_TRUE(Uploads().empty());
    EXPECT_FALSE(errors.Reported());
}

TEST_F(ShaderTest, UniformSettersFillElementsAsTheUniformIsShaped) {
    ASSERT_TRUE(Load({{"sh_tint", kVertex, kFragment, kAttributes}}));
    // "_u_tint" (what a translated program calls u_tint) is found before u_tint itself.
    EXPECT_EQ(Uniform(0, "u_tint") % kShaderUniformHandleSpan, 3);
    EXPECT_EQ(Uniform(0, "nothing"), -1);
    // The handles are looked up before the shader is selected: a look-up names its shader and does
    // not depend on the current one.
    const int32_t pairs = Uniform(0, "u_pairs"), count = Uniform(0, "u_count"), bones = Uniform(0, "u_bones");
    Call("shader_set", {0});
    device->ClearJournal();

    // Two values for a vec4 still go up as one whole element, the other two components filled with
    // 0.
    Call("shader_set_uniform_f", {Uniform(0, "pf_AmbientColour"), 1, 2});
    // A real is cut to an integer, not rounded: 7.9 is sent as 7.
    Call("shader_set_uniform_i", {count, 7.9});
    Call("shader_set_uniform_f_array", {pairs, Row({1, 2, 3, 4, 5})});  // three elements, cut to the uniform's two
    std::vector<double> twenty(20, 0.0);
    for (int i = 0; i < 20; ++i) twenty[static_cast<size_t>(i)] = i;
    // Twenty values hold one matrix of 16 and four left over. The remainder is dropped and not
    // padded to a second matrix, although u_bones has room for two.
    Call("shader_set_uniform_matrix_array", {bones, Row(twenty)});  // one whole matrix
    std::string matrix = Prefix("SetProgramUniformMatrix", 0, "u_bones") + "4x1";
    for (int i = 0; i < 16; ++i) matrix += " " + std::to_string(i);
    EXPECT_EQ(Uploads(), (std::vector<std::string>{
                             Prefix("SetProgramUniformF", 0, "pf_AmbientColour") + "4x1 1 2 0 0",
                             Prefix("SetProgramUniformI", 0, "u_count") + "1x1 7",
                             Prefix("SetProgramUniformF", 0, "u_pairs") + "2x2 1 2 3 4",
                             matrix,
                         }));
    EXPECT_FALSE(errors.Reported());

    device->ClearJournal();
    // Fifteen values do not fill even one matrix, which is an error, unlike the short vector above
    // that is filled with zeros.
    Call("shader_set_uniform_matrix_array", {bones, Row(std::vector<double>(15, 1.0))});
    EXPECT_TRUE(errors.Says("Illegal array count"));
    errors.Reset();
    // A handle without any value after it is refused for its argument count.
    Call("shader_set_uniform_f", {pairs});
    EXPECT_TRUE(errors.Says("shader_set_uniform_f: Illegal argument count"));
    errors.Reset();
    // A string is not converted to a number, even when it reads as one.
    Call("shader_set_uniform_i", {count, "1"});
    EXPECT_TRUE(errors.Says("Illegal argument type"));
    Call("shader_set_uniform_f", {-1, 1});  // a failed look-up's handle writes nothing
    EXPECT_TRUE(Uploads().empty());
}

// An array of floats for a 2 x 2 or 3 x 3 matrix goes up as a matrix of that
// size, row by row, a short row zero-filled.
TEST_F(ShaderTest, FloatArraysFillSmallSquareMatrices) {
    ASSERT_TRUE(Load({{"sh_tint", kVertex, kFragment, kAttributes}}));
    Call("shader_set", {0});
    struct Case {
        const char* uniform;
        std::vector<double> values;
        std::string upload;  // after the prefix
    };
    // Five values for the 2 x 2 matrix lose the last one, as the uniform is a single matrix. In
    // the shape, the first number is the side of the matrix and the second the number of matrices,
    // so 3x1 is one 3 x 3 matrix.
    for (const Case& c : {Case{"u_squash", {1, 2, 3, 4, 5}, "2x1 1 2 3 4"},
                          Case{"u_turn", {1, 2, 3, 4, 5, 6, 7, 8, 9}, "3x1 1 2 3 4 5 6 7 8 9"},
                          Case{"u_turn", {1, 2}, "3x1 1 2 0 0 0 0 0 0 0"}}) {
        device->ClearJournal();
        Call("shader_set_uniform_f_array", {Uniform(0, c.uniform), Row(c.values)});
        // The call is the float array setter, yet the upload is of the matrix kind: the declared
        // type of the uniform decides how the values are sent.
        EXPECT_EQ(Uploads(), std::vector<std::string>{Prefix("SetProgramUniformMatrix", 0, c.uniform) + c.upload})
            << c.uniform;
    }
    EXPECT_FALSE(errors.Reported());
}

TEST_F(ShaderTest, AHandleOfOneShaderCannotWriteAnotherShadersUniform) {
    ASSERT_TRUE(Load({{"sh_tint", kVertex, kFragment, kAttributes},
                      {"sh_flat", "#version 330 core\nuniform vec4 u_other_first;\nvoid main() {}\n", kOtherFragment,
                       {"in_Position"}}}));
    // Both uniforms are entry 0 of their own table. If handles were bare entry numbers they would
    // be equal, and the write below would land in u_other_first of the selected shader.
    const int32_t tintFirst = Uniform(0, "pf_Matrices");  // entry 0 of the first shader
    const int32_t flatFirst = Uniform(1, "u_other_first");  // entry 0 of the second
    EXPECT_NE(tintFirst, flatFirst);
    Call("shader_set", {1});
    device->ClearJournal();
    Call("shader_set_uniform_f", {tintFirst, 1, 0, 0, 1});
    // The foreign handle is ignored and nothing goes to the device.
    EXPECT_TRUE(Uploads().empty());
    Call("shader_set_uniform_f", {flatFirst, 1, 0, 0, 1});
    EXPECT_EQ(Uploads(), std::vector<std::string>{Prefix("SetProgramUniformF", 1, "u_other_first") + "4x1 1 0 0 1"});

    // A selection not yet applied is applied before a value is set, so the handle meets its own shader.
    Shader_Select(Shader_Get(0));
    device->ClearJournal();
    Call("shader_set_uniform_f", {Uniform(0, "u_tint"), 0.5});
    // Shader_Select only marks the shader as pending; setting the uniform makes it current first.
    // That apply sends the engine uniforms, so the value set here is the last upload and not the
    // only one.
    EXPECT_EQ(Shader_Current(), Shader_Get(0));
    EXPECT_EQ(Uploads().back(), Prefix("SetProgramUniformF", 0, "_u_tint") + "1x1 0.5");
}

TEST_F(ShaderTest, SelectingAnUnusableShaderEndsTheGameWithTheShaderReport) {
    ASSERT_TRUE(Load({{"sh_tint", kVertex, kFragment, kAttributes},
                      {"sh_mobile", nullptr, nullptr, {}},
                      {"sh_broken", "#error vertex stage\n", kFragment, {}}}));
    // A shader without sources never reaches a compiler, but its report uses the same vertex
    // shader heading, with the stored "Invalid shader" as its message.
    Call("shader_set", {1});
    EXPECT_TRUE(errors.Says("FATAL ERROR in Vertex Shader compilation\n\nShaderName: sh_mobile\n\n\nInvalid shader"))
        << errors.Report();
    // The captured report is cleared each time, so that the next check cannot be met by the
    // previous message.
    errors.Reset();
    Call("shader_set", {2});
    EXPECT_TRUE(errors.Says("FATAL ERROR in Vertex Shader compilation\n\nShaderName: sh_broken\n\n\nvertex stage"))
        << errors.Report();
    errors.Reset();
    Call("shader_set", {7});
    EXPECT_TRUE(errors.Says("Illegal shader handle"));
    // Shader 2 stays pending even though selecting it was fatal, while the id 7 is refused before
    // the selection is touched.
    EXPECT_EQ(Shader_Pending(), Shader_Get(2));  // a bad id changes nothing
}

}  // namespace
