// The SPRT reader: record fields, frame entries, masks and their bit layout,
// vector and skeleton records, the table's lookups, refused chunks (never a
// read outside the block), mutated chunks, and the reader installed in the loader.

#include <random>

#include "Files/Runner/GameData_Readers.h"
#include "SpriteTestSupport.h"

namespace {

using SpriteLoad = SpriteTest;

// The values run 1 to 11 and 20 to 30 without a repeat, so a frame that points at the wrong entry
// or a field read from the wrong place cannot match by chance. The eleventh value is the page,
// which is why frame 1 of the first sprite must read page 30 below.
const std::vector<EntryDef> kEntries = {
    {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11},
    {20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30},
};

// One container with four slots covers the whole table: a full record, a gap, a plain record and a
// second sprite under the first one's name. Every scalar of the first record is set and compared
// after loading. The gap and the twin matter only for the index and name lookups further down.
TEST_F(SpriteLoad, RecordFieldsFrameEntriesAndTheTable) {
    SpriteDef piece;
    piece.name = "spr_piece";
    piece.width = 12;
    piece.height = 9;
    // Four different edge values, so a reader that swaps any two of them fails one of the checks
    // below.
    piece.left = 1, piece.right = 6, piece.bottom = 7, piece.top = 2;
    piece.transparent = 0, piece.smooth = 5, piece.preload = 0;
    piece.bboxMode = 2;
    piece.precise = 0;
    piece.originX = 3, piece.originY = 4;
    piece.frames = {"tpe0", "tpe1"};
    // An absent record still takes up its slot: board keeps index 2, twin keeps index 3, and the
    // table counts 4.
    SpriteDef gap;
    gap.present = false;
    SpriteDef board;
    board.name = "spr_board";
    board.frames = {""};
    SpriteDef twin;
    twin.name = "spr_piece";

    ContainerBuilder b;
    std::vector<uint8_t> bytes = BuildSpriteContainer({piece, gap, board, twin}, kEntries, &b);
    ASSERT_TRUE(LoadSprites(bytes));
    ASSERT_EQ(Sprite_Count(), 4);

    const CSprite* s = Sprite_Get(0);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->m_Width, 12);
    EXPECT_EQ(s->m_Height, 9);
    EXPECT_EQ(s->m_BBoxLeft, 1);
    EXPECT_EQ(s->m_BBoxRight, 6);
    EXPECT_EQ(s->m_BBoxBottom, 7);
    EXPECT_EQ(s->m_BBoxTop, 2);
    EXPECT_FALSE(s->m_Transparent);
    EXPECT_TRUE(s->m_Smooth) << "any non-zero word is true";
    EXPECT_FALSE(s->m_Preload);
    EXPECT_EQ(s->m_BBoxMode, SPRITE_BBOX_MANUAL);
    EXPECT_FALSE(s->m_Precise);
    EXPECT_EQ(s->m_OriginX, 3);
    EXPECT_EQ(s->m_OriginY, 4);
    EXPECT_EQ(s->m_FrameCount, 2);
    EXPECT_EQ(s->m_Kind, SPRITE_KIND_BITMAP);
    EXPECT_EQ(s->m_BoundingRadius, 11) << "corner (12, 9) is sqrt(81 + 25) = 10.3 from the origin";
    EXPECT_FALSE(s->m_MasksPresent);
    EXPECT_EQ(s->m_MaskCount, 0);

    // Frames point into the container's TPAG data; nothing is copied or owned.
    EXPECT_FALSE(s->m_OwnsEntries);
    // The sprite keeps addresses inside this vector, so the vector must not be resized or moved
    // for as long as the entries are read through the sprite.
    EXPECT_EQ(s->m_ppEntries[0], reinterpret_cast<TexturePageEntry*>(bytes.data() + b.Offset("tpe0")));
    EXPECT_EQ(s->m_ppEntries[1], reinterpret_cast<TexturePageEntry*>(bytes.data() + b.Offset("tpe1")));
    EXPECT_EQ(s->m_ppEntries[1]->page, 30);
    EXPECT_EQ(Sprite_Get(2)->m_ppEntries[0], nullptr) << "entry offset 0: no entry";

