// Voices: choosing one for a new sound (reusing a finished one or stealing
// the least important), starting it by the sound's kind, stop, pause and
// resume, gain and pitch with timed fades, length and track position.

#include "Files/Sound/Audio_Voice.h"

#include <algorithm>

#include "Files/IO/Linux/LoadSave.h"
#include "Files/Instance/Instance_Services.h"
#include "Files/Room/Room_Class.h"
#include "Files/Sound/AlDevice.h"
#include "Files/Sound/Audio_Buffer.h"
#include "Files/Sound/Audio_Emitter.h"
#include "Files/Sound/Audio_Group.h"
#include "Files/Sound/Audio_Ogg.h"
#include "Files/Sound/Audio_Stream.h"
#include "Platform/Console.h"

// The voices are held by pointer, so an AudioVoice* stays valid when the table grows.
AudioVoiceTable g_AudioVoices;

namespace {

// Frame rate assumed for fades while no room is running; it makes a frame 33 ms in
// Audio_FadeFrames.
constexpr int32_t kNoRoomSpeed = 30;

// Script ids share one number space, and the range alone tells what an id means: queues lie from
// kAudioQueueBase up to kAudioStreamBase, voices from kAudioVoiceBase upwards, and other ids are
// looked up as sound records.
bool IsQueueId(int32_t id) { return id >= kAudioQueueBase && id < kAudioStreamBase; }
bool IsVoiceId(int32_t id) { return id >= kAudioVoiceBase; }

// Without a source the answer is 0, which is none of the OpenAL source states, so such a voice
// reads as neither playing, paused nor stopped.
ALint SourceInt(uint32_t source, ALenum what) {
    ALint value = 0;
    if (source != 0) AlCall(alGetSourcei, source, what, &value);
    return value;
}

ALint SourceState(const AudioVoice* voice) { return SourceInt(Audio_VoiceSource(voice), AL_SOURCE_STATE); }

// Logs the pending OpenAL error with a text that takes the code; true when there was one.
bool LogPendingError(const char* format) {
    // alGetError also clears the error, so a call made just before an operation keeps an older
    // error from being blamed on it.
    const ALenum error = AlCall(alGetError);
    if (error == AL_NO_ERROR) return false;
    TraceConsole->Output(format, error);
    return true;
}

// A voice whose sound record is gone keeps sounding at its own gain, since a missing record counts
// as 1.
float SoundGainOf(const AudioVoice* voice) {
    const AudioAsset* sound = Audio_GetAsset(voice->soundId);
    return sound != nullptr ? sound->gain : 1.0f;
}

// Every voice of a sound id that is active.
template <typename Fn>
void ForVoicesOfSound(int32_t soundId, Fn&& fn) {
    // Voices in a soft stop are still active and are passed on too, so callers that must not touch
    // them check `stopping` themselves. The callback must not add voices, as that could move the
    // table under this loop.
    for (std::unique_ptr<AudioVoice>& voice : g_AudioVoices.voices)
        if (voice->active && voice->soundId == soundId) fn(voice.get());
}

// The voice of a script id for the getters: the voice itself for a voice id.
AudioVoice* VoiceOrNull(int32_t id) { return IsVoiceId(id) ? Audio_FindVoice(id) : nullptr; }

// Fills in a voice for a new play; the source settings follow in the caller.
void ClaimVoice(AudioVoice* voice, int32_t soundId, float priority, bool loops) {
    // Whatever path freed or took the voice, it leaves its old emitter: a stolen
    // streamed voice is still listed there, and the emitter would move it on.
    Audio_EmitterDetach(voice);
    // Each play gets a fresh id, so an id a script kept from an earlier play no longer finds the
    // voice once it is reused. The voice is not made active here; Audio_StartVoice does that when
    // the start succeeds.
    voice->voiceId = g_AudioVoices.nextVoiceId++;
    voice->soundId = soundId;
    // The voice's own gain starts at 1, which lets the callers set the source's gain from the
    // sound and emitter alone.
    voice->gain = 1.0f;
    voice->pitch = 1.0f;  // a reused voice does not inherit the last sound's voice pitch
    voice->fadeFrames = 0;
    voice->fadeStep = 0.0f;
    voice->loops = loops;
    voice->priority = priority;
}

// The sound of a play, or null and the play's result: 0 for a missing
// sound, `unloadedResult` for a sound whose audio group is not loaded.
AudioAsset* SoundToPlay(int32_t soundId, int32_t unloadedResult, int32_t* outResult) {
    AudioAsset* sound = Audio_GetAsset(soundId);
    if (sound == nullptr) {
        TraceConsole->Output("Error: no sound exists for soundid %d\n", soundId);
        *outResult = 0;
        return nullptr;
    }
    // The group is checked before a voice is chosen, so a play that cannot go on never steals a
    // voice from another sound.
    if (!Audio_GroupIsLoaded(sound->group)) {
        TraceConsole->Output("%s: Audio Group %d is not loaded\n", Audio_GetName(soundId), sound->group);
        *outResult = unloadedResult;
        return nullptr;
    }
    return sound;
}

}  // namespace

