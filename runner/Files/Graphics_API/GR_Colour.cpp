/*
 * Pure arithmetic on colour words and byte triples, with no state kept between calls. Blending
 * goes through one per-channel helper, whichever precision the weight was computed in. HSV work
 * runs in doubles on channels scaled to 0..1 and is rounded to bytes only at the end. The
 * script-colour entry points wrap the same HSV code and differ only in which end of the word holds
 * red.
 */
#include "Files/Graphics_API/GR_Colour.h"

#include <cmath>

namespace {

// Halves go up: 127.5 becomes 128. The limits are tested before the cast, because converting a
// double outside the byte range is undefined.
uint8_t ClampToByte(double x) {
    const double rounded = std::trunc(x + 0.5);
    return rounded <= 0.0 ? 0 : (rounded >= 255.0 ? 255 : static_cast<uint8_t>(rounded));
}

uint32_t MergeChannels(uint32_t a, uint32_t b, double keep, double t) {
    uint32_t out = 0;
    for (int32_t shift = 0; shift <= 16; shift += 8) {
        const double merged = ((a >> shift) & 0xFF) * keep + ((b >> shift) & 0xFF) * t;
        // nearbyint rounds to nearest with ties to even under the default rounding mode.
        // An amount far outside 0..1 (scripts may pass any) can leave the range of
        // a 64-bit integer: such a channel, and NaN, keeps no bits.
        const double rounded = std::nearbyint(merged);
        const bool representable = std::fabs(rounded) < 9.0e18;
        // The low eight bits are kept, not clamped, so an amount beyond 0..1 wraps: 0 and 200
        // merged with t = 2 give 400, stored as 144. Going through int64_t lets a negative channel
        // wrap the same way.
        out |= (representable ? static_cast<uint32_t>(static_cast<int64_t>(rounded)) & 0xFF : 0u) << shift;
    }
    return out;
}

}  // namespace

// Cuts where ClampToByte rounds: 0.5 gives 127 here.
uint8_t GR_Colour_FloatToByte(float x) {
    if (x > 1.0f) return 255;
    if (x < 0.0f) return 0;
    return static_cast<uint8_t>(x * 255.0f);
}

uint32_t GR_Colour_ToVertex(uint32_t colour, uint32_t alpha) {
    return (alpha << 24) | ((colour & 0xFF) << 16) | (colour & 0xFF00) | ((colour >> 16) & 0xFF);
}

uint32_t GR_Colour_WithAlpha(uint32_t colour, uint32_t alpha) { return (alpha << 24) | (colour & 0xFFFFFF); }

uint32_t GR_Colour_Merge(uint32_t a, uint32_t b, float t) {
    const float keep = 1.0f - t;
    return MergeChannels(a, b, keep, t);
}

uint32_t GR_Colour_MergeRounded(uint32_t a, uint32_t b, double t) { return MergeChannels(a, b, 1.0 - t, t); }

void GR_Colour_MakeTriple(uint8_t* bytes, uint8_t x, uint8_t y, uint8_t z) {
    bytes[0] = x;
    bytes[1] = y;
    bytes[2] = z;
}

void GR_Colour_MakeTripleReversed(uint8_t* bytes, uint8_t x, uint8_t y, uint8_t z) {
    bytes[2] = x;
    bytes[1] = y;
    bytes[0] = z;
}

uint32_t GR_Colour_TripleToInt(const uint8_t* bytes) {
    return (static_cast<uint32_t>(bytes[0]) << 16) | (static_cast<uint32_t>(bytes[1]) << 8) | bytes[2];
}

// Example: 0x00FF8000 has saturation 1 and hue 60 * 0.502 = 30.1 degrees, stored as 21, so the
// triple is 21, 255, 255. Greys and black have saturation 0 and keep hue 0, which also avoids
// dividing by a zero range.
void GR_Colour_RGBToHSV(uint8_t* hsv, uint32_t rgb) {
    const double r = ((rgb >> 16) & 0xFF) / 255.0;
    const double g = ((rgb >> 8) & 0xFF) / 255.0;
    const double b = (rgb & 0xFF) / 255.0;
    const double max = std::fmax(r, std::fmax(g, b));
    const double min = std::fmin(r, std::fmin(g, b));
    const double saturation = max == 0.0 ? 0.0 : (max - min) / max;
    double hue = 0.0;
    if (saturation != 0.0) {
        const double range = max - min;
        // blue is tested first, then green, then red
        if (b == max)
            hue = 240.0 + 60.0 * (r - g) / range;
        else if (g == max)
            hue = 120.0 + 60.0 * (b - r) / range;
        else
            hue = 60.0 * (g - b) / range;
        // Red largest with blue above green gives a negative angle: 0x00FF0080 comes out at -30.1
        // and becomes 329.9.
        if (hue < 0.0) hue += 360.0;
    }
    hsv[0] = ClampToByte(hue * 255.0 / 360.0);
    hsv[1] = ClampToByte(saturation * 255.0);
    hsv[2] = ClampToByte(max * 255.0);
}

void GR_Colour_ToHSV(uint8_t* hsv, uint32_t colour) {
    const uint32_t rgb = ((colour & 0xFF) << 16) | (colour & 0xFF00) | ((colour >> 16) & 0xFF);
    GR_Colour_RGBToHSV(hsv, rgb);
}

// Hue has only 256 steps, so a round trip can shift a channel: 21, 255, 255 gives green 126, not
// 128.
void GR_Colour_HSVToRGB(uint8_t* bgr, const uint8_t* hsv) {
    const double s = hsv[1] / 255.0;
    const double v = hsv[2] / 255.0;
    double red = v, green = v, blue = v;
    if (s != 0.0) {
        double h = hsv[0] * 360.0 / 255.0;
        // Hue byte 255 is exactly 360 degrees. Unwrapped it would be sector 6, reach the default
        // case and turn red into magenta.
        if (h == 360.0) h = 0.0;
        h /= 60.0;
        const int32_t sector = static_cast<int32_t>(h);
        const double f = h - sector;
        const double p = (1.0 - s) * v;
        const double q = (1.0 - f * s) * v;
        const double t = (1.0 - (1.0 - f) * s) * v;
        switch (sector) {
            case 0: red = v, green = t, blue = p; break;
            case 1: red = q, green = v, blue = p; break;
            case 2: red = p, green = v, blue = t; break;
            case 3: red = p, green = q, blue = v; break;
            case 4: red = t, green = p, blue = v; break;
            default: red = v, green = p, blue = q; break;
        }
    }
    bgr[0] = ClampToByte(blue * 255.0);
    bgr[1] = ClampToByte(green * 255.0);
    bgr[2] = ClampToByte(red * 255.0);
}

uint32_t GR_Colour_FromHSV(const uint8_t* hsv) {
    uint8_t bgr[3];
    GR_Colour_HSVToRGB(bgr, hsv);
    return (static_cast<uint32_t>(bgr[0]) << 16) | (static_cast<uint32_t>(bgr[1]) << 8) | bgr[2];
}
