// Saved games: a round trip of rooms, instances, globals and run-wide values
// through a buffer and through a file; the load waiting for the next step;
// the queue's refusals; and damaged records (every truncation, a foreign
// version, hostile counts) refused without changing anything in the game.

#include "Files/Run/Run_GameState.h"

#include <cstring>
#include <regex>
#include <sstream>

#include "../IO/SaveAreaFixture.h"
#include "ConsoleLines.h"
#include "Files/Buffer/Buffer_Table.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Code/Code_Array.h"
#include "Files/IO/IO_VirtualButtons.h"
#include "Files/Instance/Variable_Access.h"
#include "Files/Object/Object_Class.h"
#include "Files/Object/Object_Main.h"
#include "Files/Runner/GameHeader.h"
#include "StepDriver.h"

namespace {

constexpr int32_t kGlobals = 2;
constexpr int32_t kGlobalFlags = 8;

// Object 0 with two instances in room 0 (100001, 100002), one in room 1
// (100003); room 1 is persistent, so once visited it is kept. Two globals,
// a virtual key, a score caption.
class GameStateTest : public StepTest {
protected:
    void SetUp() override {
        StepTest::SetUp();
        g_GlobalVariableCount = kGlobals;
        g_pGlobalObject = VxObjectBase_Alloc(kGlobals, VALUE_UNSET);
        Variable_ResizeGlobalFlags(kGlobalFlags);  // few flags keep the records small
        GameState_Reset();
        GameState_InstallStepHook();
        AddObject();
        RoomDesc first = Room({InstanceRec{10, 20, 0, 100001}, InstanceRec{30, 40, 0, 100002}});
        first.tiles = {TileRec{}};
        RoomDesc second = Room({InstanceRec{5, 5, 0, 100003}});
        second.persistent = true;
        LoadRooms({first, second});
        StartGame();
    }
    void TearDown() override {
        GameState_Reset();
        Buffer_FreeAll();
        IO_FreeVirtualButtons();
        for (ScriptString** c : {&g_RunState.captionScore, &g_RunState.captionLives, &g_RunState.captionHealth})
            *c = ScriptString_Unref(*c);
        VxObjectBase_Free(g_pGlobalObject);
        g_pGlobalObject = nullptr;
        g_GlobalVariableCount = 0;
        Variable_ResizeGlobalFlags(0);
        StepTest::TearDown();
    }

    // A game worth saving: room 1 visited and kept, back in room 0 with a
    // moved instance, globals, score, caption, a declared global, a virtual key.
    void Play() {
        Run_GotoRoom(1);
        Run_GotoRoom(0);
        Instance_FindById(100002)->x = 77.0f;
        ScriptValue_SetString(&g_pGlobalObject->m_pSlots[0], "saved");
        ScriptValue_SetReal(&g_pGlobalObject->m_pSlots[1], 7.0);
        memset(g_pGlobalDeclaredFlags, 0, kGlobalFlags);
        g_pGlobalDeclaredFlags[3] = 1;
        g_RunState.score = 42;
        g_RunState.captionScore = ScriptString_New("Points: ");
        g_StepCount = 9;
        IO_CreateVirtualButtons();
        g_pVirtualButtons[0].flags = kVirtualButtonInUse;
        g_pVirtualButtons[0].keyCode = 65;
    }

    // Everything a load may change, as text.
    static std::string Describe() {
        std::ostringstream s;
        s << "room " << g_RunState.roomIndex << " @" << static_cast<void*>(g_pRunRoom) << " change "
          << g_RoomChangeCode << " score " << g_RunState.score << " lives " << g_RunState.lives << " health "
          << g_RunState.health << " caption '"
          << (g_RunState.captionScore != nullptr && g_RunState.captionScore->text ? g_RunState.captionScore->text : "")
          << "' steps " << g_StepCount << " draw " << g_DrawEnabled << " ids " << g_LastRoomInstanceId << "/"
          << g_LastRoomTileId << "\n";
        for (int32_t i = 0; i < RoomStateArray_Length(); ++i)
            s << "slot " << i << " @" << static_cast<void*>(RoomStateArray_Get(i)) << "\n";
        if (g_pRunRoom != nullptr) {
            for (CInstance* inst = g_pRunRoom->m_Active.first; inst != nullptr; inst = inst->m_pNext)
                s << "instance " << inst->id << " at " << inst->x << "," << inst->y << " object " << inst->object_index
                  << " found " << (Instance_FindById(inst->id) == inst) << "\n";
            s << "tiles " << g_pRunRoom->m_TileCount << "\n";
        }
        s << "object 0 lists " << ObjectHash_Find(0)->m_Instances.count << "\n";
        const ScriptValue& g0 = g_pGlobalObject->m_pSlots[0];
        const ScriptValue& g1 = g_pGlobalObject->m_pSlots[1];
        s << "globals '" << (ScriptValue_GetText(&g0) != nullptr ? ScriptValue_GetText(&g0) : "-") << "' "
          << (g1.Kind() == VALUE_REAL ? g1.real : -1.0) << " flags " << g_GlobalDeclaredFlagCount << " "
          << (g_pGlobalDeclaredFlags != nullptr ? int{g_pGlobalDeclaredFlags[3]} : -1) << "\n";
        s << "keys " << g_VirtualButtonCount << " "
          << (g_pVirtualButtons != nullptr ? g_pVirtualButtons[0].keyCode : -1) << "\n";
        return s.str();
    }

