/*
 * Draws two diagnostic views of the sound system: a row per playing source, and the queue and
 * layers of one sync group. Both views only ask for state and draw it through s_draw, a table of
 * drawing functions that can be swapped. The public setters choose a view by writing the overlay's
 * flag word, and the group number they store is the one the sync view looks up on each draw.
 * AudioDebug_Install has to run before the overlay can call either view.
 */
#include "Files/Sound/Audio_Debug.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "Files/Graphics/DebugOverlay.h"
#include "Files/Sound/AlDevice.h"
#include "Files/Sound/Audio_Main.h"
#include "Files/Sound/Audio_SyncGroup.h"
#include "Platform/Switches.h"

namespace {

constexpr float kTop = 100.0f;
constexpr float kLeft = 10.0f;
constexpr float kBoxWidth = 100.0f;
// Five more than kBoxWidth, so neighbouring boxes keep a small gap. AudioDebug_MarkerX scales by a
// literal 100, so a change to kBoxWidth needs the same change there.
constexpr float kBoxStep = 105.0f;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kMarker = 0xFF0000FFu;
constexpr uint32_t kSourceOutline = 0x0FF00000u;
constexpr uint32_t kSyncOutline = 0xFF000000u;

// The text goes through "%s" because it is already formatted: a percent sign in a file name would
// otherwise be read as a conversion.
void OverlayPrint(float x, float y, uint32_t outline, uint32_t colour, const char* text) {
    DebugOverlay_PrintOutlined(x, y, outline, colour, "%s", text);
}
float OverlayTextWidth(const char* text) { return DebugOverlay_TextWidth(text, -1); }

constexpr AudioDebugDraw kOverlayDraw = {OverlayPrint, DebugOverlay_DrawRect, OverlayTextWidth,
                                         DebugOverlay_LineHeight};
const AudioDebugDraw* s_draw = &kOverlayDraw;
int32_t s_shownGroup = -1;

// Declared apart from its definition because the format attribute, which lets the compiler check
// the arguments, is not accepted on a definition in this position.
void Print(float x, float y, uint32_t outline, uint32_t colour, const char* format, ...)
    __attribute__((format(printf, 5, 6)));
void Print(float x, float y, uint32_t outline, uint32_t colour, const char* format, ...) {
    va_list args;
    va_start(args, format);
    // Longer text is cut to 511 characters and a terminator by vsnprintf.
    char text[512];
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    s_draw->print(x, y, outline, colour, text);
}

ALint QuerySourceInt(ALuint source, ALenum what) {
    ALint v = 0;
    AlCall(alGetSourcei, source, what, &v);
    return v;
}

ALint BufferInt(ALuint buffer, ALenum what) {
    ALint v = 0;
    // Name 0 means no buffer in OpenAL. The zero result then gives a size of 0, for which
    // AudioDebug_MarkerX draws no marker.
    if (buffer != 0) AlCall(alGetBufferi, buffer, what, &v);
    return v;
}

}  // namespace

void AudioDebug_SetDraw(const AudioDebugDraw* draw) { s_draw = draw != nullptr ? draw : &kOverlayDraw; }

void Audio_Debug(bool on) { g_OverlayFlags = on ? kOverlayAudio : 0; }

void Audio_SyncGroupDebug(int32_t group) {
    g_OverlayFlags = group == -1 ? 0 : kOverlayAudioSync;
    s_shownGroup = group;
}

int32_t Audio_SyncGroupDebugShown() { return s_shownGroup; }

// The sum runs in double, so offset times 100 cannot overflow an int. With x 10, offset 11025, 16
// bits, 2 channels and size 88200 it is 11025 x 100 x 2 x 2 / 88200 = 50, so the marker stands at
// 60, the middle of the box.
bool AudioDebug_MarkerX(float x, int32_t offset, int32_t bits, int32_t channels, int32_t size, float* markerX) {
    if (size <= 0) return false;
    *markerX = x + static_cast<float>(static_cast<double>(offset) * 100.0 * (bits / 8) * channels / size);
    return true;
}

