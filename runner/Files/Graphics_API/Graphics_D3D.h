#pragma once
// The graphics device for the lifetime of the program: created for the main
// window with a fixed ladder of fallbacks and its steps logged, each frame's
// scene begun and ended, the back buffer presented, a lost device found and
// reset, resets on request (window size, full screen, vertical sync,
// antialiasing) through the display-reset countdown, clears, and the release
// at shutdown. Also the [Windows] keys of "options.ini".
//
// Sizes are in pixels. Main thread only.

#include <cstdint>

#include "Files/Graphics_API/GR_Device.h"

struct GRTexture;

class IniFile;

constexpr int32_t kNoPendingSize = -1;
constexpr int32_t kDisplayResetWindowed = 10;  // countdown after a window size change
constexpr int32_t kDisplayResetNow = 1;        // countdown for a reset on the next frame
constexpr int32_t kDeviceFailureExitCode = -1;

// What the device layer and the main window share.
struct GRDisplayState {
    GRPresentParams present;      // kept between resets
    bool extendedAvailable;       // the presentation that can wait for the vertical blank itself
    bool plainInterface;
    bool alternateSync;
    bool vsync;
    int32_t multisample;          // 0, 2, 4, 8 or 16
    int32_t swapEffect;           // the swap-effect setting
    bool manualClears;
    bool softwareVertexProcessing;
    bool interpolate;             // texture interpolation taken from the header flags
    bool keepAspect;
    uint32_t supportedMultisample;  // bits 2, 4, 8, 16
    int32_t simultaneousTargets;
    int32_t backBufferWidth, backBufferHeight;
    int32_t clientWidth, clientHeight;
    int32_t windowedWidth, windowedHeight;  // remembered windowed client size
    int32_t pendingWidth, pendingHeight;    // -1: none
    int32_t savedWidth, savedHeight;        // taken when switching to full screen; -1: none
    int32_t screenWidth, screenHeight;      // given to viewport and projection
    bool fullscreen;
    bool userSized;               // the user resized the window: no re-centring at the next reset
    int32_t sceneDepth;           // 0 or 1
    bool firstShowPending;
    int64_t presentMicroseconds;  // end of the scene to after the present, last frame
    GRHandle whiteTexture;        // 1 x 1 opaque white, 0 until made
    bool borderless;              // header flag bit 14
};
extern GRDisplayState g_GRDisplay;

// What the device layer calls of its neighbours; each is installed by its
// owner, and a null hook means the neighbour is not present yet.
struct GRDeviceHooks {
    // The main window (Graphics_Window).
    bool (*windowExists)();
    void (*windowClientSize)(int32_t* width, int32_t* height);
    void (*windowShow)();                        // shown and drawn once
    // Windowed (true) or full screen at the client size; `centre`: centred on the screen.
    void (*windowApplyMode)(bool windowed, int32_t width, int32_t height, bool centre);
    void (*windowResizeClient)(int32_t width, int32_t height);  // in place
    // The debug overlay: its start with each new device and its frame brackets (the overlay fills them).
    void (*overlayInit)();
    void (*overlayStartFrame)();
    void (*overlayEndFrame)();
    // Render-target stack, surfaces and texture slots (their modules fill them).
    void (*renderTargetsPopAll)();
    int32_t (*renderTargetDepth)();
    void (*renderTargetPop)();
    void (*surfacesFreeAll)();
    void (*textureSlotsClear)();
    void (*vertexBuffersReleaseAll)();  // script and batcher vertex buffers
    void (*batchEndFrame)();
};
extern GRDeviceHooks g_GRDeviceHooks;

// Everything back to the start of the process (also tests).
void GR_D3D_ResetState();

// --- lifecycle ---
bool GR_D3D_Init(int32_t width, int32_t height, uint32_t headerFlags);
bool GR_D3D_CreateDevice(int32_t width, int32_t height, uint32_t headerFlags);
bool Start_Frame();
bool End_Frame(bool present);
bool GR_D3D_BeginScene();
bool GR_D3D_EndScene();
bool GR_D3D_Present();
bool GR_D3D_Reset();
bool GR_D3D_ResetDisplay();
// colour 0x00BBGGRR with the alpha byte passed through; flags kGRClear*.
void GR_D3D_Clear(uint32_t colour, float z, uint32_t stencil, uint32_t flags);
void GR_D3D_Shutdown();
// The device's 1 x 1 opaque white texture as a texture object the batcher can
// bind (untextured shapes drawn through a user shader sample it); null until
// the device made it.
GRTexture* GR_D3D_WhiteTexture();
void GR_D3D_Release();
bool GR_Display_ShowWindowFirst();
void GR_Display_LeaveFullscreenNow();
void GR_Display_ApplyPendingSize();
void GR_SetScreenSize(int32_t width, int32_t height);
void GR_D3D_SetViewport(int32_t x, int32_t y, int32_t width, int32_t height);

// --- settings ---
void GR_Display_SetAntialias(int32_t samples);
void GR_Display_SetVSync(bool on);
bool GR_D3D_GetInterpolationSetting();
// Whether start-up accepts the display's colour depth (bits per pixel).
bool GR_D3D_ColourDepthAccepted(int32_t bits);
// The [Windows] section of "options.ini".
void GR_ReadIniOptions(IniFile* ini);
