#pragma once
// The ways out that come from outside the game: a quit signal (SIGTERM or
// SIGINT) and the loss of the display connection. Either ends the run through
// the normal shutdown: the message pump sees the request and stops the run,
// the entry loop ends the game, shuts every module down and leaves with the
// request's status instead of starting another pass.
//
// The request is acted on at the next message pump; long native work delays
// that. A bound keeps a quit signal from waiting on it for ever: when the
// process has not ended 3 s after the first quit signal (or at a second
// one), it ends at once with the signal's status. Every file the engine
// writes is replaced whole (a temporary file, then a rename), so such an end
// loses only what was not yet saved.
//
// A message box is shown by a child process (SDL forks one on X11, or runs a
// dialog program); the main thread waits for it. While a box is up, a quit
// signal kills that child, so the wait ends and the run stops. The child also
// dies with the game (PR_SET_PDEATHSIG) and takes the default action of a quit
// signal, whoever sends it.
//
// The signal handler only sets flags and kills children; everything else runs
// on the main thread.

// Installs the handlers of SIGTERM and SIGINT (and of SIGALRM, the bound's
// timer), keeps SDL from installing its
// own, and registers the fork hook that prepares a message box's child. Once
// per process; later calls do nothing.
void QuitRequest_Install();

// The display connection is gone (the X layer's I/O error handler): nothing
// may talk to the display server any more. The first cause of a way out holds.
void QuitRequest_DisplayLost();
bool QuitRequest_IsDisplayLost();

// A way out is pending.
bool QuitRequest_Pending();
// A way out is pending and the shutdown it asks for has not begun: script
// runs end at their next message pump (interpreted code pumps every few
// thousand branches, native loops at every pass), so an endless loop in a
// script cannot hold the shutdown off until the bound.
bool QuitRequest_EndsRuns();
// The entry loop brackets the game's shutdown: once it has begun, a pending
// request no longer ends script runs, so the game's own end events (which
// save) run to their end. The bound stays the last resort.
void QuitRequest_SetShuttingDown(bool shuttingDown);

// The status the process ends with: 128 + the signal's number for a quit
// signal, 1 for a lost display, 0 when nothing is pending.
int QuitRequest_ExitCode();
// The line that tells why the game ends, the first time it is asked for;
// null afterwards, and while nothing is pending.
const char* QuitRequest_TakeReason();

// Brackets a message box: the children forked in between are the box's.
// QuitRequest_AddDialogChild names one started another way (posix_spawn).
void QuitRequest_BeginDialog();
void QuitRequest_AddDialogChild(int pid);
void QuitRequest_EndDialog();

// Tests: as if nothing had happened (the handlers stay installed, the bound
// is called off).
void QuitRequest_Reset();
