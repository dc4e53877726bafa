/*
 * Moves single bytes between script values and the block, either at the running position (Write
 * and Read, which advance it on success) or at a given offset (Peek and Poke, which leave it
 * alone). A refused call changes neither the block nor the position.
 */
#include "Files/Buffer/Buffer_Fast.h"

#include "Files/Buffer/Buffer_Encoding.h"

namespace {

constexpr int32_t kFastWrongType = -4;
constexpr int32_t kFastNoRoom = -2;

}  // namespace

int32_t Buffer_Fast::Write(int32_t type, const ScriptValue* value) {
    if (type != eBuffer_U8) return kFastWrongType;
    if (m_Position < 0 || m_Position >= m_Size) return kFastNoRoom;
    BufferEncoded encoded;
    // The result needs no check, because encoding as this type has no failing path.
    Buffer_EncodeValue(eBuffer_U8, value, &encoded);
    m_pData[m_Position++] = encoded.bytes[0];
    return 0;
}

int32_t Buffer_Fast::Read(int32_t type, ScriptValue* value) {
    // Zeroed first so that both error returns leave a real 0, and success only has to fill in the
    // payload.
    ScriptValue_SetReal(value, 0.0);
    if (type != eBuffer_U8) return kFastWrongType;
    if (m_Position < 0 || m_Position >= m_Size) return kFastNoRoom;
    value->real = m_pData[m_Position++];
    return 0;
}

void Buffer_Fast::Peek(int32_t offset, int32_t type, ScriptValue* value) {
    ScriptValue_SetReal(value, 0.0);
    if (type == eBuffer_U8 && offset >= 0 && offset < m_Size) value->real = m_pData[offset];
}

void Buffer_Fast::Poke(int32_t offset, int32_t type, const ScriptValue* value) {
    if (type != eBuffer_U8 || offset < 0 || offset >= m_Size) return;
    BufferEncoded encoded;
    Buffer_EncodeValue(eBuffer_U8, value, &encoded);
    m_pData[offset] = encoded.bytes[0];
}