    EXPECT_EQ(s->m_Index, 0);
    EXPECT_EQ(Sprite_Get(2)->m_Index, 2);
    EXPECT_STREQ(Sprite_GetName(0), "spr_piece");
    EXPECT_EQ(s->m_pName, Sprite_GetName(0)) << "the sprite's name is the table's storage";

    // Empty slot and indices outside the table.
    EXPECT_FALSE(Sprite_Exists(1));
    EXPECT_EQ(Sprite_Get(1), nullptr);
    EXPECT_STREQ(Sprite_GetName(1), "<undefined>");
    // Index 4 is the first one past the end, and -1 the last one before the start. The two
    // extremes would expose a range check that overflows or mixes signed with unsigned.
    for (int32_t bad : {-1, 4, INT32_MIN, INT32_MAX}) {
        EXPECT_FALSE(Sprite_Exists(bad));
        EXPECT_EQ(Sprite_Get(bad), nullptr);
        EXPECT_STREQ(Sprite_GetName(bad), "<undefined>");
    }

    // Lookup by name: exact bytes, lowest index, empty slots skipped.
    EXPECT_EQ(Sprite_Find("spr_piece"), 0);
    EXPECT_EQ(Sprite_Find("spr_board"), 2);
    EXPECT_EQ(Sprite_Find("SPR_BOARD"), -1);
    EXPECT_EQ(Sprite_Find("spr_boar"), -1);
    EXPECT_EQ(Sprite_Find(""), -1);
    // Deleting empties slot 0 without moving the others. The twin is then the lowest match and
    // still sits at 3; had the table closed up, it would be found at 2.
    ASSERT_TRUE(Sprite_Delete(0));
    EXPECT_EQ(Sprite_Find("spr_piece"), 3);

    // Asset names resolve to sprite indices once the module is installed.
    Sprite_Install();
    // The resolver writes the sprite's index into the value as a real number. The board is still 2
    // here, although slot 0 has been deleted by now.
    ScriptValue v = ScriptValue_Undefined();
    EXPECT_TRUE(Code_Constant_Resolve("spr_board", &v));
    EXPECT_EQ(v.real, 2.0);
    ScriptValue_Free(&v);
}

// Each of the three masks has a single solid pixel in its top row, in column 0, 1 or 2, so the
// column that answers tells which mask was used. The sprites pair three frames with one mask,
// three with three, and five with one.
TEST_F(SpriteLoad, MaskCountsAndWhichMaskAFrameUses) {
    const std::vector<std::string> a = {"#.......", "........", "........", "........"};
    const std::vector<std::string> b2 = {".#......", "........", "........", "........"};
    const std::vector<std::string> c = {"..#.....", "........", "........", "........"};
    SpriteDef shared;
    shared.frames = {"tpe0", "tpe0", "tpe0"};
    shared.masks = {a};
    SpriteDef perFrame;
    perFrame.frames = {"tpe0", "tpe1", "tpe0"};
    perFrame.masks = {a, b2, c};
    SpriteDef five;
    five.frames = {"tpe0", "tpe0", "tpe0", "tpe0", "tpe0"};
    five.masks = {c};

    std::vector<uint8_t> bytes = BuildSpriteContainer({shared, perFrame, five}, kEntries);
    ASSERT_TRUE(LoadSprites(bytes));

    const CSprite* s = Sprite_Get(0);
    EXPECT_TRUE(s->m_MasksPresent);
    EXPECT_EQ(s->m_MaskCount, 1);
    EXPECT_FALSE(s->m_OneMaskPerFrame);
    // With one mask the frame number does not matter, even when it lies outside 0..2 as -1 and 7
    // do.
    for (int32_t frame : {0, 1, 2, -1, 7}) EXPECT_EQ(s->MaskForFrame(frame), &s->m_pMasks[0]) << frame;

    const CSprite* p = Sprite_Get(1);
    EXPECT_EQ(p->m_MaskCount, 3);
    EXPECT_TRUE(p->m_OneMaskPerFrame);
    EXPECT_EQ(MaskPicture(p, 0), a);
    EXPECT_EQ(MaskPicture(p, 1), b2);
    EXPECT_EQ(MaskPicture(p, 2), c);
    EXPECT_EQ(p->MaskForFrame(2), &p->m_pMasks[2]);
    EXPECT_EQ(p->MaskForFrame(-1), &p->m_pMasks[2]) << "negative frames wrap upward";
    // Frame numbers past the end wrap as well: 4 modulo 3 masks is 1.
    EXPECT_EQ(p->MaskForFrame(4), &p->m_pMasks[1]);

    const CSprite* f = Sprite_Get(2);
    EXPECT_EQ(f->MaskForFrame(4), &f->m_pMasks[0]) << "one shared mask serves all five frames";
    // The mask tests follow the same rule: frame 4 of the shared-mask sprite finds pixel (2, 0).
    const SpriteRect box{0, 0, 7, 3};
    EXPECT_TRUE(f->CollisionPoint(4, box, 0, 0, 1, 1, 0, 2, 0));
    // Point (1, 0) lies inside the box, so only the mask can turn it down: this sprite's mask is
    // solid in column 2 alone.
    EXPECT_FALSE(f->CollisionPoint(4, box, 0, 0, 1, 1, 0, 1, 0));
    EXPECT_TRUE(p->CollisionPoint(-1, box, 0, 0, 1, 1, 0, 2, 0)) << "frame -1 uses the last mask";
}

