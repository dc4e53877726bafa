// Masks and bounds: default masks from alpha, masks on request (shapes,
// tolerance, shared or separate), run-length masks, bounding boxes by mode.

#include "SpriteTestSupport.h"

namespace {

using SpriteMasks = SpriteTest;

using Rows = std::vector<std::string>;

// The order is left, top, right, bottom, as in the SpriteRect values below. Right and bottom are
// inclusive: a frame 5 pixels wide ends at 4.
std::vector<int32_t> Box(const CSprite* s) { return {s->m_BBoxLeft, s->m_BBoxTop, s->m_BBoxRight, s->m_BBoxBottom}; }

TEST_F(SpriteMasks, DefaultMasksComeFromAlphaOfTheFrameBitmaps) {
    // In these pictures # is opaque, a dot is clear and a digit is that very alpha value. The 1
    // must come out solid and the 0 clear.
    CSprite* s = AddBitmapSprite({{"#1..", "..0."}, {"....", "...2"}});
    s->BuildDefaultMasks();
    ASSERT_TRUE(s->m_MasksPresent);
    ASSERT_EQ(s->m_MaskCount, 2);
    EXPECT_EQ(MaskPicture(s, 0), (Rows{"##..", "...."})) << "any alpha above 0 is solid";
    EXPECT_EQ(MaskPicture(s, 1), (Rows{"....", "...#"}));

    // Once entries of its own exist the masks are still built from the bitmaps.
    s->CreateTextures();
    s->BuildTexturePageEntries();
    s->BuildDefaultMasks();
    EXPECT_EQ(s->m_MaskCount, 2);

    // Default masks need both flags. This sprite is transparent but not precise, the next one
    // precise but not transparent, and neither gets any.
    CSprite* notPrecise = AddBitmapSprite({{"##"}}, false);
    notPrecise->BuildDefaultMasks();
    EXPECT_FALSE(notPrecise->m_MasksPresent);
    CSprite* opaque = AddBitmapSprite({{"##"}});
    opaque->m_Transparent = false;
    opaque->BuildDefaultMasks();
    EXPECT_FALSE(opaque->m_MasksPresent);

    // Frames on the container's pages: no pixels to build from, and old masks go.
    SpriteDef d;
    d.frames = {""};
    d.masks = {{"########", "........", "........", "........"}};
    std::vector<uint8_t> bytes = BuildSpriteContainer({d});
    ASSERT_TRUE(LoadSprites(bytes));
    CSprite* container = Sprite_Get(0);
    ASSERT_TRUE(container->m_MasksPresent);
    container->BuildDefaultMasks();
    EXPECT_FALSE(container->m_MasksPresent);
    EXPECT_EQ(container->m_MaskCount, 0);
}

TEST_F(SpriteMasks, SettingPreciseRebuildsTheDefaultMasks) {
    CSprite* s = AddBitmapSprite({{"#.", ".#"}}, false);
    s->SetPrecise(true);
    ASSERT_TRUE(s->m_MasksPresent);
    // The address is compared and not the picture, because a rebuild from the same frames would
    // give an equal picture.
    const uint8_t* first = s->m_pMasks[0].bytes;
    s->SetPrecise(true);
    EXPECT_EQ(s->m_pMasks[0].bytes, first) << "an unchanged flag rebuilds nothing";
    s->SetPrecise(false);
    EXPECT_FALSE(s->m_MasksPresent);

    CSprite* vector = AddMaskedSprite({{"##"}});
    vector->m_Kind = SPRITE_KIND_VECTOR;
    vector->SetPrecise(false);
    EXPECT_TRUE(vector->m_MasksPresent) << "vector masks are not rebuilt from frames";
    // The kind was changed only for the check; the sprite goes back to what it was built as before
    // the fixture cleans up.
    vector->m_Kind = SPRITE_KIND_BITMAP;
}

TEST_F(SpriteMasks, CollisionMaskShapesAndBoxes) {
    struct Case {
        const char* what;
        int32_t kind, mode;
        SpriteRect box;
        Rows mask;
        std::vector<int32_t> bbox;
    };
    // The frame is fully clear, so each solid pixel comes from the shape and none from alpha. Mode
    // 0 is automatic, 1 the full frame, 2 the given box. The box -3..10 by 1..2 is cut to columns
    // 0..4 and keeps its rows. The diamond holds the pixels with |x - 2| + |y - 2| of at most 2.
    // Ellipses with no extent on one axis must still fill their line, and an unknown shape gives a
    // mask that exists but is empty.
    const Case cases[] = {
        {"rectangle, whole frame", 1, 0, {}, {"#####", "#####", "#####", "#####", "#####"}, {0, 0, 4, 4}},
        {"rectangle, box clamped", 1, 2, {-3, 1, 10, 2}, {".....", "#####", "#####", ".....", "....."}, {0, 1, 4, 2}},
        {"ellipse", 2, 1, {}, {".###.", "#####", "#####", "#####", ".###."}, {0, 0, 4, 4}},
        {"diamond", 3, 0, {}, {"..#..", ".###.", "#####", ".###.", "..#.."}, {0, 0, 4, 4}},
        {"ellipse over one column", 2, 2, {2, 0, 2, 4}, {"..#..", "..#..", "..#..", "..#..", "..#.."}, {2, 0, 2, 4}},
        {"ellipse over one row", 2, 2, {0, 2, 4, 2}, {".....", ".....", "#####", ".....", "....."}, {0, 2, 4, 2}},
        {"unknown shape", 7, 0, {}, {".....", ".....", ".....", ".....", "....."}, {0, 0, 4, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CSprite* s = AddBitmapSprite({{".....", ".....", ".....", ".....", "....."}});
        s->BuildCollisionMasks(true, c.mode, c.box, c.kind, 0);
        ASSERT_TRUE(s->m_MasksPresent);
        ASSERT_EQ(s->m_MaskCount, 1);
        EXPECT_EQ(MaskPicture(s, 0), c.mask);
        EXPECT_EQ(Box(s), c.bbox);
    }

    // Another mode keeps the box, even one reaching past the frame: only frame pixels are written.
    CSprite* s = AddBitmapSprite({{".....", ".....", ".....", ".....", "....."}});
    s->m_BBoxLeft = s->m_BBoxTop = 3;
    s->m_BBoxRight = s->m_BBoxBottom = 90;
    s->BuildCollisionMasks(true, 5, SpriteRect{}, 1, 0);
    EXPECT_EQ(MaskPicture(s, 0), (Rows{".....", ".....", ".....", "...##", "...##"}));
    EXPECT_EQ(Box(s), (std::vector<int32_t>{3, 3, 90, 90}));
}

// The alpha byte stays in the top eight bits for the comparison, so alpha 1 counts as 0x01000000
// and must be greater than the tolerance to be solid. To keep only alpha above n, the caller
// passes n times 2^24. As unsigned, -1 is 0xFFFFFFFF, more than the 0xFF000000 of an opaque pixel,
// so nothing is left.
TEST_F(SpriteMasks, ToleranceIsComparedWithTheAlphaByteInPlace) {
    struct Case {
        int32_t tolerance;
        Rows mask;
    };
    // Alpha 0, 1, 2 and 255.
    const Case cases[] = {
        {0, {".###"}},
        {200, {".###"}},         // below 2^24: every visible pixel
        {0x00FFFFFF, {".###"}},
        {0x01000000, {"..##"}},  // alpha 1 is exactly the tolerance
        {-1, {"...."}},          // compared unsigned: above every pixel
    };
    for (const Case& c : cases) {
        CSprite* s = AddBitmapSprite({{".12#"}});
        s->BuildCollisionMasks(true, 0, SpriteRect{}, MASK_SHAPE_PRECISE, c.tolerance);
        EXPECT_EQ(MaskPicture(s, 0), c.mask) << c.tolerance;
    }
}

// Passing false does not give one mask for all frames. There is still one per frame, and each
// later mask is its own frame joined with frame 0. Nothing accumulates beyond that: mask 2 has
// columns 0 and 2 but not column 1 of frame 1.
TEST_F(SpriteMasks, SharedMasksAddFrameZeroToEveryLaterFrame) {
    const std::vector<Rows> frames = {{"#...."}, {".#..."}, {"..#.."}};
    CSprite* shared = AddBitmapSprite(frames);
    shared->BuildCollisionMasks(false, 0, SpriteRect{}, MASK_SHAPE_PRECISE, 0);
    EXPECT_EQ(MaskPicture(shared, 0), Rows{"#...."}) << "frame 2's pixel is not in mask 0";
    EXPECT_EQ(MaskPicture(shared, 1), Rows{"##..."});
    EXPECT_EQ(MaskPicture(shared, 2), Rows{"#.#.."});

    CSprite* separate = AddBitmapSprite(frames);
    separate->BuildCollisionMasks(true, 0, SpriteRect{}, MASK_SHAPE_PRECISE, 0);
    EXPECT_EQ(MaskPicture(separate, 2), Rows{"..#.."});
}

TEST_F(SpriteMasks, MasksOnRequestNeedBitmapFrames) {
    SpriteDef d;
    d.frames = {""};
    d.masks = {{"########", "........", "........", "........"}};
    std::vector<uint8_t> bytes = BuildSpriteContainer({d});
    ASSERT_TRUE(LoadSprites(bytes));
    CSprite* container = Sprite_Get(0);
    container->BuildCollisionMasks(true, 0, SpriteRect{}, MASK_SHAPE_RECTANGLE, 0);
    EXPECT_FALSE(container->m_MasksPresent) << "frames on texture pages leave the sprite without masks";
    EXPECT_EQ(container->m_MaskCount, 0);

    // The two refusals differ: the sprite with frames on pages loses the masks it had, while the
    // skeleton sprite keeps its own untouched.
    CSprite* skeleton = AddMaskedSprite({{"#."}});
    skeleton->m_Kind = SPRITE_KIND_SKELETON;
    skeleton->BuildCollisionMasks(true, 0, SpriteRect{}, MASK_SHAPE_RECTANGLE, 0);
    EXPECT_EQ(MaskPicture(skeleton, 0), Rows{"#."}) << "nothing happens to a skeleton sprite";
    skeleton->m_Kind = SPRITE_KIND_BITMAP;
}

TEST_F(SpriteMasks, RunLengthMasksAreCutAtTheirEnd) {
    CSprite* s = AddMaskedSprite({{"####", "####"}});
    // The high bit of each byte says solid, and the low seven bits hold the run's length less one:
    // 0x82 is 2 + 1 solid pixels. Runs carry on across row ends, so the two empty ones take the
    // last pixel of row 0 and the first of row 1.
    const uint8_t first[] = {0x82, 0x01, 0x85};  // 3 solid, 2 empty, 6 solid (only 3 fit)
    const uint8_t second[] = {0x80};             // 1 solid, the rest never reached
    const uint8_t* runs[] = {first, second};
    const int32_t lengths[] = {3, 1};
    s->LoadRunLengthMasks(runs, lengths, 2);
    // The sprite began with one mask; the new count is the one passed in.
    ASSERT_EQ(s->m_MaskCount, 2);
    EXPECT_TRUE(s->m_MasksPresent);
    EXPECT_EQ(MaskPicture(s, 0), (Rows{"###.", ".###"}));
    EXPECT_EQ(MaskPicture(s, 1), (Rows{"#...", "...."}));

    s->LoadRunLengthMasks(nullptr, lengths, 2);
    EXPECT_EQ(s->m_MaskCount, 2) << "without data nothing changes";
    s->m_Precise = false;
    s->LoadRunLengthMasks(runs, lengths, 2);
    EXPECT_FALSE(s->m_MasksPresent) << "not precise: the old masks go, none are made";
    EXPECT_EQ(s->m_MaskCount, 0);
}

TEST_F(SpriteMasks, BoundsByMode) {
    CSprite* s = AddBitmapSprite({{"....", ".#..", "...."}, {"....", "....", "..#."}});
    // With the origin at the corner the radius is easy to check: the 4 x 3 frame gives sqrt(16 +
    // 9) = 5. It depends on the frame size, not on the smaller box.
    s->m_OriginX = s->m_OriginY = 0;
    s->ComputeBounds();
    EXPECT_EQ(Box(s), (std::vector<int32_t>{1, 1, 2, 2})) << "automatic: the opaque pixels of every frame";
    EXPECT_EQ(s->m_BoundingRadius, 5);

    s->SetBoundingBoxMode(SPRITE_BBOX_FULL);
    EXPECT_EQ(Box(s), (std::vector<int32_t>{0, 0, 3, 2}));
    s->SetBoundingBoxMode(SPRITE_BBOX_AUTOMATIC);
    EXPECT_EQ(Box(s), (std::vector<int32_t>{1, 1, 2, 2}));
    s->m_Transparent = false;
    s->ComputeBounds();
    EXPECT_EQ(Box(s), (std::vector<int32_t>{0, 0, 3, 2})) << "not transparent: the whole frame";
    s->m_Transparent = true;

    // Modes outside 0..2 and the current mode are ignored.
    s->m_BBoxLeft = 3;
    for (int32_t mode : {-1, 3, 0}) s->SetBoundingBoxMode(mode);
    EXPECT_EQ(s->m_BBoxMode, SPRITE_BBOX_AUTOMATIC);
    EXPECT_EQ(s->m_BBoxLeft, 3);

    // A manual box is set as given and kept.
    s->SetBoundingBox(SpriteRect{-5, -6, 100, 200});
    EXPECT_EQ(s->m_BBoxLeft, 3) << "only in manual mode";
    s->SetBoundingBoxMode(SPRITE_BBOX_MANUAL);
    s->SetBoundingBox(SpriteRect{-5, -6, 100, 200});
    s->ComputeBounds();
    // The manual box is not cut to the frame, unlike the box used when building collision masks.
    EXPECT_EQ(Box(s), (std::vector<int32_t>{-5, -6, 100, 200}));

    // No frames: an empty box.
    CSprite* empty = Sprite_Get(Sprite_AppendEmpty());
    // A leftover value that the computation has to clear.
    empty->m_BBoxRight = 9;
    empty->ComputeBounds();
    EXPECT_EQ(Box(empty), (std::vector<int32_t>{0, 0, 0, 0}));

    // Frames on texture pages cannot be measured: the container's box stays.
    SpriteDef d;
    d.frames = {""};
    d.left = 2, d.right = 5, d.top = 1, d.bottom = 3;
    std::vector<uint8_t> bytes = BuildSpriteContainer({d});
    ASSERT_TRUE(LoadSprites(bytes));
    Sprite_Get(0)->ComputeBounds();
    EXPECT_EQ(Box(Sprite_Get(0)), (std::vector<int32_t>{2, 1, 5, 3}));

    // Vector sprites take their overall bounds, truncated.
    CSprite* vector = Sprite_Get(Sprite_AppendEmpty());
    vector->m_Kind = SPRITE_KIND_VECTOR;
    vector->m_FrameCount = 2;
    vector->m_BBoxRight = 4;
    vector->ComputeBounds();
    EXPECT_EQ(vector->m_BBoxRight, 4) << "no vector data: the box stays";
    // Frame -1 asks for the bounds of the whole sprite. The hook fails for any other number, so a
    // call made per frame would leave the old box in place.
    g_SpriteServices.vectorBounds = [](const CSprite*, int32_t frame, SpriteBoundsF* out) {
        if (frame != -1) return false;
        *out = SpriteBoundsF{0.9f, -2.5f, 30.99f, 12.0f};
        return true;
    };
    vector->ComputeBounds();
    // Truncation goes toward zero: -2.5 becomes -2, not -3, and 30.99 becomes 30.
    EXPECT_EQ(Box(vector), (std::vector<int32_t>{0, -2, 30, 12}));
    vector->m_Kind = SPRITE_KIND_BITMAP;
}

}  // namespace
