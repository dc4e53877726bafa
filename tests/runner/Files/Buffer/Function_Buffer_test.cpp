// The buffer table and the buffer built-ins.

#include "Files/Buffer/Function_Buffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <initializer_list>
#include <string>
#include <vector>

#include "../Code/ErrorCapture.h"
#include "BufferTestUtil.h"
#include "Files/Buffer/Buffer_Surface.h"
#include "Files/Buffer/Buffer_Table.h"
#include "Files/Buffer/Buffer_Vertex.h"
#include "Files/Code/Code_Function.h"

namespace {

using Handler = BuiltinFunctionHandler;

// Runs built-ins through script values and frees what a test made: the buffer table first, then
// each value kept in m_owned. Emptying the table matters for the tests that expect ids to start at
// 0 or the capacity to be 0.
class BufferBuiltins : public testing::Test {
protected:
    void TearDown() override {
        Buffer_FreeAll();
        for (ScriptValue& v : m_owned) ScriptValue_Free(&v);
    }

    // The text belongs to the entry in m_owned, which TearDown frees once. The returned value is
    // for argument lists and must not be freed again by the test.
    ScriptValue S(const char* text) {
        m_owned.push_back(ScriptValue_Undefined());
        ScriptValue_SetString(&m_owned.back(), text);
        return m_owned.back();
    }
    static ScriptValue R(double d) { return ScriptValue_Real(d); }

    // Calls the handler; the result is kept until the test ends.
    const ScriptValue& Call(Handler handler, std::initializer_list<ScriptValue> arguments) {
        std::vector<ScriptValue> args(arguments);
        m_owned.push_back(ScriptValue_Undefined());
        // The result slot starts as undefined because a handler may leave it untouched, as
        // buffer_copy_from_vertex_buffer does.
        handler(&m_owned.back(), nullptr, nullptr, static_cast<int32_t>(args.size()), args.data());
        return m_owned.back();
    }
    double Real(Handler handler, std::initializer_list<ScriptValue> arguments) {
        const ScriptValue& result = Call(handler, arguments);
        EXPECT_EQ(result.Kind(), VALUE_REAL);
        return result.real;
    }
    std::string Text(Handler handler, std::initializer_list<ScriptValue> arguments) {
        const char* text = ScriptValue_GetText(&Call(handler, arguments));
        return text != nullptr ? text : "<no text>";
    }
    int32_t Create(double size, int32_t kind, int32_t alignment = 1) {
        return static_cast<int32_t>(Real(F_BUFFER_Create, {R(size), R(kind), R(alignment)}));
    }

