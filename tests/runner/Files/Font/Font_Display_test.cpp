// Text on the OpenGL back end under a real display: a container font drawn
// from its texture page and a TrueType font from a Debian font file land on
// the expected pixels, left, centre and right aligned; the text-entry dialog
// lands where its layout says.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "../Graphics_API/DisplayTestEnvironment.h"
#include "FontContainer.h"
#include "Files/Font/Font_Class.h"
#include "Files/Font/Font_Main.h"
#include "Files/Graphics/Draw_Colour.h"
#include "Files/Graphics/Graphics_Text.h"
#include "Files/Graphics/Graphics_TextDialog.h"
#include "Files/Graphics_API/RenderStateCache.h"
#include "Files/IO/Linux/LoadSave.h"
#include "Linux/MessageBoxM.h"

namespace {

constexpr int32_t kWidth = 96;
constexpr int32_t kHeight = 48;
constexpr uint32_t kBlack = 0xFF000000u;
constexpr char kFontFolder[] = "/usr/share/fonts/truetype/dejavu";

class TextDisplay : public ::testing::Test {
protected:
    void SetUp() override {
        if (!Platform_HasDisplay()) GTEST_SKIP() << "no display";
        ASSERT_TRUE(session_.Open(kWidth, kHeight));
        RenderStateCache::SetRenderState(kRS_AlphaBlendEnable, 1);
        RenderStateCache::SetRenderState(kRS_SrcBlend, 5);   // source alpha
        RenderStateCache::SetRenderState(kRS_DestBlend, 6);  // one minus source alpha
        GR_SetViewProjection(0.0f, 0.0f, kWidth, kHeight, 0.0f);
        Draw_ResetColour();
        Draw_SetAlpha(1.0f);
        Font_Init();
    }
    void TearDown() override {
        if (!Platform_HasDisplay()) return;
        Text_Shutdown();
        Font_Init();
        ForgetChunkContainer();
        LoadSave_Reset();
        session_.Close();
    }
    static void Clear() { GR_D3D_Clear(kBlack, 1.0f, 0, kGRClearAll); }
    static uint32_t Pixel(int32_t x, int32_t y) { return DisplayTest_Pixel(x, y); }
    // The columns of row y whose pixel is not black.
    static std::vector<int32_t> LitColumns(int32_t y) {
        std::vector<int32_t> lit;
        for (int32_t x = 0; x < kWidth; ++x)
            if (Pixel(x, y) != kBlack) lit.push_back(x);
        return lit;
    }