// --- queries -------------------------------------------------------------------------------

uint32_t Audio_VoiceSource(const AudioVoice* voice) {
    // `source` is an index into g_Audio.sources, not an OpenAL name. A null voice, a negative
    // index or one past the end gives 0, which SourceInt treats as no source.
    if (voice == nullptr || voice->source < 0) return 0;
    if (voice->source >= static_cast<int32_t>(g_Audio.sources.size())) return 0;
    return g_Audio.sources[static_cast<size_t>(voice->source)];
}

bool Audio_VoiceIsAlive(const AudioVoice* voice) {
    if (voice == nullptr || !voice->active) return false;
    // An active streamed voice counts as alive whatever its source reports, while other voices are
    // judged by the source's state. A paused voice is alive as well.
    if (voice->streamed) return true;
    const ALint state = SourceState(voice);
    return state == AL_PLAYING || state == AL_PAUSED;
}

bool Audio_VoiceIsPaused(const AudioVoice* voice) {
    return voice != nullptr && voice->active && SourceState(voice) == AL_PAUSED;
}

int32_t Audio_FadeFrames(int32_t milliseconds, int32_t roomSpeed) {
    // Whole milliseconds per frame: at speed 60 this is 16, so a fade of 1000 ms takes 62 frames.
    // A speed above 1000 would give 0 and divide by zero below, hence the minimum of 1.
    int32_t perFrame = roomSpeed > 0 ? 1000 / roomSpeed : 1000;
    if (perFrame < 1) perFrame = 1;
    const int32_t frames = milliseconds / perFrame;
    // At least one frame, because GainOrFade divides by this count.
    return frames < 1 ? 1 : frames;
}

int32_t Audio_RoomSpeed() { return g_pRunRoom != nullptr ? g_pRunRoom->m_Speed : kNoRoomSpeed; }

AudioVoice* Audio_FindVoice(int32_t voiceId) {
    if (!IsVoiceId(voiceId)) return nullptr;
    // A voice in a soft stop is not found, so from the moment of the stop its id behaves for
    // scripts as if the voice were gone.
    for (std::unique_ptr<AudioVoice>& voice : g_AudioVoices.voices)
        if (voice->active && voice->stopping == 0 && voice->voiceId == voiceId) return voice.get();
    return nullptr;
}

AudioVoice* Audio_FindQueueVoice(int32_t queueId) {
    // `active` is not asked for: Audio_ResetVoice leaves the sound id in place, so a queue finds
    // its former voice again even after that voice was reset.
    for (std::unique_ptr<AudioVoice>& voice : g_AudioVoices.voices)
        if (voice->stopping == 0 && voice->soundId == queueId) return voice.get();
    return nullptr;
}

// --- choosing, starting, stopping -----------------------------------------------------------

AudioVoice* Audio_AllocVoice(int32_t soundId, float priority) {
    // Tries four ways in turn: the queue's own voice, a free or finished voice, a new voice below
    // the limit, and last a stolen one. Null means that every candidate was at least as important
    // as the new sound.
    if (Audio_IsOff()) return nullptr;
    const AudioAsset* sound = Audio_GetAsset(soundId);
    const bool newStreamed = sound != nullptr && sound->Streamed();
    if (IsQueueId(soundId)) {
        // A queue goes back to the voice it already has, so its buffers stay together on one
        // source.
        if (AudioVoice* voice = Audio_FindQueueVoice(soundId)) return voice;
    }
    for (std::unique_ptr<AudioVoice>& entry : g_AudioVoices.voices) {
        AudioVoice* voice = entry.get();
        // A queue's voice may be inactive and yet have buffers waiting on its source. Giving it to
        // another sound would lose them, so it is passed over before the check for inactive
        // voices.
        if (IsQueueId(voice->soundId) && SourceInt(Audio_VoiceSource(voice), AL_BUFFERS_QUEUED) > 0) continue;
        if (!voice->active) return voice;
        if (!voice->streamed) {
            const ALint state = SourceState(voice);
            // A voice that has played to its end is noticed only here, by its source's state. The
            // reset detaches its buffer and emitter before the voice is handed out.
            if (state == AL_STOPPED || state == AL_INITIAL) {
                Audio_ResetVoice(voice);
                return voice;
            }
            continue;
        }
        // A streamed voice that has been told to stop may still be waiting for its channel to be
        // released. Only another streamed sound may take it over at this point.
        if (voice->stopped && newStreamed && voice->stopping == 0) {
            Audio_EmitterDetach(voice);
            return voice;
        }
    }
    if (static_cast<int32_t>(g_AudioVoices.voices.size()) < g_Audio.voiceLimit) {
        auto voice = std::make_unique<AudioVoice>();
        // A voice's source index is its place in the table, so voice 3 plays on g_Audio.sources[3]
        // for as long as it lives and no two voices share a source.
        voice->source = static_cast<int32_t>(g_AudioVoices.voices.size());
        g_AudioVoices.voices.push_back(std::move(voice));
        return g_AudioVoices.voices.back().get();
    }
    AudioVoice* victim = nullptr;
    for (std::unique_ptr<AudioVoice>& entry : g_AudioVoices.voices) {
        AudioVoice* voice = entry.get();
        // A sound that is not streamed never steals a streamed voice, because the stop of a stream
        // is not finished when Audio_StopVoice returns.
        if (voice->streamed && !newStreamed) continue;
        // Only a strictly lower priority can be stolen, and the first of equals wins. With voices
        // at 10, 5 and 5, a new sound at 8 takes the second voice, while one at 5 gets none.
        if (voice->priority >= priority) continue;
        if (victim == nullptr || voice->priority < victim->priority) victim = voice;
    }
    if (victim == nullptr) return nullptr;
    Audio_StopVoice(victim, true);
    return victim;
}

