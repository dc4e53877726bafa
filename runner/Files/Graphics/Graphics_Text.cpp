#include "Files/Graphics/Graphics_Text.h"

#include <cmath>

#include "Files/Font/Font_Class.h"
#include "Files/Font/Font_Main.h"
#include "Files/Function/Function_Utf8.h"
#include "Files/Graphics/Draw_Colour.h"

namespace {

constexpr uint16_t kCR = 13;
constexpr uint16_t kLF = 10;
constexpr uint16_t kSpace = 32;
constexpr float kPiSingle = 3.1415927f;

int32_t s_font = -1;
int32_t s_halign = 0;
int32_t s_valign = 0;

int32_t Aligned(int32_t value) { return value == 1 || value == 2 ? value : 0; }

// Lines without wrapping: CR and LF break; a CR LF or LF CR pair is one break.
void SplitUnwrapped(TStringList* list, int32_t count) {
    std::vector<uint16_t>& b = list->buffer;
    int32_t start = 0;
    uint16_t previousBreak = 0;  // the unit that ended the line before, 0 after a pair or at the start
    while (start < count) {
        int32_t i = start;
        while (i < count && b[static_cast<size_t>(i)] != kCR && b[static_cast<size_t>(i)] != kLF) ++i;
        const uint16_t unit = i < count ? b[static_cast<size_t>(i)] : uint16_t{0};
        if (i == start && unit != 0 && previousBreak != 0 && unit != previousBreak) {
            start = i + 1;
            previousBreak = 0;
            continue;
        }
        b[static_cast<size_t>(i)] = 0;
        list->Append(start);
        previousBreak = unit;
        start = i + 1;
    }
}

// Lines wrapped at `width`: CR breaks; spaces are break points; a word
// longer than the width is split by inserting a space where it overflows.
// A line always takes at least one character, so a width narrower than a
// character still lays the whole text out (one character per line).
void SplitWrapped(TStringList* list, int32_t count, int32_t width, const CFontPF* font) {
    std::vector<uint16_t>& b = list->buffer;
    auto at = [&b](int32_t i) { return b[static_cast<size_t>(i)]; };
    int32_t start = 0;
    while (start < count) {
        int32_t i = start;
        while (i < count && at(i) == kSpace) ++i;
        const int32_t first = i;
        int32_t sum = 0;
        while (i < count && at(i) != kCR && sum < width) {
            sum += font != nullptr ? font->GlyphAdvance(at(i)) : 0;
            ++i;
        }
        if (sum > width) --i;
        if (i < count && at(i) == kCR) {
            b[static_cast<size_t>(i)] = 0;
            list->Append(start);
            start = i + 1;
            continue;
        }
        if (i == first && first < count) i = first + 1;  // not one character fits: it takes a line of its own
        int32_t cut = i;
        if (i < count && at(i) != kSpace) {
            int32_t j = i - 1;
            while (j > start && at(j) != kSpace) --j;
            if (j > start) {
                cut = j;
            } else {
                b.insert(b.begin() + i, kSpace);
                ++count;
            }
        }
        int32_t end = cut;
        while (end > start && at(end - 1) == kSpace) --end;
        if (end > start) {
            b[static_cast<size_t>(end)] = 0;
            list->Append(start);
        }
        start = cut + 1;
    }
}

// The line height and the separation a value below 0 stands for.
int32_t Separation(const CFontPF* font, int32_t separation) {
    return separation < 0 ? font->LineHeight() : separation;
}

// The offset of a line's start for the horizontal alignment.
float LineOffset(int32_t textWidth) {
    if (s_halign == 1) return static_cast<float>(textWidth / -2);
    if (s_halign == 2) return static_cast<float>(-textWidth);
    return 0.0f;
}

// A text laid out for drawing with the layout font.
struct Layout {
    CFontPF* font = nullptr;
    TStringList lines;
    int32_t sep = 0;  // the separation in use
    int32_t n = 0;    // the line count
};

bool LayOut(const char* text, int32_t separation, int32_t width, Layout* out) {
    out->font = Text_LayoutFont();
    if (text == nullptr || out->font == nullptr) return false;
    Text_SplitLines(text, width, &out->lines, out->font);
    out->sep = Separation(out->font, separation);
    out->n = out->lines.Count();
    return true;
}

// The plain and four-colour drawers share the layout, the vertical alignment and the line walk.
template <typename DrawLine>
void DrawLines(float x, float y, const char* text, int32_t separation, int32_t width, DrawLine draw) {
    Layout l;
    if (!LayOut(text, separation, width, &l)) return;
    CFontPF* font = l.font;
    const TStringList& lines = l.lines;
    const int32_t sep = l.sep, n = l.n;
    if (s_valign == 1) y -= static_cast<float>(sep * n / 2);
    else if (s_valign == 2) y -= static_cast<float>(sep * n);
    for (int32_t k = 0; k < n; ++k) {
        const uint16_t* line = lines.Line(k);
        if (line[0] != 0) draw(font, x + LineOffset(font->TextWidth(line)), y, line);
        y += static_cast<float>(sep);
    }
}

template <typename DrawLine>
void DrawLinesTransformed(float x, float y, const char* text, int32_t separation, int32_t width, float xscale,
                          float yscale, float angle, DrawLine draw) {
    Layout l;
    if (!LayOut(text, separation, width, &l)) return;
    CFontPF* font = l.font;
    const TStringList& lines = l.lines;
    const int32_t sep = l.sep, n = l.n;
    const float r = angle * kPiSingle / 180.0f;
    const float s = std::sin(r), c = std::cos(r);
    const float dx = s * yscale * static_cast<float>(sep);
    const float dy = c * yscale * static_cast<float>(sep);
    if (s_valign == 1) {
        x -= static_cast<float>(n) * dx * 0.5f;
        y -= static_cast<float>(n) * dy * 0.5f;
    } else if (s_valign == 2) {
        x -= static_cast<float>(n) * dx;
        y -= static_cast<float>(n) * dy;
    }
    for (int32_t k = 0; k < n; ++k) {
        const uint16_t* line = lines.Line(k);
        if (line[0] != 0) {
            float d = 0.0f;
            if (s_halign == 1) d = -(static_cast<float>(font->TextWidth(line)) * xscale * 0.5f);
            else if (s_halign == 2) d = -(static_cast<float>(font->TextWidth(line)) * xscale);
            draw(font, x + d * c, y - d * s, line);
        }
        x += dx;
        y += dy;
    }
}

}  // namespace

