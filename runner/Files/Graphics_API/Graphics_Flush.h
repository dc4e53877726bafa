#pragma once
// GraphicsFlush: the one point where the open batch is drawn and the cached
// states reach the device. Every transform, viewport, render-target,
// texture-stage and shader change calls it first.

// Draws the open batch under the states it was built with, then sends every
// dirty cached state to the device.
void GraphicsFlush();

// The primitive batcher installs its flush here (null: nothing is batched yet).
void GraphicsFlush_SetBatchFlush(void (*flushBatch)());
