// Timelines: the TMLN reader, the table, moments and running a moment.

#include "../Object/WorldFixture.h"

namespace {

// Load builds a container from timeline records and feeds its TMLN body to the reader, after which
// a test looks timelines up by index or name and checks their moments. Tests that need no chunk
// build a CTimeLine directly or add timelines to the table.
class TimeLineTest : public WorldTest {
protected:
    // Timeline records: name and moments {time, code index}; an empty name leaves the index empty.
    bool Load(const std::vector<TimeLineDesc>& lines) {
        // Kept in the member, not a local, so the bytes the reader was given outlive this call and
        // a test can copy them later.
        container_ = TimeLineContainer(lines);
        return TimeLine_LoadChunk(container_.All(), container_.Body("TMLN"));
    }

    static std::vector<int32_t> Times(const CTimeLine* line) {
        std::vector<int32_t> times;
        for (int32_t i = 0; i < line->GetMomentCount(); ++i) times.push_back(line->GetMomentTime(i));
        return times;
    }
    Container container_;
};

TEST_F(TimeLineTest, TheChunkFillsTheTable) {
    ASSERT_TRUE(Load({{"tlIntro", {{0, 1}, {30, 2}, {90, 3}}}, {"", {}}, {"tlEmpty", {}}}));
    EXPECT_EQ(TimeLine_Count(), 3);
    // The record with the empty name still takes up index 1, so the count is 3 although no
    // timeline exists there.
    EXPECT_FALSE(TimeLine_Exists(1));
    TimeLine_InstallServices();
    EXPECT_STREQ(TimeLine_GetName(0), "tlIntro");
    EXPECT_STREQ(TimeLine_GetName(1), "<undefined>");
    EXPECT_EQ(TimeLine_Find("tlEmpty"), 2);
    // Names are matched with case, so "tlintro" does not find "tlIntro".
    EXPECT_EQ(TimeLine_Find("tlintro"), -1);
    const CTimeLine* intro = TimeLine_Get(0);
    EXPECT_EQ(Times(intro), (std::vector<int32_t>{0, 30, 90}));
    // A moment is handed out as a value that TimeLineMoment_Event turns into its event. Index 1 is
    // the record's {30, 2}, hence code index 2 below.
    const CEvent* e = TimeLineMoment_Event(intro->GetMomentEvent(1));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->m_pCode->m_Index, 2);
    // Three moments fill indices 0 to 2, so 3 is past the end. Its time reads 0, which is also the
    // time of a real moment here, so only the empty mark tells the two apart.
    EXPECT_EQ(intro->GetMomentEvent(3), kTimeLineMomentEmpty);
    EXPECT_EQ(intro->GetMomentTime(3), 0);
    EXPECT_EQ(TimeLine_Get(2)->GetMomentCount(), 0);
    EXPECT_TRUE(TimeLine_Prepare());
}

TEST_F(TimeLineTest, ARecordOutsideTheContainerIsRefused) {
    ASSERT_TRUE(Load({{"tl", {{0, 1}}}}));
    Container c = container_;
    // The chunk's data starts with the record count, so the word at 4 is the offset of the first
    // record.
    const uint32_t record = c.I32At(c.chunks.at("TMLN") + 4);
    const uint32_t many = 0x0FFFFFFFu;
    // Claims far more moments than the container has bytes for. The damage goes into the copy,
    // leaving the container that was loaded first as it was.
    std::memcpy(&c.bytes[record + 4], &many, 4);
    EXPECT_FALSE(TimeLine_LoadChunk(c.All(), c.Body("TMLN")));
}

TEST_F(TimeLineTest, ScriptMomentsKeepTimesAscendingAndUnique) {
    CTimeLine line;
    // Added as 10, 0, 20, so one moment has to go in front of an existing one and another at the
    // end.
    line.AddMomentScript(10, 1);
    line.AddMomentScript(0, 2);
    line.AddMomentScript(20, 3);
    EXPECT_EQ(Times(&line), (std::vector<int32_t>{0, 10, 20}));
    line.AddMomentScript(10, 9);
    EXPECT_EQ(TimeLineMoment_Script(line.GetMomentEvent(1)), 1) << "an existing time changes nothing";
    // timeline_moment_add_script: replace at an existing time.
    if (line.FindMoment(10) >= 0) line.SetMomentScript(10, 9);
    EXPECT_EQ(TimeLineMoment_Script(line.GetMomentEvent(1)), 9);
    EXPECT_TRUE(TimeLineMoment_IsScript(line.GetMomentEvent(1)));
    // Setting a script never adds a moment: 15 is not in the list, so the count stays 3.
    line.SetMomentScript(15, 4);
    EXPECT_EQ(line.GetMomentCount(), 3);

    // With times 0, 10 and 20, the first at or after 10.5 is 20, index 2. Past the last time the
    // result is the count, 3, not -1, so it can serve as a loop's end.
    EXPECT_EQ(line.FirstMomentAtOrAfter(10.5), 2);
    EXPECT_EQ(line.FirstMomentAtOrAfter(25), 3);
    EXPECT_EQ(line.FirstMomentAtOrAfter(-4), 0);
    // The mirror search gives -1 before the first time and the last index past the end; an exact
    // hit counts, so 10 gives index 1.
    EXPECT_EQ(line.LastMomentAtOrBefore(-1), -1);
    EXPECT_EQ(line.LastMomentAtOrBefore(10), 1);
    EXPECT_EQ(line.LastMomentAtOrBefore(99), 2);

    line.ClearMoment(10);
    EXPECT_EQ(Times(&line), (std::vector<int32_t>{0, 20}));
    line.ClearMoment(10);
    EXPECT_EQ(line.GetMomentCount(), 2);

    CTimeLine empty;
    EXPECT_EQ(empty.FirstMomentAtOrAfter(5), 0);
    EXPECT_EQ(empty.LastMomentAtOrBefore(5), -1);
    EXPECT_EQ(empty.FindMoment(0), -1);
}

