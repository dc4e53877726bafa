/*
 * Turns a script value into the bytes a buffer stores for a data type, and such bytes back into a
 * value. Encoding first narrows the value to an integer or a real through the small converters,
 * then copies the number into the result's own eight bytes; text is not copied but pointed to.
 * Decoding goes through a real for the number types, so integers and floats come back alike.
 * Nothing here checks a buffer's bounds: the caller supplies enough readable bytes and stores what
 * encoding returns.
 */
#include "Files/Buffer/Buffer_Encoding.h"

#include <cstring>

#include "Files/Code/Code_Conversion.h"

#include "Files/Buffer/IBuffer.h"
#include "Files/Code/Code_Numbers.h"
#include "Platform/MemoryManager.h"

namespace {

// The value as a real, without reports: buffer operations never raise errors.
double RealOf(const ScriptValue* value) { return ScriptValue_NumberOrZero(value); }

// Truncated toward zero as the processor does it (out of range: the lowest value).
int32_t Int32Of(const ScriptValue* value) {
    switch (value->Kind()) {
        case VALUE_INT32:
            return value->v32;
        case VALUE_INT64:
            // Keeps the low 32 bits, so 2^32 + 5 becomes 5, while a real of that size takes the
            // out-of-range path below.
            return static_cast<int32_t>(value->v64);
        default:
            return Number_TruncateToInt32(RealOf(value));
    }
}

// The unsigned 32-bit type needs this wider step: the real 4000000000 does not fit an int32_t, but
// passes through here intact and then keeps its low 32 bits.
int64_t Int64Of(const ScriptValue* value) {
    switch (value->Kind()) {
        case VALUE_INT32:
            return value->v32;
        case VALUE_INT64:
            return value->v64;
        default:
            return Number_TruncateToInt64(RealOf(value));
    }
}

// Bytes past sizeof(T) are left unset, so readers must go by length and not by the size of the
// array.
template <typename T>
void Put(BufferEncoded* out, T number) {
    static_assert(sizeof(T) <= sizeof(out->bytes));
    std::memcpy(out->bytes, &number, sizeof(T));  // the platform is little-endian
    out->length = static_cast<int32_t>(sizeof(T));
}

// Copied with memcpy because a value may start at an address that is not aligned for T.
template <typename T>
T Get(const uint8_t* bytes) {
    T number;
    std::memcpy(&number, bytes, sizeof(T));
    return number;
}

}  // namespace

// A result of 0 means the type has no fixed size, as for the text types, or is unknown. A size
// alone does not mean the type converts: 16-bit floats have one, yet encoding and decoding refuse
// them.
int32_t Buffer_TypeSize(int32_t type) {
    switch (type) {
        case eBuffer_U8:
        case eBuffer_S8:
        case eBuffer_Bool:
            return 1;
        case eBuffer_U16:
        case eBuffer_S16:
        case eBuffer_F16:
            return 2;
        case eBuffer_U32:
        case eBuffer_S32:
        case eBuffer_F32:
            return 4;
        case eBuffer_F64:
        case eBuffer_U64:
            return 8;
        default:
            return 0;
    }
}

bool Buffer_EncodeValue(int32_t type, const ScriptValue* value, BufferEncoded* out) {
    // data points into out itself, so a copied BufferEncoded would still refer to the first one's
    // bytes.
    out->data = out->bytes;
    out->length = 0;
    switch (type) {
        // Signed and unsigned share a case because only the low bits are stored: 300 becomes 44,
        // and -1 becomes 255 whichever type was asked for.
        case eBuffer_U8:
        case eBuffer_S8:
            Put(out, static_cast<uint8_t>(Int32Of(value)));
            return true;
        case eBuffer_U16:
        case eBuffer_S16:
            Put(out, static_cast<uint16_t>(Int32Of(value)));
            return true;
        case eBuffer_U32:
            Put(out, static_cast<uint32_t>(Int64Of(value)));  // so -1 stores FF FF FF FF
            return true;
        case eBuffer_S32:
            Put(out, Int32Of(value));
            return true;
        case eBuffer_F32:
            Put(out, Number_ToSingle(RealOf(value)));
            return true;
        case eBuffer_F64:
            Put(out, RealOf(value));
            return true;
        case eBuffer_Bool:
            Put(out, static_cast<uint8_t>(RealOf(value) > 0.5 ? 1 : 0));
            return true;
        case eBuffer_U64:
            Put(out, value->v64);
            return true;
        case eBuffer_String:
        case eBuffer_Text: {
            const char* text = ScriptValue_GetText(value);
            if (text == nullptr) return false;
            // "abc" gives 4 bytes as a string and 3 as text. Empty text still succeeds, with 1
            // byte or 0.
            size_t length = std::strlen(text) + (type == eBuffer_String ? 1 : 0);
            // Tested while still a size_t, since the narrowing to int32_t below could turn a huge
            // length into a small or negative one.
            if (length > static_cast<size_t>(kBufferMaxSize)) return false;
            // Borrowed from the value, so the bytes must be used before the value is changed or
            // freed.
            out->data = reinterpret_cast<const uint8_t*>(text);
            out->length = static_cast<int32_t>(length);
            return true;
        }
        default:
            return false;  // 16-bit floats and unknown types
    }
}

bool Buffer_DecodeValue(int32_t type, const uint8_t* bytes, ScriptValue* value) {
    double number = 0.0;
    switch (type) {
        case eBuffer_U8:
        case eBuffer_Bool:  // the byte as it is, not reduced to 0 or 1
            number = bytes[0];
            break;
        case eBuffer_S8:
            number = Get<int8_t>(bytes);
            break;
        case eBuffer_U16:
            number = Get<uint16_t>(bytes);
            break;
        case eBuffer_S16:
            number = Get<int16_t>(bytes);
            break;
        case eBuffer_U32:
            number = Get<uint32_t>(bytes);
            break;
        case eBuffer_S32:
            number = Get<int32_t>(bytes);
            break;
        case eBuffer_F32:
            number = Get<float>(bytes);
            break;
        case eBuffer_F64:
            number = Get<double>(bytes);
            break;
        case eBuffer_U64:
            // This marks the value as a real before its payload is replaced; the other way round,
            // the 0.0 would wipe out the bits just read.
            ScriptValue_SetReal(value, 0.0);
            value->v64 = Get<int64_t>(bytes);
            return true;
        default:
            ScriptValue_SetReal(value, 0.0);
            return false;
    }
    ScriptValue_SetReal(value, number);
    return true;
}

// The new string is complete before the old value is released, so text may point into the string
// that value holds now. The length must not be negative; 0 gives an empty string that still owns
// one byte.
void Buffer_SetStringFromBytes(ScriptValue* value, const uint8_t* text, int32_t length) {
    auto* record = new ScriptString;
    record->refCount = 1;
    record->length = length;
    record->text = static_cast<char*>(MEM_ALLOC(static_cast<size_t>(length) + 1));
    if (length > 0) std::memcpy(record->text, text, static_cast<size_t>(length));
    ScriptValue_Free(value);
    value->flags = 0;
    value->kind = VALUE_STRING;
    value->str = record;
}
