// The sprite table at run time: deleting, appending, assigning and
// duplicating sprites; frame textures and bounds; textures at start-up and
// shutdown.

#include "SpriteTestSupport.h"

namespace {

using SpriteTable = SpriteTest;

// Exercises the sprite table with sprites made two ways. ContainerWith builds container bytes that
// LoadSprites reads, and a frame's entry then points straight into that byte vector, so the vector
// has to outlive the sprite's use. AddBitmapSprite makes a sprite from pictures such as these,
// where '#' is an opaque pixel and '.' a clear one; it gets textures from CreateTextures and then
// entries from BuildTexturePageEntries, in that order. The fakes hold the texture pages and count
// live textures and bitmaps, which is how a leak or a wrongly shared resource shows up.
const std::vector<std::vector<std::string>> kTwoFrames = {
    {"....", ".##.", "...."},
    {"#...", "....", "...#"},
};

// A container sprite of `frames` frames, frame i on entry tpe<i>.
std::vector<uint8_t> ContainerWith(int frames, const std::vector<EntryDef>& entries, ContainerBuilder* b) {
    // The frame names tie the sprite to the entries by position: two frames give "tpe0" and
    // "tpe1". A caller that needs the address of an entry passes a builder and asks it for
    // Offset("tpe0"); the others pass null.
    SpriteDef d;
    d.name = "spr_tile";
    d.width = 4, d.height = 3;
    d.originX = 1, d.originY = 2;
    for (int i = 0; i < frames; ++i) d.frames.push_back("tpe" + std::to_string(i));
    return BuildSpriteContainer({d}, entries, b);
}

TEST_F(SpriteTable, DeletingLeavesAnEmptySlotAndAppendingNamesNewSlots) {
    std::vector<uint8_t> bytes = BuildSpriteContainer({SpriteDef{}, SpriteDef{}});
    ASSERT_TRUE(LoadSprites(bytes));
    // Deletion empties the slot without closing the gap, so the count stays 2 and sprite 1 keeps
    // its index.
    ASSERT_TRUE(Sprite_Delete(0));
    EXPECT_EQ(Sprite_Count(), 2);
    EXPECT_FALSE(Sprite_Exists(0));
    EXPECT_EQ(Sprite_Get(0), nullptr);
    EXPECT_STREQ(Sprite_GetName(0), "<undefined>");
    EXPECT_FALSE(Sprite_Delete(0)) << "already empty";
    // With two slots, index 2 is the first one past the end.
    EXPECT_FALSE(Sprite_Delete(2));
    EXPECT_FALSE(Sprite_Delete(-1));

    // The emptied slot 0 is not reused: appending goes to the end, so a table of two slots gives 2
    // and then 3, and the new name carries that index.
    EXPECT_EQ(Sprite_AppendEmpty(), 2);
    EXPECT_EQ(Sprite_AppendEmpty(), 3);
    EXPECT_EQ(Sprite_Count(), 4);
    EXPECT_STREQ(Sprite_GetName(3), "__newsprite3");
    EXPECT_EQ(Sprite_Get(3)->m_Index, 3);
    // Compares pointers, not text: the sprite's name and the table's name are the same string, so
    // a rename has to keep both in step.
    EXPECT_EQ(Sprite_Get(3)->m_pName, Sprite_GetName(3));
    EXPECT_EQ(Sprite_Find("__newsprite2"), 2);
    EXPECT_EQ(Sprite_Get(2)->m_Width, 1) << "an empty sprite has the defaults";
    EXPECT_TRUE(Sprite_Get(2)->m_Precise);
}

TEST_F(SpriteTable, AssignCopiesSizesAndFramesIntoSeparateBitmaps) {
    // The table is empty before this, so the source takes slot 0 and the destination slot 1, which
    // is where "__newsprite1" below comes from.
    CSprite* source = AddBitmapSprite(kTwoFrames);
    source->m_OriginX = 1, source->m_OriginY = 2;
    // Textures come before entries because an entry records the texture slot as its page; built
    // the other way round, it would have no slot to name.
    source->CreateTextures();
    source->BuildTexturePageEntries();
    source->BuildDefaultMasks();
    const int32_t destination = Sprite_AppendEmpty();

    ASSERT_TRUE(Sprite_Assign(destination, source->m_Index));
    const CSprite* copy = Sprite_Get(destination);
    EXPECT_EQ(copy->m_Width, 4);
    EXPECT_EQ(copy->m_Height, 3);
    EXPECT_EQ(copy->m_OriginX, 1);
    EXPECT_EQ(copy->m_OriginY, 2);
    EXPECT_EQ(copy->m_FrameCount, 2);
    EXPECT_EQ(copy->m_Index, destination);
    EXPECT_STREQ(copy->m_pName, "__newsprite1") << "the destination keeps its slot's name";
    ASSERT_EQ(copy->m_BitmapCount, 2);
    for (int i = 0; i < 2; ++i) {
        // Different pointers with equal pixels show a deep copy. Sharing a bitmap would leave the
        // source dangling once the copy is deleted further down.
        EXPECT_NE(copy->m_ppBitmaps[i], source->m_ppBitmaps[i]) << "separate bitmaps";
        EXPECT_EQ(AsFake(copy->m_ppBitmaps[i])->pixels, AsFake(source->m_ppBitmaps[i])->pixels);
        // Its own textures and entries naming them.
        EXPECT_NE(copy->m_pTextures[i], source->m_pTextures[i]);
        EXPECT_TRUE(copy->m_OwnsEntries);
        EXPECT_EQ(copy->m_ppEntries[i]->page, copy->m_pTextures[i]);
        EXPECT_EQ(copy->m_ppEntries[i]->fullWidth, 4);
    }
    // Masks are built again from the copied frames, not copied.
    ASSERT_EQ(copy->m_MaskCount, 2);
    EXPECT_NE(copy->m_pMasks[1].bytes, source->m_pMasks[1].bytes);
    EXPECT_EQ(MaskPicture(copy, 1), kTwoFrames[1]);

    // Changing the copy leaves the source alone.
    Sprite_Delete(destination);
    EXPECT_EQ(AsFake(source->m_ppBitmaps[0])->pixels, Picture(kTwoFrames[0]));

    // Into an emptied slot, over itself, and bad indices.
    EXPECT_TRUE(Sprite_Assign(destination, source->m_Index));
    EXPECT_TRUE(Sprite_Exists(destination));
    // The destination is also the source here, so freeing the old frames before copying would lose
    // them. The count of 2 shows that they survive.
    EXPECT_TRUE(Sprite_Assign(source->m_Index, source->m_Index));
    EXPECT_EQ(source->m_BitmapCount, 2) << "assigning a sprite to itself keeps it";
    // A bad index is refused on either side: first as the source, then as the destination, past
    // the end and negative.
    EXPECT_FALSE(Sprite_Assign(destination, 99));
    EXPECT_FALSE(Sprite_Assign(99, source->m_Index));
    EXPECT_FALSE(Sprite_Assign(-1, source->m_Index));
}

TEST_F(SpriteTable, DuplicatingAContainerSpriteReadsItsFramesBack) {
    // Frame 0: a 2 x 2 rectangle of page 7 at (1, 1), placed at (1, 0) of a 4 x 3 image.
    const std::vector<EntryDef> entries = {{1, 1, 2, 2, 1, 0, 2, 2, 4, 3, 7}, {0, 0, 1, 1, 3, 2, 1, 1, 4, 3, 7}};
    ContainerBuilder b;
    std::vector<uint8_t> bytes = ContainerWith(2, entries, &b);
    ASSERT_TRUE(LoadSprites(bytes));
    // Rows of the page are A, B and C. The 2 x 2 rectangle at (1, 1) therefore takes B1, B2 from
    // the second row and C1, C2 from the third.
    FakeBitmap page{3, 3, {0xA0, 0xA1, 0xA2, 0xB0, 0xB1, 0xB2, 0xC0, 0xC1, 0xC2}};
    Fakes().pages[7] = page;

    const int32_t copyIndex = Sprite_Duplicate(0);
    ASSERT_EQ(copyIndex, 1);
    EXPECT_STREQ(Sprite_GetName(1), "__newsprite1");
    const CSprite* copy = Sprite_Get(1);
    const CSprite* source = Sprite_Get(0);
    ASSERT_EQ(copy->m_BitmapCount, 2);
    // Placed at (1, 0) in a row length of 4, the rectangle fills indices 1, 2 and 5, 6. Pixels
    // outside it come out as zero.
    EXPECT_EQ(AsFake(copy->m_ppBitmaps[0])->pixels,
              (std::vector<uint32_t>{0, 0xB1, 0xB2, 0, 0, 0xC1, 0xC2, 0, 0, 0, 0, 0}));
    // Frame 1 is the single pixel A0 placed at (3, 2), so it lands at index 2 * 4 + 3 = 11, the
    // last of the twelve.
    EXPECT_EQ(AsFake(copy->m_ppBitmaps[1])->pixels,
              (std::vector<uint32_t>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xA0}));
    EXPECT_TRUE(copy->m_OwnsEntries);
    EXPECT_EQ(copy->m_ppEntries[1]->page, copy->m_pTextures[1]);
    EXPECT_EQ(copy->m_OriginY, 2);
    EXPECT_FALSE(source->m_OwnsEntries) << "the source keeps its container entries";
    EXPECT_EQ(source->m_ppEntries[0], reinterpret_cast<TexturePageEntry*>(bytes.data() + b.Offset("tpe0")));

