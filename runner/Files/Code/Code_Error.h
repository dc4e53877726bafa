#pragma once
// Run-time error reporting: the report text, the error dialog, the error state.
//
// A report names where the error happened (event and object, timeline moment
// or shader), the message, the running interpreter line and the chain of
// compiled functions. It is shown in the error dialog (not when headless or
// with -noerrors), logged as "ERROR!!! :: <report>" and kept in error_last.
// A fatal error, or Abort in the dialog, stops the game (room-change code -400).

#include <cstdint>

struct VMFrame;
struct ScriptString;

// Runner-wide error state.
extern bool g_ErrorQuitting;          // a fatal error has been shown; no further error is shown
extern bool g_ErrorOccurred;          // error_occurred
extern ScriptString* g_pErrorLast;    // error_last: the last displayed report, or null
extern bool g_ErrorsSuppressed;       // set while the debugger evaluates expressions
extern bool g_SuppressedError;        // an error happened while suppressed
extern bool g_ShowErrorDialogs;       // cleared by -noerrors
extern bool g_ErrorsAreFatal;         // option: every error is fatal
extern bool g_GameReturnPending;      // this game was started by another game that waits for it

// Process exit codes of the two fatal entry points (outside a switched-to game).
constexpr int kExitRuntimeError = 1;     // VM_RuntimeError
constexpr int kExitExecutionError = -1;  // VM_ExecutionError (255 as the shell sees it)

// Size limits: longer texts are cut.
constexpr int kErrorMessageSize = 1024;    // a formatted VM_RuntimeError / VM_ExecutionError message
constexpr int kErrorHeadSize = 32 * 1024;  // the head of a report (context and message)

// Builds the report for a ready message (event context, call stack) and displays it.
void Error_Report(const char* message, bool fatal);
// Shows, logs and records a report; a fatal one stops the game.
void Error_Display(const char* text, bool fatal);
// Puts the text into the error dialog; true when the user chose Abort. While the
// debugger is connected the text goes to its pause loop instead (false).
bool Error_ShowDialog(const char* text, bool canContinue);
// A fatal printf-style error from compiled code and the value layer.
// Never pass outside text as the format: use VM_RuntimeError("%s", text).
void VM_RuntimeError(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The same inside a bytecode frame.
void VM_ExecutionError(VMFrame* frame, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Names for the report. Each returns a buffer (or constant) valid until the next call.
const char* Error_EventName(int32_t type, int32_t number);
const char* Error_KeyName(int32_t code);
const char* Error_MouseEventName(int32_t number);
const char* Error_OtherEventName(int32_t number);
const char* Error_AsyncEventName(int32_t number);

// Back to the start-of-run state: releases error_last and the dialog text,
// clears every flag and turns dialogs on. Used at shutdown and by tests.
void Error_Reset();
