/*
 * Turns SVG art into straight-alpha RGBA, cuts the strip into frames and colours their transparent
 * rims. The asset builder calls render, split and bleed in that order; bleeding after the cut
 * keeps one frame's colour out of its neighbour. Svg_FromCairo is the common way back from Cairo's
 * pixels, for rendered art and the contact sheet alike.
 */
#include "AssetBuilder/Asset_Svg.h"

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <cmath>
#include <cstring>

// Fontconfig (reached through Pango for SVG text and through Cairo for the
// contact sheet's labels) keeps its configuration and caches for the life of
// the process; in a sanitizer build they are not reported as leaks of ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }

// Undoes the premultiplication with rounding: 100 at alpha 128 becomes (100 * 255 + 64) / 128 =
// 199. Precision lost at low alpha does not come back.
WriterImage Svg_FromCairo(const unsigned char* data, int32_t width, int32_t height, int32_t stride) {
    WriterImage image = WriterImage_Make(width, height);
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            uint32_t argb = 0;
            std::memcpy(&argb, data + static_cast<size_t>(y) * stride + static_cast<size_t>(x) * 4, 4);
            const uint32_t a = argb >> 24;
            uint8_t* p = image.At(x, y);
            const uint32_t channel[3] = {(argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF};
            // Alpha 0 would divide by zero, so such pixels become black; the cap holds a channel
            // larger than its alpha to 255.
            for (int c = 0; c < 3; ++c) p[c] = a == 0 ? 0 : static_cast<uint8_t>(std::min<uint32_t>(255, (channel[c] * 255 + a / 2) / a));
            p[3] = static_cast<uint8_t>(a);
        }
    }
    return image;
}

void Svg_BleedEdges(WriterImage* image) {
    // Filled pixels keep alpha 0 and so carry no weight themselves: colour spreads by one pixel
    // only.
    const WriterImage source = *image;
    for (int32_t y = 0; y < image->height; ++y)
        for (int32_t x = 0; x < image->width; ++x) {
            if (source.Alpha(x, y) != 0) continue;
            uint32_t sum[3] = {0, 0, 0}, weight = 0;
            for (int32_t dy = -1; dy <= 1; ++dy)
                for (int32_t dx = -1; dx <= 1; ++dx) {
                    const int32_t nx = x + dx, ny = y + dy;
                    if (nx < 0 || ny < 0 || nx >= image->width || ny >= image->height) continue;
                    const uint8_t* n = source.At(nx, ny);
                    // Red 200 at alpha 255 and red 100 at alpha 85 give (51000 + 8500 + 170) / 340
                    // = 175.
                    for (int c = 0; c < 3; ++c) sum[c] += n[c] * uint32_t{n[3]};
                    weight += n[3];
                }
            // No visible neighbour: the pixel keeps the colour it had.
            if (weight == 0) continue;
            uint8_t* p = image->At(x, y);
            for (int c = 0; c < 3; ++c) p[c] = static_cast<uint8_t>((sum[c] + weight / 2) / weight);
        }
}

bool Svg_Render(const std::string& path, WriterImage* out, std::string* error) {
    GError* failure = nullptr;
    RsvgHandle* handle = rsvg_handle_new_from_file(path.c_str(), &failure);
    if (handle == nullptr) {
        *error = path + ": " + (failure != nullptr ? failure->message : "cannot read the SVG");
        if (failure != nullptr) g_error_free(failure);
        return false;
    }
    gdouble w = 0, h = 0;
    // The limits are checked before the size is rounded and used to allocate the surface.
    if (!rsvg_handle_get_intrinsic_size_in_pixels(handle, &w, &h) || w < 1 || h < 1 || w > 8192 || h > 8192) {
        *error = path + ": the SVG needs a width and a height in pixels (1 to 8192)";
        g_object_unref(handle);
        return false;
    }
    const int32_t width = static_cast<int32_t>(std::lround(w)), height = static_cast<int32_t>(std::lround(h));
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surface);
    // The viewport takes the rounded size, so it matches the surface exactly.
    const RsvgRectangle viewport{0, 0, static_cast<double>(width), static_cast<double>(height)};
    const bool drawn = rsvg_handle_render_document(handle, cr, &viewport, &failure);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    // *out is written only on success; both paths go on to the release of surface and handle
    // below.
    if (drawn) {
        *out = Svg_FromCairo(cairo_image_surface_get_data(surface), width, height,
                             cairo_image_surface_get_stride(surface));
    } else {
        *error = path + ": " + (failure != nullptr ? failure->message : "cannot render the SVG");
        if (failure != nullptr) g_error_free(failure);
    }
    cairo_surface_destroy(surface);
    g_object_unref(handle);
    return drawn;
}

bool Svg_SplitFrames(const WriterImage& strip, int32_t frameWidth, int32_t frameCount,
                     std::vector<WriterImage>* frames, std::string* error) {
    // The product must match exactly. For a strip 130 wide and 4 frames the caller's division
    // gives 32, and 32 * 4 = 128 is refused.
    if (frameWidth <= 0 || frameCount <= 0 || strip.width != frameWidth * frameCount) {
        *error = "the art is " + std::to_string(strip.width) + " pixels wide, not " + std::to_string(frameCount) +
                 " frames of " + std::to_string(frameWidth);
        return false;
    }
    frames->clear();
    for (int32_t i = 0; i < frameCount; ++i) {
        WriterImage frame = WriterImage_Make(frameWidth, strip.height);
        WriterImage_Blit(strip, i * frameWidth, 0, frameWidth, strip.height, &frame, 0, 0);
        frames->push_back(std::move(frame));
    }
    return true;
}