void Audio_ResolveStreamPath(AudioAsset* sound) {
    // The path is looked up once and kept in the record. A file that is not found leaves it empty,
    // so the next start tries again.
    if (!sound->streamedFromFile || !sound->resolvedPath.empty()) return;
    char path[2048];
    if (LoadSave_BundleFileExists(sound->fileName.c_str()) &&
        LoadSave_ResolveBundlePath(path, sizeof path, sound->fileName.c_str()))
        sound->resolvedPath = path;
}

// Starts the voice by the kind of its sound. The source's gain, pitch and position are to be set
// beforehand, and on failure the voice's flags are left as they were.
bool Audio_StartVoice(AudioAsset* sound, AudioVoice* voice) {
    if (Audio_IsOff() || sound == nullptr || voice == nullptr) return false;
    const uint32_t source = Audio_VoiceSource(voice);
    if (sound->isQueue) {
        // A queue's buffers are already on its source, so there is nothing to attach.
        AlCall(alSourcePlay, source);
    } else if (sound->Streamed()) {
        Audio_ResolveStreamPath(sound);
        // The voice's source index doubles as the stream channel, which is why the stream calls
        // for stop, pause, seek and position take `voice->source`.
        if (!Stream_Play(voice->source, sound, voice->loops, sound->startPosition)) return false;
        voice->streamChannel = voice->source;
    } else if (sound->alBuffer > 0) {
        // Drops any older error so that the check after the next call speaks only of attaching the
        // buffer.
        AlCall(alGetError);
        AlCall(alSourcei, source, static_cast<ALenum>(AL_BUFFER), static_cast<ALint>(sound->alBuffer));
        if (AlCall(alGetError) != AL_NO_ERROR) TraceConsole->Output("Error setting sample buffer\n");
        AlCall(alSourcei, source, static_cast<ALenum>(AL_LOOPING), voice->loops ? AL_TRUE : AL_FALSE);
        // The offset is set before the play call, so the sound is not heard from its beginning
        // first.
        if (sound->startPosition > 0.0f) {
            AlCall(alSourcef, source, static_cast<ALenum>(AL_SEC_OFFSET), sound->startPosition);
            Audio_CheckError("set track position offset failed");
        }
        AlCall(alSourcePlay, source);
    } else {
        return false;
    }
    // Reached only when something was started. `streamed` is stored in the voice, so later calls
    // know how to stop or pause it without looking at the sound record.
    voice->stopped = false;
    voice->streamed = sound->Streamed();
    voice->active = true;
    return true;
}

// Stops at once, or softly: a soft stop only mutes the voice and marks it, and VoicePass makes the
// immediate call on a later frame.
void Audio_StopVoice(AudioVoice* voice, bool immediate) {
    if (Audio_IsOff() || voice == nullptr) return;
    // A queue's voice is let through even when inactive, because buffers may still be waiting on
    // its source.
    if (!voice->active && !IsQueueId(voice->soundId)) return;
    const uint32_t source = Audio_VoiceSource(voice);
    if (immediate) {
        voice->stopped = true;
        if (voice->streamed) {
            // The worker stops and releases the channel; the frame pass then resets the voice.
            Stream_Stop(voice->source);
            return;
        }
        // The source has to be stopped before the reset, since OpenAL refuses to change the buffer
        // of a source that is playing or paused.
        AlCall(alSourceStop, source);
        const ALenum error = AlCall(alGetError);
        if (error != AL_NO_ERROR)
            TraceConsole->Output("Error stopping sound %d error code %d\n", voice->soundId, error);
        Audio_ResetVoice(voice);
    } else if (voice->stopping == 0) {
        // Acts on the first request only, so repeated stops do not start the count again. The
        // lowered priority makes the voice an early choice for stealing while it waits.
        voice->stopping = 1;
        voice->gain = 0.0f;
        voice->priority = kAudioStoppedPriority;
        AlCall(alSourcef, source, static_cast<ALenum>(AL_GAIN), 0.0f);
    }
}

