#pragma once
// Test support: the world fixture (objects, rooms, instances) with a window
// of the given size, the OpenGL device, texture slots and the batcher at
// their start inside an open frame; skipped without a display. Derived
// fixtures add their own set-up after SetUp and undo it before TearDown,
// when `shown_` says the window was opened.

#include <cstdint>

#include "../Object/WorldFixture.h"
#include "DisplayTestEnvironment.h"
#include "Files/Graphics/Graphics_Views.h"
#include "Linux/MessageBoxM.h"

class WorldDisplayTest : public WorldTest {
protected:
    WorldDisplayTest(int32_t width, int32_t height) : width_(width), height_(height) {}
    void SetUp() override {
        WorldTest::SetUp();
        if (!Platform_HasDisplay()) GTEST_SKIP() << "no display";
        shown_ = true;
        GR_Frame_ResetState();
        ASSERT_TRUE(session_.Open(width_, height_));
    }
    void TearDown() override {
        if (shown_) {
            session_.Close();
            GR_Frame_ResetState();
        }
        WorldTest::TearDown();
    }

    int32_t width_, height_;
    bool shown_ = false;
    DisplayTestTextures session_;
};
