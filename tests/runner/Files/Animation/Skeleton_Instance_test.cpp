// Skeleton sprites and instance states: embedded data read back, the engine
// frames turned into animation time, poses and mixes worked by hand, the
// queries behind the skeleton built-ins, bounds and collisions, copies.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>

#include "../Function/RecordingSurfaces.h"
#include "ConsoleLines.h"
#include "Files/Animation/Skeleton_Scramble.h"
#include "Files/Animation/Skeleton_Sprite.h"
#include "Files/Code/Code_Conversion.h"
#include "Files/Graphics/Graphics_Texture.h"
#include "Files/Support/Support_DsList.h"
#include "Files/Support/Support_DsMap.h"
#include "Files/Support/Support_DsTables.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"
#include "SkeletonFixture.h"

namespace {

SkeletonEmbedded Embedded(const std::string& json = kSkeletonJson, const std::string& atlas = kSkeletonAtlas) {
    return SkeletonFixture_Embed([](uint8_t* bytes, size_t n) { Skeleton_Scramble(bytes, n); }, json, atlas);
}

class SkeletonSprite : public ::testing::Test {
protected:
    void SetUp() override {
        previousTrace = TraceConsole;
        TraceConsole = &trace;
        embedded = Embedded();
        const uint32_t* v = embedded.values;
        ASSERT_TRUE(sprite.LoadFromData(embedded.bytes.data(), v[0], v[1], v[2], v[3], v[4])) << trace.text;
    }
    void TearDown() override {
        sprite.Free();
        GR_Texture_FreeAll();
        TraceConsole = previousTrace;
    }

    double HandX(const CSkeletonInstance& s) const { return s.skeleton.bones[2].worldX; }
    double HandY(const CSkeletonInstance& s) const { return s.skeleton.bones[2].worldY; }
    float Time(const CSkeletonInstance& s) const { return s.state.tracks[0]->time; }