    DisplayTestTextures session_;
    std::vector<uint8_t> bytes_;
};

TEST_F(TextDisplay, AContainerFontsGlyphsComeFromTheirPageRectanglesAtEachAlignment) {
    // The page: in every glyph's rectangle only the first three columns of
    // rows 2 to 9 are opaque white.
    const FakeFont shape = FixedAdvanceFont();
    std::vector<uint32_t> page(1024 * 64, 0x00FFFFFFu);
    for (const FakeGlyph& g : shape.glyphs)
        for (int32_t y = 2; y < 10; ++y)
            for (int32_t x = 0; x < 3; ++x) page[static_cast<size_t>(y) * 1024 + g.x + x] = 0xFFFFFFFFu;
    const int32_t slot = GR_Texture_CreateFromPixels(1024, 64, reinterpret_cast<uint8_t*>(page.data()), page.size() * 4);
    FakeFont f = shape;
    f.pageSlot = static_cast<int16_t>(slot);
    bytes_ = FontContainer({f});
    ASSERT_TRUE(LoadFonts(bytes_));
    Text_SetFont(0);
    Draw_SetColour(0x0000FF);  // red

    struct Case {
        int32_t halign, x;
        std::vector<int32_t> lit;  // of "aW" (10 + 20 wide) on row 10
    };
    for (const Case& c : {Case{0, 20, {20, 21, 22, 30, 31, 32}}, Case{1, 50, {35, 36, 37, 45, 46, 47}},
                          Case{2, 90, {60, 61, 62, 70, 71, 72}}}) {
        Clear();
        Text_SetHAlign(c.halign);
        Text_Draw(static_cast<float>(c.x), 8.0f, "aW", -1, -1);
        EXPECT_EQ(LitColumns(10), c.lit) << "alignment " << c.halign;
        EXPECT_EQ(Pixel(c.lit[0], 10), 0xFFFF0000u);
        EXPECT_EQ(Pixel(c.lit[0], 9), kBlack);   // row 1 of the glyph is clear
        EXPECT_EQ(Pixel(c.lit[0], 17), 0xFFFF0000u);  // row 9 is the last opaque one
        EXPECT_EQ(Pixel(c.lit[0], 18), kBlack);
    }
}

TEST_F(TextDisplay, ATrueTypeFontFromADebianFontFileDrawsItsGlyphWhereItsRecordSays) {
    if (!std::filesystem::exists(std::string(kFontFolder) + "/DejaVuSans.ttf")) GTEST_SKIP() << "no DejaVu font";
    // The bundle is the font folder; the save area lies in a folder nobody uses.
    setenv("XDG_DATA_HOME", "/nonexistent-tessarin-test", 1);
    LoadSave_SetGame("fontdisplay", false, (std::string(kFontFolder) + "/game.win").c_str());
    const int32_t index = Font_AddFile("DejaVuSans.ttf", 20, false, false, 32, 127);
    const CFontPF* font = Font_Get(index);
    ASSERT_NE(font, nullptr);
    const GlyphInfo* bar = font->LookupGlyph('I');  // one upright stroke
    ASSERT_NE(bar, nullptr);
    ASSERT_GT(bar->width, 0);
    Text_SetFont(index);
    Draw_SetColour(0xFFFFFF);
    const int32_t advance = bar->advance;
    for (const auto& [halign, x, start] : {std::tuple{0, 30, 30}, std::tuple{1, 48, 48 + advance / -2},
                                            std::tuple{2, 70, 70 - advance}}) {
        Clear();
        Text_SetHAlign(halign);
        Text_Draw(static_cast<float>(x), 4.0f, "I", -1, -1);
        // Halfway down the stroke: lit inside the glyph's box, nothing outside it.
        const int32_t row = 4 + bar->height - 6;
        const std::vector<int32_t> lit = LitColumns(row);
        ASSERT_FALSE(lit.empty()) << "alignment " << halign;
        EXPECT_GE(lit.front(), start + bar->offset) << "alignment " << halign;
        EXPECT_LE(lit.back(), start + bar->offset + bar->width - 1) << "alignment " << halign;
        EXPECT_EQ(Pixel(start + bar->offset + bar->width / 2, row), 0xFFFFFFFFu) << "alignment " << halign;
        EXPECT_TRUE(LitColumns(2).empty());  // above the line's top
    }
}

// The dialog in a 320 x 240 window: its title bar across the top of its
// panel, the white field with dark text in it, the panel's own colour around.
TEST(TextDialogDisplay, ThePanelTitleAndFieldLandWhereTheLayoutSays) {
    if (!Platform_HasDisplay()) GTEST_SKIP() << "no display";
    constexpr int32_t w = 320, h = 240;
    DisplayTestTextures session;
    ASSERT_TRUE(session.Open(w, h));
    RenderStateCache::SetRenderState(kRS_AlphaBlendEnable, 1);
    RenderStateCache::SetRenderState(kRS_SrcBlend, 5);
    RenderStateCache::SetRenderState(kRS_DestBlend, 6);
    GR_SetViewProjection(0.0f, 0.0f, w, h, 0.0f);
    GR_D3D_Clear(kBlack, 1.0f, 0, kGRClearAll);
    TextDialog dialog;
    dialog.caption = "Game";
    dialog.prompt = "Name?";
    dialog.text = "WWW";
    TextDialog_Draw(dialog, w, h);
    const TextDialogLayout l = TextDialog_Layout(w, h);
    auto at = [](float x, float y) { return DisplayTest_Pixel(static_cast<int32_t>(x), static_cast<int32_t>(y)); };
    EXPECT_EQ(at(l.title.right - 4, l.title.top + 4), 0xFF304870u) << "the title bar, at the top";
    EXPECT_EQ(at(l.panel.right - 4, l.panel.bottom - 4), 0xFFE0E4E8u) << "the panel";
    EXPECT_EQ(at(l.field.right - 6, (l.field.top + l.field.bottom) / 2), 0xFFFFFFFFu) << "the field";
    EXPECT_EQ(at(l.panel.left - 4, l.panel.top + 4), kBlack) << "outside the panel";
    int32_t dark = 0;  // the text's pixels in its first 18 columns
    for (int32_t y = static_cast<int32_t>(l.field.top) + 3; y < static_cast<int32_t>(l.field.bottom) - 3; ++y)
        for (int32_t x = static_cast<int32_t>(l.field.left) + 5; x < static_cast<int32_t>(l.field.left) + 23; ++x)
            dark += (DisplayTest_Pixel(x, y) & 0xFFu) < 0x80u ? 1 : 0;
    EXPECT_GT(dark, 10);
    Text_Shutdown();
    Font_Init();
    session.Close();
}

}  // namespace
