// Texture page entries and the texture index.

#include "Files/Runner/TexturePage.h"
#include "ImageFixtures.h"
#include "LoaderFixture.h"

#include <cstring>
#include <string>

namespace {

// One recorded call of the texture hook. The data pointer refers to the container bytes of the
// test, so it is good only while that vector lives.
struct PageCall {
    const uint8_t* data;
    uint64_t length;
    bool flag;
};
std::vector<PageCall> s_pages;

// Slot ids with high bits set, so the entry keeps only the low 16.
int32_t MakeSlot(const uint8_t* data, uint64_t length, int32_t, bool flag) {
    s_pages.push_back({data, length, flag});
    // The size is read after the push, so the first page gets 0x10000 + 40 and the eighth 0x10000
    // + 47. Starting at 40 keeps slot ids distinct from the page numbers 0 to 7.
    return 0x10000 + 40 + static_cast<int32_t>(s_pages.size()) - 1;
}

class TexturePageTest : public LoaderTest {
protected:
    void SetUp() override {
        LoaderTest::SetUp();
        s_pages.clear();
        g_GameDataServices.textureCreateFromData = MakeSlot;
    }

    // Entries with the given page fields; `pageCount` pages, page i's flags = i.
    static std::vector<uint8_t> Build(const std::vector<int16_t>& entryPages, int pageCount, bool withTpag = true,
                                      ContainerBuilder* out = nullptr) {
        ContainerBuilder local;
        // A caller that passes its own builder can look up label offsets after the build;
        // otherwise a local one is used and thrown away.
        ContainerBuilder& b = out != nullptr ? *out : local;
        AddHeader(b, HeaderFields{.config = "", .project = "", .display = ""});
        if (withTpag) {
            b.Begin("TPAG").U32(static_cast<uint32_t>(entryPages.size()));
            for (size_t i = 0; i < entryPages.size(); ++i) b.Ref("e" + std::to_string(i));
            for (size_t i = 0; i < entryPages.size(); ++i) {
                b.Label("e" + std::to_string(i));
                // Ten 16-bit fields with the values 1 to 10 fill 20 bytes, so the page field sits
                // at +20 and an entry is 22 bytes long.
                for (int f = 0; f < 10; ++f) b.I16(static_cast<int16_t>(f + 1));
                b.I16(entryPages[i]);
            }
            b.End();
        }
        b.Begin("TXTR").U32(static_cast<uint32_t>(pageCount));
        for (int i = 0; i < pageCount; ++i) b.Ref("p" + std::to_string(i));
        for (int i = 0; i < pageCount; ++i)
            b.Label("p" + std::to_string(i)).U32(static_cast<uint32_t>(i)).Ref("d" + std::to_string(i));
        // The hex escape stops at P, which is no hex digit, so each image is four bytes: 0x89, P,
        // N, G.
        for (int i = 0; i < pageCount; ++i) b.Align(8).Label("d" + std::to_string(i)).Raw("\x89PNG");
        b.End();
        return b.Finish();
    }

    static int16_t PageField(const std::vector<uint8_t>& bytes, const ContainerBuilder& b, int entry) {
        int16_t page = 0;
        // Reads the container bytes themselves, because the loader rewrites the page field in
        // place. The offset skips the ten fields before it.
        memcpy(&page, &bytes[b.Offset("e" + std::to_string(entry)) + 20], 2);
        return page;
    }
};

TEST_F(TexturePageTest, PagesBecomeSlotsAndEntriesTakeTheirSlotIds) {
    ContainerBuilder b;
    // With eight pages, 0, 7 and 3 are valid and become 40, 47 and 43. Both 8 and -1 are out of
    // range, keep their value and account for the two "what!!!!" lines.
    std::vector<uint8_t> bytes = Build({0, 7, 3, 8, -1}, 8, true, &b);
    ASSERT_TRUE(RunPasses(bytes));
    ASSERT_EQ(s_pages.size(), 8u);
    ASSERT_EQ(g_TextureIndexCount, 8);
    // The index keeps the whole slot id, while an entry has room for its low 16 bits only.
    EXPECT_EQ(g_pTextureIndex[7], 0x10000 + 47);
    EXPECT_EQ(PageField(bytes, b, 0), 40);  // low 16 bits of the slot id
    EXPECT_EQ(PageField(bytes, b, 1), 47);
    EXPECT_EQ(PageField(bytes, b, 2), 43);
    EXPECT_EQ(PageField(bytes, b, 3), 8);   // page 8 of 8: left as it was
    EXPECT_EQ(PageField(bytes, b, 4), -1);
    EXPECT_EQ(trace.Count("what!!!!"), 2);
    // The other fields are untouched.
    const TexturePageEntry* entry = TexturePage_GetEntry(b.Offset("e1"));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->sourceX, 1);
    // Checks the first and the tenth field, the two ends of the run in front of the page number,
    // so an overwrite on either side would show.
    EXPECT_EQ(entry->fullHeight, 10);
    EXPECT_EQ(entry->page, 47);
}

