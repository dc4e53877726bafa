/*
 * Records chunks as lists of items and turns them into the container's bytes. Each writing call
 * appends to the last chunk begun, so the order of calls is the order of the bytes. Offsets are
 * unknown while recording, hence references carry label names until Finish has measured
 * everything. Texts share one table for the whole container, and StringTableBody must run after
 * the last new text was referenced. Finish's two passes have to agree on the size of each kind of
 * item, or the offsets would point beside their targets.
 */
#include "ContainerWriter/Writer_Layout.h"

#include <cstring>

namespace {

// Lowest byte first on any host: 0x01020304 is stored as 04 03 02 01.
void PutU32(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}

}  // namespace

void ContainerLayout::BeginChunk(const char* tag) {
    m_chunks.emplace_back();
    uint32_t value = 0;
    // The first character goes into the lowest byte, so PutU32 later writes the tag in reading
    // order: "GEN8" becomes 0x384E4547. The tag must have at least four characters.
    for (int i = 0; i < 4; ++i) value |= static_cast<uint32_t>(static_cast<uint8_t>(tag[i])) << (8 * i);
    m_chunks.back().tag = value;
}

// The chunk stays the current one until the next BeginChunk; the padding is part of its body and
// counts towards its length.
void ContainerLayout::EndChunk(bool padToFour) {
    if (padToFour) Align(4);
}

// The reference holds until the next item is added, which may move the vector's storage.
ContainerLayout::Item& ContainerLayout::Push(Kind kind) {
    if (m_chunks.empty()) BeginChunk("????");  // Finish reports data outside a chunk as an unknown tag
    std::vector<Item>& items = m_chunks.back().items;
    items.push_back(Item{kind, {}, {}, 0, 0});
    return items.back();
}

void ContainerLayout::Data(const void* bytes, size_t size) {
    // Consecutive writes grow one Data item; a label, reference or alignment in between starts a
    // new one, which keeps their places in the byte order.
    if (m_chunks.empty() || m_chunks.back().items.empty() || m_chunks.back().items.back().kind != Kind::Data)
        Push(Kind::Data);
    std::vector<uint8_t>& data = m_chunks.back().items.back().data;
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    data.insert(data.end(), p, p + size);
}

void ContainerLayout::U16(uint16_t v) {
    const uint8_t b[2] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)};
    Data(b, 2);
}

void ContainerLayout::U32(uint32_t v) {
    uint8_t b[4];
    PutU32(b, v);
    Data(b, 4);
}

void ContainerLayout::F32(float v) {
    uint32_t bits;
    // Copies the bit pattern: 1.0 is written as 0x3F800000.
    std::memcpy(&bits, &v, 4);
    U32(bits);
}

void ContainerLayout::U64(uint64_t v) {
    // Low half first, which makes all eight bytes little-endian.
    U32(static_cast<uint32_t>(v));
    U32(static_cast<uint32_t>(v >> 32));
}

void ContainerLayout::Ref(const std::string& label) {
    // 0 cannot be mistaken for a real target, since the first chunk's body starts at offset 16.
    if (label.empty()) {
        U32(0);
        return;
    }
    Push(Kind::Ref).label = label;
}

// Numbers texts in order of first use and gives equal texts the same label, so each is stored once
// however often it is referenced.
std::string ContainerLayout::StringLabel(const std::string& text) {
    auto found = m_stringIds.find(text);
    if (found == m_stringIds.end()) {
        // These calls return no status, so the first text that comes too late is remembered here
        // and Finish fails with it. A text already in the table may still be referenced.
        if (m_stringsPlaced && m_lateString.empty()) m_lateString = text;
        found = m_stringIds.emplace(text, m_strings.size()).first;
        m_strings.push_back(text);
    }
    return "$text" + std::to_string(found->second);
}

void ContainerLayout::Text(const std::string& text) { Ref(StringLabel(text)); }

uint32_t ContainerLayout::StringIndex(const std::string& text) {
    // Interns the text first, so the lookup below cannot fail.
    StringLabel(text);
    return static_cast<uint32_t>(m_stringIds.at(text));
}

// Text would intern an empty entry and point to it; this writes the offset 0 instead.
void ContainerLayout::OptionalText(const std::string& text) {
    if (text.empty()) U32(0);
    else Text(text);
}

