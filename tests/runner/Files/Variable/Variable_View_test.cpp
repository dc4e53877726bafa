// Background and view variables over the room's slots.

#include "VariableFixture.h"

namespace {

// Knows one background, number 3. For another index it returns false and leaves w and h alone, and
// the size variables then read 0.
bool Background3Is64By32(int32_t index, int32_t* w, int32_t* h) {
    if (index != 3) return false;
    *w = 64;
    *h = 32;
    return true;
}

class ViewVariableTest : public VariableTest {
protected:
    // The room's slots point into the fixture's own arrays, so a test can look at a slot directly
    // or take one away by clearing its pointer.
    void SetUp() override {
        VariableTest::SetUp();
        for (int32_t i = 0; i < kRoomBackgroundCount; ++i) room_.m_pBackgrounds[i] = &backgrounds_[i];
        for (int32_t i = 0; i < kRoomViewCount; ++i) room_.m_pViews[i] = &views_[i];
    }
    RoomBackground backgrounds_[kRoomBackgroundCount]{};
    RoomView views_[kRoomViewCount]{};
};

TEST_F(ViewVariableTest, SlotIndicesOutsideZeroToSevenAddressSlotZero) {
    for (int32_t index : {kArrayNoIndex, 8, -1}) {
        // Without this reset, the 12.5 left by the turn before would hide a write that went to
        // another slot.
        backgrounds_[0].x = 0.0f;
        ASSERT_TRUE(WriteGlobal("background_x", 12.5, index));
        EXPECT_EQ(backgrounds_[0].x, 12.5f) << index;
        EXPECT_EQ(Global("background_x", index), 12.5) << index;
    }
    ASSERT_TRUE(WriteGlobal("view_wview", 320.0, 7));
    EXPECT_EQ(views_[7].wview, 320.0f);
    EXPECT_EQ(Global("view_wview", 7), 320.0);
}

TEST_F(ViewVariableTest, StoredForms) {
    struct Case {
        const char* name;
        int32_t slot;
        double written;
        double read;
    };
    // Whole-number fields round halves to the even neighbour: 10.5 reads 10, 11.5 reads 12 and
    // -2.5 reads -2. Switches turn on above 0.5, so 0.6 reads 1 and 0.5 reads 0, and a 2 or 3
    // reads back as 1. Fields kept as float return 0.1 as its nearest float.
    const Case cases[] = {
        {"background_blend", 2, -1, -1},  // the slot colour reads signed
        {"background_color", 0, -1, 4294967295.0},  // the room colour unsigned
        {"background_index", 1, 99, 99},  // no check that it exists
        {"background_alpha", 1, 1.5, 1.5},  // not clamped
        {"background_xscale", 4, 0.1, 0.10000000149011612},
        {"background_htiled", 5, 0.6, 1},
        {"background_vtiled", 5, 0.5, 0},
        {"background_visible", 6, 2, 1},
        {"view_xport", 1, 10.5, 10},
        {"view_xport", 1, 11.5, 12},
        {"view_xview", 1, 10.5, 10.5},
        {"view_angle", 2, 400, 400},  // not wrapped
        {"view_hborder", 3, -2.5, -2},
        {"view_object", 3, 6.7, 7},
        {"view_surface_id", 3, -1, -1},
        {"view_visible", 4, 0.4, 0},
        {"view_enabled", 0, 1, 1},
        {"background_showcolor", 0, 3, 1},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(WriteGlobal(c.name, c.written, c.slot)) << c.name;
        EXPECT_EQ(Global(c.name, c.slot), c.read) << c.name << " = " << c.written;
    }
    // The stored bits are those of -1; only the read takes them as unsigned, which gives
    // 4294967295.
    EXPECT_EQ(room_.m_BackgroundColour, -1);
    // Comes from the later of the two view_xport rows, so their order matters.
    EXPECT_EQ(views_[1].xport, 12);
}

// Writes through one spelling and reads through the other, so two separate values would fail.
TEST_F(ViewVariableTest, BothSpellingsOfTheRoomColour) {
    ASSERT_TRUE(WriteGlobal("background_colour", 255.0));
    EXPECT_EQ(Global("background_color"), 255.0);
    ASSERT_TRUE(WriteGlobal("background_showcolour", 1.0));
    EXPECT_EQ(Global("background_showcolor"), 1.0);
}

TEST_F(ViewVariableTest, BackgroundSizeComesFromTheAssetTheSlotShows) {
    g_VariableServices.backgroundSize = Background3Is64By32;
    // Slot 2 shows asset 3: the size is looked up by the index stored in the slot, not by the
    // slot's own number.
    backgrounds_[2].index = 3;
    EXPECT_EQ(Global("background_width", 2), 64.0);
    EXPECT_EQ(Global("background_height", 2), 32.0);
    // The unknown index is accepted, and the size must drop to 0 instead of keeping 64 by 32.
    ASSERT_TRUE(WriteGlobal("background_index", 99.0, 2));
    EXPECT_EQ(Global("background_width", 2), 0.0);
    EXPECT_EQ(Global("background_height", 2), 0.0);
}

TEST_F(ViewVariableTest, ReadOnlyEntries) {
    g_RunState.viewCurrent = 3;
    EXPECT_EQ(Global("view_current"), 3.0);
    for (const char* name : {"view_current", "background_width", "background_height"})
        EXPECT_FALSE(WriteGlobal(name, 1.0)) << name;
    EXPECT_EQ(g_RunState.viewCurrent, 3);
}

TEST_F(ViewVariableTest, MissingSlotsAndRoomsReadZero) {
    room_.m_pViews[5] = nullptr;
    // A write to a missing slot reports success although nothing is stored, and the read after it
    // gives 0.
    EXPECT_TRUE(WriteGlobal("view_xview", 5.0, 5));
    EXPECT_EQ(Global("view_xview", 5), 0.0);
    g_pRunRoom = nullptr;
    EXPECT_EQ(Global("background_x", 0), 0.0);
    EXPECT_EQ(Global("view_enabled"), 0.0);
    EXPECT_TRUE(WriteGlobal("background_color", 5.0));
}

}  // namespace