TEST_F(TexturePageTest, PageDataLengthReachesTheContainerEndNotTheChunkLength) {
    ContainerBuilder b;
    std::vector<uint8_t> bytes = Build({}, 3, true, &b);
    ASSERT_TRUE(RunPasses(bytes));
    ASSERT_EQ(s_pages.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        const uint32_t at = b.Offset("d" + std::to_string(i));
        EXPECT_EQ(s_pages[i].data, bytes.data() + at);
        // Each length runs to the container's end, so an earlier page's range also covers the
        // pages after it.
        EXPECT_EQ(s_pages[i].length, bytes.size() - at);
        // The flag words are 0, 1 and 2, and the 2 must give false: the lowest bit decides, not
        // whether the word is zero.
        EXPECT_EQ(s_pages[i].flag, (i & 1) != 0);
    }
}

TEST_F(TexturePageTest, WithoutEntriesOrWithoutTpagThePagesStillBecomeTextures) {
    std::vector<uint8_t> noEntries = Build({}, 8);
    ASSERT_TRUE(RunPasses(noEntries));
    EXPECT_EQ(s_pages.size(), 8u);
    // Cleared by hand because the second load runs in the same test, without another SetUp.
    s_pages.clear();
    std::vector<uint8_t> noTpag = Build({}, 2, false);
    ASSERT_TRUE(RunPasses(noTpag));
    EXPECT_EQ(s_pages.size(), 2u);
    EXPECT_EQ(trace.Count("what!!!!"), 0);
}

TEST_F(TexturePageTest, WithoutTextureSlotsThePageNumberStandsIn) {
    // With no hook there are no slot ids to store, so the entries for pages 1 and 0 end up holding
    // 1 and 0.
    g_GameDataServices.textureCreateFromData = nullptr;
    ContainerBuilder b;
    std::vector<uint8_t> bytes = Build({1, 0}, 2, true, &b);
    ASSERT_TRUE(RunPasses(bytes));
    EXPECT_EQ(PageField(bytes, b, 0), 1);
    EXPECT_EQ(PageField(bytes, b, 1), 0);
}

TEST_F(TexturePageTest, EntriesAndPagesOutsideTheContainerAreRefused) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* line;
    };
    ContainerBuilder oddEntry;
    AddHeader(oddEntry, HeaderFields{.config = "", .project = "", .display = ""});
    // The single U8 pushes the entry to an odd offset. All 22 bytes are present, so the alignment
    // is the one thing wrong with it.
    oddEntry.Begin("TPAG").U32(1).Ref("e").U8(0).Label("e").Zeros(22).End();
    ContainerBuilder cutEntry;
    AddHeader(cutEntry, HeaderFields{.config = "", .project = "", .display = ""});
    // Only 10 bytes left before the container ends (inside a last chunk, so the container itself is well formed).
    cutEntry.Begin("TPAG").U32(1).Ref("e").End().Begin("DAFL").Label("e").Zeros(10).End();
    ContainerBuilder farData;
    AddHeader(farData, HeaderFields{.config = "", .project = "", .display = ""});
    // The page record is complete and inside the chunk; its data offset is what lies far beyond
    // the container.
    farData.Begin("TXTR").U32(1).Ref("p").Label("p").U32(0).U32(0x7FFFFFF0u).End();
    // Two pages (two records, or one record named twice) with one image: it would be decoded twice.
    ContainerBuilder sharedImage;
    AddHeader(sharedImage, HeaderFields{.config = "", .project = "", .display = ""});
    sharedImage.Begin("TXTR").U32(2).Ref("p0").Ref("p1").Label("p0").U32(0).Ref("d").Label("p1").U32(0).Ref("d");
    sharedImage.Label("d").Raw("\x89PNG").End();
    ContainerBuilder sharedRecord;
    AddHeader(sharedRecord, HeaderFields{.config = "", .project = "", .display = ""});
    sharedRecord.Begin("TXTR").U32(2).Ref("p").Ref("p").Label("p").U32(0).Ref("d").Label("d").Raw("\x89PNG").End();
    ContainerBuilder cutRecord;
    AddHeader(cutRecord, HeaderFields{.config = "", .project = "", .display = ""});
    cutRecord.Begin("TXTR").U32(1).Ref("p").Label("p").U32(0).End();  // record of 4 bytes at the end
    // Taken by value because RunPasses needs a writable vector, and the elements of an initialiser
    // list are const.
    for (Case c : {Case{"odd entry", oddEntry.Finish(), "Bad game data: TPAG has an entry at an odd offset"},
                   Case{"cut entry", cutEntry.Finish(), "Bad game data: TPAG has an entry outside the game data"},
                   Case{"far data", farData.Finish(), "Bad game data: TXTR has page data outside the game data"},
                   Case{"shared image", sharedImage.Finish(), "Bad game data: TXTR names one image for two pages"},
                   Case{"shared record", sharedRecord.Finish(), "Bad game data: TXTR names one image for two pages"},
                   Case{"cut record", cutRecord.Finish(),
                        "Bad game data: TXTR has a page record outside the game data"}}) {
        // Without this, a line or page left by an earlier case could satisfy or spoil the checks
        // of the next.
        trace.text.clear();
        s_pages.clear();
        EXPECT_FALSE(RunPasses(c.bytes)) << c.name;
        EXPECT_TRUE(trace.Has(c.line)) << c.name << "\n" << trace.text;
        // In the shared cases the first page is valid in itself, so an empty list shows that all
        // pages are checked before one is made.
        EXPECT_TRUE(s_pages.empty()) << c.name;
    }
}

