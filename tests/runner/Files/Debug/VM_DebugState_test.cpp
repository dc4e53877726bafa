// The interpreter's state in the debugger link's replies, read back field by
// field: locals and globals (unset slots left out), an object's enumerable
// properties, the room's instances and the reply of a running game.

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "../Instance/InstanceFixture.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Debug/VM_DebugState.h"
#include "Files/javascript/JS_Object.h"

namespace {

using Globals = std::map<int32_t, double>;

// Reads a reply back in order; a read past the written end fails the test and gives 0.
struct Reply {
    const IBuffer& buffer;
    int32_t at = 0;

    template <typename T>
    T Take() {
        T v{};
        if (at + static_cast<int32_t>(sizeof v) > buffer.m_Position) {
            ADD_FAILURE() << "read past the reply's end at " << at;
            at = buffer.m_Position;
            return v;
        }
        std::memcpy(&v, static_cast<const uint8_t*>(buffer.m_pMemory) + at, sizeof v);
        at += static_cast<int32_t>(sizeof v);
        return v;
    }
    uint32_t U32() { return Take<uint32_t>(); }
    int32_t S32() { return Take<int32_t>(); }
    float F32() { return Take<float>(); }
    double F64() { return Take<double>(); }
    uint64_t U64() { return Take<uint64_t>(); }
    std::string Text() {
        const uint32_t length = U32();
        if (length == 0 || at + static_cast<int32_t>(length) > buffer.m_Position) {
            ADD_FAILURE() << "bad text length " << length;
            return {};
        }
        std::string text(static_cast<const char*>(buffer.m_pMemory) + at, length - 1);
        at += static_cast<int32_t>(length);
        return text;
    }
    // A value written as a real: its kind word, then the f64.
    double Real() {
        EXPECT_EQ(U32(), static_cast<uint32_t>(VALUE_REAL));
        return F64();
    }
    // A counted list of (s32 id, real value) entries.
    std::map<int32_t, double> Slots() {
        std::map<int32_t, double> out;
        const uint32_t n = U32();
        for (uint32_t i = 0; i < n && !::testing::Test::HasFailure(); ++i) {
            const int32_t id = S32();
            out[id] = Real();
        }
        return out;
    }
    bool AtEnd() const { return at == buffer.m_Position; }
};

// The instance layer's fixture, with the reply buffer and the global object.
class DebugState : public InstanceTest {
protected:
    void TearDown() override {
        for (VxObjectBase* o : objects) VxObjectBase_Free(o);
        InstanceTest::TearDown();
    }
    // An object of n unset slots, freed at the end.
    VxObjectBase* Object(int32_t slots) {
        objects.push_back(VxObjectBase_Alloc(slots, VALUE_UNSET));
        return objects.back();
    }
    IBuffer buffer{64, eBuffer_Grow, 1};
    std::vector<VxObjectBase*> objects;
};

TEST_F(DebugState, LocalsListSetSlotsWithTheirIdsAndNothingWhenNotWanted) {
    ScriptValue slots[4] = {ScriptValue_Real(1.5), JS_UnsetValue(), ScriptValue_Real(-2.0), ScriptValue_Real(9.0)};
    struct Case {
        const char* name;
        const ScriptValue* slots;
        bool wanted;
        int32_t idBase;
        int32_t count;
        std::map<int32_t, double> expected;
    };
    const Case cases[] = {
        {"set slots below the count", slots, true, 200000, 3, {{200000, 1.5}, {200002, -2.0}}},
        {"the id base is added", slots, true, 100000, 1, {{100000, 1.5}}},
        {"not wanted", slots, false, 0, 4, {}},
        {"no slots", nullptr, true, 0, 4, {}},
        {"a count of 0", slots, true, 0, 0, {}},
    };
    for (const Case& c : cases) {
        buffer.Seek(eBuffer_SeekStart, 0);
        VM_DebugWriteLocals(&buffer, c.slots, c.wanted, c.idBase, c.count);
        Reply r{buffer};
        EXPECT_EQ(r.Slots(), c.expected) << c.name;
        EXPECT_TRUE(r.AtEnd()) << c.name;
    }
}

TEST_F(DebugState, GlobalsStopAtTheGlobalCountAndAtTheObjectsOwnSlots) {
    g_pGlobalObject = VxObjectBase_Alloc(3, VALUE_UNSET);
    g_pGlobalObject->m_pSlots[0] = ScriptValue_Real(4.0);
    g_pGlobalObject->m_pSlots[2] = ScriptValue_Real(6.0);
    const struct {
        int32_t globalCount;
        std::map<int32_t, double> expected;
    } cases[] = {
        {2, {{0, 4.0}}},
        {3, {{0, 4.0}, {2, 6.0}}},
        {50, {{0, 4.0}, {2, 6.0}}},  // more than the object holds: its own slots only
    };
    for (const auto& c : cases) {
        g_GlobalVariableCount = c.globalCount;
        buffer.Seek(eBuffer_SeekStart, 0);
        VM_DebugWriteGlobals(&buffer, true);
        Reply r{buffer};
        EXPECT_EQ(r.Slots(), c.expected) << c.globalCount;
        EXPECT_TRUE(r.AtEnd());
    }
    buffer.Seek(eBuffer_SeekStart, 0);
    VM_DebugWriteGlobals(&buffer, false);
    Reply r{buffer};
    EXPECT_EQ(r.U32(), 0u);
    EXPECT_TRUE(r.AtEnd());
}

TEST_F(DebugState, AnObjectListsItsEnumerablePropertiesByName) {
    VxObjectBase* o = Object(0);
    o->AddRealProperty("alpha", 1.25, PROPERTY_ALL);
    o->AddStringProperty("beta", "text", PROPERTY_ALL);
    o->AddRealProperty("hidden", 7.0, PROPERTY_WRITABLE | PROPERTY_CONFIGURABLE);

    VM_DebugWriteObject(&buffer, o, true);
    Reply r{buffer};
    const uint32_t n = r.U32();
    ASSERT_EQ(n, 2u);
    std::map<std::string, std::string> seen;
    for (uint32_t i = 0; i < n; ++i) {
        const std::string name = r.Text();
        const uint32_t kind = r.U32();
        if (kind == VALUE_REAL)
            seen[name] = std::to_string(r.F64());
        else if (kind == VALUE_STRING)
            seen[name] = r.Text();
        else
            ADD_FAILURE() << name << " of kind " << kind;
    }
    EXPECT_EQ(seen, (std::map<std::string, std::string>{{"alpha", std::to_string(1.25)}, {"beta", "text"}}));
    EXPECT_TRUE(r.AtEnd());

    for (const bool wanted : {false, true}) {
        buffer.Seek(eBuffer_SeekStart, 0);
        VM_DebugWriteObject(&buffer, wanted ? nullptr : o, wanted);
        Reply empty{buffer};
        EXPECT_EQ(empty.U32(), 0u);
        EXPECT_TRUE(empty.AtEnd());
    }
}

TEST_F(DebugState, TheInstanceListGivesIdAndObjectInRoomOrder) {
    CInstance* a = Spawn(kObjectOther);
    CInstance* b = Spawn(kObjectChild);
    VM_DebugWriteInstanceList(&buffer, true);
    Reply r{buffer};
    ASSERT_EQ(r.U32(), 2u);
    const uint32_t expected[] = {static_cast<uint32_t>(a->id), kObjectOther, static_cast<uint32_t>(b->id),
                                 kObjectChild};
    for (const uint32_t v : expected) EXPECT_EQ(r.U32(), v);
    EXPECT_TRUE(r.AtEnd());

    for (const bool roomless : {false, true}) {
        buffer.Seek(eBuffer_SeekStart, 0);
        if (roomless) g_pRunRoom = nullptr;
        VM_DebugWriteInstanceList(&buffer, roomless);
        Reply empty{buffer};
        EXPECT_EQ(empty.U32(), 0u);
        EXPECT_TRUE(empty.AtEnd());
    }
    g_pRunRoom = &room_;
}

TEST_F(DebugState, TheRunningGamesReplyIsGlobalsTableSizesThenInstances) {
    g_pGlobalObject = VxObjectBase_Alloc(1, VALUE_UNSET);
    g_pGlobalObject->m_pSlots[0] = ScriptValue_Real(3.0);
    g_GlobalVariableCount = 1;
    CInstance* a = Spawn(kObjectOther);
    struct Case {
        int32_t flags;
        bool globals, instances;
    };
    const Case cases[] = {{0, false, false}, {8, true, false}, {1, false, true}, {9, true, true}, {0x76, false, false}};
    for (const Case& c : cases) {
        buffer.Seek(eBuffer_SeekStart, 0);
        VM_DebugWriteBasicState(&buffer, c.flags);
        Reply r{buffer};
        const std::map<int32_t, double> globals = c.globals ? Globals{{0, 3.0}} : Globals{};
        EXPECT_EQ(r.Slots(), globals) << c.flags;
        for (int i = 0; i < 6; ++i) r.U32();  // the six table sizes
        ASSERT_EQ(r.U32(), c.instances ? 1u : 0u) << c.flags;
        if (c.instances) {
            EXPECT_EQ(r.U32(), static_cast<uint32_t>(a->id));
            EXPECT_EQ(r.U32(), static_cast<uint32_t>(kObjectOther));
        }
        EXPECT_TRUE(r.AtEnd()) << c.flags;
    }
}

}  // namespace
