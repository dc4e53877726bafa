#pragma once
// The legacy music's MP3 player: each file is opened through the media
// control interface under the alias "MediaFile<n>", where n counts up from 1
// while music keeps playing and starts again at 1 after a stop. Every command
// goes through Mci_Send; failures are logged with the command's own line and
// the next command is sent anyway. Main thread only.

#include <cstdint>
#include <string>

// Opens and plays a file: a name beginning with '/' or '\' as it is, any
// other inside the game's folder. A name holding '"' is refused (logged).
void Mp3_Play(const char* name, bool loop);
// The status test: "playing" (any case) counts as playing.
bool Mp3_IsPlaying();
// Seeks to the start, stops and closes a playing or paused file (the counter
// returns to 0); a file that ended by itself is only closed, and the next one
// takes the next number.
void Mp3_Stop();
// Sends the volume (0..1 as 0..1000) to the open file.
void Mp3_SetVolume(float volume);
// The alias counter (0: nothing opened since the last stop).
int32_t Mp3_Counter();
// Counter 0 and nothing open (start-up, a lost device).
void Mp3_Reset();
