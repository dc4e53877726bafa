// TrueType fonts from a Debian font file read through the bundle: glyph
// records measured at load, glyphs rendered on first draw, the page size
// rule, least-recently-used eviction with its same-frame flush, and glyph
// bitmaps clipped to their cell.

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdlib>
#include <filesystem>
#include <string>

#include "../Graphics_API/TextureFixture.h"
#include "ConsoleLines.h"
#include "Files/Font/Font_Class.h"
#include "Files/Font/Font_GlyphPage.h"
#include "Files/Font/Font_Main.h"
#include "Files/Font/Font_TrueType.h"
#include "Files/Function/Function_Utf8.h"
#include "Files/Graphics/Graphics_Text.h"
#include "Files/IO/Linux/LoadSave.h"
#include "Platform/Console.h"

namespace {

constexpr char kFontFolder[] = "/usr/share/fonts/truetype/dejavu";
constexpr char kFontFile[] = "DejaVuSans.ttf";

TEST(GlyphPageSize, TheSideDoublesFromFiveHundredTwelveUntilTwentyCellsFit) {
    struct Case {
        int32_t lineHeight, maxAdvance, side;
    };
    // Areas 32 x 34 = 1088, 100 x 130 = 13000, 100 x 140 = 14000, 200 x 300 = 60000.
    for (const Case& c : {Case{28, 30, 512}, Case{96, 126, 512}, Case{96, 136, 1024}, Case{196, 296, 2048}})
        EXPECT_EQ(GlyphPage_SideFor(c.lineHeight, c.maxAdvance), c.side) << c.lineHeight << " x " << c.maxAdvance;
    EXPECT_EQ(TextureFormat_BytesPerPixel(6), 4);
    EXPECT_EQ(TextureFormat_BytesPerPixel(9), 2);
    EXPECT_EQ(TextureFormat_BytesPerPixel(3), 1);
}

// The bundle is the Debian font folder; the save area an empty folder of the test's own.
class TrueTypeFont : public TextureRecordingTest {
protected:
    void SetUp() override {
        TextureRecordingTest::SetUp();
        if (!std::filesystem::exists(std::string(kFontFolder) + "/" + kFontFile)) GTEST_SKIP() << "no DejaVu font";
        saveRoot = std::filesystem::temp_directory_path() / ("tessarin_font_test_" + std::to_string(getpid()));
        std::filesystem::create_directories(saveRoot);
        setenv("XDG_DATA_HOME", saveRoot.c_str(), 1);
        LoadSave_SetGame("fonttest", false, (std::string(kFontFolder) + "/game.win").c_str());
        Font_Init();
    }
    void TearDown() override {
        Text_Shutdown();
        Font_Init();
        LoadSave_Reset();
        if (!saveRoot.empty()) std::filesystem::remove_all(saveRoot);
        TextureRecordingTest::TearDown();
    }
    // The UTF-8 text of `count` distinct printable characters of the font.
    static std::string DistinctCharacters(const CFontPF& font, int32_t count) {
        std::string text;
        for (int32_t i = 0; i < font.GetGlyphCount() && count > 0; ++i) {
            const GlyphInfo* g = font.GetGlyph(i);
            if (g->code <= 32 || g->code == '#' || g->code == '\\' || g->width <= 0) continue;
            char bytes[4] = {};
            char* cursor = bytes;
            Utf8_Encode(&cursor, g->code);
            text.append(bytes, static_cast<size_t>(cursor - bytes));
            --count;
        }
        return text;
    }
    std::filesystem::path saveRoot;
};

TEST_F(TrueTypeFont, GlyphsAreMeasuredAtLoadAndRenderedIntoThePageOnFirstDraw) {
    const int32_t index = Font_AddFile(kFontFile, 24, false, false, 32, 127);
    CFontPF* font = Font_Get(index);
    ASSERT_NE(font, nullptr);
    ASSERT_TRUE(font->IsTrueType());
    ASSERT_GT(font->GetGlyphCount(), 100);
    EXPECT_EQ(font->GetGlyph(0)->code, 32);  // the synthetic space sorts first
    EXPECT_GT(font->GlyphAdvance(' '), 0);
    EXPECT_GT(font->LineHeight(), 24);
    const GlyphPage* page = font->GetGlyphPage();
    EXPECT_EQ(page->Width(), 512);
    EXPECT_EQ(page->CellCount(), ((512 - 4) / (page->CellWidth() + 2)) * ((512 - 4) / (page->CellHeight() + 2)));
    EXPECT_EQ(font->GetOwnTexture(), page->TextureSlot());

    // Measuring renders nothing.
    Text_SetFont(index);
    EXPECT_EQ(Text_StringWidth("AV", -1, -1), font->GlyphAdvance('A') + font->GlyphAdvance('V'));
    const GlyphInfo* a = font->LookupGlyph('A');
    EXPECT_EQ(a->x, -1);
    EXPECT_EQ(a->y, -1);

    Text_Draw(0, 0, "A", -1, -1);
    ASSERT_NE(a->x, -1);
    // The glyph has coverage in its cell; the cell's neighbourhood stays clear.
    const std::vector<uint32_t>& px = page->Pixels();
    int32_t covered = 0;
    for (int32_t y = 0; y < page->Height(); ++y)
        for (int32_t x = 0; x < page->Width(); ++x) {
            const uint32_t p = px[static_cast<size_t>(y) * page->Width() + x];
            const bool inCell = x >= a->x && x < a->x + page->CellWidth() && y >= a->y && y < a->y + page->CellHeight();
            if (!inCell) {
                ASSERT_EQ(p, 0x00FFFFFFu) << x << ", " << y;
            } else if (p >> 24 != 0) {
                ++covered;
            }
        }
    EXPECT_GT(covered, 20);
    GraphicsFlush();
    ASSERT_EQ(DrawCalls(), 1u);
    const std::vector<BatchVertex24> v = Drawn(0);
    ASSERT_EQ(v.size(), 6u);
    EXPECT_FLOAT_EQ(v[0].u, a->x / 512.0f);
    EXPECT_FLOAT_EQ(v[0].x, static_cast<float>(a->offset));
}

// A size whose glyphs could not fit even the largest page is refused before
// any page is made: no texture, no glyphs, one line saying why.
TEST_F(TrueTypeFont, ASizeTooLargeForAnyPageMakesNoPage) {
    ScopedConsoleLines trace(&TraceConsole);
    device->ClearJournal();
    const int32_t index = Font_AddFile(kFontFile, 20000, false, false, 32, 127);
    CFontPF* font = Font_Get(index);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->GetGlyphPage(), nullptr);
    EXPECT_EQ(font->GetGlyphCount(), 0);
    for (const std::string& line : device->Lines("CreateTexture"))
        EXPECT_EQ(line.find("8192"), std::string::npos) << line;
    EXPECT_EQ(trace.Starting("FreeType :: font size 20000 is too large for a glyph page").size(), 1u);
}

