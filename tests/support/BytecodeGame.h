#pragma once
// Test support: bytecode games made with the container writer from a
// manifest (JSON text) and the assembler text of their code, and the chunk
// bodies of a finished container for tests that change its bytes.

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "ContainerWriter/Writer_Game.h"
#include "ContainerWriter/Writer_Manifest.h"

// A game of one script (Add), one object (objMain, with a Create event) and
// one room holding an instance of it; header version `version` (below 15:
// the old bytecode format). `roomExtra` adds keys to the room.
inline std::string BytecodeManifest(int version = 15, const std::string& extra = "", const std::string& roomExtra = "") {
    return "{\"game\": {\"name\": \"vm_test\", \"header_version\": " + std::to_string(version) +
           "}, \"scripts\": [\"Add\"], \"objects\": [{\"name\": \"objMain\", \"events\": [{\"type\": \"create\"}]}], "
           "\"rooms\": [{\"name\": \"rmMain\"" + roomExtra + ", \"instances\": [{\"object\": \"objMain\"}]}]" +
           extra + "}";
}

// Code for the game of BytecodeManifest that does nothing: Add answers 0,
// objMain's Create returns.
inline const char* const kBytecodeIdleCode =
    ".entry pfl_Script_Add\n    push.d 0\n    conv.d.v\n    ret.v\n"
    ".entry pfl_Object_objMain_Create_0\n    push.e 0\n    popz.i\n";
constexpr int32_t kBytecodeIdleCodeEntries = 2;

// Code that prints the value on top of the stack as one line.
inline const char* const kShowTop = "    call.i show_debug_message argc=1\n    popz.v\n";

// The entry of a room creation code that does nothing; the room named `room`
// declares one ("creation_code": true) and it is the `index`th code of the
// game. A headless run ends right after it.
inline std::string EmptyRoomCreationCode(const std::string& room, int index) {
    return "\n.entry pfl_RoomCC_" + room + "_" + std::to_string(index) + "_Create\n    push.e 0\n    popz.i\n";
}

// Builds the game: false with the writer's message in *error.
inline bool BuildBytecodeGame(const std::string& manifestJson, const std::string& assembly, WriterOutput* out,
                              std::string* error) {
    char path[] = "/tmp/tessarin_asm_XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) {
        *error = "no temporary file";
        return false;
    }
    close(fd);
    std::ofstream(path, std::ios::binary) << assembly;
    Manifest manifest;
    bool built = Writer_ParseManifest(manifestJson, "/tmp", &manifest, error);
    if (built) {
        manifest.bytecode = path;
        built = Writer_BuildGame(manifest, out, error);
    }
    std::remove(path);
    return built;
}

// Where a chunk's body lies in a container: {offset, length}; {0, 0} when absent.
struct ChunkSpan {
    uint32_t offset = 0, length = 0;
};

inline uint32_t ContainerU32(const std::vector<uint8_t>& bytes, uint64_t at) {
    uint32_t value = 0;
    if (at + 4 <= bytes.size()) std::memcpy(&value, bytes.data() + at, 4);
    return value;
}

inline void ContainerPutU32(std::vector<uint8_t>& bytes, uint64_t at, uint32_t value) {
    if (at + 4 <= bytes.size()) std::memcpy(bytes.data() + at, &value, 4);
}

inline ChunkSpan FindChunk(const std::vector<uint8_t>& bytes, const char* tag) {
    for (uint64_t at = 8; at + 8 <= bytes.size(); at += 8 + static_cast<uint64_t>(ContainerU32(bytes, at + 4)))
        if (std::memcmp(bytes.data() + at, tag, 4) == 0)
            return ChunkSpan{static_cast<uint32_t>(at + 8), ContainerU32(bytes, at + 4)};
    return ChunkSpan{};
}

// The container offset of the first instruction word equal to `word` inside CODE.
inline uint32_t FindCodeWord(const std::vector<uint8_t>& bytes, uint32_t word) {
    const ChunkSpan code = FindChunk(bytes, "CODE");
    for (uint32_t at = code.offset; at + 4 <= code.offset + code.length; at += 4)
        if (ContainerU32(bytes, at) == word) return at;
    return 0;
}
