// container_writer: builds a game's container, audio group files and
// generated C++ from its manifest.
//
//   container_writer --manifest <file> --out <dir> [--gen <dir>] [--name <Name>]
//                    [--copy-to <dir>]...
//
// Exits with 1 and one line on stderr naming the problem when the manifest,
// an asset or the output check fails; nothing is written then.

#include <cstdio>
#include <cstring>
#include <string>

#include "ContainerWriter/Writer_CodeGen.h"
#include "ContainerWriter/Writer_Game.h"
#include "ContainerWriter/Writer_Manifest.h"

namespace {

int Usage() {
    std::fprintf(stderr,
                 "usage: container_writer --manifest <file> --out <dir> [--gen <dir>] [--name <Name>] "
                 "[--copy-to <dir>]...\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string manifestPath;
    WriterFiles files;
    for (int i = 1; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(argv[i], "--manifest") == 0 && hasValue) manifestPath = argv[++i];
        else if (std::strcmp(argv[i], "--out") == 0 && hasValue) files.outDir = argv[++i];
        else if (std::strcmp(argv[i], "--gen") == 0 && hasValue) files.genDir = argv[++i];
        else if (std::strcmp(argv[i], "--name") == 0 && hasValue) files.name = argv[++i];
        else if (std::strcmp(argv[i], "--copy-to") == 0 && hasValue) files.copyTo.push_back(argv[++i]);
        else return Usage();
    }
    if (manifestPath.empty() || files.outDir.empty()) return Usage();

    Manifest manifest;
    WriterOutput output;
    std::string error;
    if (!Writer_LoadManifest(manifestPath, &manifest, &error) || !Writer_BuildGame(manifest, &output, &error) ||
        !Writer_WriteFiles(output, files, &error)) {
        std::fprintf(stderr, "container_writer: %s\n", error.c_str());
        return 1;
    }
    std::printf("container_writer: %s: %zu bytes, %zu code entries\n", manifestPath.c_str(), output.container.size(),
                output.code.size());
    return 0;
}
