#pragma once
// Test support: the runner's real start-up in the test's process, under a
// display (Xvfb with Mesa's software renderer in CI), on a game file written
// to a temporary folder that also holds its save area; and a small game of
// black 640 x 480 rooms to run.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../Files/Graphics_API/DisplayTestEnvironment.h"
#include "../Files/Runner/ContainerBuilder.h"
#include "../../game_real/RealGameShutdown.h"
#include "Files/IO/IO_Main.h"
#include "Files/Run/Run_Main.h"
#include "Linux/MessageBoxM.h"
#include "Linux/ProcessMessagesM.h"

// `rooms` black 640 x 480 rooms in a window that keeps the room's aspect.
inline std::vector<uint8_t> InProcessRunner_BlackRooms(int rooms) {
    ContainerBuilder b;
    HeaderFields header;
    header.width = 640;
    header.height = 480;
    header.flags = 0x10;  // keep the aspect: a surface of another shape is letterboxed
    header.roomOrder.clear();
    for (int i = 0; i < rooms; ++i) header.roomOrder.push_back(i);
    AddHeader(b, header);
    AddOptions(b, OptionFields{});
    b.Begin("ROOM").U32(static_cast<uint32_t>(rooms));
    for (int i = 0; i < rooms; ++i) b.Ref("room" + std::to_string(i));
    for (int i = 0; i < rooms; ++i) {
        const std::string room = "room" + std::to_string(i);
        b.Label(room).U32(0).U32(0).I32(640).I32(480).I32(60).U32(0).I32(0).U32(1);  // name .. black, shown
        b.I32(-1).U32(0).Ref(room + "_backgrounds").U32(0).U32(0).U32(0).Zeros(32);  // code, flags, lists
        b.Label(room + "_backgrounds").U32(0);
    }
    b.End();
    AddStrings(b, HeaderStrings());
    return b.Finish();
}

// One frame as the run loop runs it, then the window's messages.
inline void InProcessRunner_Frame() {
    RunServices_Call(g_RunServices.copyPendingPointers);
    Run_Frame();
    ProcessMessages();
}

// Writes the game (and "options.ini" when given) to a new folder named from
// `prefix` and starts it; true when it runs. The folder is kept in *folder.
inline bool InProcessRunner_Start(const char* prefix, const std::vector<uint8_t>& game, const char* optionsIni,
                                  std::string* folder) {
    DisplayTest_UseSoftpipe();
    std::string pattern = std::string("/tmp/") + prefix + "_XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) return false;
    *folder = pattern;
    setenv("XDG_DATA_HOME", folder->c_str(), 1);
    setenv("XDG_CONFIG_HOME", (*folder + "/config").c_str(), 1);
    setenv("ALSOFT_DRIVERS", "null", 1);
    std::ofstream(*folder + "/game.win", std::ios::binary)
        .write(reinterpret_cast<const char*>(game.data()), static_cast<std::streamsize>(game.size()));
    if (optionsIni != nullptr) std::ofstream(*folder + "/options.ini") << optionsIni;
    MemoryManager_StaticInit();
    Runner_InstallServices();
    const std::string file = *folder + "/game.win";
    const char* argv[] = {"runner", "-game", file.c_str()};
    g_pRunnerCommandLine = CommandLine_FromArguments(3, argv);
    Runner_ParseCommandLine(g_pRunnerCommandLine);
    if (!Runner_InitModules()) return false;
    Runner_StartUp();
    if (g_RunStatus != kRunRunning) return false;
    InProcessRunner_Frame();  // input before the first step is dropped
    return true;
}

inline void InProcessRunner_Stop(const std::string& folder) {
    RealGame_Shutdown();
    if (!folder.empty()) std::filesystem::remove_all(folder);
}
