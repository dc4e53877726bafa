#pragma once
// Recording: mono 16-bit audio captured from an OpenAL capture device and
// handed to scripts in buffers by event 73. The capture device is reached
// through a small seam so tests can script the captured samples.

#include <cstdint>

constexpr int32_t kRecordRate = 16000;

// The capture calls the recorder makes (OpenAL's by default).
struct AudioCaptureSeam {
    // Device names, each ended by a zero, the list by an empty name (null: none).
    const char* (*deviceNames)();
    // An open device capturing mono 16-bit at `rate` into a ring of `samples`, or null.
    void* (*open)(const char* name, int32_t rate, int32_t samples);
    void (*start)(void* device);
    void (*stop)(void* device);
    void (*close)(void* device);
    // Samples captured and not yet read.
    int32_t (*available)(void* device);
    // Copies n samples (2n bytes) into out.
    void (*read)(void* device, void* out, int32_t samples);
};

// Installs a seam; null puts OpenAL's back.
void Audio_SetCaptureSeam(const AudioCaptureSeam* seam);

int32_t Audio_GetRecorderCount();
// A new map describing device i, or -1.
int32_t Audio_GetRecorderInfo(int32_t i);
int32_t Audio_StartRecording(int32_t i);
int32_t Audio_StopRecording(int32_t recorder);
// The frame tick's recording pass.
void Audio_RecordPass();
// Closes every recorder and forgets the device list (audio shutdown, reset).
void Audio_FreeRecorders();
