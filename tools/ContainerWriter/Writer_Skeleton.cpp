// Skeleton sprites for the container: the skeleton JSON, atlas text and page
// image read from the manifest's files and checked with the runner's own
// skeleton readers (a skeleton the runner would refuse stops the build), then
// laid out as a kind 2 record's data: JSON length, atlas length, PNG length,
// page width and height, then the two texts scrambled and the PNG, back to back.

#include "ContainerWriter/Writer_Skeleton.h"

#include <fstream>
#include <iterator>

#include "ContainerWriter/Writer_Image.h"
#include "Files/Animation/Skeleton_Data.h"
#include "Files/Animation/Skeleton_Scramble.h"

namespace {

bool ReadBytes(const std::string& path, std::vector<uint8_t>* out) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    out->assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return true;
}

}  // namespace

bool Writer_CheckSkeleton(const uint8_t* json, uint64_t jsonLength, const uint8_t* atlas, uint64_t atlasLength,
                          int32_t pageWidth, int32_t pageHeight, std::string* error) {
    SkeletonAtlas a;
    if (!SkeletonAtlas_Read(reinterpret_cast<const char*>(atlas), atlasLength, &a, error)) return false;
    // Every page takes the one embedded image, as the runner's reader gives it.
    for (SkeletonAtlasPage& page : a.pages) {
        page.width = pageWidth;
        page.height = pageHeight;
    }
    SkeletonData data;
    return SkeletonAtlas_Finish(&a, error) &&
           SkeletonData_ReadJson(reinterpret_cast<const char*>(json), jsonLength, &a, &data, error);
}

bool Writer_LoadSkeleton(const ManifestSprite& s, LoadedSprite* out, std::string* error) {
    const std::string owner = "sprite " + s.name;
    std::vector<uint8_t> json, atlas, png;
    for (const auto& [path, bytes] : {std::pair{&s.skeleton.json, &json}, std::pair{&s.skeleton.atlas, &atlas},
                                      std::pair{&s.skeleton.page, &png}}) {
        if (!ReadBytes(*path, bytes)) {
            *error = owner + ": cannot read " + *path;
            return false;
        }
    }
    WriterImage page;
    std::string why;
    if (!Png_ReadMemory(png.data(), png.size(), &page, &why)) {
        *error = owner + ": " + s.skeleton.page + ": " + why;
        return false;
    }
    if (!Writer_CheckSkeleton(json.data(), json.size(), atlas.data(), atlas.size(), page.width, page.height, &why)) {
        *error = owner + ": " + why;
        return false;
    }
    // A skeleton has no frames: the record keeps the smallest frame size.
    out->width = out->height = 1;
    out->kind = 2;
    out->kindValues = {static_cast<uint32_t>(json.size()), static_cast<uint32_t>(atlas.size()),
                       static_cast<uint32_t>(png.size()), static_cast<uint32_t>(page.width),
                       static_cast<uint32_t>(page.height)};
    Skeleton_Scramble(json.data(), json.size());
    Skeleton_Scramble(atlas.data(), atlas.size());
    out->kindData = std::move(json);
    out->kindData.insert(out->kindData.end(), atlas.begin(), atlas.end());
    out->kindData.insert(out->kindData.end(), png.begin(), png.end());
    return true;
}
