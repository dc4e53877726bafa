#pragma once
// Test support: FONT chunks laid out in a synthetic container and read with
// the runner's reader. The fake font has fixed advances: every character
// from ' ' to '~' is 10 pixels wide and 12 high, except 'i' (5 wide) and
// 'W' (20 wide); glyph rectangles sit side by side in one row of the page.

#include <cstring>
#include <string>
#include <vector>

#include "../Runner/ChunkLoad.h"
#include "../Runner/ContainerBuilder.h"
#include "Files/Font/Font_Main.h"

struct FakeGlyph {
    uint16_t code;
    int16_t x, y, width, height, advance, offset;
};

struct FakeFont {
    std::string name = "fnt_fake";
    std::string family = "Fake Sans";
    int32_t size = 12;
    bool bold = false, italic = true;
    uint32_t packed = 32 | (1u << 16) | (4u << 24);  // first 32, character set 1, antialias 3
    int32_t last = 126;
    bool present = true;              // false: an empty slot
    int16_t pageSlot = -1;            // >= 0: a page entry naming this texture slot
    std::vector<FakeGlyph> glyphs;
};

// Advance of a character of the fixed-advance font.
inline int16_t FakeAdvance(uint16_t c) { return c == 'i' ? 5 : c == 'W' ? 20 : 10; }

inline FakeFont FixedAdvanceFont() {
    FakeFont f;
    int16_t x = 0;
    for (uint16_t c = 32; c <= 126; ++c) {
        const int16_t a = FakeAdvance(c);
        f.glyphs.push_back(FakeGlyph{c, x, 0, a, 12, a, 0});
        x = static_cast<int16_t>(x + a);
    }
    return f;
}

inline void AddF32(ContainerBuilder& b, float v) { b.Bytes(&v, 4); }

// A container holding one FONT chunk with the fonts and, unless told not
// to, the 256-entry code table (0-127 themselves, 128-255 '?').
inline std::vector<uint8_t> FontContainer(const std::vector<FakeFont>& fonts, bool codeTable = true) {
    ContainerBuilder b;
    b.Begin("FONT").U32(static_cast<uint32_t>(fonts.size()));
    for (size_t i = 0; i < fonts.size(); ++i) {
        if (fonts[i].present) b.Ref("font" + std::to_string(i));
        else b.U32(0);
    }
    for (size_t i = 0; i < fonts.size(); ++i) {
        const FakeFont& f = fonts[i];
        if (!f.present) continue;
        const std::string l = "font" + std::to_string(i);
        b.Align(4).Label(l).Ref(l + "n").Ref(l + "f").I32(f.size).U32(f.bold).U32(f.italic).U32(f.packed).I32(f.last);
        if (f.pageSlot >= 0) b.Ref(l + "tpe");
        else b.U32(0);
        AddF32(b, 1.0f);
        AddF32(b, 1.0f);
        b.U32(static_cast<uint32_t>(f.glyphs.size()));
        for (size_t k = 0; k < f.glyphs.size(); ++k) b.Ref(l + "g" + std::to_string(k));
        for (size_t k = 0; k < f.glyphs.size(); ++k) {
            const FakeGlyph& g = f.glyphs[k];
            b.Align(2).Label(l + "g" + std::to_string(k)).I16(static_cast<int16_t>(g.code)).I16(g.x).I16(g.y);
            b.I16(g.width).I16(g.height).I16(g.advance).I16(g.offset).I16(0);
        }
        b.Text(l + "n", f.name).Text(l + "f", f.family);
        if (f.pageSlot >= 0) {
            // A 1024 x 64 page rectangle at (0, 0), untrimmed, on the given slot.
            b.Align(2).Label(l + "tpe");
            for (int16_t v : {0, 0, 1024, 64, 0, 0, 1024, 64, 1024, 64}) b.I16(v);
            b.I16(f.pageSlot);
        }
    }
    if (codeTable) {
        b.Align(4);
        for (int c = 0; c < 256; ++c) b.I16(static_cast<int16_t>(c < 128 ? c : '?'));
    }
    b.End();
    return b.Finish();
}

// Loads the container's FONT chunk; the bytes must outlive the fonts.
inline bool LoadFonts(std::vector<uint8_t>& bytes) { return LoadChunk(bytes, "FONT", Font_LoadChunk); }