// Nine columns is the smallest width that spills into a second byte, which makes both the bit
// order and the padding of each row visible. The packed bytes are checked in the container first,
// then the unpacked mask after loading, so a mistake in the builder is not taken for one in the
// reader.
TEST_F(SpriteLoad, MaskRowsArePackedMostSignificantBitFirst) {
    SpriteDef nine;
    nine.width = 9;
    nine.height = 2;
    nine.frames = {"tpe0"};
    nine.masks = {{"#.......#", ".......#."}};
    ContainerBuilder b;
    std::vector<uint8_t> bytes = BuildSpriteContainer({nine}, kEntries, &b);
    // A 9-pixel row takes two bytes; pixel 8 is the top bit of the second byte.
    const size_t maskAt = b.Offset("spr0") + 60 + 4 + 4;
    // Row 0 has pixels 0 and 8 set, the top bits of its two bytes: 0x80, 0x80. Row 1 has only
    // pixel 7, the lowest bit of its first byte: 0x01, 0x00. The next row starts on a fresh byte,
    // not at the next free bit.
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + maskAt, bytes.begin() + maskAt + 4),
              (std::vector<uint8_t>{0x80, 0x80, 0x01, 0x00}));
    ASSERT_TRUE(LoadSprites(bytes));
    const CSprite* s = Sprite_Get(0);
    // In memory a mask takes one byte per pixel, not one bit: 9 x 2 is 18 bytes, made from 4
    // packed ones.
    ASSERT_EQ(s->m_pMasks[0].byteCount, 18);
    EXPECT_EQ(MaskPicture(s, 0), (std::vector<std::string>{"#.......#", ".......#."}));
}

TEST_F(SpriteLoad, BoundingRadiusIsTheFarthestCornerRoundedUp) {
    struct Case {
        int32_t w, h, ox, oy, radius;
    };
    // The distance on each axis is the larger of the two from the origin to the frame's sides. For
    // the origin at (-5, 0) that is 15 and 10, and sqrt(325) = 18.03 rounds up to 19. The 4 x 3
    // case shows that an exact result stays as it is: 5, not 6.
    const Case cases[] = {
        {10, 10, 0, 0, 15},   // 14.142...
        {10, 10, 5, 5, 8},    // 7.07...
        {4, 3, 0, 0, 5},      // exactly 5
        {1, 1, 0, 0, 2},      // 1.414...
        {10, 10, -5, 0, 19},  // origin outside: corner (10, 10) is sqrt(225 + 100) away
        {0, 0, 0, 0, 0},
    };
    // The function takes the origin before the size, the reverse of the order of the fields in
    // Case.
    for (const Case& c : cases)
        EXPECT_EQ(CSprite::BoundingRadius(c.ox, c.oy, c.w, c.h), c.radius) << c.w << "x" << c.h << " @" << c.ox;

    SpriteDef d;
    d.width = d.height = 10;
    d.originX = d.originY = 5;
    std::vector<uint8_t> bytes = BuildSpriteContainer({d});
    ASSERT_TRUE(LoadSprites(bytes));
    EXPECT_EQ(Sprite_Get(0)->m_BoundingRadius, 8) << "computed at load for bitmap sprites";
}

