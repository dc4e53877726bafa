// Text layout and measuring with the fixed-advance font, and the drawn glyph
// quads on the recording device: line lists, '#' breaks, wrapping, widths and
// heights, alignment, the debug font's padded quads, four-colour lines.

#include <gtest/gtest.h>

#include <cmath>

#include "../Graphics_API/TextureFixture.h"
#include "FontContainer.h"
#include "SlotSprite.h"
#include "Files/Font/Font_Class.h"
#include "Files/Font/Font_Main.h"
#include "Files/Graphics/Draw_Colour.h"
#include "Files/Graphics/Graphics_Text.h"
#include "Files/Graphics/Graphics_TextureDraw.h"
#include "Files/Graphics_API/Graphics_Transform.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Main.h"

namespace {

// Walks the zero-terminated 16-bit text of line n up to its terminator, so an empty line gives an
// empty string and lines can be compared with u"" literals.
std::u16string LineText(const TStringList& list, int32_t n) {
    std::u16string s;
    for (const uint16_t* p = list.Line(n); *p != 0; ++p) s.push_back(static_cast<char16_t>(*p));
    return s;
}

// Splits with whichever font is current at the call; a width of -1 turns wrapping off. Copying the
// lines out lets the expected and actual lists be compared whole, count included.
std::vector<std::u16string> Lines(const char* text, int32_t width) {
    TStringList list;
    Text_SplitLines(text, width, &list, Text_LayoutFont());
    std::vector<std::u16string> out;
    for (int32_t n = 0; n < list.Count(); ++n) out.push_back(LineText(list, n));
    return out;
}

// Puts each test on a single loaded font, index 0, whose letters mostly advance 10 and whose lines
// are 12 high. The container bytes are a member, so they outlive SetUp and are still there when
// TearDown forgets the container.
class TextLayout : public ::testing::Test {
protected:
    void SetUp() override {
        bytes = FontContainer({FixedAdvanceFont()});
        ASSERT_TRUE(LoadFonts(bytes));
        Text_SetFont(0);
        ASSERT_EQ(Text_GetFont(), 0);
    }
    void TearDown() override {
        Text_Shutdown();
        Font_Init();
        ForgetChunkContainer();
    }
    std::vector<uint8_t> bytes;
};

TEST_F(TextLayout, HashBecomesABreakAndBackslashHashALiteralHash) {
    struct Case {
        const char* in;
        const char* out;
        int32_t count;
    };
    // The count is in characters of the converted text, not bytes: the fourth case ends as four
    // bytes but counts 3, since the accented letter takes two.
    for (const Case& c : {Case{"a#b", "a\rb", 3}, Case{"a\\#b", "a#b", 3}, Case{"#a", "\ra", 2},
                          Case{"\xC3\xA9#\\#", "\xC3\xA9\r#", 3}, Case{"##", "\r\r", 2}}) {
        std::string text = c.in;
        EXPECT_EQ(Text_ConvertHashNewlines(&text), c.count) << c.in;
        EXPECT_EQ(text, c.out) << c.in;
    }
}

TEST_F(TextLayout, ASequenceCutShortByTheEndIsConvertedWithoutWritingPastIt) {
    // A three-byte lead as the last byte decodes from one byte and encodes as three.
    std::string text(40, 'a');
    text += "#\xE1";
    // The text grows here from 42 bytes to 44 while the count stays at 42 characters, so the
    // result can't be written over the input in place.
    EXPECT_EQ(Text_ConvertHashNewlines(&text), 42);
    EXPECT_EQ(text, std::string(40, 'a') + "\r\xE1\x80\x80");
    // Forty letters of 10 make 400; the cut-short character adds no width.
    EXPECT_EQ(Text_StringWidth((std::string(40, 'a') + "\xE1").c_str(), -1, -1), 400);
}

TEST_F(TextLayout, UnwrappedLinesBreakAtCrAndLfWithPairsCountingOnce) {
    using L = std::vector<std::u16string>;
    EXPECT_EQ(Lines("A\r\nB", -1), (L{u"A", u"B"}));
    // Two equal break characters aren't a pair, so each ends a line and an empty one appears
    // between them.
    EXPECT_EQ(Lines("A\r\rB", -1), (L{u"A", u"", u"B"}));
    EXPECT_EQ(Lines("A\n\rB", -1), (L{u"A", u"B"}));
    EXPECT_EQ(Lines("A\n\nB", -1), (L{u"A", u"", u"B"}));
    EXPECT_EQ(Lines("A\r\n\rB", -1), (L{u"A", u"", u"B"}));  // a pair, then a break of its own
    EXPECT_EQ(Lines("A#", -1), (L{u"A"}));                   // no empty last line
    // A break ends a line rather than opening the next: a lone one yields one empty line, and a
    // trailing one adds nothing.
    EXPECT_EQ(Lines("\r", -1), (L{u""}));
    EXPECT_EQ(Lines("", -1), (L{}));
    EXPECT_EQ(Lines(nullptr, -1), (L{}));
    EXPECT_EQ(Lines("a\\#b#c", -1), (L{u"a#b", u"c"}));
}

TEST_F(TextLayout, WrappingBreaksAtSpacesAndSplitsAWordLongerThanTheWidth) {
    using L = std::vector<std::u16string>;
    // "aa bb" is 50 wide, "aa bb cc" 80.
    EXPECT_EQ(Lines("aa bb cc", 60), (L{u"aa bb", u"cc"}));
    EXPECT_EQ(Lines("aa bb cc", 50), (L{u"aa bb", u"cc"}));  // reaching the width exactly still fits
    // Three letters take 30 and a fourth would reach 40, past 35, so the word is cut after every
    // third letter.
    EXPECT_EQ(Lines("abcdefgh", 35), (L{u"abc", u"def", u"gh"}));
    // Of the three spaces two vanish at the break; the one left makes " bb" exactly 30 wide, which
    // still fits.
    EXPECT_EQ(Lines("aa   bb", 30), (L{u"aa", u" bb"}));  // spaces that end a line go; those after its start stay
    EXPECT_EQ(Lines("ab#cd", 1000), (L{u"ab", u"cd"}));
    EXPECT_EQ(Lines("ab\ncd", 1000), (L{u"ab\ncd"}));  // a line feed is a character here
    EXPECT_EQ(Lines("   ", 30), (L{}));                // nothing but spaces makes no line
}

TEST_F(TextLayout, AWidthNarrowerThanOneCharacterStillLaysOutEveryCharacter) {
    using L = std::vector<std::u16string>;
    // Each line takes at least one character even when that character is too wide, otherwise the
    // split would never move forward.
    EXPECT_EQ(Lines("abc", 5), (L{u"a", u"b", u"c"}));
    EXPECT_EQ(Lines("W a", 0), (L{u"W", u"a"}));
    // The measured width is that of the widest resulting line, so it can exceed the wrap width
    // asked for: 10 against 5.
    EXPECT_EQ(Text_StringWidth("abc", -1, 5), 10);
    EXPECT_EQ(Text_StringHeight("abc", -1, 5), 36);
}

TEST_F(TextLayout, WidthsAndHeightsFollowTheLines) {
    // The widest line counts, not the sum: "BBB" gives 30 and "A" only 10.
    EXPECT_EQ(Text_StringWidth("A#BBB", -1, -1), 30);
    EXPECT_EQ(Text_StringWidth("Wii", -1, -1), 30);
    EXPECT_EQ(Text_StringWidth("", -1, -1), 0);
    EXPECT_EQ(Text_StringHeight("A", -1, -1), 12);
    EXPECT_EQ(Text_StringHeight("A#B", -1, -1), 24);
    // The separation applies between lines, and the last line adds the font's own height: 30 + 12
    // = 42.
    EXPECT_EQ(Text_StringHeight("A#B", 30, -1), 42);
    EXPECT_EQ(Text_StringHeight("", -1, -1), 0);
    // Wrapping at 60 gives "aa bb" and "cc", so two lines of 12.
    EXPECT_EQ(Text_StringHeight("aa bb cc", -1, 60), 24);
}

TEST_F(TextLayout, AlignmentsStoreOnlyTheirThreeValuesAndAMissingFontFallsBackToTheDebugFont) {
    Text_SetHAlign(2);
    Text_SetVAlign(1);
    EXPECT_EQ(Text_GetHAlign(), 2);
    EXPECT_EQ(Text_GetVAlign(), 1);
    // An out-of-range value resets the alignment to 0; it neither keeps the earlier 2 and 1 nor
    // clamps to the nearest end.
    Text_SetHAlign(3);
    Text_SetVAlign(-1);
    EXPECT_EQ(Text_GetHAlign(), 0);
    EXPECT_EQ(Text_GetVAlign(), 0);
    Text_SetFont(5);
    EXPECT_EQ(Text_GetFont(), -1);
    EXPECT_STREQ(Text_LayoutFont()->GetName(), "debug");
    EXPECT_EQ(Text_StringWidth("AB", -1, -1), 12);  // the debug font's glyphs are 6 wide
    Text_SetFont(0);
    Font_Delete(0);  // deleted while current: the next operation uses the debug font
    // The debug font's line height is 10, against 12 for the font just deleted.
    EXPECT_EQ(Text_StringHeight("A", -1, -1), 10);
}

// --- drawn quads ---

class TextDrawing : public TextureRecordingTest {
protected:
    // Glyphs need a real texture page to be drawn, so the page slot is created first and written
    // into the font before the container bytes are built from it. The draw colour is shared state
    // that tests change, hence the reset.
    void SetUp() override {
        TextureRecordingTest::SetUp();
        std::vector<uint32_t> white(1024 * 64, 0xFFFFFFFFu);
        slot = GR_Texture_CreateFromPixels(1024, 64, reinterpret_cast<uint8_t*>(white.data()), white.size() * 4);
        FakeFont f = FixedAdvanceFont();
        f.pageSlot = static_cast<int16_t>(slot);
        f.glyphs.push_back(FakeGlyph{0x2000, 0, 0, 5, 12, 0, 0});  // a zero-advance glyph
        bytes = FontContainer({f});
        ASSERT_TRUE(LoadFonts(bytes));
        Text_SetFont(0);
        Draw_ResetColour();
    }
    // Text and fonts go first, while the base fixture's device that holds their page texture still
    // exists.
    void TearDown() override {
        Text_Shutdown();
        Font_Init();
        ForgetChunkContainer();
        TextureRecordingTest::TearDown();
    }
    // The top-left corners of every glyph quad drawn since the last call.
    std::vector<std::pair<float, float>> Corners() {
        // Quads wait in a batch until flushed; without this the latest text would be missing from
        // the recorded calls.
        GraphicsFlush();
        std::vector<std::pair<float, float>> out;
        for (size_t n = seen; n < DrawCalls(); ++n) {
            const std::vector<BatchVertex24> v = Drawn(n);
            // A quad is six vertices, two triangles, and the first is its top-left corner. One
            // draw call may hold several quads.
            for (size_t k = 0; k + 6 <= v.size(); k += 6) out.emplace_back(v[k].x, v[k].y);
        }
        // Moving the mark lets a test draw several times and see just the newest quads.
        seen = DrawCalls();
        return out;
    }
    size_t seen = 0;
    int32_t slot = -1;
    std::vector<uint8_t> bytes;
};

TEST_F(TextDrawing, LinesAreAlignedByTheirOwnWidths) {
    using P = std::vector<std::pair<float, float>>;
    Text_Draw(100, 50, "iii#ab", -1, -1);  // 15 and 20 wide
    EXPECT_EQ(Corners(), (P{{100, 50}, {105, 50}, {110, 50}, {100, 62}, {110, 62}}));
    Text_SetHAlign(1);
    Text_Draw(100, 50, "iii#ab", -1, -1);
    // -15 / 2 truncates towards zero: -7.
    EXPECT_EQ(Corners(), (P{{93, 50}, {98, 50}, {103, 50}, {90, 62}, {100, 62}}));
    Text_SetHAlign(2);
    Text_SetVAlign(2);
    Text_Draw(100, 50, "iii#ab", 20, -1);
    // Right alignment subtracts each line's full width: 100 - 15 = 85 and 100 - 20 = 80. Bottom
    // alignment lifts by lines times separation, 2 * 20 = 40, so the first line lands at 10. This
    // differs from Text_StringHeight, which would give 20 + 12 = 32.
    EXPECT_EQ(Corners(), (P{{85, 10}, {90, 10}, {95, 10}, {80, 30}, {90, 30}}));
    // Middle: three lines of separation 15 go up by 45 / 2 = 22.
    Text_SetHAlign(0);
    Text_SetVAlign(1);
    Text_Draw(0, 100, "a#b#c", 15, -1);
    EXPECT_EQ(Corners(), (P{{0, 78}, {0, 93}, {0, 108}}));
}

TEST_F(TextDrawing, GlyphQuadsCarryTheDrawColourAlphaAndTheirPageRectangle) {
    Draw_SetColour(0x0000FF);  // red
    Draw_SetAlpha(0.5f);
    Text_Draw(10, 20, "!", -1, -1);
    GraphicsFlush();
    ASSERT_EQ(DrawCalls(), 1u);
    const std::vector<BatchVertex24> v = Drawn(0);
    ASSERT_EQ(v.size(), 6u);
    // Draw colours hold red in the low byte while vertices hold it above green and blue, so the
    // two swap. Alpha 0.5 * 255 = 127.5 is cut to 0x7F.
    EXPECT_EQ(v[0].colour, 0x7FFF0000u);
    // '!' is glyph 1: x 10 .. 20 on the page, y 0 .. 12.
    EXPECT_FLOAT_EQ(v[0].u, 10.0f / 1024.0f);
    EXPECT_FLOAT_EQ(v[2].u, 20.0f / 1024.0f);
    EXPECT_FLOAT_EQ(v[2].v, 12.0f / 64.0f);
    EXPECT_FLOAT_EQ(v[2].x, 20.0f);
    EXPECT_FLOAT_EQ(v[2].y, 32.0f);
}

TEST_F(TextDrawing, TheDebugFontsQuadsAreWidenedByHalfAPixelOnEachSide) {
    Text_SetFont(-1);
    Draw_SetAlpha(1.0f);
    Text_Draw(10, 20, "A", -1, -1);
    GraphicsFlush();
    ASSERT_EQ(DrawCalls(), 1u);
    const std::vector<BatchVertex24> v = Drawn(0);
    EXPECT_FLOAT_EQ(v[0].x, 9.5f);
    EXPECT_FLOAT_EQ(v[0].y, 19.5f);
    EXPECT_FLOAT_EQ(v[2].x, 16.5f);  // 6 wide
    EXPECT_FLOAT_EQ(v[2].y, 30.5f);  // 10 high
    const TextureSlot* s = GR_Texture_GetSlot(Text_LayoutFont()->GetPageEntry()->page);
    ASSERT_NE(s, nullptr);
    const GlyphInfo* a = Text_LayoutFont()->LookupGlyph('A');
    // The source rectangle grows by the same half texel as the quad, so the glyph is still drawn
    // at one texel per pixel.
    EXPECT_FLOAT_EQ(v[0].u, (a->x - 0.5f) * s->texelWidth);
    EXPECT_FLOAT_EQ(v[2].v, (a->y + a->height + 0.5f) * s->texelHeight);
}

TEST_F(TextDrawing, CornerIdsMarkEachCornerInTheLowRedAndBlueBits) {
    Draw_SetColour(0xFFFFFF);
    GR_TextureDraw_SetCornerIds(true);
    Text_Draw(0, 0, "A", -1, -1);
    // The ids are written into the vertices when the text is drawn, so the flag can go off before
    // the flush; left on, it would mark later quads too.
    GR_TextureDraw_SetCornerIds(false);
    GraphicsFlush();
    const std::vector<BatchVertex24> v = Drawn(0);
    // TL, TR, BR, BR, BL, TL.
    EXPECT_EQ(v[0].colour, 0xFFFEFFFEu);
    EXPECT_EQ(v[1].colour, 0xFFFEFFFFu);
    EXPECT_EQ(v[2].colour, 0xFFFFFFFEu);
    EXPECT_EQ(v[4].colour, 0xFFFFFFFFu);
}

TEST_F(TextDrawing, FourColourTextBlendsAcrossTheWholeLine) {
    // "ab": 20 wide; the top edge runs red to blue, the bottom green to white.
    Text_DrawColour(0, 0, "ab", -1, -1, 0x0000FF, 0xFF0000, 0xFFFFFF, 0x00FF00, 1.0f);
    GraphicsFlush();
    std::vector<BatchVertex24> v;
    for (size_t n = 0; n < DrawCalls(); ++n)
        for (const BatchVertex24& x : Drawn(n)) v.push_back(x);
    ASSERT_EQ(v.size(), 12u);
    // Exact float comparison works because these corners fall on whole pixels. A missing corner
    // returns 0, which can't match an expected colour, as those all have full alpha.
    auto colourAt = [&v](float x, float y) {
        for (const BatchVertex24& p : v)
            if (p.x == x && p.y == y) return p.colour;
        return 0u;
    };
    EXPECT_EQ(colourAt(0, 0), 0xFFFF0000u);    // red
    EXPECT_EQ(colourAt(20, 0), 0xFF0000FFu);   // blue
    EXPECT_EQ(colourAt(10, 0), 0xFF800080u);   // halfway (rounded to even)
    EXPECT_EQ(colourAt(0, 12), 0xFF00FF00u);   // green
    EXPECT_EQ(colourAt(20, 12), 0xFFFFFFFFu);  // white
}

TEST_F(TextDrawing, ALineOfZeroAdvanceGlyphsTakesTheFirstColoursInsteadOfDividingByZero) {
    const char text[] = "\xE2\x80\x80\xE2\x80\x80";  // two U+2000, advance 0
    Text_DrawColour(0, 0, text, -1, -1, 0x0000FF, 0xFF0000, 0xFFFFFF, 0x00FF00, 1.0f);
    GraphicsFlush();
    ASSERT_GE(DrawCalls(), 1u);
    for (size_t n = 0; n < DrawCalls(); ++n)
        for (const BatchVertex24& p : Drawn(n)) {
            ASSERT_FALSE(std::isnan(p.x));
            // With a line width of 0 the position across the line has no value; every vertex takes
            // the left-hand colours, red on the top edge and green on the bottom.
            EXPECT_EQ(p.colour, p.y == 0.0f ? 0xFFFF0000u : 0xFF00FF00u);
        }
}

TEST_F(TextDrawing, TheAlphaByteIsTruncatedAndClamped) {
    // 0.5 * 255 = 127.5 becomes 127, 1.2 gives 306 and is held at 255, and -1 is held at 0.
    for (const auto& [alpha, byte] : {std::pair{0.5f, 127u}, std::pair{1.2f, 255u}, std::pair{-1.0f, 0u}}) {
        CFontPF* font = Text_LayoutFont();
        const uint16_t line[] = {'A', 0};
        font->DrawString(0, 0, line, 0xFFFFFF, alpha);
        GraphicsFlush();
        // Calls from earlier rounds stay recorded, so the newest one is last.
        const std::vector<BatchVertex24> v = Drawn(DrawCalls() - 1);
        ASSERT_FALSE(v.empty());
        EXPECT_EQ(v[0].colour >> 24, byte) << alpha;
    }
}

TEST_F(TextDrawing, ATurnBelowAThousandthOfADegreeDrawsUnturned) {
    Text_Draw(30, 40, "ab", -1, -1);
    const auto plain = Corners();
    Text_DrawTransformed(30, 40, "ab", -1, -1, 1.0f, 1.0f, 0.0005f);
    // The corners must match exactly, not nearly, so the tiny angle can't have gone through a
    // rotation.
    EXPECT_EQ(Corners(), plain);
}

TEST_F(TextDrawing, ASpriteFontDrawsOneFramePerCharacterAndASpaceOnlyAdvances) {
    int32_t frames[2] = {};
    const int32_t sprite = SlotSprite_Make(frames, 2);  // frames 10 and 20 wide
    GR_SetViewProjection(0.0f, 0.0f, 640.0f, 480.0f, 0.0f);
    GR_InvalidateVisibleArea();
    // "A" maps to frame 0 and "B" to frame 1. Each step is the sprite width 20 plus the separation
    // 2, and the space takes that step although it has no frame.
    Text_SetFont(Font_AddSpriteChars(sprite, "AB", false, 2));
    Text_Draw(5, 7, "B A", -1, -1);
    GraphicsFlush();
    std::vector<std::pair<float, float>> left;  // x and width of each quad
    for (size_t n = 0; n < DrawCalls(); ++n) {
        const std::vector<BatchVertex24> v = Drawn(n);
        for (size_t k = 0; k + 6 <= v.size(); k += 6) left.emplace_back(v[k].x, v[k + 1].x - v[k].x);
    }
    // B (frame 1, 20 wide) at 5; the space advances 22; A (frame 0) at 5 + 44.
    EXPECT_EQ(left, (std::vector<std::pair<float, float>>{{5, 20}, {49, 10}}));
    // The frames array is local to this test, so the sprite must let go of it before the function
    // returns.
    SlotSprite_DeleteAll();
}

TEST_F(TextDrawing, TransformedTextTurnsTheLineAndItsStep) {
    // A quarter turn: the line runs up the screen, the next line to the right.
    Text_DrawTransformed(100, 100, "ab#c", -1, -1, 1.0f, 1.0f, 90.0f);
    const auto corners = Corners();
    ASSERT_EQ(corners.size(), 3u);
    EXPECT_NEAR(corners[0].first, 100, 1e-3);
    EXPECT_NEAR(corners[0].second, 100, 1e-3);
    // The 10-pixel advance now points up the screen: "b" keeps x at 100 and y drops from 100 to
    // 90. The tolerance absorbs rounding in the rotation.
    EXPECT_NEAR(corners[1].first, 100, 1e-3);
    EXPECT_NEAR(corners[1].second, 90, 1e-3);
    // "c" starts the second line, whose step of 12 now goes to the right: 100 + 12 = 112.
    EXPECT_NEAR(corners[2].first, 112, 1e-3);
    EXPECT_NEAR(corners[2].second, 100, 1e-3);
}

}  // namespace