    // The record of the game as it is now.
    static std::vector<uint8_t> Record() {
        IBuffer buffer(16, eBuffer_Grow, 1);
        EXPECT_TRUE(GameState_WriteRecord(&buffer));
        return std::vector<uint8_t>(buffer.m_pData, buffer.m_pData + buffer.m_Position);
    }
    static int32_t BufferOf(const std::vector<uint8_t>& bytes) {
        const int32_t id = Buffer_Create(static_cast<int32_t>(bytes.size()), eBuffer_Grow, 1);
        if (!bytes.empty()) memcpy(Buffer_Get(id)->m_pData, bytes.data(), bytes.size());
        return id;
    }
    static void PutS32(std::vector<uint8_t>& bytes, size_t at, int32_t value) { memcpy(&bytes[at], &value, 4); }
    // Where the rooms part begins: after the header and the globals block.
    static size_t RoomsOffset() {
        IBuffer globals(16, eBuffer_Grow, 1);
        EXPECT_TRUE(Variable_SaveGlobals(&globals));
        auto text = [](const ScriptString* c) { return c != nullptr && c->text != nullptr ? strlen(c->text) : 0u; };
        const size_t header = 14 * 4 + 8 + text(g_RunState.captionScore) + text(g_RunState.captionLives) +
                              text(g_RunState.captionHealth) + 3;
        return header + static_cast<size_t>(globals.m_Position);
    }

    // The description without room addresses (a load makes new rooms).
    static std::string WithoutAddresses(const std::string& text) {
        return std::regex_replace(text, std::regex(" @0x[0-9a-f]+"), "");
    }

    // Queues the bytes and runs the step start; whether the game was loaded.
    static bool LoadBytes(const std::vector<uint8_t>& bytes) {
        const int32_t id = BufferOf(bytes);
        EXPECT_TRUE(GameState_QueueLoad(id));
        const bool loaded = GameState_ApplyQueuedLoad();
        Buffer_Delete(id);
        return loaded;
    }
};

TEST_F(GameStateTest, ABufferRoundTripBringsBackRoomsInstancesGlobalsAndRunValues) {
    Play();
    const int32_t id = Buffer_Create(64, eBuffer_Grow, 1);
    ASSERT_TRUE(GameState_SaveToBuffer(id));
    Buffer_Get(id)->Seek(eBuffer_SeekStart, 0);
    const std::string saved = Describe();
    CRoom* keptRoom = RoomStateArray_Get(1);
    ASSERT_NE(keptRoom, nullptr) << "the persistent room is kept";

    // Play on: another room, other values, one instance gone.
    Instance_FindById(100001)->m_Marked = true;
    g_pRunRoom->RemoveDestroyedInstances();
    Run_GotoRoom(1);
    ScriptValue_SetReal(&g_pGlobalObject->m_pSlots[0], 1.0);
    g_RunState.score = 0;
    g_StepCount = 100;
    g_pVirtualButtons[0].keyCode = 0;

    ASSERT_TRUE(GameState_QueueLoad(id));
    EXPECT_EQ(g_RunState.score, 0) << "a load waits for the next step";
    DoAStep();

    EXPECT_EQ(g_RunState.roomIndex, 0);
    ASSERT_NE(g_pRunRoom, nullptr);
    EXPECT_EQ(RoomStateArray_Get(0), g_pRunRoom);
    EXPECT_NE(RoomStateArray_Get(1), nullptr) << "the kept room comes back";
    EXPECT_NE(RoomStateArray_Get(1), keptRoom) << "as a loaded copy";
    EXPECT_EQ(RoomStateArray_Get(1)->m_Active.count, 1);
    EXPECT_EQ(Instance_FindById(100003), nullptr) << "a kept room's instances stay out of the id table";
    ASSERT_NE(Instance_FindById(100001), nullptr);
    EXPECT_EQ(Instance_FindById(100002)->x, 77.0f);
    EXPECT_EQ(ObjectHash_Find(0)->m_Instances.count, 2) << "the current room's instances join their object";
    EXPECT_STREQ(ScriptValue_GetText(&g_pGlobalObject->m_pSlots[0]), "saved");
    EXPECT_EQ(g_pVirtualButtons[0].keyCode, 65);
    EXPECT_STREQ(g_RunState.captionScore->text, "Points: ");
    EXPECT_EQ(Buffer_Get(id)->m_Position, 0) << "the script's buffer is left as it was";
    // The step ran on after the load and counted itself.
    EXPECT_EQ(g_StepCount, 10);
    g_StepCount = 9;
    EXPECT_EQ(WithoutAddresses(Describe()), WithoutAddresses(saved));

    // Loading the same buffer again works: it was not consumed.
    Instance_FindById(100002)->x = 1.0f;
    ASSERT_TRUE(GameState_QueueLoad(id));
    EXPECT_TRUE(GameState_ApplyQueuedLoad());
    EXPECT_EQ(Instance_FindById(100002)->x, 77.0f);
}

TEST_F(GameStateTest, AFileRoundTripDeletesItsBufferAndASecondLoadInOneStepIsIgnored) {
    // The save area of a temporary tree.
    char pattern[] = "/tmp/tessarin_gamestate_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string root = pattern;
    setenv("XDG_DATA_HOME", root.c_str(), 1);
    LoadSave_Reset();
    LoadSave_SetGame("proj", false, (root + "/game.win").c_str());
    ScopedConsoleLines output(&OutputConsole);

    Play();
    GameState_SaveFile("saves/slot1.sav");
    const std::string path = root + "/proj/saves/slot1.sav";
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0) << "missing folders are made";
    EXPECT_EQ(static_cast<size_t>(info.st_size), Record().size()) << "the file holds the record and nothing more";

