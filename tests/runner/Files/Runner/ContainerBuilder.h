#pragma once
// Lays out synthetic game containers for the loader's tests: "FORM", the
// length word, then chunks. Offsets may name labels placed anywhere in the
// container (before or after the reference); Finish() patches them and the
// FORM length.

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Files/Runner/GameData_LinkRecord.h"

class ContainerBuilder {
public:
    ContainerBuilder() { Raw("FORM").U32(0); }

    // --- chunks ---
    ContainerBuilder& Begin(const char* tag) {
        Raw(tag);
        m_lengthAt = m_bytes.size();
        return U32(0);
    }
    ContainerBuilder& End() {
        PatchU32(m_lengthAt, static_cast<uint32_t>(m_bytes.size() - m_lengthAt - 4));
        return *this;
    }
    ContainerBuilder& Empty(const char* tag) { return Begin(tag).End(); }

    // --- body content ---
    ContainerBuilder& Raw(const char* text) { return Bytes(text, strlen(text)); }
    ContainerBuilder& Bytes(const void* data, size_t size) {
        const auto* p = static_cast<const uint8_t*>(data);
        m_bytes.insert(m_bytes.end(), p, p + size);
        return *this;
    }
    ContainerBuilder& U8(uint8_t v) { return Bytes(&v, 1); }
    ContainerBuilder& I16(int16_t v) { return Bytes(&v, 2); }
    ContainerBuilder& U32(uint32_t v) { return Bytes(&v, 4); }
    ContainerBuilder& I32(int32_t v) { return Bytes(&v, 4); }
    ContainerBuilder& U64(uint64_t v) { return Bytes(&v, 8); }
    ContainerBuilder& Zeros(size_t n) {
        m_bytes.insert(m_bytes.end(), n, 0);
        return *this;
    }
    ContainerBuilder& Align(size_t n) {
        while (m_bytes.size() % n != 0) m_bytes.push_back(0);
        return *this;
    }
    // Marks the current offset.
    ContainerBuilder& Label(const std::string& name) {
        m_labels[name] = static_cast<uint32_t>(m_bytes.size());
        return *this;
    }
    // A NUL-terminated text whose first character gets the label.
    ContainerBuilder& Text(const std::string& name, const std::string& text) {
        Label(name);
        Bytes(text.c_str(), text.size() + 1);
        return *this;
    }
    // A u32 reference to a label, patched by Finish().
    ContainerBuilder& Ref(const std::string& name) {
        m_fixups.emplace_back(m_bytes.size(), name);
        return U32(0xDEADBEEF);
    }

    size_t Size() const { return m_bytes.size(); }
    uint32_t Offset(const std::string& name) const { return m_labels.at(name); }

    std::vector<uint8_t> Finish() {
        for (const auto& [at, name] : m_fixups) PatchU32(at, m_labels.at(name));
        PatchU32(4, static_cast<uint32_t>(m_bytes.size() - 8));
        return m_bytes;
    }

private:
    void PatchU32(size_t at, uint32_t v) { memcpy(&m_bytes[at], &v, 4); }

    std::vector<uint8_t> m_bytes;
    size_t m_lengthAt = 0;
    std::map<std::string, uint32_t> m_labels;
    std::vector<std::pair<size_t, std::string>> m_fixups;
};

// A header body of a given version with this game's field values; the names
// are references to labels "config", "project" and "display" (0 when the label is empty).
struct HeaderFields {
    uint8_t debugByte = 1;
    uint8_t version = 15;
    const char* config = "config";
    const char* project = "project";
    const char* display = "display";
    int32_t gameId = 0x14CD01CE;
    uint32_t lastInstance = 100060;
    uint32_t lastTile = 10000004;
    int32_t width = 1024;
    int32_t height = 600;
    uint32_t flags = 0x8B5;
    uint64_t options = 0x4FFD2F20;
    uint32_t steamId = 0;
    std::vector<int32_t> roomOrder = {0, 1, 2};
};

inline void AddNameRef(ContainerBuilder& b, const char* label) {
    if (label == nullptr || label[0] == '\0') b.U32(0);
    else b.Ref(label);
}

