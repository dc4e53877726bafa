#pragma once
// The play room's fixtures (the level title, the level slider, the hint
// callout) on the real game's steps: the rules' harness with the drawing
// built-ins these fixtures call recorded as well, and the mouse injected at
// room coordinates.

#include "RulesGame.h"

namespace RulesTest {

inline constexpr char kDrawSprite[] = "draw_sprite", kDrawSpritePos[] = "draw_sprite_pos", kDrawSelf[] = "draw_self",
                      kDrawTextExt[] = "draw_text_ext";

class PlayFixtures : public RulesGame {
protected:
    static void SetUpTestSuite() {
        RulesGame::SetUpTestSuite();
        namespace B = Tessarin::Builtin;
        RecordAlso(B::draw_sprite, kDrawSprite, RecordDraw<kDrawSprite>, 4);
        RecordAlso(B::draw_sprite_pos, kDrawSpritePos, RecordDraw<kDrawSpritePos>, 11);
        RecordAlso(B::draw_self, kDrawSelf, RecordDraw<kDrawSelf>, 0);
        RecordAlso(B::draw_text_ext, kDrawTextExt, RecordDraw<kDrawTextExt>, 5);
    }

    static void RecordAlso(NameRef& ref, const char* name, BuiltinFunctionHandler handler, int32_t count) {
        const std::string recordName = std::string("play_test_") + name;
        int32_t id = -1;
        if (!Code_Function_FindId(recordName.c_str(), &id)) id = Code_Function_Add(recordName.c_str(), handler, count, false) - 1;
        ref.id = id;
    }

    static std::vector<DrawCall> Draws(const char* name) {
        std::vector<DrawCall> out;
        for (const DrawCall& d : Seen().draws)
            if (d.name == name) out.push_back(d);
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
