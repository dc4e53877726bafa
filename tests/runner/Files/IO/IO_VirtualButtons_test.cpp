/*
 * Checks on-screen buttons that act as keys or mouse buttons. Records in g_pVirtualButtons are
 * filled by the Add helper, from INI text or from a saved block. A step then compares pointer slot
 * 0 with their rectangles and turns a hit into the bound key's or mouse button's state, which the
 * tests read through the ordinary input functions. Other tests cover the drawn vertices and the
 * save format. GUI matrix, sizes and drawing are supplied through hooks in
 * g_VirtualButtonServices.
 */
#include "Files/IO/IO_VirtualButtons.h"

#include <gtest/gtest.h>

#include <vector>

#include "Files/Base/IniFile.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Code/Code_Constant.h"
#include "InputFixture.h"

namespace {

constexpr int32_t kVkSpace = 32;
constexpr int32_t kVkLeft = 37;

class VirtualButtonTest : public InputTest {
protected:
    // Constants are registered anew before the input fixture starts, and TearDown undoes the two
    // in reverse order.
    void SetUp() override {
        Code_Constant_Free();
        Code_Constant_RegisterBuiltIns();
        InputTest::SetUp();
    }
    void TearDown() override {
        InputTest::TearDown();
        Code_Constant_Free();
    }

    // A button in use over the rectangle, bound to a key (or, with key 0, a mouse button).
    static VirtualButton* Add(int32_t slot, int32_t x, int32_t y, int32_t w, int32_t h, int32_t key,
                              int32_t mouse = 0) {
        // Called on each Add. A table that already exists is kept, so several buttons can be added
        // one after another.
        IO_CreateVirtualButtons();
        VirtualButton& b = g_pVirtualButtons[slot];
        b.flags = kVirtualButtonInUse;
        // The edges are stored besides the size and have to agree with it. Right and bottom lie
        // just outside the rectangle: x 10 with width 20 gives right 30, and column 29 is the last
        // one hit.
        b.left = x, b.top = y, b.width = w, b.height = h, b.right = x + w, b.bottom = y + h;
        b.keyCode = key;
        b.mouseButton = mouse;
        return &b;
    }

    // Just queues the messages, so the pointer reaches the buttons at the next Step().
    static void PointerAt(int32_t x, int32_t y) {
        IO_QueueMouseMove(x, y);
        IO_QueueMouseDown(kIOMouseLeft, x, y);
    }
};

// Every text goes through both functions, and at most one of them gives a code. VK_ and MB_ names
// are looked up, and an unknown name gives 0. A text without such a prefix stands for its first
// character, so "zebra" gives 'z', while a leading space gives 0.
TEST_F(VirtualButtonTest, IniTextsGiveKeyAndMouseCodes) {
    struct Case {
        const char* text;
        int32_t key, mouse;
    } cases[] = {
        {"VK_SPACE", kVkSpace, 0}, {"VK_LeFt", kVkLeft, 0},  // names ignore letter case
        {"VK_NOSUCHKEY", 0, 0},    {"VK_F12", 123, 0},
        {"MB_RIGHT", 0, 2},        {"MB_middle", 0, 3},
        {"MB_NOSUCH", 0, 0},       {" A", 0, 0},
        {"Z", 'Z', 0},             {"zebra", 'z', 0},
        {"", 0, 0},                {"vk_left", 'v', 0},  // the prefix itself is written in capitals
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IO_VirtualButtonKeyFromText(c.text), c.key) << c.text;
        EXPECT_EQ(IO_VirtualButtonMouseFromText(c.text), c.mouse) << c.text;
    }
}

