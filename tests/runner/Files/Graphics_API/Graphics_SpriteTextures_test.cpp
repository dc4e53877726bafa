// Sprites and backgrounds made at run time get texture slots of their own
// through the sprite services, sized as their frames, freed with them.

#include "Files/Background/Background_Class.h"
#include "Files/Graphics/Graphics_SpriteTextures.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Services.h"
#include "TextureFixture.h"

namespace {

// Swaps the global sprite services for the bitmap and texture ones around each test, then checks
// the texture slots that sprites and backgrounds get through them. The old services are saved
// before the installs overwrite them and put back ahead of the base teardown, so later tests find
// what they had.
class SpriteTextureTest : public TextureRecordingTest {
protected:
    void SetUp() override {
        TextureRecordingTest::SetUp();
        saved_ = g_SpriteServices;
        Sprite_InstallBitmapServices();
        GR_Texture_InstallSpriteServices();
    }
    void TearDown() override {
        g_SpriteServices = saved_;
        TextureRecordingTest::TearDown();
    }
    SpriteServices saved_{};
};

TEST_F(SpriteTextureTest, EveryFrameGetsASlotOfItsSizeThatGoesWithTheSprite) {
    std::vector<uint32_t> strip(6 * 2);
    for (size_t i = 0; i < strip.size(); ++i) strip[i] = 0xFF000000u | static_cast<uint32_t>(i);
    auto* sprite = new CSprite();
    // Three frames from a strip 6 wide and 2 high are 6 / 3 = 2 pixels wide, the slot size
    // expected below.
    ASSERT_TRUE(sprite->LoadFromPixels(strip.data(), 6, 2, SpriteImageOptions{3, false, false, false, false, 0, 0, true}));
    ASSERT_EQ(sprite->m_TextureCount, 3);
    std::vector<int32_t> slots;
    for (int32_t i = 0; i < 3; ++i) {
        const TextureSlot* slot = GR_Texture_GetSlot(sprite->m_pTextures[i]);
        ASSERT_NE(slot, nullptr) << i;
        EXPECT_EQ(slot->width, 2);
        EXPECT_EQ(slot->height, 2);
        EXPECT_EQ(sprite->GetFrameTexture(i).slot, sprite->m_pTextures[i]);
        // Kept apart because m_pTextures cannot be read once the sprite is deleted.
        slots.push_back(sprite->m_pTextures[i]);
    }
    EXPECT_EQ(device->Lines("UpdateTexture").size(), 3u);
    delete sprite;
    for (int32_t slot : slots) EXPECT_FALSE(GR_Texture_Exists(slot));

    // A local, so it is destroyed as the test body ends, before TearDown puts the old services
    // back.
    CBackground background;
    background.CreateColour(5, 3, 0x00FF00, true);
    const TextureSlot* slot = GR_Texture_GetSlot(background.GetTextureId());
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->width, 5);
    EXPECT_EQ(GR_Texture_CreateFromBitmap(nullptr), -1);
}

}  // namespace
