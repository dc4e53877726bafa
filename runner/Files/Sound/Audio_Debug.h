#pragma once
// The audio debug displays, drawn by the debug overlay at the end of each
// frame: a row per playing source of the pool (flag bit 16) and the state of
// one sync group (flag bit 32). They draw through a small seam, the
// overlay's outlined text and rectangles; tests put a recording one in its
// place. Main thread only.

#include <cstdint>

struct AudioDebugDraw {
    void (*print)(float x, float y, uint32_t outline, uint32_t colour, const char* text);
    void (*rect)(float x, float y, float width, float height, uint32_t colour);
    float (*textWidth)(const char* text);
    int32_t (*lineHeight)();
};
// Null puts the overlay's back.
void AudioDebug_SetDraw(const AudioDebugDraw* draw);

// audio_debug: the overlay's flag word becomes 16 when on, else 0 (every other display goes off).
void Audio_Debug(bool on);
// audio_sync_group_debug: the flag word becomes 0 for -1, else 32 with the group shown.
void Audio_SyncGroupDebug(int32_t group);
int32_t Audio_SyncGroupDebugShown();

void Audio_DrawDebugView();
void Audio_DrawSyncDebug();

// Where a box's position marker goes: x + offset x 100 x bytes per frame / size.
// False (no marker) for a buffer of no bytes.
bool AudioDebug_MarkerX(float x, int32_t offset, int32_t bits, int32_t channels, int32_t size, float* markerX);

// Hands the two views to the overlay.
void AudioDebug_Install();
