#pragma once
// Test support for the play room's controls and overlays (the pause and play
// buttons, the status bar, the frame-rate number) over the rules' harness:
// the real game in the play room, keys and mouse queued for a step, the
// drawing built-ins these objects call recorded as well.

#include <string>
#include <vector>

#include "Files/IO/IO_Main.h"
#include "RulesGame.h"

namespace PlayControlsTest {

using namespace RulesTest;
namespace V = Tessarin::Variable;
namespace S = Tessarin::Sound;

inline constexpr char kDrawRectangle[] = "draw_rectangle", kDrawRoundrectColour[] = "draw_roundrect_color";
constexpr int32_t kEscape = 27;

// The pause button of the landscape play room: its corner and a point on it.
constexpr int32_t kPauseX = 8, kPauseY = 516;
constexpr int32_t kOnPauseX = kPauseX + 40, kOnPauseY = kPauseY + 40;

// The text of a string value ("" for any other kind).
inline std::string TextOf(const ScriptValue& v) {
    return v.Kind() == VALUE_STRING && v.str != nullptr ? v.str->text : "";
}

struct Point {
    int32_t x, y;
};

class PlayControls : public RulesGame {
protected:
    static void SetUpTestSuite() {
        RulesGame::SetUpTestSuite();
        namespace B = Tessarin::Builtin;
        RecordBuiltin(B::draw_rectangle, kDrawRectangle, RecordDraw<kDrawRectangle>, 5);
        RecordBuiltin(B::draw_roundrect_color, kDrawRoundrectColour, RecordDraw<kDrawRoundrectColour>, 7);
    }

public:
    // The centre of a cell of a board, in room pixels.
    static Point CellCentre(int32_t board, int32_t cell) {
        const int32_t b = static_cast<int32_t>(Board(board));
        return {static_cast<int32_t>(Num(Compiled::TargetSlot(b, I::_GridX1, cell))) + 46,
                static_cast<int32_t>(Num(Compiled::TargetSlot(b, I::_GridY1, cell))) + 45};
    }
    // Every instance of an object, in the room's order.
    static std::vector<double> Instances(int32_t object) {
        CInstance* self = nullptr;
        CInstance* other = nullptr;
        std::vector<double> ids;
        for (CInstance* i : Compiled::With(object, self, other)) ids.push_back(Num(Compiled::BuiltinGet(i, V::id)));
        return ids;
    }
    static double Only(int32_t object) {
        const std::vector<double> ids = Instances(object);
        EXPECT_EQ(ids.size(), 1u) << "instances of object " << object;
        return ids.empty() ? -4 : ids[0];
    }
    static double Get(double inst, const NameRef& var, int32_t index = kArrayNoIndex) {
        return Num(Compiled::BuiltinGet(InstanceOf(inst), var, index));
    }
    static void Set(double inst, const NameRef& var, double v, int32_t index = kArrayNoIndex) {
        Compiled::BuiltinSet(InstanceOf(inst), var, v, index);
    }
    // The in-game menu's windows: how many there are and how many are shown.
    static std::pair<size_t, size_t> WindowsShown() {
        const std::vector<double> windows = Instances(O::obj_lightui_window);
        size_t shown = 0;
        for (double w : windows) shown += Get(w, V::visible) > 0.5 ? 1 : 0;
        return {windows.size(), shown};
    }

    // --- input for one step ---

    // A key down in one step (released before the next).
    static void Key(int32_t key) {
        IO_QueueKeyDown(key, false);
        Step();
        IO_QueueKeyUp(key);
    }
    static void Press(int32_t button, int32_t x, int32_t y) {
        IO_QueueMouseMove(x, y);
        IO_QueueMouseDown(button, x, y);
        Step();
    }
    static void Release(int32_t button, int32_t x, int32_t y) {
        IO_QueueMouseUp(button, x, y);
        Step();
    }

    // --- recorded drawing ---

    static std::vector<DrawCall> DrawsOf(const char* name) {
        std::vector<DrawCall> out;
        for (const DrawCall& d : Seen().draws)
            if (d.name == name) out.push_back(d);
        return out;
    }
    // Runs one drawing handler of an instance with the record cleared first.
    static void Draw(void (*handler)(CInstance*, CInstance*), double inst) {
        Seen().draws.clear();
        handler(InstanceOf(inst), InstanceOf(inst));
    }
};

}  // namespace PlayControlsTest
