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
std::vector<uint8_t> s_own;  // the runner's own table, once drawn
std::vector<uint8_t> s_scratch;  // a picture's bytes while its texture is made
int32_t s_particleSlots[kParticleSlots] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};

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

// One "RAW " image (kind 0: bytes R, G, B, A) from a colour function.
template <typename Pixel>
std::vector<uint8_t> RawImage(int32_t width, int32_t height, Pixel pixel) {
    std::vector<uint8_t> out;
    out.reserve(16 + static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    PutU32(&out, kRawTag);
    PutU32(&out, static_cast<uint32_t>(width));
    PutU32(&out, static_cast<uint32_t>(height));
    PutU32(&out, 0);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            const uint32_t rgba = pixel(x, y);  // 0xAABBGGRR: bytes R, G, B, A
            PutU32(&out, rgba);
        }
    return out;
}

std::vector<uint8_t> ShapePicture(int32_t shape) {
    return RawImage(kBuiltinPictureSize, kBuiltinPictureSize, [shape](int32_t x, int32_t y) {
        const double half = kBuiltinPictureSize / 2.0;
        const double c = Shape(shape, (x + 0.5 - half) / half, (y + 0.5 - half) / half);
        return static_cast<uint32_t>(std::lround(c * 255.0)) << 24 | 0xFFFFFFu;
    });
}

void BuildOwnTable() {
    std::vector<std::vector<uint8_t>> pictures;
    pictures.push_back(ShapePicture(1));  // picture 0: a plain disc
    for (int32_t shape = 0; shape < kBuiltinParticleShapes; ++shape) pictures.push_back(ShapePicture(shape));
    // The overlay's picture: its bitmap font.
    pictures.push_back(RawImage(kOverlayFontWidth, kOverlayFontHeight, DebugOverlay_FontPixel));
    // The splash: a dark field with a warm disc in the middle.
    pictures.push_back(RawImage(256, 128, [](int32_t x, int32_t y) {
        const double c = Shape(7, (x - 127.5) / 64.0, (y - 63.5) / 64.0);
        const uint32_t r = static_cast<uint32_t>(32 + 223 * c), g = static_cast<uint32_t>(32 + 140 * c);
        return 0xFF000000u | static_cast<uint32_t>(48) << 16 | g << 8 | r;
    }));
    s_own.clear();
    size_t bytes = 4 + pictures.size() * 8;
    for (const auto& p : pictures) bytes += p.size();
    s_own.reserve(bytes);
    PutU32(&s_own, static_cast<uint32_t>(pictures.size()));
    uint32_t offset = 4 + static_cast<uint32_t>(pictures.size()) * 8;
    for (const auto& p : pictures) {
        PutU32(&s_own, static_cast<uint32_t>(p.size()));
        PutU32(&s_own, offset);
        offset += static_cast<uint32_t>(p.size());
    }
    for (const auto& p : pictures) s_own.insert(s_own.end(), p.begin(), p.end());
}

// Picture n's bytes, copied: texture creation converts "RAW " data in place,
// and the table must stay as it is for the next load.
bool CopyPicture(int32_t n, std::vector<uint8_t>* out) {
    const uint8_t* table = s_table != nullptr ? s_table : GR_BuiltinPictures_Own();
    if (n < 0 || static_cast<uint32_t>(n) >= ReadU32(table)) return false;
    const uint8_t* pair = table + 4 + static_cast<size_t>(n) * 8;
    const uint32_t size = ReadU32(pair), offset = ReadU32(pair + 4);
    out->assign(table + offset, table + offset + size);
    return true;
}

}  // namespace

void GR_BuiltinPictures_Register(const uint8_t* table) { s_table = table; }

const uint8_t* GR_BuiltinPictures_Own() {
    if (s_own.empty()) BuildOwnTable();
    return s_own.data();
}

GRTexture* GRTexture_LoadEmbeddedPage(int32_t n) {
    if (!CopyPicture(n, &s_scratch)) return nullptr;
    return GRTexture_CreateFromData(s_scratch.data(), s_scratch.size(), nullptr, 0, false);
}

void GR_BuiltinPictures_CreateParticleTextures() {
    GR_BuiltinPictures_FreeParticleTextures();
    for (int32_t i = 0; i < kBuiltinParticleShapes; ++i)
        if (CopyPicture(kBuiltinParticleFirst + i, &s_scratch))
            s_particleSlots[i] = GR_Texture_CreateFromImageCopy(s_scratch.data(), s_scratch.size());
    std::vector<uint32_t> white(kBuiltinPictureSize * kBuiltinPictureSize, 0xFFFFFFFFu);
    s_particleSlots[kBuiltinParticleShapes] = GR_Texture_CreateFromPixels(
        kBuiltinPictureSize, kBuiltinPictureSize, reinterpret_cast<uint8_t*>(white.data()), white.size() * 4);
}

int32_t GR_BuiltinPictures_ParticleSlot(int32_t index) {
    return index >= 0 && index < kParticleSlots ? s_particleSlots[index] : -1;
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
