// The frame render: the depth merge of instances and tiles, the draw events
// and who gets them, and the default drawing of instances without a Draw event.

#include <string>
#include <vector>

#include "../Object/WorldFixture.h"
#include "Files/Graphics/Graphics_AppSurface.h"
#include "Files/Graphics/Graphics_Frame.h"
#include "Files/Graphics/Graphics_Texture.h"
#include "Files/Graphics/Graphics_Views.h"
#include "Files/Room/Room_Class.h"
#include "RecordingDeviceFixture.h"

namespace {

// Fills a room with instances and tiles held in memory and checks how the frame code walks them:
// the merged depth order, which instances run a draw event, when the screen is cleared and where
// views move. The fixture makes the room current before each test, and its helpers add one object
// per instance. Results come back through a merge visitor that writes labels, or through the log
// of code runs, filtered by the small numbers below, which mark the event a run came from. Tests
// that draw or clear put a recording device in place first and take it away at the end.
constexpr int32_t kDrawCode = 1;
constexpr int32_t kGuiCode = 2;
constexpr int32_t kPostCode = 3;

class FrameTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        room_ = NewRoom();
        // DrawRoom takes no room argument, so the fixture's room has to be the current one before
        // a test draws.
        g_pRunRoom = room_;
    }
    // Depth is given to a new object, not to the instance, so two calls never share one. The cast
    // drops any fraction (2.5 would become 2), so tests here pass whole depths.
    CInstance* Add(float depth, std::vector<EventDesc> events = {}) {
        CObject* o = AddObject(-1, std::move(events), static_cast<int32_t>(depth));
        CInstance* i = room_->AddInstance(0, 0, o->m_Index);
        i->visible = true;
        return i;
    }
    int32_t AddTile(float depth, bool visible = true) {
        RoomTile t{};
        t.depth = depth;
        t.width = t.height = 16;
        t.xscale = t.yscale = 1.0f;
        t.visible = visible ? 1 : 0;
        const int32_t index = room_->AppendTile(t);
        // The id is returned rather than the index, because sorting by depth may move a tile to
        // another index while tests still need to name it.
        return room_->m_pTiles[index].id;
    }
    // The merge's order: "i<id>" and "t<id>".
    std::vector<std::string> MergeOrder() {
        std::vector<std::string> order;
        // Tests append tiles in any order, so they are sorted before the merge walks them beside
        // the instances.
        room_->SortTilesByDepth();
        // The lambdas capture nothing and reach the vector through the context pointer, the
        // visitor's last member. Both append to that one vector, so the order between instances
        // and tiles is kept.
        GR_DepthMerge(room_, GRDepthVisitor{[](CInstance* i, void* c) {
                                                static_cast<std::vector<std::string>*>(c)->push_back(
                                                    "i" + std::to_string(i->id));
                                            },
                                            [](const RoomTile* t, void* c) {
                                                static_cast<std::vector<std::string>*>(c)->push_back(
                                                    "t" + std::to_string(t->id));
                                            },
                                            &order});
        return order;
    }
    // Ids come out in the order the code ran. The log keeps growing, so a test that draws twice
    // has to clear it in between.
    std::vector<int32_t> RunsOf(int32_t code) {
        std::vector<int32_t> ids;
        for (const CodeRun& r : CodeRuns()) {
            if (r.code == code) ids.push_back(r.self->id);
        }
        return ids;
    }
    CRoom* room_ = nullptr;
};

TEST_F(FrameTest, DepthMergeDrawsDeepestFirstAndInstancesBeforeTilesAtEqualDepth) {
    // Depths 10 and 0 are each held by a tile and an instance, which tests the tie. The hidden
    // tile at 7 would show up between t10 and t5 if it were visited.
    const int32_t t10 = AddTile(10), tm10 = AddTile(-10), t0 = AddTile(0), t5 = AddTile(5), hidden = AddTile(7, false);
    CInstance* i0 = Add(0);
    CInstance* i10 = Add(10);
    CInstance* im5 = Add(-5);
    CInstance* gone = Add(3);
    // At depth 3 this instance would land between t5 and i0, as would the invisible one at 4, so
    // either slipping through changes the expected list.
    gone->m_Marked = true;
    CInstance* invisible = Add(4);
    invisible->visible = false;
    (void)hidden;
    auto I = [](CInstance* i) { return "i" + std::to_string(i->id); };
    auto T = [](int32_t id) { return "t" + std::to_string(id); };
    EXPECT_EQ(MergeOrder(),
              (std::vector<std::string>{I(i10), T(t10), T(t5), I(i0), T(t0), I(im5), T(tm10)}));
}

