#pragma once
// Test support for assembled physics games: the manifest's head (the game and
// its one 16 x 16 block sprite), the shape of a 16 x 16 box about its centre,
// the code that writes a labelled variable or value to the output, and
// built-in calls with number arguments.

#include <string>
#include <vector>

#include "BytecodeGame.h"
#include "RunnerExecutable.h"

// The manifest up to its objects: `{"game": ..., "sprites": [SprBlock],`.
inline std::string PhysicsGameHead(const std::string& name) {
    return R"({"game": {"name": ")" + name + R"(", "header_version": 15},
 "sprites": [{"name": "SprBlock", "frames": [")" + std::string(TESTGAME_ASSETS_DIR) +
           R"(/block.png"], "bbox_mode": "full", "masks": "none"}],)";
}

// A 16 x 16 box about the instance's position, as physics shape points.
constexpr const char* kPhysicsCentredBox = "[[-8, -8], [8, -8], [8, 8], [-8, 8]]";

// The runner playing an assembled game headless: Play builds the game from
// its manifest and code, runs it and gives its status and output (false,
// with the writer's message in *out, when the game cannot be built).
class RunnerPhysicsGame : public RunnerExecutable {
protected:
    bool Play(const std::string& manifest, const std::string& code, int* status, std::string* out) {
        WriterOutput game;
        if (!BuildBytecodeGame(manifest, code, &game, out)) return false;
        Write("game.win", game.container);
        *status = Run("-game game.win -headless -output game_out.txt");
        *out = ReadFile(folder_ / "game_out.txt");
        return true;
    }
};

// Writes `label` followed by the text of the variable.
inline std::string PrintVariable(const std::string& label, const std::string& variable) {
    return "    push.s \"" + label + "\"\n    push.v $" + variable +
           "$\n    call.i string argc=1\n    add.v.s\n    call.i show_debug_message argc=1\n    popz.v\n";
}

// A built-in call with number arguments (pushed last first); its result stays on the stack.
inline std::string PhysicsCall(const std::string& name, const std::vector<double>& args) {
    std::string code;
    for (auto a = args.rbegin(); a != args.rend(); ++a)
        code += "    push.d " + std::to_string(*a) + "\n    conv.d.v\n";
    return code + "    call.i " + name + " argc=" + std::to_string(args.size()) + "\n";
}

// Writes `label` followed by the value on top of the stack (taken off it
// through the global `shown`, which the code declares).
inline std::string PrintTop(const std::string& label) {
    return "    pop.v.v $shown$\n    push.s \"" + label +
           "\"\n    push.v $shown$\n    call.i string argc=1\n    add.v.s\n    call.i show_debug_message argc=1\n    popz.v\n";
}

// objMain's step entry: counts the global `steps` up by one and goes on
// only at step `at`, else branches to `otherwise`.
inline std::string PhysicsStepUntil(int at, const std::string& otherwise) {
    return R"(
.entry pfl_Object_objMain_Step_0
    push.v $steps$
    push.e 1
    add.i.v
    pop.v.v $steps$
    push.v $steps$
    push.e )" + std::to_string(at) + R"(
    set.i.v kind=3
    bf )" + otherwise + "\n";
}
