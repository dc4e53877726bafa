/*
 * Runs the installed batch callback before applying cached states; the reverse order would draw
 * waiting primitives with later states.
 */
#include "Files/Graphics_API/Graphics_Flush.h"

#include "Files/Graphics_API/RenderStateCache.h"

namespace {
void (*s_flushBatch)() = nullptr;  // the primitive batcher fills this
}

void GraphicsFlush_SetBatchFlush(void (*flushBatch)()) { s_flushBatch = flushBatch; }

void GraphicsFlush() {
    if (s_flushBatch != nullptr) s_flushBatch();
    RenderStateCache::ApplyToDevice();
}
