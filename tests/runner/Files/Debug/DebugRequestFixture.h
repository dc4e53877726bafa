#pragma once
// Test support for the debugger link's requests: a request built field by
// field, and a reply read back in order.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Files/Buffer/IBuffer.h"
#include "Files/Code/VM_DebugIO.h"

// A request body, little-endian, as the tool sends it.
struct RequestBytes {
    std::vector<uint8_t> bytes;
    RequestBytes& U32(uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
        return *this;
    }
    RequestBytes& U64(uint64_t v) {
        U32(static_cast<uint32_t>(v));
        return U32(static_cast<uint32_t>(v >> 32));
    }
    RequestBytes& F64(double d) {
        uint64_t bits;
        std::memcpy(&bits, &d, 8);
        return U64(bits);
    }
    // u32 length with the NUL, the text and the NUL.
    RequestBytes& Text(const char* text) {
        const size_t length = std::strlen(text) + 1;
        U32(static_cast<uint32_t>(length));
        bytes.insert(bytes.end(), text, text + length);
        return *this;
    }
    RequestBytes& Bytes(const std::vector<uint8_t>& more) {
        bytes.insert(bytes.end(), more.begin(), more.end());
        return *this;
    }
    // The first `size` bytes (all when larger).
    DebugRequest Reader(size_t size = SIZE_MAX) const {
        return DebugRequest(bytes.data(), size < bytes.size() ? size : bytes.size());
    }
};

// Reads a reply back in order; reading past what was written fails the test.
struct ReplyReader {
    const IBuffer& buffer;
    int32_t at = 0;
    const uint8_t* Take(int32_t n) {
        EXPECT_LE(at + n, buffer.m_UsedSize) << "read past the reply";
        if (at + n > buffer.m_UsedSize) {
            static uint8_t zero[8] = {};
            return zero;
        }
        const uint8_t* p = buffer.m_pData + at;
        at += n;
        return p;
    }
    uint32_t U32() {
        uint32_t v;
        std::memcpy(&v, Take(4), 4);
        return v;
    }
    int32_t S32() { return static_cast<int32_t>(U32()); }
    uint64_t U64() {
        uint64_t v;
        std::memcpy(&v, Take(8), 8);
        return v;
    }
    double F64() {
        double v;
        std::memcpy(&v, Take(8), 8);
        return v;
    }
    std::string Text() {
        const uint32_t length = U32();
        if (length == 0 || static_cast<int64_t>(at) + length > buffer.m_UsedSize) {
            ADD_FAILURE() << "bad string length " << length;
            return {};
        }
        const std::string text(reinterpret_cast<const char*>(Take(static_cast<int32_t>(length))), length - 1);
        return text;
    }
    // A value written as a real: its kind word and f64.
    double Real() {
        EXPECT_EQ(U32(), 0u) << "kind of a real";
        return F64();
    }
    bool AtEnd() const { return at == buffer.m_Position; }
};