// Makes the voice free for reuse but keeps its source index, sound id and voice id. For a stream
// this must wait until the worker has let go of the channel.
void Audio_ResetVoice(AudioVoice* voice) {
    if (voice == nullptr) return;
    voice->active = false;
    voice->stopping = 0;
    voice->stopped = false;
    Audio_EmitterDetach(voice);
    // The events are posted before the next line, because setting the buffer to 0 also takes all
    // queued buffers off the source.
    if (IsQueueId(voice->soundId)) Audio_PostQueueEvents(voice, voice->soundId, true);
    if (!Audio_IsOff()) AlCall(alSourcei, Audio_VoiceSource(voice), static_cast<ALenum>(AL_BUFFER), 0);
}

void Audio_StopAllImmediately() {
    for (std::unique_ptr<AudioVoice>& voice : g_AudioVoices.voices) Audio_StopVoice(voice.get(), true);
}

void Audio_ApplyVoiceGain(AudioVoice* voice) {
    if (voice == nullptr || !voice->active || voice->stopping != 0 || voice->source < 0) return;
    // The heard gain is a product: a voice at 0.5 of a sound at 0.8 on an emitter at 0.5 plays at
    // 0.2. The factors stay separate, so changing one leaves the others intact.
    float gain = voice->gain * SoundGainOf(voice);
    if (voice->emitter != nullptr) gain *= voice->emitter->gain;
    AlCall(alSourcef, Audio_VoiceSource(voice), static_cast<ALenum>(AL_GAIN), gain);
}

// --- playing -------------------------------------------------------------------------------

namespace {

// The sound and the voice of a play; null and the play's result when it cannot
// go on (no sound, its group not loaded, no voice, a play queue already playing).
AudioVoice* VoiceForPlay(int32_t soundId, float priority, int32_t unloadedResult, AudioAsset** outSound,
                         int32_t* outResult) {
    *outSound = SoundToPlay(soundId, unloadedResult, outResult);
    if (*outSound == nullptr) return nullptr;
    *outResult = -1;
    // From here on a failure reads as -1, whichever result the caller chose for an unloaded group.
    AudioVoice* voice = Audio_AllocVoice(soundId, priority);
    if (voice == nullptr) return nullptr;
    // Audio_AllocVoice hands a queue its existing voice even while it plays. Going on would claim
    // that voice anew and change its id in the middle of playback.
    if (IsQueueId(soundId) && SourceState(voice) == AL_PLAYING) return nullptr;
    return voice;
}

}  // namespace

void Audio_SetUpVoice(AudioVoice* voice, const AudioAsset* sound, int32_t soundId, float priority, bool loops) {
    const uint32_t source = Audio_VoiceSource(voice);
    ClaimVoice(voice, soundId, priority, loops);
    // The mask is copied at the time of the play; a later change of the global mask does not reach
    // this voice through here.
    voice->listenerMask = g_AudioSpace.listenerMask;
    AlCall(alSourcef, source, static_cast<ALenum>(AL_MAX_DISTANCE), kAudioDefaultMaxDistance);
    // A plain play is not attenuated by what an earlier positional play left on the source.
    AlCall(alSourcef, source, static_cast<ALenum>(AL_REFERENCE_DISTANCE), kAudioPlainReferenceDistance);
    AlCall(alSourcef, source, static_cast<ALenum>(AL_ROLLOFF_FACTOR), kAudioPlainRolloff);
    AlCall(alSourcef, source, static_cast<ALenum>(AL_GAIN), sound->gain);
    AlCall(alSourcef, source, static_cast<ALenum>(AL_PITCH), sound->pitch);
    // Relative to the listener at position 0 means the sound stays at the listener wherever it
    // moves, so it is not panned by the room.
    AlCall(alSourcei, source, static_cast<ALenum>(AL_SOURCE_RELATIVE), AL_TRUE);
    AlCall(alSource3f, source, static_cast<ALenum>(AL_POSITION), 0.0f, 0.0f, 0.0f);
    AlCall(alSource3f, source, static_cast<ALenum>(AL_VELOCITY), 0.0f, 0.0f, 0.0f);
}