void ContainerLayout::Label(const std::string& label) { Push(Kind::Label).label = label; }

void ContainerLayout::Align(uint32_t n) { Push(Kind::Align).align = n; }

void ContainerLayout::StringTableBody() {
    m_stringsPlaced = true;
    U32(static_cast<uint32_t>(m_strings.size()));
    // Refers forward to labels defined in the loop below; Finish resolves them, so the order does
    // not matter.
    for (size_t i = 0; i < m_strings.size(); ++i) Ref("$entry" + std::to_string(i));
    // An entry has two labels: $entry at its length, for the table above, and $text at its first
    // character, for Text. "abc" takes 4 + 3 + 1 = 8 bytes, and the length of 3 leaves out the
    // NUL.
    for (size_t i = 0; i < m_strings.size(); ++i) {
        Align(4);
        Label("$entry" + std::to_string(i));
        U32(static_cast<uint32_t>(m_strings[i].size()));
        Label("$text" + std::to_string(i));
        Data(m_strings[i].data(), m_strings[i].size());
        U8(0);
    }
}

bool ContainerLayout::Finish(std::vector<uint8_t>* out, std::string* error) {
    if (!m_lateString.empty()) {
        *error = "the text \"" + m_lateString + "\" was referenced after the string table was laid out";
        return false;
    }
    // Pass one: offsets of every label, padding of every alignment, chunk lengths.
    m_labels.clear();
    // Starts behind "FORM" and the total length; each chunk then adds 8 bytes for its own tag and
    // length.
    uint64_t position = 8;
    for (Chunk& chunk : m_chunks) {
        position += 8;
        for (Item& item : chunk.items) {
            switch (item.kind) {
                case Kind::Data: position += item.data.size(); break;
                case Kind::Ref: position += 4; break;
                case Kind::Label:
                    // A label takes no bytes and gets the offset of whatever follows it. A failed
                    // emplace means the name is already taken.
                    if (!m_labels.emplace(item.label, static_cast<uint32_t>(position)).second) {
                        *error = "the record " + item.label + " was laid out twice";
                        return false;
                    }
                    break;
                case Kind::Align:
                    // At position 13 with n = 4 the padding is (4 - 1) % 4 = 3; at 16 the outer %
                    // turns 4 into 0. An n of 0 or 1 skips the division.
                    item.padding = item.align > 1 ? (item.align - position % item.align) % item.align : 0;
                    position += item.padding;
                    break;
            }
        }
        // Offsets and lengths are stored in 32 bits, so a larger container could not be described.
        if (position > UINT32_MAX) {
            *error = "the container grows past 4 GiB";
            return false;
        }
    }

    // Pass two: the bytes, every reference resolved.
    out->assign(position, 0);
    std::memcpy(out->data(), "FORM", 4);
    // The length leaves out the 8 bytes of this header.
    PutU32(out->data() + 4, static_cast<uint32_t>(position - 8));
    uint64_t at = 8;
    for (const Chunk& chunk : m_chunks) {
        const uint64_t header = at;
        at += 8;
        for (const Item& item : chunk.items) {
            switch (item.kind) {
                case Kind::Data:
                    // An empty vector may have a null data pointer, which memcpy must not be
                    // given.
                    if (!item.data.empty()) std::memcpy(out->data() + at, item.data.data(), item.data.size());
                    at += item.data.size();
                    break;
                case Kind::Ref: {
                    const auto found = m_labels.find(item.label);
                    if (found == m_labels.end()) {
                        *error = "a reference to " + item.label + ", which was never laid out";
                        return false;
                    }
                    PutU32(out->data() + at, found->second);
                    at += 4;
                    break;
                }
                case Kind::Label: break;
                // The bytes are zero already from the assign, so padding just moves the position.
                case Kind::Align: at += item.padding; break;
            }
        }
        // The header is filled in last, when the distance from it gives the body's length.
        PutU32(out->data() + header, chunk.tag);
        PutU32(out->data() + header + 4, static_cast<uint32_t>(at - header - 8));
    }
    return true;
}

// Holds what Finish measured; before it has run the map is empty and the answer is 0.
uint32_t ContainerLayout::LabelOffset(const std::string& label) const {
    const auto found = m_labels.find(label);
    return found == m_labels.end() ? 0 : found->second;
}
