#pragma once
// Streamed Ogg Vorbis: four stream workers, each driving the stream channels
// of every fourth source of the pool. The main thread talks to a channel only
// through its pending command and values, under the worker's "OggMutex"; each
// worker wakes every 16 ms, takes the pending commands as a snapshot and keeps
// its playing channels' two OpenAL buffers filled with 16-bit PCM.
//
// A channel is in use from the play command until the worker releases it
// (the stream ended, failed, or was stopped); the frame pass then resets the
// streamed voice on that channel.

#include <cstdint>

#include "Files/Sound/Audio_Main.h"

constexpr int32_t kStreamWorkerCount = 4;
constexpr int32_t kStreamHalfBytes = 65536;
constexpr int32_t kStreamWorkerPeriodMs = 16;

// Pending command bits of a channel.
enum StreamChannelCommand : uint8_t {
    STREAM_PLAY = 1,
    STREAM_LOOP = 2,
    STREAM_PAUSE = 4,  // a pause asked for before the stream started: it starts paused
    STREAM_STOP = 8,
    STREAM_SEEK = 16,
};

// Sets up the channels for a pool of n sources (workers start on first use).
void Stream_Init(int32_t sources);
// Stops and joins every worker and frees the channels (channel-count change, shutdown).
void Stream_Shutdown();

// Starts `sound` on the channel of pool index c; false when it cannot be played (logged).
bool Stream_Play(int32_t c, AudioAsset* sound, bool loop, float startSeconds);
void Stream_Stop(int32_t c);
void Stream_Seek(int32_t c, float seconds);
void Stream_Pause(int32_t c);
void Stream_Resume(int32_t c);
// Whether the channel of pool index c is reserved by a voice (read under the lock).
bool Stream_InUse(int32_t c);
// The playing position in seconds of the channel of pool index c.
float Stream_Position(int32_t c);
// Whether a channel in use is playing a sound of that group, or is about to.
bool Stream_UsesGroup(int32_t group);
// Whether a channel in use is playing that sound record, or is about to.
bool Stream_UsesSound(const AudioAsset* sound);

// The frame pass: worker messages printed, streamed voices on released channels reset.
void Stream_FramePass();

// Tests: workers run no thread of their own; Stream_StepWorkers runs one pass of each.
void Stream_SetManualForTests(bool manual);
void Stream_StepWorkers();
// Tests: runs on a worker between taking the command snapshot and acting on it.
extern void (*g_StreamSnapshotHook)(int32_t firstChannel);
// Tests: sees every decoded half (bytes of 16-bit PCM) of pool index c.
extern void (*g_StreamFillHook)(int32_t c, const char* pcm, int32_t bytes);
