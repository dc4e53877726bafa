// Vertex formats through their built-ins: offsets, strides, declarations and
// usage indices, the element limit, the error texts, and ids reused.

#include <cstring>
#include <string>
#include <vector>

#include "../Code/ErrorCapture.h"
#include "Files/Code/Code_Function.h"
#include "Files/Graphics_API/VertexFormat.h"
#include "Platform/MemoryManager.h"
#include "RecordingDeviceFixture.h"

namespace {

// Each test drives the built-ins the way a script would, by name through Call, and then looks at
// the outcome from three sides: the stored VertexFormat, the declaration line the recording device
// wrote down, and the error text kept in `errors`.
class VertexFormatTest : public RecordingDeviceTest {
protected:
    void SetUp() override {
        RecordingDeviceTest::SetUp();
        // Call finds its handlers by name, so the built-ins have to be registered before a test
        // body runs.
        Function_VertexFormat_Register();
    }
    // Formats are dropped first, while the base fixture is still up, because an ended format holds
    // a declaration made through the recording device; the base is torn down last.
    void TearDown() override {
        VertexFormat_Reset();
        Code_Function_Free();
        RecordingDeviceTest::TearDown();
    }

    // Resolves the name to an id, fetches that id's handler and runs it with the arguments as a
    // contiguous array; an empty list gives a count of 0. The result is read as a real, so a
    // format id comes back as a double and has to be cast before VertexFormat_Get.
    double Call(const char* name, std::vector<ScriptValue> args = {}) {
        int32_t id = -1;
        EXPECT_TRUE(Code_Function_FindId(name, &id)) << name;
        BuiltinFunctionHandler handler = nullptr;
        Code_Function_Get(id, nullptr, &handler, nullptr, nullptr);
        ScriptValue result = ScriptValue_Undefined();
        handler(&result, nullptr, nullptr, static_cast<int32_t>(args.size()), args.data());
        return result.real;
    }

