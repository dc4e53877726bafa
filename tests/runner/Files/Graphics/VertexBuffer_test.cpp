// Script vertex buffers through their built-ins on the recording device: the
// range-checking writers' element rules and reports, growth, submitting and
// freezing, buffers made from binary buffers, and the fast writers, which
// skip the element checks but never write outside the block or into a
// buffer that cannot be written.

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "../Code/ErrorCapture.h"
#include "../Function/BuiltinByName.h"
#include "Draw3DRecording.h"
#include "Files/Buffer/Buffer_Table.h"
#include "Files/Buffer/Function_Buffer.h"
#include "Files/Buffer/Buffer_Vertex.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Code/Code_Function.h"
#include "Files/Graphics/VertexBuffer.h"
#include "Files/Graphics_API/VertexFormat.h"

namespace {

// Runs the script built-ins by name against real vertex buffers and checks the results through
// return values, captured error reports, the buffer's own fields and the journal of the recording
// device. The usual path is to build a format, create a buffer, begin it with that format, write
// elements until vertices are complete, end it, and then submit or freeze it. Ids travel as
// doubles, as scripts see them, and are cast to int32_t to reach the VertexBuffer behind them.
// Formats, buffers and the bound writer set live outside the fixture, so it registers the
// built-ins before a test and clears the tables after it.
class VertexBufferTest : public Draw3DRecordingTest {
protected:
    void SetUp() override {
        Draw3DRecordingTest::SetUp();
        Function_VertexFormat_Register();
        Function_VertexBuffer_Register();
    }
    // Buffers hold a pointer to their format, so they are freed before the formats are reset. The
    // lookup through which the buffer family reaches vertex buffers is cleared as well, so that it
    // does not outlive them. The base fixture goes last, the reverse of SetUp.
    void TearDown() override {
        VertexBuffer_FreeAll();
        VertexFormat_Reset();
        Buffer_SetVertexLookup(nullptr);
        Code_Function_Free();
        Draw3DRecordingTest::TearDown();
    }

    // The result comes back as a double, so a handle can be passed straight on as the first
    // argument of the next call, and a refusal shows as -1 where the built-in returns an id.
    static double Call(const char* name, std::vector<Val> args = {}) { return RealByName(name, std::move(args)); }
    // A format of the elements named by their add built-ins.
    double Format(std::initializer_list<const char*> adds) {
        Call("vertex_format_begin");
        // The order of the names is the byte layout of the vertex: position 3-D then colour puts
        // the position at bytes 0 to 11 and the colour at 12 to 15.
        for (const char* add : adds) Call(add);
        return Call("vertex_format_end");
    }
    // A vertex of position 3-D and colour with the range-checking writers.
    void PositionColour(double buffer, float x) {
        Call("vertex_position_3d", {buffer, x, 0, 0});
        Call("vertex_colour", {buffer, 0xFFFFFF, 1});
    }

