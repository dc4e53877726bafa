#pragma once
// The script callback queue: services that finish their work outside the
// game's step ask for one of the game's scripts to be run by appending a call
// record to a ds_queue. The asynchronous phase drains it once per step, before
// the request list is walked, so the scripts run on the main thread in the
// order they were queued.
//
// A call record is a run of queue values: the script index (a real, 0 or
// more), the argument count (a real, truncated), then that many arguments.
// A first value that is not a real, or is negative, is dropped and the next
// value starts a new record. Producers on other threads append under the
// lock "comspflcallbacks"; the drain holds it for all its work.

#include <cstdint>

#include "Files/Code/Code_Value.h"

class Mutex;

// The queue's ds_queue id; -1 (the start) while no service has made one.
extern int32_t g_ScriptCallbackQueue;

// Creates the lock (the platform registrar does it once); safe to call again.
void ScriptCallbackQueue_Init();
void ScriptCallbackQueue_Shutdown();
// The lock producers take while appending a record (null before Init).
Mutex* ScriptCallbackQueue_Lock();

// Runs every queued call in order.
void ScriptCallbackQueue_Drain();

// How a queued call runs its script: Script_Call with no self and no other.
// Tests install a recorder; null restores Script_Call.
using ScriptCallbackRunner = bool (*)(int32_t script, int32_t argc, ScriptValue* args);
void ScriptCallbackQueue_SetRunner(ScriptCallbackRunner runner);
