#pragma once
// The runner's entry and start-up: the command line, unflattening the files
// whose names spell folders, locating the game file, the fixed-order module
// initialisation, the logged start-up sequence, preparing every module of the
// loaded game and handing over to the run loop; the entry loop runs the whole
// sequence again when a game switch asks for it.
//
// Also the small platform routines the rest of the runner calls: the
// executable's path, the game's folder, the save folder, the crash handlers
// of a headless run, the splash picture and the range-checking switch.

#include <cstdint>

// --- the entry ---------------------------------------------------------------------

// The process entry (main calls it): sets the process up, runs passes of the
// entry loop while a restart is due, tears the process down. Returns 0,
// kExitNoGame when the last pass found no game, its container was refused or
// preparing the game failed (or the code of a process end that returned, in tests).
int Playforge_Main(int argc, char** argv);

// Process set-up shared by the entry and tests: the loader's readers and
// hooks, the script lookup, the stream file readers, the module statics.
void Runner_InstallServices();
// The modules that exist, handed to the run loop's hooks (called by Runner_InstallServices).
void Runner_InstallModuleServices();

// Passes of the entry loop over g_pRunnerCommandLine while a restart is due;
// the process's exit status (see Playforge_Main).
int Runner_RunPasses();

// Steps 2 to 5 of a pass: "data.win" beside the executable, the command line
// parsed, the crash handlers when a token is "-headless", the game file path
// made absolute.
void Runner_ParseCommandLine(const char* commandLine);

// The module initialisers in their fixed order, then one message pump. Always true.
bool Runner_InitModules();
// The logged start-up sequence; a failed step leaves the run stopped.
void Runner_StartUp();
// Loads every chunk, prepares the modules, starts the run.
bool PrepareGame();
// Prepares extensions, constants, scripts, timelines, objects, rooms and
// sounds; the failing step's text goes to a message box.
bool Runner_PrepareModules();
// Optional display-mode switch, the graphics device, then the textures.
bool InitGraphicsAndTextures();

// --- built-in families ----------------------------------------------------------------

// Every family in its fixed order; the order fixes the built-in indices the
// compiled game refers to.
enum BuiltinFamily : int32_t {
    FAMILY_HIGHSCORE,
    FAMILY_GAME,
    FAMILY_MATH,
    FAMILY_GRAPHIC,
    FAMILY_ACTION,
    FAMILY_FILE,
    FAMILY_RESOURCE,
    FAMILY_INTERACTION,
    FAMILY_3D,
    FAMILY_PARTICLE,
    FAMILY_MISC,
    FAMILY_DS,
    FAMILY_SOUND,
    FAMILY_PHYSICS,
    FAMILY_GAMEPAD,
    FAMILY_BUFFERS,     // buffers, then vertex buffers
    FAMILY_NETWORKING,
    FAMILY_SHADERS,     // shaders, then vertex formats, the Steam services, push notifications
    FAMILY_VEXA,        // platform services, then the Windows 8 stubs
    FAMILY_COUNT,
};
constexpr int32_t kFamilyRegistrarParts = 4;

// Installs part n of a family's registration (null empties the slot). The
// families that exist register from the start; the others are empty slots.
void InitPFLFunctions_SetRegistrar(BuiltinFamily family, int32_t part, void (*registrar)());
// Every slot back to the start (tests).
void InitPFLFunctions_ResetRegistrars();
// For each family: its label, then its registrars; "Fini" last.
void InitPFLFunctions();

// --- platform routines ------------------------------------------------------------------

// The running executable's full path (/proc/self/exe), computed once.
const char* Win32_GetExePath();
// The executable's folder with a trailing '/'.
const char* Win32_GetExeFolder();
// The game file's folder with a trailing '/'.
const char* Win32_GetBundleFolder();
// The per-user save folder with a trailing '/', or "" when there is none.
const char* Win32_GetSavePrePend();

// Moves every plain file of the folder whose name holds '@' to the path the
// name spells ("a@b@c" -> a/b/c, making a and a/b). Refused, and left where it
// is: read-only, hidden ('.' first), non-regular files and links; names with
// an empty, "." or ".." part; a target that exists or leaves the folder.
void Win32_UnflattenFiles(const char* folder);
// One name of the folder; true when it was moved.
bool Win32_MoveFlattenedFile(const char* folder, const char* name);

// Crash handlers of a headless run: SIGSEGV, SIGBUS, SIGFPE, SIGILL and
// SIGABRT print "Exception detected during the unit tests!" and exit with 1.
void Win32_InstallHeadlessHandlers();
// The run-time library's error report: prints "Error type %d at %s line %d in %s"
// and exits with 1.
[[noreturn]] void Win32_HeadlessErrorHandler(int32_t errorType, const char* file, int32_t line, const char* text);

// --- splash picture -----------------------------------------------------------------------

// "splash.png" is in the game's folder.
bool Splash_IsAvailable();
// Draws the splash fitted into the window, keeping its aspect ratio; n < 0
// frees the file's bytes.
void Splash_DrawFrame(int32_t n);
// Where a picture of w x h lands in a window of width x height, as fractions
// of the window (left, top, right, bottom).
void Splash_FitRect(int32_t width, int32_t height, int32_t w, int32_t h, float* left, float* top, float* right,
                    float* bottom);

// --- small routines -------------------------------------------------------------------------

// Whether the grid cell accessors and the vertex built-ins check their ranges.
extern bool g_RangeChecking;
// Stores the flag and rebinds ds_grid_set, ds_grid_get and the vertex built-ins.
void Runner_SetCheckedMode(bool checked);
// The remainder of a / b in double precision, as a float.
float Math_FloatMod(float a, float b);
