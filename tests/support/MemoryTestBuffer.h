/*
 * Keeps saved values in a byte vector, so tests can save, damage and reload data without the real
 * buffers. Write and Read share one position, which moves past a value on success, so a test seeks
 * back to the start between saving and loading. The Put helpers lay out bytes in the form Read
 * takes, for a buffer built from a ready vector.
 */
#pragma once
// Test support: a small in-memory IBuffer for saving and loading values
// without the real buffers, and helpers to lay out saved data by hand.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Files/Buffer/IBuffer.h"
#include "Files/Code/Code_Value.h"
#include "Platform/MemoryManager.h"

// An in-memory buffer with alignment 1 for the data types saved values use:
// grows on writes unless given a fixed capacity. Records the peak of the
// memory manager's bytes in use seen by its reads.
class MemoryTestBuffer : public IBuffer {
public:
    // A fixed buffer starts as zero bytes with its full size set; a negative capacity leaves it
    // empty.
    explicit MemoryTestBuffer(int32_t fixedCapacity = -1) {
        if (fixedCapacity >= 0) {
            m_Type = eBuffer_Fixed;
            bytes.resize(static_cast<size_t>(fixedCapacity));
            m_Size = fixedCapacity;
        }
    }
    explicit MemoryTestBuffer(std::vector<uint8_t> data) : bytes(std::move(data)) {
        // The used size must be set too, because Read bounds texts by it.
        m_Size = m_UsedSize = static_cast<int32_t>(bytes.size());
    }

    int32_t Write(int32_t type, const ScriptValue* value) override {
        // The value is gathered here first, so an unsupported type or a lack of room leaves the
        // bytes and the position unchanged.
        std::vector<uint8_t> out;
        auto put = [&out](const void* p, size_t n) {
            const auto* b = static_cast<const uint8_t*>(p);
            out.insert(out.end(), b, b + n);
        };
        switch (type) {
            case eBuffer_S32: {
                auto i = static_cast<int32_t>(value->real);
                put(&i, 4);
                break;
            }
            case eBuffer_F64:
                put(&value->real, 8);
                break;
            case eBuffer_U64:
                put(&value->v64, 8);
                break;
            case eBuffer_String: {
                const char* text = ScriptValue_GetText(value);
                if (text == nullptr) return -1;
                // The terminating zero is stored too; Read steps over it.
                put(text, std::strlen(text) + 1);
                break;
            }
            default:
                return -1;
        }
        size_t end = static_cast<size_t>(m_Position) + out.size();
        // With capacity 6, an S32 ends at 4, then the text "hi" needs 3 more and ends at 7, so it
        // returns -2 and the position stays 4.
        if (end > bytes.size()) {
            if (m_Type != eBuffer_Grow) return -2;
            bytes.resize(end);
            m_Size = static_cast<int32_t>(end);
        }
        std::memcpy(bytes.data() + m_Position, out.data(), out.size());
        m_Position = static_cast<int32_t>(end);
        // Only rises, so overwriting earlier bytes after a Seek does not shorten what Written
        // returns.
        m_UsedSize = std::max(m_UsedSize, m_Position);
        return 0;
    }

    int32_t Read(int32_t type, ScriptValue* value) override {
        // Sampled before this read makes its value, so it shows what earlier reads left in use.
        peakBytesInUse = std::max(peakBytesInUse, MemoryManager_BytesInUse());
        // Gives the value a defined content for the failing paths; running out of data then
        // replaces the 0 with -3.
        ScriptValue_SetReal(value, 0.0);
        if (m_Position >= m_Size) {
            value->real = -3;
            return -1;
        }
        const uint8_t* at = bytes.data() + m_Position;
        if (type == eBuffer_String) {
            // Keeps the scan for the end of the text inside the used bytes; at or past their end
            // the limit is 0 and the text is empty.
            int32_t limit = std::max(m_UsedSize - m_Position, 0);
            int32_t n = Text_BoundedLength(reinterpret_cast<const char*>(at), limit);
            ScriptValue_SetString(value, std::string(reinterpret_cast<const char*>(at), static_cast<size_t>(n)).c_str());
            // Skips the terminator as well. If a text lacks one, the position can land one past
            // the end, and the next Read fails its position check.
            m_Position += n + 1;
            return 0;
        }
        int32_t size = type == eBuffer_S32 ? 4 : (type == eBuffer_F64 || type == eBuffer_U64) ? 8 : 0;
        if (size == 0) return -1;
        // Catches a number cut off by the end: an F64 at 0 in 6 bytes needs 8, so it fails and the
        // position stays.
        if (m_Position + size > m_Size) {
            value->real = -3;
            return -1;
        }
        if (type == eBuffer_S32) {
            int32_t i;
            std::memcpy(&i, at, 4);
            value->real = i;
        } else {
            std::memcpy(&value->v64, at, 8);  // f64 and u64 both keep the 8 bytes
        }
        m_Position += size;
        return 0;
    }

    int32_t Seek(int32_t base, int32_t offset) override {
        // Other bases leave the position alone. There is no upper limit: past the end Read fails,
        // while a growing Write fills the gap with zeros.
        if (base == eBuffer_SeekStart) m_Position = std::max(offset, 0);
        return m_Position;
    }

    // Stops at the used size, so the untouched tail of a fixed buffer is left out.
    std::vector<uint8_t> Written() const { return {bytes.begin(), bytes.begin() + m_UsedSize}; }

    std::vector<uint8_t> bytes;
    int32_t peakBytesInUse = 0;
};

// Raw pieces of saved data, for building damaged input by hand.
inline void PutS32(std::vector<uint8_t>& out, int32_t v) {
    // Copies the machine's own byte order, as Write and Read do with memcpy.
    const auto* b = reinterpret_cast<const uint8_t*>(&v);
    out.insert(out.end(), b, b + 4);
}
inline void PutF64(std::vector<uint8_t>& out, double v) {
    const auto* b = reinterpret_cast<const uint8_t*>(&v);
    out.insert(out.end(), b, b + 8);
}
inline void PutText(std::vector<uint8_t>& out, const char* text) { out.insert(out.end(), text, text + std::strlen(text) + 1); }
