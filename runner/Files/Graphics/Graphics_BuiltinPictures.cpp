#include "Files/Graphics/Graphics_BuiltinPictures.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "Files/Graphics/DebugOverlay_Font.h"
#include "Files/Graphics/Graphics_Texture.h"
#include "Files/Graphics_API/GR_Texture.h"

namespace {

constexpr int32_t kParticleSlots = kBuiltinParticleShapes + 1;

const uint8_t* s_table = nullptr;
std::vector<uint8_t> s_own[kBuiltinPictureCount];  // the runner's own pictures, each once drawn
std::vector<uint8_t> s_scratch;  // a picture's bytes while its texture is made
int32_t s_particleSlots[kParticleSlots] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
bool s_particleDrawn[kParticleSlots] = {};  // the slot's texture holds its picture

uint32_t ReadU32(const uint8_t* at) {
    uint32_t v = 0;
    std::memcpy(&v, at, 4);  // the table is little-endian, as is every target of this runner
    return v;
}

void PutU32(std::vector<uint8_t>* out, uint32_t v) {
    const uint8_t bytes[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
                              static_cast<uint8_t>(v >> 24)};
    out->insert(out->end(), bytes, bytes + 4);
}

double Clamp01(double v) { return v < 0.0 ? 0.0 : v > 1.0 ? 1.0 : v; }

// Smooth value noise in [0, 1] for the cloudy shapes.
double Hash(int32_t x, int32_t y, int32_t seed) {
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
                 static_cast<uint32_t>(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return static_cast<double>((h ^ (h >> 16)) & 0xFFFF) / 65535.0;
}

double Noise(double x, double y, int32_t seed) {
    const int32_t ix = static_cast<int32_t>(std::floor(x)), iy = static_cast<int32_t>(std::floor(y));
    const double fx = x - ix, fy = y - iy;
    const double sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    const double a = Hash(ix, iy, seed) + (Hash(ix + 1, iy, seed) - Hash(ix, iy, seed)) * sx;
    const double b = Hash(ix, iy + 1, seed) + (Hash(ix + 1, iy + 1, seed) - Hash(ix, iy + 1, seed)) * sx;
    return a + (b - a) * sy;
}

double Clouds(double x, double y, int32_t seed) {
    return (Noise(x * 4, y * 4, seed) * 0.5 + Noise(x * 8, y * 8, seed + 1) * 0.3 + Noise(x * 16, y * 16, seed + 2) * 0.2);
}

// The coverage of particle shape `shape` (0 pixel ... 13 snow) at (x, y),
// each in -1..1 from the picture's centre.
double Shape(int32_t shape, double x, double y) {
    const double r = std::hypot(x, y);  // the angle, std::atan2(y, x), only for the shapes with arms
    switch (shape) {
        case 0: return r < 0.08 ? 1.0 : 0.0;                                      // pixel
        case 1: return Clamp01((0.95 - r) * 20.0);                                // disk
        case 2: return std::fabs(x) < 0.9 && std::fabs(y) < 0.9 ? 1.0 : 0.0;      // square
        case 3: return std::fabs(y) < 0.08 && std::fabs(x) < 0.95 ? 1.0 : 0.0;    // line
        case 4: return Clamp01((0.25 + 0.7 * std::pow(std::fabs(std::cos(2.5 * std::atan2(y, x))), 6.0) - r) * 12.0);  // star
        case 5: return Clamp01((0.06 - std::fabs(r - 0.85)) * 25.0);              // circle
        case 6: return Clamp01(1.0 - std::fabs(r - 0.65) / 0.3);                  // ring
        case 7: return Clamp01(1.0 - r * r);                                      // sphere
        case 8: return Clamp01(std::exp(-r * 6.0) + Clamp01(0.03 - std::fabs(x * y)) * 10.0 * (1.0 - r));  // flare
        case 9: return Clamp01((0.06 - std::min(std::fabs(x), std::fabs(y))) * 12.0 * (1.0 - r));          // spark
        case 10: return Clamp01((0.8 - r + (Clouds(x, y, 10) - 0.5) * 0.8) * 4.0);  // explosion
        case 11: return Clamp01((1.0 - r) * 1.5) * Clouds(x, y, 11);              // cloud
        case 12: return Clamp01(1.0 - r) * Clamp01(Clouds(x, y, 12) * 1.4 - 0.2);  // smoke
        default: {                                                                // snow: six arms
            const double arm = std::fabs(std::sin(3.0 * std::atan2(y, x))) * r;
            return r < 0.9 ? Clamp01((0.07 - arm) * 15.0) : 0.0;
        }
    }
}

// A picture's pixels, row by row, from a colour function giving 0xAABBGGRR.
template <typename Pixel>
std::vector<uint32_t> Pixels(int32_t width, int32_t height, Pixel pixel) {
    std::vector<uint32_t> out;
    out.reserve(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) out.push_back(pixel(x, y));
    return out;
}

// One "RAW " image (kind 0: bytes R, G, B, A) of those pixels.
std::vector<uint8_t> RawImage(int32_t width, int32_t height, const std::vector<uint32_t>& pixels) {
    std::vector<uint8_t> out;
    out.reserve(16 + pixels.size() * 4);
    PutU32(&out, kRawTag);
    PutU32(&out, static_cast<uint32_t>(width));
    PutU32(&out, static_cast<uint32_t>(height));
    PutU32(&out, 0);
    for (const uint32_t rgba : pixels) PutU32(&out, rgba);  // 0xAABBGGRR: bytes R, G, B, A
    return out;
}

// White with the shape's coverage as alpha: the same word in either channel order.
std::vector<uint32_t> ShapePixels(int32_t shape) {
    return Pixels(kBuiltinPictureSize, kBuiltinPictureSize, [shape](int32_t x, int32_t y) {
        const double half = kBuiltinPictureSize / 2.0;
        const double c = Shape(shape, (x + 0.5 - half) / half, (y + 0.5 - half) / half);
        return static_cast<uint32_t>(std::lround(c * 255.0)) << 24 | 0xFFFFFFu;
    });
}

// Picture n of the runner's own: 0 a plain disc, then the particle shapes in
// shape order, the overlay's bitmap font, the splash.
std::vector<uint8_t> DrawOwnPicture(int32_t n) {
    if (n == 0) return RawImage(kBuiltinPictureSize, kBuiltinPictureSize, ShapePixels(1));
    if (n < kBuiltinParticleFirst + kBuiltinParticleShapes)
        return RawImage(kBuiltinPictureSize, kBuiltinPictureSize, ShapePixels(n - kBuiltinParticleFirst));
    if (n == kBuiltinOverlayPicture)
        return RawImage(kOverlayFontWidth, kOverlayFontHeight,
                        Pixels(kOverlayFontWidth, kOverlayFontHeight, DebugOverlay_FontPixel));
    // The splash: a dark field with a warm disc in the middle.
    const std::vector<uint32_t> splash = Pixels(256, 128, [](int32_t x, int32_t y) {
        const double c = Shape(7, (x - 127.5) / 64.0, (y - 63.5) / 64.0);
        const uint32_t r = static_cast<uint32_t>(32 + 223 * c), g = static_cast<uint32_t>(32 + 140 * c);
        return 0xFF000000u | static_cast<uint32_t>(48) << 16 | g << 8 | r;
    });
    return RawImage(256, 128, splash);
}

// Picture n's bytes, copied: texture creation converts "RAW " data in place,
// and the table must stay as it is for the next load.
bool CopyPicture(int32_t n, std::vector<uint8_t>* out) {
    if (s_table == nullptr) {
        if (n < 0 || n >= kBuiltinPictureCount) return false;
        if (s_own[n].empty()) s_own[n] = DrawOwnPicture(n);
        *out = s_own[n];
        return true;
    }
    if (n < 0 || static_cast<uint32_t>(n) >= ReadU32(s_table)) return false;
    const uint8_t* pair = s_table + 4 + static_cast<size_t>(n) * 8;
    const uint32_t size = ReadU32(pair), offset = ReadU32(pair + 4);
    out->assign(s_table + offset, s_table + offset + size);
    return true;
}

// The pixels of particle slot i of the runner's own: its shape's, or (the last) all white.
std::vector<uint32_t> ParticlePixels(int32_t i) {
    if (i == kBuiltinParticleShapes)
        return std::vector<uint32_t>(static_cast<size_t>(kBuiltinPictureSize) * kBuiltinPictureSize, 0xFFFFFFFFu);
    return ShapePixels(i);
}

}  // namespace

void GR_BuiltinPictures_Register(const uint8_t* table) { s_table = table; }

GRTexture* GRTexture_LoadEmbeddedPage(int32_t n) {
    if (!CopyPicture(n, &s_scratch)) return nullptr;
    return GRTexture_CreateFromData(s_scratch.data(), s_scratch.size(), nullptr, 0, false);
}

void GR_BuiltinPictures_CreateParticleTextures() {
    GR_BuiltinPictures_FreeParticleTextures();
    for (int32_t i = 0; i < kParticleSlots; ++i) {
        // A registered table's pictures go in as they are, at once.
        const bool registered = s_table != nullptr && i < kBuiltinParticleShapes;
        if (registered && CopyPicture(kBuiltinParticleFirst + i, &s_scratch))
            s_particleSlots[i] = GR_Texture_CreateFromImageCopy(s_scratch.data(), s_scratch.size());
        else if (!registered)
            s_particleSlots[i] = GR_Texture_CreateBlank(kBuiltinPictureSize, kBuiltinPictureSize, false);
        s_particleDrawn[i] = registered;
    }
}

int32_t GR_BuiltinPictures_ParticleSlot(int32_t index) {
    if (index < 0 || index >= kParticleSlots) return -1;
    const int32_t slot = s_particleSlots[index];
    if (slot >= 0 && !s_particleDrawn[index]) {
        s_particleDrawn[index] = true;
        const std::vector<uint32_t> pixels = ParticlePixels(index);
        GRTexture_Upload(GR_Texture_GetObject(slot), kBuiltinPictureSize, kBuiltinPictureSize, pixels.data());
    }
    return slot;
}

void GR_BuiltinPictures_FreeParticleTextures() {
    for (int32_t& slot : s_particleSlots) {
        GR_Texture_Free(slot);
        slot = -1;
    }
}

void GR_BuiltinPictures_ForgetParticleTextures() {
    for (int32_t& slot : s_particleSlots) slot = -1;
}