    g_RunState.score = 5;
    Instance_FindById(100002)->x = 3.0f;
    GameState_LoadFile("saves/slot1.sav");
    GameState_LoadFile("saves/slot1.sav");
    EXPECT_TRUE(output.Has("WARNING: Load game being ignored due to load game already queued"));
    EXPECT_EQ(g_RunState.score, 5);
    EXPECT_TRUE(GameState_ApplyQueuedLoad());
    EXPECT_EQ(g_RunState.score, 42);
    EXPECT_EQ(Instance_FindById(100002)->x, 77.0f);
    for (int32_t i = 0; i < Buffer_TableCapacity(); ++i) EXPECT_EQ(Buffer_Get(i), nullptr) << "buffer " << i;
    EXPECT_FALSE(GameState_ApplyQueuedLoad()) << "nothing more is queued";

    GameState_LoadFile("saves/none.sav");
    EXPECT_TRUE(output.Has("WARNING: Game load failed, " + root + "/proj/saves/none.sav not found"));
    GameState_LoadFile(nullptr);
    EXPECT_TRUE(output.Has("WARNING: Game load failed, null filename passed"));
    EXPECT_FALSE(GameState_QueueLoad(9999));
    EXPECT_TRUE(output.Has("WARNING: No buffer available for 9999"));
    EXPECT_FALSE(GameState_ApplyQueuedLoad());

    LoadSave_Reset();
    unsetenv("XDG_DATA_HOME");
    Support_DeleteFolderTree(root.c_str());
}

// A game saved in the step that destroyed an instance holds it destroyed:
// the step that loads the game frees it again, as its own step would have.
TEST_F(GameStateTest, ADestroyedInstanceOfASavedGameIsFreedByTheStepThatLoadsIt) {
    Command_DestroyInstance(Instance_FindById(100002));
    const std::vector<uint8_t> saved = Record();
    DoAStep();  // the step it was destroyed in ends
    ASSERT_EQ(Instance_FindById(100002), nullptr);
    const int32_t id = BufferOf(saved);
    ASSERT_TRUE(GameState_QueueLoad(id));
    DoAStep();
    EXPECT_EQ(Instance_FindById(100002), nullptr);
    EXPECT_NE(Instance_FindById(100001), nullptr);
    Buffer_Delete(id);
}

TEST_F(GameStateTest, EveryTruncatedRecordIsRefusedAndChangesNothing) {
    Play();
    const std::vector<uint8_t> record = Record();
    ScopedConsoleLines output(&OutputConsole);
    // Another state to fall back to, so that a load that did anything shows.
    Run_GotoRoom(1);
    g_RunState.score = 3;
    ScriptValue_SetString(&g_pGlobalObject->m_pSlots[0], "now");
    g_pVirtualButtons[0].keyCode = 66;
    const std::string before = Describe();
    // Cut inside every value; the long run of virtual-key records at fewer places.
    const size_t keys = record.size() - (8 + kVirtualButtonCount * 44);
    std::vector<size_t> cuts;
    for (size_t length = 0; length < record.size(); length += length > keys + 64 && length + 64 < record.size() ? 37 : 1)
        cuts.push_back(length);
    for (size_t length : cuts) {
        const std::vector<uint8_t> cut(record.begin(), record.begin() + static_cast<std::ptrdiff_t>(length));
        ASSERT_FALSE(LoadBytes(cut)) << "cut at " << length;
        ASSERT_EQ(Describe(), before) << "cut at " << length;
    }
    EXPECT_EQ(output.Starting("WARNING: Game load failed, ").size(), cuts.size());
    EXPECT_TRUE(LoadBytes(record)) << "the whole record loads";
    EXPECT_EQ(g_RunState.score, 42);
}