struct KindCalls {
    const uint8_t* vectorData = nullptr;
    uint64_t vectorLength = 0;
    int32_t originX = 0, originY = 0;
    std::vector<uint32_t> skeletonArgs;
    const uint8_t* skeletonData = nullptr;
    int skeletonsLive = 0;
    // A running sum of bytes read at the ends of each span. Its value is not checked; storing it
    // gives the reads a use.
    uint32_t touched = 0;
};
// The hooks are lambdas without captures, so they reach their record through this one static
// object. It outlives a single test, which is why a test that checks its contents assigns a fresh
// KindCalls first.
KindCalls& Calls() {
    static KindCalls calls;
    return calls;
}

// The same bytes are loaded twice, first without the hooks and then with them. The first load
// shows what the record alone settles, the second what the reader adds, such as the vector
// sprite's frame count going from 0 to 3.
TEST_F(SpriteLoad, VectorAndSkeletonRecordsGoToTheirReaders) {
    SpriteDef vector;
    vector.name = "spr_vector";
    vector.shapeKind = 1;
    vector.originX = 7, vector.originY = -2;
    vector.kindWords = {0xA1, 0xA2, 0xA3};
    SpriteDef skeleton;
    skeleton.name = "spr_skeleton";
    skeleton.shapeKind = 2;
    // JSON 4 bytes, atlas 4 bytes, PNG 0 bytes, page 64 x 32, then the data.
    skeleton.kindWords = {4, 4, 0, 64, 32, 0x6E6F736A, 0x73616C74};

    ContainerBuilder b;
    std::vector<uint8_t> bytes = BuildSpriteContainer({vector, skeleton}, {}, &b);

    // Without the readers (not present yet) the records still give sprites of their kind.
    ASSERT_TRUE(LoadSprites(bytes));
    EXPECT_EQ(Sprite_Get(0)->m_Kind, SPRITE_KIND_VECTOR);
    EXPECT_EQ(Sprite_Get(0)->m_FrameCount, 0);
    EXPECT_TRUE(Sprite_Get(0)->m_VectorFromContainer);
    EXPECT_EQ(Sprite_Get(1)->m_Kind, SPRITE_KIND_SKELETON);
    // The frame count of a skeleton sprite is a fixed constant, not a number from the record. It
    // is therefore set even when no skeleton was built, and a request for a frame's texture must
    // then answer with slot -1 and no entry.
    EXPECT_EQ(Sprite_Get(1)->m_FrameCount, kSkeletonFrameCount);
    EXPECT_EQ(Sprite_Get(1)->m_pSkeleton, nullptr);
    EXPECT_EQ(Sprite_Get(1)->GetFrameTexture(5).slot, -1);
    EXPECT_EQ(Sprite_Get(1)->GetFrameTexture(5).entry, nullptr);

    Calls() = KindCalls{};
    // The hook gets the sprite itself and fills in the frame count; the record of a vector sprite
    // does not supply one.
    g_SpriteServices.vectorLoad = [](CSprite* s, uint8_t* data, uint64_t length, int32_t ox, int32_t oy) {
        Calls().vectorData = data;
        Calls().vectorLength = length;
        Calls().originX = ox;
        Calls().originY = oy;
        s->m_FrameCount = 3;
        return true;
    };
    // The returned pointer is only a token: a heap int behind a cast, which must never be used as
    // a real skeleton. The free hook has to cast it back to int before deleting, and the live
    // count pairs the two calls.
    g_SpriteServices.skeletonLoad = [](uint8_t* data, uint32_t json, uint32_t atlas, uint32_t png, uint32_t w,
                                       uint32_t h) {
        Calls().skeletonData = data;
        Calls().skeletonArgs = {json, atlas, png, w, h};
        ++Calls().skeletonsLive;
        return reinterpret_cast<CSkeletonSprite*>(new int(1));
    };
    g_SpriteServices.skeletonFree = [](CSkeletonSprite* skeleton) {
        --Calls().skeletonsLive;
        delete reinterpret_cast<int*>(skeleton);
    };
    ASSERT_TRUE(LoadSprites(bytes));

    const size_t vectorRecord = b.Offset("spr0");
    // The words particular to the kind begin 72 bytes into the record. A vector record states no
    // length, so the hook receives everything up to the chunk's end: an upper bound for its
    // reading, not the size of the vector data.
    EXPECT_EQ(Calls().vectorData, bytes.data() + vectorRecord + 72);
    EXPECT_EQ(Calls().vectorLength, bytes.size() - (vectorRecord + 72)) << "up to the end of the chunk (last here)";
    EXPECT_EQ(Calls().originX, 7);
    EXPECT_EQ(Calls().originY, -2);
    EXPECT_EQ(Sprite_Get(0)->m_FrameCount, 3);

    // Five words stand between byte 72 and the data: three lengths, then the page's width and
    // height. That puts the data at 72 + 20 = 92.
    EXPECT_EQ(Calls().skeletonData, bytes.data() + b.Offset("spr1") + 92);
    EXPECT_EQ(Calls().skeletonArgs, (std::vector<uint32_t>{4, 4, 0, 64, 32}));
    EXPECT_EQ(Calls().skeletonsLive, 1);
    const CSprite* sk = Sprite_Get(1);
    EXPECT_NE(sk->m_pSkeleton, nullptr);
    EXPECT_EQ(sk->m_FrameCount, kSkeletonFrameCount);
    // A skeleton sprite has a frame count but no entry array, so m_FrameCount must not be taken as
    // that array's size.
    EXPECT_EQ(sk->m_ppEntries, nullptr);

    // The instance layer sees the skeleton data and the kind.
    Sprite_InstallInstanceServices();
    InstanceSpriteInfo info{};
    ASSERT_TRUE(Instance_SpriteInfo(1, &info));
    EXPECT_EQ(info.kind, kSpriteKindSkeleton);
    EXPECT_EQ(info.skeletonData, sk->m_pSkeleton);

    Sprite_Reset();
    EXPECT_EQ(Calls().skeletonsLive, 0) << "the skeleton goes with its sprite";
}

