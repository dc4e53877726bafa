// The vector data reader: versions, items, fills, frames and masks; what a
// read gives a sprite from a container record; gradient colours; and data
// that fails a check, hand-made or mutated at random, refused whole with
// nothing kept.

#include <random>

#include "SpriteTestSupport.h"
#include "VectorFixture.h"
#include "Files/Sprite/Sprite_Vector.h"

namespace {

// Checks the vector reader on bytes built from a VxFile, which a test can alter before turning it
// into bytes. Some tests pass the bytes to the reader directly and look at the VectorData it
// fills; others wrap them in a sprite record, load a container and look at the resulting sprite.
// Reading and making textures are separate steps, and the texture slots are recorded in the data,
// so they have to be freed before that data is replaced or dropped. The live texture count of the
// fakes shows whether that was done.
class SpriteVector : public SpriteTest {
protected:
    // The base set-up comes first, so the vector reader is installed on top of what the base puts
    // in place.
    void SetUp() override {
        SpriteTest::SetUp();
        SpriteVector_Install();
    }
    // Textures are released while the fixture is still standing, and the data that names them is
    // cleared after that. The base is taken down last.
    void TearDown() override {
        SpriteVector_FreeTextures(&data);
        data = VectorData{};
        SpriteTest::TearDown();
    }

    // Reads the data and, when it is taken, makes its textures.
    const char* Read(const std::vector<uint8_t>& bytes) {
        // The slots of the previous read are known only through data, and the read below may
        // overwrite it. This also lets a test call Read in a loop without piling up textures.
        SpriteVector_FreeTextures(&data);
        // A null answer means the data was taken; otherwise the text says why it was refused, and
        // no textures are made.
        const char* why = SpriteVector_Read(bytes.data(), bytes.size(), &data);
        if (why == nullptr) SpriteVector_MakeTextures(&data);
        return why;
    }