// The header chunk. Versions 8 and up place the room order right after their
// last field; below 8 the count is the word at +36 and the list begins at +40
// (over the project name and the version words).
inline ContainerBuilder& AddHeader(ContainerBuilder& b, const HeaderFields& h, const char* tag = "GEN8") {
    const int v = h.version;
    b.Begin(tag).U8(h.debugByte).U8(h.version).U8(0).U8(0);
    AddNameRef(b, h.project);  // +4 file name
    AddNameRef(b, h.config);   // +8
    b.U32(h.lastInstance).U32(h.lastTile).I32(h.gameId);
    b.U32(0).U32(0).U32(0);  // +24 .. +35
    if (v < 8) b.U32(static_cast<uint32_t>(h.roomOrder.size()));
    else b.U32(0);
    AddNameRef(b, h.project);  // +40
    b.U32(1).U32(0).U32(0).U32(1757);  // +44 .. +59
    if (v >= 8) {
        b.I32(h.width).I32(h.height).U32(h.flags).U32(0).Zeros(16).U32(0).U32(0);  // +60 .. +99
        if (v >= 10) AddNameRef(b, h.display);
        if (v >= 11) b.U64(0);
        if (v >= 12) b.U64(h.options);
        if (v >= 13) b.U32(h.steamId);
        if (v >= 14) b.U32(6502);
        b.U32(static_cast<uint32_t>(h.roomOrder.size()));
        for (int32_t room : h.roomOrder) b.I32(room);
    }
    return b.End();
}

// An OPTN chunk in the new form.
struct OptionFields {
    uint32_t version = 2;
    uint64_t bits = 0x00CC7A15;
    uint32_t colour = 0;
    std::vector<std::pair<std::string, std::string>> constants;  // labels of name and value texts
};

inline ContainerBuilder& AddOptions(ContainerBuilder& b, const OptionFields& o) {
    b.Begin("OPTN").U32(0x80000000u).U32(o.version).U64(o.bits).I32(-1).U32(o.colour);
    b.U32(0).U32(0).U32(0).U32(0x80000000u).U32(0).U32(0).U32(0).U32(0).U32(255);  // +24 .. +59
    b.U32(static_cast<uint32_t>(o.constants.size()));
    for (const auto& [name, value] : o.constants) b.Ref(name).Ref(value);
    return b.End();
}

// A chunk of n record offsets, each to a label.
inline ContainerBuilder& AddTable(ContainerBuilder& b, const char* tag, const std::vector<std::string>& labels) {
    b.Begin(tag).U32(static_cast<uint32_t>(labels.size()));
    for (const std::string& label : labels) {
        if (label.empty()) b.U32(0);
        else b.Ref(label);
    }
    return b.End();
}

// The strings a header names, in a STRG chunk: {u32 length, text, NUL} per entry.
inline ContainerBuilder& AddStrings(ContainerBuilder& b,
                                    const std::vector<std::pair<std::string, std::string>>& texts) {
    b.Begin("STRG").U32(static_cast<uint32_t>(texts.size()));
    for (const auto& entry : texts) b.Ref("len_" + entry.first);
    for (const auto& [label, text] : texts) {
        b.Label("len_" + label).U32(static_cast<uint32_t>(text.size()));
        b.Text(label, text);
    }
    return b.End();
}

inline std::vector<std::pair<std::string, std::string>> HeaderStrings() {
    return {{"config", "Default"}, {"project", "Tessarin_demo"}, {"display", "Tessarin"}};
}

// A container the test builds, handed to the runner's start-up as the one
// linked into the executable: fill EmbeddedContainer(), then
// GameData_SetLinkRecordProvider(ProvideEmbeddedContainer).
inline std::vector<uint8_t>& EmbeddedContainer() {
    static std::vector<uint8_t> container;
    return container;
}

inline GameLinkRecord* ProvideEmbeddedContainer(GameLinkRecord* record) {
    record->container = EmbeddedContainer().data();
    record->containerSize = static_cast<uint32_t>(EmbeddedContainer().size());
    return record;
}