void Text_SetFont(int32_t index) {
    s_font = Font_Exists(index) ? index : -1;
    if (s_font < 0) Font_CreateDebugFont();
}

int32_t Text_GetFont() { return s_font; }
void Text_SetHAlign(int32_t value) { s_halign = Aligned(value); }
void Text_SetVAlign(int32_t value) { s_valign = Aligned(value); }
int32_t Text_GetHAlign() { return s_halign; }
int32_t Text_GetVAlign() { return s_valign; }

void Text_ResetState() {
    s_font = -1;
    s_halign = s_valign = 0;
    Draw_SetAlpha(1.0f);
    Draw_SetColour(0);
}

void Text_Shutdown() {
    Font_DestroyDebugFont();
    Text_ResetState();
}

CFontPF* Text_LayoutFont() { return Font_Exists(s_font) ? Font_Get(s_font) : Font_CreateDebugFont(); }

int32_t Text_ConvertHashNewlines(std::string* text) {
    // Written into a new text: a sequence cut short by the end decodes from
    // fewer bytes than its code point takes again, so converting in place
    // could write past what was read (and past the end).
    std::string out;
    out.reserve(text->size() + 3);
    const char* read = text->c_str();
    int32_t count = 0;
    uint16_t previous = 0;
    bool firstCode = true;
    while (*read != '\0') {
        const uint16_t code = Utf8_Decode(&read);
        if (code == '#' && !firstCode && previous == '\\') {
            out.back() = '#';  // the '\' just written, one byte
        } else {
            char bytes[3];
            char* write = bytes;
            Utf8_Encode(&write, code == '#' ? kCR : code);
            out.append(bytes, static_cast<size_t>(write - bytes));
            ++count;
        }
        previous = code;
        firstCode = false;
    }
    *text = std::move(out);
    return count;
}

