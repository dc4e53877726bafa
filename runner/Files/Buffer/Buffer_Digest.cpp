// Base64 and digests of buffer ranges.

#include <algorithm>
#include <cstring>

#include "Files/Buffer/Buffer_Base64.h"
#include "Files/Buffer/Buffer_MD5.h"
#include "Files/Buffer/Buffer_SHA1.h"
#include "Files/Buffer/IBuffer.h"
#include "Platform/MemoryManager.h"

namespace {

// The range to digest: wrap buffers wrap (a count above the size covers
// bytes more than once), the others clamp.
void DigestRange(const IBuffer* buffer, int32_t* offset, int32_t* count) {
    if (buffer->m_Type == eBuffer_Wrap)
        IBuffer_WrapRange(buffer->m_Size, offset, count);
    else
        IBuffer_ClampRange(buffer->m_Size, offset, count);
}

// Calls add(bytes, n) for the range in pieces that stop at the buffer's end.
template <typename Add>
void ForEachPiece(const IBuffer* buffer, int32_t offset, int32_t count, Add add) {
    int64_t remaining = count;
    int32_t at = offset;
    while (remaining > 0 && buffer->m_Size > 0) {
        int64_t piece = std::min<int64_t>(remaining, buffer->m_Size - at);
        add(buffer->m_pData + at, piece);
        remaining -= piece;
        at = 0;
    }
}

}  // namespace

void IBuffer::Base64Encode(ScriptValue* value, int32_t offset, int32_t count) {
    IBuffer_ClampRange(m_Size, &offset, &count);  // no wrap, also for wrap buffers
    int64_t capacity = std::max<int64_t>(4LL * count / 3 + 4, Base64_EncodedSize(count));
    auto* text = static_cast<char*>(MEM_ALLOC(static_cast<size_t>(capacity)));
    Base64_Encode(m_pData != nullptr ? m_pData + offset : nullptr, count, text);
    ScriptValue_SetString(value, text);
    MemoryManager_Free(text);
}

bool IBuffer::Base64Decode(const char* text, int32_t offset, int32_t count) {
    if (text == nullptr) return false;
    // The block is sized from the text length; bytes after the decoded data stay 0.
    int64_t length = std::min<int64_t>(static_cast<int64_t>(std::strlen(text)), (kBufferMaxSize - 4LL) * 4 / 3);
    auto capacity = static_cast<int32_t>(length * 3 / 4 + 4);
    auto* block = static_cast<uint8_t*>(MEM_ALLOC(static_cast<size_t>(capacity)));
    Base64_Decode(text, capacity, block, false);
    WriteFromMemory(block, capacity, 0, count, offset);
    MemoryManager_Free(block);
    return true;
}

void IBuffer::MD5(ScriptValue* value, int32_t offset, int32_t count) {
    if (m_Size <= 0) return;  // the caller's value stays as it was
    DigestRange(this, &offset, &count);
    Md5Context context;
    Md5_Start(&context);
    ForEachPiece(this, offset, count, [&](const uint8_t* bytes, int64_t n) { Md5_AddBytes(&context, bytes, n); });
    Md5_Finish(&context);
    char hex[kMd5TextSize];
    Md5_FormatHex(&context, hex);
    ScriptValue_SetString(value, hex);
}

void IBuffer::SHA1(ScriptValue* value, int32_t offset, int32_t count) {
    DigestRange(this, &offset, &count);
    Sha1Context context;
    Sha1_Start(&context);
    ForEachPiece(this, offset, count, [&](const uint8_t* bytes, int64_t n) { Sha1_AddBytes(&context, bytes, n); });
    Sha1_Finish(&context);
    char hex[kSha1TextSize];
    Sha1_FormatHex(&context, hex);
    ScriptValue_SetString(value, hex);
}
