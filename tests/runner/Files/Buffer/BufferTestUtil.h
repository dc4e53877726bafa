#pragma once
// Small helpers for the buffer tests: owned values and byte views.

#include <cstdint>
#include <string>
#include <vector>

#include "Files/Buffer/IBuffer.h"
#include "Files/Code/Code_Value.h"

// A script value released when it goes out of scope.
class OwnedValue {
public:
    OwnedValue() : v(ScriptValue_Undefined()) {}
    explicit OwnedValue(double d) : v(ScriptValue_Real(d)) {}
    explicit OwnedValue(const char* text) : v(ScriptValue_Undefined()) { ScriptValue_SetString(&v, text); }
    ~OwnedValue() { ScriptValue_Free(&v); }
    OwnedValue(const OwnedValue&) = delete;
    OwnedValue& operator=(const OwnedValue&) = delete;

    ScriptValue* p() { return &v; }
    std::string Text() const {
        const char* t = ScriptValue_GetText(&v);
        return t != nullptr ? t : "<no text>";
    }

    ScriptValue v;
};

using Bytes = std::vector<uint8_t>;

// The buffer's bytes [from, from + n); n < 0: to the end.
inline Bytes BufferBytes(const IBuffer& buffer, int32_t from = 0, int32_t n = -1) {
    if (n < 0) n = buffer.m_Size - from;
    return Bytes(buffer.m_pData + from, buffer.m_pData + from + n);
}

inline void SetBytes(IBuffer& buffer, const Bytes& bytes, int32_t at = 0) {
    for (size_t i = 0; i < bytes.size(); ++i) buffer.m_pData[at + static_cast<int32_t>(i)] = bytes[i];
}
