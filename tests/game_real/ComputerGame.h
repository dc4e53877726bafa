#pragma once
// Test support for the computer player: boards the tests build cell by cell
// (with the players' kind lists and the level's globals set directly), the
// evaluation tables read and written by kind and cell, and a token of the
// play room as the calling instance of the strategies.

#include <array>
#include <cmath>
#include <initializer_list>
#include <vector>

#include "RulesGame.h"
#include "RulesGrader.h"

namespace RulesTest {

using Cells = std::array<int32_t, 25>;

class ComputerGame : public RulesGame {
protected:
    // The play room at a quiet level, then both boards blank, kinds, lists and switches as given.
    static void SetUpBoards(int32_t kinds, std::initializer_list<int32_t> ownKinds0, std::initializer_list<int32_t> ownKinds1) {
        EnterPlayRoom(5, 1);
        Global(G::GAME_ACTIVE_TOKENS) = kinds;
        Global(G::GAME_WIN_SCORE) = 100;
        Global(G::GameTurn) = 8;
        Global(G::MOVE_EARLY) = 1;
        for (int32_t s : {G::MOVE_ENABLE, G::MOVE_LATE, G::MOVE_BEST1, G::MOVE_BEST2, G::MOVE_BLOCK1, G::MOVE_BLOCK2,
                          G::MOVE_RANDOM, G::MOVE_DELTA, G::MOVE_EARLY_COUNT, G::MOVE_LATE_COUNT})
            Global(s) = 0;
        for (int32_t p = 0; p < 2; ++p) {
            Fill(p, Blank());
            const Local list = Compiled::Element(Global(G::TokenList), p);
            CallByName("ds_list_clear", {Num(list)});
            for (int32_t k : p == 0 ? ownKinds0 : ownKinds1) CallByName("ds_list_add", {Num(list), double(k)});
        }
        Script(pfl_Script_ResetBoardStats, {0}, Self());
    }

    static Cells Blank() {
        Cells b;
        b.fill(-1);
        return b;
    }
    // A board from five rows of text: '.' blank, '0'-'7' a kind, 'F' Fire, 'B' Block.
    static Cells FromRows(std::initializer_list<const char*> rows) {
        Cells b = Blank();
        int32_t y = 0;
        for (const char* r : rows) {
            for (int32_t x = 0; x < 5; ++x) {
                const char c = r[x];
                b[x + 5 * y] = c == '.' ? -1 : c == 'F' ? 8 : c == 'B' ? 9 : c - '0';
            }
            ++y;
        }
        return b;
    }
    static void Fill(int32_t p, const Cells& b) {
        for (int32_t c = 0; c < 25; ++c) SetGridCell(p, c, b[c]);
    }
    static Cells Read(int32_t p) {
        Cells b;
        for (int32_t c = 0; c < 25; ++c) b[c] = static_cast<int32_t>(GridCell(p, c));
        return b;
    }

    // The calling instance of the strategies: the first token of player 1's deck.
    static CInstance* Self(int32_t p = 1) { return InstanceOf(Token(p, 0)); }

    static double Gain(int32_t p, int32_t table, int32_t kind, int32_t cell) {
        return SlotAt(Board(p), table, kind * 32000 + cell);
    }
    static void SetGain(int32_t p, int32_t table, int32_t kind, int32_t cell, double v) {
        Compiled::SetTargetSlot(static_cast<int32_t>(Board(p)), table, Local(v), kind * 32000 + cell);
    }
    static double SlotAt(double id, int32_t slot, int32_t index) {
        return Num(Compiled::TargetSlot(static_cast<int32_t>(id), slot, index));
    }

    // Runs a whole evaluation for the player and token in hand, as the pause does.
    static void Evaluate(int32_t player, int32_t token) {
        for (int32_t cell = -1; cell < 25; ++cell) Script(pfl_Script_BoardStats, {cell, player, token}, Self(player));
    }

    static double Ask(ScriptFunction f, std::vector<Local> args, int32_t selfPlayer = 1) {
        return Num(Script(f, std::move(args), Self(selfPlayer)));
    }
};

}  // namespace RulesTest
