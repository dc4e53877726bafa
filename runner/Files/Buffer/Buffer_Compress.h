#pragma once
// zlib compression of buffer ranges, for subsystems that keep packed data in
// buffers. The results are new grow buffers with alignment 1, position 0.

#include <cstdint>

class IBuffer;

// A new buffer holding the zlib stream of the clamped range (an empty range
// gives the stream of no bytes); null when source is null.
IBuffer* Buffer_CompressRange(IBuffer* source, int32_t offset, int32_t count);
// A new buffer holding what the zlib stream in the clamped range inflates to;
// null for a missing source, damaged or cut-off data, or a result too large
// for a buffer.
IBuffer* Buffer_DecompressRange(IBuffer* source, int32_t offset, int32_t count);

// The same by id: the new buffer's id, or -1.
int32_t Buffer_Compress(int32_t id, int32_t offset, int32_t count);
int32_t Buffer_Decompress(int32_t id, int32_t offset, int32_t count);
