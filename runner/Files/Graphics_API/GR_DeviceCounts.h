#pragma once
// What a graphics device holds alive, and the render targets it was asked to
// rebuild at the size they already had: the figures leak and churn checks
// read (a tour of the rooms expects the same objects on re-entering a room,
// and no frame that destroys a surface only to make it again at its size).

#include <cstdint>
#include <utility>
#include <vector>

struct GRDeviceCounts {
    // Objects alive in the back end (a device without framebuffers or
    // renderbuffers of its own counts none of them).
    int64_t textures = 0;
    int64_t framebuffers = 0;
    int64_t renderbuffers = 0;
    int64_t buffers = 0;
    int64_t programs = 0;
    // Render targets made between two presents at the size of one released
    // since the last present: a surface rebuilt at its own size.
    int64_t sameSizeTargetRebuilds = 0;
};

// The render targets released since the last present, by size.
struct GRTargetRebuildWatch {
    std::vector<std::pair<int32_t, int32_t>> released;
    int64_t rebuilds = 0;
};
void GR_TargetRebuildWatch_Released(GRTargetRebuildWatch* watch, int32_t width, int32_t height);
void GR_TargetRebuildWatch_Made(GRTargetRebuildWatch* watch, int32_t width, int32_t height);
void GR_TargetRebuildWatch_Presented(GRTargetRebuildWatch* watch);
