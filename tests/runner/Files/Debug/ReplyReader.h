#pragma once
// Reads a debugger reply or packet back in order, little-endian. A read past
// the end fails the test, gives 0 (or "") and leaves the reader cut, so a
// short reply can never be read out of bounds.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "Files/Buffer/IBuffer.h"
#include "Files/Code/Code_Value.h"

class ReplyReader {
public:
    explicit ReplyReader(std::string bytes) : bytes_(std::move(bytes)) {}
    // What was written into the buffer: up to its position.
    explicit ReplyReader(const IBuffer& buffer)
        : bytes_(static_cast<const char*>(buffer.m_pMemory), static_cast<size_t>(buffer.m_Position)) {}
    explicit ReplyReader(const std::vector<uint8_t>& bytes) : bytes_(bytes.begin(), bytes.end()) {}

    uint8_t U8() { return Read<uint8_t>(); }
    uint32_t U32() { return Read<uint32_t>(); }
    int32_t S32() { return Read<int32_t>(); }
    float F32() { return Read<float>(); }
    double F64() { return Read<double>(); }
    uint64_t U64() { return Read<uint64_t>(); }
    // u32 length with the NUL, the text, the NUL.
    std::string String() {
        const uint32_t length = U32();
        if (cut_ || length == 0 || length > Left()) {
            if (!cut_) ADD_FAILURE() << "bad string length " << length << " at " << at_;
            MarkCut();
            return "";
        }
        std::string text = bytes_.substr(at_, length - 1);
        EXPECT_EQ(bytes_[at_ + length - 1], '\0') << "string without its terminating zero at " << at_;
        at_ += length;
        return text;
    }
    // The next n bytes as they are.
    std::string Raw(size_t n) {
        std::string raw(n, '\0');
        Take(raw.data(), n);
        return raw;
    }
    // A value written as a real: its kind word, then the f64.
    double Real() {
        EXPECT_EQ(U32(), static_cast<uint32_t>(VALUE_REAL)) << "kind of a real";
        return F64();
    }

    size_t Left() const { return bytes_.size() - at_; }
    size_t At() const { return at_; }
    bool AtEnd() const { return at_ == bytes_.size(); }
    bool Cut() const { return cut_; }

protected:
    bool Take(void* out, size_t n) {
        if (cut_ || n > Left()) {
            if (!cut_) ADD_FAILURE() << "read of " << n << " bytes past the end at " << at_;
            MarkCut();
            std::memset(out, 0, n);
            return false;
        }
        std::memcpy(out, bytes_.data() + at_, n);
        at_ += n;
        return true;
    }
    void MarkCut() {
        cut_ = true;
        at_ = bytes_.size();
    }
    const std::string& Bytes() const { return bytes_; }
    void Advance(size_t n) { at_ += n; }

private:
    template <typename T>
    T Read() {
        T v{};
        Take(&v, sizeof v);
        return v;
    }

    std::string bytes_;
    size_t at_ = 0;
    bool cut_ = false;
};