TEST_F(GameStateTest, ForeignVersionsAndHostileCountsAreRefusedAndChangeNothing) {
    Play();
    const std::vector<uint8_t> record = Record();
    const size_t rooms = RoomsOffset();
    ScopedConsoleLines output(&OutputConsole);
    Run_GotoRoom(1);
    g_RunState.score = 3;
    const std::string before = Describe();

    struct Case {
        const char* what;
        size_t at;
        int32_t value;
        const char* warning;  // after "WARNING: Game load failed, "
    };
    const Case cases[] = {
        {"version 850", 0, 850, "the saved game's format version is not 851"},
        {"room change to no room", 12, 5000, "the room change it holds is damaged"},
        {"room count far beyond the data", rooms, 0x7FFFFFF0, "the room count is damaged"},
        {"negative room count", rooms, -1, "the room count is damaged"},
        {"current room outside the rooms", 8, 5, "the current room is missing"},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bad = record;
        PutS32(bad, c.at, c.value);
        EXPECT_FALSE(LoadBytes(bad)) << c.what;
        EXPECT_EQ(Describe(), before) << c.what;
        EXPECT_TRUE(output.Has(std::string("WARNING: Game load failed, ") + c.warning +
                               "; the game goes on unchanged"))
            << c.what;
    }

    // A save of a build with another number of globals: refused, not fatal.
    {
        VxObjectBase* small = VxObjectBase_Alloc(1, VALUE_UNSET);
        std::swap(small, g_pGlobalObject);
        g_GlobalVariableCount = 1;
        const std::vector<uint8_t> other = Record();
        std::swap(small, g_pGlobalObject);
        VxObjectBase_Free(small);
        g_GlobalVariableCount = kGlobals;
        EXPECT_FALSE(LoadBytes(other));
        EXPECT_EQ(Describe(), before);
        EXPECT_TRUE(output.Has("WARNING: Game load failed, Save game format has changed; the game goes on unchanged"));
        EXPECT_NE(g_RoomChangeCode, kRoomChangeQuit) << "a foreign save does not end the game";
    }

    // Hostile counts inside the rooms (the first room's tile and instance
    // counts) and the virtual-key block, found by the values around them.
    auto findS32 = [&](size_t from, int32_t value) {
        for (size_t i = from; i + 4 <= record.size(); ++i) {
            int32_t v;
            memcpy(&v, &record[i], 4);
            if (v == value) return i;
        }
        return record.size();
    };
    const size_t tileId = findS32(rooms, TileRec{}.id);
    const size_t firstInstance = findS32(rooms + 16, 100001);
    ASSERT_LT(tileId, firstInstance);
    const size_t tileCount = tileId - 8 * 4 - 4;   // the count, then the tile record with its id 9th
    const size_t instanceCount = firstInstance - 4;  // the count, then the record with its id first
    for (size_t at : {tileCount, instanceCount}) {
        for (int32_t hostile : {-1, 0x7FFFFFFF, 1 << 20}) {
            std::vector<uint8_t> bad = record;
            PutS32(bad, at, hostile);
            EXPECT_FALSE(LoadBytes(bad)) << "count at " << at << " = " << hostile;
            EXPECT_EQ(Describe(), before) << "count at " << at << " = " << hostile;
        }
    }
    const size_t keys = findS32(rooms, kVirtualButtonSaveVersion);
    ASSERT_LT(keys + 8, record.size());
    for (int32_t hostile : {-1, 0x7FFFFFFF, 129 * 1000}) {
        std::vector<uint8_t> bad = record;
        PutS32(bad, keys + 4, hostile);
        EXPECT_FALSE(LoadBytes(bad)) << "virtual-key count " << hostile;
        EXPECT_EQ(Describe(), before) << "virtual-key count " << hostile;
    }
    std::vector<uint8_t> badVersion = record;
    PutS32(badVersion, keys, 850);
    EXPECT_FALSE(LoadBytes(badVersion)) << "a virtual-key block of another version fails the whole load";
    EXPECT_EQ(Describe(), before);
}

}  // namespace
