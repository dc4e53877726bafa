#pragma once
// A scripted collision world for the motion planners: object 0 the mover,
// object 1 a solid wall, object 2 a wall that is not solid; every instance
// has the 16 x 16 box sprite, ids from 100001 in the order given. The
// planner's settings and the grid table start fresh in every test.

#include <vector>

#include "../Run/StepDriver.h"
#include "Files/Instance/Instance_Class.h"
#include "Files/Motion/Motion_GridTable.h"
#include "Files/Motion/Motion_Planning.h"
#include "Files/Path/Path_Class.h"

constexpr int32_t kMover = 0, kWall = 1, kSoftWall = 2;
constexpr int32_t kMoverId = 100001;

// A wall instance at (x, y).
inline InstanceRec Wall(int32_t x, int32_t y, int32_t object = kWall) { return InstanceRec{.x = x, .y = y, .object = object}; }

class MotionWorldTest : public StepTest {
protected:
    void SetUp() override {
        StepTest::SetUp();
        Motion_ResetPotentialSettings();
    }
    void TearDown() override {
        Motion_ResetPotentialSettings();
        MotionGrid_FreeAll();
        StepTest::TearDown();
    }
    // The mover first, at (x, y), then the given walls.
    CInstance* Build(float x, float y, std::vector<InstanceRec> walls = {}) {
        CObject* mover = AddObject();
        CObject* wall = AddObject();
        CObject* soft = AddObject();
        mover->m_SpriteIndex = wall->m_SpriteIndex = soft->m_SpriteIndex = 0;
        wall->m_Flags |= kObjectFlagSolid;
        std::vector<InstanceRec> all{InstanceRec{.x = static_cast<int32_t>(x), .y = static_cast<int32_t>(y),
                                                 .object = kMover, .id = kMoverId}};
        int32_t id = kMoverId;
        for (InstanceRec w : walls) {
            w.id = ++id;
            all.push_back(w);
        }
        LoadRooms({Room(std::move(all))});
        StartGame();
        CInstance* m = Instance_FindById(kMoverId);
        m->SetPosition(x, y);
        return m;
    }
    // True when the mover placed where it stands meets no solid wall.
    static bool ClearOfWalls(CInstance* m) { return Command_PlaceFree(m, m->x, m->y); }
    static std::vector<std::pair<float, float>> Points(const CPath& path) {
        std::vector<std::pair<float, float>> out;
        for (int32_t i = 0; i < path.GetCount(); ++i) out.emplace_back(path.GetPoint(i).x, path.GetPoint(i).y);
        return out;
    }
};
