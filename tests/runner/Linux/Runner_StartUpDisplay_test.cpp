// The runner's real start-up under a display (Xvfb with Mesa's software
// renderer in CI), in this process, over a small game: a 64 x 32 background
// stretched over a 640 x 480 room. What the modules handed each other at
// start-up is then seen through the built-in registries: background sizes
// and stretch, buffer transfers of surface pixels, the sample counts and the
// video adapters the device found, and the display-mode switch of the options.

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include "../Files/Function/BuiltinByName.h"
#include "../Files/Graphics_API/DisplayTestEnvironment.h"
#include "../Files/Runner/ContainerBuilder.h"
#include "../../game_real/RealGameShutdown.h"
#include "Files/Code/Code_Statics.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Graphics_API/GR_Capture.h"
#include "Files/Run/Run_Main.h"
#include "Files/Run/Run_Services.h"
#include "Files/Run/Run_Shutdown.h"
#include "Files/Runner/GameData_LinkRecord.h"
#include "Files/Runner/GameData_Load.h"
#include "Files/Support/Linux/Support_FileM.h"
#include "Linux/CommandLineM.h"
#include "Linux/MessageBoxM.h"
#include "Linux/PlayforgeM.h"
#include "Platform/MemoryManager.h"

namespace {

constexpr int32_t kBackgroundWidth = 64;
constexpr int32_t kBackgroundHeight = 32;

// Header, options, one background on its own page, one room showing it stretched.
std::vector<uint8_t> StretchedBackgroundGame() {
    ContainerBuilder b;
    HeaderFields header;
    header.width = 640;
    header.height = 480;
    header.flags = 0x28;  // texture interpolation, the cursor shown; windowed, no vertical sync
    header.roomOrder = {0};
    AddHeader(b, header);
    AddOptions(b, OptionFields{});
    b.Begin("BGND").U32(1).Ref("bg");
    b.Label("bg").Ref("bg_name").U32(0).U32(0).U32(0).Ref("tpe");
    b.End();
    b.Begin("ROOM").U32(1).Ref("room");
    b.Label("room").U32(0).U32(0).I32(640).I32(480).I32(30).U32(0).I32(0).U32(0);  // name .. show colour
    b.I32(-1).U32(0).Ref("backgrounds").U32(0).U32(0).U32(0).Zeros(32);           // code, flags, lists
    b.Label("backgrounds").U32(1).Ref("slot0");
    b.Label("slot0").U32(1).U32(0).I32(0).I32(0).I32(0).U32(0).U32(0).I32(0).I32(0).U32(1);  // stretched
    b.End();
    b.Begin("TPAG").U32(1).Ref("tpe");
    b.Label("tpe");
    for (int16_t field : {0, 0, kBackgroundWidth, kBackgroundHeight, 0, 0, kBackgroundWidth, kBackgroundHeight,
                          kBackgroundWidth, kBackgroundHeight, 0})
        b.I16(field);
    b.End();
    AddStrings(b, HeaderStrings());
    std::vector<uint8_t> png;
    const std::vector<uint8_t> pixels(static_cast<size_t>(kBackgroundWidth) * kBackgroundHeight * 4, 0xFF);
    EXPECT_TRUE(Png_Encode(pixels.data(), kBackgroundWidth, kBackgroundHeight, &png));
    b.Begin("TXTR").U32(1).Ref("page");
    b.Label("page").U32(0).Ref("png");
    b.Align(4).Label("png").Bytes(png.data(), png.size());
    b.Text("bg_name", "bg_sky");
    b.End();
    return b.Finish();
}

// A built-in variable read as a script reads it (element 0).
double BuiltinVariable(const char* name) {
    const int32_t index = Variable_BuiltIn_Find(name);
    EXPECT_GE(index, 0) << name;
    if (index < 0) return -1.0;
    Val value;
    g_BuiltinVariables[index].getter(nullptr, 0, value.get());
    return value.v.kind == VALUE_REAL ? value.v.real : -1.0;
}

class RunnerStartUpDisplay : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!Platform_HasDisplay()) return;
        DisplayTest_UseSoftpipe();
        char pattern[] = "/tmp/tessarin_startup_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        s_dataHome = pattern;
        setenv("XDG_DATA_HOME", s_dataHome.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (s_dataHome + "/config").c_str(), 1);
        setenv("ALSOFT_DRIVERS", "null", 1);
        MemoryManager_StaticInit();
        EmbeddedContainer() = StretchedBackgroundGame();
        GameData_SetLinkRecordProvider(ProvideEmbeddedContainer);
        Runner_InstallServices();
        const char* argv[] = {"runner"};
        g_pRunnerCommandLine = CommandLine_FromArguments(1, argv);
        Runner_ParseCommandLine(g_pRunnerCommandLine);
        ASSERT_TRUE(Runner_InitModules());
        Runner_StartUp();
        s_started = g_RunStatus == kRunRunning;
    }
    static void TearDownTestSuite() {
        if (!Platform_HasDisplay()) return;
        RealGame_Shutdown();
        GameData_SetLinkRecordProvider(nullptr);
        std::filesystem::remove_all(s_dataHome);
    }
    void SetUp() override {
        if (!Platform_HasDisplay()) GTEST_SKIP() << "no display";
        ASSERT_TRUE(s_started) << "the game did not start";
    }

    static inline std::string s_dataHome;
    static inline bool s_started = false;
};

