#pragma once
// What the board rules' scripts share: the none values, the short names of
// the generated indices, and the call of a script through the code table.

#include <array>
#include <initializer_list>

#include "Files/Code/Code_LinkRecord.h"
#include "Files/Code/Compiled.h"
#include "Shell.h"
#include "TessarinAssets.h"

namespace Rules {

namespace G = Tessarin::GlobalSlot;
namespace I = Tessarin::InstanceSlot;
namespace V = Tessarin::Variable;
namespace B = Tessarin::Builtin;
namespace C = Tessarin::Code;
namespace Obj = Tessarin::Object;

using Shell::kNone;                   // no cell, no value, no gain
constexpr double kNoInstance = -4;    // noone
constexpr double kNoToken = -2;       // the kind of a deck position that holds nothing
constexpr double kBlank = -1;         // a blank cell
constexpr double kFire = 8;
// Where the name and score panels (40 pixels tall) draw their line of the
// small font (34 pixels), below the panel's top: the whole line stays inside.
constexpr double kPanelTextY = 3;
// How far a name stands in from either end of its panel, clear of the rounded
// border; the panel's picture ends short of its sprite's right edge, where its
// shadow falls.
constexpr double kPanelTextInset = 8, kPanelShadow = 6;
constexpr double kBlock = 9;
constexpr int32_t kDeckSize = 29;     // positions 0-24 dealt, 25-28 spare
constexpr int32_t kDealt = 25;
constexpr int32_t kLevels = 500;      // levels 0-499
using Shell::kRow;                    // a two-dimensional element [r][c] is r * kRow + c
// Colours.
using Shell::kBlack;
using Shell::kGrey;
using Shell::kSilver;
using Shell::kWhite;
using Shell::kYellow;

// A script of another family (the game shell, the computer player) called
// through the code table with the caller's self and other. An entry whose
// function is not linked in yet does nothing and gives `absent`: the shell and
// the computer player fill those entries.
template <typename... A>
Compiled::Local CallEntryOr(double absent, int32_t code, CInstance* self, CInstance* other, const A&... a) {
    const CodeTableEntry* entry = GameLink_GetCodeEntry(code);
    if (entry == nullptr || entry->function == nullptr) return Compiled::Local(absent);
    Compiled::Local result(0.0);
    Compiled::WithArgumentPointers(
        [&](ScriptValue** p, int32_t n) { CodeTable_ScriptFunction(entry)(self, other, result.Ptr(), n, p); }, a...);
    return result;
}
template <typename... A>
Compiled::Local CallEntry(int32_t code, CInstance* self, CInstance* other, const A&... a) {
    return CallEntryOr(0, code, self, other, a...);
}

// The element [r][c] of a two-dimensional global or instance array.
inline int32_t At(int32_t r, int32_t c) { return r * kRow + c; }

// A built-in variable of the instance a target names (an instance id), read
// and written through a with-loop; nothing (undefined) when it names none.
inline Compiled::Local TargetBuiltin(CInstance* self, CInstance* other, double target, Compiled::Ref variable,
                                     int32_t index = kArrayNoIndex) {
    Compiled::Local value;
    for (CInstance* i : Compiled::With(Compiled::Int(target), self, other)) {
        value = Compiled::BuiltinGet(i, variable, index);
        break;
    }
    return value;
}
inline void SetTargetBuiltin(CInstance* self, CInstance* other, double target, Compiled::Ref variable,
                             const Compiled::Local& value, int32_t index = kArrayNoIndex) {
    for (CInstance* i : Compiled::With(Compiled::Int(target), self, other)) Compiled::BuiltinSet(i, variable, value, index);
}

// The token at deck position i of player p.
inline double TokenAt(double p, int32_t i) {
    return Compiled::Num(Compiled::Element(Compiled::Global(G::TokInstArr), At(static_cast<int32_t>(p), i)));
}

}  // namespace Rules

// Whether this step's mouse press is a move of the token in play: not while
// the game is paused and not on the pause button (Rules_Turns.cpp).
bool Rules_PressIsMove(CInstance* self, CInstance* other);

// Cell i of line k of a line direction (0 rows, 1 columns, 2 first diagonal,
// 3 second diagonal) as (column, row); diagonal cells may lie off the board
// (Rules_Scoring.cpp).
void Rules_LineCell(int32_t direction, int32_t line, int32_t i, int32_t* x, int32_t* y);

// GetGrade(mask, minGrade, evalFlag) and GetTotalScore(player, evalFlag,
// minGrade) as plain functions, for the game's own callers (Rules_Scoring.cpp).
double Rules_Grade(double mask, double minGrade, double evalFlag);
double Rules_TotalScore(CInstance* self, CInstance* other, double player, double evalFlag, double minGrade);

// The StatLine and StatMask entries of a scoring, by line (direction * 5 + k).
constexpr int32_t kRulesLines = 20;
struct Rules_LineRecords {
    std::array<double, kRulesLines> grade{}, mask{};
    std::array<bool, kRulesLines> qualified{};
};

// A board scored again and again with a token tried on one cell at a time,
// where nothing reads the records in between: its cells read once, each
// scoring (Rules_TrialScore, as GetTotalScore with the token on the cell)
// keeps its records, and Rules_WriteTrialRecords writes the last one's.
// Rules_ReadTrialBoard is false when the cells could not be read straight
// from the board's grid (then scorings must go the general way).
struct Rules_TrialBoard {
    std::array<double, 25> cells{};
    Rules_LineRecords records;
    bool pending = false;  // records not yet written
};
bool Rules_ReadTrialBoard(CInstance* self, CInstance* other, double player, Rules_TrialBoard* board);
double Rules_TrialScore(Rules_TrialBoard* board, int32_t cell, double token, double evalFlag, double minGrade);
void Rules_WriteTrialRecords(Rules_TrialBoard* board);

// The level parameters and the computer player's switches and bounds at
// their defaults, with the given number of character kinds (Rules_LevelSetup.cpp).
void Rules_SetLevelParameters(double activeTokens);
