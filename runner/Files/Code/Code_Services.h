#pragma once
// What the error reporter and the built-in registry need of the rest of the
// runner (rooms, objects, timelines, the window, input, the debugger link,
// scripts, extensions, the interpreter).
//
// Each service is either a plain global that its owner writes, or a function
// with a safe default that forwards to a hook once the owning subsystem has
// installed one in `g_RunnerServices`. Defaults: names read "<undefined>",
// finds give -1, clears and notifications do nothing, the debugger is not
// connected and no interpreter frame is running.

#include <cstdint>

struct VMFrame;
struct ScriptValue;

// --- event context (written by the event performer) ---
constexpr int32_t kEventTypeShader = -1;        // a shader is being set
constexpr int32_t kEventTypeTimeline = 100000;  // a timeline moment: number = time step, object = timeline

extern int32_t g_CurrentEventType;    // EventType, or one of the two markers above
extern int32_t g_CurrentEventNumber;  // sub-number, or the timeline's time step
extern int32_t g_CurrentEventObject;  // object index, or the timeline index for a moment
extern int32_t g_CurrentEventAction;  // action index; nothing changes it from 0
extern const char* g_pCurrentShaderName;  // the failing shader's name while type is kEventTypeShader
extern bool g_CurrentShaderIsPixel;       // the pixel (fragment) part failed, else the vertex part

// --- call stack of compiled code ---
// Each compiled function keeps one record in its frame, links it in on entry
// and puts `previous` back as the top on every return.
struct CallStackRecord {
    CallStackRecord* previous;
    const char* codeName;  // "pfl_Script_<Name>", "pfl_Object_<object>_<Event>_<n>" ...
    int32_t line;          // source line of the running statement; below 0: no line
};
extern CallStackRecord* g_pCallStackTop;  // innermost record, or null

// --- the current arguments ---
// The argument values and count of the innermost script call: set and
// restored around every script call, read by `argument0` ... `argument15`,
// `argument` and `argument_count`. Null and 0 outside any script.
extern ScriptValue* g_pCurrentArguments;
extern int32_t g_CurrentArgumentCount;

// --- run state ---
constexpr int32_t kRoomChangeNone = -1;      // no room change pending
constexpr int32_t kRoomChangeEndGame = -100;  // end the game after the step (back to a calling game)
constexpr int32_t kRoomChangeQuit = -400;     // quit at once
extern int32_t g_RoomChangeCode;
extern bool g_QuitPosted;  // set by Win32_PostQuit (the window layer also gets its hook)

// --- code mode: how the game's code is delivered; fixed for a build before loading ---
enum class CodeMode : int32_t { Native = 0, Bytecode = 1 };
extern CodeMode g_CodeMode;

// The running interpreter frame's position, as the error report shows it.
struct ErrorFramePosition {
    const char* codeName;  // the frame's code entry name
    bool hasLineTable;     // the remaining fields are valid only when set
    int32_t line;          // source line at the current offset
    const char* lineName;  // name given by a "#line" directive, or null
    const char* lineText;  // the source line's text
};

// Hooks installed by the owning subsystems; a null hook means "use the default".
struct RunnerServices {
    void (*ioClear)();                          // input layer
    void (*postQuit)();                         // window layer
    void (*leaveFullscreen)();                  // graphics device layer
    const char* (*objectGetName)(int32_t index);
    const char* (*timeLineGetName)(int32_t index);
    void (*gameEnd)();                          // default: room-change code -100
    bool (*debugIsConnected)();
    void (*debugPauseLoop)(const char* errorText);
    void (*debugTick)();         // one service pass of the debugger link (the interpreter's, every so often)
    void (*debugModalBegin)();   // a modal dialog opens while the debugger is connected
    void (*debugModalEnd)();     // and closes
    int32_t (*scriptFind)(const char* name);
    int32_t (*extensionFindFunction)(const char* name);
    bool (*extensionCallFunction)(int32_t id, int32_t argc, ScriptValue* args, ScriptValue* result);
    // Fills `out` and returns true while an interpreter frame runs.
    bool (*runningFramePosition)(ErrorFramePosition* out);
    // Ends a frame after a suppressed error: code position to its end, call depth 0.
    void (*stopFrame)(VMFrame* frame);
};
extern RunnerServices g_RunnerServices;

// Clears the keyboard and mouse state.
void IO_Clear();
// Asks the main loop to stop (posts the quit message).
void Win32_PostQuit();
// Leaves exclusive full-screen mode when in it.
void GR_Display_LeaveFullscreen();
const char* Object_GetName(int32_t index);
const char* TimeLine_GetName(int32_t index);
// Ends the game after the current step (room-change code -100).
void Game_End();
bool Debug_IsConnected();
// Holds the game in the debugger; `errorText` (or null) is reported to it first.
void Debug_PauseLoop(const char* errorText);
// Keeps the debugger link served while a modal dialog blocks the main thread:
// construct around the dialog. Nothing when no debugger is connected.
class DebugModalScope {
public:
    DebugModalScope();
    ~DebugModalScope();
    DebugModalScope(const DebugModalScope&) = delete;
    DebugModalScope& operator=(const DebugModalScope&) = delete;

private:
    bool m_active;
};
// Index of the first present script with exactly that name, or -1.
int32_t Script_Find(const char* name);
// Index of the first extension function with exactly that name, or -1.
int32_t Extension_FindFunction(const char* name);
// Calls extension function `id` (its function id less 500000) with argc
// values; false, the result untouched, when no function of that id can be called.
bool Extension_CallFunction(int32_t id, int32_t argc, ScriptValue* args, ScriptValue* result);
bool VM_GetRunningFramePosition(ErrorFramePosition* out);
void VM_StopFrame(VMFrame* frame);

// Back to the defaults above (context, chain, codes, code mode, hooks); for tests.
void Code_Services_Reset();