    // Without pixels to read, the copy shows the same container entries through a list of its own.
    g_SpriteServices.textureReadPixels = nullptr;
    // Losing the read hook makes duplication fall back to sharing rather than fail, and no bitmaps
    // are made.
    const int32_t second = Sprite_Duplicate(0);
    const CSprite* shared = Sprite_Get(second);
    EXPECT_TRUE(shared->UsesContainerEntries());
    EXPECT_NE(shared->m_ppEntries, source->m_ppEntries);
    EXPECT_EQ(shared->m_ppEntries[1], source->m_ppEntries[1]);
    EXPECT_EQ(shared->m_BitmapCount, 0);
    // The copy must go on working after the source is gone. That holds because the list of entry
    // pointers is its own and the entries themselves live in the container bytes.
    Sprite_Delete(0);
    EXPECT_EQ(shared->GetFrameTexture(1).entry, reinterpret_cast<TexturePageEntry*>(bytes.data() + b.Offset("tpe1")));

    // Slot 0 was emptied just above, so there is nothing to duplicate.
    EXPECT_EQ(Sprite_Duplicate(0), -1) << "an empty slot";
    EXPECT_EQ(Sprite_Duplicate(50), -1);
}

TEST_F(SpriteTable, FrameTexturesWrapTheFrameIndex) {
    std::vector<EntryDef> entries;
    // Entry i has sourceX i, so the value read back tells which frame was picked.
    for (int16_t i = 0; i < 4; ++i) entries.push_back({i, 0, 1, 1, 0, 0, 1, 1, 4, 3, 0});
    std::vector<uint8_t> bytes = ContainerWith(4, entries, nullptr);
    ASSERT_TRUE(LoadSprites(bytes));
    const CSprite* s = Sprite_Get(0);
    EXPECT_EQ(s->GetFrameTexture(-1).entry, s->m_ppEntries[3]);
    EXPECT_EQ(s->GetFrameTexture(-1).entry->sourceX, 3);
    EXPECT_EQ(s->GetFrameTexture(4).entry, s->m_ppEntries[0]);
    // In C++ -6 % 4 is -2, so the wrap has to add the count once more to reach frame 2.
    EXPECT_EQ(s->GetFrameTexture(-6).entry, s->m_ppEntries[2]);

    CSprite* own = AddBitmapSprite({kTwoFrames[0], kTwoFrames[1], kTwoFrames[0], kTwoFrames[1]});
    own->CreateTextures();
    own->BuildTexturePageEntries();
    // A sprite with its own textures answers with the slot and leaves the entry null, although it
    // has entries too. Callers have to look at both fields.
    EXPECT_EQ(own->GetFrameTexture(-1).slot, own->m_pTextures[3]);
    EXPECT_EQ(own->GetFrameTexture(-1).entry, nullptr);

    CSprite* none = Sprite_Get(Sprite_AppendEmpty());
    EXPECT_EQ(none->GetFrameTexture(0).slot, -1) << "no frames";
    // The sprite has no vector data; kind and count are only borrowed for this check and are put
    // back below.
    none->m_Kind = SPRITE_KIND_VECTOR;
    none->m_FrameCount = 3;
    EXPECT_EQ(none->GetFrameTexture(1).slot, -1) << "vector frames have no texture";
    none->m_Kind = SPRITE_KIND_BITMAP;
    none->m_FrameCount = 0;
}

