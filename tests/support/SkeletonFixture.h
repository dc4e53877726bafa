#pragma once
// Test support: a small skeleton in the form games ship it (skeleton JSON,
// atlas text, one page image), written to files or embedded in a container.
//
// Bones: "root"; "arm" on root at (10, 0), turned 90 degrees (it points up
// on screen); "hand" at the arm's end (20, 0). Slots in draw order: "body"
// (region "box", 16 x 16, red, centred on root), "limb" (mesh "strip" along
// the arm, 20 long and 8 wide, green), "hit" (bounding box "hitbox", a
// square of side 16 centred on the hand), "spare" (no attachment).
// Animations, one second each: "wave" turns the arm from +0 to +90 degrees
// and eases the hand from x +0 to +10 (a curve symmetric about its middle);
// "lift" holds the arm at -90 (pointing right) and steps root up by 8 at 0.5 s.
// The page is 32 x 16: the left half red (box), the right half green (strip).

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ContainerWriter/Writer_Image.h"

inline const char* const kSkeletonJson = R"({
  "skeleton": {"hash": "fixture", "width": 40, "height": 40},
  "bones": [
    {"name": "root"},
    {"name": "arm", "parent": "root", "length": 20, "x": 10, "rotation": 90},
    {"name": "hand", "parent": "arm", "x": 20}
  ],
  "slots": [
    {"name": "body", "bone": "root", "attachment": "box"},
    {"name": "limb", "bone": "arm", "color": "ffffffff", "attachment": "strip"},
    {"name": "hit", "bone": "hand", "attachment": "hitbox"},
    {"name": "spare", "bone": "root"}
  ],
  "skins": {"default": {
    "body": {"box": {"width": 16, "height": 16}},
    "limb": {"strip": {"type": "mesh", "uvs": [0, 1, 1, 1, 1, 0, 0, 0], "triangles": [0, 1, 2, 2, 3, 0],
                        "vertices": [0, -4, 20, -4, 20, 4, 0, 4], "hull": 4, "edges": [0, 2, 2, 4, 4, 6, 6, 0],
                        "width": 16, "height": 16}},
    "hit": {"hitbox": {"type": "boundingbox", "vertices": [-8, -8, 8, -8, 8, 8, -8, 8]}}
  }},
  "animations": {
    "wave": {"bones": {
      "arm": {"rotate": [{"time": 0, "angle": 0}, {"time": 1, "angle": 90}]},
      "hand": {"translate": [{"time": 0, "x": 0, "y": 0, "curve": [0.25, 0, 0.75, 1]}, {"time": 1, "x": 10, "y": 0}]}
    }},
    "lift": {"bones": {
      "arm": {"rotate": [{"time": 0, "angle": -90}, {"time": 1, "angle": -90}]},
      "root": {"translate": [{"time": 0, "x": 0, "y": 0, "curve": "stepped"}, {"time": 0.5, "x": 0, "y": 8},
                             {"time": 1, "x": 0, "y": 8}]}
    }}
  }
})";

inline const char* const kSkeletonAtlas =
    "\nskeleton.png\nsize: 32,16\nformat: RGBA8888\nfilter: Nearest,Nearest\nrepeat: none\n"
    "box\n  rotate: false\n  xy: 0, 0\n  size: 16, 16\n  orig: 16, 16\n  offset: 0, 0\n  index: -1\n"
    "strip\n  rotate: false\n  xy: 16, 0\n  size: 16, 16\n  orig: 16, 16\n  offset: 0, 0\n  index: -1\n";

constexpr int32_t kSkeletonPageWidth = 32;
constexpr int32_t kSkeletonPageHeight = 16;

// One degree in radians: the angles above are in degrees.
constexpr double kRad = 3.14159265358979323846 / 180.0;

// The page: red left half, green right half, opaque.
inline std::vector<uint8_t> SkeletonPagePng() {
    WriterImage image = WriterImage_Make(kSkeletonPageWidth, kSkeletonPageHeight);
    for (int32_t y = 0; y < image.height; ++y) {
        for (int32_t x = 0; x < image.width; ++x) {
            uint8_t* p = image.At(x, y);
            p[0] = x < 16 ? 255 : 0;
            p[1] = x < 16 ? 0 : 255;
            p[2] = 0;
            p[3] = 255;
        }
    }
    std::vector<uint8_t> png;
    std::string error;
    Png_Encode(image, &png, &error);
    return png;
}

inline void SkeletonFixture_WriteFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// "<folder>/<name>.json", "<folder>/<name>.atlas" and the page "skeleton.png" beside them.
inline void SkeletonFixture_WriteFiles(const std::filesystem::path& folder, const std::string& name,
                                       const std::string& json = kSkeletonJson,
                                       const std::string& atlas = kSkeletonAtlas) {
    SkeletonFixture_WriteFile(folder / (name + ".json"), json);
    SkeletonFixture_WriteFile(folder / (name + ".atlas"), atlas);
    const std::vector<uint8_t> png = SkeletonPagePng();
    SkeletonFixture_WriteFile(folder / "skeleton.png", std::string(png.begin(), png.end()));
}

// The embedded form of a kind 2 record's data: JSON text, atlas text and page
// PNG back to back, the texts scrambled with `scramble` (the runner's or the
// writer's), and the record's five values.
struct SkeletonEmbedded {
    std::vector<uint8_t> bytes;
    uint32_t values[5];  // JSON length, atlas length, PNG length, page width, page height
};

template <typename Scramble>
SkeletonEmbedded SkeletonFixture_Embed(Scramble scramble, const std::string& json = kSkeletonJson,
                                       const std::string& atlas = kSkeletonAtlas) {
    SkeletonEmbedded e;
    std::vector<uint8_t> j(json.begin(), json.end()), a(atlas.begin(), atlas.end());
    scramble(j.data(), j.size());
    scramble(a.data(), a.size());
    const std::vector<uint8_t> png = SkeletonPagePng();
    e.bytes = j;
    e.bytes.insert(e.bytes.end(), a.begin(), a.end());
    e.bytes.insert(e.bytes.end(), png.begin(), png.end());
    e.values[0] = static_cast<uint32_t>(j.size());
    e.values[1] = static_cast<uint32_t>(a.size());
    e.values[2] = static_cast<uint32_t>(png.size());
    e.values[3] = kSkeletonPageWidth;
    e.values[4] = kSkeletonPageHeight;
    return e;
}

// A manifest sprite entry of a skeleton whose files lie in `folder`.
inline std::string SkeletonFixture_ManifestSprite(const std::string& name, const std::filesystem::path& folder,
                                                  const std::string& file = "skeleton") {
    return "{\"name\": \"" + name + "\", \"skeleton\": {\"json\": \"" + (folder / (file + ".json")).string() +
           "\", \"atlas\": \"" + (folder / (file + ".atlas")).string() + "\", \"page\": \"" +
           (folder / "skeleton.png").string() + "\"}}";
}
