// The board-side drawing: the highlight of every newly scored run (an
// ObjMatchLine over the run) and the counts of the tokens left in a deck.

#include <algorithm>
#include <cstdlib>

#include "Rules_Common.h"

using namespace Compiled;
using namespace Rules;

namespace {

// A run mask's run: its first and last cell along the line and its grade.
struct Run {
    // Bit i of the mask stands for cell i of the line, so 14 (binary 01110) is the run from cell 1
    // to cell 3.
    int32_t mask, first, last, grade;
};
// These are all the five-bit masks with three or more neighbouring cells set. A lone cell beside a
// run of three is left out of it: 23 (binary 10111) runs from 0 to 2 although cell 4 is set too.
constexpr Run kRuns[] = {{7, 0, 2, 100},  {23, 0, 2, 100}, {14, 1, 3, 100}, {28, 2, 4, 100},
                         {29, 2, 4, 100}, {15, 0, 3, 250}, {30, 1, 4, 250}, {31, 0, 4, 500}};

// Gives nullptr for a mask without three neighbouring cells, such as 27 (binary 11011), so callers
// must test the result. The pointer leads into the constant table and stays valid.
const Run* RunOf(int32_t mask) {
    for (const Run& r : kRuns)
        if (r.mask == mask) return &r;
    return nullptr;
}

// A deck of five pictures (a shared token set deals that many at the upper
// levels) would reach the pause button at the room's corner: in the wide room
// the row closes up, so that player 0's ends where four tiles end it; in the
// tall room's column the tiles stand smaller and closer, on the same centre
// line and with their counts starting where the others' do.
constexpr int32_t kCrowded = 5;
// One set of measures for the tall room's column; BoardDrawRemainingTokens picks between the two
// by the number of different pictures left.
struct Column {
    double x0, dy;          // the pictures' x and their step down
    double scale;           // of the pictures
    double textDx, textDy;  // where a count starts from its picture
};
// The counts start at the same x in both, 570 - 38 = 574 - 42 = 532. Five crowded pictures step
// down 4 * 36 = 144 pixels in all, against 3 * 44 = 132 for four normal ones.
constexpr Column kColumn{570, 44, 0.5, -38, 14}, kCrowdedColumn{574, 36, 0.4, -42, 11};

}  // namespace

