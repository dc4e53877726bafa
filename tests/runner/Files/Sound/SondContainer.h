#pragma once
// Test support: a game container laid out by hand with a SOND body, its
// entries and texts, then an AUDO body and its entries.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// A container laid out by hand: SOND body, its entries and texts, then the AUDO body and its entries.
class ContainerBytes {
public:
    struct Sound {
        std::string name;
        int32_t flags;
        int32_t group;
        int32_t audoIndex;
        float volume = 1.0f;
        std::string type = ".wav";  // also the file name's ending
    };

    // Byte offsets of the two bodies once built.
    uint32_t sondBody = 0, sondLength = 0, audoBody = 0, audoLength = 0;
    std::vector<uint8_t> bytes;

    // `entries`: an AUDO entry's bytes, or empty for a zero offset; `brokenSize` makes
    // entry i claim that many bytes instead of its own.
    void Build(const std::vector<Sound>& sounds, const std::vector<std::vector<uint8_t>>& entries,
               int32_t brokenEntry = -1, uint32_t brokenSize = 0) {
        bytes.assign(16, 0);  // a header stand-in: offset 0 means "none"
        sondBody = Here();
        U32(static_cast<uint32_t>(sounds.size()));
        const uint32_t table = Here();
        for (size_t i = 0; i < sounds.size(); ++i) U32(0);
        for (size_t i = 0; i < sounds.size(); ++i) {
            if (sounds[i].name.empty()) continue;  // an empty slot
            const uint32_t name = Text(sounds[i].name);
            const uint32_t file = Text(sounds[i].name + sounds[i].type);
            const uint32_t type = Text(sounds[i].type);
            Put(table + 4 * static_cast<uint32_t>(i), Here());
            U32(name);
            I32(sounds[i].flags);
            U32(type);
            U32(file);
            U32(0);
            F32(sounds[i].volume);
            F32(0.0f);
            I32(sounds[i].group);
            I32(sounds[i].audoIndex);
        }
        sondLength = Here() - sondBody;
        audoBody = Here();
        U32(static_cast<uint32_t>(entries.size()));
        const uint32_t audoTable = Here();
        for (size_t i = 0; i < entries.size(); ++i) U32(0);
        for (size_t i = 0; i < entries.size(); ++i) {
            if (entries[i].empty()) continue;
            Put(audoTable + 4 * static_cast<uint32_t>(i), Here());
            U32(static_cast<int32_t>(i) == brokenEntry ? brokenSize : static_cast<uint32_t>(entries[i].size()));
            bytes.insert(bytes.end(), entries[i].begin(), entries[i].end());
        }
        audoLength = Here() - audoBody;
    }

private:
    uint32_t Here() const { return static_cast<uint32_t>(bytes.size()); }
    void U32(uint32_t v) { for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(v >> (8 * i))); }
    void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
    void F32(float f) { uint32_t v; std::memcpy(&v, &f, 4); U32(v); }
    void Put(uint32_t at, uint32_t v) { std::memcpy(bytes.data() + at, &v, 4); }
    uint32_t Text(const std::string& t) {
        const uint32_t at = Here();
        bytes.insert(bytes.end(), t.begin(), t.end());
        bytes.push_back(0);
        return at;
    }
};
