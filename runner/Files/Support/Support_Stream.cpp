/*
 * Reads, writes, encodes and inflates bytes held in one memory block, which a stream either owns
 * or borrows from another stream. Writers go through EnsureRoom, which may move the block, and
 * then advance the position; readers check Remaining first and leave the position alone when a
 * value does not fit. Owned and borrowed blocks share the same fields, so m_view decides whether
 * the block may be freed or reallocated. LoadFile depends on the two readers installed by
 * CStream_SetFileReaders, and ZDecompressStream combines a borrowed view with CStream_Inflate to
 * produce a new stream.
 */
#include "Files/Support/Support_Stream.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstring>

#include "Platform/Console.h"
#include "Platform/MemoryManager.h"

namespace {

// Both readers stay null until CStream_SetFileReaders runs; LoadFile tests each one before calling
// it.
StreamFileReader s_saveAreaReader = nullptr;
StreamFileReader s_bundleReader = nullptr;

constexpr int32_t kInflateChunk = 16384;

// Returns -1 for a non-digit, which FromHexText uses to skip the whole pair.
int HexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

voidpf CStream_ZAlloc(voidpf, uInt items, uInt size) {
    // Widening items before the multiplication keeps the product in size_t instead of 32-bit uInt
    // arithmetic.
    return MEM_ALLOC(static_cast<size_t>(items) * size);
}

void CStream_ZFree(voidpf, voidpf address) { MemoryManager_Free(address); }

}  // namespace

void CStream_SetFileReaders(StreamFileReader saveArea, StreamFileReader bundle) {
    s_saveAreaReader = saveArea;
    s_bundleReader = bundle;
}

// With a capacity the size equals it at once, so CStream(100) reports 100 bytes remaining before
// anything is written.
CStream::CStream(int32_t capacity) : m_view(0), m_size(0), m_position(0), m_data(nullptr) {
    if (capacity > 0) {
        m_data = static_cast<uint8_t*>(MEM_ALLOC(static_cast<size_t>(capacity)));
        m_size = capacity;
    }
}

CStream::~CStream() { Free(); }

void CStream::Free() {
    // A view's bytes belong to another stream, so the destructor, which calls this, must not
    // release them.
    if (m_view != 0) return;
    MemoryManager_Free(m_data);
    m_data = nullptr;
    m_size = 0;
}

int32_t CStream::Remaining() const {
    const int32_t size = GetSize();
    const int32_t position = GetPosition();
    // Seek and SetPosition do not clamp, so positions outside the block reach this test and count
    // as nothing left.
    if (position < 0 || position >= size) return 0;
    return size - position;
}

int32_t CStream::Seek(int32_t offset, int32_t origin) {
    // Wrapping 32-bit arithmetic, as the stream computes its positions.
    auto wrap = [](int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); };
    switch (origin) {
        case 0: m_position = offset; break;
        // The sum is formed in 64 bits and then cut to 32: position 2147483647 plus 1 becomes
        // -2147483648, where reads give nothing and EnsureRoom refuses.
        case 1: m_position = wrap(static_cast<int64_t>(GetPosition()) + offset); break;
        case 2: m_position = wrap(static_cast<int64_t>(GetSize()) + offset); break;
        default: break;
    }
    return GetPosition();
}

int32_t CStream::Read(void* destination, int32_t n) {
    const int32_t left = Remaining();
    if (destination == nullptr || left <= 0 || n <= 0) return 0;
    const int32_t count = std::min(n, left);
    std::memcpy(destination, m_data + GetPosition(), static_cast<size_t>(count));
    m_position = GetPosition() + count;
    return count;
}

// Makes room for n bytes at the position. A negative position, a view or a
// block that would pass 2 GiB cannot take the bytes.
bool CStream::EnsureRoom(int32_t n) {
    const int64_t position = GetPosition();
    const int64_t size = GetSize();
    if (position < 0) return false;
    // This test precedes the view test, so a view can be overwritten in place as long as the bytes
    // fit.
    if (size - position >= n) return true;
    if (m_view != 0) return false;
    // Doubling keeps repeated small writes from reallocating each time. With size 100, position 98
    // and n 4, the need is 102 and the new size 200; an empty stream grows to exactly position +
    // n.
    const int64_t newSize = std::max<int64_t>(2 * size, position + n);
    if (newSize > INT32_MAX) return false;
    m_data = static_cast<uint8_t*>(MEM_REALLOC(m_data, static_cast<size_t>(newSize)));
    m_size = newSize;
    return true;
}