// BoardDrawMatchLines(player), with a board as self.
ScriptValue* pfl_Script_BoardDrawMatchLines(CInstance* self, CInstance* other, ScriptValue* result, int32_t argc,
                                            ScriptValue** args) {
    CODE_FRAME("pfl_Script_BoardDrawMatchLines");
    LINE(1);
    // Each board compares the asked player with its own, so the call may reach both boards and
    // only the matching one draws.
    if (Ne(ARG(0), Slot(self, I::_Player))) return Return(result, 0);
    LINE(2);
    const Local lt = Element(Global(G::PlayerLtBoardC), Slot(self, I::_Player));
    const Local dk = Element(Global(G::PlayerDkBoardC), Slot(self, I::_Player));
    LINE(3);
    // StatLine and StatMask have no player index, so they hold whichever scoring ran last. Scoring
    // this player here makes sure the loop below reads this board's lines.
    CallScript(pfl_Script_GetTotalScore, self, other, Slot(self, I::_Player), 0, Global(G::GAME_WIN_SCORE));
    LINE(4);
    for (int32_t i = 0; i < 5; ++i) {
        int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        for (int32_t d = 0; d < 4; ++d) {
            LINE(5);
            const Local line = Element(Global(G::StatLine), At(d, i));
            if (Lt(line, Global(G::GAME_WIN_SCORE))) continue;
            LINE(6);
            // Five cells give five bits; the mask keeps the index within the 32 possible patterns
            // of MaskGain.
            const int32_t m = std::clamp(Int(Element(Global(G::StatMask), At(d, i))) & 31, 0, 31);
            LINE(7);
            double grade = 0;
            LINE(8);
            if (Lt(Element(Global(G::MaskGain), m), 100)) continue;
            LINE(9);
            const Run* run = RunOf(m);
            if (run == nullptr) continue;
            // A row or column takes its grade from the run table, while a diagonal takes the value
            // the scoring stored for the line.
            grade = d < 2 ? run->grade : Int(line);
            Rules_LineCell(d, i, run->first, &x1, &y1);
            Rules_LineCell(d, i, run->last, &x2, &y2);
            LINE(10);
            // The grade last highlighted is kept for each line on the board, so calling this again
            // adds no second highlight. A row that grows from three cells (100) to four (250)
            // differs from its saved grade and is highlighted anew.
            if (Eq(grade, Element(Slot(self, I::_StatLineSave), At(d, i)))) continue;
            LINE(11);
            SetElement(Slot(self, I::_StatLineSave), At(d, i), grade);
            // The line gives cells as column and row, but the board's _Grid arrays are read by a
            // single cell index.
            const int32_t start = Int(CallScript(pfl_Script_GetIndexFromXY, self, other, x1, y1));
            const int32_t end = Int(CallScript(pfl_Script_GetIndexFromXY, self, other, x2, y2));
            LINE(12);
            const double hv = Div(Slot(self, I::_CelHeight), 2.0);
            const double hw = Div(Slot(self, I::_CelWidth), 2.0);
            LINE(13);
            const Local lineId = Call(B::instance_create, self, other, 0, 0, Obj::ObjMatchLine);
            // The longer side of the run sets the thickness: three cells span 2 and give 4, five
            // cells span 4 and give 8.
            const double thick = 2 * std::max(std::abs(x2 - x1), std::abs(y2 - y1));
            // Inside the WITH block self is the new ObjMatchLine, so the board has to be kept
            // under another name for its grid to be read there.
            CInstance* board = self;
            WITH(lineId) {
                auto edge = [board](int32_t slot, int32_t cell) { return Element(Slot(board, slot), cell); };
                switch (d) {
                    case 0:
                        // A row's highlight runs through the middle of its cells, half a cell
                        // height down, and stops 4 pixels inside the outer edges.
                        Slot(self, I::_X0) = edge(I::_GridX1, start) + 4;
                        Slot(self, I::_Y0) = edge(I::_GridY1, start) + hv;
                        Slot(self, I::_X1) = edge(I::_GridX2, end) - 4;
                        Slot(self, I::_Y1) = edge(I::_GridY1, end) + hv;
                        break;
                    case 1:
                        Slot(self, I::_X0) = edge(I::_GridX1, start) + hw;
                        Slot(self, I::_Y0) = edge(I::_GridY1, start) + 4;
                        Slot(self, I::_X1) = edge(I::_GridX1, end) + hw;
                        Slot(self, I::_Y1) = edge(I::_GridY2, end) - 4;
                        break;
                    case 2:
                        Slot(self, I::_X0) = edge(I::_GridX1, start) + 4;
                        Slot(self, I::_Y0) = edge(I::_GridY1, start);
                        Slot(self, I::_X1) = edge(I::_GridX2, end) - 4;
                        Slot(self, I::_Y1) = edge(I::_GridY2, end);
                        break;
                    default:
                        // The ends are swapped for the second diagonal: the line is drawn from the
                        // bottom left of the last cell to the top right of the first.
                        Slot(self, I::_X0) = edge(I::_GridX1, end) - 4;
                        Slot(self, I::_Y0) = edge(I::_GridY2, end);
                        Slot(self, I::_X1) = edge(I::_GridX2, start) + 4;
                        Slot(self, I::_Y1) = edge(I::_GridY1, start);
                        break;
                }
                Slot(self, I::_DkColor) = dk;
                Slot(self, I::_LtColor) = lt;
                Slot(self, I::_Thick) = thick;
            }
        }
    }
    return Return(result, 0);
}