    // Holds the result of the latest Read. Several tests free its textures themselves before
    // TearDown does so again, so freeing twice has to be harmless.
    VectorData data;
};

// Colours are 0xAARRGGBB with alpha in the top byte; both of these are opaque.
constexpr uint32_t kRed = 0xFFFF0000u, kBlue = 0xFF0000FFu;

TEST_F(SpriteVector, TheStandardFileReadsItemsFillsFramesAndTextures) {
    ASSERT_EQ(Read(VectorFixture_Standard().Bytes()), nullptr);
    EXPECT_EQ(data.version, 6u);
    ASSERT_EQ(data.items.size(), 5u);
    EXPECT_EQ(data.items[0].kind, VECTOR_ITEM_BITMAP);
    EXPECT_EQ(data.items[0].width, 2);
    EXPECT_EQ(data.items[0].height, 2);
    // A slot of zero or above means a texture was made; an item whose image cannot be decoded
    // keeps a negative one.
    EXPECT_GE(data.items[0].textureSlot, 0);

    const VectorFill& solid = data.items[1].subShapes.at(0).fills.at(0);
    EXPECT_EQ(solid.kind, VECTOR_FILL_SOLID);
    EXPECT_EQ(solid.colour, 0xFF00FF00u);
    const VectorFill& gradient = data.items[2].subShapes.at(0).fills.at(0);
    EXPECT_EQ(gradient.kind, VECTOR_FILL_GRADIENT);
    ASSERT_EQ(gradient.stops.size(), 2u);
    EXPECT_EQ(gradient.stops[1].colour, kBlue);
    EXPECT_GE(gradient.textureSlot, 0);
    const VectorFill& bitmap = data.items[3].subShapes.at(0).fills.at(0);
    EXPECT_EQ(bitmap.kind, VECTOR_FILL_BITMAP);
    // The file names the bitmap by an id, and the reader turns that into an index into data.items.
    EXPECT_EQ(bitmap.bitmapItem, 0);

    const VectorBatch& batch = data.items[4].subShapes.at(0).batches.at(0);
    // Vertices are x, y pairs, so these eight floats are the four corners of a square and the
    // triangle indices below run from 0 to 3.
    EXPECT_EQ(batch.fillVertices, (std::vector<float>{160, 160, 480, 160, 480, 480, 160, 480}));
    // Two triangles cover the square and share its diagonal from corner 0 to corner 2.
    EXPECT_EQ(batch.fillTriangles, (std::vector<uint16_t>{0, 1, 2, 0, 2, 3}));
    // Eight indices are two ends for each of the four sides.
    EXPECT_EQ(batch.fillEdges.size(), 8u);
    EXPECT_EQ(batch.fillEdgeOffsets.size(), 8u);

    ASSERT_EQ(data.frames.frameCount, 3);
    EXPECT_FLOAT_EQ(data.frames.bounds.right, 32.0f);
    EXPECT_FLOAT_EQ(data.frames.bounds.bottom, 32.0f);
    const VectorPlacement& clip = data.frames.frames[0].placements.at(0);
    EXPECT_EQ(clip.item, 4);
    EXPECT_EQ(clip.clipDepth, 3);
    EXPECT_TRUE(clip.present);

    // Gradient and bitmap textures are released with the data.
    SpriteVector_FreeTextures(&data);
    EXPECT_TRUE(Fakes().liveTextures.empty());
}

// The version decides how many header slots a batch has; a reader that
// assumed one count misreads the arrays of the others.
TEST_F(SpriteVector, BatchHeadersFollowTheVersion) {
    struct Case {
        bool versionSlot;
        uint32_t version;
        size_t edges;  // fill edge indices kept
    };
    // Data without a version slot is read as version 4, so the first two rows must agree. Edges
    // are kept from version 5 on, and the vertices and triangles must come out the same in every
    // row.
    const Case cases[] = {{false, 0, 0}, {true, 4, 0}, {true, 5, 8}, {true, 6, 8}, {true, 7, 8}};
    for (const Case& c : cases) {
        VxFile file = VectorFixture_Standard();
        file.versionSlot = c.versionSlot;
        file.version = c.version;
        ASSERT_EQ(Read(file.Bytes()), nullptr) << c.version;
        EXPECT_EQ(data.version, c.versionSlot ? c.version : 4u);
        const VectorBatch& batch = data.items[1].subShapes.at(0).batches.at(0);
        EXPECT_EQ(batch.fillVertices, (std::vector<float>{0, 0, 640, 0, 640, 640, 0, 640})) << c.version;
        EXPECT_EQ(batch.fillTriangles, (std::vector<uint16_t>{0, 1, 2, 0, 2, 3})) << c.version;
        EXPECT_EQ(batch.fillEdges.size(), c.edges) << c.version;
        EXPECT_EQ(data.frames.frameCount, 3) << c.version;
    }
}

TEST_F(SpriteVector, GradientColoursBetweenStops) {
    const std::vector<VectorGradientStop> redToBlue = {{0, kRed}, {255, kBlue}};
    // Two stops share ratio 100. Exactly there the first one wins, so the colour is still red;
    // below the first stop and above the last the end colours hold.
    const std::vector<VectorGradientStop> middle = {{100, kRed}, {100, kBlue}, {200, 0x80FFFFFFu}};
    struct Case {
        const std::vector<VectorGradientStop>* stops;
        int32_t ratio;
        uint32_t colour;
    };
    // At 128 of red -> blue: red 255 * 128 >> 8, blue 128 * 255 / 256, alpha both.
    const Case cases[] = {
        {&redToBlue, 0, kRed},           {&redToBlue, 255, kBlue},          {&redToBlue, -40, kRed},
        {&redToBlue, 900, kBlue},        {&redToBlue, 128, 0xFE7F007Fu},    {&middle, 50, kRed},
        {&middle, 100, kRed},            {&middle, 250, 0x80FFFFFFu},
    };
    // At 128 each half of the alpha is 255 * 128 / 256 = 127.5, cut to 127, so the sum is 254 or
    // 0xFE and not fully opaque. Code that rounds instead would fail this row.
    for (const Case& c : cases)
        EXPECT_EQ(SpriteVector_GradientColourAt(*c.stops, c.ratio), c.colour) << c.ratio;
    // Without stops there is no first or last colour to clamp to, so the answer is zero.
    EXPECT_EQ(SpriteVector_GradientColourAt({}, 10), 0u);
}

TEST_F(SpriteVector, GradientTexturesByKind) {
    VectorFill fill{};
    fill.stops = {{0, kRed}, {255, kBlue}};
    struct Case {
        int32_t kind, width, height;
    };
    // The third case is a kind the reader does not know: it gives no pixels and a size of zero.
    for (const Case& c : {Case{VECTOR_GRADIENT_LINEAR, 256, 1}, Case{VECTOR_GRADIENT_RADIAL, 64, 64}, Case{5, 0, 0}}) {
        fill.gradientKind = c.kind;
        // Starting at -1 shows that the sizes are written even when no pixels are made.
        int32_t w = -1, h = -1;
        const std::vector<uint32_t> pixels = SpriteVector_GradientPixels(fill, &w, &h);
        EXPECT_EQ(w, c.width);
        EXPECT_EQ(h, c.height);
        ASSERT_EQ(pixels.size(), static_cast<size_t>(c.width) * c.height);
        // The unknown kind ends here, since there is no pixel to index below.
        if (pixels.empty()) continue;
        EXPECT_EQ(pixels[0], c.kind == VECTOR_GRADIENT_LINEAR ? kRed : kBlue);  // the radial corner is past the edge
        if (c.kind == VECTOR_GRADIENT_LINEAR) {
            // The linear strip is 256 wide, one pixel for each ratio, so pixel 128 equals the
            // colour at ratio 128.
            EXPECT_EQ(pixels[128], SpriteVector_GradientColourAt(fill.stops, 128));
        } else {
            EXPECT_EQ(pixels[31 * 64 + 31], kRed);  // the centre
        }
    }
}

TEST_F(SpriteVector, BitmapItemsOfEveryStoredKind) {
    struct Case {
        const char* name;
        int32_t kind, width, height;
        std::vector<uint8_t> data, palette;
        bool decodes;
        uint32_t first;
    };
    // The sizes decide most rows. Raw data takes 4 bytes a pixel, so 2 x 2 needs 16 and four are
    // too few. A palette of 8 bytes has two entries, so index 2 is past it. Palette rows are
    // padded to 4 bytes, so two rows of width 1 need 8 and five are too few.
    const Case cases[] = {
        {"raw", 9, 1, 1, {10, 20, 30, 40}, {}, true, 0x280A141Eu},
        {"raw short", 7, 2, 2, {1, 2, 3, 4}, {}, false, 0},
        {"palette", 5, 2, 1, {1, 0, 0, 0}, {0, 0, 0, 0, 9, 8, 7, 6}, true, 0x06090807u},
        {"palette index past the palette", 8, 2, 1, {2, 0, 0, 0}, {0, 0, 0, 0, 9, 8, 7, 6}, false, 0},
        {"palette rows padded to 4", 5, 1, 2, {0, 0, 0, 0, 0}, {1, 2, 3, 4}, false, 0},
        {"unknown kind", 11, 1, 1, {1, 2, 3, 4}, {}, false, 0},
        {"png that is not one", 3, 1, 1, {1, 2, 3, 4}, {}, false, 0},
    };
    for (const Case& c : cases) {
        VxFile file;
        VxItem item;
        item.kind = 2;
        item.imageKind = c.kind;
        item.width = c.width;
        item.height = c.height;
        item.data = c.data;
        item.palette = c.palette;
        file.items = {item};
        ASSERT_EQ(Read(file.Bytes()), nullptr) << c.name;  // bad image data leaves the item without a texture
        EXPECT_EQ(data.items.at(0).textureSlot >= 0, c.decodes) << c.name;
        if (c.decodes) {
            // Read has freed the textures of the case before, so exactly one is live however many
            // cases have run.
            ASSERT_EQ(Fakes().liveTextures.size(), 1u);
            EXPECT_EQ(data.items[0].width, c.width) << c.name;
        }
    }
}

// Every count, length and index of the data is checked before it is used.
TEST_F(SpriteVector, DataThatFailsACheckIsRefusedWhole) {
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        void (*mutate)(VxFile&);
    };
    // Each case spoils one thing in a file that is otherwise accepted, so a refusal can be put
    // down to that change. Several values sit right on the limit: vertex 4 where 0 to 3 exist,
    // item 5 of five items, ratio 256. Swapping items 0 and 3 puts the bitmap after the fill that
    // uses it, and a fill may only refer back to an item already read.
    const Case cases[] = {
        {"fill triangle past its vertices", [](VxFile& f) { f.items[1].batches[0].triangles[2] = 4; }},
        {"fill edge past its vertices", [](VxFile& f) { f.items[1].batches[0].edges[7] = 9; }},
        {"fill style the sub-shape lacks", [](VxFile& f) { f.items[1].batches[0].fill = 1; }},
        {"line style the sub-shape lacks", [](VxFile& f) { f.items[1].batches[0].line = 0; }},
        {"negative fill style", [](VxFile& f) { f.items[1].batches[0].fill = -2; }},
        {"placement of a missing item", [](VxFile& f) { f.frames[1].placements[0].item = 5; }},
        {"negative placement item", [](VxFile& f) { f.frames[1].placements[0].item = -1; }},
        {"bitmap fill of an unknown id", [](VxFile& f) { f.items[3].fills[0].bitmapId = 8; }},
        {"bitmap fill of a later bitmap", [](VxFile& f) { std::swap(f.items[0], f.items[3]); }},
        {"stop ratio above 255", [](VxFile& f) { f.items[2].fills[0].stops[1].first = 256; }},
        {"mask too short for its frame", [](VxFile& f) {
             // A 32 x 32 mask has 1024 pixels. A run byte of 0xFF covers 128 of them, so two bytes
             // reach 256 and the mask ends early.
             f.maskWidth = f.maskHeight = 32;
             f.masks = {{0xFF, 0xFF}};
         }},
        {"mask of no size", [](VxFile& f) {
             f.maskWidth = 0;
             f.maskHeight = 32;
             f.masks = {std::vector<uint8_t>(8, 0xFF)};
         }},
    };
    for (const Case& c : cases) {
        VxFile file = VectorFixture_Standard();
        c.mutate(file);
        EXPECT_NE(Read(file.Bytes()), nullptr) << c.name;
        EXPECT_TRUE(data.items.empty()) << c.name;
        EXPECT_TRUE(Fakes().liveTextures.empty()) << c.name << ": textures of a refused read are kept";
    }
}

