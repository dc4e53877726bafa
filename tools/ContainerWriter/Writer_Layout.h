#pragma once
// The container's bytes, laid out in two passes.
//
// Chunks are described first as a list of items: plain data, references to
// labels (a u32 container offset, resolved later), label definitions and
// alignment requests (to a multiple of the container offset). Texts are
// interned and referenced the same way; the string table chunk places them.
// Finish lays every item out (pass one: every label gets its offset, every
// alignment its padding), then emits the bytes with the resolved offsets
// (pass two). A reference to a label that was never defined fails the build.

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

class ContainerLayout {
public:
    void BeginChunk(const char* tag);
    // Pads the body to a multiple of 4 bytes unless told not to (a body whose
    // last bytes have a meaning of their own, such as the font code table).
    void EndChunk(bool padToFour = true);

    void U8(uint8_t v) { Data(&v, 1); }
    void U16(uint16_t v);
    void I16(int16_t v) { U16(static_cast<uint16_t>(v)); }
    void U32(uint32_t v);
    void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
    void Bool(bool v) { U32(v ? 1 : 0); }
    void F32(float v);
    void U64(uint64_t v);
    void Data(const void* bytes, size_t size);

    // A u32 container offset of a label; an empty label writes 0 (none).
    void Ref(const std::string& label);
    // A u32 container offset of the first character of an interned text.
    void Text(const std::string& text);
    // The string table index of an interned text (interned now when new).
    uint32_t StringIndex(const std::string& text);
    // A u32 offset of a text, or 0 when the text is empty.
    void OptionalText(const std::string& text);
    void Label(const std::string& label);
    // Pads with zeros until the container offset is a multiple of n.
    void Align(uint32_t n);

    // The string table chunk's body: count, entry offsets, then each entry
    // {u32 byte length, text, NUL}. Texts referenced later are an error.
    void StringTableBody();

    // Both passes; the finished container ("FORM", length, chunks).
    bool Finish(std::vector<uint8_t>* out, std::string* error);

    // After Finish: the container offset of a label (0 when unknown).
    uint32_t LabelOffset(const std::string& label) const;

private:
    enum class Kind { Data, Ref, Label, Align };
    struct Item {
        Kind kind;
        std::vector<uint8_t> data;
        std::string label;
        uint32_t align = 0;
        uint64_t padding = 0;  // pass one's result for Align
    };
    struct Chunk {
        uint32_t tag = 0;
        std::vector<Item> items;
    };

    Item& Push(Kind kind);
    std::string StringLabel(const std::string& text);

    std::vector<Chunk> m_chunks;
    std::unordered_map<std::string, size_t> m_stringIds;
    std::vector<std::string> m_strings;
    bool m_stringsPlaced = false;
    std::string m_lateString;
    std::map<std::string, uint32_t> m_labels;
};
