// The font entries of the Resource family over the font table: queries with
// and without a font, the sprite fonts' refusals, font_replace_sprite filling
// a missing font's slot, and font names as asset constants.

#include <gtest/gtest.h>

#include "../Code/ErrorCapture.h"
#include "../Font/FontContainer.h"
#include "BuiltinByName.h"
#include "Files/Code/Code_Constant.h"
#include "Files/Font/Font_Class.h"
#include "Files/Font/Font_Main.h"
#include "Files/Function/Function_Graphics.h"
#include "Files/Function/Function_Resource.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Main.h"

namespace {

// Fixture whose font table has two slots: index 0 holds a font, index 1 is inside the table but
// empty. The tests tell that gap apart from an index past the end, such as 5 or 9.
class ResourceFonts : public ::testing::Test {
protected:
    // Built-ins are looked up by name, so the Resource family has to be registered before the
    // first RealByName or TextByName call.
    static void SetUpTestSuite() { RegisterOnce("asset_get_type", Function_Resource_Register); }
    void SetUp() override {
        FakeFont gap;
        gap.present = false;
        bytes = FontContainer({FixedAdvanceFont(), gap});
        ASSERT_TRUE(LoadFonts(bytes));
        sprite = Sprite_AppendEmpty();
        // The sprite gets sizes but no bitmaps, enough for sprite fonts: three frames starting at
        // character 65 serve A, B and C, and the width of 7 drives the advance checks.
        Sprite_Get(sprite)->m_FrameCount = 3;
        Sprite_Get(sprite)->m_Width = 7;
        Sprite_Get(sprite)->m_Height = 9;
    }
    // The font table, the sprites and the asset finder are global, so each is reset here. Without
    // the null finder, the lookup that expects -1 before Font_Install would depend on test order.
    void TearDown() override {
        Font_Init();
        Sprite_DeleteAll();
        Code_Constant_SetAssetFind(CONSTANT_ASSET_FONT, nullptr);
        ForgetChunkContainer();
    }
    // A member rather than a local of SetUp, so the container's buffer lives as long as the test
    // that uses the loaded fonts.
    std::vector<uint8_t> bytes;
    int32_t sprite = -1;
};

TEST_F(ResourceFonts, QueriesAnswerForAFontAndTheirDefaultsWithoutOne) {
    EXPECT_EQ(RealByName("font_exists", {Val(0)}), 1);
    EXPECT_EQ(RealByName("font_exists", {Val(1)}), 0);
    EXPECT_EQ(TextByName("font_get_name", {Val(0)}), "fnt_fake");
    EXPECT_EQ(TextByName("font_name", {Val(1)}), "<undefined>");
    EXPECT_EQ(TextByName("font_get_fontname", {Val(0)}), "Fake Sans");
    // Index 5 lies past the two-slot table, and the answer is an empty text, unlike font_name's
    // "<undefined>" for the gap.
    EXPECT_EQ(TextByName("font_get_fontname", {Val(5)}), "");
    EXPECT_EQ(RealByName("font_get_size", {Val(0)}), 12);
    EXPECT_EQ(RealByName("font_get_italic", {Val(0)}), 1);
    EXPECT_EQ(RealByName("font_get_bold", {Val(0)}), 0);
    EXPECT_EQ(RealByName("font_get_first", {Val(0)}), 32);
    EXPECT_EQ(RealByName("font_get_last", {Val(0)}), 126);
    for (const char* name : {"font_get_size", "font_get_bold", "font_get_italic"})
        EXPECT_EQ(RealByName(name, {Val(1)}), 0) << name;
    // Without a font the character range answers -1, where size, bold and italic answer 0.
    for (const char* name : {"font_get_first", "font_get_last"}) EXPECT_EQ(RealByName(name, {Val(-1)}), -1) << name;
}

TEST_F(ResourceFonts, SpriteFontsNeedTheirSprite) {
    ErrorCapture errors;
    // Only one sprite was appended, so index 42 names none. The call returns -1 and reports it.
    EXPECT_EQ(RealByName("font_add_sprite", {Val(42), Val(65), Val(0), Val(0)}), -1);
    EXPECT_TRUE(errors.Says("Trying to create font from non-existing sprite.")) << errors.Report();
    errors.Reset();
    EXPECT_EQ(RealByName("font_add_sprite_ext", {Val(42), Val("AB"), Val(0), Val(0)}), -1);
    EXPECT_TRUE(errors.Says("Trying to create font from non-existing sprite."));
    errors.Reset();
    const double added = RealByName("font_add_sprite_ext", {Val(sprite), Val("AB"), Val(0), Val(1)});
    // The new font goes after the two existing slots and does not take the empty slot 1.
    EXPECT_EQ(added, 2);
    EXPECT_FALSE(errors.Reported());
    // Not proportional, so the advance is the sprite's width plus the separation: 7 + 1 = 8.
    EXPECT_EQ(Font_Get(2)->GlyphAdvance('B'), 8);
    // Slot 0 does hold a font, so the sprite is the one thing missing, and the message says so.
    EXPECT_EQ(RealByName("font_replace_sprite", {Val(0), Val(42), Val(65), Val(0), Val(0)}), 0);
    EXPECT_TRUE(errors.Says("Trying to replace font from non-existing sprite."));
}

TEST_F(ResourceFonts, ReplacingASpriteFontOverAMissingFontReportsItAndStillMakesTheFont) {
    ErrorCapture errors;
    // Slot 1 is within the table: the call reports the missing font, yet goes on to fill the slot
    // and returns 1.
    EXPECT_EQ(RealByName("font_replace_sprite", {Val(1), Val(sprite), Val(65), Val(0), Val(0)}), 1);
    EXPECT_TRUE(errors.Says("Trying to replace non-existing font.")) << errors.Report();
    EXPECT_EQ(RealByName("font_exists", {Val(1)}), 1);
    // C is 65 + 2, the last of the three frames. With separation 0 its advance is the plain width,
    // 7.
    EXPECT_EQ(Font_Get(1)->GlyphAdvance('C'), 7);
    errors.Reset();
    // Outside the table: reported, and nothing is made.
    EXPECT_EQ(RealByName("font_replace_sprite_ext", {Val(9), Val(sprite), Val("xy"), Val(0), Val(0)}), 0);
    EXPECT_TRUE(errors.Says("Trying to replace non-existing font."));
    errors.Reset();
    EXPECT_EQ(RealByName("font_replace", {Val(9), Val("x.ttf"), Val(10), Val(0), Val(0), Val(32), Val(127)}), 0);
    EXPECT_TRUE(errors.Says("Trying to replace non-existing font."));
    errors.Reset();
    EXPECT_EQ(RealByName("font_delete", {Val(0)}), 1);
    // The first delete emptied the slot, so a second one is reported and returns 0.
    EXPECT_EQ(RealByName("font_delete", {Val(0)}), 0);
    EXPECT_TRUE(errors.Says("Trying to delete non-existing font."));
}

TEST_F(ResourceFonts, FontNamesResolveAsAssetConstantsOnceInstalled) {
    // No finder is installed yet, so even a name that is in the table is not found.
    EXPECT_EQ(Code_Constant_FindAsset(CONSTANT_ASSET_FONT, "fnt_fake"), -1);
    Font_Install();
    EXPECT_EQ(Code_Constant_FindAsset(CONSTANT_ASSET_FONT, "fnt_fake"), 0);
    EXPECT_EQ(Code_Constant_FindAsset(CONSTANT_ASSET_FONT, "fnt_missing"), -1);
}

// The texture built-ins reach fonts through the font table: a font's handle
// is its page entry, or its own texture without one; a missing font is reported.
TEST_F(ResourceFonts, FontTexturesComeFromTheFontTable) {
    // The texture built-ins are registered by the Graphics family, which the suite's setup does
    // not cover.
    RegisterOnce("font_get_texture", Function_Graphics_RegisterTextures);
    const CFontPF* font = Font_Get(0);
    ASSERT_NE(font, nullptr);
    ASSERT_EQ(font->GetPageEntry(), nullptr);  // the fake font's glyphs live in its own texture
    const Val handle = CallByName("font_get_texture", {Val(0)});
    EXPECT_EQ(handle.v.kind, VALUE_PTR);
    // The pointer value carries the texture's slot number, widened through intptr_t. It is not an
    // address to read from.
    EXPECT_EQ(handle.v.ptr, reinterpret_cast<void*>(static_cast<intptr_t>(font->GetOwnTexture())));
    ErrorCapture errors;
    // A font without a page entry must still get its texture coordinates without a report.
    CallByName("font_get_uvs", {Val(0)});
    EXPECT_FALSE(errors.Reported());
    CallByName("font_get_texture", {Val(1)});
    EXPECT_TRUE(errors.Says("trying to get texture from non-existing font"));
}

}  // namespace