TEST_F(SpriteTable, FrameBoundsByKind) {
    const std::vector<EntryDef> entries = {{9, 9, 3, 4, 2, 1, 3, 4, 8, 8, 0}, {0, 0, 8, 8, 0, 0, 8, 8, 8, 8, 0}};
    std::vector<uint8_t> bytes = ContainerWith(2, entries, nullptr);
    ASSERT_TRUE(LoadSprites(bytes));
    const CSprite* s = Sprite_Get(0);
    auto rect = [](SpriteRect r) { return std::vector<int32_t>{r.left, r.top, r.right, r.bottom}; };
    // The entry is placed at (2, 1) and measures 3 x 4, so the box ends at 2 + 3 = 5 and 1 + 4 =
    // 5, one past the last pixel.
    EXPECT_EQ(rect(s->GetFrameBounds(0)), (std::vector<int32_t>{2, 1, 5, 5}));
    // Wrapping would turn frame 2 into frame 0 and give the box above, so the zeros prove that
    // bounds, unlike textures, do not wrap.
    EXPECT_EQ(rect(s->GetFrameBounds(2)), (std::vector<int32_t>{0, 0, 0, 0})) << "outside the frames";
    EXPECT_EQ(rect(s->GetFrameBounds(-1)), (std::vector<int32_t>{0, 0, 0, 0})) << "not wrapped";

    const CSprite* own = AddBitmapSprite(kTwoFrames);
    // Here right and bottom are the last opaque pixel itself, not one past it as for container
    // entries: columns 1 to 2 of row 1.
    EXPECT_EQ(rect(own->GetFrameBounds(0)), (std::vector<int32_t>{1, 1, 2, 1})) << "opaque pixels";
    EXPECT_EQ(rect(own->GetFrameBounds(1)), (std::vector<int32_t>{0, 0, 3, 2}));

    CSprite* vector = Sprite_Get(Sprite_AppendEmpty());
    vector->m_Kind = SPRITE_KIND_VECTOR;
    vector->m_FrameCount = 2;
    // The stub adds the frame number to the right edge, so 10.5 + 1 = 11.5 shows that the frame
    // was passed on. The -1.7 tells truncation, which gives -1, from rounding down, which would
    // give -2.
    g_SpriteServices.vectorBounds = [](const CSprite*, int32_t frame, SpriteBoundsF* out) {
        *out = SpriteBoundsF{-1.7f, 2.9f, 10.5f + static_cast<float>(frame), 7.99f};
        return true;
    };
    EXPECT_EQ(rect(vector->GetFrameBounds(1)), (std::vector<int32_t>{-1, 2, 11, 7})) << "truncated toward zero";

    CSprite* skeleton = Sprite_Get(Sprite_AppendEmpty());
    skeleton->m_Kind = SPRITE_KIND_SKELETON;
    skeleton->m_FrameCount = kSkeletonFrameCount;
    EXPECT_EQ(rect(skeleton->GetFrameBounds(3)), (std::vector<int32_t>{0, 0, 0, 0}));
    vector->m_Kind = skeleton->m_Kind = SPRITE_KIND_BITMAP;
    vector->m_FrameCount = skeleton->m_FrameCount = 0;
}