    ErrorCapture m_errors;
    // A deque, because push_back leaves references to its earlier elements valid. Tests hold
    // references returned by Call while further calls add entries; with a vector those could
    // dangle.
    std::deque<ScriptValue> m_owned;
};

// --- the table ---

TEST_F(BufferBuiltins, IdsFillTheLowestSlotAndTheTableDoubles) {
    EXPECT_EQ(Create(4, eBuffer_Fixed), 0);
    EXPECT_EQ(Buffer_TableCapacity(), 32);
    for (int i = 1; i < 32; ++i) ASSERT_EQ(Create(4, eBuffer_Fixed), i);
    EXPECT_EQ(Create(4, eBuffer_Fixed), 32);
    EXPECT_EQ(Buffer_TableCapacity(), 64);

    Real(F_BUFFER_Delete, {R(5)});
    EXPECT_EQ(Buffer_Get(5), nullptr);
    // Slot 5 is taken although 33 and up are free too: the lowest free slot wins. A deleted id is
    // thus given out again, and an old copy of it then names the new buffer.
    EXPECT_EQ(Create(4, eBuffer_Fixed), 5);
    EXPECT_EQ(Buffer_TableCapacity(), 64) << "the table keeps its capacity";
    EXPECT_FALSE(m_errors.Reported());
}

TEST_F(BufferBuiltins, DeletedIdsAreRefusedEverywhere) {
    int32_t id = Create(8, eBuffer_Grow);
    Real(F_BUFFER_Delete, {R(id)});
    EXPECT_FALSE(m_errors.Reported());

    // The arguments in the table have the right count and kinds for each built-in, so that the
    // deleted id is the only thing left to complain about.
    struct Use {
        Handler handler;
        std::vector<ScriptValue> args;
    };
    const Use uses[] = {
        {F_BUFFER_Write, {R(id), R(eBuffer_U8), R(1)}},
        {F_BUFFER_Read, {R(id), R(eBuffer_U8)}},
        {F_BUFFER_Peek, {R(id), R(0), R(eBuffer_U8)}},
        {F_BUFFER_Poke, {R(id), R(0), R(eBuffer_U8), R(1)}},
        {F_BUFFER_Seek, {R(id), R(0), R(0)}},
        {F_BUFFER_Tell, {R(id)}},
        {F_BUFFER_Get_Size, {R(id)}},
        {F_BUFFER_Resize, {R(id), R(4)}},
        {F_BUFFER_Fill, {R(id), R(0), R(eBuffer_U8), R(1), R(4)}},
        {F_BUFFER_MD5, {R(id), R(0), R(-1)}},
        {F_BUFFER_Base64_Encode, {R(id), R(0), R(-1)}},
        {F_BUFFER_Save, {R(id), S("x.bin")}},
        {F_BUFFER_Load_Ext, {R(id), S("x.bin"), R(0)}},
    };
    for (const Use& use : uses) {
        m_errors.Reset();
        std::vector<ScriptValue> args = use.args;
        ScriptValue result = ScriptValue_Undefined();
        use.handler(&result, nullptr, nullptr, static_cast<int32_t>(args.size()), args.data());
        EXPECT_TRUE(m_errors.Says("Illegal Buffer Index")) << m_errors.Report();
        ScriptValue_Free(&result);
    }

    m_errors.Reset();
    // Delete is the exception: a free slot, an id beyond the table and a negative id are passed
    // over without a report, so a second delete goes unnoticed.
    Real(F_BUFFER_Delete, {R(id)});  // again: nothing, no report
    Real(F_BUFFER_Delete, {R(1000)});
    Real(F_BUFFER_Delete, {R(-1)});
    EXPECT_FALSE(m_errors.Reported());
    EXPECT_EQ(Buffer_Get(-1), nullptr);
    EXPECT_EQ(Buffer_Get(1 << 20), nullptr);
}

TEST_F(BufferBuiltins, DeleteRefusesABufferInUse) {
    int32_t id = Create(4, eBuffer_Fixed);
    // With the count at 1 the delete is refused with a report and the buffer stays reachable. It
    // goes back to 0 so that TearDown does not meet a buffer marked as in use.
    Buffer_Get(id)->m_InUseCount = 1;
    Real(F_BUFFER_Delete, {R(id)});
    EXPECT_TRUE(m_errors.Says("Cannot delete buffer, it's in use"));
    ASSERT_NE(Buffer_Get(id), nullptr);
    Buffer_Get(id)->m_InUseCount = 0;
}

// --- creation ---

TEST_F(BufferBuiltins, CreateChecksItsArguments) {
    // A size of 0.5 is refused, being less than one whole byte, while 1.5 further down is cut to
    // 1. Alignments 0 and 2000 are errors here, whereas Buffer_AlignmentFor on its own turns 0
    // into 1 and caps large requests at 1024.
    struct Case {
        std::vector<ScriptValue> args;
        const char* error;
    };
    const Case cases[] = {
        {{R(0.5), R(0), R(1)}, "buffer_create: Illegal size"},
        {{R(4), R(0), R(2000)}, "buffer_create: Illegal alignment size"},
        {{R(4), R(0), R(0)}, "buffer_create: Illegal alignment size"},
        {{R(4), R(0)}, "buffer_create: Illegal argument count"},
        {{R(4), S("grow"), R(1)}, "buffer_create: Illegal argument type"},
    };
    for (const Case& c : cases) {
        m_errors.Reset();
        std::vector<ScriptValue> args = c.args;
        ScriptValue result = ScriptValue_Undefined();
        F_BUFFER_Create(&result, nullptr, nullptr, static_cast<int32_t>(args.size()), args.data());
        EXPECT_EQ(result.real, -1);
        EXPECT_TRUE(m_errors.Says(c.error)) << c.error << " / " << m_errors.Report();
    }
    m_errors.Reset();
    int32_t id = Create(1.5, eBuffer_Fast, 3);
    EXPECT_EQ(Buffer_Get(id)->m_Size, 1);
    EXPECT_EQ(Buffer_Get(id)->m_Type, eBuffer_Fast);
    EXPECT_EQ(Buffer_Get(id)->m_Alignment, 4);
    EXPECT_FALSE(m_errors.Reported());
}

TEST_F(BufferBuiltins, UnknownKindIsFatalAndLeavesTheSlotEmpty) {
    // The returned id 0 does not prove that a buffer exists: with an unknown kind the slot stays
    // empty, and only the report or Buffer_Get tells.
    int32_t id = Create(4, 7);
    EXPECT_TRUE(m_errors.Says(
        "Unknown buffer type, should be one of buffer_fixed, buffer_grow, buffer_wrap, buffer_fast, buffer_vbuffer"));
    EXPECT_EQ(id, 0);
    EXPECT_EQ(Buffer_Get(id), nullptr);
}

// --- typed access through ids ---

TEST_F(BufferBuiltins, WriteReadSeekTell) {
    int32_t id = Create(8, eBuffer_Fixed);
    // The s16, the string with its terminator and the bool take 2 + 3 + 1 = 6 of 8 bytes, so an
    // s32 no longer fits. That -2 is only returned, not reported.
    EXPECT_EQ(Real(F_BUFFER_Write, {R(id), R(eBuffer_S16), R(-2)}), 0);
    EXPECT_EQ(Real(F_BUFFER_Write, {R(id), R(eBuffer_String), S("ok")}), 0);
    EXPECT_EQ(Real(F_BUFFER_Write, {R(id), R(eBuffer_Bool), ScriptValue_Bool(true)}), 0);
    EXPECT_EQ(Real(F_BUFFER_Tell, {R(id)}), 6);
    EXPECT_EQ(Real(F_BUFFER_Write, {R(id), R(eBuffer_S32), R(1)}), -2);

    EXPECT_EQ(Real(F_BUFFER_Seek, {R(id), R(eBuffer_SeekStart), R(0)}), 0);
    // This -2 is the number stored above, not an error code: buffer_read returns the value itself
    // and has no separate place for a status.
    EXPECT_EQ(Real(F_BUFFER_Read, {R(id), R(eBuffer_S16)}), -2);
    EXPECT_EQ(Text(F_BUFFER_Read, {R(id), R(eBuffer_String)}), "ok");
    EXPECT_EQ(Real(F_BUFFER_Read, {R(id), R(eBuffer_Bool)}), 1);
    EXPECT_EQ(Real(F_BUFFER_Get_Size, {R(id)}), 8);
    EXPECT_FALSE(m_errors.Reported()) << m_errors.Report();
}

TEST_F(BufferBuiltins, WriteChecksTheValueKindAgainstTheType) {
    int32_t id = Create(8, eBuffer_Fixed);
    // The value kind is checked first, with a report: a u8 refuses a text and eBuffer_String
    // refuses a real. eBuffer_Text with a real passes that check and is refused by the typed
    // write, which only returns -1. The position stays 0 through all three.
    EXPECT_EQ(Real(F_BUFFER_Write, {R(id), R(eBuffer_U8), S("7")}), -1);
    EXPECT_TRUE(m_errors.Says("Wrong pfl type for buffer type"));
    m_errors.Reset();
    EXPECT_EQ(Real(F_BUFFER_Write, {R(id), R(eBuffer_String), R(7)}), -1);
    EXPECT_TRUE(m_errors.Says("Wrong pfl type for buffer type"));
    m_errors.Reset();
    EXPECT_EQ(Real(F_BUFFER_Write, {R(id), R(eBuffer_Text), R(7)}), -1) << "accepted, then refused by the write";
    EXPECT_FALSE(m_errors.Reported());
    EXPECT_EQ(Real(F_BUFFER_Tell, {R(id)}), 0);
}

TEST_F(BufferBuiltins, ReadPastTheEndReportsAndGivesZero) {
    int32_t id = Create(2, eBuffer_Fixed);
    // The typed read leaves -3 at the end of a fixed buffer; the built-in turns that into a report
    // and a 0. A 16-bit float and the end of a fast buffer leave 0 in the typed read, and these
    // pass without a report.
    EXPECT_EQ(Real(F_BUFFER_Read, {R(id), R(eBuffer_S32)}), 0);
    EXPECT_TRUE(m_errors.Says("Attempting to read from outside the buffer, returning 0"));

    m_errors.Reset();
    EXPECT_EQ(Real(F_BUFFER_Read, {R(id), R(eBuffer_F16)}), 0);
    int32_t fast = Create(1, eBuffer_Fast);
    Real(F_BUFFER_Seek, {R(fast), R(eBuffer_SeekEnd), R(0)});
    EXPECT_EQ(Real(F_BUFFER_Read, {R(fast), R(eBuffer_U8)}), 0);
    EXPECT_FALSE(m_errors.Reported()) << "other failures are silent";
}

TEST_F(BufferBuiltins, PeekPokeFillResize) {
    int32_t id = Create(8, eBuffer_Fixed, 4);
    // Offset 1 is off the grid of 4, and poke and peek use it as given, while the fill below
    // follows the alignment: 9 goes to 0 and 4 and the gaps are zeroed, which also clears the
    // poked bytes 1 and 2.
    Real(F_BUFFER_Poke, {R(id), R(1), R(eBuffer_U16), R(0x0304)});
    EXPECT_EQ(Real(F_BUFFER_Peek, {R(id), R(1), R(eBuffer_U16)}), 0x0304);
    EXPECT_EQ(Real(F_BUFFER_Tell, {R(id)}), 0);

    Real(F_BUFFER_Poke, {R(id), R(1), R(eBuffer_String), S("no")});
    EXPECT_TRUE(m_errors.Says("Illegal argument type")) << "poke takes reals only";

    m_errors.Reset();
    Real(F_BUFFER_Fill, {R(id), R(0), R(eBuffer_U8), R(9), R(8)});  // zero gaps on the grid of 4
    EXPECT_EQ(BufferBytes(*Buffer_Get(id)), (Bytes{9, 0, 0, 0, 9, 0, 0, 0}));

    Real(F_BUFFER_Resize, {R(id), R(3)});
    EXPECT_EQ(Real(F_BUFFER_Get_Size, {R(id)}), 3);
    EXPECT_FALSE(m_errors.Reported());
}

TEST_F(BufferBuiltins, CopyBetweenBuffers) {
    int32_t source = Create(4, eBuffer_Fixed);
    int32_t destination = Create(1, eBuffer_Grow);
    SetBytes(*Buffer_Get(source), {1, 2, 3, 4});
    Real(F_BUFFER_Copy, {R(source), R(1), R(2), R(destination), R(2)});
    EXPECT_EQ(BufferBytes(*Buffer_Get(destination)), (Bytes{0, 0, 2, 3}));

    // Buffer_Standard can copy within one buffer, but the built-in refuses it when source and
    // destination ids are equal.
    Real(F_BUFFER_Copy, {R(source), R(0), R(4), R(source), R(0)});
    EXPECT_TRUE(m_errors.Says("Source and Destination buffers can't be the same"));
    m_errors.Reset();
    Real(F_BUFFER_Copy, {R(source), R(0), R(4), R(99), R(0)});
    EXPECT_TRUE(m_errors.Says("Illegal Source Buffer Index"));
}

TEST_F(BufferBuiltins, ArgumentCountAndKind) {
    int32_t id = Create(4, eBuffer_Fixed);
    Real(F_BUFFER_Tell, {R(id), R(0)});
    EXPECT_TRUE(m_errors.Says("Illegal argument count"));
    m_errors.Reset();
    Real(F_BUFFER_Tell, {S("0")});
    EXPECT_TRUE(m_errors.Says("Illegal argument type"));
    m_errors.Reset();
    // A string has no fixed width, so its size is 0, the same answer as for the unknown type 42.
    // The 16-bit float has a width of 2 even though typed reads and writes refuse it.
    EXPECT_EQ(Real(F_BUFFER_Sizeof, {R(eBuffer_String)}), 0);
    EXPECT_EQ(Real(F_BUFFER_Sizeof, {R(eBuffer_U64)}), 8);
    EXPECT_EQ(Real(F_BUFFER_Sizeof, {R(eBuffer_F16)}), 2);
    EXPECT_EQ(Real(F_BUFFER_Sizeof, {R(42)}), 0);
    EXPECT_FALSE(m_errors.Reported());
}

// --- base64, digests, address ---

TEST_F(BufferBuiltins, Base64AndDigests) {
    int32_t id = Create(3, eBuffer_Fixed);
    std::memcpy(Buffer_Get(id)->m_pData, "abc", 3);
    EXPECT_EQ(Text(F_BUFFER_Base64_Encode, {R(id), R(0), R(-1)}), "YWJj");
    EXPECT_EQ(Text(F_BUFFER_MD5, {R(id), R(0), R(3)}), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(Text(F_BUFFER_SHA1, {R(id), R(0), R(3)}), "a9993e364706816aba3e25717850c26c9cd0d89d");

    int32_t decoded = static_cast<int32_t>(Real(F_BUFFER_Base64_Decode, {S("YWJj")}));
    ASSERT_NE(Buffer_Get(decoded), nullptr);
    EXPECT_EQ(BufferBytes(*Buffer_Get(decoded)), (Bytes{'a', 'b', 'c', 0, 0, 0, 0}));
    EXPECT_EQ(Buffer_Get(decoded)->m_Type, eBuffer_Grow);

    Real(F_BUFFER_Base64_Decode_Ext, {R(id), S("eA=="), R(2)});
    EXPECT_EQ(BufferBytes(*Buffer_Get(id)), (Bytes{'a', 'b', 'x'}));
    EXPECT_FALSE(m_errors.Reported());

    // The result kind is a string even for a bad id, but its text is null, so callers must check
    // the pointer before using it.
    const ScriptValue& missing = Call(F_BUFFER_MD5, {R(77), R(0), R(3)});
    EXPECT_EQ(missing.Kind(), VALUE_STRING);
    EXPECT_EQ(ScriptValue_GetText(&missing), nullptr) << "a string without text";
}

TEST_F(BufferBuiltins, Address) {
    int32_t id = Create(4, eBuffer_Fixed);
    const ScriptValue& address = Call(F_BUFFER_Get_Address, {R(id)});
    EXPECT_EQ(address.Kind(), VALUE_PTR);
    // The address is that of the live memory, not of a copy, so it must not be used after the
    // buffer is deleted or its block is replaced by a resize.
    EXPECT_EQ(address.ptr, Buffer_Get(id)->m_pData);

    const ScriptValue& bad = Call(F_BUFFER_Get_Address, {R(50)});
    EXPECT_EQ(bad.Kind(), VALUE_PTR);
    EXPECT_EQ(bad.ptr, nullptr);
    EXPECT_TRUE(m_errors.Says("buffer_get_address: Illegal Buffer Index"));
}

// --- surfaces and vertex buffers ---

TEST_F(BufferBuiltins, SurfaceTransfersNeedASurface) {
    int32_t id = Create(64, eBuffer_Fixed);
    EXPECT_EQ(Real(F_BUFFER_Get_Surface, {R(id), R(0), R(0), R(0), R(0)}), -1);
    EXPECT_TRUE(m_errors.Says("Error in buffer_get_surface(): surface does not exist"));
    m_errors.Reset();
    EXPECT_EQ(Real(F_BUFFER_Set_Surface, {R(id), R(0), R(0), R(0), R(0)}), -1);
    EXPECT_TRUE(m_errors.Says("Error in buffer_set_surface(): surface does not exist"));
    m_errors.Reset();
    // Both the buffer id and the surface are invalid here and the buffer is the one reported, so
    // it is checked first.
    Real(F_BUFFER_Set_Surface, {R(99), R(0), R(0), R(0), R(0)});
    EXPECT_TRUE(m_errors.Says("Error in buffer_set_surface(): Illegal Buffer Index"));
}

// Vertex buffer 2: three vertices of 4 bytes; 5 is frozen; 6 has no format.
const uint8_t kVertices[12] = {1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3};
// Fills in data, vertex count, bytes per vertex and the frozen flag: 3 vertices of 4 bytes, but 0
// bytes per vertex for index 6, and frozen for 5. For an unknown index, out stays untouched and
// false is the answer.
bool FakeVertexBuffer(int32_t index, BufferVertexSource* out) {
    if (index != 2 && index != 5 && index != 6) return false;
    *out = {kVertices, 3, index == 6 ? 0 : 4, index == 5};
    return true;
}

class BufferVertexBuiltins : public BufferBuiltins {
protected:
    void SetUp() override { Buffer_SetVertexLookup(FakeVertexBuffer); }
    // The override replaces the inherited TearDown, so the base version must be called by hand, or
    // the buffers and values of the test would stay.
    void TearDown() override {
        Buffer_SetVertexLookup(nullptr);
        BufferBuiltins::TearDown();
    }
};

TEST_F(BufferVertexBuiltins, CreateCopiesTheVertexBytes) {
    int32_t id = static_cast<int32_t>(Real(F_BUFFER_Create_From_Vertex_Buffer, {R(2), R(eBuffer_Fixed), R(1)}));
    ASSERT_NE(Buffer_Get(id), nullptr);
    EXPECT_EQ(BufferBytes(*Buffer_Get(id)), Bytes(kVertices, kVertices + 12));

    int32_t part = static_cast<int32_t>(
        Real(F_BUFFER_Create_From_Vertex_Buffer_Ext, {R(2), R(eBuffer_Grow), R(1), R(1), R(10)}));
    ASSERT_NE(Buffer_Get(part), nullptr);
    EXPECT_EQ(BufferBytes(*Buffer_Get(part)), Bytes(kVertices + 4, kVertices + 12)) << "count cut at the last vertex";
    EXPECT_FALSE(m_errors.Reported());
}

TEST_F(BufferVertexBuiltins, CreateChecks) {
    struct Case {
        Handler handler;
        std::vector<ScriptValue> args;
        const char* error;
    };
    // Three vertices make 0 to 2 the valid starts, so 3 is out of range, whereas a count that is
    // too large is merely cut. A count of 0 is refused.
    const Case cases[] = {
        {F_BUFFER_Create_From_Vertex_Buffer, {R(9), R(0), R(1)},
         "buffer_create_from_vertex_buffer: Specified vertex buffer doesn't exist."},
        {F_BUFFER_Create_From_Vertex_Buffer, {R(5), R(0), R(1)},
         "buffer_create_from_vertex_buffer: Can't create buffer from frozen vertex buffer."},
        {F_BUFFER_Create_From_Vertex_Buffer, {R(6), R(0), R(1)},
         "buffer_create_from_vertex_buffer: Can't create buffer from empty vertex buffer."},
        {F_BUFFER_Create_From_Vertex_Buffer, {R(2), R(0), R(2048)},
         "buffer_create_from_vertex_buffer: Illegal alignment size"},
        {F_BUFFER_Create_From_Vertex_Buffer_Ext, {R(2), R(0), R(1), R(0), R(0)},
         "buffer_create_from_vertex_buffer_ext: Specified number of verts invalid."},
        {F_BUFFER_Create_From_Vertex_Buffer_Ext, {R(2), R(0), R(1), R(3), R(1)},
         "buffer_create_from_vertex_buffer_ext: Specified start vertex out of range."},
        {F_BUFFER_Create_From_Vertex_Buffer_Ext, {R(2), R(0), R(1)},
         "buffer_create_from_vertex_buffer_ext: Illegal argument count"},
    };
    for (const Case& c : cases) {
        m_errors.Reset();
        std::vector<ScriptValue> args = c.args;
        ScriptValue result = ScriptValue_Undefined();
        c.handler(&result, nullptr, nullptr, static_cast<int32_t>(args.size()), args.data());
        EXPECT_EQ(result.real, -1);
        EXPECT_TRUE(m_errors.Says(c.error)) << c.error << " / " << m_errors.Report();
    }
    EXPECT_EQ(Buffer_TableCapacity(), 0) << "no buffer was made";
}

TEST_F(BufferVertexBuiltins, CopyIntoAnExistingBuffer) {
    int32_t id = Create(2, eBuffer_Grow);
    // Only one vertex remains from start 2, so 4 bytes go to offset 2 and the buffer grows from 2
    // to 6. The destination id is an int32 here, so that argument need not be a real.
    const ScriptValue& result =
        Call(F_BUFFER_Copy_From_Vertex_Buffer, {R(2), R(2), R(5), ScriptValue_Int32(id), R(2)});
    EXPECT_EQ(result.Kind(), VALUE_UNDEFINED) << "the result is untouched";
    EXPECT_EQ(BufferBytes(*Buffer_Get(id)), (Bytes{0, 0, 3, 3, 3, 3}));

    Call(F_BUFFER_Copy_From_Vertex_Buffer, {R(2), R(0), R(1), R(40), R(0)});
    EXPECT_TRUE(m_errors.Says("buffer_copy_from_vertex_buffer: Illegal Destination Buffer Index"));
    m_errors.Reset();
    Call(F_BUFFER_Copy_From_Vertex_Buffer, {R(8), R(0), R(1), R(id), R(0)});
    EXPECT_TRUE(m_errors.Says("buffer_copy_from_vertex_buffer: Illegal Vertex Buffer Index"));
    m_errors.Reset();
    Call(F_BUFFER_Copy_From_Vertex_Buffer, {R(2), R(0), R(1)});
    EXPECT_TRUE(m_errors.Reported()) << "missing arguments are never read";
}

// --- registration ---

TEST(BufferRegistry, ThirtyFourBuiltinsInTheirOrder) {
    // Other built-ins may be registered already, so the entries are counted from here. The ASSERT
    // on 34 guards the fixed indexes below, which would otherwise read past the new entries.
    int32_t before = g_BuiltinFunctionCount;
    Function_Buffer_Register();
    ASSERT_EQ(g_BuiltinFunctionCount - before, 34);
    const BuiltinFunctionEntry* first = &g_pBuiltinFunctions[before];
    EXPECT_STREQ(first[0].name, "buffer_create");
    EXPECT_EQ(first[0].argumentCount, 3);
    EXPECT_STREQ(first[12].name, "buffer_save_async");
    EXPECT_STREQ(first[15].name, "buffer_async_group_end");
    EXPECT_EQ(first[15].argumentCount, 0);
    EXPECT_STREQ(first[27].name, "buffer_sizeof");
    EXPECT_STREQ(first[33].name, "buffer_copy_from_vertex_buffer");
    EXPECT_EQ(first[33].handler, F_BUFFER_Copy_From_Vertex_Buffer);

    // The asynchronous stand-ins give their initial results.
    ScriptValue result = ScriptValue_Undefined();
    first[12].handler(&result, nullptr, nullptr, 0, nullptr);
    EXPECT_EQ(result.real, -1);
    Code_Function_Free();
}

}  // namespace
