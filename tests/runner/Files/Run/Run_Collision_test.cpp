// The collision pass: the grid search against testing every pair on random
// scenes whose handlers move, resize, destroy, create and deactivate
// instances, with parents, solid objects, precise and box masks.

#include <random>
#include <tuple>
#include <vector>

#include "Files/Run/Run_Collision.h"
#include "StepDriver.h"

namespace {

// Sprites: 0 a 16 x 16 box, 1 the same with a precise mask, 2 a long 64 x 6 bar.
bool SceneSprite(int32_t index, InstanceSpriteInfo* out) {
    if (index < 0 || index > 2) return false;
    *out = InstanceSpriteInfo{};
    out->width = index == 2 ? 64 : 16;
    out->height = index == 2 ? 6 : 16;
    out->bboxRight = out->width - 1;
    out->bboxBottom = out->height - 1;
    out->frameCount = 1;
    out->precise = index == 1 ? 1 : 0;
    out->masksPresent = 1;
    return true;
}

// A mask answer that depends on the two poses only, so it is the same in both runs.
bool ScenePrecise(int32_t, const CollisionPose* pose, int32_t, const CollisionPose* other) {
    return (static_cast<int64_t>(pose->x + other->x + pose->y + other->y) % 3) != 0;
}

struct Event {
    int32_t code, self, other;
    float selfX, selfY, otherX, otherY;
    bool operator==(const Event&) const = default;
};
void PrintTo(const Event& e, std::ostream* os) {
    *os << "code " << e.code << " on " << e.self << " (" << e.selfX << ", " << e.selfY << ") with " << e.other << " ("
        << e.otherX << ", " << e.otherY << ")";
}

class CollisionPassTest : public StepTest {
protected:
    // One scene from a seed: its events over some steps, each step's collision
    // pass searching as asked.
    std::vector<Event> Run(uint32_t seed, CollisionSearch search) {
        std::mt19937 rng(seed);
        auto pick = [&rng](int32_t n) { return static_cast<int32_t>(rng() % static_cast<uint32_t>(n)); };
        // 0 box, handles 1; 1 precise and solid, handles 0 and itself; 2 child of 1 (the bar);
        // 3 child of 0, handles 2; 4 no handlers.
        AddObject(-1, {{EVENT_COLLISION, 1, 1}})->m_SpriteIndex = 0;
        CObject* solid = AddObject(-1, {{EVENT_COLLISION, 0, 2}, {EVENT_COLLISION, 1, 3}});
        solid->m_SpriteIndex = 1;
        solid->m_Flags |= kObjectFlagSolid;
        AddObject(1)->m_SpriteIndex = 2;
        AddObject(0, {{EVENT_COLLISION, 2, 4}})->m_SpriteIndex = 1;
        AddObject()->m_SpriteIndex = 0;
        const int32_t span = 120 + pick(200);
        std::vector<InstanceRec> placed;
        const int32_t count = 20 + pick(40);
        for (int32_t k = 0; k < count; ++k)
            placed.push_back(InstanceRec{.x = pick(span), .y = pick(span), .object = pick(5), .id = 100001 + k});
        LoadRooms({Room(placed)});
        StartGame();
        g_InstanceServices.spriteGetInfo = SceneSprite;
        g_InstanceServices.spritePreciseCollision = ScenePrecise;
        g_LastRoomInstanceId = 200000;

        std::vector<Event> events;
        auto anyInstance = [&]() -> CInstance* {
            std::vector<CInstance*> all;
            for (CInstance* i = g_pRunRoom->m_Active.first; i != nullptr; i = i->m_pNext) all.push_back(i);
            return all.empty() ? nullptr : all[static_cast<size_t>(pick(static_cast<int32_t>(all.size())))];
        };
        OnCodeRun() = [&](int32_t code, CInstance* self, CInstance* other) {
            events.push_back({code, self->id, other->id, self->x, self->y, other->x, other->y});
            CInstance* target = pick(2) == 0 ? self : other;
            switch (pick(10)) {
                case 0: target->SetPosition(static_cast<float>(pick(span)), static_cast<float>(pick(span))); break;
                case 1: target->SetPosition(target->x + static_cast<float>(pick(9) - 4), target->y); break;
                case 2: Command_DestroyInstance(target); break;
                case 3: Command_CreateInstance(pick(5), static_cast<float>(pick(span)), static_cast<float>(pick(span))); break;
                case 4: target->SetImageXScale(static_cast<float>(pick(5)) - 1.0f); break;  // 0 turns the box inside out
                case 5:
                    if (CInstance* i = anyInstance()) {
                        i->m_Deactivated = !i->m_Deactivated;
                        PointerList_AddUnique(&g_ActivationQueue, i);
                    }
                    break;
                case 6:
                    if (CInstance* i = anyInstance()) i->SetPosition(self->x + 3.0f, self->y);
                    break;
                default: break;
            }
        };
        for (int32_t step = 0; step < 6; ++step) {
            for (CInstance* i = g_pRunRoom->m_Active.first; i != nullptr; i = i->m_pNext) {
                i->xprevious = i->x;
                i->yprevious = i->y;
                i->hspeed = static_cast<float>(pick(7) - 3);
                i->SetPosition(i->x + i->hspeed, i->y + static_cast<float>(pick(7) - 3));
            }
            Collision_RunPass(search);
            UpdateActiveLists();
            g_pRunRoom->RemoveDestroyedInstances();
        }
        OnCodeRun() = nullptr;
        return events;
    }
};

TEST_F(CollisionPassTest, TheGridRunsTheSameEventsInTheSameOrderAsEveryPair) {
    size_t total = 0;
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        const std::vector<Event> reference = Run(seed, CollisionSearch::EveryPair);
        TearDown();
        SetUp();
        const std::vector<Event> grid = Run(seed, CollisionSearch::Grid);
        TearDown();
        SetUp();
        ASSERT_EQ(grid, reference) << "seed " << seed;
        total += reference.size();
    }
    EXPECT_GT(total, 2000u) << "the scenes must be busy enough to tell the two apart";
}

}  // namespace
