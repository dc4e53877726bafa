#pragma once
// The run state behind the global built-in variables: the classic score,
// lives and health with their display switches and captions, the room-change
// request's transition, frame figures, display facts and the game's identity.
//
// The run loop, the drawing code, the graphics device and the game loader
// write the fields they own; the built-in variables read them and write the
// ones scripts may change. `RunState_InitGlobals` sets the defaults at start
// (the main program calls it from its global set-up, before the built-in
// variables are registered) and `RunState_ResetGlobals` ends a run.
// Main thread only.

#include <cstdint>

struct ScriptString;

constexpr int32_t kApplicationSurfaceNone = static_cast<int32_t>(0xFEEEDEADu);  // reads -17899859
constexpr const char* kDefaultDisplayName = "Made with Playforge";

struct RunState {
    // Room and score.
    int32_t roomIndex = 0;  // the current room
    int32_t transitionKind = 0;
    int32_t score = 0;
    int32_t lives = -1;
    double health = 100.0;
    uint8_t showScore = 1, showLives = 0, showHealth = 0;
    uint8_t captionInUse = 0;              // saved with the game
    ScriptString* captionScore = nullptr;  // held references, or null
    ScriptString* captionLives = nullptr;
    ScriptString* captionHealth = nullptr;
    int32_t cursorSprite = -1;
    // Frame figures and events.
    int32_t fps = 0;             // frames counted in the last whole second
    float fpsReal = 0.0f;        // 1,000,000 / the last frame's microseconds
    int64_t deltaTime = 0;       // microseconds between the starts of the last two steps
    int32_t asyncLoad = -1;      // map id of the asynchronous event being delivered, else -1
    uint8_t actionRelative = 0;  // the action library's relative flag
    // Display.
    int32_t applicationSurface = kApplicationSurfaceNone;  // while it does not exist
    int32_t viewCurrent = 0;  // view being drawn, 0 outside drawing
    int32_t displayAA = 0;    // mask of the multisample counts 2, 4, 8, 16 the device takes
    int32_t backBufferWidth = 0, backBufferHeight = 0;
    // The game's identity (texts owned by the game loader, never null).
    int32_t gameId = 0;
    const char* projectName = "";  // also the save folder's name
    const char* displayName = kDefaultDisplayName;
    uint32_t headerFlags = 0;  // the game header's first word; bit 0 disables debugging
};
extern RunState g_RunState;

// The game file's path as the loader settled it, or null (the loader owns the text).
extern const char* g_pGameFilePath;

// Defaults: transition 0, score 0, lives -1, health 100, show_score on, the
// others off, no caption in use, cursor -1, view 0, async_load -1, game id 0,
// no application surface, caption_health "Health: ", the other captions none.
// Releases captions a previous run left.
void RunState_InitGlobals();
// End of a run: releases the captions and the working directory, game id 0,
// no application surface.
void RunState_ResetGlobals();