TEST_F(TrueTypeFont, EveryCharacterUpToUFFFFHasOneRecordAndNoneBeyondStandsInForAnother) {
    const int32_t index = Font_AddFile("DejaVuSansMono.ttf", 12, false, false, 32, 127);
    const CFontPF* font = Font_Get(index);
    ASSERT_NE(font, nullptr);
    FT_Face face = nullptr;
    ASSERT_EQ(FT_New_Face(Font_FreeTypeLibrary(), (std::string(kFontFolder) + "/DejaVuSansMono.ttf").c_str(), 0, &face), 0);
    ASSERT_EQ(FT_Select_Charmap(face, FT_ENCODING_UNICODE), 0);
    int32_t basic = 0, beyond = 0;
    FT_UInt glyph = 0;
    for (FT_ULong c = FT_Get_First_Char(face, &glyph); glyph != 0; c = FT_Get_Next_Char(face, c, &glyph))
        ++(c <= 0xFFFF ? basic : beyond);
    FT_Done_Face(face);
    EXPECT_EQ(font->GetGlyphCount(), basic + 1);  // and the synthetic space
    EXPECT_GT(beyond, 0);  // mathematical letters from U+1D400 on
    for (int32_t i = 1; i < font->GetGlyphCount(); ++i) {
        const uint16_t code = font->GetGlyph(i)->code;
        if (code != 32) {
            EXPECT_NE(code, font->GetGlyph(i - 1)->code);
        }
    }
    // U+1D670 cut to 16 bits would be the Hangul syllable U+D670, which the face does not have.
    const GlyphInfo* hangul = font->LookupGlyph(0xD670);
    EXPECT_TRUE(hangul == nullptr || hangul->code == kFontMissingGlyph);
}