// Counts that claim more than the data holds: refused before anything is allocated for them.
TEST_F(SpriteVector, CountsLargerThanTheDataAreRefused) {
    const std::vector<uint8_t> good = VectorFixture_Standard().Bytes();
    // Slot positions in the standard file: H, V, then the item count.
    struct Case {
        const char* name;
        size_t slot;
        uint32_t value;
    };
    // The values lie near the 32-bit limits, where careless arithmetic slips past a check:
    // 0xFFFFFFF0 + 16 wraps to 0, and 0xFFFFFFFF read as signed is -1. A length has to be compared
    // with what remains before anything is added to it.
    const Case cases[] = {
        {"item count", 2, 0x7FFFFFFF},
        {"negative item count", 2, 0xFFFFFFFF},
        {"shared block length", 0, 0x80000000u | 0x7FFFFFF0u},
        {"bitmap data length", 8, 0xFFFFFFF0u},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = good;
        // Slots are 4 bytes wide, so slot 2, the item count, is at byte 8.
        PatchU32(bytes, c.slot * 4, c.value);
        EXPECT_NE(Read(bytes), nullptr) << c.name;
    }
    // Cuts the data after each whole slot, from nothing at all up to one slot short. The full
    // length is left out because it would be accepted.
    for (size_t cut = 0; cut < good.size(); cut += 4) {
        const std::vector<uint8_t> part(good.begin(), good.begin() + static_cast<ptrdiff_t>(cut));
        EXPECT_NE(Read(part), nullptr) << "cut at " << cut;
    }
    EXPECT_TRUE(Fakes().liveTextures.empty());
}