TEST_F(FrameTest, DepthMergeWithOnlyOneStream) {
    const int32_t a = AddTile(1), b = AddTile(2);
    EXPECT_EQ(MergeOrder(), (std::vector<std::string>{"t" + std::to_string(b), "t" + std::to_string(a)}));
    // The higher index goes first, so index 0 is still valid for the second call. With no tiles
    // left, the merge has only instances to walk.
    room_->DeleteTileAt(1);
    room_->DeleteTileAt(0);
    ASSERT_EQ(room_->m_TileCount, 0);
    CInstance* x = Add(1);
    CInstance* y = Add(2);
    EXPECT_EQ(MergeOrder(), (std::vector<std::string>{"i" + std::to_string(y->id), "i" + std::to_string(x->id)}));
}

TEST_F(FrameTest, DrawEventsGoToVisibleLivingInstancesFromTheHighestDepth) {
    const std::vector<EventDesc> events{{EVENT_DRAW, kDrawEventDraw, kDrawCode},
                                        {EVENT_DRAW, kDrawEventGui, kGuiCode}};
    CInstance* near = Add(-1, events);
    CInstance* far = Add(5, events);
    CInstance* invisible = Add(2, events);
    // Depths 2 and 3 of the two excluded instances lie between far (5) and near (-1), so a wrongly
    // run one would appear in the middle of the list.
    invisible->visible = false;
    CInstance* deactivated = Add(3, events);
    deactivated->m_Deactivated = true;
    GR_PerformDrawEvent(room_, kDrawEventGui);
    EXPECT_EQ(RunsOf(kGuiCode), (std::vector<int32_t>{far->id, near->id}));
    EXPECT_TRUE(RunsOf(kDrawCode).empty()) << "only the event asked for";
    CodeRuns().clear();
    GR_DrawDepthMerged(room_);
    EXPECT_EQ(RunsOf(kDrawCode), (std::vector<int32_t>{far->id, near->id}));
}

// The frame runs each draw event some object has, in its place, on the
// instances whose object or an ancestor has it, whether the per-event lists
// were built (the frame then leaves out the events no object has) or not.
TEST_F(FrameTest, TheFrameRunsEveryDrawEventSomeObjectHasInItsPlace) {
    const int32_t order[] = {kDrawEventPre, kDrawEventBegin, kDrawEventDraw,     kDrawEventEnd,
                             kDrawEventPost, kDrawEventGuiBegin, kDrawEventGui, kDrawEventGuiEnd};
    // Code k + 1 stands for the event at place k, so a correct frame logs exactly 1 to 8. A
    // missing, repeated or misplaced event breaks that single comparison.
    std::vector<int32_t> codes;
    for (int32_t k = 0; k < 8; ++k) codes.push_back(1 + k);
    for (int32_t k = 0; k < 8; ++k) {
        if (order[k] == kDrawEventGui) {
            // Only the parent has it: its child's instance runs it.
            CObject* parent = AddObject(-1, {{EVENT_DRAW, order[k], codes[k]}});
            CObject* child = AddObject(parent->m_Index);
            room_->AddInstance(0, 0, child->m_Index)->visible = true;
        } else {
            // Depth rises with k, so sorting by depth alone would run these events backwards. The
            // expected order can only come from the event sequence.
            Add(static_cast<float>(k), {{EVENT_DRAW, order[k], codes[k]}});
        }
    }
    Add(-5);  // no events: nothing runs for it
    RecordingDevice_Open();
    AppSurface_ResetState();
    for (const bool built : {true, false}) {
        if (built) ObjectLists_Build();
        else ObjectLists_Free();
        CodeRuns().clear();
        DrawRoom();
        std::vector<int32_t> ran;
        for (const CodeRun& r : CodeRuns()) ran.push_back(r.code);
        EXPECT_EQ(ran, codes) << (built ? "lists built" : "no lists");
    }
    GR_Texture_FreeAll();  // the application surface the frame made
    // The state is reset once its texture is freed, so it does not carry over into the next test,
    // and the device is closed last.
    AppSurface_ResetState();
    RecordingDevice_Close();
}

