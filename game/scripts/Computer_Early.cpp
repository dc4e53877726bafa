// The early strategy: for a character token while the game is young, a
// disruptive block near the centre of the opponent's board (more likely the
// higher the level), or else the centre of three blank cells in the board's
// preferred direction. The late strategy shares the block and the shape of
// the direction choice.

#include <vector>

#include "Computer_Common.h"

using namespace Compiled;
using namespace Computer;

namespace {

// The two diagonal lists are not mirror images of each other.
constexpr Centre kDiagonal1Centres[] = {{2, 2}, {1, 2}, {2, 3}, {2, 1}, {3, 2}, {1, 3}, {3, 1}};
constexpr Centre kDiagonal2Centres[] = {{2, 2}, {1, 2}, {2, 1}, {2, 3}, {3, 1}, {3, 3}, {1, 1}};

bool Blank(CInstance* self, CInstance* other, int32_t board, double x, double y) {
    return Eq(GridAt(self, other, board, x, y), kBlank);
}

// The centre (cx, cy) of the first all-blank triple (cx - dx, cy - dy), (cx, cy), (cx + dx, cy + dy).
double TripleCentre(CInstance* self, CInstance* other, int32_t board, double cx, double cy, int32_t dx, int32_t dy) {
    if (Blank(self, other, board, cx - dx, cy - dy) && Blank(self, other, board, cx, cy) &&
        Blank(self, other, board, cx + dx, cy + dy))
        return Num(CallScript(pfl_Script_GetIndexFromXY, self, other, cx, cy));
    return kNone;
}

double Zzv(int32_t k) { return Num(Element(Global(G::ZZV), k)); }

template <size_t N>
std::vector<Centre> Centres(const Centre (&list)[N]) {
    return std::vector<Centre>(list, list + N);
}

// Centre columns (or, down, centre rows) 2, 3, 1 from ZZV, each over the five lines.
std::vector<Centre> AcrossCentres(bool down) {
    std::vector<Centre> centres;
    for (int32_t k = 0; k < 3; ++k)
        for (int32_t line = 0; line < 5; ++line) {
            const int32_t centre = 2 + static_cast<int32_t>(Zzv(k));
            centres.push_back(down ? Centre{line, centre} : Centre{centre, line});
        }
    return centres;
}

// The first centre, in order, of an all-blank triple along (dx, dy); none when there is none.
double FirstBlankTriple(CInstance* self, CInstance* other, int32_t board, const std::vector<Centre>& centres,
                        int32_t dx, int32_t dy) {
    for (const Centre& c : centres) {
        const double ix = TripleCentre(self, other, board, c.x, c.y, dx, dy);
        if (Ne(ix, kNone)) return ix;
    }
    return kNone;
}

}  // namespace

double Computer::LineStrategy(Frame& frame_, CInstance* self, CInstance* other, const char* name, int32_t arraySlot,
                              const ScriptFunction directions[4], bool directionsTakeToken, int32_t argc,
                              ScriptValue** args) {
    const Local player(ARG(0));
    const Local token(ARG(1));
    LINE(1);
    for (int32_t j = 0; j < 4; ++j) SetElement(Slot(self, arraySlot), j, kNone);
    double found = kNone;
    LINE(2);
    const int32_t board = BoardOf(player);
    LINE(3);
    if (Debugging())
        Trace(self, other, Shell::Join("TRACE: ", name, "(player="),
              Shell::Join(Str(self, other, player), " Token=", CallScript(pfl_Script_TokenToStr, self, other, token),
                          " maxTurns=", Str(self, other, Local(ARG(2))), ") Turn="),
              Str(self, other, Local(Global(G::GameTurn))), " Start...");
    LINE(4);
    if (!Cond(CallScript(pfl_Script_IsActiveToken, self, other, token)) || !Le(Global(G::GameTurn), ARG(2)))
        return kNone;
    LINE(5);
    if (Ge(Global(G::GameTurn), Global(G::MOVE_EARLY_COUNT))) {
        const Local r = Call(B::irandom, self, other, 99);
        if (Gt(CallScript(pfl_Script_GetGameLevel, self, other), r + 1))
            found = Num(CallScript(pfl_Script_GetEarlyBlock, self, other, player, token));
    }
    LINE(6);
    if (Eq(found, kNone)) {
        double fallback = kNone;
        for (int32_t j = 0; j < 4; ++j) {
            const Local answer = directionsTakeToken ? CallScript(directions[j], self, other, player, token)
                                                     : CallScript(directions[j], self, other, player);
            SetElement(Slot(self, arraySlot), j, answer);
            if (Eq(TargetSlot(board, I::_Strategy), j) && Ne(answer, kNone)) {
                found = Num(answer);
                break;
            }
            if (Ne(answer, kNone) && Eq(fallback, kNone)) fallback = Num(answer);
        }
        LINE(7);
        if (Eq(found, kNone)) found = fallback;
    }
    LINE(8);
    if (Debugging()) {
        if (Eq(found, kNone))
            Trace(self, other, Shell::Join(name, " ...End: Index not Found"));
        else
            Trace(self, other, Shell::Join(name, " ...End: Found Index @"),
                  CallScript(pfl_Script_GetValidIndex, self, other, found));
    }
    LINE(9);
    Slot(self, arraySlot) = 0;
    return found;
}