int32_t CStream::Write(const void* source, int32_t n) {
    if (n <= 0 || source == nullptr) return 0;
    // Bytes from our own block must be found again after the block moves.
    const auto* bytes = static_cast<const uint8_t*>(source);
    const bool inside = m_data != nullptr && bytes >= m_data && bytes < m_data + GetSize();
    // The offset is taken before EnsureRoom, because a reallocation would leave the old pointer
    // dangling.
    const ptrdiff_t offset = inside ? bytes - m_data : 0;
    if (!EnsureRoom(n)) return 0;
    if (inside) bytes = m_data + offset;
    // Source and target may overlap when the bytes come from this block, which memcpy does not
    // allow.
    std::memmove(m_data + GetPosition(), bytes, static_cast<size_t>(n));
    m_position = GetPosition() + n;
    return n;
}

void CStream::WriteInteger(int32_t value) {
    if (!EnsureRoom(4)) return;
    const uint32_t u = static_cast<uint32_t>(value);
    // The pointer is formed only after EnsureRoom, which may have moved the block. The low byte
    // goes first whatever the host's byte order: 0x12345678 is stored as 78 56 34 12.
    uint8_t* p = m_data + GetPosition();
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(u >> (8 * i));
    m_position = GetPosition() + 4;
}

void CStream::WriteReal(double value) {
    if (!EnsureRoom(8)) return;
    uint64_t bits;
    // Copying the bits avoids reading a double through an integer pointer, which the aliasing
    // rules forbid.
    std::memcpy(&bits, &value, 8);
    uint8_t* p = m_data + GetPosition();
    for (int i = 0; i < 8; ++i) p[i] = static_cast<uint8_t>(bits >> (8 * i));
    m_position = GetPosition() + 8;
}

void CStream::WriteString(const char* text) {
    const size_t length = text != nullptr ? std::strlen(text) : 0;
    const int32_t n = length > INT32_MAX ? INT32_MAX : static_cast<int32_t>(length);
    // The text "abc" becomes 3 0 0 0 followed by its three bytes, the form ReadString expects.
    WriteInteger(n);
    if (n > 0) Write(text, n);
}

int32_t CStream::ReadInteger() {
    if (Remaining() < 4) return 0;
    const uint8_t* p = m_data + GetPosition();
    uint32_t u = 0;
    for (int i = 0; i < 4; ++i) u |= static_cast<uint32_t>(p[i]) << (8 * i);
    m_position = GetPosition() + 4;
    return static_cast<int32_t>(u);
}

double CStream::ReadReal() {
    if (Remaining() < 8) return 0.0;
    const uint8_t* p = m_data + GetPosition();
    uint64_t bits = 0;
    for (int i = 0; i < 8; ++i) bits |= static_cast<uint64_t>(p[i]) << (8 * i);
    m_position = GetPosition() + 8;
    double d;
    std::memcpy(&d, &bits, 8);
    return d;
}

void CStream::ReadString(char** outText) {
    *outText = nullptr;
    const int32_t length = ReadInteger();
    if (length <= 0) return;
    // The block holds what the stream still has: a damaged length cannot ask
    // for more memory than the bytes that are there (the text reads the same).
    const int32_t n = std::min(length, Remaining());
    auto* text = static_cast<char*>(MEM_ALLOC(static_cast<size_t>(n) + 1));
    Read(text, n);
    *outText = text;
}

int32_t CStream::ToHexText(char** outText) {
    static const char kDigits[] = "0123456789ABCDEF";
    const int32_t position = GetPosition();
    *outText = nullptr;
    // The position, not the size, marks the end of the written bytes, since growth can leave the
    // block longer than its content.
    if (position <= 0) return position;
    const int32_t n = std::min(position, GetSize());  // never past the block
    auto* text = static_cast<char*>(MEM_ALLOC(2 * static_cast<size_t>(n) + 1));
    for (int32_t i = 0; i < n; ++i) {
        text[2 * i] = kDigits[m_data[i] >> 4];
        text[2 * i + 1] = kDigits[m_data[i] & 15];
    }
    *outText = text;
    return position;
}