// --- refused chunks ---

// The base of the corrupt cases: one 8 x 4 sprite with one frame and one mask,
// last in the container so that the chunk ends where the block ends.
struct Corrupt {
    const char* what;
    int base;  // 0 bitmap record, 1 skeleton record
    // A plain function pointer, so the edits cannot capture anything; all they need is passed in.
    // The body argument is the offset of the chunk's count word, with the table of record offsets
    // from body + 4, and the builder finds records and entries by label.
    void (*edit)(std::vector<uint8_t>& bytes, const ContainerBuilder& b, size_t body);
};

// The edits rely on exactly one frame. It puts the frame count at 56, the entry offset at 60, the
// mask count at 64 and four bytes of mask at 68, so the record ends at 72. In the skeleton base
// the lengths add up to 8, just the two data words, and raising the first from 4 to 5 already
// oversteps the chunk.
std::vector<uint8_t> CorruptBase(int base, ContainerBuilder* b) {
    SpriteDef d;
    if (base == 0) {
        d.frames = {"tpe0"};
        d.masks = {{"#.......", "........", "........", "########"}};
    } else {
        d.shapeKind = 2;
        d.kindWords = {4, 4, 0, 16, 16, 0x11111111, 0x22222222};
    }
    return BuildSpriteContainer({d}, kEntries, b);
}