TEST_F(SpriteVector, MutatedDataIsReadOrRefusedWithoutHarm) {
    const std::vector<uint8_t> good = VectorFixture_Standard().Bytes();
    // The seed is fixed and the generator's sequence is set by the standard, so a failing round
    // comes up again on the next run.
    std::mt19937 random(20261218);
    int refused = 0;
    for (int round = 0; round < 3000; ++round) {
        std::vector<uint8_t> bytes = good;
        const int changes = 1 + static_cast<int>(random() % 4);
        for (int i = 0; i < changes; ++i) {
            const size_t at = random() % bytes.size();
            // Three kinds of damage: a byte replaced, a single bit flipped, or a whole 32-bit slot
            // overwritten. The last rounds the position down to a multiple of 4, so 10 becomes 8,
            // and writes either all ones or a number below 70000, a little beyond the 16-bit
            // range.
            switch (random() % 3) {
                case 0: bytes[at] = static_cast<uint8_t>(random()); break;
                case 1: bytes[at] ^= static_cast<uint8_t>(1u << (random() % 8)); break;
                default: PatchU32(bytes, at & ~size_t{3}, static_cast<uint32_t>(random() % 3 == 0 ? 0xFFFFFFFF : random() % 70000)); break;
            }
        }
        if (Read(bytes) != nullptr) {
            ++refused;
            EXPECT_TRUE(data.items.empty());
        }
        // Accepted data has textures, so they are freed first; what is still live after that
        // leaked in this round.
        SpriteVector_FreeTextures(&data);
        ASSERT_TRUE(Fakes().liveTextures.empty()) << "round " << round;
    }
    // Guards the test itself: if nothing was refused, the mutations would not be reaching the
    // checks.
    EXPECT_GT(refused, 0);
}