    ConsoleLines trace;
    tagIConsole* previousTrace = nullptr;
    SkeletonEmbedded embedded;
    CSkeletonSprite sprite;
};

TEST_F(SkeletonSprite, EmbeddedDataIsUnscrambledAndRead) {
    ASSERT_TRUE(sprite.IsValid());
    const SkeletonData& data = sprite.shared->data;
    EXPECT_EQ(data.bones.size(), 3u);
    EXPECT_EQ(data.animations.size(), 2u);
    // The page takes the record's size and gets a texture slot of the decoded picture.
    const SkeletonAtlasPage& page = sprite.shared->atlas.pages[0];
    EXPECT_EQ(page.width, kSkeletonPageWidth);
    EXPECT_EQ(page.height, kSkeletonPageHeight);
    EXPECT_GE(page.textureSlot, 0);
    // The data is left as it was: the same bytes read again give the same skeleton.
    CSkeletonSprite again;
    const uint32_t* v = embedded.values;
    ASSERT_TRUE(again.LoadFromData(embedded.bytes.data(), v[0], v[1], v[2], v[3], v[4])) << trace.text;
    EXPECT_EQ(again.shared->data.bones.size(), 3u);
    again.Free();
}

TEST_F(SkeletonSprite, BadEmbeddedDataFailsWithALine) {
    struct Case {
        const char* why;
        std::function<void(SkeletonEmbedded*)> spoil;
        const char* line;
    };
    const Case cases[] = {
        {"page size 0", [](SkeletonEmbedded* e) { e->values[3] = 0; }, "Error: the embedded page size is out of range"},
        {"a huge page", [](SkeletonEmbedded* e) { e->values[4] = 1u << 20; }, "out of range"},
        {"a broken page image", [](SkeletonEmbedded* e) { e->bytes[e->values[0] + e->values[1] + 1] ^= 0xFF; },
         "Error: the embedded page image does not decode"},
        {"texts scrambled otherwise", [](SkeletonEmbedded* e) { e->bytes[0] ^= 0x01; }, "Error: bad JSON"},
    };
    for (const Case& c : cases) {
        SkeletonEmbedded e = Embedded();
        c.spoil(&e);
        trace.text.clear();
        CSkeletonSprite bad;
        EXPECT_FALSE(bad.LoadFromData(e.bytes.data(), e.values[0], e.values[1], e.values[2], e.values[3], e.values[4]))
            << c.why;
        EXPECT_FALSE(bad.IsValid()) << c.why;
        EXPECT_NE(trace.text.find(c.line), std::string::npos) << c.why << ": " << trace.text;
    }
}

// Without a room 30 frames make one second: frames 0 to 29 are 0 to 29/30
// seconds, and 29 to 30 advances 1/30 (30 mod 30 = 0 is below 29).
TEST_F(SkeletonSprite, EngineFramesMapToAnimationTime) {
    CSkeletonInstance s(&sprite);
    EXPECT_EQ(Skeleton_FramesPerLoop(s.CurrentDuration()), 30);
    for (int32_t frame = 0; frame < 30; ++frame) {
        ASSERT_TRUE(s.SetPose(frame, 100, 50, 1, 1, 0, nullptr));
        EXPECT_NEAR(Time(s), frame / 30.0, 1e-5) << frame;
    }
    s.SetPose(30, 100, 50, 1, 1, 0, nullptr);
    EXPECT_NEAR(Time(s), 30 / 30.0, 1e-5);
    // A step back wraps forward: 29 after 30 is 29 more frames.
    s.SetPose(29, 100, 50, 1, 1, 0, nullptr);
    EXPECT_NEAR(Time(s), 59 / 30.0, 1e-5);
}

TEST_F(SkeletonSprite, PosesAtChosenFramesMatchHandWorkedPositions) {
    CSkeletonInstance s(&sprite);
    // Frame 15 of wave: the arm at 135, the hand eased to 25 along it.
    s.SetPose(15, 100, 50, 1, 1, 0, nullptr);
    EXPECT_NEAR(HandX(s), 110 + 25 * std::cos(135 * kRad), 1e-4);
    EXPECT_NEAR(HandY(s), 50 - 25 * std::sin(135 * kRad), 1e-4);
    // Flipped by a negative x scale at the same frame and place: mirrored about x = 100.
    s.SetPose(15, 100, 50, -1, 1, 0, nullptr);
    EXPECT_NEAR(HandX(s), 90 - 25 * std::cos(135 * kRad), 1e-4);
    EXPECT_NEAR(HandY(s), 50 - 25 * std::sin(135 * kRad), 1e-4);
    s.SetPose(15, 100, 50, 1, -1, 0, nullptr);
    EXPECT_NEAR(HandY(s), 50 + 25 * std::sin(135 * kRad), 1e-4);

    // Wave to frame 24, then lift mixed in over half a second: 6 frames later
    // wave has looped to its start and the arm is 0.4 of the way to 0.
    CSkeletonInstance m(&sprite);
    m.SetPose(24, 100, 50, 1, 1, 0, nullptr);
    m.SetMix("wave", "lift", 0.5f);
    m.SetAnimation("lift");
    EXPECT_EQ(m.frame, 0);
    m.SetPose(6, 100, 50, 1, 1, 0, nullptr);
    EXPECT_NEAR(HandX(m), 110 + 20 * std::cos(54 * kRad), 1e-4);
    EXPECT_NEAR(HandY(m), 50 - 20 * std::sin(54 * kRad), 1e-4);
}

// A new state is posed at its first pose even where that pose matches its
// defaults (frame 0 at the origin): a one-off draw there shows the skeleton.
TEST_F(SkeletonSprite, AFreshStateIsPosedAtItsFirstPose) {
    CSkeletonInstance s(&sprite);
    s.SetPose(0, 0, 0, 1, 1, 0, nullptr);
    EXPECT_NEAR(HandX(s), 10, 1e-4);
    EXPECT_NEAR(HandY(s), -20, 1e-4);
}

// Instances keep the skeleton they were made from: the sprite may go first.
TEST_F(SkeletonSprite, AStateOutlivesItsSprite) {
    CSkeletonInstance s(&sprite);
    sprite.Free();
    s.SetPose(15, 100, 50, 1, 1, 0, nullptr);
    EXPECT_NEAR(HandX(s), 110 + 25 * std::cos(135 * kRad), 1e-4);
    CSkeletonInstance copy(nullptr);
    copy.CopyFrom(s);
    EXPECT_TRUE(copy.IsValid());
}

TEST_F(SkeletonSprite, AnUnchangedPoseNeitherAdvancesNorRecomputes) {
    CSkeletonInstance s(&sprite);
    s.SetPose(10, 100, 50, 1, 1, 0, nullptr);
    const float time = Time(s);
    s.skeleton.bones[2].worldX = -1;  // a recompute would put it back
    s.SetPose(10, 100, 50, 1, 1, 0, nullptr);
    EXPECT_EQ(Time(s), time);
    EXPECT_EQ(s.skeleton.bones[2].worldX, -1);
    // Any change of the pose recomputes without advancing the animation.
    s.SetPose(10, 101, 50, 1, 1, 0, nullptr);
    EXPECT_EQ(Time(s), time);
    EXPECT_NE(s.skeleton.bones[2].worldX, -1);
}

// A copy takes the other's pose even where that pose matches its own start
// (x 0, frame 0): posing it there computes its bones.
TEST_F(SkeletonSprite, ACopyIsPosedWhereTheOtherStands) {
    CSkeletonInstance other(&sprite);
    other.SetAnimation("lift");
    other.SetPose(0, 0, 50, 1, 1, 0, nullptr);
    other.drawCollision = true;
    CSkeletonInstance copy(nullptr);
    copy.CopyFrom(other);
    EXPECT_EQ(copy.GetAnimationName(0), "lift");
    EXPECT_TRUE(copy.drawCollision);
    copy.SetPose(0, 0, 50, 1, 1, 0, nullptr);
    EXPECT_NEAR(HandX(copy), HandX(other), 1e-5);
    EXPECT_NEAR(HandY(copy), HandY(other), 1e-5);
    EXPECT_NEAR(HandX(copy), 30, 1e-4);  // lift: the arm points right from (10, 50)
}

TEST_F(SkeletonSprite, AnimationSkinAndAttachmentQueries) {
    CSkeletonInstance s(&sprite);
    struct Case {
        int32_t track;
        const char* name;
    };
    const Case tracks[] = {{0, "wave"}, {1, ""}, {5, ""}, {-1, ""}};
    for (const Case& c : tracks) EXPECT_EQ(s.GetAnimationName(c.track), c.name) << c.track;
    s.SetAnimationOnTrack("lift", 2);
    EXPECT_EQ(s.GetAnimationName(2), "lift");
    EXPECT_EQ(s.GetAnimationName(0), "wave") << "only track 0 is the main animation";
    s.SetAnimationOnTrack(nullptr, 3);  // no name: the first animation, on track 0 only
    EXPECT_EQ(s.GetAnimationName(3), "");
    s.SetAnimation("no such animation");
    EXPECT_EQ(s.GetAnimationName(0), "wave");
    s.ClearTrack(2);
    EXPECT_EQ(s.GetAnimationName(2), "");

    EXPECT_DOUBLE_EQ(s.GetAnimationDuration("lift"), 1.0);
    EXPECT_DOUBLE_EQ(s.GetAnimationDuration("nope"), 0.0);
    EXPECT_NE(trace.text.find("WARNING: Could not find animation \"nope\"\n"), std::string::npos);

    EXPECT_EQ(s.GetSkinName(), "default");
    s.SetSkin("no such skin");
    EXPECT_EQ(s.GetSkinName(), "default");

    EXPECT_EQ(s.GetAttachmentName("body"), "box");
    s.SetAttachment("body", nullptr);
    EXPECT_EQ(s.GetAttachmentName("body"), "");
    s.SetAttachment("body", "strip");  // any skin entry of that slot only
    EXPECT_EQ(s.GetAttachmentName("body"), "");
    s.SetAttachment("body", "box");
    EXPECT_EQ(s.GetAttachmentName("body"), "box");
    s.SetAttachment("nowhere", "box");
    EXPECT_EQ(s.GetAttachmentName("nowhere"), "");
    s.CreateAttachment("made", "page", -1, 8, 8, 0, 0, 1, 1, 0, 0, 1, 1, 0);
    s.SetAttachment("spare", "made");
    EXPECT_EQ(s.GetAttachmentName("spare"), "made");
}

TEST_F(SkeletonSprite, BoneMapsAndSlotLists) {
    CSkeletonInstance s(&sprite);
    s.SetPose(0, 100, 50, 1, 1, 0, nullptr);
    const int32_t map = DsTable_New(&g_DsMaps);
    auto entry = [map](const char* key) {
        ScriptValue k = ScriptValue_Undefined();
        ScriptValue_SetString(&k, key);
        const DsMapEntry* e = DsMap_Get(map)->Find(&k);
        ScriptValue_Free(&k);
        return e;
    };
    auto number = [&entry](const char* key) {
        const DsMapEntry* e = entry(key);
        return e != nullptr ? ScriptValue_NumberOrZero(&e->value) : -1e9;
    };
    ASSERT_TRUE(s.GetBoneData("root", map));
    EXPECT_EQ(entry("parent"), nullptr) << "the root bone has no parent";
    ASSERT_TRUE(s.GetBoneData("arm", map));
    ASSERT_NE(entry("parent"), nullptr);
    EXPECT_STREQ(entry("parent")->value.str->text, "root");
    EXPECT_DOUBLE_EQ(number("angle"), 90.0);
    EXPECT_DOUBLE_EQ(number("length"), 20.0);
    EXPECT_DOUBLE_EQ(number("x"), 10.0);
    const int32_t before = DsMap_Get(map)->GetCount();
    EXPECT_FALSE(s.GetBoneData("foot", map));
    EXPECT_EQ(DsMap_Get(map)->GetCount(), before) << "an unknown bone leaves the map as it was";
    EXPECT_FALSE(s.GetBoneData("arm", map + 1000));

    ASSERT_TRUE(s.GetBoneState("hand", map));
    EXPECT_NEAR(number("worldX"), 110.0, 1e-4);
    EXPECT_NEAR(number("worldY"), 30.0, 1e-4);
    EXPECT_NEAR(number("worldAngle"), 90.0, 1e-4);
    EXPECT_NEAR(number("worldScaleX"), 1.0, 1e-5);

    // A new local angle moves the hand at the next pose (no animation keys it then).
    s.ClearTrack(0);
    ASSERT_TRUE(s.GetBoneState("arm", map));
    ScriptValue angle = ScriptValue_Undefined(), zero = ScriptValue_Real(0);
    ScriptValue_SetString(&angle, "angle");
    DsMap_Get(map)->Replace(&angle, &zero);
    ScriptValue_Free(&angle);
    ASSERT_TRUE(s.SetBoneState("arm", map));
    s.SetPose(0, 101, 50, 1, 1, 0, nullptr);
    EXPECT_NEAR(HandX(s), 131, 1e-4);
    EXPECT_NEAR(HandY(s), 50, 1e-4);
    DsTable_Destroy(&g_DsMaps, map);

    const int32_t list = DsTable_New(&g_DsLists);
    sprite.ListSlots(DsList_Get(list));
    ASSERT_EQ(DsList_Get(list)->GetCount(), 4);
    const int32_t spare = static_cast<int32_t>(DsList_Get(list)->GetItem(3)->real);
    ScriptValue key = ScriptValue_Undefined();
    ScriptValue_SetString(&key, "attachment");
    EXPECT_STREQ(DsMap_Get(spare)->Find(&key)->value.str->text, "(none)");
    ScriptValue_Free(&key);
    for (int32_t i = 0; i < 4; ++i) DsTable_Destroy(&g_DsMaps, static_cast<int32_t>(DsList_Get(list)->GetItem(i)->real));
    DsList_Get(list)->Clear();
    sprite.ListAnimations(DsList_Get(list));
    sprite.ListSkins(DsList_Get(list));
    ASSERT_EQ(DsList_Get(list)->GetCount(), 3);
    EXPECT_STREQ(DsList_Get(list)->GetItem(0)->str->text, "wave");
    EXPECT_STREQ(DsList_Get(list)->GetItem(1)->str->text, "lift");
    EXPECT_STREQ(DsList_Get(list)->GetItem(2)->str->text, "default");
    DsTable_Destroy(&g_DsLists, list);
}

TEST_F(SkeletonSprite, BoundsAndCollisions) {
    CSkeletonInstance s(&sprite);
    int32_t l = 0, t = 0, r = 0, b = 0;
    // The bounds as last computed hold no polygon before the first pose.
    EXPECT_FALSE(s.GetBoundingBox(&l, &t, &r, &b, 0, 100, 50, 1, 1, 0));
    s.SetPose(0, 100, 50, 1, 1, 0, nullptr);
    ASSERT_TRUE(s.GetBoundingBox(&l, &t, &r, &b, 0, 100, 50, 1, 1, 0));
    EXPECT_EQ((std::vector<int32_t>{l, t, r, b}), (std::vector<int32_t>{102, 22, 118, 38}));
    struct Case {
        const char* why;
        bool hit;
        std::function<bool(CSkeletonInstance&)> test;
    };
    const Case cases[] = {
        {"a point inside", true, [](CSkeletonInstance& k) { return k.CollidePoint(0, 100, 50, 1, 1, 0, 110, 30); }},
        {"a point outside", false, [](CSkeletonInstance& k) { return k.CollidePoint(0, 100, 50, 1, 1, 0, 120, 30); }},
        {"a rectangle wholly inside", false,
         [](CSkeletonInstance& k) { return k.CollideRectangle(0, 100, 50, 1, 1, 0, 106, 26, 114, 34); }},
        {"a rectangle across an edge", true,
         [](CSkeletonInstance& k) { return k.CollideRectangle(0, 100, 50, 1, 1, 0, 96, 26, 104, 34); }},
        {"a line across", true, [](CSkeletonInstance& k) { return k.CollideLine(0, 100, 50, 1, 1, 0, 90, 30, 130, 30); }},
        {"an ellipse over the centre", true,
         [](CSkeletonInstance& k) { return k.CollideEllipse(0, 100, 50, 1, 1, 0, 105, 25, 115, 35); }},
        {"an ellipse beside it", false,
         [](CSkeletonInstance& k) { return k.CollideEllipse(0, 100, 50, 1, 1, 0, 130, 25, 140, 35); }},
        // Posed elsewhere: the square moves with the hand (turned 90, the hand is left of root).
        {"a point after turning", true, [](CSkeletonInstance& k) { return k.CollidePoint(0, 100, 50, 1, 1, 90, 80, 40); }},
    };
    for (const Case& c : cases) EXPECT_EQ(c.test(s), c.hit) << c.why;

    CSkeletonInstance other(&sprite);
    EXPECT_TRUE(s.CollideSkeleton(0, 100, 50, 1, 1, 0, &other, 0, 110, 50, 1, 1, 0)) << "squares overlapping";
    EXPECT_FALSE(s.CollideSkeleton(0, 100, 50, 1, 1, 0, &other, 0, 140, 50, 1, 1, 0)) << "squares apart";
}

TEST_F(SkeletonSprite, MutatedEmbeddedDataIsRefusedOrReadWhole) {
    std::mt19937 random(68);
    int32_t refused = 0;
    constexpr int32_t kRounds = 1500;
    for (int32_t i = 0; i < kRounds; ++i) {
        SkeletonEmbedded e = Embedded();
        const uint32_t textEnd = e.values[0] + e.values[1];
        // Mostly the scrambled texts; a few flips reach the page image.
        for (int32_t k = 0, n = 1 + static_cast<int32_t>(random() % 4); k < n; ++k) {
            const uint32_t at = random() % 8 == 0 ? random() % static_cast<uint32_t>(e.bytes.size()) : random() % textEnd;
            e.bytes[at] = static_cast<uint8_t>(random());
        }
        CSkeletonSprite mutated;
        if (!mutated.LoadFromData(e.bytes.data(), e.values[0], e.values[1], e.values[2], e.values[3], e.values[4])) {
            ++refused;
            continue;
        }
        CSkeletonInstance s(&mutated);
        for (int32_t frame : {0, 7, 31}) s.SetPose(frame, 10, 10, 1.5f, -1, 30, nullptr);
        s.CollideRectangle(3, 10, 10, 1, 1, 0, -50, -50, 50, 50);
        mutated.Free();
        GR_Texture_FreeAll();
    }
    EXPECT_GT(refused, kRounds / 2);
    EXPECT_LT(refused, kRounds) << "some mutations (in numbers, in names nothing refers to) read whole";
}

}  // namespace


