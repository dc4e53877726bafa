// The font table and the FONT reader over synthetic containers: slots,
// names, fields, the glyph lookup with its U+25AF fallback, refused chunks,
// the table's growth, and sprite fonts.

#include <gtest/gtest.h>

#include "../Code/ErrorCapture.h"
#include "ConsoleLines.h"
#include "FontContainer.h"
#include "Files/Code/Code_Constant.h"
#include "Files/Font/Font_Class.h"
#include "Files/Font/Font_Main.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Platform/Console.h"

namespace {

class FontTable : public ::testing::Test {
protected:
    void TearDown() override {
        Font_Init();
        Sprite_DeleteAll();
        ForgetChunkContainer();
    }
    // A sprite of `frames` frames of w x h whose frame bounds are the given columns.
    static int32_t MakeSprite(int32_t frames, int32_t w, int32_t h) {
        const int32_t index = Sprite_AppendEmpty();
        CSprite* s = Sprite_Get(index);
        s->m_FrameCount = frames;
        s->m_Width = w;
        s->m_Height = h;
        return index;
    }
    std::vector<uint8_t> bytes;
};

TEST_F(FontTable, TheChunkFillsSlotsNamesAndFieldsAndAZeroEntryIsAnEmptySlot) {
    FakeFont second = FixedAdvanceFont();
    second.name = "fnt_second";
    FakeFont gap;
    gap.present = false;
    bytes = FontContainer({FixedAdvanceFont(), gap, second});
    ASSERT_TRUE(LoadFonts(bytes));
    ASSERT_EQ(Font_Count(), 3);
    EXPECT_FALSE(Font_Exists(1));
    EXPECT_STREQ(Font_GetName(1), "<undefined>");
    EXPECT_STREQ(Font_GetName(7), "<undefined>");
    EXPECT_EQ(Font_FindByName("fnt_second"), 2);
    EXPECT_EQ(Font_FindByName("FNT_SECOND"), -1);  // byte for byte
    const CFontPF* f = Font_Get(0);
    ASSERT_NE(f, nullptr);
    EXPECT_STREQ(f->GetName(), "Fake Sans");  // the family name, not the asset name
    EXPECT_EQ(f->GetSize(), 12);
    EXPECT_FALSE(f->GetBold());
    EXPECT_TRUE(f->GetItalic());
    EXPECT_EQ(f->GetFirst(), 32);
    EXPECT_EQ(f->GetLast(), 126);
    EXPECT_EQ(f->LineHeight(), 12);
    EXPECT_EQ(f->GlyphAdvance('W'), 20);
    EXPECT_EQ(f->GlyphAdvance('i'), 5);
    // A character the font lacks, and no U+25AF to stand in: nothing, advance 0.
    EXPECT_EQ(f->GlyphAdvance(0x263A), 0);
    EXPECT_EQ(Code_Constant_FindAsset(CONSTANT_ASSET_FONT, "fnt_second"), -1);  // not installed here
}

TEST_F(FontTable, AMissingCharacterShowsTheBoxGlyphWhenTheFontHasOne) {
    FakeFont f = FixedAdvanceFont();
    f.glyphs.push_back(FakeGlyph{kFontMissingGlyph, 0, 20, 7, 12, 7, 0});
    bytes = FontContainer({f});
    ASSERT_TRUE(LoadFonts(bytes));
    CFontPF* font = Font_Get(0);
    ASSERT_NE(font->FindGlyph(0x263A), nullptr);
    EXPECT_EQ(font->FindGlyph(0x263A)->code, kFontMissingGlyph);
    EXPECT_EQ(font->GlyphAdvance(0x263A), 7);
    EXPECT_EQ(font->FindGlyph('A')->code, 'A');
}

TEST_F(FontTable, EntriesAndGlyphRecordsOutsideTheContainerRefuseTheChunkAndKeepTheTable) {
    bytes = FontContainer({FixedAdvanceFont()});
    ASSERT_TRUE(LoadFonts(bytes));
    // Glyph record 0's offset points past the end, then at an odd address.
    for (uint32_t bad : {0xFFFFFF00u, 0u}) {
        std::vector<uint8_t> broken = FontContainer({FixedAdvanceFont()});
        uint32_t entry = 0;
        std::memcpy(&entry, &broken[20], 4);  // FORM, length, FONT, length, count, then entry 0
        uint32_t glyph = 0;
        std::memcpy(&glyph, &broken[entry + 44], 4);
        const uint32_t value = bad != 0 ? bad : glyph + 1;
        std::memcpy(&broken[entry + 44], &value, 4);
        ScopedConsoleLines trace(&TraceConsole);
        EXPECT_FALSE(LoadChunk(broken, "FONT", Font_LoadChunk));
        EXPECT_EQ(trace.Starting("Bad game data: FONT").size(), 1u);
    }
    LoadFonts(bytes);  // the first container is current again; the table was never touched
    EXPECT_EQ(Font_Count(), 1);
    EXPECT_EQ(Font_Get(0)->GlyphAdvance('W'), 20);
}

TEST_F(FontTable, AddsGrowTheTableByFiveAndNameTheirSlots) {
    bytes = FontContainer({FixedAdvanceFont(), FixedAdvanceFont()});
    ASSERT_TRUE(LoadFonts(bytes));
    EXPECT_EQ(Font_Capacity(), 2);
    const int32_t sprite = MakeSprite(2, 8, 9);
    const int32_t added = Font_AddSpriteChars(sprite, "AB", false, 0);
    EXPECT_EQ(added, 2);
    EXPECT_EQ(Font_Capacity(), 7);
    EXPECT_STREQ(Font_GetName(2), "__newfont2");
    EXPECT_TRUE(Font_Delete(0));
    EXPECT_FALSE(Font_Delete(0));
    EXPECT_EQ(Font_Count(), 3);  // slots stay
    EXPECT_EQ(Font_FindByName("fnt_fake"), 1);  // skips the emptied slot
    // A replacement fills an empty slot inside the table, with a new name.
    EXPECT_TRUE(Font_ReplaceSpriteChars(0, sprite, "C", false, 0));
    EXPECT_STREQ(Font_GetName(0), "__newfont0");
    EXPECT_FALSE(Font_ReplaceSpriteChars(3, sprite, "C", false, 0));
}

TEST_F(FontTable, ASpriteFontAddsASpaceAsWideAsItsWidestCharacter) {
    const int32_t sprite = MakeSprite(2, 8, 9);
    // ABC on two frames: A and B, then the added space.
    CFontPF font;
    font.CreateFromSprite(sprite, "ABC", false, 3);
    ASSERT_EQ(font.GetGlyphCount(), 3);
    EXPECT_EQ(font.GetGlyph(0)->code, ' ');
    EXPECT_EQ(font.GetGlyph(1)->code, 'A');
    EXPECT_EQ(font.GetGlyph(2)->code, 'B');
    EXPECT_EQ(font.GlyphAdvance('A'), 11);  // the sprite's width plus the separation
    EXPECT_EQ(font.GlyphAdvance(' '), 11);
    EXPECT_EQ(font.GlyphAdvance('C'), 0);
    EXPECT_EQ(font.LineHeight(), 9);
    EXPECT_EQ(font.GetGlyph(2)->width, 1);  // the frame it draws
    EXPECT_EQ(font.GetFirst(), ' ');
    EXPECT_EQ(font.GetLast(), ' ' + 3);
}

TEST_F(FontTable, AProportionalSpriteFontTakesEachFramesTrimmedWidth) {
    const int32_t sprite = MakeSprite(2, 30, 9);
    // Frame 0 keeps columns 3 .. 14 of its image, frame 1 columns 0 .. 29.
    TexturePageEntry entries[2] = {{0, 0, 12, 9, 3, 0, 12, 9, 30, 9, 0}, {0, 0, 30, 9, 0, 0, 30, 9, 30, 9, 0}};
    TexturePageEntry* list[2] = {&entries[0], &entries[1]};
    CSprite* s = Sprite_Get(sprite);
    s->m_ppEntries = list;
    s->m_EntryListCount = 2;
    CFontPF proportional;
    proportional.CreateFromSprite(sprite, "ij", true, 2);
    CFontPF fixed;
    fixed.CreateFromSprite(sprite, "ij", false, 2);
    s->m_ppEntries = nullptr;  // the test's own list
    s->m_EntryListCount = 0;
    EXPECT_EQ(proportional.GlyphAdvance('i'), 14);
    EXPECT_EQ(proportional.LookupGlyph('i')->offset, -3);
    EXPECT_EQ(proportional.GlyphAdvance('j'), 32);
    EXPECT_EQ(proportional.GlyphAdvance(' '), 32);
    EXPECT_EQ(fixed.GlyphAdvance('i'), 32);
    EXPECT_EQ(fixed.LookupGlyph('i')->offset, 0);
}

TEST_F(FontTable, FontAddSpriteMapsFramesThroughTheChunksCodeTable) {
    bytes = FontContainer({FixedAdvanceFont()});
    ASSERT_TRUE(LoadFonts(bytes));
    const int32_t sprite = MakeSprite(3, 8, 9);
    const CFontPF* letters = Font_Get(Font_AddSprite(sprite, 65, false, 0));
    ASSERT_NE(letters, nullptr);
    EXPECT_EQ(letters->GlyphAdvance('A'), 8);
    EXPECT_EQ(letters->GlyphAdvance('C'), 8);
    EXPECT_EQ(letters->GlyphAdvance('D'), 0);
    // Bytes 200 to 202 all map to '?'.
    const CFontPF* marks = Font_Get(Font_AddSprite(sprite, 200, false, 0));
    ASSERT_EQ(marks->GetGlyphCount(), 4);  // three '?' and the added space
    EXPECT_EQ(marks->GetGlyph(1)->code, '?');
    EXPECT_EQ(marks->GetGlyph(3)->code, '?');
    // font_replace_sprite takes the code points themselves.
    ASSERT_TRUE(Font_ReplaceSprite(1, sprite, 200, false, 0));
    EXPECT_EQ(Font_Get(1)->GetGlyph(1)->code, 200);
}

TEST_F(FontTable, AFontFileFoundNowhereLeavesAnEmptyFontWithItsFirstAndLastClamped) {
    ScopedConsoleLines trace(&TraceConsole);
    const int32_t index = Font_AddFile("no_such_font_file.ttf", 20, true, false, -5, 300);
    const CFontPF* font = Font_Get(index);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->GetFirst(), 0);
    EXPECT_EQ(font->GetLast(), 255);
    EXPECT_TRUE(font->GetBold());
    EXPECT_EQ(font->GetGlyphCount(), 0);
    EXPECT_EQ(font->GlyphAdvance('A'), 0);
    EXPECT_EQ(trace.Starting("FreeType :: unable to find font file no_such_font_file.ttf").size(), 1u);
}

}  // namespace