TEST_F(SpriteTable, TexturesAtStartUpAndShutdown) {
    std::vector<uint8_t> bytes =
        ContainerWith(2, {{0, 0, 4, 3, 0, 0, 4, 3, 4, 3, 0}, {4, 0, 4, 3, 0, 0, 4, 3, 4, 3, 0}}, nullptr);
    ASSERT_TRUE(LoadSprites(bytes));
    CSprite* own = AddBitmapSprite(kTwoFrames);
    CSprite* lazy = AddBitmapSprite(kTwoFrames);
    // The flag affects preloading alone: this sprite's two textures are still made and are part of
    // the four counted below.
    lazy->m_Preload = false;

    Sprite_InitTextures();
    EXPECT_EQ(Sprite_Get(0)->m_TextureCount, 0) << "container frames are on texture pages already";
    EXPECT_FALSE(Sprite_Get(0)->m_OwnsEntries);
    ASSERT_EQ(own->m_TextureCount, 2);
    EXPECT_TRUE(own->m_OwnsEntries);
    EXPECT_EQ(own->m_OwnedEntryCount, 2);
    EXPECT_EQ(own->m_ppEntries[1]->page, own->m_pTextures[1]);
    EXPECT_EQ(Fakes().liveTextures.size(), 4u);
    EXPECT_EQ(Fakes().preloaded, (std::vector<int32_t>{own->m_pTextures[0], own->m_pTextures[1]}))
        << "only sprites marked preload";

    // Making them again frees the old slots first.
    Sprite_InitTextures();
    // Had the first slots not been released, eight textures would be live now.
    EXPECT_EQ(Fakes().liveTextures.size(), 4u);

    // Frees the sprites themselves, so own and lazy must not be used after this call.
    Sprite_Free();
    EXPECT_EQ(Sprite_Count(), 0);
    EXPECT_TRUE(Fakes().liveTextures.empty());
    EXPECT_EQ(Fakes().liveBitmaps, 0);
}

