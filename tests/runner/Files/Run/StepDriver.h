#pragma once
// Headless driver for the step and room tests: objects built in memory, rooms
// from synthetic ROOM records, a room order, a 16 x 16 box sprite (index 0,
// 3 frames), input injected into the pending state, N steps, and a trace of
// the handlers that ran.

#include <string>
#include <vector>

#include "../Room/RoomRecords.h"
#include "Files/IO/IO_Main.h"
#include "Files/Run/Run_Commands.h"
#include "Files/Run/Run_Main.h"
#include "Files/Run/Run_Room.h"
#include "Files/Run/Run_Services.h"
#include "Files/Run/Run_Step.h"

inline bool BoxSprite(int32_t index, InstanceSpriteInfo* out) {
    if (index != 0) return false;
    *out = InstanceSpriteInfo{};
    out->bboxRight = 15;
    out->bboxBottom = 15;
    out->width = out->height = 16;
    out->frameCount = 3;
    return true;
}

class StepTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        g_isHeadless = false;  // the headless switch would end the process after a room's creation code
        g_InstanceServices.spriteGetInfo = BoxSprite;
        StepServices_Reset();
        RoomRunServices_Reset();
        IO_ResetState();
        g_RoomChangeCode = kRoomChangeNone;
        g_RunState = RunState{};
    }
    void TearDown() override {
        Run_EndGame();
        Run_FreeCarryList();
        RoomStateArray_SetLength(0);
        Layers_Clear();
        PointerList_Term(&g_ObjectChangeQueue);
        PointerList_Term(&g_DepthResortQueue);
        PointerList_Term(&g_ActivationQueue);
        IO_ResetState();
        StepServices_Reset();
        ClearErrors();
        WorldTest::TearDown();
    }

    // Loads the rooms and sets the room order to 0, 1, ...
    void LoadRooms(const std::vector<RoomDesc>& rooms) {
        container_ = RoomContainer(rooms, 15);
        ASSERT_TRUE(Room_LoadChunk(container_.All(), container_.Body("ROOM")));
        MemoryManager_Free(g_pRoomOrder);
        g_RoomOrderCount = static_cast<int32_t>(rooms.size());
        g_pRoomOrder = static_cast<int32_t*>(MEM_ALLOC(sizeof(int32_t) * rooms.size()));
        for (size_t i = 0; i < rooms.size(); ++i) g_pRoomOrder[i] = static_cast<int32_t>(i);
    }
    // A room with one instance of each given object at (x, y), ids from 100001.
    static RoomDesc Room(std::vector<InstanceRec> instances, int32_t code = -1) {
        RoomDesc d;
        d.width = 640;
        d.height = 480;
        d.code = code;
        d.instances = std::move(instances);
        return d;
    }

    // Frames as the run loop runs them: one step, then the pending room change.
    void Steps(int n) {
        for (int i = 0; i < n; ++i) {
            DoAStep();
            if (g_RoomChangeCode >= 0) Run_GotoRoom(g_RoomChangeCode);
        }
    }
    static std::vector<int32_t> Codes() {
        std::vector<int32_t> codes;
        for (const CodeRun& r : CodeRuns()) codes.push_back(r.code);
        return codes;
    }
    static int Count(int32_t code) {
        int n = 0;
        for (const CodeRun& r : CodeRuns()) n += r.code == code;
        return n;
    }

    Container container_;
};