// BoardDrawRemainingTokens(), with a board as self: the pictures still waiting in its player's deck and their counts.
ScriptValue* pfl_Script_BoardDrawRemainingTokens(CInstance* self, CInstance* other, ScriptValue* result, int32_t,
                                                 ScriptValue**) {
    CODE_FRAME("pfl_Script_BoardDrawRemainingTokens");
    LINE(1);
    // State 6 is the one TokenCheckGameEnd sets, so the counts vanish as soon as the game is over.
    if (Eq(Global(G::GState), 6)) return Return(result, 0);
    LINE(2);
    const Local p = Slot(self, I::_Player);
    const double pn = Num(p);
    LINE(3);
    // This alpha dims the boxes and the text; the pictures are drawn with their own alpha of 1 and
    // stay opaque.
    Call(B::draw_set_alpha, self, other, 0.7);
    Call(B::draw_set_halign, self, other, 0);
    Call(B::draw_set_valign, self, other, 0);
    Call(B::draw_set_colour, self, other, kSilver);
    LINE(4);
    // Everything is counted before anything is drawn, because the spacing and the start of the row
    // depend on how many different pictures are present.
    int32_t counts[10] = {};
    int32_t present = 0;
    for (int32_t t = 0; t < 10; ++t) {
        for (int32_t j = 0; j < kDeckSize; ++j) {
            const double tok = TokenAt(pn, j);
            const int32_t id = static_cast<int32_t>(tok);
            // A token counts while it is still invisible, holds a real kind and is not in state 6.
            // It is counted under its current picture, not its kind.
            if (!Cond(TargetBuiltin(self, other, tok, V::visible)) && !Eq(TargetSlot(id, I::_TokIx), kNoToken) &&
                !Eq(TargetSlot(id, I::_State), 6) && Eq(TargetBuiltin(self, other, tok, V::image_index), t))
                ++counts[t];
        }
        if (counts[t] != 0) ++present;
    }
    // BoardSetupLevels gives every token of a deck the same sprite, so the token at position t can
    // supply it for picture t.
    auto sprite = [&](int32_t t) { return TargetBuiltin(self, other, TokenAt(pn, t), V::sprite_index); };
    if (Cond(Global(G::IsLandscape))) {
        LINE(5);
        double xOff = 0, yOff = 0;
        const double dx = present < kCrowded ? 65 : 62, dy = 0;
        // Player 0's row is drawn leftwards and player 1's rightwards. With three pictures player
        // 0's stand at 234, 169 and 104. With five the step is 62 and the start 352, so the last
        // one again lands on 104. Player 1's three stand at 755, 820 and 885.
        double x0 = pn == 0 ? 352 - (5 - present) * dx : (5 - present) * dx + 645;
        if (present < 5) x0 += pn == 0 ? 12 : -20;
        const double y0 = 535;
        for (int32_t t = 0; t < 10; ++t) {
            if (counts[t] <= 0) continue;
            const double x = pn == 0 ? x0 - xOff : xOff + x0;
            const double y = yOff + y0;
            // The first pass fills the box in the player's dark board colour, the second draws its
            // outline, as pass is also the outline argument.
            for (int32_t pass = 0; pass < 2; ++pass) {
                const Local colour =
                    pass == 0 ? CallEntry(C::pfl_Script_DrawSetColorExt, self, other,
                                          Element(Global(G::PlayerDkBoardC), p), -10)
                              : CallEntry(C::pfl_Script_DrawSetColorExt, self, other, kSilver, 30);
                Call(B::draw_set_colour, self, other, colour);
                Call(B::draw_roundrect, self, other, x - 10, y - 24, x + 50, y + 62, pass);
            }
            // The count takes the colour left by the outline pass, since no other colour is set in
            // between.
            Call(B::draw_text, self, other, x, y - 30, Call(B::string, self, other, counts[t]));
            Call(B::draw_sprite_ext, self, other, sprite(t), t, x, y, 0.5, 0.5, 0, kWhite, 1);
            // The offset moves on only after a picture is drawn, so pictures with no tokens left
            // leave no gap.
            xOff += dx;
            yOff += dy;
        }
    } else {
        LINE(6);
        double xOff = 0, yOff = 0;
        const Column& c = present < kCrowded ? kColumn : kCrowdedColumn;
        // The column hangs from the player's score panel and follows it if the panel is placed
        // elsewhere.
        const double y0 = Num(TargetBuiltin(self, other, Num(Element(Global(G::ScoreInstArr), p)), V::y)) + 35;
        const double dx = 0, dy = c.dy;
        for (int32_t t = 0; t < 10; ++t) {
            if (counts[t] <= 0) continue;
            const double x = xOff + c.x0, y = yOff + y0;
            // Two leading spaces push a single digit to the right, towards the last digit of
            // two-digit counts.
            const Local text = Local(counts[t] < 10 ? "  " : "") + Call(B::string, self, other, counts[t]);
            Call(B::draw_set_colour, self, other, CallEntry(C::pfl_Script_DrawSetColorExt, self, other, kSilver, 30));
            Call(B::draw_text, self, other, x + c.textDx, y + c.textDy, text);
            Call(B::draw_sprite_ext, self, other, sprite(t), t, x, y, c.scale, c.scale, 0, kWhite, 1);
            xOff += dx;
            yOff += dy;
        }
    }
    LINE(7);
    // Draw settings in GameMaker last beyond the script that made them, so the alignment is handed
    // back before leaving.
    CallEntry(C::pfl_Script_SetDefaultAlignment, self, other);
    return Return(result, 0);
}
