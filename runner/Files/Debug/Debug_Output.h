#pragma once
// What the debugger link holds for the tool between its requests: the
// console lines written since the last reply, and the last run-time error.
//
// Every console line is appended (the console's debug forward); the buffer is
// made on its first line and keeps at most 32766 bytes: a line that does not
// fit whole is dropped whole. Thread-safe: worker threads log too.

#include <cstddef>

class IBuffer;

void Debug_OutputAppend(const char* text);
// The pending output as a string ("" when nothing was ever written), then empties it.
void Debug_WriteOutputText(IBuffer* reply);
void Debug_SetErrorText(const char* text);
// The pending run-time error text as a string ("" when none), then clears it.
void Debug_WriteErrorText(IBuffer* reply);
// Bytes the output buffer takes (taken off the memory figure sent to the tool).
size_t Debug_OutputBytesHeld();
// Frees the buffer and the error text.
void Debug_OutputFree();
