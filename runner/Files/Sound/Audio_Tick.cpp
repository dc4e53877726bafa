/*
 * Runs one frame of sound work: SoundTick checks the device and ticks the hardware layer, then
 * calls Audio_Tick, which advances each part of the new audio engine in a fixed order. The fades
 * of the sound records are stepped before VoicePass, so the gain a voice gets in a frame already
 * holds that frame's record gain. VoicePass also carries soft stops through to the real stop.
 */
#include "Files/Sound/Audio_Tick.h"

#include <algorithm>

#include "Files/Debug/Profiler.h"
#include "Files/Instance/Instance_Services.h"
#include "Files/Sound/AlDevice.h"
#include "Files/Sound/Audio_Buffer.h"
#include "Files/Sound/Audio_Emitter.h"
#include "Files/Sound/Audio_Group.h"
#include "Files/Sound/Audio_Main.h"
#include "Files/Sound/Audio_Record.h"
#include "Files/Sound/Audio_Stream.h"
#include "Files/Sound/Audio_SyncGroup.h"
#include "Files/Sound/Audio_Voice.h"
#include "Files/Sound/Sound_Device.h"
#include "Files/Sound/Sound_Hardware.h"

namespace {

// One frame of a fade; its last frame lands on the target itself.
void FadeStep(float* gain, float step, int32_t* frames, float target) {
    // Counting down first makes the last frame take the target, so rounding in the steps leaves no
    // error: 0 to 1 in 4 frames gives 0.25, 0.5, 0.75, 1.
    --*frames;
    *gain = std::clamp(*frames > 0 ? *gain + step : target, 0.0f, 1.0f);
}

void FadeRecords(AudioAssetTable& table) {
    for (std::unique_ptr<AudioAsset>& sound : table)
        if (sound != nullptr && sound->fadeFrames > 0)
            FadeStep(&sound->gain, sound->fadeStep, &sound->fadeFrames, sound->fadeTarget);
}

void VoicePass() {
    for (std::unique_ptr<AudioVoice>& entry : g_AudioVoices.voices) {
        AudioVoice* voice = entry.get();
        if (!voice->active) continue;
        // A soft-stopped voice (1) is stopped for real here. A streamed one stays at 2 until its
        // channel is released, or falls back to 0 on the next frame.
        if (voice->stopping != 0) {
            const bool wasSoftStopped = voice->stopping == 1;
            ++voice->stopping;
            if (voice->stopping > 2) voice->stopping = 0;
            if (wasSoftStopped) Audio_StopVoice(voice, true);
            continue;
        }
        if (voice->fadeFrames > 0) FadeStep(&voice->gain, voice->fadeStep, &voice->fadeFrames, voice->fadeTarget);
        if (voice->source < 0) continue;
        Audio_ApplyVoiceGain(voice);
    }
}

}  // namespace

void SoundTick() {
    if (Audio_IsOff()) return;
    const bool profiling = Instance_ProfilerEnter(kProfilerSection, kSectionSoundTick);
    Sound_CheckDevice();
    SoundHardware_Tick();
    Audio_Tick();
    if (profiling) Instance_ProfilerLeave();
}

void Audio_Tick() {
    if (!Audio_IsOn()) return;
    AudioGroup_FramePass();
    Audio_UpdateListener();
    Audio_CheckError("Audio_Tick Start");
    Stream_FramePass();
    SyncGroup_FramePass();
    Audio_FreeRetiredStreams(false);
    FadeRecords(g_Audio.assets);
    FadeRecords(g_Audio.bufferSounds);
    FadeRecords(g_Audio.queues);
    VoicePass();
    Audio_EmitterPass();
    Audio_RecordPass();
    Audio_QueuePass();
    Audio_CheckError("Audio_Tick End");
}
