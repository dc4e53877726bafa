// The frame-rate number: sampled and drawn only in debug mode, averaged over
// its ring once a ring's worth of samples, green at the room speed and red
// below it.

#include "PlayControls.h"

namespace PlayControlsTest {
namespace {

class FrameRate : public PlayControls {
protected:
    double fps_ = -4;
    void SetUp() override {
        PlayControls::SetUp();
        EnterPlayRoom(3, 91);
        // A fresh one in the play room: its ring is a room speed's worth of samples.
        fps_ = Num(CallByName("instance_create", {64, -32, double(O::ObjFps)}));
        Global(G::Debug) = 1;
    }
    void TearDown() override {
        Global(G::Debug) = 0;
        g_RunState.fpsReal = 0;
        if (InstanceOf(fps_) != nullptr) pfl_Object_ObjFps_Other_3(InstanceOf(fps_), InstanceOf(fps_));
        Step();
        PlayControls::TearDown();
    }
    void Sample(float fps, int32_t n = 1) {
        g_RunState.fpsReal = fps;
        for (int32_t i = 0; i < n; ++i) pfl_Object_ObjFps_Step_1(InstanceOf(fps_), InstanceOf(fps_));
    }
    double Average() const { return Slot(fps_, I::_FpsAverage); }
};

// With Debug off it neither samples nor draws; switched on it goes on where it was.
TEST_F(FrameRate, DoesNothingOutOfDebugMode) {
    Global(G::Debug) = 0;
    Sample(60, 120);
    EXPECT_EQ(Slot(fps_, I::_FpsHeartbeat), 0);
    Compiled::SetTargetSlot(static_cast<int32_t>(fps_), I::_FpsAverage, Local(45).m_Value);
    Draw(pfl_Object_ObjFps_Draw_73, fps_);
    EXPECT_TRUE(Seen().draws.empty());
    Global(G::Debug) = 1;
    Sample(60, 3);
    EXPECT_EQ(Slot(fps_, I::_FpsHeartbeat), 3);
}

// The first average comes at the ring's size - 1 samples, with one element
// still Create's 0 (so 49 samples of 60 over 50 give 59); the next ones come a
// ring later and cover the whole ring; the ring keeps its size.
TEST_F(FrameRate, AveragesOnceARingOfSamples) {
    const double size = Slot(fps_, I::_FpsArrSize);
    ASSERT_EQ(size, RoomSpeed());
    ASSERT_EQ(size, 50);
    Sample(60, 48);
    EXPECT_EQ(Average(), 0) << "no average before the ring's size - 1 samples";
    Sample(60);
    EXPECT_EQ(Average(), 59);
    Sample(40, 49);
    EXPECT_EQ(Average(), 59) << "unchanged within a period";
    Sample(40);
    EXPECT_EQ(Average(), 40) << "the whole ring now holds 40";
    Sample(30, 25);
    Sample(50, 25);
    EXPECT_EQ(Average(), 40);
    // Samples 100 to 149: the ring's last element, then from its start on, in order.
    std::vector<double> ring, expected;
    for (int32_t i = 0; i < 50; ++i) {
        ring.push_back(Num(Compiled::Element(Compiled::TargetSlot(static_cast<int32_t>(fps_), I::_FpsArr), i)));
        expected.push_back(i < 24 || i == 49 ? 30 : 50);
    }
    EXPECT_EQ(ring, expected);
}

// Drawn in the top-left corner: red below the room speed, green at it and
// above; nothing until an average exists.
TEST_F(FrameRate, RedBelowTheRoomSpeedGreenAtIt) {
    struct Case {
        double average, colour;
        const char* text;  // nullptr: no text
    } cases[] = {{49, 255, "49"}, {50, 32768, "50"}, {75, 32768, "75"}, {0, 255, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.average);
        Compiled::SetTargetSlot(static_cast<int32_t>(fps_), I::_FpsAverage, Local(c.average).m_Value);
        Draw(pfl_Object_ObjFps_Draw_73, fps_);
        const std::vector<DrawCall> colours = DrawsOf(kDrawSetColour);
        ASSERT_EQ(colours.size(), 1u);
        EXPECT_EQ(colours[0].numbers[0], c.colour);
        const std::vector<DrawCall> texts = DrawsOf(kDrawText);
        if (c.text == nullptr) {
            EXPECT_TRUE(texts.empty());
        } else {
            ASSERT_EQ(texts.size(), 1u);
            EXPECT_EQ(texts[0].text, c.text);
            EXPECT_EQ(texts[0].numbers, (std::vector<double>{8, 32}));
        }
    }
}

// The one placed at start-up lives on through the rooms with the ring it was
// made with; Destroy lets go of the ring.
TEST_F(FrameRate, PersistsAndReleasesItsRing) {
    const std::vector<double> all = Instances(O::ObjFps);
    ASSERT_EQ(all.size(), 2u) << "the start-up one, kept, and the test's";
    const double startUp = all[0] == fps_ ? all[1] : all[0];
    EXPECT_EQ(Slot(startUp, I::_FpsArrSize), 40) << "its ring is the first room's speed, whatever the room runs at";
    pfl_Object_ObjFps_Destroy_0(InstanceOf(fps_), InstanceOf(fps_));
    EXPECT_NE(Compiled::TargetSlot(static_cast<int32_t>(fps_), I::_FpsArr).m_Value.Kind(), VALUE_ARRAY);
}

}  // namespace
}  // namespace PlayControlsTest