    // Keeps what was reported until Reset, so a case has to reset it before the call under test or
    // it would see an earlier case's report.
    ErrorCapture errors;
};

// The requested size is in bytes. Small, negative and NaN sizes are raised to 256, a fraction is
// cut off (1000.9 gives 1000), and a size too large to allocate returns -1 with a report instead
// of an id.
TEST_F(VertexBufferTest, CreatedSizesHaveAFloorAndALimit) {
    struct Case {
        double size;
        double capacity;  // -1: refused with the report
    };
    for (const Case& c : {Case{10, 256}, Case{-5, 256}, Case{1000.9, 1000}, Case{1e12, -1}, Case{std::nan(""), 256}}) {
        errors.Reset();
        const double id = Call("vertex_create_buffer_ext", {c.size});
        if (c.capacity < 0) {
            EXPECT_EQ(id, -1) << c.size;
            EXPECT_TRUE(errors.Says("vertex_create_buffer_ext: could not create vertex buffer")) << c.size;
            continue;
        }
        EXPECT_FALSE(errors.Reported()) << c.size;
        EXPECT_EQ(Call("vertex_get_buffer_size", {id}), c.capacity) << c.size;
    }
    // Without a size argument the block has 32768 bytes, the figure the growth test below counts
    // on.
    EXPECT_EQ(Call("vertex_get_buffer_size", {Call("vertex_create_buffer")}), 32768);
    errors.Reset();
    // An unknown id gives -1 rather than 0, so it cannot be mistaken for the size of an empty
    // block.
    EXPECT_EQ(Call("vertex_get_buffer_size", {77}), -1);
    EXPECT_TRUE(errors.Says("Vertex Buffer index is out of range"));
}

// The checked writers match a write to a free element of the same type in the format, not to the
// next element in order. A vertex is counted once its elements are all filled; a refused write
// leaves the count as it was.
TEST_F(VertexBufferTest, CheckedWritersTakeEachElementOncePerVertexInAnyOrder) {
    const double format = Format({"vertex_format_add_position_3d", "vertex_format_add_colour"});
    struct Case {
        const char* what;
        std::vector<const char*> writes;
        const char* report;  // null: none
        double vertices;
    };
    // In the last row vertex_float3 fills the position and vertex_argb the colour, because a
    // writer is matched by the type it stores and not by its name. In the second row the repeated
    // colour finds no free colour element, so the vertex stays incomplete and the count stays 0.
    const Case cases[] = {
        {"colour first", {"vertex_colour", "vertex_position_3d"}, nullptr, 1},
        {"colour twice", {"vertex_colour", "vertex_colour"},
         "VERTEX BUILDER: element already written, must write the whole vertex first\n\n", 0},
        {"no texture coordinate", {"vertex_texcoord"}, "VERTEX BUILDER: Vertex format does not contain selected type.\n\n", 0},
        {"a float3 is the position", {"vertex_float3", "vertex_argb"}, nullptr, 1},
    };
    for (const Case& c : cases) {
        // A new buffer for each row, since a row that is refused can leave a half-written vertex
        // behind, which would change what the next row is allowed to write.
        const double buffer = Call("vertex_create_buffer");
        Call("vertex_begin", {buffer, format});
        errors.Reset();
        for (const char* w : c.writes) {
            const std::string name = w;
            if (name == "vertex_colour") Call(w, {buffer, 0xFF, 1});
            else if (name == "vertex_texcoord") Call(w, {buffer, 0, 0});
            else if (name == "vertex_argb") Call(w, {buffer, 4278255360.0});
            else Call(w, {buffer, 1, 2, 3});
        }
        if (c.report != nullptr) EXPECT_TRUE(errors.Says(c.report)) << c.what << ": " << errors.Report();
        else EXPECT_FALSE(errors.Reported()) << c.what << ": " << errors.Report();
        EXPECT_EQ(Call("vertex_get_number", {buffer}), c.vertices) << c.what;
    }
    // A vertex only partly written cannot end.
    const double buffer = Call("vertex_create_buffer");
    Call("vertex_begin", {buffer, format});
    Call("vertex_position_3d", {buffer, 1, 2, 3});
    errors.Reset();
    // Only 12 of the vertex's 16 bytes are written, as the colour is still due, so the end is
    // refused.
    Call("vertex_end", {buffer});
    EXPECT_TRUE(errors.Says("vertex_end: Must finish writing vertex before end."));
}

// Writes of one type go to that type's elements from first to last, even when another element is
// written in between or afterwards. Here the position comes last in time but is stored first.
TEST_F(VertexBufferTest, TwoElementsOfOneKindFillInElementOrder) {
    const double format =
        Format({"vertex_format_add_position", "vertex_format_add_textcoord", "vertex_format_add_textcoord"});
    const double buffer = Call("vertex_create_buffer");
    Call("vertex_begin", {buffer, format});
    Call("vertex_texcoord", {buffer, 0.25, 0.5});
    Call("vertex_texcoord", {buffer, 0.75, 1});
    Call("vertex_position", {buffer, 3, 4});
    Call("vertex_end", {buffer});
    const VertexBuffer* b = VertexBuffer_Get(static_cast<int32_t>(buffer));
    // Two floats each for the position and the two texture coordinates: 24 bytes, exactly one
    // vertex.
    float values[6];
    std::memcpy(values, b->data, sizeof values);
    EXPECT_EQ(std::vector<float>(values, values + 6), (std::vector<float>{3, 4, 0.25f, 0.5f, 0.75f, 1}));
}

// 32768 bytes hold 1170 vertices of 28 bytes (32760), so vertex 1171 is the first that does not
// fit. The new capacity is 32768 + 16384 + 28 = 49180, and the 1200 vertices need only 33600 of
// it, so the block grows once.
TEST_F(VertexBufferTest, ABlockGrowsByHalfPlusOneVertexAtTheStartOfTheVertexThatNeedsIt) {
    // 28 bytes: position 3-D, colour, three floats.
    const double format = Format({"vertex_format_add_position_3d", "vertex_format_add_colour", "vertex_format_add_normal"});
    const double buffer = Call("vertex_create_buffer");
    Call("vertex_begin", {buffer, format});
    std::vector<int32_t> grewAt;
    double capacity = Call("vertex_get_buffer_size", {buffer});
    for (int32_t vertex = 1; vertex <= 1200; ++vertex) {
        Call("vertex_position_3d", {buffer, 0, 0, 0});
        // The size is read right after the vertex's first element, so a growth is booked to the
        // vertex whose start caused it.
        const double now = Call("vertex_get_buffer_size", {buffer});
        if (now != capacity) grewAt.push_back(vertex);
        capacity = now;
        Call("vertex_colour", {buffer, 0, 1});
        Call("vertex_normal", {buffer, 0, 0, 1});
    }
    EXPECT_EQ(grewAt, std::vector<int32_t>{1171});
    EXPECT_EQ(capacity, 49180);
    EXPECT_EQ(Call("vertex_get_number", {buffer}), 1200);
    EXPECT_FALSE(errors.Reported()) << errors.Report();
}

TEST_F(VertexBufferTest, SubmitAndFreezeReportMisuse) {
    const double format = Format({"vertex_format_add_position_3d", "vertex_format_add_colour"});
    const double ended = Call("vertex_create_buffer");
    Call("vertex_begin", {ended, format});
    PositionColour(ended, 1);
    Call("vertex_end", {ended});
    // Begun and left open on purpose: the submit and freeze rows below need a buffer that exists
    // but is still being built.
    const double open = Call("vertex_create_buffer");
    Call("vertex_begin", {open, format});
    struct Case {
        const char* what;
        const char* name;
        std::vector<double> args;
        const char* report;
    };
    const Case cases[] = {
        {"type 6", "vertex_submit", {ended, 6, -1}, "vertex_submit: Primitive type error."},
        {"not ended", "vertex_submit", {open, 4, -1}, "vertex_submit: Must finish with vertex_end() before submitting."},
        {"unknown", "vertex_submit", {99, 4, -1}, "vertex_submit: Illegal vertex buffer specified."},
        {"two arguments", "vertex_submit", {ended, 4}, "vertex_submit: Illegal argument count"},
        {"still building", "vertex_freeze", {open}, "vertex_freeze: must end the vertex builder first"},
        {"unknown", "vertex_freeze", {-1}, "vertex_freeze: Illegal vertex buffer specified."},
        {"unknown", "vertex_begin", {42, format}, "vertex_begin: Illegal vertex buffer specified."},
        {"no such format", "vertex_begin", {ended, 5}, "vertex_create_buffer: Illegal vertex format specified"},
        {"unknown", "vertex_delete_buffer", {42}, "vertex_delete_buffer: Invalid vertex buffer specified"},
        {"unknown", "vertex_get_number", {42}, "vertex_get_number: specified vertex buffer doesn't exists"},
    };
    for (const Case& c : cases) {
        errors.Reset();
        // The table holds plain doubles, and the iterator pair turns each of them into a Val.
        Call(c.name, std::vector<Val>(c.args.begin(), c.args.end()));
        EXPECT_TRUE(errors.Says(c.report)) << c.name << ", " << c.what << ": " << errors.Report();
    }
    errors.Reset();
    // A string does not fit the table of doubles, so the wrong argument type is tried on its own.
    Call("vertex_submit", {ended, 4, "tex"});
    EXPECT_TRUE(errors.Says("vertex_submit: Illegal argument type"));

    // Frozen: drawn and counted, but not begun or frozen again.
    errors.Reset();
    // That this succeeds also shows that the refused calls above, among them a vertex_begin with
    // an unknown format, left the buffer ended with its one vertex.
    Call("vertex_freeze", {ended});
    EXPECT_FALSE(errors.Reported()) << errors.Report();
    EXPECT_TRUE(VertexBuffer_Get(static_cast<int32_t>(ended))->frozen);
    EXPECT_EQ(Call("vertex_get_number", {ended}), 1);
    // Beginning would need the block in memory, which freezing has given up, so a frozen buffer is
    // refused with the same report as an unknown id.
    Call("vertex_begin", {ended, format});
    EXPECT_TRUE(errors.Says("vertex_begin: Illegal vertex buffer specified."));
    errors.Reset();
    Call("vertex_freeze", {ended});
    EXPECT_TRUE(errors.Says("vertex_freeze: Illegal vertex buffer specified."));
}

// Freezing moves the vertices to a buffer on the device and drops the block in memory. The two
// buffers get the same six vertices, only the second is frozen, and the bytes that reach the
// device must be equal.
TEST_F(VertexBufferTest, FrozenAndUnfrozenBuffersDrawTheSameVertices) {
    const double format = Format({"vertex_format_add_position_3d", "vertex_format_add_colour"});
    double buffers[2];
    for (double& buffer : buffers) {
        buffer = Call("vertex_create_buffer");
        Call("vertex_begin", {buffer, format});
        for (int32_t i = 0; i < 6; ++i) PositionColour(buffer, static_cast<float>(i));
        Call("vertex_end", {buffer});
    }
    Call("vertex_freeze", {buffers[1]});
    // Code that reads the data pointer therefore has to cope with null once a buffer is frozen.
    EXPECT_EQ(VertexBuffer_Get(static_cast<int32_t>(buffers[1]))->data, nullptr) << "the block is freed";
    std::vector<std::vector<uint8_t>> drawn;
    for (double buffer : buffers) {
        Call("vertex_submit", {buffer, GRPT_TRIANGLELIST, -1});
        // Submitted vertices may wait in an open batch, so without the flush the device might not
        // have drawn anything yet.
        GraphicsFlush();
        ASSERT_EQ(device->drawnVertices.size(), 1u);
        drawn.push_back(device->drawnVertices[0]);
        device->drawnVertices.clear();
    }
    // Six vertices of 16 bytes, 12 for the position and 4 for the colour. Without this check two
    // equally empty draws would pass the comparison below.
    EXPECT_EQ(drawn[0].size(), 6u * 16u);
    EXPECT_EQ(drawn[0], drawn[1]);

    // A texture number that names no slot or entry draws untextured, frozen or not.
    for (double buffer : buffers) {
        // Clears the journal so that the single SetTexture line expected below can only come from
        // this submit.
        device->ClearJournal();
        Call("vertex_submit", {buffer, GRPT_TRIANGLELIST, 123456789});
        GraphicsFlush();
        EXPECT_EQ(device->Lines("SetTexture"), std::vector<std::string>{"SetTexture 0 0"}) << buffer;
        device->drawnVertices.clear();
    }

    // Once the device buffers are released a frozen buffer draws nothing.
    VertexBuffer_ReleaseAllDevice();
    device->ClearJournal();
    // The frozen buffer has neither its block nor a device buffer now, so the submit must skip the
    // draw. The vertex count is kept apart from both and still reads 6.
    Call("vertex_submit", {buffers[1], GRPT_TRIANGLELIST, -1});
    GraphicsFlush();
    EXPECT_TRUE(device->Lines("DrawPrimitive").empty());
    EXPECT_EQ(Call("vertex_get_number", {buffers[1]}), 6);
}

// The plain built-in takes as many whole vertices as the source holds. The _ext one takes an
// offset in bytes and a count in vertices, and refuses a range the source cannot supply instead of
// shortening it. A wrap buffer may run over its end, but not for more bytes than it has.
TEST_F(VertexBufferTest, BuffersMadeFromBinaryBuffersTakeOnlyWhatTheSourceHolds) {
    const double format = Format({"vertex_format_add_position_3d"});  // 12 bytes
    const int32_t grow = Buffer_Create(100, eBuffer_Grow, 1);
    IBuffer* source = Buffer_Get(grow);
    ASSERT_NE(source, nullptr);
    // Each byte holds its own offset, so the first byte of a copy tells where the copy began.
    for (int32_t i = 0; i < 100; ++i) source->m_pData[i] = static_cast<uint8_t>(i);
    const double made = Call("vertex_create_buffer_from_buffer", {static_cast<double>(grow), format});
    // The 100 source bytes give 8 vertices of 12 bytes with 4 bytes left over. The 96 bytes used
    // are below the floor, so the block still has 256.
    EXPECT_EQ(Call("vertex_get_buffer_size", {made}), 256);
    EXPECT_EQ(Call("vertex_get_number", {made}), 8);

    const int32_t wrap = Buffer_Create(24, eBuffer_Wrap, 1);
    for (int32_t i = 0; i < 24; ++i) Buffer_Get(wrap)->m_pData[i] = static_cast<uint8_t>(100 + i);
    struct Case {
        const char* what;
        int32_t buffer;
        double offset, count;
        // Zero can mark a refusal because no accepted row starts at a source byte of value 0: the
        // grow rows start at offsets 40 and 4, and the wrap buffer's bytes start at 100.
        uint8_t firstByte;  // 0: refused
    };
    // The first two rows both end exactly at byte 100 (40 + 5 * 12 and 4 + 8 * 12), the last range
    // allowed, while 50 + 60 is 110 and refused. A count of 4e9 comes to 48e9 bytes, which no
    // 32-bit product can hold. The last row wants 36 bytes from a wrap of 24.
    const Case cases[] = {
        {"inside", grow, 40, 5, 40},
        {"to the end", grow, 4, 8, 4},
        {"past the end", grow, 50, 5, 0},
        {"negative offset", grow, -4, 1, 0},
        {"negative count", grow, 0, -1, 0},
        {"count that overflows", grow, 0, 4e9, 0},
        {"wrapping round", wrap, 20, 2, 120},
        {"more than a wrap holds", wrap, 0, 3, 0},
    };
    for (const Case& c : cases) {
        errors.Reset();
        const double id = Call("vertex_create_buffer_from_buffer_ext", {static_cast<double>(c.buffer), format, c.offset, c.count});
        if (c.firstByte == 0) {
            EXPECT_EQ(id, -1) << c.what;
            EXPECT_TRUE(errors.Says("vertex_create_buffer_from_buffer_ext: could not create vertex buffer")) << c.what;
            continue;
        }
        EXPECT_FALSE(errors.Reported()) << c.what << ": " << errors.Report();
        const VertexBuffer* b = VertexBuffer_Get(static_cast<int32_t>(id));
        ASSERT_NE(b, nullptr) << c.what;
        EXPECT_EQ(b->data[0], c.firstByte) << c.what;
        EXPECT_EQ(b->vertexCount, static_cast<int32_t>(c.count)) << c.what;
        // The block is exactly as long as the range, with no floor of 256 here: five vertices give
        // 60 bytes.
        EXPECT_EQ(b->capacity, static_cast<uint32_t>(c.count) * 12) << c.what;
    }
    // The wrapped copy goes on from the source's start.
    const VertexBuffer* wrapped = VertexBuffer_Get(static_cast<int32_t>(
        Call("vertex_create_buffer_from_buffer_ext", {static_cast<double>(wrap), format, 20, 2})));
    ASSERT_NE(wrapped, nullptr);
    // Offset 20 leaves four bytes before the end at 24, so byte 4 of the copy is source byte 0,
    // whose value is 100.
    EXPECT_EQ(wrapped->data[4], 100);
    Buffer_Delete(grow);
    Buffer_Delete(wrap);
}

// Binding the other set changes what the same built-in names do. The fast writers drop the reports
// but still have to check the id, that the buffer was begun, that it is not frozen, and that there
// is room for the bytes.
TEST_F(VertexBufferTest, FastWritersWriteInOrderAndLeaveUnwritableBuffersAlone) {
    VertexBuffer_BindHandlers(false);
    Call("vertex_format_begin");
    Call("vertex_format_add_custom", {kVertexUByte4, kUsageColour});
    const double bytes = Call("vertex_format_end");
    const double buffer = Call("vertex_create_buffer");
    Call("vertex_begin", {buffer, bytes});
    // Each argument is cut to its low eight bits, so 256 is stored as 0 and not held at 255.
    Call("vertex_ubyte4", {buffer, 255, 0, 256, 1});
    const VertexBuffer* b = VertexBuffer_Get(static_cast<int32_t>(buffer));
    EXPECT_EQ(std::vector<uint8_t>(b->data, b->data + 4), (std::vector<uint8_t>{0xFF, 0x00, 0x00, 0x01}));
    EXPECT_EQ(b->vertexCount, 1);

    // Misuse writes nothing anywhere: unknown ids, a buffer never begun, a frozen one.
    const double unbegun = Call("vertex_create_buffer");
    const double frozen = Call("vertex_create_buffer");
    Call("vertex_begin", {frozen, bytes});
    Call("vertex_ubyte4", {frozen, 1, 2, 3, 4});
    Call("vertex_end", {frozen});
    Call("vertex_freeze", {frozen});
    ASSERT_TRUE(VertexBuffer_Get(static_cast<int32_t>(frozen))->frozen);
    // Nothing resets the capture again before the check that the fast set reports nothing, so that
    // check covers the misuse calls and the wide writes together.
    errors.Reset();
    // 1e12 and NaN have no int32_t value, so they must be turned away before they are used as an
    // index. The last two ids exist but cannot be written: one has no format yet, the other no
    // block.
    for (double id : {-1.0, 5000.0, 1e12, std::nan(""), unbegun, frozen}) {
        for (const char* name : {"vertex_position", "vertex_position_3d", "vertex_colour", "vertex_argb",
                                 "vertex_texcoord", "vertex_normal", "vertex_float1", "vertex_float2", "vertex_float3",
                                 "vertex_float4", "vertex_ubyte4"})
            Call(name, {id, 1, 2, 3, 4});
        // Submit and freeze stay silent too while the fast set is bound, although they report
        // these ids under the checking set.
        Call("vertex_submit", {id, 4, -1});
        Call("vertex_freeze", {id});
    }
    EXPECT_EQ(VertexBuffer_Get(static_cast<int32_t>(unbegun))->writeOffset, 0u);
    EXPECT_EQ(VertexBuffer_Get(static_cast<int32_t>(frozen))->data, nullptr);

    // Elements out of the format's order and a vertex far past the block still stay inside it.
    const double wide = Call("vertex_create_buffer_ext", {256});
    Call("vertex_begin", {wide, bytes});
    // A write advances by the 4 bytes of the format's element while storing 16, so writes overlap
    // and each one counts as a vertex.
    for (int32_t i = 0; i < 5000; ++i) Call("vertex_float4", {wide, 1, 2, 3, 4});  // 16 bytes into 4-byte elements
    const VertexBuffer* w = VertexBuffer_Get(static_cast<int32_t>(wide));
    EXPECT_EQ(w->vertexCount, 5000);
    // After 5000 writes the offset stands at 20000, but the last write began at 19996 and reached
    // 20012, which is 12 bytes further. Room checked only for the 4-byte element would let it run
    // over the end.
    EXPECT_LE(w->writeOffset + 12, w->capacity) << "room for the last 16 bytes written";
    EXPECT_FALSE(errors.Reported()) << "the fast set reports nothing";

    // Back to the range-checking set: the same misuse is reported.
    VertexBuffer_BindHandlers(true);
    Call("vertex_float4", {unbegun, 1, 2, 3, 4});
    EXPECT_TRUE(errors.Says("VERTEX BUILDER: Must use vertex_begin() before writing to buffer"));
}

// The checked and the fast writers must agree byte for byte when a script writes its elements in
// the format's order, including across a growth of the block.
TEST_F(VertexBufferTest, BothWriterSetsStoreTheSameBytes) {
    const double format = Format({"vertex_format_add_position_3d", "vertex_format_add_colour", "vertex_format_add_textcoord"});
    std::vector<std::vector<uint8_t>> stored;
    for (bool checked : {true, false}) {
        VertexBuffer_BindHandlers(checked);
        // Ten vertices of 24 bytes take 240 of the 256, so the eleventh already needs a larger
        // block, and what was written before must be carried over.
        const double buffer = Call("vertex_create_buffer_ext", {256});
        Call("vertex_begin", {buffer, format});
        for (int32_t i = 0; i < 40; ++i) {  // 960 bytes: the block grows on the way
            Call("vertex_position_3d", {buffer, static_cast<double>(i), 2, 3});
            Call("vertex_colour", {buffer, 0x0000FE, 0.5});
            Call("vertex_texcoord", {buffer, 0.5, 0.25});
        }
        Call("vertex_end", {buffer});
        const VertexBuffer* b = VertexBuffer_Get(static_cast<int32_t>(buffer));
        EXPECT_EQ(b->vertexCount, 40);
        // Copies the bytes out, so the comparison after the loop does not depend on either block.
        stored.emplace_back(b->data, b->data + 40 * 24);
    }
    EXPECT_EQ(stored[0], stored[1]);
    uint32_t colour = 0;
    std::memcpy(&colour, stored[0].data() + 12, 4);
    // The script colour has red in its low byte, so 0x0000FE is a red of 0xFE, which moves to bits
    // 16 to 23. Alpha 0.5 becomes 127.5 and is cut to 0x7F. The colour lies at byte 12, after the
    // position.
    EXPECT_EQ(colour, 0x7FFE0000u) << "vertex_colour stores the script colour as ARGB";
    VertexBuffer_BindHandlers(true);
}

// The buffer family reads vertex buffers through the lookup the vertex
// built-ins install: the finished vertices, and never more than the block holds.
TEST_F(VertexBufferTest, TheBufferFamilyReadsTheFinishedVertices) {
    RegisterOnce("buffer_create_from_vertex_buffer", Function_Buffer_Register);
    const double format = Format({"vertex_format_add_position_3d", "vertex_format_add_colour"});
    const double vb = Call("vertex_create_buffer_ext", {256});
    Call("vertex_begin", {vb, format});
    for (int32_t i = 0; i < 3; ++i) PositionColour(vb, static_cast<float>(i));
    Call("vertex_end", {vb});
    const double copy = Call("buffer_create_from_vertex_buffer", {vb, eBuffer_Grow, 1});
    IBuffer* bytes = Buffer_Get(static_cast<int32_t>(copy));
    ASSERT_NE(bytes, nullptr);
    // Three vertices of 16 bytes: the copy is as long as the written vertices, not as the 256-byte
    // block.
    ASSERT_EQ(bytes->m_Size, 48);
    EXPECT_EQ(std::memcmp(bytes->m_pData, VertexBuffer_Get(static_cast<int32_t>(vb))->data, 48), 0);
    Buffer_Delete(static_cast<int32_t>(copy));

    // A wide format ended, then a narrow one begun: the count of narrow
    // vertices never reads wide vertices past the 256-byte block.
    Call("vertex_format_begin");
    for (int32_t i = 0; i < 8; ++i) Call("vertex_format_add_custom", {kVertexFloat4, kUsageTextureCoord});
    const double wideFormat = Call("vertex_format_end");  // 128 bytes
    const double narrow = Format({"vertex_format_add_colour"});
    const double mixed = Call("vertex_create_buffer_ext", {256});
    Call("vertex_begin", {mixed, wideFormat});
    // Eight writes of 16 bytes complete one wide vertex, half of the block.
    for (int32_t i = 0; i < 8; ++i) Call("vertex_float4", {mixed, 1, 2, 3, 4});
    Call("vertex_end", {mixed});
    Call("vertex_begin", {mixed, narrow});
    // Sixty vertices of 4 bytes take 240 bytes, so the block does not grow and is still 256 bytes
    // when it is read.
    for (int32_t i = 0; i < 60; ++i) Call("vertex_argb", {mixed, 1});
    const VertexBuffer* m = VertexBuffer_Get(static_cast<int32_t>(mixed));
    EXPECT_EQ(m->vertexCount, 60);
    // Until the second build ends, the readable size is still judged by the 128-byte format that
    // was ended. The count of 60 alone would ask for 7680 bytes, so it is limited to the two wide
    // vertices the block can hold.
    EXPECT_EQ(VertexBuffer_ReadableVertices(m), 256u / 128u);
    const double read = Call("buffer_create_from_vertex_buffer", {mixed, eBuffer_Grow, 1});
    ASSERT_NE(Buffer_Get(static_cast<int32_t>(read)), nullptr);
    EXPECT_EQ(Buffer_Get(static_cast<int32_t>(read))->m_Size, 256);
    Call("vertex_submit", {mixed, GRPT_POINTLIST, -1});
    Buffer_Delete(static_cast<int32_t>(read));
}

// A buffer longer than one batch request is drawn in pieces: lists by whole
// primitives, strips going on from their last vertices.
TEST_F(VertexBufferTest, ABufferPastOneBatchRequestIsDrawnInPieces) {
    const VertexFormat* format = VertexFormat_Get(static_cast<int32_t>(Format({"vertex_format_add_colour"})));
    const uint32_t total = kBatchRequestLimit + 7;
    VertexBuffer* buffer = VertexBuffer_Get(VertexBuffer_Create(total * 4));
    ASSERT_NE(buffer, nullptr);
    // Each vertex is a single 4-byte colour holding its own index, so the drawn bytes show which
    // vertices were drawn and in what order.
    for (uint32_t i = 0; i < total; ++i) std::memcpy(buffer->data + i * 4, &i, 4);
    buffer->format = format;
    // Format and count are set directly in place of a begin, a write per vertex and an end;
    // submitting needs both to know the stride and how much to draw.
    buffer->vertexCount = static_cast<int32_t>(total);
    // Lists: the pieces follow one another (the batch may join them), whole primitives only.
    for (const int32_t type : {GRPT_POINTLIST, GRPT_TRIANGLELIST}) {
        VertexBuffer_Submit(type, -1, buffer);
        std::vector<uint32_t> drawn;
        for (const RawDraw& d : RawDraws())
            for (size_t at = 0; at + 4 <= d.bytes.size(); at += 4) drawn.push_back(*reinterpret_cast<const uint32_t*>(d.bytes.data() + at));
        // Vertices left over after the last full triangle are not drawn, while every point is a
        // primitive of its own.
        const uint32_t whole = type == GRPT_TRIANGLELIST ? total - total % 3 : total;
        ASSERT_EQ(drawn.size(), whole) << type;
        for (uint32_t i = 0; i < whole; ++i) ASSERT_EQ(drawn[i], i) << type;
    }
    // Strips: a second draw going on from the last vertices of the first.
    struct Case {
        int32_t type;
        uint32_t secondStart;
    };
    // A triangle strip needs the last two vertices again to go on and a line strip the last one.
    // With the first draw ending at kBatchRequestLimit - 1, the second therefore holds 9 or 8
    // vertices; starting it at the limit itself would leave a gap in the strip.
    for (const Case& c : {Case{GRPT_TRIANGLESTRIP, kBatchRequestLimit - 2}, Case{GRPT_LINESTRIP, kBatchRequestLimit - 1}}) {
        VertexBuffer_Submit(c.type, -1, buffer);
        const std::vector<RawDraw> draws = RawDraws();
        // Exactly two, as strips cannot be joined into one draw the way the list pieces above may
        // be.
        ASSERT_EQ(draws.size(), 2u) << c.type;
        uint32_t first = 0, last = 0;
        std::memcpy(&first, draws[1].bytes.data(), 4);
        std::memcpy(&last, draws[1].bytes.data() + draws[1].bytes.size() - 4, 4);
        EXPECT_EQ(first, c.secondStart) << c.type;
        EXPECT_EQ(last, total - 1) << c.type;
    }
}

}  // namespace
