#pragma once
// Test support: the fixture skeleton (SkeletonFixture.h) read by the runtime's
// own readers, with its page at the fixture's size.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Files/Animation/Skeleton_Data.h"
#include "SkeletonFixture.h"

struct SkeletonTestData {
    SkeletonAtlas atlas;
    SkeletonData data;
};

// False, with the reason, when the texts are refused.
inline bool SkeletonTestData_Read(const std::string& json, const std::string& atlasText, SkeletonTestData* out,
                                  std::string* error) {
    if (!SkeletonAtlas_Read(atlasText.data(), atlasText.size(), &out->atlas, error)) return false;
    for (SkeletonAtlasPage& page : out->atlas.pages) {
        page.width = kSkeletonPageWidth;
        page.height = kSkeletonPageHeight;
    }
    return SkeletonAtlas_Finish(&out->atlas, error) &&
           SkeletonData_ReadJson(json.data(), json.size(), &out->atlas, &out->data, error);
}

inline std::unique_ptr<SkeletonTestData> SkeletonTestData_Fixture() {
    auto d = std::make_unique<SkeletonTestData>();
    std::string error;
    EXPECT_TRUE(SkeletonTestData_Read(kSkeletonJson, kSkeletonAtlas, d.get(), &error)) << error;
    return d;
}

// --- the fixture as a sprite of the sprite table ---

#include "Files/Animation/Skeleton_Scramble.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Services.h"

// A skeleton sprite read through the installed hook from the fixture's
// embedded form (kept in `embedded`, which the sprite's reading rewrites).
inline CSprite* SkeletonTestData_NewSprite(SkeletonEmbedded* embedded) {
    *embedded = SkeletonFixture_Embed([](uint8_t* bytes, size_t n) { Skeleton_Scramble(bytes, n); });
    auto* sprite = new CSprite();
    const uint32_t* v = embedded->values;
    sprite->m_pSkeleton = g_SpriteServices.skeletonLoad(embedded->bytes.data(), v[0], v[1], v[2], v[3], v[4]);
    EXPECT_NE(sprite->m_pSkeleton, nullptr);
    sprite->m_Kind = SPRITE_KIND_SKELETON;
    sprite->m_FrameCount = kSkeletonFrameCount;
    return sprite;
}
