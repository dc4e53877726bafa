// A body's joints in physics_draw_debug, on the recording device: the
// revolute joint's 4 x 4 pixel cross, the lines of prismatic, distance and
// pulley joints, and nothing for the other kinds (the rope among them).

#include "../Graphics/DrawRecording.h"
#include "Files/Graphics/Draw_Shapes.h"
#include "Files/Physics/Physics_Body.h"
#include "Files/Physics/Physics_Debug.h"
#include "Files/Physics/Physics_Joint.h"
#include "Files/Physics/Physics_World.h"

#include <functional>

namespace {

// Scale 0.1: the ground body at (10, 10) m, a box at (20, 10) m; 10 pixels a metre.
class PhysicsJointDebugDraw : public DrawRecordingTest {
protected:
    // Runs before each test. The last statement throws away what Draws() answers: the later exact
    // line counts hold only if setup leaves no recorded drawing behind.
    void SetUp() override {
        DrawRecordingTest::SetUp();
        world = PhysicsWorld_Create(0.1f, 30);
        b2BodyDef def;
        def.position.Set(10.0f, 10.0f);
        ground = world->world->CreateBody(&def);
        def.type = b2_dynamicBody;
        def.position.Set(20.0f, 10.0f);
        box = world->world->CreateBody(&def);
        record.body = box;
        record.world = world;
        Draws();
    }
    void TearDown() override {
        // The record is a member and outlives the world, while the box goes with it, so the
        // pointer is cleared before the world is destroyed.
        record.body = nullptr;
        // The joints go while their world still exists, since deleting a library joint needs the
        // world that made it.
        PhysicsJoint_DeleteAll();
        PhysicsWorld_Destroy(world);
        DrawRecordingTest::TearDown();
    }
    // The lines physics_draw_debug draws for the box (it has no fixtures: only
    // its joints draw).
    std::vector<std::pair<XY, XY>> JointLines() {
        // The inverse scale, 10 here, turns the library's metres into the pixels that the
        // expectations are written in.
        PhysicsBody_DrawDebug(&record, PhysicsWorld_InverseScale(world));
        std::vector<std::pair<XY, XY>> lines;
        for (const DrawCall& d : Draws()) {
            if (d.kind != GRPT_LINELIST) continue;
            // A line list holds two vertices per line, so the index moves in twos, and a vertex
            // without a partner is skipped. Taking the pixel offset off again lets the tests
            // expect whole coordinates, such as 150 for 15 m.
            for (size_t i = 0; i + 1 < d.v.size(); i += 2)
                lines.push_back({{d.v[i].x - kDrawPixelOffset, d.v[i].y - kDrawPixelOffset},
                                 {d.v[i + 1].x - kDrawPixelOffset, d.v[i + 1].y - kDrawPixelOffset}});
        }
        return lines;
    }

public:
    PhysicsWorld* world = nullptr;
    b2Body* ground = nullptr;
    b2Body* box = nullptr;
    PhysicsBody record;
};

// The order of the ends counts: a line drawn from b to a fails. The tolerance is a thousandth of a
// pixel, which leaves room for the rounding of singles.
void ExpectLine(const std::pair<XY, XY>& line, XY a, XY b, const char* what) {
    EXPECT_NEAR(line.first.x, a.x, 1e-3) << what;
    EXPECT_NEAR(line.first.y, a.y, 1e-3) << what;
    EXPECT_NEAR(line.second.x, b.x, 1e-3) << what;
    EXPECT_NEAR(line.second.y, b.y, 1e-3) << what;
}

TEST_F(PhysicsJointDebugDraw, ARevoluteJointIsAFourPixelCrossAtItsAnchor) {
    b2RevoluteJointDef def;
    // The anchor (15, 12) m lies at (150, 120) pixels. The arms reach 2 pixels each way, from 148
    // to 152 across and from 118 to 122 down.
    def.Initialize(ground, box, b2Vec2(15.0f, 12.0f));
    PhysicsWorld_CreateJoint(world, def, PhysicsJointKind::Revolute);
    const std::vector<std::pair<XY, XY>> lines = JointLines();
    ASSERT_EQ(lines.size(), 2u);
    ExpectLine(lines[0], {148, 118}, {152, 122}, "down the cross");
    ExpectLine(lines[1], {148, 122}, {152, 118}, "up the cross");
}

TEST_F(PhysicsJointDebugDraw, EachKindDrawsItsLines) {
    struct Case {
        const char* name;
        std::function<void(PhysicsJointDebugDraw*)> make;
        std::vector<std::pair<XY, XY>> lines;
    };
    const Case cases[] = {
        {"prismatic: anchor to the body",
         [](auto* t) {
             b2PrismaticJointDef def;
             def.Initialize(t->ground, t->box, b2Vec2(15.0f, 12.0f), b2Vec2(1.0f, 0.0f));
             PhysicsWorld_CreateJoint(t->world, def, PhysicsJointKind::Prismatic);
         },
         {{{150, 120}, {200, 100}}}},
        {"distance: anchor to anchor",
         [](auto* t) {
             b2DistanceJointDef def;
             def.Initialize(t->ground, t->box, b2Vec2(11.0f, 10.0f), b2Vec2(19.0f, 11.0f));
             PhysicsWorld_CreateJoint(t->world, def, PhysicsJointKind::Distance);
         },
         {{{110, 100}, {190, 110}}}},
        {"pulley on its second body: the body's side, then the ground line",
         [](auto* t) {
             b2PulleyJointDef def;
             // The box is the second body, so its own side comes first: its anchor (20, 10) m up
             // to its ground anchor (20, 5) m, or (200, 100) to (200, 50). The second line joins
             // the two ground anchors.
             def.Initialize(t->ground, t->box, b2Vec2(10.0f, 5.0f), b2Vec2(20.0f, 5.0f), b2Vec2(10.0f, 10.0f),
                            b2Vec2(20.0f, 10.0f), 1.0f);
             PhysicsWorld_CreateJoint(t->world, def, PhysicsJointKind::Pulley);
         },
         {{{200, 100}, {200, 50}}, {{100, 50}, {200, 50}}}},
        {"rope: nothing",
         [](auto* t) {
             b2DistanceJointDef def;
             // The definition is the same as in the distance case. Only the kind handed to the
             // creation differs, so the drawing has to go by the recorded kind and not by the
             // library's joint type.
             def.Initialize(t->ground, t->box, b2Vec2(11.0f, 10.0f), b2Vec2(19.0f, 11.0f));
             PhysicsWorld_CreateJoint(t->world, def, PhysicsJointKind::Rope);
         },
         {}},
        {"weld: nothing",
         [](auto* t) {
             b2WeldJointDef def;
             def.Initialize(t->ground, t->box, b2Vec2(15.0f, 10.0f));
             PhysicsWorld_CreateJoint(t->world, def, PhysicsJointKind::Weld);
         },
         {}},
    };
    for (const Case& c : cases) {
        c.make(this);
        const std::vector<std::pair<XY, XY>> lines = JointLines();
        ASSERT_EQ(lines.size(), c.lines.size()) << c.name;
        for (size_t i = 0; i < lines.size(); ++i) ExpectLine(lines[i], c.lines[i].first, c.lines[i].second, c.name);
        // Drawing covers the joints on the box, so one left over from this case would add its
        // lines to the next case's count.
        PhysicsBody_DeleteJoints(box);
    }
}

}  // namespace