int32_t Audio_PlaySound(int32_t soundId, float priority, bool loops) {
    if (!Audio_IsOn()) return -1;
    AudioAsset* sound = nullptr;
    int32_t result = 0;
    // The result is -1 for an unloaded group here, while the two positional plays give 0. A
    // missing sound gives 0 in all three.
    AudioVoice* voice = VoiceForPlay(soundId, priority, -1, &sound, &result);
    if (voice == nullptr) return result;
    LogPendingError("Error before playing sample %d\n");
    Audio_SetUpVoice(voice, sound, soundId, priority, loops);
    Audio_StartVoice(sound, voice);
    LogPendingError("Error playing simple sound %d\n");
    return voice->voiceId;
}

int32_t Audio_PlaySoundAt(int32_t soundId, float x, float y, float z, float reference, float maxDistance, float factor,
                          bool loops, float priority) {
    if (!Audio_IsOn()) return -1;
    AudioAsset* sound = nullptr;
    int32_t result = 0;
    AudioVoice* voice = VoiceForPlay(soundId, priority, 0, &sound, &result);
    if (voice == nullptr) return result;
    const uint32_t source = Audio_VoiceSource(voice);
    if (AlCall(alGetError) != AL_NO_ERROR) TraceConsole->Output("Error prior to playing sample\n");
    ClaimVoice(voice, soundId, priority, loops);
    // The position is in world space, unlike in Audio_SetUpVoice. A reused source may still be
    // relative from a plain play, so this has to be set on each play.
    AlCall(alSourcei, source, static_cast<ALenum>(AL_SOURCE_RELATIVE), AL_FALSE);
    AlCall(alSourcef, source, static_cast<ALenum>(AL_GAIN), sound->gain);
    AlCall(alSourcef, source, static_cast<ALenum>(AL_PITCH), sound->pitch);
    AlCall(alSourcef, source, static_cast<ALenum>(AL_MAX_DISTANCE), maxDistance);
    AlCall(alSourcef, source, static_cast<ALenum>(AL_REFERENCE_DISTANCE), reference);
    AlCall(alSourcef, source, static_cast<ALenum>(AL_ROLLOFF_FACTOR), factor);
    if (AlCall(alGetError) != AL_NO_ERROR) TraceConsole->Output("Error setting sample buffer\n");
    Audio_SourcePlace(source, AL_POSITION, x, y, z);
    Audio_SourcePlace(source, AL_VELOCITY, 0.0f, 0.0f, 0.0f);
    if (AlCall(alGetError) != AL_NO_ERROR) TraceConsole->Output("Error updating sample position\n");
    Audio_StartVoice(sound, voice);
    if (AlCall(alGetError) != AL_NO_ERROR) TraceConsole->Output("Error playing sample\n");
    return voice->voiceId;
}

int32_t Audio_PlaySoundOn(int32_t emitterId, int32_t soundId, bool loops, float priority) {
    if (!Audio_IsOn()) return -1;
    LogPendingError("Error prior to playing sample 2 %d\n");
    // The range is checked first, so an id outside the table returns silently and only an unused
    // slot inside it is logged.
    if (emitterId < 0 || emitterId >= static_cast<int32_t>(g_AudioSpace.emitters.size())) return -1;
    AudioEmitter* emitter = Audio_GetEmitter(emitterId);
    if (emitter == nullptr) {
        TraceConsole->Output("Audio_PlaySound Attempting to play sound on inactive emitter %d\n", emitterId);
        return -1;
    }
    AudioAsset* sound = nullptr;
    int32_t result = 0;
    AudioVoice* voice = VoiceForPlay(soundId, priority, 0, &sound, &result);
    if (voice == nullptr) return result;
    const uint32_t source = Audio_VoiceSource(voice);
    ClaimVoice(voice, soundId, priority, loops);
    // Attached after ClaimVoice, which detaches the voice from whatever emitter it had; the other
    // order would undo the attachment.
    Audio_EmitterAttach(emitter, voice);
    AlCall(alSourcei, source, static_cast<ALenum>(AL_SOURCE_RELATIVE), AL_FALSE);
    AlCall(alSourcef, source, static_cast<ALenum>(AL_MAX_DISTANCE), emitter->falloffMax);
    // The same product as in Audio_ApplyVoiceGain with the voice's gain at 1, so the first frame
    // pass does not make the volume jump.
    AlCall(alSourcef, source, static_cast<ALenum>(AL_GAIN), sound->gain * emitter->gain);
    AlCall(alSourcef, source, static_cast<ALenum>(AL_PITCH), emitter->pitch * sound->pitch);
    AlCall(alSourcef, source, static_cast<ALenum>(AL_REFERENCE_DISTANCE), emitter->falloffReference);
    AlCall(alSourcef, source, static_cast<ALenum>(AL_ROLLOFF_FACTOR), emitter->falloffFactor);
    Audio_SourcePlace(source, AL_POSITION, emitter->x, emitter->y, emitter->z);
    Audio_SourcePlace(source, AL_VELOCITY, emitter->vx, emitter->vy, emitter->vz);
    LogPendingError("Error prior to playing sample %d\n");
    Audio_StartVoice(sound, voice);
    LogPendingError("Error playing sample %d\n");
    return voice->voiceId;
}

