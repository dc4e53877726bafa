#pragma once
// Watch expressions of the debugger link: the tool compiles each expression
// to bytecode and sends it with what binds it to this run (the variables and
// functions it names, its string table); the runner evaluates it and answers
// its value. Debug_ReadWatches (Debug_Requests.h) reads the request.
//
// A watch runs only after the loader's checks passed over it (Code_Load.h's
// Code_VerifyWatch). It runs with the self and other of the code the game is
// paused in, else with a scratch instance made on the first use; its
// run-time errors are kept from showing, and a watch that cannot be bound,
// checked or run answers the string "Unable to evaluate". Main thread only.

#include <cstdint>

#include "Files/Code/Code_Value.h"

struct VMWatchStrings;

// Runs `length` bytes of bound watch code with the watch's string table;
// true with its value in *result (the caller releases it), false when it was
// refused or failed.
bool Debug_EvaluateWatch(uint8_t* code, int32_t length, const VMWatchStrings& strings, ScriptValue* result);
// Deletes the scratch instance (shutdown, tests).
void Debug_WatchShutdown();
