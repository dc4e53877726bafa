// One pad's values as scripts read them (dead zone, threshold, axis
// directions as buttons, edges), the script constants' indices, vibration
// and description bounds, and the table's life: connection events, the
// options-word gate, a restart's announcement. The controller library is a
// fake here; Linux/GamepadM_test.cpp drives the SDL one.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../Sound/PostedEvents.h"
#include "Files/IO/Gamepad_Class.h"
#include "Files/IO/Gamepad_XInput.h"
#include "Files/Runner/GameHeader.h"
#include "Platform/MemoryManager.h"

namespace {

constexpr int32_t kGpShoulderLB = 32775;
constexpr int32_t kGpAxisLH = 32785;
constexpr int32_t kGpAxisLV = 32786;

// A pad with the given axes and buttons as its current values (the previous
// ones all 0).
struct PadValues {
    // Update takes bare pointers without lengths, so both vectors have the full size given to the
    // CGamepad constructor.
    std::vector<float> buttons = std::vector<float>(kGamepadButtons, 0.0f);
    std::vector<float> axes = std::vector<float>(kGamepadAxes, 0.0f);
};

TEST(GamepadValues, AxisValuesFollowTheDeadZoneAndTheNegateBit) {
    struct Case {
        float deadzone, raw;
        int32_t code;
        float expected;
    };
    for (const Case& c : {
             // Past the dead zone the rest of the range is stretched to start at 0: (0.6 - 0.2) /
             // (1 - 0.2) = 0.5. The value therefore grows from 0 at the edge without a jump.
             Case{0.2f, 0.1f, 0, 0.0f},        // inside the dead zone
             Case{0.2f, 0.6f, 0, 0.5f},        // rescaled past it
             Case{0.2f, -0.6f, 0, -0.5f},      // with the raw value's sign
             Case{0.2f, 0.2f, 0, 0.0f},        // at its edge
             Case{0.0f, 0.3f, kGamepadAxisNegate | 0, -0.3f},
             Case{0.0f, 0.3f, 4, 0.0f},        // no such axis
             Case{0.0f, 0.3f, -1, 0.0f},
         }) {
        CGamepad pad(kGamepadButtons, kGamepadAxes);
        PadValues v;
        v.axes[0] = c.raw;
        pad.Update(v.buttons.data(), v.axes.data());
        // Set after Update on purpose: the dead zone is applied when a value is read, so a change
        // counts at once, without a new update.
        pad.m_AxisDeadzone = c.deadzone;
        EXPECT_NEAR(pad.AxisValue(c.code), c.expected, 1e-6) << c.deadzone << " " << c.raw << " " << c.code;
    }
}

TEST(GamepadValues, ButtonCodesReadButtonsAndAxisDirectionsAgainstTheThreshold) {
    CGamepad pad(kGamepadButtons, kGamepadAxes);
    PadValues v;
    v.buttons[3] = 0.5f;    // at the threshold: down
    v.buttons[4] = 0.49f;   // below it
    v.axes[1] = -0.7f;      // pushed one way
    pad.Update(v.buttons.data(), v.axes.data());
    struct Case {
        int32_t code;
        bool down;
        float value;
    };
    // A direction code packs the axis number with flag bits; this one means axis 1 pushed to its
    // negative side. Its button value is the size of the push, so -0.7 reads as 0.7, while the
    // opposite direction reads 0.
    const int32_t up = kGamepadAxisDirection | kGamepadAxisNegative | 1;
    for (const Case& c : {
             Case{3, true, 0.5f},
             Case{4, false, 0.49f},
             Case{16, false, 0.0f},  // past the button count
             Case{-1, false, 0.0f},
             Case{up, true, 0.7f},
             Case{up | kGamepadAxisIgnored, true, 0.7f},
             Case{kGamepadAxisDirection | 1, false, 0.0f},  // the other direction
             Case{kGamepadAxisDirection | 7, false, 0.0f},  // no such axis
         }) {
        // ButtonValue does not depend on the threshold: button 4 reports 0.49 and still counts as
        // up.
        EXPECT_EQ(pad.ButtonDown(c.code), c.down) << c.code;
        EXPECT_FLOAT_EQ(pad.ButtonValue(c.code), c.value) << c.code;
    }
    EXPECT_FLOAT_EQ(pad.AxisValue(kGamepadAxisDirection | 3), 0.5f) << "an axis code that reads a button";

    // Edges: pressed in the update that crosses the threshold, released in the one that falls back.
    EXPECT_TRUE(pad.ButtonPressed(3));
    EXPECT_TRUE(pad.ButtonPressed(up));
    // The same values again make previous and current equal, which ends the press edge although
    // the button is still held.
    pad.Update(v.buttons.data(), v.axes.data());
    EXPECT_FALSE(pad.ButtonPressed(3));
    EXPECT_FALSE(pad.ButtonReleased(up));
    const PadValues rest;
    pad.Update(rest.buttons.data(), rest.axes.data());
    EXPECT_TRUE(pad.ButtonReleased(3));
    EXPECT_TRUE(pad.ButtonReleased(up));
    EXPECT_FALSE(pad.ButtonReleased(16));
    EXPECT_FALSE(pad.ButtonPressed(-5));
}

TEST(GamepadValues, ScriptConstantsMapToXInputButtonsAndAxes) {
    // Small indices such as 5 pass through unchanged. Codes just outside the known range, 32768
    // and 32785, give 0, which is also the index of a real button (32781 maps to it), so an
    // unknown code reads that button.
    const std::vector<std::pair<int32_t, int32_t>> buttons = {
        {32769, 12}, {32770, 13}, {32771, 14}, {32772, 15}, {32773, 8},  {32774, 9},  {32775, 10},
        {32776, 11}, {32777, 5},  {32778, 4},  {32779, 6},  {32780, 7},  {32781, 0},  {32782, 1},
        {32783, 2},  {32784, 3},  {5, 5},      {32768, 0},  {32785, 0},  {40000, 0},
    };
    for (const auto& [code, index] : buttons) EXPECT_EQ(XInput_MapButton(code), index) << code;
    const std::vector<std::pair<int32_t, int32_t>> axes = {
        {kGpAxisLH, 0}, {kGpAxisLV, 32769}, {32787, 2}, {32788, 32771}, {3, 3}, {32769, 0},
    };
    for (const auto& [code, index] : axes) EXPECT_EQ(XInput_MapAxis(code), index) << code;
}

TEST(GamepadValues, VibrationIsClampedAndTheDescriptionBounded) {
    CGamepad pad(kGamepadButtons, kGamepadAxes);
    struct Case {
        float left, right, wantLeft, wantRight;
    };
    // NaN is listed because its comparisons are all false, so a clamp built on them can let it
    // through; here it has to become 0.
    for (const Case& c : {Case{-1.0f, 2.0f, 0.0f, 1.0f}, Case{0.25f, 1.0f, 0.25f, 1.0f},
                          Case{std::nanf(""), 0.0f, 0.0f, 0.0f}}) {
        pad.SetVibration(c.left, c.right);
        EXPECT_EQ(pad.VibrationLeft(), c.wantLeft);
        EXPECT_EQ(pad.VibrationRight(), c.wantRight);
    }
    pad.SetDescription(std::string(600, 'd').c_str());
    EXPECT_EQ(std::string(pad.GetDescription()), std::string(512, 'd'));
    // A null description leaves the old one in place, so the 512 characters from above are still
    // there.
    pad.SetDescription(nullptr);
    EXPECT_EQ(std::string(pad.GetDescription()).size(), 512u);
}

// --- the table over a fake library ---

XInputState s_states[kGamepadCount];
// The fake's lambdas capture nothing and work on these globals: a test sets s_states and s_present
// to play the hardware, and reads s_calls to see what the code asked for and in which order.
bool s_present[kGamepadCount];
std::vector<std::string> s_calls;

// The initialisers are matched to the members by position, so their order must follow the
// declaration of GamepadLibrary. Reading a pad's state is not logged, which keeps s_calls short
// enough to compare whole. The subtype is 3 for every pad and shows up in the description as
// ARCADE STICK.
void InstallFakeLibrary() {
    g_GamepadLibrary = GamepadLibrary{
        [] { return true; },
        [] { s_calls.push_back("unload"); },
        [] { s_calls.push_back("refresh"); },
        [] { s_calls.push_back("update"); },
        [](int32_t pad, XInputState* state) {
            *state = s_states[pad];
            return s_present[pad];
        },
        [](int32_t, int32_t* subtype) {
            *subtype = 3;
            return true;
        },
        [](int32_t pad, uint16_t left, uint16_t right) {
            s_calls.push_back("vibrate " + std::to_string(pad) + " " + std::to_string(left) + " " +
                              std::to_string(right));
        },
    };
}

class GamepadTableTest : public ::testing::Test {
protected:
    void SetUp() override {
        PostedEvents_ReserveMaps(16);  // the map table outlives the test
        // Taken after the map table is reserved, so that lasting allocation is not mistaken for a
        // leak when TearDown compares the counts.
        blocks_ = MemoryManager_BlocksInUse();
        Async_ResetForTests();
        for (int32_t i = 0; i < kGamepadCount; ++i) s_states[i] = XInputState{}, s_present[i] = false;
        s_calls.clear();
        g_HeaderOptions = kHeaderOptionGameControllers;
        InstallFakeLibrary();
    }
    void TearDown() override {
        // Shutdown runs while the fake is still installed, and the posted events are reset before
        // the block count, so that a remaining difference means something was not freed.
        Gamepad_Shutdown();
        g_GamepadLibrary = GamepadLibrary{};
        g_HeaderOptions = 0;
        Async_ResetForTests();
        EXPECT_EQ(MemoryManager_BlocksInUse(), blocks_);
    }
    // "discovered 1" / "lost 0" for each posted System Event.
    static std::vector<std::string> Posted() {
        std::vector<std::string> out;
        for (const AsyncMapEventRecord* e : PostedEvents(ASYNC_EVENT_SYSTEM)) {
            // Keeps what follows the first space of the event type. Without a space, find gives
            // npos, and npos + 1 wraps to 0, so the whole text is kept.
            const std::string type = MapText(e->mapId, "event_type");
            out.push_back(type.substr(type.find(' ') + 1) + " " + std::to_string(int(MapReal(e->mapId, "pad_index"))));
        }
        return out;
    }
    int32_t blocks_ = 0;
};

TEST_F(GamepadTableTest, ConnectionsPostOneEventEachAndARestartAnnouncesAgain) {
    // Set before Gamepad_Init, which does a first scan itself: the pad is announced without a
    // separate XInput_Scan.
    s_present[2] = true;
    Gamepad_Init();
    ASSERT_EQ(g_GamepadCount, 4);
    EXPECT_EQ(Posted(), (std::vector<std::string>{"discovered 2"}));
    EXPECT_STREQ(Gamepad_Get(2)->GetDescription(), "Xbox 360 Controller (XInput ARCADE STICK)");
    EXPECT_EQ(Gamepad_Get(2)->ButtonCount(), 16);
    EXPECT_EQ(Gamepad_Get(0)->ButtonCount(), 0) << "not connected";

    XInput_Scan();  // nothing changed: nothing posted
    s_present[0] = true;
    XInput_Poll();  // a poll does not find new pads
    EXPECT_EQ(Posted().size(), 1u);
    XInput_Scan();
    s_present[2] = false;
    XInput_Poll();  // but it loses pulled ones
    EXPECT_EQ(Posted(), (std::vector<std::string>{"discovered 2", "discovered 0", "lost 2"}));
    EXPECT_STREQ(Gamepad_Get(2)->GetDescription(), "");
    EXPECT_EQ(Gamepad_Get(2)->AxisCount(), 0);

    // Only pads connected at this moment are announced again. Pad 2 is gone, so one event for pad
    // 0 joins the three already posted.
    Gamepad_AnnounceConnected();
    EXPECT_EQ(Posted().back(), "discovered 0");
    EXPECT_EQ(Posted().size(), 4u);
}

TEST_F(GamepadTableTest, APollReadsTriggersSticksAndSendsTheVibration) {
    s_present[1] = true;
    Gamepad_Init();
    CGamepad* pad = Gamepad_Get(1);
    pad->SetVibration(0.5f, 3.0f);
    // Triggers are divided by 256: 128 gives exactly 0.5 and reaches the threshold, 127 gives
    // about 0.496 and does not. The stick values are the two ends of the 16-bit range.
    s_states[1] = XInputState{kXInputA | kXInputPadLeft, 128, 127, -32768, 32767, 0, 0};
    XInput_Poll();
    EXPECT_TRUE(pad->ButtonDown(XInput_MapButton(kGpShoulderLB))) << "a trigger of 128 is half pressed";
    EXPECT_FLOAT_EQ(pad->ButtonValue(XInput_MapButton(kGpShoulderLB)), 0.5f);
    EXPECT_FALSE(pad->ButtonDown(XInput_MapButton(32776))) << "127 is not";
    EXPECT_TRUE(pad->ButtonDown(XInput_MapButton(32769)));
    EXPECT_TRUE(pad->ButtonDown(XInput_MapButton(32783)));
    EXPECT_FALSE(pad->ButtonDown(XInput_MapButton(32784)));
    EXPECT_FLOAT_EQ(pad->AxisValue(XInput_MapAxis(kGpAxisLH)), -1.0f);
    // The raw value is +32767, but the code that kGpAxisLV maps to turns the sign round.
    EXPECT_LT(pad->AxisValue(XInput_MapAxis(kGpAxisLV)), -0.99f) << "pushed up reads negative";
    // The strengths are scaled to 16 bits and cut off: 0.5 * 65535 = 32767.5 becomes 32767, and
    // 3.0 was clamped to 1 and gives 65535. Absent pads are sent nothing.
    EXPECT_EQ(s_calls, (std::vector<std::string>{"refresh", "update", "vibrate 1 32767 65535"}));
}

TEST_F(GamepadTableTest, WithoutTheOptionsBitOrTheLibraryNothingIsScannedOrPolled) {
    struct Case {
        const char* name;
        uint64_t options;
        bool library;
    };
    // The first case sets every other bit of the word, so only the one for game controllers can be
    // what holds the scan back.
    for (const Case& c : {Case{"bit 2 clear", ~kHeaderOptionGameControllers, true},
                          Case{"no library", kHeaderOptionGameControllers, false}}) {
        SCOPED_TRACE(c.name);
        s_calls.clear();
        // A pad is there to be found, so the empty results below come from the gate and not from a
        // lack of hardware.
        s_present[0] = true;
        g_HeaderOptions = c.options;
        if (!c.library) g_GamepadLibrary.load = [] { return false; };
        Gamepad_Init();
        XInput_Scan();
        XInput_Poll();
        EXPECT_TRUE(Posted().empty());
        EXPECT_FALSE(Gamepad_Get(0)->IsConnected());
        // Compared before Gamepad_Shutdown, so that calls made while shutting down cannot appear
        // in the list.
        EXPECT_EQ(s_calls, (std::vector<std::string>{})) << "the library was asked nothing";
        Gamepad_Shutdown();
        // Puts back the load function that the second case replaced; TearDown then shuts down once
        // more with a complete fake.
        InstallFakeLibrary();
    }
}

}  // namespace
