// Opening patterns: a cell of the own board for the character token in hand,
// from short open lines around the centre, two cells beside a centre that
// holds the token, or lines from the corners. No script asks it.

#include "Computer_Common.h"

using namespace Compiled;
using namespace Computer;

namespace {

// Picks a cell by running three searches in turn over one player's board. All of them write to the
// same result, found, and a later search runs only while found is still kNone. The tables hold the
// geometry: inner cells with a near and a far neighbour, pairs beside the centre, and lines
// leaving the corners. Cells are read through GridAt, and the chosen coordinates become an index
// through GetIndexFromXY. With no blank cell or no matching pattern the answer is kNone.
struct Cell {
    int32_t x, y;
};

// Patterns 1-4: the condition on the inner cell Si (holds the token, or is
// blank) and the far cell F = Si + far x dk.
struct Pattern {
    // True asks for the token in hand on the inner cell, false asks for a blank there.
    bool holdsToken;
    // With Si = (2,2) and a step of (1,0), 2 puts the far cell at (4,2) and -2 puts it at (0,2),
    // on the other side.
    int32_t far;
    const char* trace;
    bool withFId;
};
constexpr Pattern kPatterns[] = {{true, 2, "FYI: Open ++2s Index found=", false},
                                 {false, 2, " Open ++1s Index found=", true},
                                 {true, -2, " --2s Index found=", true},
                                 {false, -2, " Open --1s Index found=", true}};

// Earlier pairs win. The first two lie on both sides of the centre, the other four run out from it
// on one side.
constexpr Cell kCentrePairs[][2] = {{{3, 2}, {1, 2}}, {{2, 1}, {2, 3}}, {{3, 2}, {4, 2}},
                                    {{1, 2}, {0, 2}}, {{2, 1}, {2, 0}}, {{2, 3}, {2, 4}}};

// The first cell lies towards the next corner of the table and the second along the other edge;
// firstByRow tells whether the first cell belongs to the row or the column.
struct Corner {
    Cell corner;
    Cell column[2], row[2];
    Cell first;
    bool firstByRow;
    Cell second;
};
constexpr Corner kCorners[] = {
    {{0, 0}, {{0, 1}, {0, 2}}, {{1, 0}, {2, 0}}, {1, 0}, true, {0, 1}},
    {{4, 0}, {{4, 1}, {4, 2}}, {{3, 0}, {2, 0}}, {4, 1}, false, {3, 0}},
    {{4, 4}, {{4, 3}, {4, 2}}, {{3, 4}, {2, 4}}, {3, 4}, true, {4, 3}},
    {{0, 4}, {{0, 3}, {0, 2}}, {{1, 4}, {2, 4}}, {0, 3}, false, {1, 4}},
};

bool OnBoard(double x, double y) { return x >= 0 && x < 5 && y >= 0 && y < 5; }

}  // namespace

// GetOpeningIndex(player, token)
ScriptValue* pfl_Script_GetOpeningIndex(CInstance* self, CInstance* other, ScriptValue* result, int32_t argc,
                                        ScriptValue** args) {
    CODE_FRAME("pfl_Script_GetOpeningIndex");
    const Local token(ARG(1));
    LINE(1);
    Slot(self, I::fId) = "GetOpeningIndex";
    const Local fId = Slot(self, I::fId);
    if (Debugging()) Trace(self, other, Shell::Join("TRACE: ", Str(self, other, fId), " Start..."));
    double found = kNone;
    LINE(2);
    const int32_t board = BoardOf(ARG(0));
    if (Eq(TargetSlot(board, I::_BlankCount), 0)) return Return(result, kNone);
    auto at = [&](double x, double y) { return GridAt(self, other, board, x, y); };
    auto blank = [&](const Cell& c) { return Eq(at(c.x, c.y), kBlank); };
    auto index = [&](double x, double y) { return Num(CallScript(pfl_Script_GetIndexFromXY, self, other, x, y)); };
    LINE(3);
    for (const Pattern& p : kPatterns) {
        for (int32_t i = 0; i < kInnerCells && Eq(found, kNone); ++i) {
            const SearchCell s = SearchOrder(self, other, i);
            const double code = at(s.x, s.y);
            if (p.holdsToken ? !Eq(code, token) : !Eq(code, kBlank)) continue;
            // Entries 1 to 8 of the two step tables are used, entry 0 is not.
            for (int32_t k = 1; k <= 8; ++k) {
                const double dx = Num(Element(Global(G::SpiralVX), k)), dy = Num(Element(Global(G::SpiralVY), k));
                const double nx = s.x + dx, ny = s.y + dy, fx = s.x + p.far * dx, fy = s.y + p.far * dy;
                // The bounds are tested before the grid is read, so GridAt gets no coordinate
                // outside 0..4.
                if (!OnBoard(nx, ny) || !OnBoard(fx, fy) || !Eq(at(nx, ny), kBlank) || !Eq(at(fx, fy), kBlank)) continue;
                // The near cell is the answer; the far one only has to be blank.
                found = index(nx, ny);
                if (Debugging()) Trace(self, other, p.withFId ? fId + p.trace : Local(p.trace), found);
                break;
            }
        }
        if (Ne(found, kNone)) break;
    }
    LINE(4);
    if (Eq(found, kNone) && Eq(at(2, 2), token))
        for (const auto& pair : kCentrePairs) {
            // Only the first pair with both cells blank counts, since the loop ends after its
            // draw.
            if (!blank(pair[0]) || !blank(pair[1])) continue;
            const Local draw = Call(B::irandom, self, other, 1);
            const Cell& c = pair[Int(CallScript(pfl_Script_Iff, self, other, draw, 0, 1))];  // the first cell on a 1
            found = index(c.x, c.y);
            if (Debugging()) Trace(self, other, fId + " Open 2s SECOND METHOD Index found=", found);
            break;
        }
    LINE(5);
    if (Eq(found, kNone))
        for (const Corner& c : kCorners) {
            const bool columnBlank = blank(c.column[0]) && blank(c.column[1]);
            const bool rowBlank = blank(c.row[0]) && blank(c.row[1]);
            // A blank corner is taken itself when either of its lines is open. A corner with the
            // token yields the neighbour on an open line, and one with another token yields
            // nothing.
            if (blank(c.corner) && (columnBlank || rowBlank)) {
                found = index(c.corner.x, c.corner.y);
            } else if (Eq(at(c.corner.x, c.corner.y), token)) {
                const bool firstOpen = c.firstByRow ? rowBlank : columnBlank;
                const bool secondOpen = c.firstByRow ? columnBlank : rowBlank;
                if (firstOpen) found = index(c.first.x, c.first.y);
                else if (secondOpen) found = index(c.second.x, c.second.y);
            }
            if (Ne(found, kNone)) {
                if (Debugging()) Trace(self, other, fId + " Open 2s FROM CORNER IN METHOD Index found=", found);
                break;
            }
        }
    LINE(6);
    if (Debugging() && Ne(found, kNone)) Trace(self, other, fId + " Found Index =", found);
    return Return(result, found);
}
