#pragma once
// Test support: the Ogg Vorbis streams of data/ (a three-second tone with
// some noise in nine pages, and a stream of one sample) and streams doctored
// page by page: a page's granule position rewritten (the stream then claims
// another length) or its body damaged (its checksum no longer holds, so the
// decoder loses the page and meets a hole in the data). The streams are files
// and not encoded here: the encoder's library exports the decoder's names.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace OggPages {

// Where one page lies in the stream.
struct Page {
    size_t at = 0;
    size_t size = 0;
};

inline std::vector<Page> PagesOf(const std::vector<uint8_t>& ogg) {
    std::vector<Page> pages;
    size_t at = 0;
    while (at + 27 <= ogg.size() && std::memcmp(ogg.data() + at, "OggS", 4) == 0) {
        const size_t segments = ogg[at + 26];
        if (at + 27 + segments > ogg.size()) break;
        size_t body = 0;
        for (size_t i = 0; i < segments; ++i) body += ogg[at + 27 + i];
        pages.push_back(Page{at, 27 + segments + body});
        at += 27 + segments + body;
    }
    return pages;
}

// The page checksum: CRC-32 with the polynomial 0x04c11db7, not reflected,
// over the page with its checksum field zeroed.
inline void FixChecksum(std::vector<uint8_t>* ogg, const Page& page) {
    uint8_t* p = ogg->data() + page.at;
    std::memset(p + 22, 0, 4);
    uint32_t crc = 0;
    for (size_t i = 0; i < page.size; ++i) {
        crc ^= static_cast<uint32_t>(p[i]) << 24;
        for (int bit = 0; bit < 8; ++bit) crc = (crc & 0x80000000u) != 0 ? (crc << 1) ^ 0x04c11db7u : crc << 1;
    }
    for (int i = 0; i < 4; ++i) p[22 + i] = static_cast<uint8_t>(crc >> (8 * i));
}

inline std::vector<uint8_t> ReadData(const char* name) {
    std::ifstream in(std::string(SOUND_TEST_DATA_DIR) + "/" + name, std::ios::binary);
    std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_FALSE(bytes.empty()) << name;
    return bytes;
}

// Three seconds of a 440 Hz tone under some noise: mono, 44.1 kHz, nine pages.
inline std::vector<uint8_t> Tone() { return ReadData("tone.ogg"); }
constexpr int32_t kToneRate = 44100;
constexpr int32_t kToneFrames = 132300;
// A stream of one mono sample.
inline std::vector<uint8_t> OneSample() { return ReadData("one_sample.ogg"); }

// The stream with its last page claiming `samples` sample frames in all.
inline std::vector<uint8_t> ClaimingLength(std::vector<uint8_t> ogg, int64_t samples) {
    const std::vector<Page> pages = PagesOf(ogg);
    EXPECT_GE(pages.size(), 3u);
    const Page last = pages.back();
    std::memcpy(ogg.data() + last.at + 6, &samples, 8);
    FixChecksum(&ogg, last);
    return ogg;
}

// The stream with the body of page `index` damaged (its checksum left as it was).
inline std::vector<uint8_t> WithDamagedPage(std::vector<uint8_t> ogg, size_t index) {
    const std::vector<Page> pages = PagesOf(ogg);
    EXPECT_LT(index, pages.size());
    const Page page = pages[index];
    for (size_t i = page.size / 2; i < page.size / 2 + 16 && i < page.size; ++i) ogg[page.at + i] ^= 0x5a;
    return ogg;
}

}  // namespace OggPages
