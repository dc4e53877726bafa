#pragma once
// The sound device's life in the run: opened at the "Sound_Prepare" step of
// start-up (or not at all when audio is off), checked every frame and opened
// again when it has been disconnected, closed at shutdown; and the hooks that
// hand the audio engine to the loader and the run loop.

// The run is silent: -noaudio, -headless, or no device could be opened. Set
// once per run; no OpenAL call is made while it holds.
bool Sound_IsSilent();

// Opens the device and starts the engine (the "Sound_Prepare" step). A silent
// run says why in one log line and makes no OpenAL call.
void Sound_OpenDevice();
// Stops the engine, closes the device and empties the tables (shutdown).
void Sound_Quit();
// Opens the device again when it has been disconnected (every frame).
void Sound_CheckDevice();
// Closes the lost device, opens a new one and makes every sound playable on
// it again; voices that were playing are gone. Silent when no device opens.
void Sound_ReopenDevice();

// The SOND and AUDO readers of both sound back ends, the Sound_Prepare, frame
// and shutdown hooks, and the end-of-game stop.
void Sound_Install();
// Everything back to the start of a process (tests).
void Sound_Reset();