// --- stop, pause, resume, queries ----------------------------------------------------------------

void Audio_StopSound(int32_t id) {
    if (!Audio_IsOn()) return;
    if (IsVoiceId(id)) {
        // An unknown or already stopping id gives null, which Audio_StopVoice ignores.
        Audio_StopVoice(Audio_FindVoice(id), false);
        return;
    }
    ForVoicesOfSound(id, [](AudioVoice* voice) {
        // Skips streams that were already stopped at once and are only waiting for their channel
        // to be released.
        if (!voice->stopped) Audio_StopVoice(voice, false);
    });
}

void Audio_StopAll() {
    if (!Audio_IsOn()) return;
    for (std::unique_ptr<AudioVoice>& voice : g_AudioVoices.voices) Audio_StopVoice(voice.get(), false);
}

namespace {

// Pauses a playing voice or resumes a paused one; other voices are left alone.
void PauseOrResume(AudioVoice* voice, bool pause) {
    // Shared by pause and resume. A voice whose sound record no longer exists is left as it is.
    if (voice == nullptr || !voice->active || Audio_GetAsset(voice->soundId) == nullptr) return;
    if (voice->streamed) {
        // A stream is paused through its channel and not through the source directly, so the
        // source's state is not looked at here.
        if (pause) Stream_Pause(voice->source);
        else Stream_Resume(voice->source);
        return;
    }
    // The state must match exactly. Calling alSourcePlay on a playing or stopped source would
    // restart it from the beginning, so resume acts only on a paused one.
    if (SourceState(voice) != (pause ? AL_PLAYING : AL_PAUSED)) return;
    const uint32_t source = Audio_VoiceSource(voice);
    if (pause) AlCall(alSourcePause, source);
    else AlCall(alSourcePlay, source);
    const ALenum error = AlCall(alGetError);
    if (error == AL_NO_ERROR) return;
    if (pause) TraceConsole->Output("Error pausing sound %d error code %d\n", voice->soundId, error);
    else TraceConsole->Output("Error resuming sound %d error code %d\n", voice->soundId, error);
}

void PauseVoice(AudioVoice* voice) { PauseOrResume(voice, true); }
void ResumeVoice(AudioVoice* voice) { PauseOrResume(voice, false); }

}  // namespace

void Audio_PauseSound(int32_t id) {
    if (!Audio_IsOn()) return;
    if (IsVoiceId(id)) PauseVoice(Audio_FindVoice(id));
    else ForVoicesOfSound(id, PauseVoice);
}

void Audio_ResumeSound(int32_t id) {
    if (!Audio_IsOn()) return;
    if (IsVoiceId(id)) ResumeVoice(Audio_FindVoice(id));
    else ForVoicesOfSound(id, ResumeVoice);
}

void Audio_PauseAll() {
    if (!Audio_IsOn()) return;
    for (std::unique_ptr<AudioVoice>& voice : g_AudioVoices.voices) PauseVoice(voice.get());
}

void Audio_ResumeAll() {
    if (!Audio_IsOn()) return;
    for (std::unique_ptr<AudioVoice>& voice : g_AudioVoices.voices) ResumeVoice(voice.get());
}

bool Audio_IsPlaying(int32_t id) {
    if (!Audio_IsOn()) return false;
    if (IsVoiceId(id)) return Audio_VoiceIsAlive(Audio_FindVoice(id));
    bool playing = false;
    // For a sound id one living voice is enough. Paused voices count as playing too, so this and
    // Audio_IsPaused can both be true for the same id.
    ForVoicesOfSound(id, [&](AudioVoice* voice) { playing = playing || Audio_VoiceIsAlive(voice); });
    return playing;
}

bool Audio_IsPaused(int32_t id) {
    if (!Audio_IsOn()) return false;
    if (IsVoiceId(id)) return Audio_VoiceIsPaused(Audio_FindVoice(id));
    bool paused = false;
    ForVoicesOfSound(id, [&](AudioVoice* voice) { paused = paused || Audio_VoiceIsPaused(voice); });
    return paused;
}

// --- gain and pitch ----------------------------------------------------------------------------

