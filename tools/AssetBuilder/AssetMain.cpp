// asset_builder: makes the files a game's manifest names from their sources,
// ahead of the container writer.
//
//   asset_builder --manifest <manifest.json> --art <dir> --sounds <tunes.json> --out <dir>
//
// The manifest is copied into <out>, where the files it names are written:
// every sprite frame, rasterised from <art>/<sprite name>.svg (the frames side
// by side, the transparent pixels beside the art in its edge colour), and every sound whose file lies in <out>, synthesised from its
// tune of the same name and encoded as Ogg Vorbis. Fonts and other files keep
// their own paths. The contact sheet of every sprite goes to
// <out>/contact_sheet.png. Same sources, same bytes; a file whose bytes did
// not change is left alone. Exits with 1 and a line naming the problem.

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "AssetBuilder/Asset_Sheet.h"
#include "AssetBuilder/Asset_Svg.h"
#include "AssetBuilder/Asset_Synth.h"
#include "ContainerWriter/Writer_CodeGen.h"
#include "ContainerWriter/Writer_Manifest.h"

namespace {

bool ReadText(const std::string& path, std::string* out) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    out->assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return true;
}

// The file's folder is made first (frames and sounds go to folders of their own).
bool WriteIfChanged(const std::string& path, const void* data, size_t size, std::string* error) {
    std::error_code failure;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), failure);
    return Writer_WriteIfChanged(path, data, size, error);
}

bool WritePng(const std::string& path, const WriterImage& image, std::string* error) {
    std::vector<uint8_t> bytes;
    return Png_Encode(image, &bytes, error) && WriteIfChanged(path, bytes.data(), bytes.size(), error);
}

bool Inside(const std::string& path, const std::string& dir) { return path.rfind(dir + "/", 0) == 0; }

bool BuildSprites(const Manifest& m, const std::string& artDir, std::vector<SheetSprite>* sheet, std::string* error) {
    for (const ManifestSprite& s : m.sprites) {
        WriterImage strip;
        std::vector<WriterImage> frames;
        std::string why;
        const std::string source = artDir + "/" + s.name + ".svg";
        const int32_t count = static_cast<int32_t>(s.frames.size());
        if (!Svg_Render(source, &strip, &why) ||
            (count > 0 && !Svg_SplitFrames(strip, strip.width / count, count, &frames, &why))) {
            *error = "sprite " + s.name + ": " + why;
            return false;
        }
        for (int32_t k = 0; k < count; ++k) {
            Svg_BleedEdges(&frames[k]);
            if (!WritePng(s.frames[k], frames[k], error)) return false;
        }
        sheet->push_back(SheetSprite{s.name, s.originX, s.originY, std::move(frames), s.unusedFrames});
    }
    return true;
}

bool BuildSounds(const Manifest& m, const std::string& outDir, const std::string& tunesPath, std::string* error) {
    std::vector<SynthTune> tunes;
    if (!Synth_LoadTunes(tunesPath, &tunes, error)) return false;
    std::map<std::string, const SynthTune*> byName;
    for (const SynthTune& t : tunes) byName[t.name] = &t;
    for (const ManifestSound& s : m.sounds) {
        if (!Inside(s.file, outDir)) continue;  // a file of its own, not made here
        const auto found = byName.find(s.name);
        if (found == byName.end()) {
            *error = "sound " + s.name + ": " + tunesPath + " has no tune of that name";
            return false;
        }
        std::vector<uint8_t> ogg;
        if (!Synth_EncodeVorbis(Synth_Render(*found->second), s.name, &ogg, error) ||
            !WriteIfChanged(s.file, ogg.data(), ogg.size(), error))
            return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::string manifestPath, artDir, tunesPath, outDir;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--manifest") == 0) manifestPath = argv[i + 1];
        else if (std::strcmp(argv[i], "--art") == 0) artDir = argv[i + 1];
        else if (std::strcmp(argv[i], "--sounds") == 0) tunesPath = argv[i + 1];
        else if (std::strcmp(argv[i], "--out") == 0) outDir = argv[i + 1];
    }
    if (manifestPath.empty() || artDir.empty() || tunesPath.empty() || outDir.empty() || argc != 9) {
        std::fprintf(stderr, "usage: asset_builder --manifest <file> --art <dir> --sounds <file> --out <dir>\n");
        return 2;
    }
    std::string json, error;
    Manifest manifest;
    std::vector<SheetSprite> sheet;
    // The manifest's relative paths name files in <out>, where it is copied.
    const bool ok = ReadText(manifestPath, &json) && Writer_ParseManifest(json, outDir, &manifest, &error) &&
                    BuildSprites(manifest, artDir, &sheet, &error) &&
                    BuildSounds(manifest, outDir, tunesPath, &error) &&
                    WritePng(outDir + "/contact_sheet.png", Sheet_Make(sheet), &error) &&
                    WriteIfChanged(outDir + "/manifest.json", json.data(), json.size(), &error);
    if (!ok) {
        std::fprintf(stderr, "asset_builder: %s\n", error.empty() ? ("cannot read " + manifestPath).c_str() : error.c_str());
        return 1;
    }
    std::printf("asset_builder: %zu sprites, %zu sounds, contact sheet %s/contact_sheet.png\n", manifest.sprites.size(),
                manifest.sounds.size(), outDir.c_str());
    return 0;
}
