// Justified text: a text cut once into a list of words with their widths,
// then drawn as paragraphs between two x positions, full lines stretched to
// both edges, each paragraph's first line indented, its last line ragged.

#include "Lightui.h"

using namespace Lightui;

// justify_create_words_list(text, font): rows of [word, width]; "#" rows break
// paragraphs and a closing "#" row ends the list.
ScriptValue* pfl_Script_justify_create_words_list(CInstance* self, CInstance* other, ScriptValue* result, int32_t argc,
                                                  ScriptValue** args) {
    CODE_FRAME("pfl_Script_justify_create_words_list");
    static Scratch scratch_;
    LINE(1);
    // The column numbers live on the calling instance, and justify_draw_text reads them from its
    // own self, so the instance that draws needs them set too.
    Slot(self, I::DATA_WORD) = 0;
    Slot(self, I::DATA_WORD_WIDTH) = 1;
    // string_width measures in the current font, so the font is set before any word is measured.
    // Drawing later in another font would not match the stored widths.
    Call(scratch_, B::draw_set_font, self, other, ARG(1));
    LINE(2);
    // The added space gives the last real character a neighbour to test, and the loop stops before
    // it. An empty text leaves only the closing row.
    const Local text = Call(B::string_replace_all, self, other, ARG(0), "\r\n", "#") + " ";
    const int32_t len = Int(Call(B::string_length, self, other, text));
    LINE(3);
    Local list;
    int32_t count = 0;
    Local word("");
    const auto addRow = [&](const Local& w, const ScriptValue& width) {
        // Rows lie 32000 elements apart in one flat index: with the columns 0 and 1, row 2 keeps
        // its word at 64000 and its width at 64001.
        SetElement(list, count * 32000 + Int(Slot(self, I::DATA_WORD)), w);
        SetElement(list, count * 32000 + Int(Slot(self, I::DATA_WORD_WIDTH)), width);
        ++count;
    };
    for (int32_t i = 1; i < len; ++i) {
        const Local ch = Call(B::string_char_at, self, other, text, i);
        const Local next = Call(B::string_char_at, self, other, text, i + 1);
        const bool last = i == len - 1;
        // A space ends a word only when a non-space follows, so in a run of spaces the earlier
        // ones stay in the word and count in its width.
        if ((Ne(next, " ") && (Eq(ch, " ") || Eq(ch, "#"))) || last) {
            if (last) word = word + ch;
            const bool wasEmpty = Eq(word, "");
            if (!wasEmpty)
                addRow(word, Eq(word, "#") ? Local(0) : Call(B::string_width, self, other, word));
            // "a#b" gives the rows a, #, b and then the closing #. In "a##b" the second # meets an
            // empty word and adds one more break row.
            if (Eq(ch, "#") || wasEmpty) addRow(Local("#"), Local(0));
            word = "";
        } else {
            word = word + ch;
        }
    }
    LINE(4);
    // The drawing loop looks one row ahead and finishes a paragraph on seeing "#", so without this
    // row the last line would not be drawn.
    SetElement(list, count * 32000 + Int(Slot(self, I::DATA_WORD)), "#");
    SetElement(list, count * 32000 + Int(Slot(self, I::DATA_WORD_WIDTH)), 0);
    return Return(result, list);
}

// justify_draw_text(list, x1, x2, y, font [, indent, gap, line height]).
ScriptValue* pfl_Script_justify_draw_text(CInstance* self, CInstance* other, ScriptValue* result, int32_t argc,
                                          ScriptValue** args) {
    CODE_FRAME("pfl_Script_justify_draw_text");
    static Scratch scratch_;
    LINE(1);
    if (argc != 5 && argc != 8) {
        Call(scratch_, B::draw_text, self, other, ARG(1), ARG(3), "[justify_draw_text] Error. Invalid arguments!");
        return result;
    }
    const ScriptValue& list = ARG(0);
    const double x1 = Num(ARG(1)), x2 = Num(ARG(2));
    double y = Num(ARG(3));
    LINE(2);
    Call(scratch_, B::draw_set_font, self, other, ARG(4));
    Call(scratch_, B::draw_set_halign, self, other, 0);
    Call(scratch_, B::draw_set_valign, self, other, 0);
    // The default line height is measured, so it has to follow draw_set_font.
    double indent = 50, gap = 4, lineHeight = Num(Call(B::string_height, self, other, "1j")) + 5;
    if (argc == 8) {
        // A negative value keeps the default, so a caller can override just some of the three.
        if (Ge(ARG(5), 0)) indent = Num(ARG(5));
        if (Ge(ARG(6), 0)) gap = Num(ARG(6));
        if (Ge(ARG(7), 0)) lineHeight = Num(ARG(7));
    }
    LINE(3);
    const int32_t n = Int(Call(B::array_height_2d, self, other, list));
    const int32_t wordColumn = Int(Slot(self, I::DATA_WORD)), widthColumn = Int(Slot(self, I::DATA_WORD_WIDTH));
    const auto wordAt = [&](int32_t row) { return Element(list, row * 32000 + wordColumn); };
    const auto widthAt = [&](int32_t row) { return Num(Element(list, row * 32000 + widthColumn)); };
    const double width = x2 - x1;
    // For the line being gathered, s is its indent, lw the sum of its word widths, and s2 the
    // indent plus the minimum gaps so far.
    double s = indent, lw = 0, s2 = s;
    int32_t cnt = 0, start = 0;
    LINE(4);
    for (int32_t i = 0; i < n - 1; ++i) {
        const Local w = wordAt(i);
        const double ww = widthAt(i);
        const Local nx = wordAt(i + 1);
        const double nw = widthAt(i + 1);
        if (Eq(w, "#")) {
            s = indent;
            y += gap;
            start = i + 1;
            lw = 0;
            s2 = s;
        } else if (Eq(nx, "#")) {
            // This word ends the paragraph: the line is drawn from x1 with plain gaps,
            // unstretched.
            cnt += 1;
            double x = x1;
            for (int32_t k = 0; k < cnt; ++k) {
                Call(scratch_, B::draw_text, self, other, x, y, wordAt(start + k));
                x += widthAt(start + k) + gap;
            }
            y += lineHeight;
            // Only cnt is cleared here, because the "#" row that follows resets start, lw, s and
            // s2.
            cnt = 0;
        } else if (lw + s2 + ww + gap + nw <= width || ww > width) {
            lw += ww;
            s2 += gap;
            cnt += 1;
        } else {
            lw += ww;
            cnt += 1;
            if (cnt >= 2) {
                // The spare width is shared between the words. With width 300, indent 50 and words
                // of 80 and 90, g is (300 - 50 - 170) / 1 = 80. The check for two words keeps the
                // divisor above zero.
                const double g = (x2 - x1 - s - lw) / (cnt - 1);
                double x = x1 + s;
                for (int32_t k = 0; k < cnt - 1; ++k) {
                    Call(scratch_, B::draw_text, self, other, Call(B::round, self, other, x), y, wordAt(start + k));
                    x += widthAt(start + k) + g;
                }
                // The last word is placed back from x2, so rounding of the earlier positions can't
                // move the right edge.
                Call(scratch_, B::draw_text, self, other, x2 - widthAt(start + cnt - 1), y, wordAt(start + cnt - 1));
            } else {
                Call(scratch_, B::draw_text, self, other, x1, y, wordAt(start));
            }
            y += lineHeight;
            cnt = 0;
            lw = 0;
            s2 = 0;
            start = i + 1;
            s = 0;
        }
    }
    return result;
}
