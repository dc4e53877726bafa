#pragma once
// The container writer: from a manifest and its asset files to the game
// container, the audio group files and the tables the generated C++ needs.
//
// Writer_BuildGame resolves every name of the manifest to its index, numbers
// the code entries and the room instances and tiles, loads and packs the
// assets, lays the container out and checks the result (Writer_CheckContainer)
// before anything is handed back. Any failure names the asset and stops.

#include <cstdint>
#include <string>
#include <vector>

#include "ContainerWriter/Writer_Manifest.h"

// One entry of the code table; its position is its code index.
struct WriterCodeEntry {
    std::string name;  // also the compiled function's name
    bool script = false;
    bool reserved = false;  // held free: the link source gives it a function that only returns
};

struct WriterOutput {
    std::vector<uint8_t> container;
    // The debug file of a bytecode game (source texts and line tables), or empty.
    std::vector<uint8_t> debugFile;
    // Audio group files by group index ("audiogroup%d.dat"); entry 0 stays empty.
    std::vector<std::vector<uint8_t>> audioGroupFiles;
    std::vector<WriterCodeEntry> code;
    // Asset names by kind, in index order (for the generated indices).
    std::vector<std::pair<std::string, std::vector<std::string>>> assetNames;
    std::vector<std::string> variableNames, builtinNames;
    std::vector<std::string> globalSlotNames, instanceSlotNames;
    int32_t globalVariableCount = 0, instanceVariableCount = 0;
};

bool Writer_BuildGame(const Manifest& manifest, WriterOutput* out, std::string* error);

// The output check: framing and chunk order, every offset inside the
// container, every code index below codeEntryCount, texture page entries on
// their pages, masks of the size their sprite needs, unique instance and tile
// ids, acyclic object parents, valid constant names and a room order of
// existing rooms. groupFiles[k] is audio group k's file (k >= 1). False with
// a message naming the chunk and the asset.
bool Writer_CheckContainer(const std::vector<uint8_t>& container,
                           const std::vector<std::vector<uint8_t>>& groupFiles, int32_t codeEntryCount,
                           std::string* error);

// The debug file's read-back check: its framing, and DBGI and SCPT tables of
// codeEntryCount entries whose records and texts lie inside the file. An
// empty file (none written) passes.
bool Writer_CheckDebugFile(const std::vector<uint8_t>& debugFile, int32_t codeEntryCount, std::string* error);

// The chunk tags in the order the runner's loader requires.
const std::vector<std::string>& Writer_ChunkOrder();

// A name usable as an asset name and as a C++ identifier.
bool Writer_IsIdentifier(const std::string& name);
