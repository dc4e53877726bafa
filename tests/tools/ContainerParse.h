#pragma once
// Reads a game container back with the record layouts, independently of the
// writer: bounds-checked little-endian fields, texts, record tables and the
// chunk map. A read outside the block fails the running test.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

struct Blob {
    const uint8_t* data = nullptr;
    size_t size = 0;

    bool Fits(uint64_t at, uint64_t n) const { return at <= size && n <= size - at; }
    uint32_t U32(uint64_t at) const {
        if (!Fits(at, 4)) {
            ADD_FAILURE() << "u32 read at " << at << " outside " << size;
            return 0;
        }
        uint32_t v;
        std::memcpy(&v, data + at, 4);
        return v;
    }
    int32_t I32(uint64_t at) const { return static_cast<int32_t>(U32(at)); }
    uint64_t U64(uint64_t at) const { return U32(at) | (static_cast<uint64_t>(U32(at + 4)) << 32); }
    float F32(uint64_t at) const {
        const uint32_t bits = U32(at);
        float f;
        std::memcpy(&f, &bits, 4);
        return f;
    }
    int16_t I16(uint64_t at) const {
        if (!Fits(at, 2)) {
            ADD_FAILURE() << "i16 read at " << at << " outside " << size;
            return 0;
        }
        return static_cast<int16_t>(data[at] | (data[at + 1] << 8));
    }
    uint16_t U16(uint64_t at) const { return static_cast<uint16_t>(I16(at)); }
    // A text reference: "" for 0; the text must end inside the block.
    std::string Text(uint32_t at) const {
        if (at == 0) return "";
        if (at >= size || std::memchr(data + at, 0, size - at) == nullptr) {
            ADD_FAILURE() << "text at " << at << " does not end inside the block";
            return "";
        }
        return reinterpret_cast<const char*>(data + at);
    }
    // The text a u32 field at `at` refers to.
    std::string TextAt(uint64_t at) const { return Text(U32(at)); }
    // "u32 count, count u32 offsets" at a body.
    std::vector<uint32_t> Table(uint64_t at) const {
        std::vector<uint32_t> offsets;
        const uint32_t count = U32(at);
        for (uint32_t i = 0; i < count && Fits(at + 4 + 4ull * i, 4); ++i) offsets.push_back(U32(at + 4 + 4ull * i));
        return offsets;
    }
};

// Where a chunk's body lies in the file, and its length.
struct ChunkBody {
    uint64_t body = 0;
    uint32_t length = 0;
};

// Chunks in file order; fails the test on a malformed frame.
inline std::vector<std::pair<std::string, ChunkBody>> ChunkList(const Blob& b) {
    std::vector<std::pair<std::string, ChunkBody>> chunks;
    EXPECT_TRUE(b.size >= 8 && std::memcmp(b.data, "FORM", 4) == 0);
    EXPECT_EQ(static_cast<uint64_t>(b.U32(4)) + 8, b.size);
    uint64_t at = 8;
    while (at + 8 <= b.size) {
        const std::string tag(reinterpret_cast<const char*>(b.data + at), 4);
        const uint32_t length = b.U32(at + 4);
        EXPECT_TRUE(b.Fits(at + 8, length)) << tag;
        chunks.push_back({tag, ChunkBody{at + 8, length}});
        at += 8 + static_cast<uint64_t>(length);
    }
    EXPECT_EQ(at, b.size);
    return chunks;
}

inline std::map<std::string, ChunkBody> ChunkMap(const Blob& b) {
    std::map<std::string, ChunkBody> map;
    for (const auto& [tag, span] : ChunkList(b)) map[tag] = span;
    return map;
}
