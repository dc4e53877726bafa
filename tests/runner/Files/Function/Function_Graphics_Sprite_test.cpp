// The sprite, background and text-drawing part of the Graphic family through
// the registry: its table in order, frame selection from the calling
// instance, the refusals, text of any kind, tiling over the current room, and
// the direct forms compiled code calls.

#include <gtest/gtest.h>

#include <algorithm>

#include "../Code/ErrorCapture.h"
#include "../Font/SlotSprite.h"
#include "../Graphics_API/TextureFixture.h"
#include "BuiltinByName.h"
#include "Files/Font/Font_Main.h"
#include "Files/Function/Function_Graphics.h"
#include "Files/Function/Function_Graphics_Sprite.h"
#include "Files/Graphics/Draw_Colour.h"
#include "Files/Graphics/Graphics_Text.h"
#include "Files/Graphics/Graphics_TextureDraw.h"
#include "Files/Instance/Instance_Class.h"
#include "Files/Instance/Instance_Services.h"
#include "Files/Room/Room_Class.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Main.h"

namespace {

// Checks the sprite, background and text built-ins by the vertices they send to a recording device
// instead of by pixels. The fixture makes a sprite whose three frames are 10, 20 and 30 wide, so
// the width of what was drawn tells which frame was chosen. Calls go through the registry by name
// or straight to the direct functions, and Vertices() then flushes the batch and hands back what
// is new. Refused draws are checked twice: by the message reported and by the absence of vertices.
// The table below fixes both the order of registration and the argument count of each name.
const std::vector<std::pair<const char*, int32_t>> kSpriteAndTextTable = {
    {"draw_sprite", 4}, {"draw_sprite_ext", 9}, {"draw_sprite_part", 8}, {"draw_sprite_part_ext", 12},
    {"draw_sprite_general", 16}, {"draw_sprite_stretched", 6}, {"draw_sprite_stretched_ext", 8},
    {"draw_sprite_tiled", 4}, {"draw_sprite_tiled_ext", 8}, {"draw_sprite_pos", 11}, {"draw_self", 0},
    {"draw_background", 3}, {"draw_background_ext", 8}, {"draw_background_part", 7},
    {"draw_background_part_ext", 11}, {"draw_background_general", 15}, {"draw_background_stretched", 5},
    {"draw_background_stretched_ext", 7}, {"draw_background_tiled", 3}, {"draw_background_tiled_ext", 7},
    {"draw_set_font", 1}, {"draw_set_halign", 1}, {"draw_set_valign", 1}, {"string_width", 1},
    {"string_height", 1}, {"string_width_ext", 3}, {"string_height_ext", 3}, {"draw_text", 3},
    {"draw_text_ext", 5}, {"draw_text_transformed", 6}, {"draw_text_ext_transformed", 8},
    {"draw_text_colour", 8}, {"draw_text_color", 8}, {"draw_text_ext_colour", 10}, {"draw_text_ext_color", 10},
    {"draw_text_transformed_colour", 11}, {"draw_text_transformed_color", 11},
    {"draw_text_ext_transformed_colour", 13}, {"draw_text_ext_transformed_color", 13},
};

class GraphicsSpriteBuiltins : public TextureRecordingTest {
protected:
    static void SetUpTestSuite() { RegisterOnce("draw_sprite", Function_Graphics_RegisterSpriteAndText); }
    void SetUp() override {
        TextureRecordingTest::SetUp();
        // Alpha and draw colour are shared drawing state, so each test starts from full alpha and
        // the reset colour.
        GR_TextureDraw_SetAlpha(1.0f);
        Draw_ResetColour();
        sprite_ = SlotSprite_Make(slots_, 3);  // frames 10, 20 and 30 wide
        room_.m_Width = 40;
        room_.m_Height = 20;
        // The global points at a member of this fixture, so TearDown has to clear it before the
        // room goes away.
        g_pRunRoom = &room_;
        GR_SetViewProjection(0.0f, 0.0f, 640.0f, 480.0f, 0.0f);
        GR_InvalidateVisibleArea();
    }
    void TearDown() override {
        g_pRunRoom = nullptr;
        SlotSprite_DeleteAll();
        Text_Shutdown();
        TextureRecordingTest::TearDown();
    }
    // Every vertex drawn since the last call.
    std::vector<BatchVertex24> Vertices() {
        // Draws are batched, so they must be flushed before they show up as recorded draw calls.
        GraphicsFlush();
        std::vector<BatchVertex24> out;
        for (size_t n = seen_; n < DrawCalls(); ++n)
            for (const BatchVertex24& v : Drawn(n)) out.push_back(v);
        // Moves the mark past what was just read, so each check sees the vertices of its own calls
        // alone.
        seen_ = DrawCalls();
        return out;
    }
    // Horizontal extent of the vertices, largest x less smallest. It gives -1 when nothing was
    // drawn, which no real width can equal.
    static float Width(const std::vector<BatchVertex24>& v) {
        if (v.empty()) return -1.0f;
        auto [lo, hi] = std::minmax_element(v.begin(), v.end(), [](auto& a, auto& b) { return a.x < b.x; });
        return hi->x - lo->x;
    }