TEST_F(FrameTest, PreDrawClearsOnlyBeforeTheFirstHandler) {
    auto* device = new GRDeviceRecording();
    device->Create(GRPresentParams{});
    g_pGRDevice = device;
    g_GRDisplay.sceneDepth = 1;  // clears land only inside a scene
    // Emptying the journal makes the counts below cover only what the draw event calls record.
    device->ClearJournal();
    EXPECT_FALSE(GR_PerformPreDrawEvent(room_, kDrawEventPre, true)) << "no handler, no clear";
    EXPECT_TRUE(device->Lines("Clear").empty());
    // Two instances handle the event, yet one clear is expected: a clear per handler would wipe
    // what the first one drew.
    Add(0, {{EVENT_DRAW, kDrawEventPre, kPostCode}});
    Add(1, {{EVENT_DRAW, kDrawEventPre, kPostCode}});
    EXPECT_TRUE(GR_PerformPreDrawEvent(room_, kDrawEventPre, true));
    EXPECT_EQ(device->Lines("Clear").size(), 1u);
    EXPECT_EQ(RunsOf(kPostCode).size(), 2u);
    g_GRDisplay.sceneDepth = 0;
    // The test owns the device, so the global pointer is emptied before the delete and never
    // points at freed memory.
    g_pGRDevice = nullptr;
    delete device;
}

TEST_F(FrameTest, ViewsFollowTheFirstLivingInstanceOfAnObjectOrAnInstanceById) {
    // The room is large enough that each expected view rectangle lies wholly inside it.
    room_->m_Width = 2000;
    room_->m_Height = 2000;
    room_->m_ViewsEnabled = 1;
    for (int32_t i : {0, 1}) {
        RoomView* v = room_->m_pViews[i];
        v->visible = 1;
        v->xview = v->yview = 0;
        v->wview = v->wport = 200;
        v->hview = v->hport = 100;
        v->hborder = 100;  // centred
        v->vborder = 50;
    }
    CObject* o = AddObject();
    CInstance* first = room_->AddInstance(300.7f, 400.2f, o->m_Index);
    CInstance* second = room_->AddInstance(900, 800, o->m_Index);
    // Ids from 100000 up name instances, as the room editor numbers them.
    Instance_RemoveFromIdHash(second);
    // The hash finds instances by id, so the instance is taken out under its old id and put back
    // under the new one. Changing the id in place would leave it filed under the old one.
    second->id = 100500;
    Instance_AddToIdHash(second);
    // The same field takes an object index here and an instance id on the next line.
    room_->m_pViews[0]->object = o->m_Index;
    room_->m_pViews[1]->object = second->id;
    first->m_Marked = true;  // destroyed: the object's next instance is followed
    GR_Views_FollowAndMap(room_);
    // The second instance at (900, 800) is followed: 900 - 100 = 800 and 800 - 50 = 750.
    EXPECT_FLOAT_EQ(room_->m_pViews[0]->xview, 800.0f);
    EXPECT_FLOAT_EQ(room_->m_pViews[0]->yview, 750.0f);
    first->m_Marked = false;
    GR_Views_FollowAndMap(room_);
    EXPECT_FLOAT_EQ(room_->m_pViews[0]->xview, 200.0f) << "floor(300.7) - 100";
    EXPECT_FLOAT_EQ(room_->m_pViews[0]->yview, 350.0f);
    EXPECT_FLOAT_EQ(room_->m_pViews[1]->xview, 800.0f);
    // A followed instance that is deactivated leaves its view where it is.
    second->m_Deactivated = true;
    // If it were still followed, the view would move to 1500 - 100 = 1400.
    second->x = 1500;
    GR_Views_FollowAndMap(room_);
    EXPECT_FLOAT_EQ(room_->m_pViews[1]->xview, 800.0f);
    // Both views still count as active, although the instance followed by the second is
    // deactivated.
    EXPECT_EQ(GR_ViewMap_ActiveCount(), 2);
}

}  // namespace
