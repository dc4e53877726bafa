/*
 * Clips the requested rectangle to the size of the current view, reads those pixels into a
 * temporary vector and builds the bitmap from it.
 */
#include "Files/Graphics_API/GR_ScreenGrab.h"

#include <algorithm>
#include <vector>

#include "Files/Graphics_API/GR_Capture.h"
#include "Files/Graphics_API/Graphics_Transform.h"
#include "Platform/TBitmap.h"

TBitmap* GR_Screen_GrabToBitmap(int32_t x, int32_t y, int32_t width, int32_t height) {
    // Only the origin moves, the width stays: x -10 with width 50 asks for columns 0 to 49.
    x = std::max(x, 0);
    y = std::max(y, 0);
    const int32_t boundsWidth = g_GRTransform.viewRight - g_GRTransform.viewLeft;
    const int32_t boundsHeight = g_GRTransform.viewBottom - g_GRTransform.viewTop;
    // With bounds 640 wide, x 600 and width 100 give w 40, while x 700 gives -60, which the next
    // check turns into null before any read.
    int32_t w = std::min(width, boundsWidth - x), h = std::min(height, boundsHeight - y);
    if (w < 1 || h < 1) return nullptr;
    std::vector<uint32_t> pixels;
    if (!GR_Screen_ReadPixels(boundsWidth, boundsHeight, x, y, &w, &h, &pixels)) return nullptr;
    return TBitmap_FromPixels(pixels.data(), w, h);  // as read: the target may be smaller than the bounds
}