TEST_F(SpriteLoad, CorruptChunksAreRefusedWithALogLine) {
    // Each case breaks one rule of an otherwise good chunk. Several are chosen for arithmetic:
    // 0x40000001 offsets of 4 bytes make 0x100000004, which is only 4 when cut to 32 bits and
    // would seem to fit. Others miss by the least amount: height 5 needs 5 mask bytes where 4
    // exist, and width 9 needs two bytes a row, 8 in all.
    const Corrupt cases[] = {
        {"count beyond the chunk", 0, [](auto& v, const auto&, size_t body) { PatchU32(v, body, 1000); }},
        {"count whose table wraps 32 bits", 0, [](auto& v, const auto&, size_t body) { PatchU32(v, body, 0x40000001); }},
        {"record offset at the block's end", 0,
         [](auto& v, const auto&, size_t body) { PatchU32(v, body + 4, static_cast<uint32_t>(v.size())); }},
        {"record running past the chunk", 0,
         [](auto& v, const auto&, size_t body) { PatchU32(v, body + 4, static_cast<uint32_t>(v.size() - 20)); }},
        {"record before its chunk", 0, [](auto& v, const auto& b, size_t body) { PatchU32(v, body + 4, b.Offset("tpe0")); }},
        {"frame count beyond the chunk", 0, [](auto& v, const auto& b, size_t) { PatchI32(v, b.Offset("spr0") + 56, 1000); }},
        {"frame count INT32_MAX", 0, [](auto& v, const auto& b, size_t) { PatchI32(v, b.Offset("spr0") + 56, INT32_MAX); }},
        {"frame count below -1", 0, [](auto& v, const auto& b, size_t) { PatchI32(v, b.Offset("spr0") + 56, -2); }},
        {"mask count beyond the data", 0, [](auto& v, const auto& b, size_t) { PatchU32(v, b.Offset("spr0") + 64, 2); }},
        {"mask count 0xFFFFFFFF", 0,
         [](auto& v, const auto& b, size_t) { PatchU32(v, b.Offset("spr0") + 64, 0xFFFFFFFFu); }},
        {"mask data one row short", 0, [](auto& v, const auto& b, size_t) { PatchI32(v, b.Offset("spr0") + 8, 5); }},
        {"mask rows one byte wider", 0, [](auto& v, const auto& b, size_t) { PatchI32(v, b.Offset("spr0") + 4, 9); }},
        {"masks of zero width", 0, [](auto& v, const auto& b, size_t) { PatchI32(v, b.Offset("spr0") + 4, 0); }},
        {"masks of negative width", 0, [](auto& v, const auto& b, size_t) { PatchI32(v, b.Offset("spr0") + 4, -9); }},
        {"masks of a huge frame", 0,
         [](auto& v, const auto& b, size_t) {
             // 65536 x 65536 is 2^32 pixels, which is 0 in 32 bits, so a size worked out too
             // narrowly would look harmless.
             PatchI32(v, b.Offset("spr0") + 4, 65536);
             PatchI32(v, b.Offset("spr0") + 8, 65536);
         }},
        {"name without its terminator", 0,
         [](auto& v, const auto& b, size_t) { PatchU32(v, b.Offset("spr0"), static_cast<uint32_t>(v.size() - 1)); }},
        {"name beyond the block", 0,
         [](auto& v, const auto& b, size_t) { PatchU32(v, b.Offset("spr0"), static_cast<uint32_t>(v.size() + 100)); }},
        {"frame entry not whole in the block", 0,
         [](auto& v, const auto& b, size_t) { PatchU32(v, b.Offset("spr0") + 60, static_cast<uint32_t>(v.size() - 10)); }},
        {"frame entry at an odd offset", 0,
         [](auto& v, const auto& b, size_t) { PatchU32(v, b.Offset("spr0") + 60, b.Offset("tpe0") + 1); }},
        {"unknown kind", 0,
         [](auto& v, const auto& b, size_t) {
             // Frame count -1 marks a record of another kind. The word at 64, the mask count of a
             // bitmap record, is then read as the kind, and 7 is none of the known ones.
             PatchI32(v, b.Offset("spr0") + 56, -1);
             PatchI32(v, b.Offset("spr0") + 64, 7);
         }},
        {"skeleton record cut short", 0,
         [](auto& v, const auto& b, size_t) {
             // The bitmap base ends at byte 72, exactly where the lengths of a skeleton record
             // would start.
             PatchI32(v, b.Offset("spr0") + 56, -1);
             PatchI32(v, b.Offset("spr0") + 64, 2);
         }},
        {"skeleton data beyond the chunk", 1,
         [](auto& v, const auto& b, size_t) { PatchU32(v, b.Offset("spr0") + 72, 5); }},
        {"skeleton lengths summing past 32 bits", 1,
         [](auto& v, const auto& b, size_t) {
             // With the atlas length of 4 the sum is 0x100000014, more than 32 bits can hold.
             PatchU32(v, b.Offset("spr0") + 72, 0xFFFFFFF0u);
             PatchU32(v, b.Offset("spr0") + 80, 0x20);
         }},
    };
    for (const Corrupt& c : cases) {
        SCOPED_TRACE(c.what);
        ContainerBuilder b;
        std::vector<uint8_t> bytes = CorruptBase(c.base, &b);
        const size_t body = static_cast<size_t>(SpriteChunkBody(bytes).data - bytes.data());
        {
            // The base itself loads.
            std::vector<uint8_t> good = bytes;
            ASSERT_TRUE(LoadSprites(good));
            ASSERT_EQ(Sprite_Count(), 1);
        }
        c.edit(bytes, b, body);
        // The good load comes first and may have logged, so the trace is emptied here; the single
        // line counted below then belongs to the bad chunk.
        trace.text.clear();
        EXPECT_FALSE(LoadSprites(bytes));
        EXPECT_EQ(trace.Only({"Bad game data: SPRT"}).size(), 1u) << trace.text;
        // The one sprite is left over from the good load. The refused chunk must not add to it,
        // and the reset below clears it before the next case.
        EXPECT_EQ(Sprite_Count(), 1) << "a refused chunk builds nothing";
        Sprite_Reset();
    }

    // A body too short for its count word.
    ContainerBuilder b;
    b.Begin("SPRT").U8(1).U8(0).End();
    std::vector<uint8_t> bytes = b.Finish();
    EXPECT_FALSE(LoadSprites(bytes));
    EXPECT_TRUE(trace.Has("Bad game data: SPRT has a record table outside its chunk"));
    EXPECT_EQ(Sprite_Count(), 0);
}

