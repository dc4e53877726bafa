#pragma once
// Test support: the test game's container walked as the loader's full pass
// would, for tests that load only some of its chunks. The header's version and
// room order, the objects, the rooms and the timeline are loaded; every other
// chunk goes to the caller's handler. The bytes must be a writable copy (the
// readers rewrite fields in place) and stay alive while the game is used.

#include <gtest/gtest.h>

#include <vector>

#include "Files/Object/Object_Main.h"
#include "Files/Room/Room_Main.h"
#include "Files/Runner/GameData_View.h"
#include "Files/Runner/GameHeader.h"
#include "Files/timeline/TimeLine_Main.h"

template <typename OtherChunk>
void TestGame_LoadChunks(std::vector<uint8_t>& bytes, OtherChunk&& other) {
    const ByteView all{bytes.data(), bytes.size()};
    ASSERT_TRUE(GameData_FramingMatches(all));
    uint64_t at = 8;
    ChunkInfo chunk{};
    while (GameData_NextChunk(all, &at, &chunk, "game data") == ChunkWalk::Chunk) {
        if (chunk.tag == GameData_Tag("GEN8")) {
            uint8_t version = 0;
            chunk.body.ReadU8(1, &version);
            g_HeaderVersion = version;
            ASSERT_TRUE(RoomOrder_Load(chunk.body.data, static_cast<uint32_t>(chunk.body.size)));
        } else if (chunk.tag == GameData_Tag("OBJT")) {
            ASSERT_TRUE(Object_LoadChunk(all, chunk.body));
        } else if (chunk.tag == GameData_Tag("ROOM")) {
            ASSERT_TRUE(Room_LoadChunk(all, chunk.body));
        } else if (chunk.tag == GameData_Tag("TMLN")) {
            ASSERT_TRUE(TimeLine_LoadChunk(all, chunk.body));
        } else {
            other(all, chunk);
        }
    }
}
