#pragma once
// What the entry point, the run loop and the shutdown need of the subsystems
// that sit above or beside them: the window and the graphics device, input,
// audio, rooms and the step, particles, the profiler, the debugger link and
// the platform services.
//
// Each is a hook that its owner installs in `g_RunServices`; a null hook
// means the subsystem is not present: an action does nothing, a query gives
// the answer named on its line. Main thread only.

#include <cstddef>
#include <cstdint>

struct RunServices {
    // --- module initialisation, in the order the entry point runs them ---
    void (*builtinPicturesRegister)();  // the pictures compiled into the runner
    void (*pendingPointersClear)();     // the window's pending pointer list zeroed
    void (*setCirclePrecision)(int32_t precision);
    void (*viewMappingsReset)();        // the 32 view-mapping records
    void (*particlesInit)();            // the particle module's tables
    void (*soundLegacyInit)();
    void (*pathTableClear)();
    void (*highscoreDefaults)();        // the high-score table's ten default entries

    // --- start-up ---
    // GR_Window_Create at the header's window size. Null: no window (success).
    bool (*windowCreate)(int32_t width, int32_t height);
    void (*windowFocus)();  // gives the main window the keyboard focus
    // GR_Display_ChangeSettings; -1 keeps a size, 255 a frequency or depth. Null: unchanged.
    bool (*displayChangeSettings)(int32_t width, int32_t height, int32_t frequency, int32_t depth);
    // GR_D3D_Init for the main window. Null: no device (success).
    bool (*deviceInit)(int32_t width, int32_t height, uint32_t headerFlags);
    void (*backgroundInitTextures)();
    void (*spriteInitTextures)();
    void (*fontCreateAllTextures)();
    void (*ioInit)();
    void (*particleCreateTextures)();   // "Part Create Textures"
    void (*debugInitRemoteInterface)();

    // --- the scene (splash and frames) ---
    void (*startFrame)();                // Start_Frame
    void (*endFrame)(bool present);      // End_Frame
    void (*clear)(uint32_t colour);      // Draw_Clear, 0xAARRGGBB
    bool (*getTextureInterpolation)();   // null: off
    void (*setTextureInterpolation)(bool linear);
    // A texture slot from image data (-1: none); its picture size (false: unknown).
    int32_t (*textureCreateFromData)(const uint8_t* data, size_t size);
    bool (*textureSize)(int32_t texture, int32_t* width, int32_t* height);
    // The window's client size. Null: the header's window size.
    void (*windowSize)(int32_t* width, int32_t* height);
    // One triangle fan with the texture over the given fractions of a window of
    // width x height, under an orthographic projection with y growing downwards.
    void (*drawSplashQuad)(int32_t texture, float left, float top, float right, float bottom, int32_t width,
                           int32_t height);

    // --- preparing the loaded game (null: nothing to prepare, success) ---
    bool (*extensionPrepare)();
    bool (*timelinePrepare)();
    bool (*objectPrepare)();
    void (*roomPrepare)();
    void (*soundOpenDevice)();
    void (*soundLegacyPrepare)();
    void (*audioPrepareAssets)();

    // --- the run ---
    void (*startGame)();              // StartGame: the first room is entered
    void (*endGame)();                // Run_EndGame
    void (*gotoRoom)(int32_t index);  // Run_GotoRoom
    void (*doAStep)();                // one step of the game
    void (*virtualButtonsDraw)();     // on-screen virtual buttons, end of the frame
    void (*dialogDraw)();             // the open modeless dialog, over everything at the end of the frame
    void (*gamepadsRediscover)();     // "gamepad discovered" again for every connected controller
    void (*soundTick)();
    void (*applyPendingWindowSize)();  // GR_Window_ApplyPendingSize
    void (*resetDisplay)();            // GR_D3D_ResetDisplay
    void (*copyPendingPointers)();     // pending pointer list into the frame pointer list
    void (*applicationSurfaceReset)(); // the frame render's surface record: none, -1 x -1, drawn, no resize
    void (*debugTick)();
    // vertex_* built-ins to their range-checking (true) or fast handlers.
    void (*selectVertexBuiltins)(bool checked);

    // --- the profiler (null: not profiling) ---
    bool (*profilerRunning)();
    int64_t (*profilerOwnTime)();  // microseconds the profiler itself spent in this frame
    void (*profilerBeginFrame)();
    void (*profilerEndFrame)();
    void (*profilerBeginStep)();
    void (*profilerEndStep)();
    void (*profilerEnterSync)();   // section "RoomSpeedSync"
    void (*profilerLeave)();
    void (*profilerInit)(const char* file, int32_t frames);
    bool (*profilerFileMode)();
    void (*profilerDump)();
    void (*profilerFree)();

    // --- shutdown, in the order it runs them ---
    void (*ioShutdown)();
    void (*soundHardwareQuit)();
    void (*achievementsWrite)();   // "achievementcache.dat"
    void (*socketsCloseAll)();
    void (*steamShutdown)();
    void (*highscoreWrite)();      // "hiscore.dat" when changed
    void (*motionPlanningFree)();
    void (*roomStatesFree)();      // every entered room still kept, deleted without events (a headless end)
    void (*roomsFree)();           // room templates, room order, room names
    void (*carryListFree)();       // each carried instance deleted, the list freed
    void (*objectListsFree)();     // per-event object lists and collision pairs
    void (*objectsFree)();
    void (*particlesFree)();
    void (*physicsFree)();         // the physics fixture table
    void (*spritesFree)();
    void (*vertexFormatsFree)();
    void (*backgroundsFree)();
    void (*textureSlotsFree)();
    void (*fontsFree)();
    void (*textShutdown)();
    void (*moduleStringsFree)();
    void (*soundsLegacyFree)();
    void (*deviceShutdown)();
    void (*windowDestroy)();
};

extern RunServices g_RunServices;

// Every hook back to null (tests).
void RunServices_Reset();

// Calls a hook when it is installed.
template <typename Hook, typename... Args>
inline void RunServices_Call(Hook hook, Args... args) {
    if (hook != nullptr) hook(args...);
}