    int32_t slots_[3] = {};
    int32_t sprite_ = -1;
    size_t seen_ = 0;
    CRoom room_;
};

TEST_F(GraphicsSpriteBuiltins, TheTableIsRegisteredInOrderWithItsArgumentCounts) {
    ExpectRegisteredInOrder(kSpriteAndTextTable);
}

TEST_F(GraphicsSpriteBuiltins, ANegativeFrameIsTheCallingInstancesImageIndexRoundedDown) {
    CInstance self(0, 0, 100001, 0, false);
    // 2.7 rounds down to frame 2, the one 30 wide; rounding to nearest would ask for frame 3, past
    // the last frame.
    self.image_index = 2.7f;
    CallByName("draw_sprite", {Val(sprite_), Val(-1), Val(50), Val(50)}, &self);
    EXPECT_FLOAT_EQ(Width(Vertices()), 30.0f);
    // An explicit frame wins over image_index: frame 1 is 20 wide.
    CallByName("draw_sprite", {Val(sprite_), Val(1), Val(50), Val(50)}, &self);
    EXPECT_FLOAT_EQ(Width(Vertices()), 20.0f);
    // The direct form does the same, and draw_self uses the instance's own fields.
    Graphics_DrawSpriteExt(&self, sprite_, -1, 50, 50, 1, 1, 0, 0xFFFFFF, 1);
    EXPECT_FLOAT_EQ(Width(Vertices()), 30.0f);
    self.sprite_index = sprite_;
    // 0.9 gives frame 0, 10 wide, and the x scale of 2 makes it 20. That equals the plain width of
    // frame 1, but frame 1 at this scale would measure 40.
    self.image_index = 0.9f;
    self.image_xscale = 2.0f;
    self.image_yscale = 1.0f;
    self.image_blend = 0x0000FF;
    self.image_alpha = 1.0f;
    self.x = self.y = 50;
    CallByName("draw_self", {}, &self);
    const std::vector<BatchVertex24> v = Vertices();
    EXPECT_FLOAT_EQ(Width(v), 20.0f);  // frame 0, twice as wide
    ASSERT_FALSE(v.empty());
    // The blend 0x0000FF is red in script order; vertex colours are 0xAARRGGBB, so red moves to
    // the third byte, with full alpha on top.
    EXPECT_EQ(v[0].colour, 0xFFFF0000u);
}

TEST_F(GraphicsSpriteBuiltins, MissingAssetsAreReportedAndDrawNothing) {
    ErrorCapture errors;
    CallByName("draw_sprite", {Val(99), Val(0), Val(0), Val(0)});
    EXPECT_TRUE(errors.Says("Trying to draw non-existing sprite.")) << errors.Report();
    // The next call reports the same text, so the old report must be cleared or it would pass the
    // check by itself.
    errors.Reset();
    // After sprite and frame come four corner points, (0, 0), (1, 0), (1, 1) and (0, 1), and then
    // the alpha.
    CallByName("draw_sprite_pos", {Val(99), Val(0), Val(0), Val(0), Val(1), Val(0), Val(1), Val(1), Val(0), Val(1),
                                   Val(1)});
    EXPECT_TRUE(errors.Says("Trying to draw non-existing sprite.")) << errors.Report();
    errors.Reset();
    CallByName("draw_background", {Val(99), Val(0), Val(0)});
    EXPECT_TRUE(errors.Says("Trying to draw non-existing background.")) << errors.Report();
    errors.Reset();
    Graphics_DrawSpriteExt(nullptr, 99, 0, 0, 0, 1, 1, 0, 0xFFFFFF, 1);  // the direct form stays quiet
    EXPECT_FALSE(errors.Reported());
    // Covers all four calls above, the quiet direct one included.
    EXPECT_TRUE(Vertices().empty());
}

TEST_F(GraphicsSpriteBuiltins, PartGeneralAndPosDrawsRefuseVectorAndSkeletonSprites) {
    struct Case {
        const char* name;
        int32_t args;
    };
    const Case cases[] = {{"draw_sprite_part", 8}, {"draw_sprite_part_ext", 12}, {"draw_sprite_general", 16},
                          {"draw_sprite_pos", 11}};
    ErrorCapture errors;
    for (const Case& c : cases)
        for (const auto& [kind, what] : {std::pair{SPRITE_KIND_VECTOR, "vector sprites"},
                                         std::pair{SPRITE_KIND_SKELETON, "skeleton based sprites"}}) {
            // The one sprite is switched between kinds in place; its frames stay as made, so the
            // kind alone causes the refusal.
            Sprite_Get(sprite_)->m_Kind = kind;
            // Pads the list with ones up to the built-in's argument count; the values do not
            // matter, as the draw is refused.
            std::vector<Val> args{Val(sprite_), Val(0)};
            while (static_cast<int32_t>(args.size()) < c.args) args.emplace_back(1);
            errors.Reset();
            CallByName(c.name, args);
            // The message starts with the name of the built-in called, so each of the eight
            // combinations has its own text.
            EXPECT_TRUE(errors.Says(std::string(c.name) + ": not supported for " + what)) << errors.Report();
        }
    EXPECT_TRUE(Vertices().empty());
}

TEST_F(GraphicsSpriteBuiltins, TilingCoversTheCurrentRoom) {
    CallByName("draw_sprite_tiled", {Val(sprite_), Val(0), Val(0), Val(0)});
    std::vector<BatchVertex24> v = Vertices();
    // Guards the lines below, which dereference the result of max_element; on an empty list that
    // would be the end iterator.
    ASSERT_FALSE(v.empty());
    const auto right = std::max_element(v.begin(), v.end(), [](auto& a, auto& b) { return a.x < b.x; })->x;
    const auto bottom = std::max_element(v.begin(), v.end(), [](auto& a, auto& b) { return a.y < b.y; })->y;
    EXPECT_GE(right, 40.0f);
    // Frame 0 is 10 wide, so tiles may run past the 40-wide room by less than two tiles: 50
    // passes, 60 does not.
    EXPECT_LT(right, 60.0f);
    EXPECT_GE(bottom, 20.0f);
    EXPECT_LT(bottom, 30.0f);
    // Widening the room between two equal calls shows that its size is read at each draw.
    room_.m_Width = 100;
    CallByName("draw_sprite_tiled", {Val(sprite_), Val(0), Val(0), Val(0)});
    v = Vertices();
    EXPECT_GE(std::max_element(v.begin(), v.end(), [](auto& a, auto& b) { return a.x < b.x; })->x, 100.0f);
}

TEST_F(GraphicsSpriteBuiltins, TextOfAnyKindIsDrawnAsItsPrintedForm) {
    // The debug font: one quad per character.
    CallByName("draw_text", {Val(0), Val(0), Val(3.14159)});
    // Reals print with two decimals, so four characters, and each quad is two triangles or six
    // vertices.
    EXPECT_EQ(Vertices().size(), 4u * 6u);  // "3.14"
    CallByName("draw_text", {Val(0), Val(0), Val(5)});
    EXPECT_EQ(Vertices().size(), 6u);
    CallByName("draw_text", {Val(0), Val(0), Val("a#bc")});
    // The # starts a new line and gets no quad, which leaves three characters.
    EXPECT_EQ(Vertices().size(), 3u * 6u);
    // The widest line counts: three characters of 6 each.
    EXPECT_EQ(RealByName("string_width", {Val("A#BBB")}), 18);
    EXPECT_EQ(RealByName("string_height", {Val("A#B")}), 20);
    // A separation of 30 plus one line of 10; with the font's own spacing the two lines above took
    // 20.
    EXPECT_EQ(RealByName("string_height_ext", {Val("A#B"), Val(30), Val(-1)}), 40);
    // Unwrapped, five characters take 30, more than the limit of 20, so the text breaks at the
    // space into two lines of 12.
    EXPECT_EQ(RealByName("string_width_ext", {Val("aa bb"), Val(-1), Val(20)}), 12);
    CallByName("draw_set_halign", {Val(2)});
    CallByName("draw_set_valign", {Val(7)});
    EXPECT_EQ(Text_GetHAlign(), 2);
    // 7 is not a valid alignment and ends up as 0.
    EXPECT_EQ(Text_GetVAlign(), 0);
    Graphics_SetHAlign(1);
    EXPECT_EQ(Text_GetHAlign(), 1);
    CallByName("draw_set_font", {Val(3)});  // no such font: the debug font
    EXPECT_EQ(Text_GetFont(), -1);
}

TEST_F(GraphicsSpriteBuiltins, ColouredTextUsesItsOwnColoursAndAlpha) {
    // Green as the draw colour makes any use of it visible, since the four corner colours passed
    // are red.
    Draw_SetColour(0x00FF00);
    CallByName("draw_text_colour", {Val(0), Val(0), Val("A"), Val(0x0000FF), Val(0x0000FF), Val(0x0000FF),
                                    Val(0x0000FF), Val(0.5)});
    const std::vector<BatchVertex24> v = Vertices();
    ASSERT_EQ(v.size(), 6u);
    for (const BatchVertex24& p : v) {
        EXPECT_EQ(p.colour & 0xFFFFFFu, 0xFF0000u);  // red, not the draw colour
        // 0.5 x 255 = 127.5, so a stored alpha of 127 or 128 passes, whichever way it is rounded.
        EXPECT_NEAR(static_cast<double>(p.colour >> 24), 127.5, 0.5);
    }
}

}  // namespace
