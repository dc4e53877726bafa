// 3-D models: the text file (CR LF lines, integer slots written as reals and
// read back as integers), model files as outside input (bounded by the lines
// present, short lines filled with 0, fuzzed files), d3d_model_load's answer,
// and drawing through one recording per texture.

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "../Code/ErrorCapture.h"
#include "../Function/BuiltinByName.h"
#include "../Graphics_API/RecordingDeviceFixture.h"
#include "../IO/SaveAreaFixture.h"
#include "Files/Code/Code_Function.h"
#include "Files/Function/Function_3D.h"
#include "Files/Graphics/Draw_Colour.h"
#include "Files/Graphics/GraphicsRecorder.h"
#include "Files/Graphics/Graphics_3D.h"
#include "Files/Graphics/Graphics_3D_Model.h"
#include "Files/Graphics/Graphics_Texture.h"
#include "Files/Graphics_API/GR_Batch.h"
#include "Files/Graphics_API/GR_DeviceRecording.h"
#include "Files/Graphics_API/GR_Texture.h"
#include "Files/Graphics_API/Graphics_D3D.h"
#include "Files/Graphics_API/Graphics_Flush.h"
#include "Files/Graphics_API/Graphics_Transform.h"
#include "Files/Graphics_API/RenderStateCache.h"

namespace {

// Runs the model code against a recording device, with a save folder and a game folder on disk for
// the file tests. Models, textures, batches and the draw colour live in global state, so it is
// reset around each test.
class ModelTest : public SaveAreaTest {
protected:
    void SetUp() override {
        SaveAreaTest::SetUp();
        // The base fixture only names the save folder; creating it must succeed, so a leftover
        // folder from an earlier run stops the test here.
        ASSERT_EQ(mkdir(save.c_str(), 0777), 0);
        device = RecordingDevice_Open();
        GRTexture_ResetState();
        GR_Batch_ResetState();
        GR_Texture_ClearSlots();
        GR_3D_ResetState();
        Draw_ResetColour();
        // Cleared last, so that lines written while the device was opened and reset do not count
        // in a test.
        device->ClearJournal();
    }
    // Models, textures and vertex buffers can hold device resources, so they are released before
    // the device closes. The base fixture goes last, mirroring SetUp.
    void TearDown() override {
        Model_FreeAll();
        Code_Function_Free();
        GraphicsFlush();
        GR_Texture_FreeAll();
        GR_VertexBuffer_FreeAll();
        RecordingDevice_Close();
        Draw_ResetColour();
        SaveAreaTest::TearDown();
    }

    // Values are passed as doubles even for integer slots, and their number may be 0, as for
    // kModelEnd.
    static void Add(int32_t model, int32_t kind, std::vector<double> values) {
        Model_AddCommand(model, kind, values.data(), static_cast<int32_t>(values.size()));
    }
    // Passes the length explicitly, so NUL bytes inside the text reach the loader instead of
    // ending it.
    static int32_t Load(int32_t model, const std::string& text) {
        return Model_LoadText(model, reinterpret_cast<const uint8_t*>(text.data()), text.size()) ? 1 : 0;
    }
    static double Call(const char* name, std::vector<Val> args = {}) {
        RegisterOnce("d3d_model_create", Function_3D_Register);
        return RealByName(name, std::move(args));
    }