namespace {

// A fade of `milliseconds` towards `gain`, or (for 0) the gain at once when it
// differs or a fade runs; true when the gain was set at once and must be applied.
bool GainOrFade(float* current, float* fadeStep, int32_t* fadeFrames, float* fadeTarget, float gain,
                int32_t milliseconds) {
    // Any nonzero time makes a fade, a negative one lasting a single frame. From 1 to 0 in 500 ms
    // at speed 30 is 500 / 33 = 15 frames with a step of about -0.067; the first step is taken by
    // the frame pass.
    if (milliseconds != 0) {
        const int32_t frames = Audio_FadeFrames(milliseconds, Audio_RoomSpeed());
        *fadeStep = (gain - *current) / static_cast<float>(frames);
        *fadeFrames = frames;
        *fadeTarget = gain;
        return false;
    }
    // An equal gain is still a change while a fade runs, since the fade would carry the gain away
    // from it.
    if (gain == *current && *fadeFrames <= 0) return false;
    *current = gain;
    *fadeFrames = 0;
    return true;
}

}  // namespace

void Audio_SoundGain(int32_t id, float gain, int32_t milliseconds) {
    if (!Audio_IsOn()) return;
    // A voice id changes that one play, while a sound id changes the record and with it both its
    // current voices and later plays. For a fade nothing is applied here, as VoicePass updates the
    // sources each frame.
    if (IsVoiceId(id)) {
        AudioVoice* voice = Audio_FindVoice(id);
        if (voice != nullptr &&
            GainOrFade(&voice->gain, &voice->fadeStep, &voice->fadeFrames, &voice->fadeTarget, gain, milliseconds))
            Audio_ApplyVoiceGain(voice);
        return;
    }
    AudioAsset* sound = Audio_GetAsset(id);
    if (sound != nullptr &&
        GainOrFade(&sound->gain, &sound->fadeStep, &sound->fadeFrames, &sound->fadeTarget, gain, milliseconds))
        ForVoicesOfSound(id, Audio_ApplyVoiceGain);
}

namespace {

// A field of the voice (voice ids) or of the sound record (other ids); `none` when there is neither.
float VoiceOrSoundField(int32_t id, float AudioVoice::*voiceField, float AudioAsset::*soundField, float none) {
    if (!Audio_IsOn()) return none;
    // Gives the stored value of one level only: the gain of a voice is its own factor, without
    // those of its sound and emitter.
    if (IsVoiceId(id)) {
        const AudioVoice* voice = Audio_FindVoice(id);
        return voice != nullptr ? voice->*voiceField : none;
    }
    const AudioAsset* sound = Audio_GetAsset(id);
    return sound != nullptr ? sound->*soundField : none;
}

}  // namespace

float Audio_SoundGetGain(int32_t id) { return VoiceOrSoundField(id, &AudioVoice::gain, &AudioAsset::gain, 0.0f); }

void Audio_SoundPitch(int32_t id, float pitch) {
    if (!Audio_IsOn()) return;
    // Clamped before it is stored, so the getters return the limited value and not the one asked
    // for.
    pitch = std::clamp(pitch, kAudioPitchMin, kAudioPitchMax);
    if (IsVoiceId(id)) {
        AudioVoice* voice = Audio_FindVoice(id);
        if (voice == nullptr) return;
        voice->pitch = pitch;
        // The source takes this pitch as it is, replacing the one set from the sound and emitter
        // when the play began.
        AlCall(alSourcef, Audio_VoiceSource(voice), static_cast<ALenum>(AL_PITCH), pitch);
        return;
    }
    AudioAsset* sound = Audio_GetAsset(id);
    if (sound == nullptr) return;
    // Kept in the record, so plays started later use it as well.
    sound->pitch = pitch;
    ForVoicesOfSound(id, [pitch](AudioVoice* voice) {
        if (voice->stopping != 0) return;
        // The emitter's pitch is multiplied in again, as in Audio_PlaySoundOn, because AL_PITCH
        // holds only the final product.
        const float emitterPitch = voice->emitter != nullptr ? voice->emitter->pitch : 1.0f;
        AlCall(alSourcef, Audio_VoiceSource(voice), static_cast<ALenum>(AL_PITCH), pitch * emitterPitch);
    });
}

float Audio_SoundGetPitch(int32_t id) { return VoiceOrSoundField(id, &AudioVoice::pitch, &AudioAsset::pitch, 1.0f); }

// --- length and track position -------------------------------------------------------------------