// GetEarlyIndex(player, token, maxTurns)
ScriptValue* pfl_Script_GetEarlyIndex(CInstance* self, CInstance* other, ScriptValue* result, int32_t argc,
                                      ScriptValue** args) {
    CODE_FRAME("pfl_Script_GetEarlyIndex");
    static const ScriptFunction kDirections[4] = {pfl_Script_GetEarlyHoriz, pfl_Script_GetEarlyVert,
                                                  pfl_Script_GetEarlyD1, pfl_Script_GetEarlyD2};
    return Return(result,
                  LineStrategy(frame_, self, other, "GetEarlyIndex", I::earlyIxArr, kDirections, false, argc, args));
}

// GetEarlyBlock(player, token): a blank cell near the opponent's centre where
// the token would not give the opponent a scoring gain.
ScriptValue* pfl_Script_GetEarlyBlock(CInstance* self, CInstance* other, ScriptValue* result, int32_t argc,
                                      ScriptValue** args) {
    CODE_FRAME("pfl_Script_GetEarlyBlock");
    LINE(1);
    const int32_t their = BoardOf(CallScript(pfl_Script_GetOtherPlayer, self, other, ARG(0)));
    LINE(2);
    for (int32_t i = 0; i < kInnerCells; ++i) {
        const SearchCell s = SearchOrder(self, other, i);
        if (!Blank(self, other, their, s.x, s.y)) continue;
        const double gain = Entry(their, I::_GainArr1, Num(ARG(1)), s.ix);
        if (!Lt(gain, Global(G::GAME_WIN_SCORE))) continue;
        if (Debugging()) Trace(self, other, "Disrruptive block OT.Gain1=", gain, " TestTok=", ARG(1));
        return Return(result, CallScript(pfl_Script_EncodeIndex, self, other, s.ix));
    }
    LINE(3);
    return Return(result, kNone);
}

// GetEarlyHoriz(player): centre columns 2, 3, 1, rows 0 to 4.
ScriptValue* pfl_Script_GetEarlyHoriz(CInstance* self, CInstance* other, ScriptValue* result, int32_t argc,
                                      ScriptValue** args) {
    CODE_FRAME("pfl_Script_GetEarlyHoriz");
    return Return(result, FirstBlankTriple(self, other, BoardOf(ARG(0)), AcrossCentres(false), 1, 0));
}

// GetEarlyVert(player): centre rows 2, 3, 1, columns 0 to 4.
ScriptValue* pfl_Script_GetEarlyVert(CInstance* self, CInstance* other, ScriptValue* result, int32_t argc,
                                     ScriptValue** args) {
    CODE_FRAME("pfl_Script_GetEarlyVert");
    return Return(result, FirstBlankTriple(self, other, BoardOf(ARG(0)), AcrossCentres(true), 0, 1));
}

// GetEarlyD1(player): x and y grow together.
ScriptValue* pfl_Script_GetEarlyD1(CInstance* self, CInstance* other, ScriptValue* result, int32_t argc,
                                   ScriptValue** args) {
    CODE_FRAME("pfl_Script_GetEarlyD1");
    return Return(result, FirstBlankTriple(self, other, BoardOf(ARG(0)), Centres(kDiagonal1Centres), 1, 1));
}

// GetEarlyD2(player): x grows as y falls.
ScriptValue* pfl_Script_GetEarlyD2(CInstance* self, CInstance* other, ScriptValue* result, int32_t argc,
                                   ScriptValue** args) {
    CODE_FRAME("pfl_Script_GetEarlyD2");
    return Return(result, FirstBlankTriple(self, other, BoardOf(ARG(0)), Centres(kDiagonal2Centres), -1, 1));
}
