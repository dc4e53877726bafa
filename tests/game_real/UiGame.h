#pragma once
// Test support for the widget kit and the input boxes, over the real game of
// ShellGame.h: the game's own steps with mouse and keys queued as the window
// queues them (the window's pixels are room pixels here), a fixed-advance
// test font (10 pixels a character, 20 a line) standing in for the text
// measuring built-ins, a fake clipboard, every drawing built-in call the
// code makes recorded with its arguments (and still performed where the
// runner has the built-in), and a callback script that records its calls.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Files/Code/Code_Function.h"
#include "Files/IO/IO_Main.h"
#include "Files/Run/Run_Main.h"
#include "Files/Run/Run_Room.h"
#include "Files/Run/Run_Step.h"
#include "Files/Script/Script_Class.h"
#include "Files/Script/Script_Main.h"
#include "Files/Variable/Variable_RunState.h"
#include "ShellGame.h"

namespace UiGame {

using namespace ShellGame;
using Compiled::Local;
namespace I = Tessarin::InstanceSlot;
namespace O = Tessarin::Object;
namespace V = Tessarin::Variable;

constexpr double kAdvance = 10;     // the test font: pixels per character
constexpr double kLineHeight = 20;  // pixels per line

// One recorded built-in call: its name and its arguments in text form.
struct Recorded {
    std::string name;
    std::vector<std::string> args;
    double Num(size_t i) const { return i < args.size() ? std::stod(args[i]) : -1e300; }
};

// Installs the stand-ins and the recorders (once per process) and points the
// mouse mapping at room pixels.
void Install();
// The drawing calls since the last ClearDraws, and those of one name.
std::vector<Recorded>& Draws();
void ClearDraws();
std::vector<Recorded> DrawsOf(const std::string& name);
// The fake clipboard (empty: no text).
std::string& Clipboard();
// The calls the recording callback received; its script index.
std::vector<std::vector<std::string>>& Callbacks();
int32_t CallbackScript();

// A value's text form (numbers as the shortest decimal).
std::string TextOf(const ScriptValue& v);

// The kit's and the boxes' instances, every one destroyed (their Destroy events run).
void DestroyAll();

class UiTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

public:
    // A script run by the controller, or by a widget (its children go under it).
    template <typename... A>
    static Local Run(ScriptFunction script, const A&... a) {
        return Script(script, a...);
    }
    template <typename... A>
    static Local RunIn(const ScriptValue& instance, ScriptFunction script, const A&... a) {
        CInstance* self = Controller();
        CInstance* other = self;
        Local result;
        for (CInstance* i : Compiled::With(Compiled::Int(instance), self, other)) {
            (void)i;
            result = Compiled::CallScript(script, self, other, a...);
        }
        return result;
    }
    // A window at (x, y) of w by h.
    static Local Window(double x, double y, double w, double h);

    // Steps of the game, with the input queued before them.
    static void Step(int32_t n = 1);
    static void MouseTo(int32_t x, int32_t y);
    static void Press(int32_t x, int32_t y);    // the left button goes down there, one step
    static void Release(int32_t x, int32_t y);  // ... goes up there, one step
    // The mouse rests there for a step: hover is tested in Step, and the press
    // and release events of the next step use it.
    static void Hover(int32_t x, int32_t y) {
        MouseTo(x, y);
        Step();
    }
    static void Click(int32_t x, int32_t y) {
        Press(x, y);
        Release(x, y);
    }

    // An instance variable, a built-in variable, and an element of an array variable.
    static double Get(const ScriptValue& instance, int32_t slot) {
        return Compiled::Num(Compiled::TargetSlot(Compiled::Int(instance), slot));
    }
    static std::string GetText(const ScriptValue& instance, int32_t slot) {
        return TextOf(Compiled::TargetSlot(Compiled::Int(instance), slot));
    }
    static void Set(const ScriptValue& instance, int32_t slot, const Local& value) {
        Compiled::SetTargetSlot(Compiled::Int(instance), slot, value);
    }
    static double GetBuiltin(const ScriptValue& instance, Compiled::Ref variable);
    static void SetBuiltin(const ScriptValue& instance, Compiled::Ref variable, const Local& value);
    static double ElementOf(const ScriptValue& instance, int32_t slot, int32_t index) {
        return Compiled::Num(Compiled::Element(Compiled::TargetSlot(Compiled::Int(instance), slot), index));
    }
    // Runs one of the instance's compiled events with it as self and other.
    static void RunEvent(const ScriptValue& instance, CodeFunction event);
};

}  // namespace UiGame