float Audio_SoundLength(int32_t id) {
    if (!Audio_IsOn()) return -1.0f;
    if (IsVoiceId(id)) {
        const AudioVoice* voice = Audio_FindVoice(id);
        if (voice == nullptr) return -1.0f;
        // A voice has no length of its own, so the question is passed on to its sound.
        id = voice->soundId;
    }
    AudioAsset* sound = Audio_GetAsset(id);
    if (sound == nullptr) return -1.0f;
    AudioGroupSoundGuard hold(sound);  // its group's loader may be preparing it
    // A negative length means not yet known. Once measured it is answered from the record.
    if (sound->length >= 0.0f) return sound->length;
    if (sound->Streamed()) {
        Ogg_ReadStreamInfo(sound);
        return sound->length;
    }
    // -1 marks a sound without a buffer, which leaves nothing to measure.
    if (sound->alBuffer == -1) return -1.0f;
    AlCall(alGetError);
    ALint size = 0, bits = 0, channels = 0, frequency = 0;
    const ALuint buffer = static_cast<ALuint>(sound->alBuffer);
    AlCall(alGetBufferi, buffer, static_cast<ALenum>(AL_SIZE), &size);
    AlCall(alGetBufferi, buffer, static_cast<ALenum>(AL_BITS), &bits);
    AlCall(alGetBufferi, buffer, static_cast<ALenum>(AL_CHANNELS), &channels);
    AlCall(alGetBufferi, buffer, static_cast<ALenum>(AL_FREQUENCY), &frequency);
    if (AlCall(alGetError) != AL_NO_ERROR) return -1.0f;
    // A buffer that reports no channels, bytes per sample or rate has no length.
    if (channels <= 0 || bits < 8 || frequency <= 0) return -1.0f;
    // The size counts bytes over all channels: 176400 bytes of 16-bit stereo are 176400 / 2 / 2 =
    // 44100 samples per channel, which is 1 second at 44100 Hz.
    const int32_t samples = size / channels / (bits / 8);
    sound->length = static_cast<float>(samples) / static_cast<float>(frequency);
    sound->sampleRate = frequency;
    sound->channels = channels;
    sound->totalSamples = samples;
    return sound->length;
}

void Audio_SetTrackPosition(int32_t id, float seconds) {
    if (!Audio_IsOn()) return;
    if (seconds < 0.0f) seconds = 0.0f;
    if (IsVoiceId(id)) {
        AudioVoice* voice = Audio_FindVoice(id);
        if (voice == nullptr) return;
        // Handled before the check below, since a stream is moved by a request to its channel
        // rather than by an offset on the source.
        if (voice->streamed) {
            Stream_Seek(voice->source, seconds);
            return;
        }
        // Only a playing or paused source is moved; a finished voice is left alone until it is
        // reused.
        if (!Audio_VoiceIsAlive(voice)) return;
        AlCall(alSourcef, Audio_VoiceSource(voice), static_cast<ALenum>(AL_SEC_OFFSET), seconds);
        Audio_CheckError("Set track position failed");
        return;
    }
    if (IsQueueId(id)) {
        TraceConsole->Output("Error: audio_sound_set_track_position not supported on sound queues.\n");
        return;
    }
    AudioAsset* sound = id >= 0 ? Audio_GetAsset(id) : nullptr;
    if (sound == nullptr) return;
    // For a sound id only the start of later plays changes, not the voices now playing. A position
    // at or past the end is ignored, and so is any position when the length is unknown, because -1
    // is below every allowed value.
    if (seconds < Audio_SoundLength(id)) sound->startPosition = seconds;
}

float Audio_GetTrackPosition(int32_t id) {
    if (!Audio_IsOn()) return 0.0f;
    AudioVoice* voice = nullptr;
    if (IsVoiceId(id)) {
        voice = Audio_FindVoice(id);
    } else if (IsQueueId(id)) {
        // This also finds an inactive queue voice, so a queue's position can be read after its
        // voice was reset.
        voice = Audio_FindQueueVoice(id);
    } else {
        const AudioAsset* sound = id >= 0 ? Audio_GetAsset(id) : nullptr;
        // For a sound id this is the position where its next play will start, not how far a
        // current one has come.
        return sound != nullptr ? sound->startPosition : 0.0f;
    }
    if (voice == nullptr || Audio_GetAsset(voice->soundId) == nullptr) return 0.0f;
    if (voice->streamed) return Stream_Position(voice->source);
    const uint32_t source = Audio_VoiceSource(voice);
    // A voice that has played to its end reads its sound's length, never 0 again.
    if (!voice->loops && SourceState(voice) == AL_STOPPED) return std::max(0.0f, Audio_SoundLength(voice->soundId));
    ALfloat seconds = 0.0f;
    AlCall(alGetSourcef, source, static_cast<ALenum>(AL_SEC_OFFSET), &seconds);
    return seconds;
}

// --- listener masks of voices --------------------------------------------------------------------

uint32_t Audio_SoundGetListenerMask(int32_t voiceId) {
    // Without a voice to ask, the mask reads as 1, the lowest bit alone.
    if (!Audio_IsOn()) return 1;
    const AudioVoice* voice = VoiceOrNull(voiceId);
    return voice != nullptr ? voice->listenerMask : 1;
}

void Audio_SoundSetListenerMask(int32_t voiceId, uint32_t mask) {
    if (!Audio_IsOn()) return;
    // The mask is only stored in the voice; no source setting changes here. Ids that are not voice
    // ids are ignored.
    if (AudioVoice* voice = VoiceOrNull(voiceId)) voice->listenerMask = mask;
}