namespace {

// An attachment made from a sprite's frame takes the frame's rectangle of its
// page in the texture's own coordinates, and the sprite's size.
TEST(SkeletonAttachment, AnAttachmentFromASpriteFrameTakesItsTexels) {
    RecordingSurfaces graphics;
    graphics.Open();
    std::vector<uint32_t> pixels(32 * 16, 0xFF00FF00u);
    const int32_t page = GR_Texture_CreateFromPixels(32, 16, reinterpret_cast<uint8_t*>(pixels.data()), pixels.size() * 4);
    ASSERT_GE(page, 0);
    SkeletonEmbedded embedded = SkeletonFixture_Embed([](uint8_t* bytes, size_t n) { Skeleton_Scramble(bytes, n); });
    CSkeletonSprite skeleton;
    const uint32_t* v = embedded.values;
    ASSERT_TRUE(skeleton.LoadFromData(embedded.bytes.data(), v[0], v[1], v[2], v[3], v[4]));
    {
        // One frame: 8 x 4 pixels at (16, 0) of the page.
        CSprite frame;
        frame.m_pName = "sprFrame";
        frame.m_Width = 8;
        frame.m_Height = 4;
        frame.m_FrameCount = 1;
        frame.m_ppEntries = static_cast<TexturePageEntry**>(MEM_ALLOC(sizeof(TexturePageEntry*)));
        frame.m_ppEntries[0] = static_cast<TexturePageEntry*>(MEM_ALLOC(sizeof(TexturePageEntry)));
        *frame.m_ppEntries[0] = TexturePageEntry{16, 0, 8, 4, 0, 0, 8, 4, 8, 4, static_cast<int16_t>(page)};
        frame.m_EntryListCount = frame.m_OwnedEntryCount = 1;
        frame.m_OwnsEntries = true;

        CSkeletonInstance s(&skeleton);
        s.CreateAttachmentFromSprite("made", &frame, 3, 1, 2, 1, 1, 0);  // frame 3 wraps to 0
        ASSERT_EQ(s.created.size(), 1u);
        const SkeletonAtlasRegion& r = s.created[0].atlas->regions[0];
        EXPECT_FLOAT_EQ(r.u, 0.5f);
        EXPECT_FLOAT_EQ(r.v, 0.0f);
        EXPECT_FLOAT_EQ(r.u2, 0.75f);
        EXPECT_FLOAT_EQ(r.v2, 0.25f);
        EXPECT_EQ(s.created[0].atlas->pages[0].name, "sprFrame");
        EXPECT_FLOAT_EQ(s.created[0].attachment->width, 8);
        EXPECT_FLOAT_EQ(s.created[0].attachment->x, 1);
        s.SetAttachment("spare", "made");
        EXPECT_EQ(s.GetAttachmentName("spare"), "made");
        // Posed and drawn: the made region is drawn with the sprite's page.
        s.SetPose(0, 100, 50, 1, 1, 0, nullptr);
        Skeleton_Draw(s.skeleton, 0xFFFFFF, 1);
        frame.m_pName = nullptr;
    }
    skeleton.Free();
    graphics.Close();
}

}  // namespace
