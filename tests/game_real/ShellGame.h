#pragma once
// Test support: the real game started in this process as `tessarin` starts
// it (no window, no graphics device, OpenAL Soft's null device, the save area
// under a folder of the test's own), once per process: its first room is
// entered, so ObjMain's Create has run the shell's start-up. Tests then call
// the compiled scripts with the controller as self, through the same calls
// the game's code makes. Everything is finalised when the process ends.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ConsoleLines.h"
#include "RealGameShutdown.h"
#include "Files/Code/Compiled.h"
#include "Files/Code/Code_Statics.h"
#include "Files/Run/Run_Main.h"
#include "Files/Run/Run_Services.h"
#include "Files/Run/Run_Shutdown.h"
#include "Files/Runner/GameData_Load.h"
#include "Files/Sound/Audio_Stream.h"
#include "Files/Support/Linux/Support_FileM.h"
#include "Linux/CommandLineM.h"
#include "Linux/GameLinkM.h"
#include "Linux/PlayforgeM.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"
#include "TessarinAssets.h"

// The board rules' level script: until it is linked in, the shell reads every level as 0.
__attribute__((weak)) ScriptValue* pfl_Script_GetGameLevel(CInstance*, CInstance*, ScriptValue*, int32_t,
                                                            ScriptValue**);

namespace ShellGame {

inline bool BoardRulesLinked() { return pfl_Script_GetGameLevel != nullptr; }

namespace G = Tessarin::GlobalSlot;
namespace B = Tessarin::Builtin;

// The folder the save area lives under (XDG_DATA_HOME) and the save area itself.
inline std::string& DataHome() {
    static std::string folder;
    return folder;
}
inline std::string SaveArea() { return DataHome() + "/Tessarin/"; }

// Everything the output console received since the start.
inline ConsoleLines& Output() {
    static ConsoleLines lines;
    return lines;
}

inline std::string ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}
inline void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// The controller instance (ObjMain) of the running game.
inline CInstance* Controller() {
    CInstance* self = nullptr;
    CInstance* other = nullptr;
    for (CInstance* i : Compiled::With(Tessarin::Object::ObjMain, self, other)) return i;
    return nullptr;
}

// A compiled script called with the controller as self and other.
template <typename... A>
Compiled::Local Script(ScriptFunction script, const A&... a) {
    CInstance* self = Controller();
    return Compiled::CallScript(script, self, self, a...);
}
// A built-in called as the game's code calls it.
template <typename... A>
Compiled::Local Builtin(Compiled::Ref builtin, const A&... a) {
    CInstance* self = Controller();
    return Compiled::Call(builtin, self, self, a...);
}

inline Compiled::Var Global(int32_t slot) { return Compiled::Global(slot); }
using Compiled::Num;
inline double At(int32_t slot, int32_t index) { return Compiled::Num(Compiled::Element(Global(slot), index)); }
inline std::string Text(const ScriptValue& v) {
    const char* t = ScriptValue_GetText(&v);
    return t != nullptr ? t : "<not a text>";
}
inline std::string TextAt(int32_t slot, int32_t index) { return Text(Compiled::Element(Global(slot), index)); }

// The current level as the board rules report it (0 while they are not linked in).
inline int32_t GameLevel() { return BoardRulesLinked() ? Compiled::Int(Script(pfl_Script_GetGameLevel)) : 0; }

class Environment : public ::testing::Environment {
public:
    void SetUp() override {
        // A folder named by TESSARIN_TEST_DATA_HOME is used and kept: runs in
        // several processes then share one save area.
        const char* given = std::getenv("TESSARIN_TEST_DATA_HOME");
        m_keep = given != nullptr && *given != '\0';
        if (m_keep) {
            DataHome() = given;
            std::filesystem::create_directories(DataHome());
        } else {
            char pattern[] = "/tmp/tessarin_shell_XXXXXX";
            ASSERT_NE(mkdtemp(pattern), nullptr);
            DataHome() = pattern;
        }
        setenv("XDG_DATA_HOME", DataHome().c_str(), 1);
        setenv("XDG_CONFIG_HOME", (DataHome() + "/config").c_str(), 1);
        setenv("ALSOFT_DRIVERS", "null", 1);
        unsetenv("DISPLAY");  // no dialog may open
        unsetenv("WAYLAND_DISPLAY");
        m_previousOutput = OutputConsole;
        OutputConsole = &Output();

        MemoryManager_StaticInit();
        // The tests step the music's stream workers themselves (AudioFrames), from the first track on.
        Stream_SetManualForTests(true);
        GameData_SetLinkRecordProvider(Game_GetLinkRecordProvider());
        Runner_InstallServices();
        // As on a machine without graphics: no window, no device (the null audio device stays).
        g_RunServices.windowCreate = nullptr;
        g_RunServices.deviceInit = nullptr;
        const char* argv[] = {"tessarin"};
        g_pRunnerCommandLine = CommandLine_FromArguments(1, argv);
        Runner_ParseCommandLine(g_pRunnerCommandLine);
        ASSERT_TRUE(Runner_InitModules());
        Runner_StartUp();
        ASSERT_NE(Controller(), nullptr) << "the first room holds the game's controller";
    }

    void TearDown() override {
        RealGame_Shutdown();
        OutputConsole = m_previousOutput;
        if (!m_keep) Support_DeleteFolderTree(DataHome().c_str());
    }

private:
    tagIConsole* m_previousOutput = nullptr;
    bool m_keep = false;
};

}  // namespace ShellGame
