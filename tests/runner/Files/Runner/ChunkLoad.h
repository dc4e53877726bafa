#pragma once
// Test support: runs one chunk reader over a container built in memory, the
// way the full pass hands it a chunk (the container made the current one).

#include <cstdint>
#include <vector>

#include "Files/Runner/GameData_Load.h"
#include "Files/Runner/GameData_View.h"

// The reader's answer for the first chunk with the tag; false when there is none.
inline bool LoadChunk(std::vector<uint8_t>& bytes, const char* tag, bool (*reader)(uint8_t*, uint32_t, uint8_t*)) {
    g_pContainerBase = bytes.data();
    g_pContainerEnd = bytes.data() + bytes.size();
    ByteView all{bytes.data(), bytes.size()};
    uint64_t at = 8;
    ChunkInfo chunk{};
    while (GameData_NextChunk(all, &at, &chunk, "test") == ChunkWalk::Chunk)
        if (chunk.tag == GameData_Tag(tag))
            return reader(chunk.body.data, static_cast<uint32_t>(chunk.body.size), bytes.data());
    return false;
}

// Forgets the container LoadChunk made current.
inline void ForgetChunkContainer() {
    g_pContainerBase = nullptr;
    g_pContainerEnd = nullptr;
}
