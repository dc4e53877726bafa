/*
 * Records from capture devices and posts the samples to scripts as buffers. Audio_GetRecorderCount
 * fills the device list, and the info and start calls index that list, so it must run first.
 * Starting puts a recorder in a slot whose index is the id used for stopping and in the events;
 * Audio_RecordPass then polls each slot. Device access goes through s_capture, and the shared
 * lists have no lock here.
 */
#include "Files/Sound/Audio_Record.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <memory>
#include <string>
#include <vector>

#include "Files/Buffer/Buffer_Table.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Function/Function_Data_Structures.h"
#include "Files/Networking/Async_Requests.h"
#include "Files/Sound/AlDevice.h"
#include "Platform/Console.h"

namespace {

// Two seconds of sound at kRecordRate, the longest gap between passes that the ring can cover.
constexpr int32_t kCaptureRingSamples = 32000;
constexpr double kDeliverAfterSeconds = 0.1;
constexpr int32_t kBufferFast = 3;
constexpr int32_t kDataFormatS16 = 4;

struct AudioRecorder {
    int32_t sampleRate = kRecordRate;
    int32_t sampleFormat = AL_FORMAT_MONO16;
    std::string deviceName;
    bool recording = false;
    // Handle from the seam's open. No destructor closes it, so an entry must go through
    // Audio_StopRecording before it is dropped.
    void* device = nullptr;
};

const char* AlDeviceNames() {
    // With a null device, OpenAL returns all capture device names in one block, in the layout the
    // seam asks for.
    return AlCall(alcGetString, static_cast<ALCdevice*>(nullptr), static_cast<ALCenum>(ALC_CAPTURE_DEVICE_SPECIFIER));
}
void* AlOpen(const char* name, int32_t rate, int32_t samples) {
    // Reading the error clears it, so the check after the open does not report an older failure.
    AlCall(alcGetError, static_cast<ALCdevice*>(nullptr));
    ALCdevice* device = AlCall(alcCaptureOpenDevice, name, static_cast<ALCuint>(rate),
                               static_cast<ALCenum>(AL_FORMAT_MONO16), static_cast<ALCsizei>(samples));
    const ALCenum error = AlCall(alcGetError, static_cast<ALCdevice*>(nullptr));
    if (error != ALC_NO_ERROR) TraceConsole->Output("OpenAL error: %d (%s)\n", error, "alcCaptureOpenDevice");
    return device;
}
void AlStart(void* device) { AlCall(alcCaptureStart, static_cast<ALCdevice*>(device)); }
void AlStop(void* device) { AlCall(alcCaptureStop, static_cast<ALCdevice*>(device)); }
void AlClose(void* device) { AlCall(alcCaptureCloseDevice, static_cast<ALCdevice*>(device)); }
int32_t AlAvailable(void* device) {
    // Starts at 0 so that a query that writes nothing reads as no samples.
    ALCint n = 0;
    AlCall(alcGetIntegerv, static_cast<ALCdevice*>(device), static_cast<ALCenum>(ALC_CAPTURE_SAMPLES), 1, &n);
    return n;
}
void AlRead(void* device, void* out, int32_t samples) {
    AlCall(alcCaptureSamples, static_cast<ALCdevice*>(device), out, static_cast<ALCsizei>(samples));
}

constexpr AudioCaptureSeam kOpenAlCapture = {AlDeviceNames, AlOpen, AlStart, AlStop, AlClose, AlAvailable, AlRead};

const AudioCaptureSeam* s_capture = &kOpenAlCapture;
// The index is the recorder id. A stopped recorder leaves a null entry, so the ids of the others
// do not move.
std::vector<std::unique_ptr<AudioRecorder>> s_recorders;
std::vector<std::string> s_deviceNames;

}  // namespace

// Handles already open came from the previous table and would be passed to the new one, so swap
// only while nothing is recording.
void Audio_SetCaptureSeam(const AudioCaptureSeam* seam) { s_capture = seam != nullptr ? seam : &kOpenAlCapture; }

int32_t Audio_GetRecorderCount() {
    s_deviceNames.clear();
    const char* names = s_capture->deviceNames();
    // Each step passes a name and its zero: for "Mic", "Line" and the closing empty name, the
    // offsets are 0, 4 and 9, and the empty name at 9 ends the walk.
    for (const char* name = names; name != nullptr && *name != '\0'; name += s_deviceNames.back().size() + 1)
        s_deviceNames.emplace_back(name);
    return static_cast<int32_t>(s_deviceNames.size());
}

int32_t Audio_GetRecorderInfo(int32_t i) {
    const int32_t count = static_cast<int32_t>(s_deviceNames.size());
    if (i < 0 || i > count) {
        TraceConsole->Output("audio_get_recorder_info: device %d not available\n", i);
        return -1;
    }
    if (i == count) {
        TraceConsole->Output("audio_get_recorder_info: device %d no longer attached\n", i);
        return -1;
    }
    const int32_t map = DsMap_Create();
    DsMap_AddString(map, "name", s_deviceNames[static_cast<size_t>(i)].c_str());
    DsMap_AddReal(map, "index", i);
    DsMap_AddReal(map, "data_format", kDataFormatS16);
    DsMap_AddReal(map, "sample_rate", kRecordRate);
    DsMap_AddReal(map, "channels", 0);
    return map;
}