    // Set in SetUp and released through RecordingDevice_Close, so tests must not delete it.
    GRDeviceRecording* device = nullptr;
};

TEST_F(ModelTest, SavedLinesEndInCrLfAndIntegerSlotsComeBackAsIntegers) {
    const int32_t model = Model_Create();
    // Five values for ten slots: the saved line is padded with zeros. The colour 255 is an integer
    // slot and the alpha 0.5 a real one, yet both are written with four decimals.
    Add(model, kModelVertexColour, {1, 2, 3, 255, 0.5});
    Add(model, kModelCylinder, {0, 0, 0, 1, 1, 1, 2, 3, 1, 24});
    ASSERT_TRUE(Model_Save(model, "shape.txt"));
    // The version 100 comes first, then the command count, then a line per command: its kind and
    // ten fields, each a space and a number padded to 10 characters.
    EXPECT_EQ(ReadText(save + "/shape.txt"),
              "100\r\n2\r\n"
              "3     1.0000     2.0000     3.0000   255.0000     0.5000     0.0000     0.0000     0.0000     0.0000"
              "     0.0000\r\n"
              "11     0.0000     0.0000     0.0000     1.0000     1.0000     1.0000     2.0000     3.0000     1.0000"
              "    24.0000\r\n");

    const int32_t copy = Model_Create();
    ASSERT_TRUE(Model_Load(copy, (save + "/shape.txt").c_str()));
    const D3DModel* m = Model_Get(copy);
    ASSERT_EQ(m->count, 2);
    // The text says 255.0000, so it is the command's kind that tells the loader to store slot 3 as
    // an integer and slot 4 as a real.
    EXPECT_EQ(m->commands[0].slots[3].integer, 255);
    EXPECT_FLOAT_EQ(m->commands[0].slots[4].real, 0.5f);
    EXPECT_EQ(m->commands[1].slots[8].integer, 1);
    EXPECT_EQ(m->commands[1].slots[9].integer, 24);
    EXPECT_FLOAT_EQ(m->commands[1].slots[7].real, 3.0f);
}

TEST_F(ModelTest, ModelTextIsReadOnlyAsFarAsItGoes) {
    struct Case {
        const char* what;
        std::string text;
        int32_t loads;
        int32_t commands;
        float lastX;  // slot 0 of the last command
    };
    // The declared count is an upper limit, not a promise: a billion declared with two lines
    // present gives two commands, and -4 gives none. In the NUL case the length 14 is needed
    // because the literal would otherwise end at its first NUL, and the literal is split before
    // the 1 so that it is not read as part of the octal escape. Empty lines between breaks are
    // skipped there.
    const Case cases[] = {
        {"first line 101", "101\r\n1\r\n2 1 2 3 0 0 0 0 0 0 0\r\n", 0, 0, 0},
        {"empty", "", 0, 0, 0},
        {"only the version", "100", 1, 0, 0},
        {"last line without a break", "100\r\n1\r\n2 7 2 3 0 0 0 0 0 0 0", 1, 1, 7},
        {"more declared than present", "100\n1000000000\n2 5 0 0\n2 6 0 0\n", 1, 2, 6},
        {"negative count", "100\r\n-4\r\n2 5 0 0\r\n", 1, 0, 0},
        {"breaks of NUL, CR and LF", std::string("\0\r100\0\0" "1\n\r\n2 9", 14), 1, 1, 9},
        {"a short line fills 0", "100\r\n1\r\n6 4 5", 1, 1, 4},
        {"a field that is no number ends the line", "100\r\n1\r\n2 3 x 8\r\n", 1, 1, 3},
    };
    for (const Case& c : cases) {
        const int32_t model = Model_Create();
        // This command must be gone even when the load is refused, which is why the failing cases
        // expect a count of 0.
        Add(model, kModelVertex, {1, 1, 1});  // a load starts afresh
        EXPECT_EQ(Load(model, c.text), c.loads) << c.what;
        const D3DModel* m = Model_Get(model);
        ASSERT_EQ(m->count, c.commands) << c.what;
        if (c.commands > 0) {
            EXPECT_EQ(m->commands[c.commands - 1].slots[0].real, c.lastX) << c.what;
        }
        Model_Destroy(model);
    }
    // The short line's missing slots are 0; its normal y was given.
    const int32_t model = Model_Create();
    ASSERT_EQ(Load(model, "100\r\n1\r\n6 4 5"), 1);
    const D3DModelCommand& c = Model_Get(model)->commands[0];
    EXPECT_EQ(c.slots[1].real, 5.0f);
    for (int32_t s = 2; s < kModelSlots; ++s) EXPECT_EQ(c.slots[s].real, 0.0f) << s;
}

TEST_F(ModelTest, FuzzedModelFilesLoadAndDrawWithinTheirData) {
    // A valid file to damage: six commands of different kinds, including a begin and end pair and
    // shapes with integer slots.
    const std::string good =
        "100\r\n6\r\n0 4\r\n9 1 2 3 0 0 1 0.5 0.5 16711680 1\r\n5 4 5 6 1 1 255 0.5\r\n1\r\n"
        "11 0 0 0 8 8 8 1 1 1 24\r\n13 0 0 0 1 1 1 1 1 12\r\n";
    // The fixed seed repeats the same edits on each run, so a failing round can be reproduced.
    std::mt19937 random(12345);
    // One model serves all rounds, so each load also has to replace the commands and recordings
    // left by the round before.
    const int32_t model = Model_Create();
    for (int32_t round = 0; round < 400; ++round) {
        std::string text = good;
        const int32_t edits = 1 + static_cast<int32_t>(random() % 8);
        for (int32_t e = 0; e < edits; ++e) {
            // The position may equal the size, which is valid for inserting at the end but not for
            // erasing or overwriting, hence the checks in those two cases.
            const size_t at = random() % (text.size() + 1);
            switch (random() % 4) {
                case 0: text.insert(at, 1, static_cast<char>(random() % 256)); break;
                case 1: if (at < text.size()) text.erase(at, 1); break;
                case 2: if (at < text.size()) text[at] = static_cast<char>(random() % 256); break;
                // Up to about 4.3e15: it fits 64 bits but goes far past 32, which tests the
                // parsing of counts, kinds and integer slots.
                default: text.insert(at, std::to_string(static_cast<int64_t>(random()) * 1000003)); break;
            }
        }
        // The data ends exactly where the text does: a read past it is an error under the sanitizers.
        std::vector<uint8_t> exact(text.begin(), text.end());
        // The answer is ignored, since an edit may hit the version line and make a refusal
        // correct.
        Model_LoadText(model, exact.data(), exact.size());
        const D3DModel* m = Model_Get(model);
        int32_t lines = 0;
        for (char ch : text) lines += ch == '\n' || ch == '\r' || ch == '\0';
        // A command needs a line of its own, and the last line may lack a break, hence the 1. The
        // bound holds whatever count the damaged text declares.
        ASSERT_LE(m->count, lines + 1) << "round " << round;
        // Drawing follows even a refused load, so odd kinds and slot values are also run through
        // the recorder.
        Model_Draw(model, 0, 0, 0, -1);
    }
}

TEST_F(ModelTest, LoadAnswersOneOnlyForAModelFile) {
    WriteText(save + "/model.txt", "100\r\n1\r\n2 1 2 3\r\n");
    WriteText(game + "/bundled.txt", "100\r\n0\r\n");
    WriteText(save + "/notes.txt", "not a model\r\n");
    const double model = Call("d3d_model_create");
    struct Case {
        const char* name;
        double answer;
    };
    // The bundled file exists only in the game folder and is still found. The notes file is found
    // too, but its first line is not the version, so it answers 0 just like a missing file.
    for (const Case& c : {Case{"model.txt", 1}, Case{"bundled.txt", 1}, Case{"notes.txt", 0}, Case{"missing.txt", 0}})
        EXPECT_EQ(Call("d3d_model_load", {model, c.name}), c.answer) << c.name;
    EXPECT_GE(trace.Find("d3d_model_load - unable to find file missing.txt"), 0);
    EXPECT_EQ(Call("d3d_model_load", {"model.txt", model}), -1) << "arguments swapped";

    // d3d_model_save writes into the save area, making its folders.
    Call("d3d_model_vertex_colour", {model, 0, 0, 0, 254.6, 1});
    // The answer is -1 although the file is written, so success is judged by reading the file
    // back.
    EXPECT_EQ(Call("d3d_model_save", {model, "sub/out.txt"}), -1);
    EXPECT_NE(ReadText(save + "/sub/out.txt").find("   255.0000"), std::string::npos) << "the colour rounded";
}

TEST_F(ModelTest, EachTextureGetsOneRecordingReplayedInAtMostThreeDrawCalls) {
    const int32_t model = Model_Create();
    Add(model, kModelBegin, {GRPT_TRIANGLESTRIP});
    Add(model, kModelVertex, {0, 0, 0});
    Add(model, kModelVertexColour, {1, 0, 0, 0x00FF00, 1});
    Add(model, kModelVertex, {0, 1, 0});
    Add(model, kModelVertex, {1, 1, 0});
    Add(model, kModelEnd, {});
    Add(model, kModelBegin, {GRPT_LINESTRIP});
    Add(model, kModelVertex, {0, 0, 0});
    Add(model, kModelVertex, {0, 0, 1});
    Add(model, kModelEnd, {});
    Add(model, kModelBlock, {0, 0, 0, 1, 1, 1, 1, 1});
    const int32_t slot = GR_Texture_CreateBlank(8, 8, false);
    ASSERT_GE(slot, 0);
    Draw_SetColour(0x0000FF);
    // The last -1 repeats the first texture and must reuse its recording, which leaves two
    // recordings after three draws. The block's triangles join those of the strip, so a replay
    // needs one call for triangles and one for lines.
    for (int64_t texture : {int64_t{-1}, int64_t{slot}, int64_t{-1}}) {
        device->ClearJournal();
        Model_Draw(model, 5, 0, 0, texture);
        EXPECT_EQ(device->Lines("DrawPrimitive").size(), 2u) << texture << ": triangles and lines";
    }
    EXPECT_EQ(Model_Get(model)->recorderCount, 2);

    // A new draw colour recolours the vertices that took it; the green one keeps its colour.
    Draw_SetColour(0xFFFFFF);
    device->drawnVertices.clear();
    Model_Draw(model, 0, 0, 0, -1);
    ASSERT_FALSE(device->drawnVertices.empty());
    std::vector<uint32_t> colours;
    const std::vector<uint8_t>& bytes = device->drawnVertices[0];
    // The device keeps raw bytes, so they are copied out one vertex at a time.
    for (size_t at = 0; at + sizeof(Vertex3D) <= bytes.size(); at += sizeof(Vertex3D)) {
        Vertex3D v;
        std::memcpy(&v, bytes.data() + at, sizeof v);
        colours.push_back(v.colour);
    }
    // White at full alpha would be 0xFFFFFFFF; bit 0 is cleared to mark a vertex that follows the
    // draw colour. The strip was added first, so entries 0 and 1 are its first two vertices.
    EXPECT_EQ(colours[0], 0xFFFFFFFEu);
    EXPECT_EQ(colours[1], 0xFF01FF00u);

    // Commands added after a draw do not reach that texture's recording until the model is cleared.
    Add(model, kModelBlock, {2, 2, 2, 3, 3, 3, 1, 1});
    device->drawnVertices.clear();
    Model_Draw(model, 0, 0, 0, -1);
    EXPECT_EQ(device->drawnVertices[0].size(), bytes.size());
}

// A texture number that names nothing draws the recording untextured, and
// the device buffers a device shutdown releases are made again at the next draw.
TEST_F(ModelTest, RecordingsSurviveMadeUpTexturesAndAReleasedDevice) {
    const int32_t model = Model_Create();
    Add(model, kModelBlock, {0, 0, 0, 1, 1, 1, 1, 1});
    // One number past the textures in use, one negative and one very large; each must end in a
    // single call that sets no texture on stage 0.
    for (int64_t made : {int64_t{99999}, int64_t{-5}, int64_t{0x7FFF0000}}) {
        device->ClearJournal();
        Model_Draw(model, 0, 0, 0, made);
        EXPECT_EQ(device->Lines("SetTexture"), std::vector<std::string>{"SetTexture 0 0"}) << made;
        EXPECT_EQ(device->Lines("DrawPrimitive").size(), 1u) << made;
    }
    EXPECT_GT(device->Counts().buffers, 0);
    // Gives up the device buffers but keeps the recordings, so the draw below needs no new
    // commands.
    Model_ReleaseAllDevice();
    EXPECT_EQ(device->Counts().buffers, 0);
    device->ClearJournal();
    Model_Draw(model, 0, 0, 0, 99999);
    // The block recorded triangles alone, so a single buffer is enough to draw it again.
    EXPECT_EQ(device->Lines("CreateVertexBuffer").size(), 1u);
    EXPECT_EQ(device->Lines("DrawPrimitive").size(), 1u);
}

}  // namespace
