#pragma once
// The media control interface's "mpegvideo" devices: MP3 files opened under
// an alias, decoded with libmpg123 and played on an OpenAL source of each
// file's own. One feeder thread, woken every 16 ms, keeps the playing files'
// buffers filled, so the main thread never decodes; it only sends commands,
// which take the feeder's lock ("MciMutex") for their moment.
//
// Each operation returns an MCI error code (Sound_Mci.h), 0 on success.

#include <cstdint>
#include <string>

// Opens an MP3 file under the alias; the file must exist and begin like MP3
// data (the device is not made otherwise). Needs the audio device.
uint32_t MciMedia_Open(const std::string& alias, const std::string& path);
bool MciMedia_IsOpen(const std::string& alias);
uint32_t MciMedia_Close(const std::string& alias);
// Plays from the current position; repeat wraps at the end.
uint32_t MciMedia_Play(const std::string& alias, bool repeat);
uint32_t MciMedia_Stop(const std::string& alias);
uint32_t MciMedia_Pause(const std::string& alias);
// Moves to the millisecond (0: the start); a playing file stops there, as MCI's seek does.
uint32_t MciMedia_Seek(const std::string& alias, int64_t milliseconds);
// "playing", "paused" or "stopped" (an MP3 that ended by itself is "stopped").
uint32_t MciMedia_Mode(const std::string& alias, std::string* reply);
// Volume 0 to 1000.
uint32_t MciMedia_SetVolume(const std::string& alias, int32_t volume);

// Decoder messages printed (every frame).
void MciMedia_FramePass();
// Closes every file and stops the feeder (audio shutdown).
void MciMedia_CloseAll();
// The device went away with its OpenAL names: files are closed without OpenAL calls.
void MciMedia_ForgetDevice();

// Tests: the feeder runs no thread of its own; MciMedia_StepFeeder runs one pass.
void MciMedia_SetManualForTests(bool manual);
void MciMedia_StepFeeder();
// Tests: the OpenAL source of an open file (0 when not open).
uint32_t MciMedia_SourceForTests(const std::string& alias);
