#pragma once
// Test support for assembled physics games: the manifest's head (the game and
// its one 16 x 16 block sprite), the shape of a 16 x 16 box about its centre,
// and the code that writes a labelled variable to the output.

#include <string>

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