TEST_F(VirtualButtonTest, IniButtonsAreReadIntoATableMadeBeforeStartUp) {
    IniFile ini;
    ini.OpenFromString(
        "[IO_VIRTUAL_BUTTONS]\nNUM_BUTTONS=3\n"
        "[IO_BUTTON_0]\nX=10\nY=20\nW=30\nH=40\nU=5\nV=6\nKEY=VK_SPACE\n"
        "[IO_BUTTON_1]\nX=1\nKEY=MB_LEFT\nBUTTON=MB_LEFT\n"
        "[IO_BUTTON_2]\nKEY=VK_UNKNOWN\n");
    // Makes sure the table does not exist yet, so that reading the INI has to create it.
    ASSERT_EQ(g_pVirtualButtons, nullptr);
    IO_ReadVirtualButtonsIni(&ini);
    IO_Init();  // keeps what the loader read
    ASSERT_NE(g_pVirtualButtons, nullptr);
    ASSERT_EQ(g_VirtualButtonCount, kVirtualButtonCount);

    const VirtualButton& a = g_pVirtualButtons[0];
    EXPECT_EQ(a.flags, kVirtualButtonInUse);
    EXPECT_EQ(a.index, 0);
    EXPECT_EQ(a.left, 10);
    EXPECT_EQ(a.top, 20);
    EXPECT_EQ(a.right, 40);
    EXPECT_EQ(a.bottom, 60);
    EXPECT_EQ(a.textureU, 5);
    EXPECT_EQ(a.textureV, 6);
    EXPECT_EQ(a.keyCode, kVkSpace);
    EXPECT_EQ(g_pVirtualButtons[1].keyCode, 0);
    EXPECT_EQ(g_pVirtualButtons[1].mouseButton, 1);
    // A section with an unknown key name still takes up its record, just without a binding.
    EXPECT_EQ(g_pVirtualButtons[2].flags, kVirtualButtonInUse);
    EXPECT_EQ(g_pVirtualButtons[2].keyCode, 0);
    EXPECT_EQ(g_pVirtualButtons[3].flags, 0);
    EXPECT_EQ(g_pVirtualButtons[3].index, 3);
    IO_Shutdown();
    EXPECT_EQ(g_VirtualButtonCount, 0);
}

TEST_F(VirtualButtonTest, IniSectionsBeyondTheFreeRecordsAreSkipped) {
    IO_CreateVirtualButtons();
    // Leaves a single free record for two sections. The first section gets it and its X of 7 is
    // stored, and the second finds no room.
    for (int32_t i = 0; i < kVirtualButtonCount - 1; ++i) g_pVirtualButtons[i].flags = kVirtualButtonInUse;
    IniFile ini;
    ini.OpenFromString("[IO_VIRTUAL_BUTTONS]\nNUM_BUTTONS=2\n[IO_BUTTON_0]\nX=7\n[IO_BUTTON_1]\nX=8\n");
    IO_ReadVirtualButtonsIni(&ini);
    EXPECT_EQ(g_pVirtualButtons[kVirtualButtonCount - 1].left, 7);
    EXPECT_EQ(IO_FindFreeVirtualButton(), nullptr);
    // Record 5 is now the lowest free one, and the two calls below with indexes just outside the
    // table must not free another.
    IO_DeleteVirtualButton(5);
    IO_DeleteVirtualButton(kVirtualButtonCount);  // ignored
    IO_DeleteVirtualButton(-1);
    EXPECT_EQ(IO_FindFreeVirtualButton(), &g_pVirtualButtons[5]);
    IO_ClearVirtualButtons();
    for (int32_t i = 0; i < kVirtualButtonCount; ++i) EXPECT_EQ(g_pVirtualButtons[i].flags, 0) << i;
}

// A virtual button differs from a real key in its first step: it reports pressed but not yet down,
// whereas a queued key reports both. Down follows from step 2 and holds without a new press until
// the pointer is released.
TEST_F(VirtualButtonTest, HeldButtonActsAsItsKeyStepByStep) {
    Add(0, 100, 100, 50, 50, kVkSpace);
    PointerAt(120, 120);
    Step();
    EXPECT_TRUE(IO_KeyPressed(kVkSpace));
    EXPECT_FALSE(IO_KeyDown(kVkSpace));
    for (int step = 2; step <= 3; ++step) {
        Step();
        EXPECT_TRUE(IO_KeyDown(kVkSpace)) << "step " << step;
        EXPECT_FALSE(IO_KeyPressed(kVkSpace)) << "step " << step;
    }
    IO_QueueMouseUp(kIOMouseLeft, 120, 120);
    Step();
    EXPECT_TRUE(IO_KeyReleased(kVkSpace));
    EXPECT_FALSE(IO_KeyDown(kVkSpace));
    Step();
    EXPECT_FALSE(IO_KeyReleased(kVkSpace));
}

