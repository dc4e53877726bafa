// container_writer: builds a game's container, audio group files and
// generated C++ from its manifest.
//
//   container_writer --manifest <file> --out <dir> [--gen <dir>] [--name <Name>]
//                    [--copy-to <dir>]... [--weak-code [--code-source <file>]...]
//
// --weak-code: a code entry whose function is not written yet is null in the
// generated code table; the writer prints how many of the entries none of the
// code sources defines.
//
// Exits with 1 and one line on stderr naming the problem when the manifest,
// an asset or the output check fails; nothing is written then.

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ContainerWriter/Writer_CodeGen.h"
#include "ContainerWriter/Writer_Game.h"
#include "ContainerWriter/Writer_Manifest.h"

namespace {

int Usage() {
    std::fprintf(stderr,
                 "usage: container_writer --manifest <file> --out <dir> [--gen <dir>] [--name <Name>] "
                 "[--copy-to <dir>]... [--weak-code [--code-source <file>]...]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string manifestPath;
    WriterFiles files;
    std::vector<std::string> codeTexts;
    for (int i = 1; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(argv[i], "--manifest") == 0 && hasValue) manifestPath = argv[++i];
        else if (std::strcmp(argv[i], "--out") == 0 && hasValue) files.outDir = argv[++i];
        else if (std::strcmp(argv[i], "--gen") == 0 && hasValue) files.genDir = argv[++i];
        else if (std::strcmp(argv[i], "--name") == 0 && hasValue) files.name = argv[++i];
        else if (std::strcmp(argv[i], "--copy-to") == 0 && hasValue) files.copyTo.push_back(argv[++i]);
        else if (std::strcmp(argv[i], "--weak-code") == 0) files.weakCode = true;
        else if (std::strcmp(argv[i], "--code-source") == 0 && hasValue) {
            std::ifstream source(argv[++i], std::ios::binary);
            if (!source) {
                std::fprintf(stderr, "container_writer: cannot read the code source %s\n", argv[i]);
                return 1;
            }
            codeTexts.emplace_back(std::istreambuf_iterator<char>(source), std::istreambuf_iterator<char>());
        }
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
    if (files.weakCode) {
        const std::vector<std::string> missing = Writer_MissingCode(output, codeTexts);
        size_t reserved = 0;
        for (const WriterCodeEntry& entry : output.code) reserved += entry.reserved;
        std::printf("container_writer: %zu of %zu code entries have no function yet (null in the code table)",
                    missing.size(), output.code.size() - reserved);
        if (reserved > 0) std::printf("; %zu entries held free", reserved);
        std::printf("\n");
    }
    return 0;
}
