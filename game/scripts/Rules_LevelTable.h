#pragma once
// The level table: the entry of a zone and level, run by the level set-up for
// every deck position (Rules_LevelTable.cpp).

#include "Rules_Common.h"

// What one run of an entry leaves for the set-up besides the globals it sets.
struct LevelEntryResult {
    bool dynamicBlock = false;  // this dealt position becomes a Block
    bool dynamicFire = false;   // this position becomes the Fire
};

// Runs the entry of the level for player p and deck position i with the board
// as self: level parameters, the position's kind (MakeTokenList), preset
// cells, dynamic Blocks and Fire, and the extras of single levels (the hint
// text goes to *hint).
LevelEntryResult Rules_RunLevelEntry(CInstance* self, CInstance* other, int32_t level, int32_t zone, double p,
                                     int32_t i, Compiled::Local* hint);