void CStream::FromHexText(const char* text) {
    if (text == nullptr || text[0] == '\0') return;
    const size_t length = std::strlen(text);
    int64_t count = 0;
    // The first pass counts valid pairs so the block can be sized once. In "1G2A" the pair "1G" is
    // dropped and "2A" gives one byte; a bad digit never shifts the pairing.
    for (size_t i = 0; i + 1 < length; i += 2)
        if (HexDigitValue(text[i]) >= 0 && HexDigitValue(text[i + 1]) >= 0) ++count;
    if (count > INT32_MAX) return;
    if (m_view != 0) {  // a view's bytes are not ours to replace
        // The borrowed pointer is dropped first, because MEM_REALLOC would otherwise resize a
        // block owned by another stream.
        m_data = nullptr;
        m_view = 0;
    }
    if (count > 0) m_data = static_cast<uint8_t*>(MEM_REALLOC(m_data, static_cast<size_t>(count)));
    m_size = count;
    m_position = 0;
    int64_t out = 0;
    for (size_t i = 0; i + 1 < length && out < count; i += 2) {
        const int hi = HexDigitValue(text[i]);
        const int lo = HexDigitValue(text[i + 1]);
        if (hi < 0 || lo < 0) continue;
        m_data[out++] = static_cast<uint8_t>(hi << 4 | lo);
    }
}

void CStream::InitFrom(CStream* source, int64_t length, bool view) {
    if (source == nullptr || source == this) return;
    const int32_t sourcePosition = source->GetPosition();
    const int32_t left = source->Remaining();
    if (length != 0 && view) {
        Free();
        m_view = 1;
        const int32_t n = static_cast<int32_t>(std::clamp<int64_t>(length, 0, left));
        // The view points straight into the source's block, so the source must outlive it and must
        // not free or reallocate that block meanwhile.
        m_data = n > 0 ? source->m_data + sourcePosition : nullptr;
        m_size = n;
        // A new view stands at its end, so a reader has to rewind it first, as ZDecompressStream
        // does.
        m_position = n;
        source->m_position = sourcePosition + n;
        return;
    }
    if (m_view != 0) {  // a copy goes into a block of our own
        m_data = nullptr;
        m_size = 0;
    }
    m_view = 0;
    if (length != 0) {
        // A length of 100 with 40 bytes left copies 40; a negative length copies none. The bytes
        // land at this stream's own position.
        const int32_t n = static_cast<int32_t>(std::clamp<int64_t>(length, 0, left));
        if (n > 0) Write(source->m_data + sourcePosition, n);
        source->m_position = sourcePosition + n;
    } else {
        Write(source->m_data, source->GetSize());
        source->m_position = source->GetSize();
    }
}

void CStream::LoadFile(const char* fileName, int32_t skip) {
    Free();
    if (m_view != 0) {
        m_data = nullptr;
        m_size = 0;
        m_view = 0;
    }
    if (fileName == nullptr) return;
    size_t length = 0;
    // The save area wins when both places hold the file; the second reader runs only if the first
    // gave null.
    uint8_t* bytes = s_saveAreaReader ? s_saveAreaReader(fileName, &length) : nullptr;
    if (bytes == nullptr && s_bundleReader) bytes = s_bundleReader(fileName, &length);
    if (bytes == nullptr) return;
    if (skip < 0) skip = 0;
    // A file no longer than skip leaves the stream empty. With 10 bytes and skip 4, the last 6 are
    // kept.
    if (length > static_cast<size_t>(skip) && length - skip <= INT32_MAX) {
        const size_t n = length - static_cast<size_t>(skip);
        m_data = static_cast<uint8_t*>(MEM_ALLOC(n));
        std::memcpy(m_data, bytes + skip, n);
        m_size = static_cast<int64_t>(n);
    }
    MemoryManager_Free(bytes);
}

