#pragma once
// The files the writer hands to the build: the container and the audio group
// files, and the C++ the game is compiled with:
//   <Name>Assets.h  the asset and code indices, the variable and built-in
//                   name references, the declarations of the compiled functions;
//   <Name>Link.cpp  the link record's tables and Game_FillLinkRecord, which
//                   names the embedded container;
//   <Name>Embed.cpp the container itself, linked in with .incbin.
// Files whose text did not change are left alone (so the build does not
// rebuild what depends on them).

#include <string>
#include <vector>

#include "ContainerWriter/Writer_Game.h"

struct WriterFiles {
    std::string name = "Game";      // C++ namespace and file prefix
    std::string outDir;             // container ("data.win") and audio group files
    std::string genDir;             // generated C++ (empty: none)
    std::vector<std::string> copyTo;  // further folders that get the container and audio group files
    // While the game's code is being written: every compiled function is a
    // weak reference, null in the code table until its definition exists.
    bool weakCode = false;
};

struct GeneratedSources {
    std::string assetsHeader, linkSource, embedSource;
};

// The generated C++ for a container that lies at containerPath.
GeneratedSources Writer_GenerateSources(const WriterOutput& output, const std::string& name,
                                        const std::string& containerPath, bool weakCode = false);

// The code entries none of the given source texts defines (a definition is
// the entry's name followed by "(" and its first parameter, "CInstance*").
std::vector<std::string> Writer_MissingCode(const WriterOutput& output, const std::vector<std::string>& sourceTexts);

// Writes a file through a temporary one, only when its bytes differ from what
// the file holds (so the build does not redo what depends on it).
bool Writer_WriteIfChanged(const std::string& path, const void* data, size_t size, std::string* error);

bool Writer_WriteFiles(const WriterOutput& output, const WriterFiles& files, std::string* error);