// Returns the slot index as the recorder id, or -1. The recorder is stored only once its device is
// open and started, so every stored recorder is a live one.
int32_t Audio_StartRecording(int32_t i) {
    const int32_t count = static_cast<int32_t>(s_deviceNames.size());
    if (i < 0 || i > count) {
        TraceConsole->Output("audio_start_recording: device %d out of range\n", i);
        return -1;
    }
    if (i == count) {
        TraceConsole->Output("audio_start_recording: device %d not available\n", i);
        return -1;
    }
    const std::string& name = s_deviceNames[static_cast<size_t>(i)];
    for (std::unique_ptr<AudioRecorder>& r : s_recorders) {
        // Compared by name, not index, because reading the device list again may change which
        // index a device has.
        if (r != nullptr && r->deviceName == name && r->recording) {
            TraceConsole->Output("audio_start_recording: device %d already recording\n", i);
            return -1;
        }
    }
    // The first free slot is reused: with ids 0, 1 and 2 in use, stopping 1 makes the next start
    // return 1. A new entry is added only when none is free, and if the open then fails it stays
    // null for a later start.
    size_t slot = 0;
    while (slot < s_recorders.size() && s_recorders[slot] != nullptr) ++slot;
    if (slot == s_recorders.size()) s_recorders.emplace_back();
    auto recorder = std::make_unique<AudioRecorder>();
    recorder->deviceName = name;
    recorder->device = s_capture->open(name.c_str(), kRecordRate, kCaptureRingSamples);
    if (recorder->device == nullptr) {
        TraceConsole->Output("audio_start_recording : Unable to open recording device '%s'\n", name.c_str());
        return -1;
    }
    s_capture->start(recorder->device);
    recorder->recording = true;
    s_recorders[slot] = std::move(recorder);
    return static_cast<int32_t>(slot);
}

int32_t Audio_StopRecording(int32_t id) {
    AudioRecorder* r = id >= 0 && id < static_cast<int32_t>(s_recorders.size())
                           ? s_recorders[static_cast<size_t>(id)].get() : nullptr;
    if (r == nullptr || !r->recording) {
        TraceConsole->Output("audio_stop_recording : recorder %d is not currently recording\n", id);
        return -1;
    }
    s_capture->stop(r->device);
    s_capture->close(r->device);
    // Emptied rather than erased, which would shift the later recorders to other ids.
    s_recorders[static_cast<size_t>(id)].reset();
    return 0;
}

// Polls every recorder and sends one event for each that has gathered enough sound. Samples that
// are not taken stay in the device's ring for a later pass.
void Audio_RecordPass() {
    for (size_t id = 0; id < s_recorders.size(); ++id) {
        AudioRecorder* r = s_recorders[id].get();
        if (r == nullptr || !r->recording) continue;
        const int32_t n = s_capture->available(r->device);
        // Never more than the ring holds: a device reporting more is not believed.
        if (n <= 0 || n > kCaptureRingSamples) continue;
        // Keeps events from being sent for tiny pieces. At 16000 Hz, 1600 samples are exactly 0.1
        // seconds and still wait; 1601 are delivered, as 3202 bytes.
        if (static_cast<double>(n) / r->sampleRate <= kDeliverAfterSeconds) continue;
        const int32_t bytes = 2 * n;
        const int32_t bufferId = Buffer_Create(bytes, kBufferFast, 0);
        IBuffer* buffer = Buffer_Get(bufferId);
        // Checked before the read, so that without a buffer the samples stay in the ring.
        if (buffer == nullptr) continue;
        s_capture->read(r->device, buffer->m_pData, n);
        buffer->m_UsedSize = std::min(bytes, buffer->m_Size);
        const int32_t map = DsMap_Create();
        DsMap_AddReal(map, "buffer_id", bufferId);
        // This is the id Audio_StartRecording returned, which lets a script tell several recorders
        // apart.
        DsMap_AddReal(map, "channel_index", static_cast<double>(id));
        DsMap_AddReal(map, "data_len", bytes);
        Async_PostMapEventWithBuffer(map, bufferId, ASYNC_EVENT_AUDIO_RECORDING);
    }
}

void Audio_FreeRecorders() {
    // Stopping empties slots without shrinking the list, so the index stays valid through the
    // loop; the list is cleared only after every device is closed.
    for (size_t id = 0; id < s_recorders.size(); ++id)
        if (s_recorders[id] != nullptr) Audio_StopRecording(static_cast<int32_t>(id));
    s_recorders.clear();
    s_deviceNames.clear();
}
