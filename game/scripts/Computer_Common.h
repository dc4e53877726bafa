#pragma once
// What the computer player's scripts share: the boards by player, a cell of a
// board's grid, the entries of the gain tables the board evaluation leaves on
// each board, the search order from the centre outwards, and trace lines that
// are only built while Debug is on.

#include "Rules_Common.h"
#include "Shell.h"

namespace Computer {

namespace G = Tessarin::GlobalSlot;
namespace I = Tessarin::InstanceSlot;
namespace B = Tessarin::Builtin;
using Compiled::Local;
using Rules::At;
using Rules::kBlank;
using Rules::kBlock;
using Rules::kFire;
using Rules::kNone;

constexpr int32_t kCells = 25;
constexpr int32_t kInnerCells = 9;  // the centre and its eight neighbours lead the search order

// The board instance of a player.
inline int32_t BoardOf(const ScriptValue& player) {
    return Compiled::Int(Compiled::Element(Compiled::Global(G::BoardInstArr), player));
}
inline int32_t BoardOf(double player) { return BoardOf(Local(player).m_Value); }

// Cell (x, y) of a board's grid (ds_grid_get, ds_grid_set).
inline double GridAt(CInstance* self, CInstance* other, int32_t board, double x, double y) {
    return Compiled::GridNumber(B::ds_grid_get, self, other, Compiled::TargetSlot(board, I::_Grid), x, y);
}
inline void SetGrid(CInstance* self, CInstance* other, int32_t board, double x, double y, double code) {
    Compiled::GridSetNumber(B::ds_grid_set, self, other, Compiled::TargetSlot(board, I::_Grid), x, y, code);
}

// Entry [kind, cell] of a board's gain table (_GainArr1, _GainArr2, _GainArrAI).
inline double Entry(int32_t board, int32_t table, double kind, double cell) {
    return Compiled::Num(Compiled::TargetSlot(board, table, At(Compiled::Int(kind), Compiled::Int(cell))));
}
inline void SetEntry(int32_t board, int32_t table, double kind, double cell, double value) {
    Compiled::SetTargetSlot(board, table, Local(value), At(Compiled::Int(kind), Compiled::Int(cell)));
}

// The virtual gain of a cell for a kind: ten times the present gain plus the
// future gain, or twenty times the present gain when there is no future gain.
inline double VirtualGain(int32_t board, double kind, double cell) {
    const double g1 = Entry(board, I::_GainArr1, kind, cell);
    const double g2 = Entry(board, I::_GainArr2, kind, cell);
    return Compiled::Eq(g2, kNone) ? 20 * g1 : 10 * g1 + g2;
}

// The middle cell (column, row) of a line of three that the strategies try.
struct Centre {
    int32_t x, y;
};

// Position i of the search order (SpiralX, SpiralY): its column, row and cell index.
struct SearchCell {
    double x, y, ix;
};
SearchCell SearchOrder(CInstance* self, CInstance* other, int32_t i);

// The early and the late strategy, given the script name for the traces,
// the caller's array variable for the direction answers and the four
// direction scripts (which take (player) or, with a token, (player, token)):
// for a character token while GameTurn has not passed maxTurns, a disruptive
// block from the early count's turn on (GetEarlyBlock, more likely the higher
// the level), else the answer of the board's preferred direction (_Strategy 0
// rows, 1 columns, 2 and 3 the diagonals), else the first direction that
// found a cell. Arguments (player, token, maxTurns) (Computer_Early.cpp).
double LineStrategy(Compiled::Frame& frame_, CInstance* self, CInstance* other, const char* name, int32_t arraySlot,
                    const ScriptFunction directions[4], bool directionsTakeToken, int32_t argc, ScriptValue** args);

inline bool Debugging() { return Compiled::Cond(Compiled::Global(G::Debug)); }

// `string` of a value.
using Shell::Str;

// A trace line through DLog, written only while Debug is on (the caller
// guards lines whose arguments cost something to build).
template <typename... A>
void Trace(CInstance* self, CInstance* other, const A&... a) {
    if (Debugging()) Compiled::CallScript(pfl_Script_DLog, self, other, a...);
}

}  // namespace Computer
