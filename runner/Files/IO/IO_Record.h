#pragma once
// Input recording and playback: `-record <file>` writes the keyboard and
// mouse part of the frame copy once per step, `-playback <file>` feeds a run
// from such a file instead of the live window, so a run can be replayed step
// by step.
//
// The file has no header and no trailer: records of kIORecordBytes follow
// each other, one per step from the first step on, every integer
// little-endian. One record, by byte offset:
//
//      0    2  last character (UTF-16 unit)
//      2 2050  keyboard string: 1025 UTF-16 units, the text then zeros
//   2052    4  last key                    2056    4  current key
//   2060  256  key down                    2316  256  key released
//   2572  256  key pressed                 (one byte per key code)
//   2828   40  mouse last button           2868   40  mouse button
//              (10 signed 32-bit values, devices 0 to 9)
//   2908   30  mouse down                  2938   30  mouse released
//   2968   30  mouse pressed               (device d, button b at d * 3 + b - 1)
//   2998   10  wheel up                    3008   10  wheel down
//   3018    8  cursor x, y (screen pixels)
//   3026    4  window mouse x              3030    4  window mouse y
//
// Not recorded: the string's count, the key map, the per-device mouse
// positions, the pointer list, game controllers and virtual buttons.
//
// The flags and the file name come from the command line (g_RecordInput,
// g_PlaybackInput, g_pRecordFile). Playback wins over recording. A playback
// run never reads live input, not even when its file is missing or has
// ended: after the last record the held state stays, with the step's edges
// cleared. Main thread only.

#include <cstddef>
#include <cstdint>

#include "Files/IO/IO_Main.h"

constexpr size_t kIORecordBytes = 3034;

// Opens the file the command line names (IO_Init): for reading when playing
// back (recording is then switched off), else created or truncated. A file
// that cannot be opened is said in the log and leaves the run without it.
void IO_RecordingOpen();
void IO_RecordingClose();
// The playback flag (also when its file could not be opened).
bool IO_PlaybackActive();
// One record into the frame copy; nothing at the end of the file or without one.
void IO_PlaybackFrame();
// The frame copy as one record, flushed; nothing without a recording file.
void IO_RecordFrame();
// Puts the five hooks into g_IOServices.
void IO_Record_Install();

// The frame copy as one record.
void IO_Record_Encode(const InputFrameState& frame, uint8_t out[kIORecordBytes]);
// A record (or the start of one, `size` bytes) into the frame copy: the
// fields it holds whole are replaced, the rest are kept. The string always
// ends within 1024 units.
void IO_Record_Decode(const uint8_t* data, size_t size, InputFrameState* frame);
