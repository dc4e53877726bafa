#pragma once
// The display as the graphics layer and the display built-ins see it: the
// screen's size, refresh rate and colour depth, the mouse on the screen, the
// two message boxes of the graphics layer, and the frames-per-second summary
// printed at shutdown.
//
// The screen is read through SDL's video subsystem, started on first use when
// a display is reachable and the run is not headless. Without a display the
// screen reads 640 x 480, frequency and depth -1, and the mouse 0, 0.

#include <cstdint>

constexpr int32_t kFallbackScreenWidth = 640;
constexpr int32_t kFallbackScreenHeight = 480;

// Starts SDL's video subsystem for the window system the environment names
// (never when headless); false when there is none or it cannot be reached.
// The window, the display queries and the clipboard all start it here.
bool GR_Display_StartVideo();

// Size of the primary screen.
int32_t GR_Display_GetScreenWidth();
int32_t GR_Display_GetScreenHeight();
// Current display settings; -1 when they cannot be read.
int32_t GR_Display_GetFrequency();
int32_t GR_Display_GetColourDepth();
// The cursor in screen coordinates.
int32_t GR_Display_GetMouseX();
int32_t GR_Display_GetMouseY();
// Moves the cursor, only while a window of the runner has the focus.
void GR_Display_SetMouse(int32_t x, int32_t y);

// Display modes. The desktop's own mode is not changed from a window: a
// change picks the display mode the window takes when it is full screen.
// Each value > 0 must match (depth in bits as GetColourDepth counts them);
// values <= 0 match anything. Test: whether such a mode exists. Change: true
// when one exists and the window took it (false without a window).
bool GR_Display_TestSettings(int32_t width, int32_t height, int32_t frequency, int32_t depth);
bool GR_Display_ChangeSettings(struct SDL_Window* window, int32_t width, int32_t height, int32_t frequency,
                               int32_t depth);

// The display adapters, one record per display SDL reports: the display's
// name as the device name, and as description the renderer of the graphics
// device once it is made (one renderer draws on every display of the
// session). Enumerating empties the records first; without a display there
// are none. The os_get_info keys read them.
void GR_Display_EnumAdapters();
void GR_Display_SetAdapterDescriptions(const char* description);
int32_t GR_Display_AdapterCount();
// Record i's texts (valid until the next enumeration); false past the last record.
bool GR_Display_GetAdapter(int32_t i, const char** description, const char** deviceName);

// A message box with an information icon, titled with the window caption.
void GR_Display_ShowError(const char* text);
// Leaves full screen first, then a message box titled with the window caption
// (start-up failures, show_message, action_message).
void GR_Display_ShowMessage(const char* text);
// The window caption the boxes use: the window layer's caption once it
// installs a source (null: none), else the game's display name.
void GR_Display_SetCaptionSource(const char* (*caption)());
const char* GR_Display_GetCaption();

// Shutdown: forwards to the debug overlay's frames-per-second summary
// (DebugOverlay_PrintFPSSummary), which the overlay installs; without an
// overlay nothing was counted and nothing is printed.
void GR_Display_PrintFPS();
void GR_Display_SetFPSSummaryPrinter(void (*printer)());

// Stops the video subsystem if the queries started it (shutdown).
void GR_Display_Shutdown();