TEST_F(TimeLineTest, EventMomentsReplacedOrClearedAreDestroyed) {
    ASSERT_TRUE(Load({{"tl", {{0, 1}, {5, 2}, {8, 3}}}}));
    CTimeLine* line = TimeLine_Get(0);
    // The loaded moments hold events, and each leaves in its own way: time 0 is overwritten by a
    // script, 5 is cleared singly and 8 goes with Clear. The checks see only times and counts, so
    // a leaked event would show up only under a memory checker.
    line->SetMomentScript(0, 4);
    line->ClearMoment(5);
    EXPECT_EQ(Times(line), (std::vector<int32_t>{0, 8}));
    line->Clear();
    EXPECT_EQ(line->GetMomentCount(), 0);
}

TEST_F(TimeLineTest, AddingAndDeletingTimelines) {
    EXPECT_EQ(TimeLine_Add(), 0);
    EXPECT_STREQ(TimeLine_NameOrNull(0), "__newtimeline0");
    EXPECT_EQ(TimeLine_Add(), 1);
    EXPECT_EQ(TimeLine_Add(), 2);
    EXPECT_FALSE(TimeLine_Delete(7));
    // Deleting index 0 moves 1 to 0 and 2 to 1 while the names stay with their timelines, so an
    // index held across a deletion means another timeline.
    EXPECT_TRUE(TimeLine_Delete(0));
    EXPECT_EQ(TimeLine_Count(), 2);
    EXPECT_STREQ(TimeLine_NameOrNull(0), "__newtimeline1") << "later timelines move down";
    EXPECT_EQ(TimeLine_Find("__newtimeline2"), 1);
}

TEST_F(TimeLineTest, RunningAMomentSetsTheContext) {
    ASSERT_TRUE(Load({{"tl", {{0, 1}, {45, 2}}}}));
    CTimeLine* line = TimeLine_Get(0);
    line->AddMomentScript(60, 0);
    CInstance* self = new CInstance(0, 0, 100001, 0, false);

    // The script table holds one script: code index kTestScriptEntry.
    ChunkBuilder b;
    b.Begin("SCPT").U32(1).Ref("s0").Label("s0").Ref("s0.name").U32(kTestScriptEntry).Text("s0.name", "scrMoment");
    b.End();
    Container scripts = FinishContainer(b, {"SCPT"});
    const ByteView body = scripts.Body("SCPT");
    ASSERT_TRUE(SCPT_Load(body.data, static_cast<int64_t>(body.size), scripts.bytes.data(),
                          static_cast<int64_t>(scripts.bytes.size())));
    ASSERT_TRUE(Script_Prepare());

    // A value unlike the timeline event type, so the last check can tell a restored context from
    // one left behind.
    g_CurrentEventType = 3;
    // The last argument is the moment's index, not its time: 1 is the event at 45 and 2 the script
    // at 60. The event number the code sees is the time.
    Event_PerformTimelineMoment(self, self, 0, 1);
    Event_PerformTimelineMoment(self, self, 0, 2);
    ASSERT_EQ(CodeRuns().size(), 2u);
    EXPECT_EQ(CodeRuns()[0].code, 2);
    EXPECT_EQ(CodeRuns()[0].eventType, kEventTypeTimelineMoment);
    EXPECT_EQ(CodeRuns()[0].eventNumber, 45);
    EXPECT_EQ(CodeRuns()[0].eventObject, 0);
    EXPECT_EQ(CodeRuns()[1].code, kTestScriptEntry) << "a script moment runs its script";
    EXPECT_EQ(CodeRuns()[1].eventNumber, 60);
    EXPECT_EQ(g_CurrentEventType, 3) << "the context is restored";

    CodeRuns().clear();
    Event_PerformTimelineMoment(self, self, 5, 0);  // no timeline
    Event_PerformTimelineMoment(self, self, 0, 9);  // no moment
    // Timeline 0 and moment 0 both exist, so only the pending room change can keep this last call
    // from running code.
    g_RoomChangeCode = 2;
    Event_PerformTimelineMoment(self, self, 0, 0);  // a room change is pending
    EXPECT_TRUE(CodeRuns().empty());
    delete self;
}

}  // namespace
