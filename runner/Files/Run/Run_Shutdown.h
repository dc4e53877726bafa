#pragma once
// The end of a run: the services that stop before the window goes, the
// module finalisers in their fixed order, the game switch (a script asked for
// another game file, or this game returns to the game that started it), and
// the run-wide values reset for the next pass of the entry loop.
//
// Also the end of a headless run: with -headless the process ends right after
// the creation code of a newly built room has run (a room without creation
// code does not end it: the game runs on). That point lies deep inside the
// room start, whose callers still hold the room, so it only records a
// request; the room start and its callers unwind without running anything
// more, and the run's start (for the game's first rooms) or the frame (for a
// room change or a restart) then ends the process from its own frame.

#include <cstddef>
#include <cstdint>

// --- state of the entry loop that a game switch rewrites ---
extern char* g_pRunnerCommandLine;  // UTF-8 command line the entry parses (memory-manager text), or null
extern bool g_RunnerRestart;        // another pass of the entry loop is due
extern bool g_RunnerFirstRun;       // true until the first pass has ended (vxg_player_restarted)

constexpr size_t kSwitchCommandLineSize = 4096;  // a longer command line is cut

// --- pending game switch (vxg_player_run) ---
// Records the game file to start (already resolved to a bundle or save-area
// path), the save folder it asks for and the game to return to (the current
// game's file; null or empty: none). Replaces a switch already pending.
void Runner_RequestGameSwitch(const char* gameFile, const char* saveFolder, const char* returnGame);
bool Runner_GameSwitchPending();
// Forgets a pending switch.
void Runner_CancelGameSwitch();

// Input, the legacy sound hardware and the profiler's dump file.
void Runner_StopServices();
// Every module finaliser, in order; each tolerates its module never set up.
void Runner_Shutdown();
// Builds the next pass's command line and sets g_RunnerRestart when a switch
// is pending or this game has a game to return to (-exit).
void Runner_PrepareGameSwitch();
// Resets the run-wide values that outlive a run.
void Run_ResetGlobals();

// The room module calls this right after a newly built room's creation code
// has run. With -headless it requests the end of the process with exit code 0
// (no Room Start, Room End or Game End event follows); otherwise it does
// nothing.
void Run_AfterRoomCreationCode();

// Records that the process is to end with the code; nothing is stopped or
// freed yet. Whoever sees the request stops what it was doing and returns;
// the run's start and the frame end the process once the room start has
// unwound. The first request's code holds.
void Runner_RequestProcessEnd(int code);
bool Runner_ProcessEndRequested();
// Ends the process when its end was requested; true when the process has ended.
bool Runner_EndProcessIfRequested();

// The status a process that ends with `code` leaves with: a pending quit
// signal's (the shutdown it asked for may end through a headless run's end);
// else a fatal error shown during the run (one that stopped the game rather
// than the process) turns a clean end into kExitRuntimeError, the status of
// the fatal errors that end the process at once.
int Runner_ExitStatus(int code);
// Ends the process: services stopped, modules finalised, standard streams
// flushed, then the exit hook with the code. Runs once.
void Runner_EndProcess(int code);
// The exit (null: std::exit). Tests install one that returns; the run then
// stays stopped and the entry point leaves with the code.
void Runner_SetExitHook(void (*exitHook)(int code));
bool Runner_ProcessEnded();
int Runner_ProcessExitCode();
// Back to the state before any run ended (tests).
void Runner_ResetProcessEnd();