TEST_F(RunnerStartUpDisplay, ABackgroundReadsItsSizeAndIsStretchedOverItsRoom) {
    EXPECT_EQ(BuiltinVariable("background_width"), kBackgroundWidth);
    EXPECT_EQ(BuiltinVariable("background_height"), kBackgroundHeight);
    EXPECT_EQ(BuiltinVariable("background_xscale"), 640.0 / kBackgroundWidth);
    EXPECT_EQ(BuiltinVariable("background_yscale"), 480.0 / kBackgroundHeight);
}

// Pixels of a drawn surface into a buffer, changed there, and back into the
// surface: both directions in the device's read-back layout (B, G, R, A bytes).
TEST_F(RunnerStartUpDisplay, BufferTransfersRoundTripADrawnSurface) {
    const double surface = RealByName("surface_create", {8, 4});
    ASSERT_GE(surface, 0.0);
    RealByName("surface_set_target", {surface});
    RealByName("draw_clear_alpha", {0x0000FF, 1.0});  // red, as 0x00BBGGRR
    RealByName("surface_reset_target");
    const double buffer = RealByName("buffer_create", {8 * 4 * 4, 0, 1});
    ASSERT_GE(buffer, 0.0);

    CallByName("buffer_get_surface", {buffer, surface, 0, 0, 0});
    const std::vector<double> red = {0, 0, 0xFF, 0xFF};  // B, G, R, A
    for (int byte = 0; byte < 4; ++byte)
        EXPECT_EQ(RealByName("buffer_peek", {buffer, 31 * 4 + byte, 1}), red[static_cast<size_t>(byte)]) << byte;

    CallByName("buffer_fill", {buffer, 0, 5, static_cast<double>(0xFF00FF00u), 8 * 4 * 4});  // opaque green, B G R A = 00 FF 00 FF
    CallByName("buffer_set_surface", {buffer, surface, 0, 0, 0});
    EXPECT_EQ(RealByName("surface_getpixel_ext", {surface, 7, 3}), static_cast<double>(0xFF00FF00u));
    EXPECT_EQ(RealByName("surface_getpixel_ext", {surface, 0, 0}), static_cast<double>(0xFF00FF00u));

    CallByName("buffer_delete", {buffer});
    CallByName("surface_free", {surface});
}

// display_aa is the mask of the sample counts (2, 4, 8, 16) the driver's
// renderbuffers take.
TEST_F(RunnerStartUpDisplay, DisplayAaHoldsTheSampleCountsTheDriverOffers) {
    GLint most = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &most);
    int32_t expected = 0;
    for (int32_t n = 2; n <= 16; n *= 2)
        if (n <= most) expected |= n;
    EXPECT_EQ(BuiltinVariable("display_aa"), expected);
    if (most >= 2) {
        EXPECT_NE(BuiltinVariable("display_aa"), 0.0);
    }
}

TEST_F(RunnerStartUpDisplay, OsGetInfoNamesTheVideoAdapters) {
    const double map = RealByName("os_get_info");
    ASSERT_GE(map, 0.0);
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    ASSERT_NE(renderer, nullptr);
    EXPECT_EQ(TextByName("ds_map_find_value", {map, "video_adapter_0_name"}), renderer);
    const char* display = SDL_GetDisplayName(0);
    ASSERT_NE(display, nullptr);
    EXPECT_EQ(TextByName("ds_map_find_value", {map, "video_adapter_0_device_name"}), display);
    CallByName("ds_map_destroy", {map});
}

// The options' display-mode switch: -1 and 255 keep a setting, so only the
// values given must match a mode of the display.
TEST_F(RunnerStartUpDisplay, TheOptionsDisplayModeSwitchKeepsWhatItIsNotGiven) {
    ASSERT_NE(g_RunServices.displayChangeSettings, nullptr);
    SDL_DisplayMode desktop;
    ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &desktop), 0);
    bool tiny = false;  // the display has a 320 x 240 mode
    for (int i = 0; i < SDL_GetNumDisplayModes(0); ++i) {
        SDL_DisplayMode mode;
        if (SDL_GetDisplayMode(0, i, &mode) == 0 && mode.w == 320 && mode.h == 240) tiny = true;
    }
    struct Case {
        int32_t width, height, frequency, depth;
        bool taken;
    };
    for (const Case& c : {Case{desktop.w, desktop.h, 255, 255, true}, Case{-1, -1, 255, 255, true},
                          Case{desktop.w, -1, 255, 32, true}, Case{320, 240, 255, 255, tiny},
                          Case{desktop.w + 1, desktop.h, 255, 255, false}})
        EXPECT_EQ(g_RunServices.displayChangeSettings(c.width, c.height, c.frequency, c.depth), c.taken)
            << c.width << "x" << c.height << " " << c.frequency << "Hz " << c.depth;
}

}  // namespace
