// Tessarin started headless in this process as `tessarin -headless` starts
// it, on the recording device: its header asks for texture interpolation,
// so every sprite of its first room is drawn with linear filtering.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "Files/Graphics_API/GR_Device.h"
#include "Files/Graphics_API/GR_DeviceRecording.h"
#include "Files/Run/Run_Main.h"
#include "Files/Run/Run_Services.h"
#include "Files/Runner/GameData_Load.h"
#include "Files/Runner/GameHeader.h"
#include "Linux/CommandLineM.h"
#include "Linux/GameLinkM.h"
#include "Linux/PlayforgeM.h"
#include "Platform/MemoryManager.h"
#include "RealGameShutdown.h"

namespace {

GRDeviceRecording* s_device = nullptr;

IGraphicsDevice* MakeRecordingDevice() {
    s_device = new GRDeviceRecording();
    return s_device;
}

// The filter of stage 0's magnification and minification at every draw,
// following the journal's sampler-state lines: "p" point, "l" linear, one
// pair per draw ("ll ll ...").
std::string FiltersAtDraws(const std::vector<std::string>& journal, size_t from) {
    char mag = '?', min = '?';
    std::string draws;
    const std::string magLine = "SetSamplerState 0 " + std::to_string(GRSAMP_MAGFILTER) + " ";
    const std::string minLine = "SetSamplerState 0 " + std::to_string(GRSAMP_MINFILTER) + " ";
    for (size_t i = 0; i < journal.size(); ++i) {
        const std::string& line = journal[i];
        const auto filter = [&](const std::string& prefix) {
            return std::stoul(line.substr(prefix.size())) == kGRFilterLinear ? 'l' : 'p';
        };
        if (line.rfind(magLine, 0) == 0) mag = filter(magLine);
        if (line.rfind(minLine, 0) == 0) min = filter(minLine);
        if (i >= from && line.rfind("DrawPrimitive", 0) == 0) draws += std::string{mag, min, ' '};
    }
    return draws;
}

TEST(RealGameFiltering, TheFirstRoomDrawsWithLinearFiltering) {
    char pattern[] = "/tmp/tessarin_filtering_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string home = pattern;
    setenv("XDG_DATA_HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
    setenv("ALSOFT_DRIVERS", "null", 1);
    MemoryManager_StaticInit();
    GR_Device_SetFactory(MakeRecordingDevice);
    GameData_SetLinkRecordProvider(Game_GetLinkRecordProvider());
    Runner_InstallServices();
    g_pRunnerCommandLine = MEM_STRDUP("tessarin -headless");
    Runner_ParseCommandLine(g_pRunnerCommandLine);
    ASSERT_TRUE(Runner_InitModules());
    Runner_StartUp();
    ASSERT_EQ(g_RunStatus, kRunRunning) << "the game did not start";
    ASSERT_NE(s_device, nullptr);
    EXPECT_NE(g_HeaderFlags & kHeaderFlagInterpolate, 0u) << "the game's header asks for interpolation";

    const size_t started = s_device->journal.size();
    for (int frame = 0; frame < 3; ++frame) Run_Frame();
    const std::string filters = FiltersAtDraws(s_device->journal, started);
    ASSERT_FALSE(filters.empty()) << "the first room drew nothing";
    EXPECT_EQ(filters.find_first_not_of("l "), std::string::npos) << filters;

    RealGame_Shutdown();
    GR_Device_SetFactory(nullptr);
    std::filesystem::remove_all(home);
}

}  // namespace
