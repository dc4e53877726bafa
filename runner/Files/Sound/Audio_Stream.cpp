#include "Files/Sound/Audio_Stream.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Files/Sound/AlDevice.h"
#include "Files/Sound/Audio_Ogg.h"
#include "Files/Sound/Audio_Voice.h"
#include "Platform/Console.h"
#include "Platform/Thread.h"
#include "Platform/Timing.h"

void (*g_StreamSnapshotHook)(int32_t firstChannel) = nullptr;
void (*g_StreamFillHook)(int32_t c, const char* pcm, int32_t bytes) = nullptr;

namespace {

constexpr size_t kMessageCapacity = 2048;
constexpr size_t kMessageLine = 256;

enum ChannelState : int32_t { IDLE = 0, PLAYING = 1, LOOPING = 2, FINISHING = 3 };

struct StreamChannel {
    // The worker's own.
    OggVorbis_File decoder{};
    OggMemory memory;
    std::vector<char> area;  // the two halves
    int32_t half = 0;
    ALuint buffers[2] = {0, 0};
    bool buffersGenerated = false;
    uint32_t source = 0;
    int32_t index = -1;
    int32_t state = IDLE;
    int32_t seekMs = 0;
    bool broken = false;         // the decoder met an error it cannot read past: the stream ends
    std::vector<char> loopPcm;   // one whole pass of a short looping stream, repeated from memory
    size_t loopAt = 0;           // where the next copy of the pass starts
    bool loopTried = false;      // this start has already tried to keep its pass
    // Shared with the main thread, under the worker's lock.
    AudioAsset* sound = nullptr;
    uint8_t inUse = 0;
    uint8_t pending = 0;
    AudioAsset* pendingSound = nullptr;
    float startSeconds = 0.0f;
    bool holdPaused = false;     // a pause that came before the source was playing
    int32_t buffersCompleted = 0;
    float baseSeconds = 0.0f;    // where the last start or seek began
    int32_t rate = 0;
    int32_t frameBytes = 0;
};

struct StreamWorker {
    StreamWorker() { lock.Init("OggMutex"); }
    ~StreamWorker() { lock.Destroy(); }
    std::string message;
    bool messagePending = false;
    bool quit = false;
    bool started = false;  // main thread only
    bool threaded = false;  // runs on a thread of its own (else only Stream_StepWorkers runs it)
    std::vector<StreamChannel> channels;
    int32_t first = 0;
    std::vector<uint8_t> snapshot;
    Mutex lock;
    WorkerThread thread;
};

struct Streams {
    std::vector<std::unique_ptr<StreamWorker>> workers;
    int32_t totalChannels = 0;
    bool manual = false;
};

Streams s_streams;

class Locked {
public:
    explicit Locked(StreamWorker* w) : m_w(w) { m_w->lock.Lock(); }
    ~Locked() { m_w->lock.Unlock(); }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;

private:
    StreamWorker* m_w;
};

void Message(StreamWorker* w, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Message(StreamWorker* w, const char* format, ...) {
    char line[kMessageLine];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    Locked hold(w);
    const size_t room = kMessageCapacity - 1 - std::min(w->message.size(), kMessageCapacity - 1);
    w->message.append(line, std::min(room, std::char_traits<char>::length(line)));
    w->messagePending = true;
}

// The channel is free for another voice, unless a new play arrived since the
// snapshot: that one keeps it (else its voice would be reset while its stream
// went on playing with no voice to stop it).
void Release(StreamWorker* w, StreamChannel* ch) {
    Locked hold(w);
    if ((ch->pending & STREAM_PLAY) == 0) ch->inUse = 0;
}

void StopChannel(StreamWorker* w, StreamChannel* ch) {
    if (ch->state == IDLE) return;
    AlCall(alSourceStop, ch->source);
    AlCall(alSourcei, ch->source, static_cast<ALenum>(AL_BUFFER), 0);  // unqueues every buffer
    ov_clear(&ch->decoder);
    ch->state = IDLE;
    Locked hold(w);
    ch->buffersCompleted = 0;
}

// Plays the source, or leaves it paused when a pause came before it was playing.
void PlaySource(StreamWorker* w, StreamChannel* ch) {
    Locked hold(w);
    AlCall(alSourcePlay, ch->source);
    if (ch->holdPaused) {
        AlCall(alSourcePause, ch->source);
        ch->holdPaused = false;
    }
}

// A looping stream whose whole pass fits in a half is decoded once more into
// memory and then repeated from there: restarting the decoder at every pass
// costs a seek each time, thousands of them per fill for a stream of a few
// samples. True when the pass is kept (the decoder then rests at its end).
bool KeepShortLoop(StreamChannel* ch) {
    if (ch->loopTried) return false;
    ch->loopTried = true;
    if (ov_raw_seek(&ch->decoder, 0) != 0) return false;
    ch->loopPcm.resize(kStreamHalfBytes);
    int32_t have = 0;
    long n = 0;
    while (have < kStreamHalfBytes) {
        int section = 0;
        n = ov_read(&ch->decoder, ch->loopPcm.data() + have, kStreamHalfBytes - have, &section);
        if (n == OV_HOLE) continue;
        if (n <= 0) break;
        have += static_cast<int32_t>(n);
    }
    if (n != 0 || have == 0) {
        ch->loopPcm.clear();
        return false;
    }
    ch->loopPcm.resize(static_cast<size_t>(have));
    ch->loopAt = 0;
    return true;
}

// Copies the kept pass, from where the last copy ended, into `room` bytes.
int32_t CopyLoop(StreamChannel* ch, char* out, int32_t room) {
    const size_t size = ch->loopPcm.size();
    int32_t got = 0;
    while (got < room) {
        const size_t n = std::min(size - ch->loopAt, static_cast<size_t>(room - got));
        std::memcpy(out + got, ch->loopPcm.data() + ch->loopAt, n);
        got += static_cast<int32_t>(n);
        ch->loopAt = (ch->loopAt + n) % size;
    }
    return got;
}

// Decodes up to one half into `buffer`; the byte count (0 once the stream has
// ended). A hole in the data (a lost or damaged page) is stepped over; an
// error the decoder cannot read past ends the stream after what was decoded
// before it, with one message.
int32_t Fill(StreamWorker* w, StreamChannel* ch, ALuint buffer, bool loop) {
    char* out = ch->area.data() + static_cast<size_t>(ch->half) * kStreamHalfBytes;
    int32_t got = 0;
    bool restarted = false;  // a loop restart that has produced nothing yet
    if (loop && !ch->loopPcm.empty()) got = CopyLoop(ch, out, kStreamHalfBytes);
    while (got < kStreamHalfBytes && !ch->broken) {
        int section = 0;
        const long n = ov_read(&ch->decoder, out + got, kStreamHalfBytes - got, &section);
        if (n == OV_HOLE) continue;
        if (n < 0) {
            Message(w, "ov_read error: %d\n", static_cast<int32_t>(n));
            ch->broken = true;
            break;
        }
        if (n == 0) {
            // A loop goes on from the first page in the same fill; a stream that
            // gives nothing after its restart ends the fill instead of spinning.
            if (!loop || restarted) break;
            if (KeepShortLoop(ch)) {
                got += CopyLoop(ch, out + got, kStreamHalfBytes - got);
                break;
            }
            const int seek = ov_raw_seek(&ch->decoder, 0);
            if (seek != 0) {
                Message(w, "ov_raw_seek error %d\n", seek);
                break;
            }
            restarted = true;
            continue;
        }
        restarted = false;
        got += static_cast<int32_t>(n);
    }
    if (got > 0) {
        AlCall(alBufferData, buffer, static_cast<ALenum>(ch->frameBytes == 2 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16),
               static_cast<const ALvoid*>(out), static_cast<ALsizei>(got), static_cast<ALsizei>(ch->rate));
        if (g_StreamFillHook != nullptr) g_StreamFillHook(ch->index, out, got);
    }
    ch->half ^= 1;
    return got;
}

// The decoder starts afresh (a start or a seek): no error met, no pass kept.
void Restart(StreamChannel* ch) {
    ch->broken = false;
    ch->loopPcm.clear();
    ch->loopAt = 0;
    ch->loopTried = false;
}

// Fills both buffers from the current position and plays; false when nothing was decoded.
bool FillAndPlay(StreamWorker* w, StreamChannel* ch) {
    const bool loop = ch->state == LOOPING;
    ch->half = 0;
    if (Fill(w, ch, ch->buffers[0], loop) <= 0) return false;
    const ALsizei queued = Fill(w, ch, ch->buffers[1], loop) > 0 ? 2 : 1;
    AlCall(alSourceQueueBuffers, ch->source, queued, ch->buffers);
    return true;
}

void StartChannel(StreamWorker* w, StreamChannel* ch, bool loop, int32_t ms) {
    AudioAsset* sound = ch->sound;
    int32_t opened = -1;
    if (sound != nullptr && sound->streamedFromFile) {
        FILE* file = std::fopen(sound->resolvedPath.c_str(), "rb");
        if (file == nullptr) {
            Message(w, "Could not open Ogg file %s\n", sound->resolvedPath.c_str());
        } else {
            opened = ov_open(file, &ch->decoder, nullptr, 0);
            if (opened != 0) {
                std::fclose(file);  // the decoder owns the file only once it is open
                Message(w, "ov_open error %d\n", opened);
            }
        }
    } else if (sound != nullptr && sound->compressedData != nullptr && sound->compressedSize > 0) {
        ch->memory = OggMemory{sound->compressedData, sound->compressedSize, 0};
        opened = Ogg_OpenMemory(&ch->decoder, &ch->memory);
        if (opened != 0) Message(w, "ov_open_callbacks error %d\n", opened);
    }
    if (opened != 0) {
        Release(w, ch);
        return;
    }
    const vorbis_info* info = ov_info(&ch->decoder, -1);
    if (info == nullptr || info->channels < 1 || info->channels > 2 || info->rate <= 0) {
        Message(w, "ov_open_callbacks error %d\n", OV_EBADHEADER);
        ov_clear(&ch->decoder);
        Release(w, ch);
        return;
    }
    ch->state = loop ? LOOPING : PLAYING;
    Restart(ch);
    {
        Locked hold(w);
        ch->buffersCompleted = 0;
        ch->rate = static_cast<int32_t>(info->rate);
        ch->frameBytes = info->channels == 1 ? 2 : 4;
        ch->baseSeconds = ms > 0 ? static_cast<float>(ms) / 1000.0f : 0.0f;
    }
    AlCall(alSourcei, ch->source, static_cast<ALenum>(AL_BUFFER), 0);
    AlCall(alSourcei, ch->source, static_cast<ALenum>(AL_LOOPING), AL_FALSE);
    if (ms > 0) ov_time_seek(&ch->decoder, ms);
    if (!FillAndPlay(w, ch)) {
        StopChannel(w, ch);
        Release(w, ch);
        return;
    }
    PlaySource(w, ch);
}

void Seek(StreamWorker* w, StreamChannel* ch, int32_t ms) {
    if (ch->state == IDLE) return;
    ALint sourceState = 0;
    AlCall(alGetSourcei, ch->source, static_cast<ALenum>(AL_SOURCE_STATE), &sourceState);
    AlCall(alSourceStop, ch->source);
    AlCall(alSourcei, ch->source, static_cast<ALenum>(AL_BUFFER), 0);
    {
        Locked hold(w);
        ch->buffersCompleted = 0;
        ch->baseSeconds = static_cast<float>(ms) / 1000.0f;
    }
    ov_time_seek(&ch->decoder, ms);
    Restart(ch);
    if (!FillAndPlay(w, ch)) {
        StopChannel(w, ch);
        Release(w, ch);
        return;
    }
    AlCall(alSourcePlay, ch->source);
    if (sourceState == AL_PAUSED) AlCall(alSourcePause, ch->source);
}

void Service(StreamWorker* w, StreamChannel* ch) {
    const bool loop = ch->state == LOOPING;
    ALint processed = 0;
    AlCall(alGetSourcei, ch->source, static_cast<ALenum>(AL_BUFFERS_PROCESSED), &processed);
    for (; processed > 0; --processed) {
        ALuint buffer = 0;
        AlCall(alSourceUnqueueBuffers, ch->source, 1, &buffer);
        {
            Locked hold(w);
            ++ch->buffersCompleted;
        }
        if (ch->state == FINISHING || Fill(w, ch, buffer, loop) == 0) ch->state = FINISHING;
        else AlCall(alSourceQueueBuffers, ch->source, 1, &buffer);
    }
    ALint sourceState = 0;
    AlCall(alGetSourcei, ch->source, static_cast<ALenum>(AL_SOURCE_STATE), &sourceState);
    if (sourceState != AL_STOPPED) return;
    if (ch->state == FINISHING) {
        StopChannel(w, ch);
        Release(w, ch);
    } else {
        PlaySource(w, ch);  // after an underrun
    }
}

// One pass of a worker: take the commands, act on them, keep the streams fed.
// False when the worker is asked to quit.
bool WorkerPass(StreamWorker* w) {
    {
        Locked hold(w);
        if (w->quit) return false;
        for (size_t i = 0; i < w->channels.size(); ++i) {
            StreamChannel& ch = w->channels[i];
            w->snapshot[i] = ch.pending;
            if (ch.pending & STREAM_PLAY) ch.sound = ch.pendingSound;
            if (ch.pending != 0) ch.seekMs = static_cast<int32_t>(ch.startSeconds * 1000.0f);
            ch.pending = 0;
        }
    }
    if (g_StreamSnapshotHook != nullptr) g_StreamSnapshotHook(w->first);
    for (size_t i = 0; i < w->channels.size(); ++i) {
        StreamChannel* ch = &w->channels[i];
        const uint8_t c = w->snapshot[i];
        if (c == 0 && ch->state == IDLE) continue;
        // Any stop bit stops: a seek that joined a pending stop must not turn it into a seek.
        if ((c & (STREAM_PLAY | STREAM_STOP)) != 0) {
            StopChannel(w, ch);
            if ((c & STREAM_PLAY) == 0) Release(w, ch);
        }
        if ((c & STREAM_PLAY) != 0)
            StartChannel(w, ch, (c & STREAM_LOOP) != 0, (c & STREAM_SEEK) != 0 ? ch->seekMs : 0);
        else if ((c & STREAM_SEEK) != 0 && (c & STREAM_STOP) == 0) Seek(w, ch, ch->seekMs);
        if (ch->state != IDLE) Service(w, ch);
    }
    return true;
}

uint32_t WorkerMain(WorkerThread* thread) {
    auto* w = static_cast<StreamWorker*>(thread->m_data);
    while (!thread->StopRequested()) {  // also when the worker's owner goes without Stream_Shutdown
        const int64_t begin = Timing_Time();
        if (!WorkerPass(w)) break;
        const int64_t elapsedMs = static_cast<int64_t>(static_cast<double>(Timing_Time() - begin) * 0.001);
        if (kStreamWorkerPeriodMs - elapsedMs > 0) Thread_Sleep(static_cast<int32_t>(kStreamWorkerPeriodMs - elapsedMs));
    }
    return 0;
}

StreamWorker* WorkerOf(int32_t c, StreamChannel** outChannel) {
    if (c < 0 || c >= s_streams.totalChannels || s_streams.workers.empty()) return nullptr;
    StreamWorker* w = s_streams.workers[static_cast<size_t>(c % kStreamWorkerCount)].get();
    if (!w->started) {
        const int32_t count = s_streams.totalChannels / kStreamWorkerCount;
        w->channels.resize(static_cast<size_t>(count));
        w->snapshot.assign(static_cast<size_t>(count), 0);
        w->first = c % kStreamWorkerCount;
        for (int32_t i = 0; i < count; ++i) {
            StreamChannel& ch = w->channels[static_cast<size_t>(i)];
            ch.index = w->first + i * kStreamWorkerCount;
            ch.source = ch.index < static_cast<int32_t>(g_Audio.sources.size())
                            ? g_Audio.sources[static_cast<size_t>(ch.index)] : 0;
            ch.area.assign(2 * static_cast<size_t>(kStreamHalfBytes), 0);
            AlCall(alGenBuffers, 2, ch.buffers);
            ch.buffersGenerated = ch.buffers[0] != 0 && ch.buffers[1] != 0;
            if (!ch.buffersGenerated) TraceConsole->Output("OpenAL error: %d (%s)\n", 0, "SOggChannel alGenBuffers");
        }
        w->started = true;
        if (!s_streams.manual) {
            if (!w->thread.Start(WorkerMain, w)) {
                TraceConsole->Output("Error %d creating ogg thread\n", w->thread.m_errorCode);
                w->started = false;
                return nullptr;
            }
            w->threaded = true;
        }
    }
    *outChannel = &w->channels[static_cast<size_t>(c / kStreamWorkerCount)];
    return w;
}

void FreeWorker(StreamWorker* w) {
    if (!w->started) return;
    {
        Locked hold(w);
        w->quit = true;
    }
    w->thread.Join();
    for (StreamChannel& ch : w->channels) {
        StopChannel(w, &ch);
        ch.inUse = 0;
        if (ch.buffersGenerated) AlCall(alDeleteBuffers, 2, ch.buffers);
    }
    w->started = false;
    w->threaded = false;
}

}  // namespace

void Stream_Init(int32_t sources) {
    Stream_Shutdown();
    s_streams.totalChannels = kStreamWorkerCount * ((sources + kStreamWorkerCount - 1) / kStreamWorkerCount);
    for (int32_t t = 0; t < kStreamWorkerCount; ++t) s_streams.workers.push_back(std::make_unique<StreamWorker>());
}

void Stream_Shutdown() {
    for (std::unique_ptr<StreamWorker>& w : s_streams.workers) FreeWorker(w.get());
    s_streams.workers.clear();
    s_streams.totalChannels = 0;
}

bool Stream_Play(int32_t c, AudioAsset* sound, bool loop, float startSeconds) {
    if (sound->streamedFromFile && sound->resolvedPath.empty()) {
        TraceConsole->Output("COggAudio::PlaySound- could not find audio file for sound %s\n", sound->fileName.c_str());
        return false;
    }
    StreamChannel* ch = nullptr;
    StreamWorker* w = WorkerOf(c, &ch);
    if (w == nullptr) return false;
    Locked hold(w);
    ch->pending = static_cast<uint8_t>(STREAM_PLAY | (loop ? STREAM_LOOP : 0));
    ch->startSeconds = 0.0f;
    if (startSeconds > 0.0f) {
        ch->pending |= STREAM_SEEK;
        ch->startSeconds = startSeconds;
    }
    ch->pendingSound = sound;
    ch->inUse = 1;
    ch->holdPaused = false;
    ch->buffersCompleted = 0;
    return true;
}

void Stream_Stop(int32_t c) {
    StreamChannel* ch = nullptr;
    StreamWorker* w = WorkerOf(c, &ch);
    if (w == nullptr) return;
    Locked hold(w);
    ch->pending = STREAM_STOP;
}

void Stream_Seek(int32_t c, float seconds) {
    StreamChannel* ch = nullptr;
    StreamWorker* w = WorkerOf(c, &ch);
    if (w == nullptr) return;
    Locked hold(w);
    ch->pending |= STREAM_SEEK;
    ch->startSeconds = seconds;
}

namespace {

// Under the lock the worker cannot start the source between the look at its
// state and the hold: a pause that comes before the source plays is kept for
// the start, and a resume drops it.
void PauseOrResumeChannel(int32_t c, bool pause) {
    StreamChannel* ch = nullptr;
    StreamWorker* w = WorkerOf(c, &ch);
    if (w == nullptr) return;
    Locked hold(w);
    ALint state = 0;
    AlCall(alGetSourcei, ch->source, static_cast<ALenum>(AL_SOURCE_STATE), &state);
    if (pause) {
        if (state == AL_PLAYING) AlCall(alSourcePause, ch->source);
        else if (state != AL_PAUSED && ch->inUse) ch->holdPaused = true;
    } else {
        if (state == AL_PAUSED) AlCall(alSourcePlay, ch->source);
        ch->holdPaused = false;
    }
}

}  // namespace

void Stream_Pause(int32_t c) { PauseOrResumeChannel(c, true); }
void Stream_Resume(int32_t c) { PauseOrResumeChannel(c, false); }

bool Stream_InUse(int32_t c) {
    StreamChannel* ch = nullptr;
    StreamWorker* w = WorkerOf(c, &ch);
    if (w == nullptr) return false;
    Locked hold(w);
    return ch->inUse != 0;
}

float Stream_Position(int32_t c) {
    StreamChannel* ch = nullptr;
    StreamWorker* w = WorkerOf(c, &ch);
    if (w == nullptr) return 0.0f;
    Locked hold(w);
    if (ch->inUse == 0 || ch->rate <= 0) return 0.0f;
    ALint offset = 0;
    AlCall(alGetSourcei, ch->source, static_cast<ALenum>(AL_SAMPLE_OFFSET), &offset);
    const double frames = static_cast<double>(ch->buffersCompleted) * kStreamHalfBytes / ch->frameBytes + offset;
    double seconds = ch->baseSeconds + frames / ch->rate;
    // A looping stream's position wraps at its length.
    if (ch->sound != nullptr && ch->sound->length > 0.0f)
        while (seconds >= ch->sound->length) seconds -= ch->sound->length;
    return static_cast<float>(seconds);
}

namespace {

// Whether a channel in use holds a sound that matches.
template <typename Match>
bool AnyChannelHolds(Match&& match) {
    for (std::unique_ptr<StreamWorker>& w : s_streams.workers) {
        if (!w->started) continue;
        Locked hold(w.get());
        for (const StreamChannel& ch : w->channels)
            if (ch.inUse != 0 && ((ch.sound != nullptr && match(ch.sound)) ||
                                  (ch.pendingSound != nullptr && match(ch.pendingSound))))
                return true;
    }
    return false;
}

}  // namespace

bool Stream_UsesGroup(int32_t group) {
    return AnyChannelHolds([group](const AudioAsset* sound) { return sound->group == group; });
}

bool Stream_UsesSound(const AudioAsset* sound) {
    return AnyChannelHolds([sound](const AudioAsset* held) { return held == sound; });
}

void Stream_FramePass() {
    for (std::unique_ptr<StreamWorker>& entry : s_streams.workers) {
        StreamWorker* w = entry.get();
        if (!w->started) continue;
        std::string message;
        {
            Locked hold(w);
            if (w->messagePending) message.swap(w->message);
            w->messagePending = false;
        }
        if (!message.empty()) TraceConsole->Output("(%d): %s", w->first, message.c_str());
        for (StreamChannel& ch : w->channels) {
            if (ch.index >= static_cast<int32_t>(g_AudioVoices.voices.size())) break;
            AudioVoice* voice = g_AudioVoices.voices[static_cast<size_t>(ch.index)].get();
            bool inUse = false;
            {
                Locked hold(w);
                inUse = ch.inUse != 0;
            }
            if (voice->active && voice->streamed && !inUse) Audio_ResetVoice(voice);
        }
    }
}

void Stream_SetManualForTests(bool manual) { s_streams.manual = manual; }

void Stream_StepWorkers() {
    for (std::unique_ptr<StreamWorker>& w : s_streams.workers)
        if (w->started && !w->threaded) WorkerPass(w.get());  // never beside a worker's own thread
}