TEST_F(VirtualButtonTest, EdgesOverlapsAndSlotsBeyondThirtyTwo) {
    struct Case {
        int32_t x, y;
        bool hit;
    } cases[] = {{10, 10, true}, {29, 29, true}, {30, 15, false}, {15, 30, false}, {9, 15, false}};
    Add(0, 10, 10, 20, 20, 'A');
    for (const Case& c : cases) {
        // The reset makes the next step a first one, which discards queued input. The empty step
        // uses that up so that the pointer queued after it counts. The button table is not touched
        // by the reset.
        IO_ResetState();
        Step();
        PointerAt(c.x, c.y);
        Step();
        EXPECT_EQ(IO_KeyPressed('A'), c.hit) << c.x << "," << c.y;
        // Lets the pointer go again, so that no case leaves it held for the overlap check below.
        IO_QueueMouseUp(kIOMouseLeft, c.x, c.y);
        Step();
    }

    Add(1, 0, 0, 100, 100, 'B');
    // Covers the same point as the other two, so its slot number is the sole reason for it not
    // being hit.
    Add(40, 0, 0, 100, 100, 'C');
    PointerAt(15, 15);
    Step();
    EXPECT_TRUE(IO_KeyPressed('A'));
    EXPECT_TRUE(IO_KeyPressed('B')) << "overlapping buttons are both hit";
    EXPECT_FALSE(IO_KeyPressed('C')) << "only the first 32 records are tested";
}

TEST_F(VirtualButtonTest, MouseButtonBindingAndTheGuiTransform) {
    Add(0, 0, 0, 10, 10, 0, kIOMouseRight);
    // The GUI is half the window's size: window (15, 15) is GUI (7.5, 7.5).
    g_VirtualButtonServices.guiInverseMatrix = [](float m[16]) {
        // Writes just the x and y scale and leaves the other entries as the caller set them.
        // Without the transform the point (15, 15) would miss the 10 by 10 button; halved to (7.5,
        // 7.5) it hits.
        m[0] = 0.5f;
        m[5] = 0.5f;
        return true;
    };
    PointerAt(15, 15);
    Step();
    EXPECT_TRUE(IO_MouseButtonPressed(kIOMouseRight, 0));
    Step();
    // Still held in the second step, although the pointer slot has been used up and reads 0. The
    // held state does not depend on the slot staying set.
    EXPECT_TRUE(IO_MouseButtonDown(kIOMouseRight, 0));
    EXPECT_EQ(g_InputFrame.pointers[0].flags, 0u) << "a tested slot is consumed";
}

TEST_F(VirtualButtonTest, NoPassDuringPlayback) {
    Add(0, 0, 0, 10, 10, 'A');
    g_IOServices.playbackActive = [] { return true; };
    // Placed straight into the frame, inside the button. The active playback is thus what keeps A
    // from being pressed, not a missed rectangle.
    g_InputFrame.pointers[0] = PointerSlot{kIOPointerDown, 5, 5, 0, 0};
    IO_Update();
    EXPECT_FALSE(IO_KeyPressed('A'));
}

std::vector<VirtualButtonVertex> s_drawn;

// Worked through: the offset of 20 on both sides leaves 200 of the 240 pixels, so a GUI width of
// 100 is scaled by 2. The height of -1 takes the back buffer's 100, a scale of 1. The first
// button's right edge lands at 20 + 50 * 2 = 120 and its bottom stays at 25.
TEST_F(VirtualButtonTest, VisibleButtonsAreDrawnInsideTheLetterbox) {
    s_drawn.clear();
    Add(0, 0, 0, 50, 25, 'A')->flags |= kVirtualButtonVisible;
    Add(40, 50, 25, 50, 25, 'B')->flags |= kVirtualButtonVisible;  // drawn, though never pressed
    Add(1, 0, 0, 5, 5, 'C');                                       // hidden
    g_VirtualButtonServices.guiSize = [](int32_t* w, int32_t* h) {
        *w = 100;
        *h = -1;  // follows the back buffer
    };
    g_VirtualButtonServices.backBufferSize = [](int32_t* w, int32_t* h) {
        *w = 240;
        *h = 100;
        return true;
    };
    g_VirtualButtonServices.appSurfaceOffset = [](int32_t* x, int32_t* y) {
        *x = 20;
        *y = 0;
    };
    g_VirtualButtonServices.drawTriangles = [](const VirtualButtonVertex* v, int32_t count) {
        s_drawn.assign(v, v + count);
    };
    IO_DrawVirtualButtons();
    // Two visible buttons with two triangles of three vertices each. Each pair runs top left, top
    // right, bottom right, then bottom right, bottom left, top left.
    ASSERT_EQ(s_drawn.size(), 12u);
    const float expected[][2] = {{20, 0},   {120, 0},   {120, 25}, {120, 25}, {20, 25},  {20, 0},
                                 {120, 25}, {220, 25},  {220, 50}, {220, 50}, {120, 50}, {120, 25}};
    for (size_t i = 0; i < s_drawn.size(); ++i) {
        EXPECT_FLOAT_EQ(s_drawn[i].x, expected[i][0]) << i;
        EXPECT_FLOAT_EQ(s_drawn[i].y, expected[i][1]) << i;
        EXPECT_EQ(s_drawn[i].colour, 0xFFFFFFFFu);
        EXPECT_FLOAT_EQ(s_drawn[i].z, 0.5f);
    }
}