void CStream_BuildSubstitution(uint32_t seed, uint8_t table[256]) {
    for (int i = 0; i < 256; ++i) table[i] = static_cast<uint8_t>(i);
    uint32_t state = seed ^ 0x9E3779B9u;
    // Swapping entries downwards keeps the table a permutation, which the inverse needs. The same
    // seed must go on giving the same table, or bytes substituted earlier can no longer be
    // restored.
    for (int i = 255; i > 0; --i) {
        state = state * 1664525u + 1013904223u;  // a fixed linear congruential sequence
        // The low 8 bits are dropped because they repeat with short periods in a generator modulo
        // 2^32; j falls in 0..i.
        const int j = static_cast<int>((state >> 8) % static_cast<uint32_t>(i + 1));
        std::swap(table[i], table[j]);
    }
}

void CStream_InvertSubstitution(const uint8_t table[256], uint8_t inverse[256]) {
    // If table[3] is 200, inverse[200] becomes 3. A table with repeated entries would leave some
    // inverse slots unset.
    for (int i = 0; i < 256; ++i) inverse[table[i]] = static_cast<uint8_t>(i);
}

void CStream::Substitute(uint32_t seed, int32_t start, int32_t length) {
    const int32_t size = GetSize();
    if (m_data == nullptr || start >= size) return;
    if (start < 0) start = 0;
    // The 64-bit sum cannot overflow. With size 12, start 10 and length 5, only bytes 10 and 11
    // change.
    const int64_t end = length < 1 ? size : std::min<int64_t>(size, static_cast<int64_t>(start) + length);
    uint8_t table[256];
    CStream_BuildSubstitution(seed, table);
    for (int64_t i = start; i < end; ++i) m_data[i] = table[m_data[i]];
}

int32_t CStream_Inflate(CStream* source, CStream* destination) {
    uint8_t in[kInflateChunk];
    uint8_t out[kInflateChunk];
    z_stream strm{};
    strm.zalloc = CStream_ZAlloc;
    strm.zfree = CStream_ZFree;
    int ret = inflateInit(&strm);
    if (ret != Z_OK) return ret;
    do {
        const int32_t n = source->Read(in, kInflateChunk);
        // Input that runs out before the end marker leaves ret different from Z_STREAM_END, which
        // the last line turns into Z_DATA_ERROR.
        if (n == 0) break;
        strm.avail_in = static_cast<uInt>(n);
        strm.next_in = in;
        do {
            strm.avail_out = kInflateChunk;
            strm.next_out = out;
            ret = inflate(&strm, Z_NO_FLUSH);
            if (ret == Z_NEED_DICT || ret == Z_DATA_ERROR || ret == Z_MEM_ERROR) {
                inflateEnd(&strm);
                // No preset dictionary is ever supplied, so a stream asking for one cannot be
                // inflated.
                return ret == Z_NEED_DICT ? Z_DATA_ERROR : ret;
            }
            const int32_t have = kInflateChunk - static_cast<int32_t>(strm.avail_out);
            // A short write means the destination could not grow; zlib's state is released before
            // leaving.
            if (have > 0 && destination->Write(out, have) != have) {
                inflateEnd(&strm);
                return -1;
            }
        } while (strm.avail_out == 0);
    } while (ret != Z_STREAM_END);
    inflateEnd(&strm);
    return ret == Z_STREAM_END ? 0 : Z_DATA_ERROR;
}

CStream* ZDecompressStream(CStream* stream) {
    const int32_t length = stream->ReadInteger();
    if (length <= 0) return nullptr;
    CStream view(0);
    // The view confines inflating to the block's bytes, while the outer stream moves past the
    // whole block, limited to what it still has.
    view.InitFrom(stream, length, true);
    view.SetPosition(0);  // inflate from the first byte of the view
    TraceConsole->Output("ZDecompressStream %d\n", length);
    auto* result = new CStream(0);
    if (CStream_Inflate(&view, result) != 0) {
        delete result;
        return nullptr;
    }
    TraceConsole->Output("Done ZDecompressStream\n");
    // Writing left the position after the last inflated byte; the size may be larger because Write
    // doubles the block.
    result->SetPosition(0);
    return result;
}
