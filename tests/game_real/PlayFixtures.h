#pragma once
// The play room's fixtures (the level title, the level slider, the hint
// callout) on the real game's steps: the rules' harness (which records the
// drawing built-ins these fixtures call) with the mouse injected at room
// coordinates.

#include "RulesGame.h"

namespace RulesTest {

class PlayFixtures : public RulesGame {
protected:
    // The calls of one built-in, by every instance or by one object's instances.
    static std::vector<DrawCall> Draws(const char* name, int32_t object = -1) {
        std::vector<DrawCall> out;
        for (const DrawCall& d : Seen().draws)
            if (d.name == name && (object < 0 || d.object == object)) out.push_back(d);
        return out;
    }
    static void MouseDown(int32_t x, int32_t y) {
        IO_QueueMouseMove(x, y);
        IO_QueueMouseDown(1, x, y);
    }
    static void MouseUp(int32_t x, int32_t y) {
        IO_QueueMouseMove(x, y);
        IO_QueueMouseUp(1, x, y);
    }
    static double InstanceOfObject(int32_t object) {
        double id = -4;
        CInstance* self = nullptr;
        CInstance* other = nullptr;
        for (CInstance* i : Compiled::With(object, self, other)) {
            id = Num(Compiled::BuiltinGet(i, Tessarin::Variable::id));
            break;
        }
        return id;
    }
    static double Get(double inst, const NameRef& var, int32_t index = kArrayNoIndex) {
        return Num(Compiled::BuiltinGet(InstanceOf(inst), var, index));
    }
};

}  // namespace RulesTest
