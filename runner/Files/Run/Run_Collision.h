#pragma once
// The step's collision pass. For each object pair of the collision list, A's
// instances in list order each meet B's in list order (within one object each
// two meet once, the earlier one as A). Two instances that touch run both
// handlers, A's first; when either is solid both are put back before the
// handlers and moved on after them (and put back again if they still touch).
//
// The grid search visits only the pairs whose boxes meet, in the same order,
// so it runs the same handlers in the same order as testing every pair.
// A handler may move, create or destroy instances: after one ran, B is
// checked against the grid (same nodes, same visitable ones, same boxes).
// When it holds, the row goes on through the grid with A's box as it is now;
// otherwise the rest of that A instance's row tests every pair and the grid is
// built afresh for the next one. With the profiler on every pair is tested
// (each box computation shows in its sections where it always did).

enum class CollisionSearch {
    Grid,      // the step's search
    EveryPair  // the reference: every instance pair of every object pair
};

void Collision_RunPass(CollisionSearch search);
