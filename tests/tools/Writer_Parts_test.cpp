// The writer's parts: the two-pass layout, the texture page packer and the
// font renderer.

#include <gtest/gtest.h>

#include <zlib.h>

#include <cstring>

#include "ContainerParse.h"
#include "ContainerWriter/Writer_CodeGen.h"
#include "ContainerWriter/Writer_Font.h"
#include "ContainerWriter/Writer_Image.h"
#include "ContainerWriter/Writer_Layout.h"
#include "ContainerWriter/Writer_Pack.h"

namespace {

TEST(WriterLayout, ForwardReferencesAlignmentAndStrings) {
    ContainerLayout c;
    c.BeginChunk("AAAA");
    c.Ref("later");   // resolved in the second pass
    c.Text("hello");
    c.Text("hello");  // one copy in the string table
    c.OptionalText("");
    c.U8(7);
    c.Align(8);
    c.Label("aligned");
    c.U32(0xABCDEF01u);
    c.EndChunk();
    c.BeginChunk("BBBB");
    c.Label("later");
    c.Ref("aligned");
    c.U8(1);  // the body is padded to four bytes
    c.EndChunk();
    c.BeginChunk("STRG");
    c.StringTableBody();
    c.EndChunk();
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(c.Finish(&bytes, &error)) << error;

    const Blob b{bytes.data(), bytes.size()};
    const auto chunks = ChunkList(b);
    ASSERT_EQ(chunks.size(), 3u);
    EXPECT_EQ(chunks[1].first, "BBBB");
    EXPECT_EQ(chunks[1].second.length, 8u);
    const uint64_t a = chunks[0].second.body;
    EXPECT_EQ(b.U32(a), chunks[1].second.body);  // "later"
    EXPECT_EQ(b.TextAt(a + 4), "hello");
    EXPECT_EQ(b.U32(a + 4), b.U32(a + 8));
    EXPECT_EQ(b.U32(a + 12), 0u);
    EXPECT_EQ(c.LabelOffset("aligned") % 8, 0u);
    EXPECT_EQ(b.U32(c.LabelOffset("aligned")), 0xABCDEF01u);
    EXPECT_EQ(b.U32(chunks[1].second.body), c.LabelOffset("aligned"));
    // STRG: one entry {length, text, NUL}, the reference pointing past the length word.
    const std::vector<uint32_t> entries = b.Table(chunks[2].second.body);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(b.U32(entries[0]), 5u);
    EXPECT_EQ(entries[0] + 4, b.U32(a + 4));
}

TEST(WriterLayout, UnresolvedAndRepeatedLabelsFail) {
    std::vector<uint8_t> bytes;
    std::string error;
    ContainerLayout missing;
    missing.BeginChunk("AAAA");
    missing.Ref("nowhere");
    missing.EndChunk();
    EXPECT_FALSE(missing.Finish(&bytes, &error));
    EXPECT_NE(error.find("nowhere"), std::string::npos);

    ContainerLayout twice;
    twice.BeginChunk("AAAA");
    twice.Label("x");
    twice.Label("x");
    twice.EndChunk();
    EXPECT_FALSE(twice.Finish(&bytes, &error));
    EXPECT_NE(error.find("laid out twice"), std::string::npos);

    ContainerLayout late;
    late.BeginChunk("STRG");
    late.StringTableBody();
    late.EndChunk();
    late.BeginChunk("AAAA");
    late.Text("too late");
    late.EndChunk();
    EXPECT_FALSE(late.Finish(&bytes, &error));
    EXPECT_NE(error.find("too late"), std::string::npos);
}

TEST(WriterPack, ImagesDoNotOverlapAndPagesHoldThem) {
    std::vector<WriterImage> images;
    for (int32_t i = 0; i < 40; ++i) {
        WriterImage image = WriterImage_Make(10 + (i * 7) % 50, 5 + (i * 13) % 60);
        for (uint8_t& p : image.pixels) p = static_cast<uint8_t>(i + 1);
        images.push_back(image);
    }
    std::vector<const WriterImage*> pointers;
    std::vector<std::string> owners;
    for (const WriterImage& image : images) {
        pointers.push_back(&image);
        owners.push_back("image");
    }
    PackResult result;
    std::string error;
    ASSERT_TRUE(Writer_PackImages(pointers, owners, 128, &result, &error)) << error;
    ASSERT_GT(result.pages.size(), 1u);  // 40 images do not fit one 128 page
    for (size_t i = 0; i < images.size(); ++i) {
        const PackPlacement& at = result.placements[i];
        ASSERT_GE(at.page, 0);
        const WriterImage& page = result.pages[at.page];
        ASSERT_LE(page.width, 128);
        ASSERT_LE(at.x + images[i].width, page.width);
        ASSERT_LE(at.y + images[i].height, page.height);
        // Every pixel of the image's rectangle still holds this image's value
        // (no overlap), and the two pixels around it hold no other image's.
        for (int32_t y = -2; y < images[i].height + 2; ++y)
            for (int32_t x = -2; x < images[i].width + 2; ++x) {
                const int32_t px = at.x + x, py = at.y + y;
                if (px < 0 || py < 0 || px >= page.width || py >= page.height) continue;
                const bool inside = x >= 0 && y >= 0 && x < images[i].width && y < images[i].height;
                if (inside) ASSERT_EQ(page.At(px, py)[0], i + 1) << "image " << i;
                else ASSERT_EQ(page.At(px, py)[0], 0) << "beside image " << i;
            }
    }

    // Beside a tall image there is room for a stack of small ones: one page
    // holds them all (rows of the tall one's height would need two).
    WriterImage tall = WriterImage_Make(60, 120);
    std::vector<WriterImage> small(8, WriterImage_Make(30, 28));
    std::vector<const WriterImage*> mixed{&tall};
    for (const WriterImage& image : small) mixed.push_back(&image);
    ASSERT_TRUE(Writer_PackImages(mixed, std::vector<std::string>(mixed.size(), "image"), 128, &result, &error));
    EXPECT_EQ(result.pages.size(), 1u);

    WriterImage huge = WriterImage_Make(200, 10);
    EXPECT_FALSE(Writer_PackImages({&huge}, {"sprite Huge frame 0"}, 128, &result, &error));
    EXPECT_NE(error.find("sprite Huge frame 0"), std::string::npos);
}

// The filter byte of each row of an encoded 8-bit RGBA PNG (its data chunks inflated).
std::vector<uint8_t> RowFilters(const std::vector<uint8_t>& png, int32_t width, int32_t height) {
    std::vector<uint8_t> compressed;
    for (size_t at = 8; at + 12 <= png.size();) {
        const uint32_t length = static_cast<uint32_t>(png[at]) << 24 | png[at + 1] << 16 | png[at + 2] << 8 | png[at + 3];
        if (std::memcmp(&png[at + 4], "IDAT", 4) == 0)
            compressed.insert(compressed.end(), png.begin() + static_cast<std::ptrdiff_t>(at + 8),
                              png.begin() + static_cast<std::ptrdiff_t>(at + 8 + length));
        at += 12 + length;
    }
    const size_t stride = static_cast<size_t>(width) * 4 + 1;
    std::vector<uint8_t> raw(stride * static_cast<size_t>(height));
    uLongf size = static_cast<uLongf>(raw.size());
    if (uncompress(raw.data(), &size, compressed.data(), static_cast<uLong>(compressed.size())) != Z_OK) return {};
    std::vector<uint8_t> filters;
    for (int32_t y = 0; y < height; ++y) filters.push_back(raw[static_cast<size_t>(y) * stride]);
    return filters;
}

// Texture pages are decoded at every start: their rows are filtered only by
// none, left or up neighbour, whose undoing is cheap, never by average or
// Paeth, even where those would pack smaller (smooth shading in both
// directions); and the pixels read back as they were.
TEST(WriterImage, PngRowsUseOnlyFiltersCheapToUndo) {
    struct Case {
        const char* what;
        uint8_t (*channel)(int32_t x, int32_t y, int32_t c);
    } cases[] = {
        {"shading in both directions",
         [](int32_t x, int32_t y, int32_t c) { return static_cast<uint8_t>((x * x + y * y * 3 + c * 40) / 7); }},
        {"noise over a gradient",
         [](int32_t x, int32_t y, int32_t c) {
             return static_cast<uint8_t>(x * 2 + y + ((x * 7919 + y * 104729 + c * 31) % 13));
         }},
        {"flat", [](int32_t, int32_t, int32_t c) { return static_cast<uint8_t>(c * 60); }},
    };
    for (const Case& c : cases) {
        WriterImage image = WriterImage_Make(64, 48);
        for (int32_t y = 0; y < image.height; ++y)
            for (int32_t x = 0; x < image.width; ++x)
                for (int32_t k = 0; k < 4; ++k) image.At(x, y)[k] = c.channel(x, y, k);
        std::vector<uint8_t> png;
        std::string error;
        ASSERT_TRUE(Png_Encode(image, &png, &error)) << c.what << ": " << error;
        const std::vector<uint8_t> filters = RowFilters(png, image.width, image.height);
        ASSERT_EQ(filters.size(), static_cast<size_t>(image.height)) << c.what;
        for (size_t row = 0; row < filters.size(); ++row) EXPECT_LE(static_cast<int>(filters[row]), 2) << c.what << ", row " << row;
        WriterImage back;
        ASSERT_TRUE(Png_ReadMemory(png.data(), png.size(), &back, &error)) << c.what << ": " << error;
        EXPECT_TRUE(back.pixels == image.pixels) << c.what;
    }
}

TEST(WriterFont, GlyphsFromThePrimaryAndTheFallbackFile) {
    ManifestFont font;
    font.name = "F";
    font.file = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";
    font.fallback = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    font.size = 20;
    font.ranges = {{30, 35}, {0x25AF, 0x25AF}};  // control characters are passed over
    RenderedFont out;
    std::string error;
    ASSERT_TRUE(Writer_RenderFont(font, &out, &error)) << error;
    EXPECT_EQ(out.family, "Liberation Sans");
    ASSERT_EQ(out.glyphs.size(), 5u);
    EXPECT_EQ(out.glyphs.front().code, 32);
    EXPECT_EQ(out.glyphs.back().code, 0x25AF);
    EXPECT_EQ(out.lineHeight, out.glyphs[1].height);
    EXPECT_EQ(Writer_FontPixelSize(12), 16);
    // '!' has ink in its cell, the space none.
    const auto ink = [&](const RenderedGlyph& g) {
        int32_t sum = 0;
        for (int32_t y = g.y; y < g.y + g.height; ++y)
            for (int32_t x = g.x; x < g.x + g.width; ++x) sum += out.sheet.Alpha(x, y);
        return sum;
    };
    EXPECT_EQ(ink(out.glyphs[0]), 0);
    EXPECT_GT(ink(out.glyphs[1]), 0);
    EXPECT_GT(ink(out.glyphs[4]), 0);

    font.fallback.clear();
    EXPECT_FALSE(Writer_RenderFont(font, &out, &error));
    EXPECT_NE(error.find("no glyph for character U+25AF"), std::string::npos) << error;
    font.file = "/nonexistent.ttf";
    EXPECT_FALSE(Writer_RenderFont(font, &out, &error));
    EXPECT_NE(error.find("cannot open the font file /nonexistent.ttf"), std::string::npos);
}

TEST(WriterCodeGen, GeneratedSourcesNameEveryIndex) {
    WriterOutput o;
    o.container.assign(100, 0);
    o.code = {{"pfl_Script_S", true}, {"pfl_Object_O_Create_0", false}};
    o.assetNames = {{"Sprite", {"SprA", "SprB"}}};
    o.variableNames = {"x", "default"};
    o.builtinNames = {"draw_text"};
    const GeneratedSources s = Writer_GenerateSources(o, "G", "/data/a \"b\".win");
    EXPECT_NE(s.assetsHeader.find("constexpr int32_t SprB = 1;"), std::string::npos);
    EXPECT_NE(s.assetsHeader.find("constexpr int32_t pfl_Object_O_Create_0 = 1;"), std::string::npos);
    EXPECT_NE(s.assetsHeader.find("ScriptValue* pfl_Script_S(CInstance* self"), std::string::npos);
    EXPECT_NE(s.assetsHeader.find("void pfl_Object_O_Create_0(CInstance* self, CInstance* other);"), std::string::npos);
    EXPECT_NE(s.assetsHeader.find("extern NameRef default_;"), std::string::npos);  // a C++ keyword
    EXPECT_NE(s.linkSource.find("NameRef default_{\"default\", 0};"), std::string::npos);
    EXPECT_NE(s.linkSource.find("CodeTable_Script(\"pfl_Script_S\", pfl_Script_S)"), std::string::npos);
    EXPECT_NE(s.linkSource.find("record->containerSize = 100u;"), std::string::npos);
    EXPECT_NE(s.embedSource.find(".incbin \\\"/data/a \\\\\\\"b\\\\\\\".win\\\""), std::string::npos) << s.embedSource;
}

// The embedded bytes come in through .incbin, whose file a compiler cache
// does not see: the embedding source's text changes whenever the bytes do, so
// that a cached object never holds an older container.
TEST(WriterCodeGen, TheEmbeddingSourceChangesWithTheContainersBytes) {
    WriterOutput o;
    o.container.assign(100, 0);
    const std::string before = Writer_GenerateSources(o, "G", "/data/a.win").embedSource;
    EXPECT_EQ(Writer_GenerateSources(o, "G", "/data/a.win").embedSource, before);
    o.container[57] = 1;
    EXPECT_NE(Writer_GenerateSources(o, "G", "/data/a.win").embedSource, before);
}

}  // namespace
