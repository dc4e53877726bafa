#pragma once
// The line list of text layout: the whole laid-out text as one buffer of
// UTF-16 units, and each line as the index where its text starts; a line's
// text ends at the 0 the layout wrote into the buffer. Lines are indices, so
// they stay valid when the layout inserts a unit into the buffer after them.

#include <cstdint>
#include <vector>

struct TStringList {
    std::vector<uint16_t> buffer;  // NUL-terminated (the layout adds the terminator)
    std::vector<int32_t> starts;   // one per line, in order

    void Clear() {
        buffer.clear();
        starts.clear();
    }
    int32_t Count() const { return static_cast<int32_t>(starts.size()); }
    // Line n's NUL-terminated text.
    const uint16_t* Line(int32_t n) const { return buffer.data() + starts[static_cast<size_t>(n)]; }
    void Append(int32_t start) { starts.push_back(start); }
};