TEST_F(SpriteTable, ReadingFramesBackNeedsBitmapFramesWithEntries) {
    CSprite* vector = Sprite_Get(Sprite_AppendEmpty());
    vector->m_Kind = SPRITE_KIND_VECTOR;
    EXPECT_FALSE(vector->ReadBackFrames());
    vector->m_Kind = SPRITE_KIND_BITMAP;
    EXPECT_TRUE(vector->ReadBackFrames()) << "no frames: nothing to read";

    std::vector<EntryDef> entries = {{0, 0, 2, 2, 0, 0, 2, 2, 4, 3, 5}};
    ContainerBuilder b;
    SpriteDef d;
    d.width = 4, d.height = 3;
    d.frames = {"tpe0", ""};
    std::vector<uint8_t> bytes = BuildSpriteContainer({d}, entries, &b);
    ASSERT_TRUE(LoadSprites(bytes));
    Fakes().pages[5] = FakeBitmap{2, 2, {1, 2, 3, 4}};
    // Frames are read in order: frame 0 succeeds and is stored before frame 1 fails, which is why
    // one bitmap is left after a false return.
    EXPECT_FALSE(Sprite_Get(0)->ReadBackFrames()) << "frame 1 has no entry";
    EXPECT_EQ(Sprite_Get(0)->m_BitmapCount, 1) << "what was read is kept and freed with the sprite";

    // Device bitmaps of frames the sprite holds.
    g_SpriteServices.bitmapToDevice = [](const CBitmap32*) { return reinterpret_cast<TBitmap*>(0x1234); };
    // The fixed address is just a marker to compare with and is not dereferenced here. Frame 0 has
    // the bitmap read above; frame 1 has none, so it gives null.
    EXPECT_EQ(Sprite_Get(0)->GetFrameBitmap(0), reinterpret_cast<TBitmap*>(0x1234));
    EXPECT_EQ(Sprite_Get(0)->GetFrameBitmap(1), nullptr);
    EXPECT_EQ(Sprite_Get(0)->GetFrameBitmap(-1), nullptr);
}

}  // namespace
