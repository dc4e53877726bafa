#pragma once
// A rectangle of the current render target as a platform bitmap, for
// sprites and backgrounds made from the screen. Main thread only.

#include <cstdint>

class TBitmap;

// A new 32-bit bitmap (0xAARRGGBB words) of the rectangle, which is cut to
// the view bounds: x and y below 0 become 0, the width and height end at
// the bounds' width and height. Null when nothing is left or the device
// cannot read; the caller deletes the bitmap.
TBitmap* GR_Screen_GrabToBitmap(int32_t x, int32_t y, int32_t width, int32_t height);
