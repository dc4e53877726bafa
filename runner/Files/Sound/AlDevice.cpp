/*
 * Keeps the one OpenAL device and context the engine plays through, with their state between open
 * and close. The kind and name are stored first and take effect at the next AlDevice_Open, which
 * opens the device, makes the context current and then starts freealut; a failure before freealut
 * is undone through AlDevice_Close. The queries take a null s_device to mean closed. Library calls
 * go through AlCall, so they enter the shared count.
 */
#include "Files/Sound/AlDevice.h"

// OpenAL Soft exports its loopback functions; declare them.
#define AL_ALEXT_PROTOTYPES
#include <AL/alext.h>
#include <AL/alut.h>

#include <climits>
#include <string>

#include "Platform/Console.h"

std::atomic<int64_t> g_AlDeviceCalls{0};

namespace {

AlDeviceKind s_kind = AlDeviceKind::Default;
std::string s_deviceName;  // empty: the default device
ALCdevice* s_device = nullptr;
ALCcontext* s_context = nullptr;
bool s_alutStarted = false;
bool s_canDisconnect = false;
bool s_markedDisconnected = false;

}  // namespace

void AlDevice_SetKind(AlDeviceKind kind) { s_kind = kind; }
AlDeviceKind AlDevice_GetKind() { return s_kind; }
void AlDevice_SetDeviceName(const char* name) { s_deviceName = name != nullptr ? name : ""; }

bool AlDevice_Open() {
    if (s_device != nullptr) return true;
    // A null list leaves the output format to the driver; just the loopback device gets the list,
    // ended by its 0, since callers of AlDevice_Render depend on that format.
    const ALCint* attributes = nullptr;
    const ALCint loopbackAttributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT,
                                         ALC_FLOAT_SOFT, ALC_FREQUENCY, kAlLoopbackRate, 0};
    if (s_kind == AlDeviceKind::Loopback) {
        s_device = AlCall(alcLoopbackOpenDeviceSOFT, static_cast<const ALCchar*>(nullptr));
        attributes = loopbackAttributes;
    } else {
        s_device = AlCall(alcOpenDevice, s_deviceName.empty() ? nullptr : s_deviceName.c_str());
    }
    if (s_device == nullptr) return false;
    s_context = AlCall(alcCreateContext, s_device, attributes);
    if (s_context == nullptr || AlCall(alcMakeContextCurrent, s_context) != ALC_TRUE) {
        AlDevice_Close();
        return false;
    }
    // A failed freealut start is logged and the device stays open; s_alutStarted then keeps
    // AlDevice_Close from ending what did not begin.
    s_alutStarted = AlCall(alutInitWithoutContext, static_cast<int*>(nullptr), static_cast<char**>(nullptr)) == AL_TRUE;
    if (!s_alutStarted) TraceConsole->Output("ALUT Error : %s\n", AlCall(alutGetErrorString, AlCall(alutGetError)));
    const ALenum error = AlCall(alGetError);
    if (error != AL_NO_ERROR) TraceConsole->Output("AL Error : %08x(%d)\n", static_cast<unsigned>(error), error);
    s_canDisconnect = AlCall(alcIsExtensionPresent, s_device, "ALC_EXT_disconnect") == ALC_TRUE;
    return true;
}

void AlDevice_Close() {
    // The order matters: freealut ends while the context is still current, the context is detached
    // before it is destroyed, and alcCloseDevice refuses a device that still has a context.
    if (s_alutStarted) AlCall(alutExit);
    s_alutStarted = false;
    if (s_context != nullptr) {
        AlCall(alcMakeContextCurrent, static_cast<ALCcontext*>(nullptr));
        AlCall(alcDestroyContext, s_context);
    }
    s_context = nullptr;
    if (s_device != nullptr) AlCall(alcCloseDevice, s_device);
    s_device = nullptr;
    s_canDisconnect = false;
}

bool AlDevice_IsOpen() { return s_device != nullptr; }

bool AlDevice_IsConnected() {
    if (s_device == nullptr) return true;
    // The mark works once: the query that reports it also clears it.
    if (s_markedDisconnected) {
        s_markedDisconnected = false;
        return false;
    }
    if (!s_canDisconnect) return true;
    ALCint connected = ALC_TRUE;
    AlCall(alcGetIntegerv, s_device, static_cast<ALCenum>(ALC_CONNECTED), static_cast<ALCsizei>(1), &connected);
    return connected != ALC_FALSE;
}

int32_t AlDevice_SourceLimit() {
    if (s_device == nullptr) return 0;
    ALCint mono = 0;
    ALCint stereo = 0;
    AlCall(alcGetIntegerv, s_device, static_cast<ALCenum>(ALC_MONO_SOURCES), static_cast<ALCsizei>(1), &mono);
    AlCall(alcGetIntegerv, s_device, static_cast<ALCenum>(ALC_STEREO_SOURCES), static_cast<ALCsizei>(1), &stereo);
    // Negative answers count as 0, and the sum is made in 64 bits before the cap: 255 mono and 1
    // stereo give 256.
    const int64_t total = int64_t{mono > 0 ? mono : 0} + int64_t{stereo > 0 ? stereo : 0};
    return total > INT32_MAX ? INT32_MAX : static_cast<int32_t>(total);
}

bool AlDevice_Render(float* out, int32_t frames) {
    if (s_device == nullptr || s_kind != AlDeviceKind::Loopback || out == nullptr || frames <= 0) return false;
    AlCall(alcRenderSamplesSOFT, s_device, static_cast<ALCvoid*>(out), static_cast<ALCsizei>(frames));
    return true;
}

void AlDevice_MarkDisconnected() { s_markedDisconnected = true; }

void AlDevice_ResetCallCount() { g_AlDeviceCalls = 0; }
