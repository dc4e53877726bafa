#pragma once
// What the room render weaves between instances and tiles by depth besides
// them: the particle systems that draw themselves. The merge starts at the
// greatest depth, draws the systems of a depth once nothing deeper is left to
// draw (before an instance or tile of the same depth) and moves on to the
// next depth below, until none is left. Depths closer than the tolerance to
// one just drawn were drawn with it. The particle module installs the hooks;
// null hooks: nothing is woven in. Main thread only.

struct GRDepthSystemHooks {
    float (*maxDepth)();                   // not above kGRNoSystemDepth: none
    float (*nextDepthBelow)(float depth);  // the greatest depth strictly below; likewise
    void (*drawAtDepth)(float depth);      // every system within the tolerance of the depth
};
extern GRDepthSystemHooks g_GRDepthSystemHooks;

constexpr float kGRNoSystemDepth = -1e8f;
constexpr float kGRSystemDepthTolerance = 0.01f;
