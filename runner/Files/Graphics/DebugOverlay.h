#pragma once
// The debug overlay and frame profiler, drawn over every frame just before
// the scene ends: a timing bar per marked section of the frame with the
// frames per second, texture swaps and batches (flag bit 1), an information
// panel with the runner banner, the game's name and version and two toggles
// (bits 0 and 3), and the audio debug views (bits 4 and 5) that the audio
// layer draws through this overlay's routines. It writes with its own
// bitmap font (DebugOverlay_Font) and keeps the frames-per-second statistics
// printed at shutdown (DebugOverlay_Fps).
//
// The flag word is g_OverlayFlags. Coordinates are window pixels, y down.
// Main thread only.

#include <cstdint>

constexpr uint8_t kOverlayInfoPanel = 1;
constexpr uint8_t kOverlayFps = 2;
constexpr uint8_t kOverlayToggles = 8;
constexpr uint8_t kOverlayAudio = 16;
constexpr uint8_t kOverlayAudioSync = 32;

constexpr int32_t kOverlayMaxMarkers = 1024;
constexpr int32_t kOverlayMarkerStack = 42;
constexpr double kOverlayBarMicroseconds = 66666.664;  // across the full window width
constexpr int32_t kOverlayTextBuffer = 2048;
constexpr uint32_t kOverlayTotalColour = 0xFF000080u;  // 0xAABBGGRR

struct TimingMarker {
    int64_t start, end;  // microseconds of the runner clock
    uint32_t colour;     // 0xAABBGGRR
    const char* label;   // not owned
};

struct DebugOverlayState {
    TimingMarker markers[kOverlayMaxMarkers];
    int32_t markerCount;
    int32_t open[kOverlayMarkerStack];  // indices of the open markers
    int32_t depth;
    int64_t frameStart;
    bool frameOpen;
    int64_t swapsAtStart, batchesAtStart;  // the running counters when the frame began
    int32_t gestureStep;
};
extern DebugOverlayState g_DebugOverlay;

// What the audio layer draws inside the overlay pass (null: nothing).
struct DebugOverlayAudioViews {
    void (*drawDebugView)();
    void (*drawSyncDebug)();
};
extern DebugOverlayAudioViews g_DebugOverlayAudioViews;

// At device start: the markers and the gesture start over, and the font
// texture is made again on first use (the old device took its textures).
void DebugOverlay_Init();
// Frees the font texture (before the texture objects are freed at shutdown).
void DebugOverlay_Shutdown();
// Installs the frame brackets into the device layer, the overlay's drawing
// set-up for the virtual buttons and the markers around the step's parts.
void DebugOverlay_InstallServices();

void DebugOverlay_StartFrame();
void DebugOverlay_EndFrame();
// A marker opened outside a frame opens one; the 1025th marker of a frame is ignored.
void DebugOverlay_BeginMarker(uint32_t colour, const char* label);
void DebugOverlay_EndMarker();

// Window-pixel projection and the overlay's states; EndDraw puts back what BeginDraw found.
void DebugOverlay_BeginDraw();
void DebugOverlay_EndDraw();
// An untextured rectangle at depth 0; colour 0xAARRGGBB as it is.
void DebugOverlay_DrawRect(float x, float y, float width, float height, uint32_t colour);
// Up to n characters (n < 0: all) at (x, y) scaled by sx, sy; colour
// 0xAABBGGRR. Returns the advance in pixels.
float DebugOverlay_DrawText(float x, float y, float sx, float sy, uint32_t colour, const char* text, int32_t n);
float DebugOverlay_Print(float x, float y, uint32_t colour, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
// Four outline copies one pixel off diagonally, then the text; the advance + 2.
float DebugOverlay_PrintOutlined(float x, float y, uint32_t outline, uint32_t colour, const char* format, ...)
    __attribute__((format(printf, 5, 6)));
float DebugOverlay_PrintCentred(float y, float width, uint32_t colour, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
float DebugOverlay_TextWidth(const char* text, int32_t n);
// The glyph height of '@' plus 2 (the audio views' row height).
int32_t DebugOverlay_LineHeight();

// The overlay's own mouse handling: the opening gestures and the panel's labels.
void DebugOverlay_HandleInput();
// One release at (x, y) fed to a gesture; true when it completed it.
struct OverlayGestureStep {
    uint8_t column, row, tolerance;
};
bool DebugOverlay_MatchGesture(float x, float y, int32_t* counter, const OverlayGestureStep* steps, int32_t length);
