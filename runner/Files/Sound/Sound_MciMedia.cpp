/*
 * Plays MP3 files by streaming: mpg123 decodes them into 16-bit PCM and a few OpenAL buffers per
 * file carry it to a source. The public functions look a file up by alias and change its state
 * under one lock, while a feeder thread takes the same lock on each pass to start files and refill
 * their buffers. A play of a fresh file only marks it as starting, and the next pass does the
 * decoding. The feeder's messages are collected under the lock and printed by MciMedia_FramePass.
 * The shared state is made by the first open and must be torn down through CloseEverything, which
 * joins the thread before freeing what it uses.
 */
#include "Files/Sound/Sound_MciMedia.h"

#include <mpg123.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <memory>
#include <vector>

#include "Files/Sound/AlDevice.h"
#include "Files/Sound/Sound_Mci.h"
#include "Files/Support/Linux/Support_FileM.h"
#include "Platform/Console.h"
#include "Platform/Thread.h"
#include "Platform/Timing.h"

namespace {

// Three blocks bridge the gaps between passes. At 44100 Hz stereo a block holds 32768 / 4 = 8192
// sample frames, about 186 ms, so a full queue lasts over half a second against a 16 ms period.
constexpr int32_t kBuffers = 3;
constexpr size_t kBlockBytes = 32768;      // one OpenAL buffer of 16-bit PCM
constexpr int32_t kFeederPeriodMs = 16;
constexpr size_t kMaxDevices = 64;          // open files at once
constexpr size_t kFeederMessageCapacity = 4096;
constexpr long kResyncLimit = 4096;         // bytes searched for the next frame before the data counts as broken

// Starting means a play was accepted but nothing is queued yet; the feeder turns it into Playing,
// or into Stopped when the decoder gives no data.
enum class Mode { Stopped, Starting, Playing, Paused };

// One open file. Once it is in the feeder's list its fields are used under the lock. Destroying
// the struct frees neither the decoder nor the OpenAL objects, so DestroyDevice has to run first.
struct MediaDevice {
    std::string alias;
    std::string path;
    mpg123_handle* decoder = nullptr;
    ALuint source = 0;
    ALuint buffers[kBuffers] = {0, 0, 0};
    int32_t rate = 0;
    int32_t channels = 0;
    Mode mode = Mode::Stopped;
    bool repeat = false;
    bool ended = false;  // the decoder has given its last sample
    bool held = false;   // stopped or paused with its buffers queued: a play goes on from there
    // Kept here as well as on the source, because Feed sets it again at each fresh start.
    float gain = 1.0f;
    std::vector<unsigned char> block = std::vector<unsigned char>(kBlockBytes);
};

// State shared by the callers and the feeder thread. The lock guards the devices, the messages and
// quit; threadStarted is read and written on the callers' side alone.
struct Feeder {
    Feeder() { lock.Init("MciMutex"); }
    ~Feeder() { lock.Destroy(); }
    Mutex lock;
    std::vector<std::unique_ptr<MediaDevice>> devices;
    std::string messages;
    bool quit = false;
    bool threadStarted = false;
    WorkerThread thread;
};

// Made with the first open file and gone with the last close of everything,
// so a run that never plays an MP3 holds nothing of it.
std::unique_ptr<Feeder> s_feeder;
// Lives outside Feeder so that it can be set before the first open. StartFeeder reads it, so
// setting it later does not stop a running thread.
bool s_manualFeeding = false;

Feeder& F() { return *s_feeder; }

// Under the feeder's lock.
class FeederLocked : public MutexHold {
public:
    // Dereferences s_feeder, so callers must know that it exists before they take the lock.
    FeederLocked() : MutexHold(&F().lock) {}
};

// Under the lock.
void FeederMessage(const char* format, ...) __attribute__((format(printf, 1, 2)));
void FeederMessage(const char* format, ...) {
    char line[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    std::string& m = F().messages;
    // Text beyond the capacity is dropped until the next frame pass empties the buffer: with 4000
    // characters waiting, at most 96 more are added.
    if (m.size() < kFeederMessageCapacity)
        m.append(line, std::min(std::char_traits<char>::length(line), kFeederMessageCapacity - m.size()));
}

MediaDevice* FindDevice(const std::string& alias) {
    for (std::unique_ptr<MediaDevice>& d : F().devices)
        if (d->alias == alias) return d.get();
    return nullptr;
}

bool DecoderLibraryReady() {
    // The static runs mpg123_init once and remembers the answer, a failure included.
    static const bool ready = mpg123_init() == MPG123_OK;
    return ready;
}

// Unqueues every buffer: the source starts afresh.
void Rewind(MediaDevice* d) {
    AlCall(alSourceStop, d->source);
    AlCall(alSourcei, d->source, static_cast<ALenum>(AL_BUFFER), 0);
}

void DestroyDevice(MediaDevice* d, bool deviceAlive) {
    if (deviceAlive) {
        // Order matters: OpenAL refuses to delete a buffer still attached to a source, so the
        // queue is detached and the source deleted before the buffers.
        Rewind(d);
        AlCall(alDeleteSources, 1, &d->source);
        AlCall(alDeleteBuffers, kBuffers, d->buffers);
    }
    if (d->decoder != nullptr) {
        mpg123_close(d->decoder);
        mpg123_delete(d->decoder);
        d->decoder = nullptr;
    }
}

// Decodes up to one block; its byte count (0 at the end). A repeating file
// goes on from its start in the same block.
size_t Decode(MediaDevice* d) {
    size_t got = 0;
    bool restarted = false;  // a restart that has produced nothing yet
    while (got < kBlockBytes && !d->ended) {
        size_t done = 0;
        const int r = mpg123_read(d->decoder, d->block.data() + got, kBlockBytes - got, &done);
        got += done;
        if (done > 0) restarted = false;
        if (r == MPG123_OK || r == MPG123_NEW_FORMAT) {
            if (r == MPG123_NEW_FORMAT) {
                long rate = 0;
                int channels = 0, encoding = 0;
                mpg123_getformat(d->decoder, &rate, &channels, &encoding);
                if (got > 0 && (rate != d->rate || channels != d->channels)) break;  // the block keeps one format
                d->rate = static_cast<int32_t>(rate);
                d->channels = channels;
            }
            continue;
        }
        // The flag stops a repeating file without any samples from looping forever: a second end
        // with no data since the restart falls through and ends the file.
        if (r == MPG123_DONE && d->repeat && !restarted) {
            if (mpg123_seek(d->decoder, 0, SEEK_SET) < 0) {
                FeederMessage("mp3 %s: cannot return to the start - %s\n", d->path.c_str(),
                              mpg123_strerror(d->decoder));
                d->ended = true;
            }
            restarted = true;
            continue;
        }
        if (r != MPG123_DONE)
            FeederMessage("mp3 %s: decoding stopped - %s\n", d->path.c_str(), mpg123_plain_strerror(r));
        d->ended = true;
    }
    // Whole sample frames only.
    const size_t frame = static_cast<size_t>(std::max(1, d->channels)) * 2;
    // Cuts off a partial sample frame, which OpenAL would refuse: in stereo a frame is 4 bytes, so
    // 4098 bytes become 4096.
    return got - got % frame;
}

// Decodes into `buffer`; false at the end.
bool FillBuffer(MediaDevice* d, ALuint buffer) {
    const size_t bytes = Decode(d);
    if (bytes == 0 || d->rate <= 0) return false;
    AlCall(alBufferData, buffer, static_cast<ALenum>(d->channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16),
           static_cast<const ALvoid*>(d->block.data()), static_cast<ALsizei>(bytes), static_cast<ALsizei>(d->rate));
    return true;
}

// One feeder pass over a device, under the lock.
void Feed(MediaDevice* d) {
    if (d->mode == Mode::Starting) {
        // A buffer still queued on the source cannot be given new data, so the old queue is
        // detached before the fill.
        Rewind(d);
        ALsizei queued = 0;
        while (queued < kBuffers && FillBuffer(d, d->buffers[queued])) ++queued;
        if (queued == 0) {
            d->mode = Mode::Stopped;
            return;
        }
        AlCall(alSourceQueueBuffers, d->source, queued, d->buffers);
        AlCall(alSourcef, d->source, static_cast<ALenum>(AL_GAIN), d->gain);
        AlCall(alSourcePlay, d->source);
        d->mode = Mode::Playing;
        return;
    }
    if (d->mode != Mode::Playing) return;
    ALint processed = 0;
    AlCall(alGetSourcei, d->source, static_cast<ALenum>(AL_BUFFERS_PROCESSED), &processed);
    for (; processed > 0; --processed) {
        ALuint buffer = 0;
        AlCall(alSourceUnqueueBuffers, d->source, 1, &buffer);
        // At the end of the file the buffer is not queued again, so the queue shrinks until the
        // source has played it out.
        if (FillBuffer(d, buffer)) AlCall(alSourceQueueBuffers, d->source, 1, &buffer);
    }
    ALint state = 0, queued = 0;
    AlCall(alGetSourcei, d->source, static_cast<ALenum>(AL_SOURCE_STATE), &state);
    AlCall(alGetSourcei, d->source, static_cast<ALenum>(AL_BUFFERS_QUEUED), &queued);
    // Read after the refill on purpose: a stopped source with buffers queued was starved and is
    // restarted, and one with an empty queue has reached its end.
    if (state != AL_STOPPED) return;
    if (queued > 0) AlCall(alSourcePlay, d->source);  // it ran dry before the refill
    else d->mode = Mode::Stopped;                     // played to its end
}

void FeederPass() {
    FeederLocked hold;
    for (std::unique_ptr<MediaDevice>& d : F().devices) Feed(d.get());
}

uint32_t FeederMain(WorkerThread* thread) {
    while (!thread->StopRequested()) {
        {
            // The lock is given up again before FeederPass, which takes it itself, and is not held
            // during the sleep, so commands get their turn between passes.
            FeederLocked hold;
            if (F().quit) break;
        }
        const int64_t begin = Timing_Time();
        FeederPass();
        const int64_t elapsedMs = (Timing_Time() - begin) / 1000;
        // The time a pass took comes off the wait: after 5 ms it sleeps 11, after 16 or more not
        // at all.
        if (kFeederPeriodMs - elapsedMs > 0) Thread_Sleep(static_cast<int32_t>(kFeederPeriodMs - elapsedMs));
    }
    return 0;
}

// Starts the feeder thread on the first open file.
bool StartFeeder() {
    Feeder& f = F();
    if (s_manualFeeding || f.threadStarted) return true;
    {
        // Takes the lock itself, so MciMedia_Open calls it with the lock released.
        FeederLocked hold;
        f.quit = false;
    }
    if (!f.thread.Start(FeederMain, nullptr)) {
        TraceConsole->Output("Error %d creating the mp3 feeder thread\n", f.thread.m_errorCode);
        return false;
    }
    f.threadStarted = true;
    return true;
}

void StopFeeder() {
    Feeder& f = F();
    if (!f.threadStarted) return;
    {
        FeederLocked hold;
        f.quit = true;
    }
    // Joins without holding the lock: the thread needs it to finish its pass, and waiting with it
    // held would block both.
    f.thread.RequestStop();
    f.thread.Join();
    f.threadStarted = false;
}

mpg123_handle* OpenDecoder(const std::string& path, long* rate, int* channels) {
    int error = MPG123_OK;
    mpg123_handle* h = mpg123_new(nullptr, &error);
    if (h == nullptr) return nullptr;
    mpg123_param(h, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
    mpg123_param(h, MPG123_RESYNC_LIMIT, kResyncLimit, 0.0);
    // Clears the accepted formats, then allows 16-bit mono and stereo at each rate mpg123
    // supports. The output then fits the two OpenAL formats FillBuffer uses.
    mpg123_format_none(h);
    const long* rates = nullptr;
    size_t count = 0;
    mpg123_rates(&rates, &count);
    for (size_t i = 0; i < count; ++i) mpg123_format(h, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    int encoding = 0;
    // Asking for the format makes mpg123 read up to the first frame, so a file without MP3 data
    // fails here and not later in the feeder.
    if (mpg123_open(h, path.c_str()) != MPG123_OK || mpg123_getformat(h, rate, channels, &encoding) != MPG123_OK ||
        *rate <= 0 || (*channels != 1 && *channels != 2)) {
        mpg123_close(h);
        mpg123_delete(h);
        return nullptr;
    }
    return h;
}

template <typename Action>
uint32_t WithDevice(const std::string& alias, Action&& action) {
    // Checked before locking, since the lock lives inside the feeder. The action then runs under
    // the lock, so it must not call a function that takes it again.
    if (s_feeder == nullptr) return MCI_ERROR_INVALID_DEVICE;
    FeederLocked hold;
    MediaDevice* d = FindDevice(alias);
    if (d == nullptr) return MCI_ERROR_INVALID_DEVICE;
    return action(d);
}

}  // namespace

uint32_t MciMedia_Open(const std::string& alias, const std::string& path) {
    if (!AlDevice_IsOpen()) return MCI_ERROR_NOT_READY;
    if (s_feeder == nullptr) s_feeder = std::make_unique<Feeder>();
    {
        FeederLocked hold;
        if (FindDevice(alias) != nullptr) return MCI_ERROR_DUPLICATE_ALIAS;
        if (F().devices.size() >= kMaxDevices) return MCI_ERROR_TOO_MANY_DEVICES;
    }
    // The file check and the decoder's opening run without the lock, so files already playing are
    // still fed meanwhile.
    if (!Support_FileExists(path.c_str())) return MCI_ERROR_FILE_NOT_FOUND;
    if (!DecoderLibraryReady()) return MCI_ERROR_CANNOT_PLAY;
    auto d = std::make_unique<MediaDevice>();
    long rate = 0;
    int channels = 0;
    d->decoder = OpenDecoder(path, &rate, &channels);
    if (d->decoder == nullptr) return MCI_ERROR_CANNOT_PLAY;
    d->alias = alias;
    d->path = path;
    d->rate = static_cast<int32_t>(rate);
    d->channels = channels;
    // Clears an earlier error, so that the check below speaks only for the two calls that make the
    // source and the buffers.
    AlCall(alGetError);
    AlCall(alGenSources, 1, &d->source);
    AlCall(alGenBuffers, kBuffers, d->buffers);
    if (AlCall(alGetError) != AL_NO_ERROR || d->source == 0) {
        DestroyDevice(d.get(), true);
        return MCI_ERROR_NOT_READY;
    }
    // Placed relative to the listener at the default position of zero, the music does not change
    // when the listener moves.
    AlCall(alSourcei, d->source, static_cast<ALenum>(AL_SOURCE_RELATIVE), AL_TRUE);
    if (!StartFeeder()) {
        DestroyDevice(d.get(), true);
        return MCI_ERROR_NOT_READY;
    }
    FeederLocked hold;
    F().devices.push_back(std::move(d));
    return MCI_OK;
}

bool MciMedia_IsOpen(const std::string& alias) {
    if (s_feeder == nullptr) return false;
    FeederLocked hold;
    // The answer still holds after the lock is released, because the feeder thread neither adds
    // nor removes files.
    return FindDevice(alias) != nullptr;
}

uint32_t MciMedia_Close(const std::string& alias) {
    if (s_feeder == nullptr) return MCI_ERROR_INVALID_DEVICE;
    FeederLocked hold;
    std::vector<std::unique_ptr<MediaDevice>>& all = F().devices;
    for (size_t i = 0; i < all.size(); ++i) {
        if (all[i]->alias != alias) continue;
        // Under the lock no pass can be working on this file. The feeder itself stays, even when
        // this was its last file.
        DestroyDevice(all[i].get(), AlDevice_IsOpen());
        all.erase(all.begin() + static_cast<std::ptrdiff_t>(i));
        return MCI_OK;
    }
    return MCI_ERROR_INVALID_DEVICE;
}

uint32_t MciMedia_Play(const std::string& alias, bool repeat) {
    return WithDevice(alias, [repeat](MediaDevice* d) {
        // Set before the early return, so a play of a running file changes whether it repeats
        // without disturbing the sound.
        d->repeat = repeat;
        if (d->mode == Mode::Playing || d->mode == Mode::Starting) return static_cast<uint32_t>(MCI_OK);
        // Tested before `ended`: the decoder can be finished while its last blocks are still
        // queued, and a resumed file must play those before it starts over.
        if (d->held) {
            AlCall(alSourcePlay, d->source);
            d->held = false;
            d->mode = Mode::Playing;
            return static_cast<uint32_t>(MCI_OK);
        }
        if (d->ended) {  // played to its end: a new play starts again from the top
            mpg123_seek(d->decoder, 0, SEEK_SET);
            d->ended = false;
        }
        d->mode = Mode::Starting;
        return static_cast<uint32_t>(MCI_OK);
    });
}

namespace {

// Stop and pause both keep the position; they differ in the mode they report.
uint32_t Hold(const std::string& alias, Mode mode) {
    return WithDevice(alias, [mode](MediaDevice* d) {
        // A file still starting has nothing queued, so it is not marked as held and its next play
        // goes through Starting again.
        if (d->mode == Mode::Playing) {
            AlCall(alSourcePause, d->source);
            d->held = true;
        }
        // A stopped file stays stopped, so pausing it does not make it report "paused".
        if (d->mode != Mode::Stopped) d->mode = mode;
        return static_cast<uint32_t>(MCI_OK);
    });
}

}  // namespace

uint32_t MciMedia_Stop(const std::string& alias) { return Hold(alias, Mode::Stopped); }

uint32_t MciMedia_Pause(const std::string& alias) { return Hold(alias, Mode::Paused); }

uint32_t MciMedia_Seek(const std::string& alias, int64_t milliseconds) {
    return WithDevice(alias, [milliseconds](MediaDevice* d) {
        Rewind(d);
        d->held = false;
        // mpg123 seeks in sample frames: 1500 ms at 44100 Hz is frame 66150. A negative time
        // counts as 0.
        const int64_t frame = std::max<int64_t>(0, milliseconds) * d->rate / 1000;
        if (mpg123_seek(d->decoder, static_cast<off_t>(frame), SEEK_SET) < 0) return static_cast<uint32_t>(MCI_ERROR_BAD_INTEGER);
        d->ended = false;
        // A seek does not go on playing by itself; the next play fills the queue from the new
        // position.
        d->mode = Mode::Stopped;
        return static_cast<uint32_t>(MCI_OK);
    });
}

uint32_t MciMedia_Mode(const std::string& alias, std::string* reply) {
    return WithDevice(alias, [reply](MediaDevice* d) {
        const char* mode = "stopped";
        // Starting is reported as playing, so a caller who asks right after a play is not told
        // "stopped".
        if (d->mode == Mode::Playing || d->mode == Mode::Starting) mode = "playing";
        else if (d->mode == Mode::Paused) mode = "paused";
        if (reply != nullptr) *reply = mode;
        return static_cast<uint32_t>(MCI_OK);
    });
}

uint32_t MciMedia_SetVolume(const std::string& alias, int32_t volume) {
    return WithDevice(alias, [volume](MediaDevice* d) {
        d->gain = static_cast<float>(std::clamp(volume, 0, 1000)) / 1000.0f;
        // Takes effect at once on a playing source: volume 500 is a gain of 0.5.
        AlCall(alSourcef, d->source, static_cast<ALenum>(AL_GAIN), d->gain);
        return static_cast<uint32_t>(MCI_OK);
    });
}

void MciMedia_FramePass() {
    if (s_feeder == nullptr) return;
    std::string messages;
    {
        FeederLocked hold;
        // The swap keeps the lock short, and the console is written after it is released. The text
        // goes through "%s" because file paths in it may hold a '%'.
        messages.swap(F().messages);
    }
    if (!messages.empty()) TraceConsole->Output("%s", messages.c_str());
}

namespace {

// Stops the feeder, closes every file (with OpenAL calls only while the device lives) and lets the feeder go.
void CloseEverything(bool deviceAlive) {
    if (s_feeder == nullptr) return;
    // The thread is joined first, so nothing else uses the files, and the frame pass then prints
    // its last messages.
    StopFeeder();
    MciMedia_FramePass();
    {
        FeederLocked hold;
        for (std::unique_ptr<MediaDevice>& d : F().devices) DestroyDevice(d.get(), deviceAlive);
        F().devices.clear();
    }
    // Comes after the block above because the hold's release still needs the mutex inside the
    // feeder.
    s_feeder.reset();
}

}  // namespace

void MciMedia_CloseAll() { CloseEverything(AlDevice_IsOpen()); }

// The sources and buffers went with the lost device, so no OpenAL call is made for them; the
// decoders are still closed.
void MciMedia_ForgetDevice() { CloseEverything(false); }

void MciMedia_SetManualForTests(bool manual) { s_manualFeeding = manual; }

void MciMedia_StepFeeder() {
    if (s_feeder != nullptr && !F().threadStarted) FeederPass();  // never beside the feeder's own thread
}

uint32_t MciMedia_SourceForTests(const std::string& alias) {
    if (s_feeder == nullptr) return 0;
    FeederLocked hold;
    const MediaDevice* d = FindDevice(alias);
    // 0 stands for an unknown alias, as OpenAL does not hand out 0 as a source name.
    return d != nullptr ? d->source : 0;
}
