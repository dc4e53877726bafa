/*
 * Counts render targets made again at a size released since the last present: a release adds its
 * size, a make looks it up, a present empties the list.
 */
#include "Files/Graphics_API/GR_DeviceCounts.h"

#include <algorithm>

// Each size once: frames that free many surfaces of one size keep one entry.
void GR_TargetRebuildWatch_Released(GRTargetRebuildWatch* watch, int32_t width, int32_t height) {
    auto& released = watch->released;
    if (std::find(released.begin(), released.end(), std::make_pair(width, height)) == released.end())
        released.emplace_back(width, height);
}

// A match stays listed, so one release followed by two makes counts two.
void GR_TargetRebuildWatch_Made(GRTargetRebuildWatch* watch, int32_t width, int32_t height) {
    const auto& released = watch->released;
    if (std::find(released.begin(), released.end(), std::make_pair(width, height)) != released.end())
        ++watch->rebuilds;
}

void GR_TargetRebuildWatch_Presented(GRTargetRebuildWatch* watch) { watch->released.clear(); }
