// Vector sprites for the container: the ".vxs" file a manifest names, checked
// with the runner's vector reader (data it would refuse stops the build), is
// the kind 1 record's data from +72 as it stands.

#include "ContainerWriter/Writer_Vector.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#include "Files/Sprite/Sprite_Vector.h"

namespace {

int32_t Whole(float v) { return std::isfinite(v) ? static_cast<int32_t>(std::clamp(v, -1.0e9f, 1.0e9f)) : 0; }

}  // namespace

bool Writer_CheckVector(const uint8_t* data, uint64_t length, std::string* error) {
    VectorData read;
    if (const char* why = SpriteVector_Read(data, length, &read)) {
        *error = std::string("its vector data is refused: ") + why;
        return false;
    }
    return true;
}

bool Writer_LoadVector(const ManifestSprite& s, LoadedSprite* out, std::string* error) {
    const std::string owner = "sprite " + s.name;
    std::ifstream file(s.vector, std::ios::binary);
    if (!file) {
        *error = owner + ": cannot read " + s.vector;
        return false;
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    VectorData read;
    if (const char* why = SpriteVector_Read(bytes.data(), bytes.size(), &read)) {
        *error = owner + ": " + s.vector + ": " + why;
        return false;
    }
    const SpriteBoundsF& b = read.frames.bounds;
    const bool masks = !read.masks.empty();
    out->width = std::max(1, masks ? read.maskWidth : Whole(b.right));
    out->height = std::max(1, masks ? read.maskHeight : Whole(b.bottom));
    out->bbox = {Whole(b.left), Whole(b.top), Whole(b.right), Whole(b.bottom)};
    out->kind = 1;
    bytes.resize((bytes.size() + 3) / 4 * 4, 0);
    out->kindData = std::move(bytes);
    return true;
}