TEST_F(VirtualButtonTest, SavedBlockRestoresEveryRecord) {
    Add(0, 1, 2, 3, 4, 'A')->flags |= kVirtualButtonVisible;
    Add(127, 5, 6, 7, 8, 0, kIOMouseMiddle)->textureU = 9;
    IBuffer buffer(16, eBuffer_Grow, 1);
    IO_SaveVirtualButtons(&buffer);
    // A header of 8 bytes, version then count, followed by 44 bytes for each of the 128 records,
    // used or not: 5640 bytes. The buffer starts at 16 bytes and has to grow.
    EXPECT_EQ(buffer.m_Position, 8 + kVirtualButtonCount * 44);

    IO_ClearVirtualButtons();
    g_pVirtualButtons[3].flags = kVirtualButtonInUse;  // not in the saved game: freed by the load
    // Saving leaves the position at the end, and loading reads from the current position.
    buffer.Seek(eBuffer_SeekStart, 0);
    ASSERT_TRUE(IO_LoadVirtualButtons(&buffer));
    EXPECT_EQ(g_pVirtualButtons[0].flags, kVirtualButtonInUse | kVirtualButtonVisible);
    EXPECT_EQ(g_pVirtualButtons[0].right, 4);
    EXPECT_EQ(g_pVirtualButtons[0].keyCode, 'A');
    EXPECT_EQ(g_pVirtualButtons[127].mouseButton, kIOMouseMiddle);
    EXPECT_EQ(g_pVirtualButtons[127].textureU, 9);
    EXPECT_EQ(g_pVirtualButtons[127].index, 127);
    EXPECT_EQ(g_pVirtualButtons[3].flags, 0);
}

TEST_F(VirtualButtonTest, BadBlocksFailAndLeaveTheTable) {
    Add(2, 1, 1, 1, 1, 'A');
    IBuffer buffer(16, eBuffer_Grow, 1);
    IO_SaveVirtualButtons(&buffer);

    // Another version.
    ScriptValue v = ScriptValue_Real(850);
    buffer.Poke(0, eBuffer_S32, &v);
    buffer.Seek(eBuffer_SeekStart, 0);
    // Record 2 is in use in the saved block but cleared in the table, so a failing load that wrote
    // something would show in the last check of this part.
    IO_ClearVirtualButtons();
    EXPECT_FALSE(IO_LoadVirtualButtons(&buffer));

    // A count the block cannot hold.
    v = ScriptValue_Real(kVirtualButtonSaveVersion);
    // The right version is put back first, so that the count alone makes the next load fail. 1000
    // records would need 44008 bytes and the block has 5640.
    buffer.Poke(0, eBuffer_S32, &v);
    v = ScriptValue_Real(1000);
    buffer.Poke(4, eBuffer_S32, &v);
    buffer.Seek(eBuffer_SeekStart, 0);
    EXPECT_FALSE(IO_LoadVirtualButtons(&buffer));
    EXPECT_EQ(g_pVirtualButtons[2].flags, 0) << "a failed load writes nothing";

    // More records than the table holds: the first 128 are kept.
    IBuffer big(16, eBuffer_Grow, 1);
    IO_SaveVirtualButtons(&big);
    // A count of 130 needs 8 + 130 * 44 = 5728 bytes, more than one saved block holds. The extra
    // blocks supply them, so the load passes the size check and reaches the limit of the table.
    for (int i = 0; i < 10; ++i) IO_SaveVirtualButtons(&big);  // plenty of bytes behind the count
    v = ScriptValue_Real(130);
    big.Poke(4, eBuffer_S32, &v);
    big.Seek(eBuffer_SeekStart, 0);
    EXPECT_TRUE(IO_LoadVirtualButtons(&big));
    EXPECT_EQ(g_VirtualButtonCount, kVirtualButtonCount);
}

}  // namespace