// A page costs its decoded picture, whatever its data weigh: the size its
// header declares is charged to the load budget before any page is made, so a
// few kilobytes of pages declaring 8192 x 8192 are refused without decoding.
TEST_F(TexturePageTest, PagesAreChargedTheirDecodedSizeBeforeAnyIsMade) {
    const auto pages = [](const std::vector<std::vector<uint8_t>>& images) {
        ContainerBuilder b;
        AddHeader(b, HeaderFields{.config = "", .project = "", .display = ""});
        b.Begin("TXTR").U32(static_cast<uint32_t>(images.size()));
        for (size_t i = 0; i < images.size(); ++i) b.Ref("p" + std::to_string(i));
        for (size_t i = 0; i < images.size(); ++i) b.Label("p" + std::to_string(i)).U32(0).Ref("d" + std::to_string(i));
        for (size_t i = 0; i < images.size(); ++i)
            b.Align(8).Label("d" + std::to_string(i)).Bytes(images[i].data(), images[i].size());
        b.End();
        return b.Finish();
    };
    // Depth 8 with colour type 6 is RGBA, 4 bytes per pixel, so the header declares 8192 * 8192 *
    // 4 = 268435456 bytes while the image data here is 10 bytes.
    const std::vector<uint8_t> bomb = WritePngChunks(8192, 8192, 8, 6, std::vector<uint8_t>(10, 0));
    // An honest image: each of the 64 rows is one filter byte plus 64 * 4 = 256 pixel bytes, which
    // makes 257.
    const std::vector<uint8_t> small = WritePngChunks(64, 64, 8, 6, std::vector<uint8_t>(64 * 257, 0));
    std::vector<uint8_t> raw(16, 0);
    const uint32_t header[4] = {0x20574152u, 8192, 8192, 0};  // "RAW " of 8192 x 8192, no pixels
    std::memcpy(raw.data(), header, sizeof header);
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        bool loads;
    };
    for (Case c : {Case{"four PNG bombs", pages({bomb, bomb, bomb, bomb}), false},
                   Case{"one PNG bomb after a small page", pages({small, bomb}), false},
                   Case{"a RAW header of 8192 x 8192", pages({raw}), false},
                   Case{"four small pages", pages({small, small, small, small}), true}}) {
        trace.text.clear();
        s_pages.clear();
        EXPECT_EQ(RunPasses(c.bytes), c.loads) << c.name << "\n" << trace.text;
        if (c.loads) {
            EXPECT_EQ(s_pages.size(), 4u) << c.name;
            continue;
        }
        // The message quotes the container's size because the memory allowed depends on it, so the
        // expected text is built from each case's own byte count.
        EXPECT_TRUE(trace.Has("Bad game data: chunk TXTR would take more memory than a container of " +
                              std::to_string(c.bytes.size()) + " bytes may"))
            << c.name << "\n" << trace.text;
        EXPECT_LE(s_pages.size(), 1u) << c.name << ": no page past the budget was made";
    }
}

TEST_F(TexturePageTest, GetEntryAnswersOnlyWholeAlignedEntries) {
    ContainerBuilder b;
    std::vector<uint8_t> bytes = Build({0}, 1, true, &b);
    ASSERT_TRUE(RunPasses(bytes));
    EXPECT_NE(TexturePage_GetEntry(b.Offset("e0")), nullptr);
    // Offset 0 stands for "no entry" and must not be taken for the start of the container.
    EXPECT_EQ(TexturePage_GetEntry(0), nullptr);
    EXPECT_EQ(TexturePage_GetEntry(b.Offset("e0") + 1), nullptr);
    // From here 20 bytes remain, two short of a 22-byte entry, so the range check has to count the
    // whole entry and not just its start.
    EXPECT_EQ(TexturePage_GetEntry(static_cast<uint32_t>(bytes.size()) - 20), nullptr);
}

}  // namespace
