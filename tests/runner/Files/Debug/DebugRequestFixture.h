#pragma once
// Test support for the debugger link's requests: a request built field by
// field, and a reply read back in order.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Files/Buffer/IBuffer.h"
#include "Files/Code/VM_DebugIO.h"
#include "ReplyReader.h"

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