// --- sprites from container records ---

SpriteDef VectorRecord(const std::vector<uint8_t>& bytes, uint32_t precise) {
    // Width 99 and the box from 7 to 50 differ from what the vector data gives, so a test can tell
    // which source a sprite's value came from.
    SpriteDef def;
    def.shapeKind = 1;
    def.precise = precise;
    def.width = 99;
    def.originX = 4;
    def.left = 7;
    def.right = 50;
    // The size is rounded up to whole words, so 10 bytes take 3 words, and resize leaves the spare
    // bytes zero.
    def.kindWords.resize((bytes.size() + 3) / 4);
    std::memcpy(def.kindWords.data(), bytes.data(), bytes.size());
    return def;
}

TEST_F(SpriteVector, ContainerRecordsKeepTheirBoxUnlessPrecise) {
    VxFile file = VectorFixture_Standard();
    // The standard file has three frames; repeating two of them makes five.
    file.frames.push_back(file.frames[0]);
    file.frames.push_back(file.frames[1]);  // five frames
    std::vector<uint8_t> bytes = BuildSpriteContainer({VectorRecord(file.Bytes(), 0), VectorRecord(file.Bytes(), 1)});
    ASSERT_TRUE(LoadSprites(bytes));
    for (int32_t index : {0, 1}) {
        const CSprite* s = Sprite_Get(index);
        ASSERT_EQ(s->m_Kind, SPRITE_KIND_VECTOR);
        EXPECT_EQ(s->m_FrameCount, 5);
        EXPECT_EQ(s->m_Width, 32);  // no masks: the overall bounds' right and bottom
        EXPECT_EQ(s->m_Height, 32);
        EXPECT_TRUE(s->m_Transparent);
        const bool precise = index == 1;
        // A precise sprite takes its box from the overall bounds, 0 to 32. The other keeps the 7
        // to 50 of its record.
        EXPECT_EQ(s->m_BBoxLeft, precise ? 0 : 7);
        EXPECT_EQ(s->m_BBoxRight, precise ? 32 : 50);
        SpriteBoundsF b{};
        ASSERT_TRUE(SpriteVector_Bounds(s, 1, &b));
        EXPECT_FLOAT_EQ(b.right, 32.0f);
        // Frame 5 is the first past the end, and the bounds call refuses it instead of wrapping.
        EXPECT_FALSE(SpriteVector_Bounds(s, 5, &b));
        // Drawing frame -1 of the five draws frame 4.
        EXPECT_EQ(Sprite_WrapFrame(-1, s->m_FrameCount), 4);
    }
}

