// Sync groups: the table and the main thread's side (--- groups ---), the
// mixer thread (--- the mixer ---), and what the debug display and the audio
// groups ask (--- queries ---).

#include "Files/Sound/Audio_SyncGroup.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>

#include "Files/Sound/AlDevice.h"
#include "Files/Sound/Audio_Main.h"
#include "Files/Sound/Audio_Ogg.h"
#include "Files/Sound/Audio_Voice.h"
#include "Platform/Console.h"
#include "Platform/Thread.h"
#include "Platform/Timing.h"

// Mixes several Ogg Vorbis layers in step into one mono or stereo OpenAL source per group. The
// main thread makes a group, gives sounds to its slots and leaves requests and gains under the
// group's lock; the mixer picks them up at the start of a pass. A start request hands the slots'
// data to the mixer and opens the decoders, and later passes refill the two queued buffers as they
// play out. Layers stay aligned because their decoders are placed by one shared frame position.
// The mixer must have ended before the source and buffers it uses are deleted.
void (*g_SyncGroupMixHook)(int32_t group, const int16_t* samples, int32_t count, int32_t channels) = nullptr;

namespace {

constexpr int32_t kPeriodMs = 16;
constexpr int32_t kHalfSamples = kSyncBlockBytes / 2;  // 16-bit samples in one block
// Below this gain a layer is not decoded at all, which saves the work for muted layers.
constexpr float kSilentGain = 0.01f;
constexpr int32_t kDefaultRate = 44100;
// Bounds the text that can pile up between two frame passes; what does not fit is cut off or
// dropped.
constexpr size_t kGroupMessageCapacity = 2048;
constexpr int32_t kMaxHoles = 64;  // damaged pages stepped over in one block before the layer counts as broken
constexpr size_t kTableGrowth = 8;

// The requests of one period, in the order they were made: a start or a stop
// makes everything asked before it moot, and of a pause and a resume only the
// later one counts; so a period needs at most one of each kind.
enum Major : uint8_t { MAJOR_NONE = 0, MAJOR_STOP, MAJOR_START };
enum Minor : uint8_t { MINOR_NONE = 0, MINOR_PAUSE, MINOR_RESUME };

// An opened layer gets LAYER_LOOPING even in a group that does not loop; whether the end wraps is
// decided by the group's loops flag while decoding.
enum LayerState : int32_t { LAYER_IDLE = 0, LAYER_LOOPING = 2, LAYER_ENDED = 3 };

// What a layer plays, copied from its sound record on the main thread: the
// mixer never reads the record itself.
struct LayerData {
    std::string fileName;
    const uint8_t* bytes = nullptr;
    int32_t size = 0;
    bool fromFile = false;
    std::string path;
    int32_t audioGroup = 0;
};

struct Layer {
    // Written by the main thread under the lock.
    LayerData data;
    bool assigned = false;
    float gain = 1.0f;
    bool drop = false;  // its audio group is unloading: close it and forget it
    // The mixer's own.
    LayerData playing;
    // Copied from assigned at a start request, so a sound added while the group plays joins in at
    // the next start.
    bool playingAssigned = false;
    // Holds a live decoder only while open is true; CloseLayer relies on that to clear it once.
    OggVorbis_File decoder{};
    OggMemory memory;
    int32_t state = LAYER_IDLE;
    // The gain as it was at the start of the pass, so a change by the main thread in the middle of
    // a block cannot disturb the ramp.
    float gainNow = 1.0f;
    float previousGain = 0.0f;
    // Twice a block's samples, because a stereo layer in a mono group needs two samples for each
    // one that is mixed.
    std::vector<int16_t> pcm;
    // Written by the mixer under the lock (the debug display and the audio groups read them).
    bool open = false;
    // Blocks mixed since the layer was opened; blocks skipped because the layer was silent are not
    // counted.
    int32_t blocks = 0;
    int64_t total = 0;
    int32_t channels = 0;
    int32_t rate = 0;
};

struct SyncGroup {
    SyncGroup() { lock.Init("OggMutex"); }
    ~SyncGroup() { lock.Destroy(); }
    int32_t id = -1;
    Mutex lock;
    // Under the lock.
    std::string message;
    bool quit = false;
    uint8_t major = MAJOR_NONE;
    uint8_t minor = MINOR_NONE;
    // Follows the start and stop requests themselves, so it changes at once and not when the mixer
    // acts on them; a pause leaves it true.
    bool playing = false;
    int64_t playedFrames = 0;  // sample frames of the buffers that have played out
    int64_t syncPosition = 0;  // sample frame at which the next block is mixed
    int32_t restarts = 0;
    // Sized before the mixer starts and not resized afterwards, so the mixer may keep pointers to
    // its elements without the lock.
    std::vector<Layer> layers;
    // The main thread's own.
    int32_t soundsAdded = 0;
    std::vector<AudioAsset*> sounds;  // the sound of each slot (for its gain and rate)
    // False for a group made under manual mixing or whose thread failed to start; its mixer work
    // then runs on the calling thread.
    bool threaded = false;
    WorkerThread thread;
    // The mixer's own (the OpenAL names are made and deleted by the main thread).
    bool loops = false;
    std::vector<int16_t> mix = std::vector<int16_t>(2 * static_cast<size_t>(kHalfSamples));
    ALuint buffers[2] = {0, 0};
    ALuint source = 0;
    // Which half of mix takes the next block, 0 or 1.
    int32_t half = 0;
    int32_t mixed = 0;  // layers 0 .. mixed-1 take part
    int32_t outChannels = 2;
    int32_t rate = kDefaultRate;
};

// A group's id is its index here. Destroyed groups leave a null entry, so the ids of the others do
// not shift.
std::vector<std::unique_ptr<SyncGroup>> s_groups;
bool s_manualMixing = false;

// Under the group's lock.
class GroupLocked : public MutexHold {
public:
    explicit GroupLocked(SyncGroup* g) : MutexHold(&g->lock) {}
};

void GroupMessage(SyncGroup* g, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Leaves text for the main thread to print. It takes the group's lock itself, so the callers do
// not hold it. With 2040 bytes already waiting, a 50-byte line keeps its first 8 bytes; at 2048
// the line is dropped.
void GroupMessage(SyncGroup* g, const char* format, ...) {
    char line[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    GroupLocked hold(g);
    if (g->message.size() < kGroupMessageCapacity)
        g->message.append(line, std::min(std::strlen(line), kGroupMessageCapacity - g->message.size()));
}

SyncGroup* FindSyncGroup(int32_t id) {
    if (id < 0 || id >= static_cast<int32_t>(s_groups.size())) return nullptr;
    return s_groups[static_cast<size_t>(id)].get();
}

// Sample frames in one block, which depend on the output channels: the same block holds twice as
// many mono frames as stereo ones. Start must therefore settle outChannels before it mixes.
int32_t BlockFrames(const SyncGroup* g) { return kHalfSamples / g->outChannels; }

// --- the mixer ---

void CloseLayer(SyncGroup* g, Layer* l) {
    // Makes a second close harmless, which Start, the drop pass and MixerQuit rely on.
    if (!l->open) return;
    ov_clear(&l->decoder);
    l->state = LAYER_IDLE;
    GroupLocked hold(g);
    // total, channels and rate are left as they were, so the debug display can still show them for
    // a closed layer.
    l->blocks = 0;
    l->open = false;
}

// Opens the decoder from the mixer's own copy of the data. On failure a message is left, the
// decoder holds nothing and open stays false, so the mix simply goes on without this layer.
bool OpenLayer(SyncGroup* g, Layer* l) {
    const LayerData& d = l->playing;
    int32_t opened = -1;
    if (d.fromFile) {
        FILE* file = d.path.empty() ? nullptr : std::fopen(d.path.c_str(), "rb");
        if (file == nullptr) {
            GroupMessage(g, "Could not open Ogg file %s\n", d.path.c_str());
            return false;
        }
        opened = ov_open(file, &l->decoder, nullptr, 0);
        if (opened != 0) {
            std::fclose(file);  // the decoder owns the file only once it is open
            GroupMessage(g, "ov_open error %d\n", opened);
            return false;
        }
    } else {
        l->memory = OggMemory{d.bytes, d.size, 0};
        // Missing or empty data is reported as a read error without calling the decoder.
        opened = d.bytes != nullptr && d.size > 0 ? Ogg_OpenMemory(&l->decoder, &l->memory) : OV_EREAD;
        if (opened != 0) {
            GroupMessage(g, "ov_open_callbacks error %d\n", opened);
            return false;
        }
    }
    const vorbis_info* info = ov_info(&l->decoder, -1);
    const int64_t total = ov_pcm_total(&l->decoder, -1);
    // The mixing code converts between mono and stereo only, so more than two channels are refused
    // here.
    if (info == nullptr || info->channels < 1 || info->channels > 2 || info->rate <= 0) {
        GroupMessage(g, "ov_open_callbacks error %d\n", OV_EBADHEADER);
        ov_clear(&l->decoder);
        return false;
    }
    if (total <= 0) {  // no length to wrap at: the layer cannot keep step
        GroupMessage(g, "Sync group %d: %s has no length, left out of the mix\n", g->id, d.fileName.c_str());
        ov_clear(&l->decoder);
        return false;
    }
    l->state = LAYER_LOOPING;
    // Starting the ramp at the current gain lets the first block sound at full level instead of
    // fading in from zero.
    l->previousGain = l->gainNow;
    l->pcm.assign(2 * static_cast<size_t>(kHalfSamples), 0);
    // Everything the other thread may read is published together, so it cannot see an open layer
    // with an old length or format.
    GroupLocked hold(g);
    l->blocks = 0;
    l->open = true;
    l->total = total;
    l->channels = info->channels;
    l->rate = static_cast<int32_t>(info->rate);
    return true;
}

// Decodes up to `frames` sample frames into the layer's own area; the frames
// decoded. The end of the stream wraps to its start when the group loops.
int32_t DecodeFrames(SyncGroup* g, Layer* l, int32_t frames) {
    const int32_t frameBytes = l->channels * 2;
    const int32_t wanted = frames * frameBytes;
    char* out = reinterpret_cast<char*>(l->pcm.data());
    int32_t got = 0;
    int32_t holes = 0;
    bool restarted = false;  // a wrap that has produced nothing yet
    // ov_read may return less than was asked for, so the loop goes on until the block is full or
    // the layer ends.
    while (got < wanted) {
        int section = 0;
        const long n = ov_read(&l->decoder, out + got, wanted - got, &section);
        // A hole is a gap in the data that the decoder can step over. Past the limit the same code
        // falls through to the error branch and ends the layer.
        if (n == OV_HOLE && ++holes <= kMaxHoles) continue;
        if (n < 0) {
            GroupMessage(g, "ov_read error: %d\n", static_cast<int32_t>(n));
            l->state = LAYER_ENDED;
            break;
        }
        if (n == 0) {
            // A second end of stream straight after a wrap means the stream yields nothing;
            // without this check the loop would not finish.
            if (!g->loops || restarted) {
                l->state = LAYER_ENDED;
                break;
            }
            const int seek = ov_raw_seek(&l->decoder, 0);
            if (seek != 0) {
                GroupMessage(g, "ov_raw_seek error %d\n", seek);
                l->state = LAYER_ENDED;
                break;
            }
            restarted = true;
            continue;
        }
        // Data came after the wrap, so a later end may wrap again. A layer shorter than a block
        // can thus repeat several times within it.
        restarted = false;
        got += static_cast<int32_t>(n);
    }
    // May be less than was asked for; the caller's block was zeroed, so the rest stays free of
    // this layer.
    return got / frameBytes;
}

// Adds `frames` decoded frames of the layer into the block, converted to the
// group's channel count, with the gain ramping from the previous one.
void AddInto(int16_t* block, const Layer& l, int32_t frames, int32_t outChannels, float g0, float g1) {
    const int32_t m = frames * outChannels;
    for (int32_t f = 0; f < frames; ++f) {
        for (int32_t c = 0; c < outChannels; ++c) {
            int32_t sample = 0;
            // Equal channel counts copy straight across. Stereo into mono takes the average of
            // left and right, so 1000 and 3000 give 2000.
            if (l.channels == outChannels) sample = l.pcm[static_cast<size_t>(f * l.channels + c)];
            else if (l.channels == 1) sample = l.pcm[static_cast<size_t>(f)];  // mono into both sides
            else sample = (l.pcm[static_cast<size_t>(2 * f)] + l.pcm[static_cast<size_t>(2 * f + 1)]) / 2;
            const int32_t i = f * outChannels + c;
            // The ramp stops one step short of g1: from 0 to 1 over 4 samples it gives 0, 0.25,
            // 0.5, 0.75. The next block starts at g1, so the join has no jump.
            const float gain = g0 + (g1 - g0) * static_cast<float>(i) / static_cast<float>(m);
            const int32_t v = static_cast<int32_t>(gain * static_cast<float>(sample) + static_cast<float>(block[i]));
            // Layers are summed in 16 bits, so loud ones can pass the range: 30000 on top of 10000
            // is held at 32767 instead of wrapping to a negative value.
            block[i] = static_cast<int16_t>(std::clamp(v, -32767, 32767));
        }
    }
}

// Mixes the block at the sync position into the current half.
void MixBlock(SyncGroup* g) {
    int16_t* block = g->mix.data() + static_cast<size_t>(g->half) * kHalfSamples;
    std::fill(block, block + kHalfSamples, int16_t{0});
    const int32_t frames = BlockFrames(g);
    for (int32_t i = 0; i < g->mixed; ++i) {
        Layer* l = &g->layers[static_cast<size_t>(i)];
        // A skipped layer's decoder stands still while the shared position moves on; the seek
        // below brings it back in step once it is audible again.
        if (!l->open || l->gainNow < kSilentGain) continue;
        {
            GroupLocked hold(g);
            ++l->blocks;
        }
        // Wraps the shared position into this layer's own length. With a length of 50000 and
        // blocks of 16384 frames, position 45000 takes 5000 frames to the end and 11384 from the
        // start. The next target is 61384 % 50000 = 11384, where the decoder already stands, so no
        // seek is needed.
        const int64_t target = g->syncPosition % l->total;
        if (ov_pcm_tell(&l->decoder) != target) ov_pcm_seek(&l->decoder, target);
        const int32_t got = DecodeFrames(g, l, frames);
        if (got > 0) AddInto(block, *l, got, g->outChannels, l->previousGain, l->gainNow);
        l->previousGain = l->gainNow;
        // Closed after its last frames were added, so the tail of a layer that ends inside the
        // block is still heard.
        if (l->state == LAYER_ENDED) CloseLayer(g, l);
    }
}

void Upload(SyncGroup* g, ALuint buffer) {
    const int16_t* block = g->mix.data() + static_cast<size_t>(g->half) * kHalfSamples;
    // alBufferData copies the samples, so this half of the mix can be overwritten as soon as the
    // call returns.
    AlCall(alBufferData, buffer, static_cast<ALenum>(g->outChannels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16),
           static_cast<const ALvoid*>(block), static_cast<ALsizei>(kSyncBlockBytes), static_cast<ALsizei>(g->rate));
    if (g_SyncGroupMixHook != nullptr) g_SyncGroupMixHook(g->id, block, kHalfSamples, g->outChannels);
}

void Unqueue(SyncGroup* g) {
    // OpenAL refuses to change AL_BUFFER on a playing or paused source, so the stop must come
    // first; setting it to 0 then detaches the whole queue.
    AlCall(alSourceStop, g->source);
    AlCall(alSourcei, g->source, static_cast<ALenum>(AL_BUFFER), 0);
}

// Begins the group from frame 0, whether or not it was playing. The old queue and decoders go
// first, then the layers are opened, the format is chosen, and both buffers are filled before the
// source plays.
void Start(SyncGroup* g) {
    Unqueue(g);
    for (Layer& l : g->layers) CloseLayer(g, &l);
    {
        GroupLocked hold(g);
        g->syncPosition = 0;
        g->playedFrames = 0;
    }
    std::fill(g->mix.begin(), g->mix.end(), int16_t{0});
    g->mixed = 0;
    // Ends as the highest assigned slot plus one. With slots 0 and 2 assigned it is 3; slot 1 is
    // not opened and MixBlock passes over it.
    for (size_t i = 0; i < g->layers.size(); ++i)
        if (g->layers[i].playingAssigned) g->mixed = static_cast<int32_t>(i) + 1;
    const Layer* format = nullptr;
    for (int32_t i = 0; i < g->mixed; ++i) {
        Layer* l = &g->layers[static_cast<size_t>(i)];
        if (l->playingAssigned && OpenLayer(g, l) && format == nullptr) format = l;
    }
    // The first layer that opened sets the format (the first slot's, when it opened).
    g->outChannels = format != nullptr ? format->channels : 2;
    g->rate = format != nullptr ? format->rate : kDefaultRate;
    for (int32_t b = 0; b < 2; ++b) {
        g->half = b;
        MixBlock(g);
        Upload(g, g->buffers[b]);
        GroupLocked hold(g);
        // After both blocks syncPosition is two blocks ahead of playedFrames, the amount queued.
        // Refill moves both by one block at a time and so keeps that distance.
        g->syncPosition += BlockFrames(g);
    }
    AlCall(alSourceQueueBuffers, g->source, 2, g->buffers);
    AlCall(alSourcef, g->source, static_cast<ALenum>(AL_GAIN), 1.0f);
    AlCall(alSourcePlay, g->source);
    // Buffer 0 plays out first, so the first refill goes into the half it was filled from.
    g->half = 0;
}

void Refill(SyncGroup* g) {
    ALint processed = 0;
    // Counts the buffers that have played out, 0 to 2; with 0 the pass changes nothing.
    AlCall(alGetSourcei, g->source, static_cast<ALenum>(AL_BUFFERS_PROCESSED), &processed);
    for (; processed > 0; --processed) {
        ALuint buffer = 0;
        // Hands back the oldest played buffer, which is then filled and queued behind the other,
        // so the two take turns.
        AlCall(alSourceUnqueueBuffers, g->source, 1, &buffer);
        MixBlock(g);
        Upload(g, buffer);
        g->half ^= 1;
        {
            // Both counters change under one lock, so a reader on the main thread does not see one
            // moved without the other.
            GroupLocked hold(g);
            g->playedFrames += BlockFrames(g);
            g->syncPosition += BlockFrames(g);
        }
        AlCall(alSourceQueueBuffers, g->source, 1, &buffer);
    }
}

ALint GroupSourceState(const SyncGroup* g) {
    ALint state = 0;
    AlCall(alGetSourcei, g->source, static_cast<ALenum>(AL_SOURCE_STATE), &state);
    return state;
}

// One period of a mixer; false when it is asked to quit.
bool MixerPass(SyncGroup* g) {
    uint8_t major = MAJOR_NONE, minor = MINOR_NONE;
    std::vector<size_t> dropped;
    {
        GroupLocked hold(g);
        if (g->quit) return false;
        major = g->major;
        minor = g->minor;
        // The requests are cleared in the same hold that reads them, so one made later in this
        // pass waits for the next pass and is not lost.
        g->major = MAJOR_NONE;
        g->minor = MINOR_NONE;
        for (size_t i = 0; i < g->layers.size(); ++i) {
            Layer& l = g->layers[i];
            l.gainNow = l.gain;
            if (l.drop) dropped.push_back(i);
            if (major == MAJOR_START) {
                // Without a start request the running layers keep their old copy, whatever the
                // main thread has since put in the slots.
                l.playing = l.data;
                l.playingAssigned = l.assigned;
            }
        }
    }
    // A dropped layer lets go of its data before the main thread hears that it has.
    for (size_t i : dropped) {
        CloseLayer(g, &g->layers[i]);
        g->layers[i].playingAssigned = false;
        g->layers[i].playing = LayerData{};
        // Clearing drop is the signal that SyncGroup_UsesAudioGroup waits for, so it must follow
        // the close and the reset of the copied data pointer.
        GroupLocked hold(g);
        g->layers[i].drop = false;
    }
    if (major == MAJOR_START) {
        Start(g);
    } else if (major == MAJOR_STOP) {
        Unqueue(g);
        // With no layers taking part, later passes do not mistake the stopped source for one that
        // ran dry. The decoders stay open until the next start or the end of the mixer.
        g->mixed = 0;
    } else if (g->mixed > 0) {
        // A paused source matches neither branch, so its queue and the sync position stand still
        // until it is resumed.
        const ALint state = GroupSourceState(g);
        if (state == AL_PLAYING) {
            Refill(g);
        } else if (state == AL_STOPPED) {  // it ran dry: refill and start again
            Refill(g);
            AlCall(alSourcePlay, g->source);
            GroupLocked hold(g);
            ++g->restarts;
        }
    }
    // Read again because a start or stop above may have changed it. A start followed by a pause in
    // one period thus begins playing and is paused in the same pass.
    const ALint state = GroupSourceState(g);
    if (minor == MINOR_PAUSE && state == AL_PLAYING) AlCall(alSourcePause, g->source);
    else if (minor == MINOR_RESUME && state == AL_PAUSED) AlCall(alSourcePlay, g->source);
    return true;
}

void MixerQuit(SyncGroup* g) {
    // The device may already be closed at this point; the decoders need no device and are closed
    // either way.
    if (AlDevice_IsOpen()) AlCall(alSourceStop, g->source);
    for (Layer& l : g->layers) CloseLayer(g, &l);
}

uint32_t MixerMain(WorkerThread* thread) {
    auto* g = static_cast<SyncGroup*>(thread->m_data);
    while (!thread->StopRequested()) {
        const int64_t begin = Timing_Time();
        if (!MixerPass(g)) break;
        const int64_t elapsedMs = (Timing_Time() - begin) / 1000;
        // Sleeps for what is left of the period: a pass of 5 ms is followed by 11 ms of sleep, and
        // one of 16 ms or more by none.
        if (kPeriodMs - elapsedMs > 0) Thread_Sleep(static_cast<int32_t>(kPeriodMs - elapsedMs));
    }
    MixerQuit(g);
    return 0;
}

void PrintMessages(SyncGroup* g) {
    std::string message;
    {
        GroupLocked hold(g);
        // Taken by swap under the lock and printed after it is released, so slow console output
        // does not hold up the mixer.
        message.swap(g->message);
    }
    if (!message.empty()) TraceConsole->Output("%s", message.c_str());
}

// Ends the mixer, then frees the OpenAL names and empties the slot. This order matters: the mixer
// uses the source, the buffers and the group itself until it has been joined.
void DestroyGroup(size_t slot) {
    SyncGroup* g = s_groups[slot].get();
    {
        GroupLocked hold(g);
        g->quit = true;
    }
    if (g->threaded) {
        g->thread.RequestStop();
        g->thread.Join();
    } else {
        MixerQuit(g);
    }
    // Printed after the mixer has ended, so messages from its last pass are not lost with the
    // group.
    PrintMessages(g);
    if (AlDevice_IsOpen()) {
        // OpenAL will not delete a buffer that is still queued on a source, so the queue is
        // emptied first.
        Unqueue(g);
        AlCall(alDeleteSources, 1, &g->source);
        AlCall(alDeleteBuffers, 2, g->buffers);
    }
    s_groups[slot].reset();
}

// Sets a request under the lock.
template <typename Change>
void Request(int32_t id, Change&& change) {
    // With audio off or an unknown id the request is dropped silently. The change runs under the
    // lock, so it must not take the lock again.
    if (!Audio_IsOn()) return;
    SyncGroup* g = FindSyncGroup(id);
    if (g == nullptr) return;
    GroupLocked hold(g);
    change(g);
}

}  // namespace

// --- groups ---

int32_t Audio_CreateSyncGroup(bool loops) {
    if (!Audio_IsOn()) return -1;
    // Destroyed groups leave empty slots, so the limit counts live entries rather than the size of
    // the table.
    const auto live = std::count_if(s_groups.begin(), s_groups.end(), [](const auto& g) { return g != nullptr; });
    if (live >= kMaxSyncGroups) {
        TraceConsole->Output("Error: %d sync groups exist already, no more can be made\n", kMaxSyncGroups);
        return -1;
    }
    auto g = std::make_unique<SyncGroup>();
    g->loops = loops;
    // A group whose source or buffers cannot be had could never play: refused.
    AlCall(alGetError);
    AlCall(alGenSources, 1, &g->source);
    if (AlCall(alGetError) != AL_NO_ERROR || g->source == 0) {
        TraceConsole->Output("Error: no audio source is free for a sync group\n");
        return -1;
    }
    AlCall(alGenBuffers, 2, g->buffers);
    if (AlCall(alGetError) != AL_NO_ERROR) {
        AlCall(alDeleteSources, 1, &g->source);
        TraceConsole->Output("Error: no audio buffers for a sync group\n");
        return -1;
    }
    // The layer count is fixed here: 128 channels give 32 layers, and fewer than 4 still give one.
    g->layers.resize(static_cast<size_t>(std::max(1, g_Audio.channelCount / 4)));
    // Silent until Start sets the gain to 1.
    AlCall(alSourcef, g->source, static_cast<ALenum>(AL_GAIN), 0.0f);
    AlCall(alSourcei, g->source, static_cast<ALenum>(AL_SOURCE_RELATIVE), AL_TRUE);
    Audio_CheckError("Audio_CreateSyncGroup");
    size_t slot = 0;
    while (slot < s_groups.size() && s_groups[slot] != nullptr) ++slot;
    // The lowest empty slot is used first: with groups 0, 1 and 2 made and 1 destroyed, the next
    // group gets id 1.
    if (slot == s_groups.size()) s_groups.resize(s_groups.size() + kTableGrowth);
    g->id = static_cast<int32_t>(slot);
    SyncGroup* group = g.get();
    // The id and the table entry are set before the thread starts, since the mixer uses the id in
    // its messages.
    s_groups[slot] = std::move(g);
    if (!s_manualMixing) {
        if (!group->thread.Start(MixerMain, group)) {
            TraceConsole->Output("Error %d creating ogg thread\n", group->thread.m_errorCode);
            // threaded is still false here, so DestroyGroup closes the group on this thread
            // instead of joining one that did not start.
            DestroyGroup(slot);
            return -1;
        }
        group->threaded = true;
    }
    return static_cast<int32_t>(slot);
}

void Audio_DestroySyncGroup(int32_t group) {
    if (FindSyncGroup(group) != nullptr) DestroyGroup(static_cast<size_t>(group));
}

// Puts a streamed sound into the next slot and returns the slot's number, or -1 when it is
// refused. The slot is heard from the next start request on.
int32_t Audio_PlayInSyncGroup(int32_t group, int32_t soundId) {
    if (!Audio_IsOn()) return -1;
    AudioAsset* sound = Audio_GetAsset(soundId);
    if (sound == nullptr) {
        TraceConsole->Output("Error: no sound exists for soundid %d\n", soundId);
        return -1;
    }
    if (!sound->Streamed()) {
        TraceConsole->Output("Error: cannot play uncompressed sounds in a sync group\n");
        return -1;
    }
    if (!Audio_GroupIsLoaded(sound->group)) {
        TraceConsole->Output("%s: Audio Group %d is not loaded\n", "audio_play_in_sync_group", sound->group);
        return -1;
    }
    SyncGroup* g = FindSyncGroup(group);
    if (g == nullptr) return -1;
    const int32_t slot = g->soundsAdded;
    if (slot >= static_cast<int32_t>(g->layers.size())) {  // refused: not counted
        TraceConsole->Output("Too many sounds added to sync group, not adding this one.\n");
        return -1;
    }
    // Must come before the copy below, which takes the resolved path for the mixer to open.
    Audio_ResolveStreamPath(sound);
    // This count does not go down when a sound is released, so a slot is not given out twice while
    // the group exists.
    ++g->soundsAdded;
    if (g->sounds.size() <= static_cast<size_t>(slot)) g->sounds.resize(static_cast<size_t>(slot) + 1, nullptr);
    g->sounds[static_cast<size_t>(slot)] = sound;
    GroupLocked hold(g);
    Layer& l = g->layers[static_cast<size_t>(slot)];
    l.data = LayerData{sound->fileName, sound->compressedData, sound->compressedSize, sound->streamedFromFile,
                       sound->resolvedPath, sound->group};
    l.assigned = true;
    l.gain = sound->gain;
    return slot;
}

void Audio_StartSyncGroup(int32_t group) {
    Request(group, [](SyncGroup* g) {
        // A group with nothing in it ignores the request, and playing keeps its value.
        if (g->soundsAdded == 0) return;
        g->major = MAJOR_START;
        g->minor = MINOR_NONE;
        g->playing = true;
    });
}

void Audio_StopSyncGroup(int32_t group) {
    Request(group, [](SyncGroup* g) {
        g->major = MAJOR_STOP;
        // Drops a pause or resume asked for earlier in the same period, since it belonged to the
        // playback being stopped.
        g->minor = MINOR_NONE;
        g->playing = false;
    });
}

void Audio_PauseSyncGroup(int32_t group) {
    // Replaces an earlier resume of the same period but leaves a pending start in place, so the
    // group can start paused.
    Request(group, [](SyncGroup* g) { g->minor = MINOR_PAUSE; });
}

void Audio_ResumeSyncGroup(int32_t group) {
    Request(group, [](SyncGroup* g) { g->minor = MINOR_RESUME; });
}

bool Audio_SyncGroupIsPlaying(int32_t group) {
    if (!Audio_IsOn()) return false;
    SyncGroup* g = FindSyncGroup(group);
    if (g == nullptr) return false;
    GroupLocked hold(g);
    return g->playing;
}

// Seconds since the last start, or -1 without a group or with audio off. The value does not wrap
// when the layers loop.
double Audio_SyncGroupGetTrackPos(int32_t group) {
    SyncGroup* g = FindSyncGroup(group);
    if (g == nullptr || Audio_IsOff()) return -1.0;
    int32_t rate = kDefaultRate;
    AudioAsset* first = g->sounds.empty() ? nullptr : g->sounds[0];
    if (first != nullptr) {
        // The rate is read from the stream on first need; if it stays unknown, or the first sound
        // was released, 44100 is used.
        if (first->sampleRate == 0) Ogg_ReadStreamInfo(first);
        if (first->sampleRate > 0) rate = first->sampleRate;
    }
    ALint offset = 0;
    AlCall(alGetSourcei, g->source, static_cast<ALenum>(AL_SAMPLE_OFFSET), &offset);
    GroupLocked hold(g);
    // The offset counts from the start of the queued buffers, and playedFrames covers those
    // already taken off. At 44100 Hz, 32768 played frames and an offset of 11332 give 1.0 second.
    return static_cast<double>(offset + g->playedFrames) / rate;
}

void SyncGroup_FramePass() {
    for (std::unique_ptr<SyncGroup>& entry : s_groups) {
        SyncGroup* g = entry.get();
        if (g == nullptr) continue;
        PrintMessages(g);
        GroupLocked hold(g);
        // Copies the sounds' current gains into their slots, so a gain change reaches the mixer
        // without it reading the sound record. Slots whose sound was released are passed over.
        for (size_t i = 0; i < g->sounds.size(); ++i)
            if (g->sounds[i] != nullptr) g->layers[i].gain = g->sounds[i]->gain;
    }
}

void SyncGroup_DestroyAll() {
    for (size_t i = 0; i < s_groups.size(); ++i)
        if (s_groups[i] != nullptr) DestroyGroup(i);
    s_groups.clear();
}

// --- queries ---

void SyncGroup_ReleaseAudioGroup(int32_t audioGroup) {
    for (std::unique_ptr<SyncGroup>& entry : s_groups) {
        SyncGroup* g = entry.get();
        if (g == nullptr) continue;
        GroupLocked hold(g);
        for (size_t i = 0; i < g->layers.size(); ++i) {
            Layer& l = g->layers[i];
            if (!l.assigned || l.data.audioGroup != audioGroup) continue;
            // The slot is emptied at once, so a later start cannot pick the sound up, but the
            // mixer may still be decoding its data. The data must stay valid until
            // SyncGroup_UsesAudioGroup reports false.
            l.assigned = false;
            l.data = LayerData{};
            l.drop = true;
            if (i < g->sounds.size()) g->sounds[i] = nullptr;
        }
    }
}

bool SyncGroup_UsesAudioGroup(int32_t audioGroup) {
    for (std::unique_ptr<SyncGroup>& entry : s_groups) {
        SyncGroup* g = entry.get();
        if (g == nullptr) continue;
        GroupLocked hold(g);
        // A released slot has already lost its audio group number, so a pending drop counts as a
        // use of whichever group is asked about. The answer may be true for a pass longer than
        // needed, but not false too early.
        for (const Layer& l : g->layers)
            if (l.drop || (l.assigned && l.data.audioGroup == audioGroup)) return true;
    }
    return false;
}

bool SyncGroup_GetInfo(int32_t group, SyncGroupInfo* info) {
    SyncGroup* g = FindSyncGroup(group);
    if (g == nullptr) return false;
    *info = SyncGroupInfo{};
    info->id = group;
    info->soundsAdded = g->soundsAdded;
    info->source = g->source;
    ALint state = 0, queued = 0;
    AlCall(alGetSourcei, g->source, static_cast<ALenum>(AL_SOURCE_STATE), &state);
    AlCall(alGetSourcei, g->source, static_cast<ALenum>(AL_BUFFERS_QUEUED), &queued);
    // A source that has not played yet is in the initial state; its layers then report a pcmTotal
    // of 0.
    const bool hasPlayed = state == AL_PLAYING || state == AL_PAUSED || state == AL_STOPPED;
    GroupLocked hold(g);
    info->restarts = g->restarts;
    for (ALint b = 0; b < queued && b < 2; ++b) info->queuedBuffers.push_back(g->buffers[b]);
    // One row for each slot handed out, including those whose sound was released, which show as
    // "NULL".
    for (int32_t slot = 0; slot < g->soundsAdded; ++slot) {
        const Layer& l = g->layers[static_cast<size_t>(slot)];
        const AudioAsset* sound = static_cast<size_t>(slot) < g->sounds.size() ? g->sounds[static_cast<size_t>(slot)] : nullptr;
        SyncGroupLayerInfo row;
        row.fileName = sound != nullptr ? sound->fileName : "NULL";
        row.channels = l.channels > 0 ? l.channels : 1;
        row.rate = l.rate > 0 ? l.rate : kDefaultRate;
        row.totalSamples = l.total;
        row.pcmTotal = hasPlayed ? l.total : 0;
        // The position up to which blocks have been mixed, wrapped to the layer's length; it runs
        // ahead of what is heard by the queued blocks.
        row.position = l.total > 0 ? g->syncPosition % l.total : 0;
        row.audible = sound != nullptr && l.gain > kSilentGain;
        row.blocks = l.blocks;
        info->layers.push_back(row);
    }
    info->channels = !info->layers.empty() ? info->layers[0].channels : 1;
    return true;
}

// Read when a group is created, so switching it leaves existing groups with or without their
// thread as they were.
void SyncGroup_SetManualForTests(bool manual) { s_manualMixing = manual; }

void SyncGroup_StepMixers() {
    for (std::unique_ptr<SyncGroup>& g : s_groups)
        if (g != nullptr && !g->threaded) MixerPass(g.get());  // never beside a mixer's own thread
}
