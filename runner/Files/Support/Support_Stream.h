#pragma once
// CStream: a growable in-memory byte stream with a read/write position.
//
// Typed little-endian reads and writes (32-bit integers, doubles, texts with a
// 32-bit length in front), hexadecimal text in and out, whole-file loading and
// inflating a zlib block. A stream either owns its block (view flag 0) or is a
// view on someone else's bytes, which it never frees or grows. Sizes and
// positions are computed in 32 bits, so a stream stays below 2 GiB.
//
// Nothing here reports: short reads give 0, nothing or fewer bytes.

#include <cstddef>
#include <cstdint>

class CStream {
public:
    explicit CStream(int32_t capacity = 0);
    ~CStream();
    CStream(const CStream&) = delete;
    CStream& operator=(const CStream&) = delete;

    // Frees an owned block (size 0); a view is left untouched. The position stays.
    void Free();

    void SetPosition(int32_t position) { m_position = position; }
    int32_t GetPosition() const { return static_cast<int32_t>(m_position); }
    int32_t GetSize() const { return static_cast<int32_t>(m_size); }
    uint8_t* GetData() const { return m_data; }
    // Bytes between the position and the end of the block (0 when the position lies outside it).
    int32_t Remaining() const;

    // Origin 0: from the start, 1: from the position, 2: from the end; any other
    // origin leaves the position. No clamping. Returns the new position.
    int32_t Seek(int32_t offset, int32_t origin);

    // Copies min(n, bytes left) bytes out and advances; 0 when nothing is left.
    int32_t Read(void* destination, int32_t n);
    // Writes n bytes at the position, growing the block to max(2 x size,
    // position + n) when it is too short. Returns n, or 0 when nothing was written.
    int32_t Write(const void* source, int32_t n);

    void WriteInteger(int32_t value);
    void WriteReal(double value);
    // A 32-bit byte length (0 for null), then the bytes without a terminator.
    void WriteString(const char* text);

    // The value at the position, which advances; 0 (position unchanged) when too few bytes are left.
    int32_t ReadInteger();
    double ReadReal();
    // A new memory-manager text of the next length-prefixed string, or null for
    // a length of 0 or less. The caller frees it.
    void ReadString(char** outText);

    // Every byte before the position as upper-case hexadecimal (a new text the
    // caller frees; null when the position is 0 or less). Returns the position.
    int32_t ToHexText(char** outText);
    // Replaces the data by the bytes of a hexadecimal text (either case);
    // pairs holding a non-digit are skipped, a last unpaired character is
    // ignored; the empty text changes nothing.
    void FromHexText(const char* text);

    // Takes length bytes from the source's position (length 0: the whole
    // source from its start) as a view or a copy; the source's position advances.
    void InitFrom(CStream* source, int64_t length, bool view);

    // Replaces the data by a file's bytes after the first skip bytes; the save
    // area is looked in first, the game's folder second. A missing file leaves
    // the stream empty.
    void LoadFile(const char* fileName, int32_t skip);

    // Replaces every byte from start through start + length - 1 (to the end
    // when length < 1) by its entry in the substitution table of the seed.
    void Substitute(uint32_t seed, int32_t start, int32_t length);

    int32_t m_view;      // 0: the stream owns m_data
    int64_t m_size;      // length of the block (for written streams: allocated, ahead of the bytes written)
    int64_t m_position;  // next read or write
    uint8_t* m_data;     // null when the size is 0

private:
    bool EnsureRoom(int32_t n);
};

// Inflates the zlib block at the source's position into the destination.
// Returns 0 when the whole zlib stream was inflated, else a zlib error code
// (-3 also for input that ends early).
int32_t CStream_Inflate(CStream* source, CStream* destination);

// The stream at `stream`'s position is a 32-bit length n and n bytes of zlib
// data: a new stream (positioned at 0, owned by the caller) holding the
// inflated bytes, or null.
CStream* ZDecompressStream(CStream* stream);

// The 256-entry byte table of a seed (a permutation), and its inverse, which
// turns substituted bytes back (the container writer encodes with it).
void CStream_BuildSubstitution(uint32_t seed, uint8_t table[256]);
void CStream_InvertSubstitution(const uint8_t table[256], uint8_t inverse[256]);

// Whole-file readers used by CStream::LoadFile: each gives a new memory-manager
// block holding the file (size through outSize) or null. The save-area module
// installs its save-area and game-folder readers at start-up; until then no
// file is found.
using StreamFileReader = uint8_t* (*)(const char* path, size_t* outSize);
void CStream_SetFileReaders(StreamFileReader saveArea, StreamFileReader bundle);