void Text_SplitLines(const char* text, int32_t width, TStringList* list, const CFontPF* font) {
    list->Clear();
    if (text == nullptr) return;
    if (width < 0) width = kTextNoWrap;
    std::string converted(text);
    const int32_t count = Text_ConvertHashNewlines(&converted);
    list->buffer.reserve(static_cast<size_t>(count) + 2);
    const char* cursor = converted.c_str();
    for (int32_t k = 0; k < count; ++k) list->buffer.push_back(Utf8_Decode(&cursor));
    list->buffer.push_back(0);
    if (width == kTextNoWrap) SplitUnwrapped(list, count);
    else SplitWrapped(list, count, width, font);
}

int32_t Text_StringWidth(const char* text, int32_t, int32_t width) {
    const CFontPF* font = Text_LayoutFont();
    if (text == nullptr || font == nullptr) return 0;
    TStringList lines;
    Text_SplitLines(text, width, &lines, font);
    int32_t widest = 0;
    for (int32_t k = 0; k < lines.Count(); ++k) widest = std::max(widest, font->TextWidth(lines.Line(k)));
    return widest;
}

int32_t Text_StringHeight(const char* text, int32_t separation, int32_t width) {
    const CFontPF* font = Text_LayoutFont();
    if (text == nullptr || font == nullptr) return 0;
    TStringList lines;
    Text_SplitLines(text, width, &lines, font);
    if (lines.Count() == 0) return 0;
    return font->LineHeight() + Separation(font, separation) * (lines.Count() - 1);
}

void Text_Draw(float x, float y, const char* text, int32_t separation, int32_t width) {
    // The debug overlay's "Text" timing marker (colour 0xFFFF00) goes around this once the overlay has markers.
    const uint32_t colour = Draw_GetColour() & 0xFFFFFFu;
    const float alpha = Draw_GetAlpha();
    DrawLines(x, y, text, separation, width, [&](CFontPF* font, float lx, float ly, const uint16_t* line) {
        font->DrawString(lx, ly, line, colour, alpha);
    });
}

void Text_DrawTransformed(float x, float y, const char* text, int32_t separation, int32_t width, float xscale,
                          float yscale, float angle) {
    const uint32_t colour = Draw_GetColour() & 0xFFFFFFu;
    const float alpha = Draw_GetAlpha();
    DrawLinesTransformed(x, y, text, separation, width, xscale, yscale, angle,
                         [&](CFontPF* font, float lx, float ly, const uint16_t* line) {
                             font->DrawStringTransformed(lx, ly, line, xscale, yscale, angle, colour, alpha);
                         });
}

void Text_DrawColour(float x, float y, const char* text, int32_t separation, int32_t width, uint32_t c1, uint32_t c2,
                     uint32_t c3, uint32_t c4, float alpha) {
    DrawLines(x, y, text, separation, width, [&](CFontPF* font, float lx, float ly, const uint16_t* line) {
        font->DrawStringColours(lx, ly, line, c1, c2, c3, c4, alpha);
    });
}

void Text_DrawTransformedColour(float x, float y, const char* text, int32_t separation, int32_t width, float xscale,
                                float yscale, float angle, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4,
                                float alpha) {
    DrawLinesTransformed(x, y, text, separation, width, xscale, yscale, angle,
                         [&](CFontPF* font, float lx, float ly, const uint16_t* line) {
                             font->DrawStringColoursTransformed(lx, ly, line, xscale, yscale, angle, c1, c2, c3, c4,
                                                                alpha);
                         });
}
