// Texture pages decoded ahead on worker threads: each page is taken once,
// with the very pixels the main thread's decoder makes; a page that fails,
// that was not started, or lies past the budget is taken as none (the
// texture maker decodes it itself); what nobody took is freed.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Files/Graphics_API/Graphics_Image.h"
#include "Files/Graphics_API/Graphics_PageDecode.h"
#include "Files/Graphics_API/Graphics_Png.h"
#include "ImageFixtures.h"
#include "Platform/MemoryManager.h"

namespace {

// A page of width x height in a colour of its own.
std::vector<uint8_t> PagePng(uint32_t width, uint32_t height, uint32_t seed) {
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = 0xFF000000u | (seed * 0x10101u + static_cast<uint32_t>(i));
    return WritePngArgb(pixels, width, height);
}

std::vector<uint32_t> MainThreadDecode(const std::vector<uint8_t>& png, int32_t* width, int32_t* height) {
    const uint32_t* pixels = Png_Load(png.data(), png.size(), width, height);
    std::vector<uint32_t> out(pixels, pixels + static_cast<size_t>(*width) * static_cast<size_t>(*height));
    Png_Free();
    return out;
}

constexpr uint64_t kPlentyOfBudget = 1ull << 30;

class PageDecodeTest : public testing::Test {
protected:
    void TearDown() override { PageDecode_Finish(); }
};

TEST_F(PageDecodeTest, EachPageIsTakenOnceWithTheMainThreadsPixels) {
    std::vector<std::vector<uint8_t>> pngs;
    for (uint32_t i = 0; i < 7; ++i) pngs.push_back(PagePng(16 + 8 * i, 8 + 4 * i, i));
    std::vector<uint8_t> cut = pngs[3];
    cut.resize(cut.size() / 2);  // its header reads, its pixels do not
    std::vector<uint8_t> raw(kRawHeaderSize + 16, 0);
    std::memcpy(raw.data(), &kRawTag, 4);
    std::vector<PageDecodeSource> sources;
    for (const auto& png : pngs) sources.push_back({png.data(), png.size()});
    sources.push_back({cut.data(), cut.size()});
    sources.push_back({raw.data(), raw.size()});
    PageDecode_Start(sources, kPlentyOfBudget);
    EXPECT_EQ(PageDecode_Count(), pngs.size() + 1) << "the RAW page is the texture maker's";

    // Taken in the opposite order to the workers': some wait, some are done.
    for (size_t i = pngs.size(); i-- > 0;) {
        int32_t width = 0, height = 0, mainWidth = 0, mainHeight = 0;
        uint32_t* pixels = PageDecode_Take(pngs[i].data(), &width, &height);
        ASSERT_NE(pixels, nullptr) << i;
        const std::vector<uint32_t> expected = MainThreadDecode(pngs[i], &mainWidth, &mainHeight);
        EXPECT_EQ(width, mainWidth);
        EXPECT_EQ(height, mainHeight);
        EXPECT_EQ(std::vector<uint32_t>(pixels, pixels + expected.size()), expected) << i;
        MemoryManager_Free(pixels);
        EXPECT_EQ(PageDecode_Take(pngs[i].data(), &width, &height), nullptr) << "taken twice: " << i;
    }
    int32_t width = 0, height = 0;
    EXPECT_EQ(PageDecode_Take(cut.data(), &width, &height), nullptr) << "a failed page is decoded again";
    EXPECT_EQ(PageDecode_Take(raw.data(), &width, &height), nullptr);
    const std::vector<uint8_t> other = PagePng(4, 4, 9);
    EXPECT_EQ(PageDecode_Take(other.data(), &width, &height), nullptr) << "never started";
}

// Pages are decoded ahead while their declared pixels fit the budget; a
// page whose header claims more is left to the loader (which refuses it).
TEST_F(PageDecodeTest, PagesPastTheBudgetAreNotDecodedAhead) {
    const std::vector<uint8_t> small = PagePng(8, 8, 1), large = PagePng(64, 64, 2), next = PagePng(8, 8, 3);
    PageDecode_Start({{small.data(), small.size()}, {large.data(), large.size()}, {next.data(), next.size()}},
                     8 * 8 * 4 * 2);
    EXPECT_EQ(PageDecode_Count(), 2u);
    int32_t width = 0, height = 0;
    EXPECT_EQ(PageDecode_Take(large.data(), &width, &height), nullptr);
    uint32_t* pixels = PageDecode_Take(next.data(), &width, &height);
    EXPECT_NE(pixels, nullptr);
    MemoryManager_Free(pixels);
}

// Pages nobody takes are freed by Finish and by a new start (the leak check
// at exit would see them otherwise); Finish with nothing started does nothing.
TEST_F(PageDecodeTest, WhatNobodyTookIsFreed) {
    const std::vector<uint8_t> a = PagePng(32, 32, 1), b = PagePng(32, 16, 2);
    const int32_t before = MemoryManager_BlocksInUse();
    PageDecode_Start({{a.data(), a.size()}, {b.data(), b.size()}}, kPlentyOfBudget);
    PageDecode_Start({{a.data(), a.size()}}, kPlentyOfBudget);
    PageDecode_Finish();
    PageDecode_Finish();
    EXPECT_EQ(PageDecode_Count(), 0u);
    EXPECT_EQ(MemoryManager_BlocksInUse(), before);
}

}  // namespace