TEST_F(SpriteVector, ContainerRecordsWithRefusedDataHaveNoFrames) {
    VxFile file = VectorFixture_Standard();
    // Item 1 has four vertices, so index 40 is far outside them.
    file.items[1].batches[0].triangles[0] = 40;
    std::vector<uint8_t> bytes = BuildSpriteContainer({VectorRecord(file.Bytes(), 1)});
    // The container still loads when the vector data in it is refused. The sprite exists with no
    // frames and no data, and the reason goes to the trace.
    ASSERT_TRUE(LoadSprites(bytes));
    EXPECT_EQ(Sprite_Get(0)->m_FrameCount, 0);
    EXPECT_EQ(Sprite_Get(0)->m_pVectorData, nullptr);
    EXPECT_TRUE(trace.Has("Vector sprite data refused: a fill triangle runs past the end or past its vertices")) << trace.text;
}

TEST_F(SpriteVector, MutatedContainerRecordsLoadOrAreRefused) {
    const std::vector<uint8_t> good = BuildSpriteContainer({VectorRecord(VectorFixture_Standard().Bytes(), 1)});
    std::mt19937 random(69);
    for (int round = 0; round < 1500; ++round) {
        std::vector<uint8_t> bytes = good;
        // Damage may fall anywhere in the container, not just in the vector data, so the load can
        // fail or give a sprite of another kind. That is why the check below first looks at the
        // pointer and the kind.
        for (int i = 0; i < 3; ++i) bytes[random() % bytes.size()] = static_cast<uint8_t>(random());
        if (LoadSprites(bytes)) {
            const CSprite* s = Sprite_Get(0);
            // Refused data leaves no frames; read data gives all of its frames.
            if (s != nullptr && s->m_Kind == SPRITE_KIND_VECTOR) {
                EXPECT_EQ(s->m_FrameCount, s->m_pVectorData ? s->m_pVectorData->frames.frameCount : 0);
            }
        }
        // Runs after failed loads too, and before bytes goes out of scope, so no sprite outlives
        // the container it was loaded from.
        Sprite_Reset();
        ASSERT_TRUE(Fakes().liveTextures.empty()) << "round " << round;
    }
}

TEST_F(SpriteVector, MasksGiveTheSizeAndPreciseMasks) {
    VxFile file = VectorFixture_Standard();
    file.maskWidth = 4;
    file.maskHeight = 2;
    // Runs: 4 solid, then 4 empty.
    file.masks = {{0x83, 0x03}};
    std::vector<uint8_t> bytes = BuildSpriteContainer({VectorRecord(file.Bytes(), 1)});
    ASSERT_TRUE(LoadSprites(bytes));
    const CSprite* s = Sprite_Get(0);
    // With masks present their size wins over both the bounds of 32 and the record's width of 99.
    // The eight pixels of the two runs fill a 4 x 2 mask exactly, one row solid and one empty.
    EXPECT_EQ(s->m_Width, 4);
    EXPECT_EQ(s->m_Height, 2);
    ASSERT_TRUE(s->HasMasks());
    EXPECT_EQ(MaskPicture(s, 0), (std::vector<std::string>{"####", "...."}));
}

TEST_F(SpriteVector, TiledDrawsOffsetTheOriginByTheTile) {
    struct Case {
        int32_t origin, extent;
        float scale, offset;
    };
    // A positive scale gives origin * scale, so 10 * 2 = 20. A negative one mirrors the tile, and
    // the distance is taken from the far edge: (32 - 10) * 2 = 44.
    for (const Case& c : {Case{10, 32, -1.0f, 22.0f}, Case{10, 32, 1.0f, 10.0f}, Case{10, 32, 2.0f, 20.0f},
                          Case{10, 32, -2.0f, 44.0f}})
        EXPECT_FLOAT_EQ(SpriteVector_TileOriginOffset(c.origin, c.extent, c.scale), c.offset) << c.scale;
}

}  // namespace