TEST_F(TrueTypeFont, AFullPageIsDrawnOnceBeforeItsCellsAreReusedInTheSameFrame) {
    const int32_t index = Font_AddFile(kFontFile, 24, false, false, 32, 127);
    CFontPF* font = Font_Get(index);
    ASSERT_NE(font, nullptr);
    Text_SetFont(index);
    const int32_t cells = font->GetGlyphPage()->CellCount();
    const std::string many = DistinctCharacters(*font, 2 * cells + 3);
    ASSERT_EQ(Utf8_Length(many.c_str()), 2 * cells + 3);
    // Two pages and three characters in one frame: the first glyph that
    // finds every cell drawn this frame draws what was queued (one draw for
    // the whole page), and its followers take the cells drawn by then without
    // another; the second page full does the same once more.
    Text_Draw(0, 0, many.c_str(), -1, -1);
    GraphicsFlush();
    EXPECT_EQ(DrawCalls(), 3u);
    size_t quads = 0;
    for (size_t n = 0; n < DrawCalls(); ++n) quads += Drawn(n).size() / 6;
    EXPECT_EQ(quads, static_cast<size_t>(2 * cells + 3));
    // Each draw sampled its glyphs before their cells were rendered over:
    // the first draw holds exactly the first page's glyphs.
    EXPECT_EQ(Drawn(0).size() / 6, static_cast<size_t>(cells));

    // In the next frame the cells were last used in the frame before: no flush.
    GR_Batch_EndFrame();
    const size_t before = DrawCalls();
    const std::string more = DistinctCharacters(*font, 2 * cells + 6).substr(many.size());
    ASSERT_EQ(Utf8_Length(more.c_str()), 3);
    Text_Draw(0, 40, more.c_str(), -1, -1);
    GraphicsFlush();
    EXPECT_EQ(DrawCalls(), before + 1);
}

TEST_F(TrueTypeFont, AGlyphBitmapLargerThanItsCellIsClippedToTheCell) {
    FT_Face face = nullptr;
    Font_InitFreeType();
    ASSERT_EQ(FT_New_Face(Font_FreeTypeLibrary(), (std::string(kFontFolder) + "/" + kFontFile).c_str(), 0, &face), 0);
    ASSERT_EQ(FT_Set_Pixel_Sizes(face, 0, 40), 0);
    GlyphPage page;
    // Cells of 6 x 6 for glyphs about 40 pixels tall and wide.
    ASSERT_TRUE(page.Init(64, 64, face, 6, 6));
    EXPECT_EQ(page.CellCount(), (60 / 8) * (60 / 8));
    GlyphInfo w{'W', -1, -1, 0, 0, 0, 0, 0};
    const GlyphPageCell* cell = page.RenderGlyph(&w, 0);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(w.x, cell->x);
    const std::vector<uint32_t>& px = page.Pixels();
    for (int32_t y = 0; y < 64; ++y)
        for (int32_t x = 0; x < 64; ++x) {
            const bool inCell = x >= cell->x && x < cell->x + 6 && y >= cell->y && y < cell->y + 6;
            if (!inCell) {
                ASSERT_EQ(px[static_cast<size_t>(y) * 64 + x], 0x00FFFFFFu) << x << ", " << y;
            }
        }
    GR_Texture_Free(page.TextureSlot());
}

}  // namespace