// Starts from a chunk with one record of each kind and applies random edits to its body alone,
// leaving the rest of the container whole. Whatever the reader accepts must still hand the hooks
// spans that can be read at both ends.
TEST_F(SpriteLoad, MutatedChunksNeverReadOutsideTheBlock) {
    // The readers get only what the record vouches for: touch its first and last bytes.
    g_SpriteServices.vectorLoad = [](CSprite*, uint8_t* data, uint64_t length, int32_t, int32_t) {
        if (length > 0) Calls().touched += data[0] + data[length - 1];
        return true;
    };
    g_SpriteServices.skeletonLoad = [](uint8_t* data, uint32_t json, uint32_t atlas, uint32_t png, uint32_t,
                                       uint32_t) -> CSkeletonSprite* {
        // Widened before adding, since three 32-bit lengths can exceed 32 bits. The check for zero
        // matters too: length - 1 would wrap to a huge index.
        const uint64_t length = uint64_t{json} + atlas + png;
        if (length > 0) Calls().touched += data[0] + data[length - 1];
        return nullptr;
    };
    SpriteDef bitmap;
    bitmap.width = 9;
    bitmap.height = 3;
    bitmap.frames = {"tpe0", "tpe1"};
    bitmap.masks = {{"#.......#", ".#.#.#.#.", "#########"}, {".........", "....#....", "........."}};
    SpriteDef vector;
    vector.shapeKind = 1;
    vector.kindWords = {1, 2, 3, 4};
    SpriteDef skeleton;
    skeleton.shapeKind = 2;
    skeleton.kindWords = {4, 2, 2, 8, 8, 0x01020304, 0x05060708};
    ContainerBuilder b;
    std::vector<uint8_t> original = BuildSpriteContainer({bitmap, vector, skeleton}, kEntries, &b);
    const size_t body = static_cast<size_t>(SpriteChunkBody(original).data - original.data());

    // The fixed seed makes every run try the same 3000 chunks, so a failure can be repeated.
    std::mt19937 random(20240611);
    int loaded = 0;
    for (int i = 0; i < 3000; ++i) {
        std::vector<uint8_t> bytes = original;
        const int edits = 1 + static_cast<int>(random() % 3);
        for (int e = 0; e < edits; ++e) {
            const size_t at = body + random() % (bytes.size() - body);
            if (random() % 2 == 0 && at + 4 <= bytes.size()) {
                // Values at the limits of counts, signs and offsets reach the checks far more
                // often than random bytes would. The index below is taken modulo 9, the number of
                // entries here, and must change with the list.
                const uint32_t words[] = {0, 1, 2, 3, 0xFFFFFFFFu, 0x7FFFFFFF, 0x80000000u,
                                          static_cast<uint32_t>(bytes.size()), static_cast<uint32_t>(random())};
                PatchU32(bytes, at, words[random() % 9]);
            } else {
                bytes[at] = static_cast<uint8_t>(random());
            }
        }
        loaded += LoadSprites(bytes) ? 1 : 0;
        // The sprites point into bytes, which is destroyed at the end of this pass, so the table
        // has to be emptied inside the loop.
        Sprite_Reset();
    }
    // Both outcomes must occur. If every chunk were refused, or none, the edits would exercise
    // only one side of the reader.
    EXPECT_GT(loaded, 0);
    EXPECT_LT(loaded, 3000);
}

