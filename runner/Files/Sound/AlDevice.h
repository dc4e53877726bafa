#pragma once
// The seam over the OpenAL device: which device the engine opens (the
// system's default one, or OpenAL Soft's loopback device that renders into
// memory for tests), the context on it, freealut for turning WAV images into
// buffers, and a count of every OpenAL, ALC and ALUT call the engine makes.
//
// Engine code makes every library call through AlCall, so the count is
// complete: a run with audio off must leave it at 0.

#include <atomic>
#include <cstdint>

#include <AL/al.h>
#include <AL/alc.h>

// Library calls made since the start (or the last AlDevice_ResetCallCount).
// Counted from every thread that calls the library (the group loaders and stream workers too).
extern std::atomic<int64_t> g_AlDeviceCalls;

// One counted library call: AlCall(alSourcePlay, source).
template <typename F, typename... A>
inline auto AlCall(F function, A... args) {
    g_AlDeviceCalls.fetch_add(1, std::memory_order_relaxed);
    return function(args...);
}

enum class AlDeviceKind : int32_t {
    Default,   // the system's default output (ALSOFT_DRIVERS picks OpenAL Soft's back end)
    Loopback,  // OpenAL Soft's loopback device: nothing is played, AlDevice_Render mixes on demand
};

// Loopback output format: interleaved stereo floats.
constexpr int32_t kAlLoopbackRate = 44100;
constexpr int32_t kAlLoopbackChannels = 2;

// The kind the next AlDevice_Open opens (tests pick the loopback device).
void AlDevice_SetKind(AlDeviceKind kind);
AlDeviceKind AlDevice_GetKind();
// The output device the next AlDevice_Open asks for by name; null (the start) is the default device.
void AlDevice_SetDeviceName(const char* name);

// Opens the device, makes a context on it current and starts freealut
// without a context of its own. False when there is no device (nothing is
// left open).
bool AlDevice_Open();
// Ends freealut, destroys the context, closes the device. Nothing when closed.
void AlDevice_Close();
bool AlDevice_IsOpen();

// False only when the device says it has been disconnected (ALC_EXT_disconnect).
bool AlDevice_IsConnected();
// Tests: the next connection query answers "disconnected", as a device pulled out would.
void AlDevice_MarkDisconnected();

// How many sources the open device grants in all (its mono and stereo
// sources); 0 when closed or when the device does not say.
int32_t AlDevice_SourceLimit();

// Loopback only: mixes `frames` stereo frames into `out` (2 x frames floats).
// False (and `out` untouched) on another device or when closed.
bool AlDevice_Render(float* out, int32_t frames);

void AlDevice_ResetCallCount();