void Audio_DrawDebugView() {
    if (!Audio_IsOn()) return;
    const float w3 = s_draw->textWidth("MMM");
    const float w5 = s_draw->textWidth("MMMMM");
    const float w8 = s_draw->textWidth("MMMMMMMM");
    const float h = static_cast<float>(s_draw->lineHeight());
    float y = kTop;
    for (uint32_t source : g_Audio.sources) {
        if (QuerySourceInt(source, AL_SOURCE_STATE) != AL_PLAYING) continue;
        const ALint queued = QuerySourceInt(source, AL_BUFFERS_QUEUED);
        const ALint processed = QuerySourceInt(source, AL_BUFFERS_PROCESSED);
        const ALuint buffer = static_cast<ALuint>(QuerySourceInt(source, AL_BUFFER));
        const ALint size = BufferInt(buffer, AL_SIZE);
        const ALint bits = BufferInt(buffer, AL_BITS);
        const ALint channels = BufferInt(buffer, AL_CHANNELS);
        ALfloat gain = 0.0f;
        AlCall(alGetSourcef, source, static_cast<ALenum>(AL_GAIN), &gain);
        const ALint offset = QuerySourceInt(source, AL_SAMPLE_OFFSET);
        Print(kLeft, y, kSourceOutline, kWhite, "%d", static_cast<int32_t>(source));
        float x = w8 + kLeft;
        Print(x, y, kSourceOutline, kWhite, "%d", static_cast<int32_t>(buffer));
        x += w8;
        Print(x, y, kSourceOutline, kWhite, "%d", processed);
        x += w3;
        Print(x, y, kSourceOutline, kWhite, "%d", queued);
        x += w3;
        // Shown as a whole number in units of 1/65536: a gain of 0.5 prints 32768.
        Print(x, y, kSourceOutline, kWhite, "%d", static_cast<int32_t>(gain * 65536.0f));
        x += w5;
        Print(x, y, kSourceOutline, kWhite, "%08x", static_cast<uint32_t>(offset));
        x += w8;
        for (ALint j = 0; j < queued; ++j) {
            s_draw->rect(x, y, kBoxWidth, h, kWhite);
            Print(x + 40.0f, y, kSourceOutline, kMarker, "%d", j);
            float marker = 0.0f;
            // Only the first box gets a marker, since the source has a single offset.
            if (j == 0 && AudioDebug_MarkerX(x, offset, bits, channels, size, &marker))
                s_draw->rect(marker, y, 1.0f, h, kMarker);
            x += kBoxStep;
        }
        y += h;
    }
}

void Audio_DrawSyncDebug() {
    SyncGroupInfo info;
    // With no group chosen s_shownGroup is -1; a lookup that fails draws nothing.
    if (!Audio_IsOn() || !SyncGroup_GetInfo(s_shownGroup, &info)) return;
    const float h = static_cast<float>(s_draw->lineHeight());
    Print(kLeft, kTop, kSyncOutline, kWhite, "Audio Sync Debug %d, %d channels, %d fails", info.id, info.soundsAdded,
          info.restarts);
    float y = kTop + 2.0f * h;
    float x = kLeft;
    const ALint offset = QuerySourceInt(info.source, AL_SAMPLE_OFFSET);
    for (size_t b = 0; b < info.queuedBuffers.size(); ++b) {
        s_draw->rect(x, y, kBoxWidth, h, kWhite);
        float marker = 0.0f;
        // Sync blocks are measured as 16-bit samples filling kSyncBlockBytes, so no buffer has to
        // be queried here.
        if (b == 0 && AudioDebug_MarkerX(x, offset, 16, info.channels, kSyncBlockBytes, &marker))
            s_draw->rect(marker, y, 1.0f, h, kMarker);
        x += kBoxStep;
    }
    Print(kLeft, y, kSyncOutline, kWhite, "%d buffers queued", static_cast<int32_t>(info.queuedBuffers.size()));
    y += 2.0f * h;
    const ALint state = QuerySourceInt(info.source, AL_SOURCE_STATE);
    for (size_t slot = 0; slot < info.layers.size(); ++slot) {
        const SyncGroupLayerInfo& row = info.layers[slot];
        // The audible or silent colour survives only when the shared source is in none of the
        // three states below; initial, paused and stopped each recolour every row.
        uint32_t colour = row.audible ? 0xFF00FF00u : 0xFF0000FFu;
        if (state == AL_INITIAL) colour = 0xFF00FFFFu;
        else if (state == AL_PAUSED) colour = 0xFFFF0000u;
        else if (state == AL_STOPPED) colour = 0xFFFF00FFu;
        Print(kLeft, y, kSyncOutline, colour, "Channel %d : %s : %lld bytes %d channels %d hz synclen %lld (%lld)",
              static_cast<int32_t>(slot), row.fileName.c_str(), static_cast<long long>(row.pcmTotal), row.channels,
              row.rate, static_cast<long long>(row.totalSamples), static_cast<long long>(row.position));
        y += h;
    }
}

void AudioDebug_Install() { g_DebugOverlayAudioViews = {Audio_DrawDebugView, Audio_DrawSyncDebug}; }
