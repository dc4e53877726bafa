#pragma once
// The data-type table: what bytes a value becomes for each buffer data type,
// and what the bytes read back as. All multi-byte values are little-endian.

#include <cstdint>

#include "Files/Code/Code_Value.h"

struct BufferEncoded {
    uint8_t bytes[8];     // the number types are built here
    const uint8_t* data;  // bytes, or the value's text for the text types
    int32_t length;       // bytes to store
};

// Converts the value for writing as the data type. False for type 7, an
// unknown type, or a text type (11, 13) whose value has no text. Type 11
// includes the terminating 0 byte, type 13 does not. Type 12 stores the
// value's 8 payload bytes as they are.
bool Buffer_EncodeValue(int32_t type, const ScriptValue* value, BufferEncoded* out);

// value becomes what Buffer_TypeSize(type) bytes read as: a real for the
// number types 1..10 (type 10 gives the byte as it is), the 8 bytes as the
// payload of a real for type 12. False (value the real 0) for type 7, the
// text types and unknown types.
bool Buffer_DecodeValue(int32_t type, const uint8_t* bytes, ScriptValue* value);

// value becomes a new string of the length bytes at text (no terminator needed).
void Buffer_SetStringFromBytes(ScriptValue* value, const uint8_t* text, int32_t length);