// --- through the loader ---

class SpriteLoaderTest : public LoaderTest {
protected:
    // The table, the instance hooks and the name lookup are global and would carry over into the
    // next test. They are undone before the base fixture takes down its own part.
    void TearDown() override {
        Sprite_Reset();
        Instance_Services_Reset();
        Code_Constant_SetAssetFind(CONSTANT_ASSET_SPRITE, nullptr);
        LoaderTest::TearDown();
    }
};

TEST_F(SpriteLoaderTest, TheInstalledReaderFillsTheTableAndRefusesABadChunk) {
    GameData_InstallReaders();
    g_GameDataServices.roomExists = nullptr;  // these containers hold no rooms: leave the room order unchecked
    SpriteDef d;
    d.name = "spr_token";
    // The entries are named in reverse, so frame 0 must follow its offset to the second entry and
    // not simply take the first.
    d.frames = {"tpe1", "tpe0"};
    d.masks = {{"#.......", "........", "........", "........"}};
    ContainerBuilder b;
    std::vector<uint8_t> bytes = BuildSpriteContainer({d}, kEntries, &b, true);
    ASSERT_TRUE(RunPasses(bytes)) << trace.text;
    ASSERT_EQ(Sprite_Count(), 1);
    EXPECT_STREQ(Sprite_GetName(0), "spr_token");
    EXPECT_EQ(Sprite_Get(0)->m_ppEntries[0], reinterpret_cast<TexturePageEntry*>(bytes.data() + b.Offset("tpe1")));
    EXPECT_FALSE(GameData_GetKeptChunk(GameData_Tag("SPRT"), nullptr, nullptr)) << "read, not kept";
    InstanceSpriteInfo info{};
    EXPECT_TRUE(Instance_SpriteInfo(0, &info)) << "the instance hooks come with the reader";
    EXPECT_EQ(info.frameCount, 2);

    // The next full pass empties the table first; a bad chunk refuses the container.
    PatchI32(bytes, b.Offset("spr0") + 8, 40);  // masks now need 40 rows
    EXPECT_FALSE(RunPasses(bytes));
    EXPECT_EQ(trace.Only({"Bad game data: SPRT record 0: its mask data is shorter than its masks"}).size(), 1u)
        << trace.text;
    // Unlike a refused chunk read on its own, which leaves earlier sprites in place, a full pass
    // has already emptied the table when it meets the bad record. The sprite of the first pass is
    // gone too.
    EXPECT_EQ(Sprite_Count(), 0);
}

}  // namespace