    // Collects what the built-ins report. Tests that expect several errors reset it between calls,
    // so that a match can't come from an earlier one.
    ErrorCapture errors;
};

TEST_F(VertexFormatTest, PositionColourTextureGivesTheDeclarationAndStride) {
    Call("vertex_format_begin");
    Call("vertex_format_add_position_3d");
    Call("vertex_format_add_colour");
    Call("vertex_format_add_textcoord");
    const double id = Call("vertex_format_end");
    EXPECT_FALSE(errors.Reported());
    // Ids start at 0x1000000, not 0; a double holds this value exactly, so comparing for equality
    // is sound.
    EXPECT_EQ(id, 0x1000000);
    const VertexFormat* format = VertexFormat_Get(0x1000000);
    ASSERT_NE(format, nullptr);
    ASSERT_EQ(format->elementCount, 3);
    // Each offset is the sum of the sizes before it: three position floats take 12 bytes, the
    // colour 4 and the two texture floats 8, so the elements lie at 0, 12 and 16 and the stride is
    // 12 + 4 + 8 = 24.
    EXPECT_EQ(format->elements[0].offset, 0);
    EXPECT_EQ(format->elements[1].offset, 12);
    EXPECT_EQ(format->elements[2].offset, 16);
    EXPECT_EQ(format->stride, 24);
    // Three elements set the three low bits; the test of the element limit fills all 32.
    EXPECT_EQ(format->usageMask, 7u);
    // FLOAT3 POSITION at 0, D3DCOLOR COLOR at 12, FLOAT2 TEXCOORD index 0 at 16.
    EXPECT_EQ(device->Lines("CreateVertexDeclaration"),
              std::vector<std::string>{"CreateVertexDeclaration {0 2 0 0} {12 4 10 0} {16 1 5 0}"});
    EXPECT_NE(format->declaration, 0u);
}

// The usage index counts earlier elements of the same usage, not the element's place: the three
// texture coordinates are elements 1 to 3 but get indices 0, 1 and 2.
TEST_F(VertexFormatTest, RepeatedUsagesCountTheirIndex) {
    Call("vertex_format_begin");
    Call("vertex_format_add_position");
    Call("vertex_format_add_textcoord");
    Call("vertex_format_add_textcoord");
    Call("vertex_format_add_custom", {ScriptValue_Real(4), ScriptValue_Real(4)});  // a third coordinate, 4 floats
    Call("vertex_format_add_custom", {ScriptValue_Real(6), ScriptValue_Real(6)});  // blend indices: as blend weight
    const VertexFormat* format = VertexFormat_Get(static_cast<int32_t>(Call("vertex_format_end")));
    ASSERT_NE(format, nullptr);
    GRVertexElement elements[8];
    // Five elements and the closing entry, whose stream 0xFF marks the end of a declaration, make
    // six; the caller's array needs room for that extra one.
    ASSERT_EQ(VertexFormat_DeclarationElements(format, elements), 6);
    EXPECT_EQ(elements[1].usageIndex, 0);
    EXPECT_EQ(elements[2].usageIndex, 1);
    EXPECT_EQ(elements[3].usageIndex, 2);
    EXPECT_EQ(elements[3].type, GRDECLTYPE_FLOAT4);
    // The plain position has two floats here, so 8 + 8 + 8 bytes lie before the four-float
    // coordinate. It adds 16 and the four single bytes add 4, which gives the stride of 44.
    EXPECT_EQ(elements[3].offset, 24);
    EXPECT_EQ(elements[4].usage, GRDECLUSAGE_BLENDWEIGHT);
    EXPECT_EQ(elements[4].type, GRDECLTYPE_UBYTE4);
    EXPECT_EQ(elements[5].stream, 0xFF);
    EXPECT_EQ(format->stride, 44);
}

// The limit is 32 elements, and reaching it is no error; only the call after it reports. The
// refused colour leaves no trace in the stride, which stays 32 normals of 12 bytes, 384, and the
// format can still be ended.
TEST_F(VertexFormatTest, The33rdElementIsRefused) {
    Call("vertex_format_begin");
    for (int i = 0; i < 32; ++i) Call("vertex_format_add_normal");
    EXPECT_FALSE(errors.Reported());
    Call("vertex_format_add_colour");
    EXPECT_TRUE(errors.Says("vertex_format_add_colour(): Too many elements"));
    const VertexFormat* format = VertexFormat_Get(static_cast<int32_t>(Call("vertex_format_end")));
    ASSERT_NE(format, nullptr);
    EXPECT_EQ(format->elementCount, 32);
    EXPECT_EQ(format->stride, 32 * 12);
    // Every bit is set although all the elements share one usage, so the mask follows the number
    // of elements, not the different usages.
    EXPECT_EQ(format->usageMask, 0xFFFFFFFFu);
}

TEST_F(VertexFormatTest, ErrorsAnswerMinusOneAndLeaveTheStateAsItWas) {
    struct Case {
        const char* name;
        std::vector<ScriptValue> args;
        const char* report;
    };
    // Before any begin: the end and add calls are refused for lack of an open format, while a
    // wrong argument count gets its own message even then.
    const Case outside[] = {
        {"vertex_format_end", {}, "vertex_format_end(): Can't end format, you haven't started one yet."},
        {"vertex_format_add_position", {}, "vertex_format_add_position(): haven't started a new format."},
        {"vertex_format_add_custom", {ScriptValue_Real(1), ScriptValue_Real(1)},
         "vertex_format_add_custom(): haven't started a new format."},
        {"vertex_format_add_custom", {ScriptValue_Real(1)}, "vertex_format_add_custom(): Illegal argument count"},
        {"vertex_format_begin", {ScriptValue_Real(1)}, "vertex_format_begin(): Illegal argument count"},
    };
    for (const Case& c : outside) {
        errors.Reset();
        EXPECT_EQ(Call(c.name, c.args), -1.0) << c.name;
        EXPECT_TRUE(errors.Says(c.report)) << errors.Report();
    }
    Call("vertex_format_begin");
    // With a format open: a second begin is refused, and a custom element is turned down for its
    // type (7) or its usage (15) separately, each with the other argument valid.
    const Case inside[] = {
        {"vertex_format_begin", {}, "vertex_format_begin(): Can't start a new format, still creating another one."},
        {"vertex_format_add_custom", {ScriptValue_Real(7), ScriptValue_Real(1)}, "vertex_format_add_custom(): illegal types"},
        {"vertex_format_add_custom", {ScriptValue_Real(1), ScriptValue_Real(15)}, "vertex_format_add_custom(): illegal usage"},
        {"vertex_format_add_normal", {ScriptValue_Real(1)}, "vertex_format_add_normal(): Illegal argument count"},
    };
    for (const Case& c : inside) {
        errors.Reset();
        EXPECT_EQ(Call(c.name, c.args), -1.0) << c.name;
        EXPECT_TRUE(errors.Says(c.report)) << errors.Report();
    }
    // Clears the last expected error, so that the final check speaks only for the good calls. The
    // one element left shows that none of the refused calls added anything or closed the open
    // format.
    errors.Reset();
    Call("vertex_format_add_position");
    const VertexFormat* format = VertexFormat_Get(static_cast<int32_t>(Call("vertex_format_end")));
    ASSERT_NE(format, nullptr);
    EXPECT_EQ(format->elementCount, 1);  // only the good element
    EXPECT_FALSE(errors.Reported());
}

// Deleting the first of two formats frees its id, and the next format to end takes that id instead
// of 0x1000002.
TEST_F(VertexFormatTest, ADeletedFormatsIdIsReused) {
    Call("vertex_format_begin");
    Call("vertex_format_add_position");
    const double first = Call("vertex_format_end");
    Call("vertex_format_begin");
    Call("vertex_format_add_colour");
    const double second = Call("vertex_format_end");
    EXPECT_EQ(second, 0x1000001);
    Call("vertex_format_delete", {ScriptValue_Real(first)});
    EXPECT_EQ(VertexFormat_Get(0x1000000), nullptr);
    // Exactly one release: the deleted format's declaration goes, the other format's stays.
    EXPECT_EQ(device->Lines("ReleaseVertexDeclaration").size(), 1u);
    Call("vertex_format_delete", {ScriptValue_Real(12345)});  // no such format: nothing
    Call("vertex_format_begin");
    Call("vertex_format_add_normal");
    EXPECT_EQ(Call("vertex_format_end"), 0x1000000);
    // The neighbour is still the colour format, so neither the delete nor the reuse moved it.
    EXPECT_EQ(VertexFormat_Get(0x1000001)->elements[0].type, kVertexColour);
    EXPECT_EQ(VertexFormat_Get(0x1000002), nullptr);
    // A bare number without the 0x1000000 base is no format id.
    EXPECT_EQ(VertexFormat_Get(2), nullptr);
}

// Works on a local format without begin and end, so no declaration is involved. Swapping reverses
// each 32-bit float and the colour word, and leaves UBYTE4 elements as they are.
TEST_F(VertexFormatTest, ByteSwapTurnsEveryWideComponentAndWraps) {
    VertexFormat format{};
    VertexFormat_AddElement(&format, kVertexFloat2, kUsagePosition, 1);
    VertexFormat_AddElement(&format, kVertexColour, kUsageColour, 2);
    VertexFormat_AddElement(&format, kVertexUByte4, kUsageBlendIndices, 4);
    ASSERT_EQ(format.stride, 16);
    // One vertex from offset 8 of a 16-byte buffer: its colour wraps to the start.
    uint8_t ring[16];
    for (int i = 0; i < 16; ++i) ring[i] = static_cast<uint8_t>(i);
    // The floats at 8 and 12 become 11 10 9 8 and 15 14 13 12. The colour would start at 16, the
    // end of the buffer, so it is taken from 0 and becomes 3 2 1 0; the single bytes at 4 to 7
    // keep their order.
    VertexFormat_ByteSwapVertices(&format, ring, 1, 8, 16, true);
    const uint8_t expected[16] = {3, 2, 1, 0, 4, 5, 6, 7, 11, 10, 9, 8, 15, 14, 13, 12};
    EXPECT_EQ(std::memcmp(ring, expected, sizeof expected), 0);
    uint8_t plain[32];
    for (int i = 0; i < 32; ++i) plain[i] = static_cast<uint8_t>(i);
    // Five vertices would need 80 bytes, but without wrapping the work ends at the 32 given: 32 /
    // 16 = 2.
    VertexFormat_ByteSwapVertices(&format, plain, 5, 0, 32, false);  // only two vertices fit
    EXPECT_EQ(plain[0], 3);
    EXPECT_EQ(plain[8], 11);   // the colour is one 32-bit word
    EXPECT_EQ(plain[12], 12);  // single bytes stay
    // The first float of the second vertex, bytes 16 to 19, is reversed too.
    EXPECT_EQ(plain[16], 19);
    EXPECT_EQ(plain[31], 31);
    // The format is a local that VertexFormat_Get never knew, so its element array is freed by
    // hand.
    MemoryManager_Free(format.elements);
}

}  // namespace
