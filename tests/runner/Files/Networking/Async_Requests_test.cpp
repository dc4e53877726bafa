// The asynchronous request list: posted maps and request records become
// asynchronous events in the step's asynchronous phase, with async_load set
// to their result map; worker threads hand raw headers over as text.

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "../Run/StepDriver.h"
#include "../Support/DsMapEntryText.h"
#include "Files/Buffer/Buffer_Table.h"
#include "Files/Extension/Vexa_Functions.h"
#include "Files/Networking/Async_Requests.h"
#include "Files/Support/Support_DsMap.h"
#include "Files/Support/Support_DsTables.h"
#include "Files/Variable/Variable_RunState.h"
#include "Linux/PlayforgeM.h"

namespace {

// What a handler saw of async_load: the map id and the named entries as text.
struct Seen {
    // The code number from the matching event's row, so a test can tell which handler ran.
    int32_t code;
    // Only the number stays useful: the map itself is destroyed once its event has run, so looking
    // it up later gives null.
    int32_t map;
    std::vector<std::string> entries;  // "key=value" for each asked key
};

// Drives the delivery function Platform_HandleAsync through the steps of StepTest. A test puts
// records in the list, calls DoAStep and then reads what seen() collected.
class AsyncTest : public StepTest {
protected:
    void SetUp() override {
        // The map and buffer tables grow once and live for the run: grow them before counting blocks.
        DsTable_Destroy(&g_DsMaps, DsMap_CreateFromPairs(0));
        Buffer_Delete(Buffer_Create(16, 1, 1));
        StepTest::SetUp();
        // Empties the list and puts the id counter back to 0, so records left by an earlier test
        // cannot be delivered in this one.
        Async_ResetForTests();
        g_StepServices.asyncDeliver = Platform_HandleAsync;
        seen().clear();
    }
    void TearDown() override {
        Async_ResetForTests();
        // A producer set by one test would otherwise be called again in the steps of the next.
        Platform_SetAsyncProducerPoll(nullptr);
        StepTest::TearDown();
    }
    static std::vector<Seen>& seen() {
        // Outlives the fixture object of a single test, which is why SetUp has to clear it.
        static std::vector<Seen> s;
        return s;
    }
    // Handlers with these codes record async_load and the keys.
    static void Record(std::vector<const char*> keys) {
        // Static so that the handler can read the keys without capturing them. A second call to
        // Record replaces the keys and the handler together.
        static std::vector<const char*> s_keys;
        s_keys = std::move(keys);
        OnCodeRun() = [](int32_t code, CInstance*, CInstance*) {
            Seen s{code, g_RunState.asyncLoad, {}};
            for (const char* k : s_keys) s.entries.push_back(EntryText(DsMap_Get(g_RunState.asyncLoad), k));
            seen().push_back(s);
        };
    }
    // Each event is given as its type, its subtype and the code number its handler is seen under.
    // The code runs of the start and the first step are cleared, so the test begins with an empty
    // record.
    void StartOneInstanceRoom(std::vector<EventDesc> events) {
        AddObject(-1, events);
        LoadRooms({Room({InstanceRec{.id = 100001}})});
        StartGame();
        Steps(1);
        CodeRuns().clear();
    }
};

// A pair is passed as a key, a number and a text; a null text makes the entry a number.
int32_t MapWith(const char* key, double value) { return DsMap_CreateFromPairs(1, key, value, nullptr); }

TEST_F(AsyncTest, TheRunnerWiresTheAsynchronousPhaseAndThePerStepTick) {
    // Without this reset the first check below would already hold through the assignment in SetUp.
    StepServices_Reset();
    Runner_InstallModuleServices();
    EXPECT_EQ(g_StepServices.asyncDeliver, &Platform_HandleAsync);
    EXPECT_EQ(g_StepServices.afterInputUpdate, &PlatformFunctions_Tick);
    RunServices_Reset();
}

// The audio groups' loader posts {"type": "audiogroup_load", "group_id": n} as event 72.
int32_t AudioGroupLoaded(double group) {
    // The 0.0 beside "audiogroup_load" is a filler: where a text is given, the entry reads back as
    // that text.
    return DsMap_CreateFromPairs(2, "type", 0.0, "audiogroup_load", "group_id", group, nullptr);
}

TEST_F(AsyncTest, PostedMapsArriveInPostingOrderEachAsItsOwnAsyncLoadAndAreDestroyedAfter) {
    StartOneInstanceRoom({{EVENT_OTHER, ASYNC_EVENT_SAVE_LOAD, 1}, {EVENT_OTHER, ASYNC_EVENT_AUDIO_PLAYBACK, 2}});
    Record({"type", "group_id", "queue_id"});
    const int32_t first = AudioGroupLoaded(1);
    const int32_t second = MapWith("queue_id", 200000);
    // Shares its event with the first map but is posted after the second, so the codes 1, 2, 1
    // prove posting order. Grouping by event would give 1, 1, 2.
    const int32_t third = AudioGroupLoaded(2);
    Async_PostMapEvent(first, ASYNC_EVENT_SAVE_LOAD);
    Async_PostMapEvent(second, ASYNC_EVENT_AUDIO_PLAYBACK);
    Async_PostMapEvent(third, ASYNC_EVENT_SAVE_LOAD);
    EXPECT_TRUE(seen().empty()) << "posting runs nothing by itself";

    DoAStep();
    ASSERT_EQ(seen().size(), 3u);
    EXPECT_EQ(seen()[0].code, 1);
    EXPECT_EQ(seen()[0].map, first);
    EXPECT_EQ(seen()[0].entries, (std::vector<std::string>{"type=audiogroup_load", "group_id=1", "queue_id=<none>"}));
    EXPECT_EQ(seen()[1].code, 2);
    EXPECT_EQ(seen()[1].map, second);
    EXPECT_EQ(seen()[1].entries[2], "queue_id=200000");
    EXPECT_EQ(seen()[2].code, 1);
    EXPECT_EQ(seen()[2].entries[1], "group_id=2");
    EXPECT_EQ(g_RunState.asyncLoad, -1) << "async_load is -1 outside the events";
    for (int32_t id : {first, second, third}) EXPECT_EQ(DsMap_Get(id), nullptr) << "map " << id << " destroyed";
    EXPECT_EQ(Async_GetHead(), nullptr);

    seen().clear();
    DoAStep();
    EXPECT_TRUE(seen().empty()) << "each result is delivered once";
}

TEST_F(AsyncTest, APostedBufferIsDeletedWithItsMap) {
    StartOneInstanceRoom({{EVENT_OTHER, ASYNC_EVENT_AUDIO_RECORDING, 1}});
    const int32_t buffer = Buffer_Create(16, 1, 1);
    ASSERT_NE(Buffer_Get(buffer), nullptr);
    // The buffer's index goes in twice: as a map entry for handlers to read, and as the argument
    // that ties the buffer's life to the record.
    Async_PostMapEventWithBuffer(MapWith("buffer_id", buffer), buffer, ASYNC_EVENT_AUDIO_RECORDING);
    DoAStep();
    // The handler must have run once, so that the missing buffer is the result of a delivery and
    // not of a dropped record.
    EXPECT_EQ(Count(1), 1);
    EXPECT_EQ(Buffer_Get(buffer), nullptr);
}

// A request record of the kind the HTTP client makes: its completion builds the result map.
int32_t s_cleanups = 0;
// Hands the new map back through resultMap and returns the event subtype to run with it. The
// delivery destroys the map afterwards, so the completion must not keep its id.
int32_t HttpLikeCompletion(HTTP_REQ_CONTEXT* record, void*, int32_t* resultMap) {
    *resultMap = DsMap_CreateFromPairs(3, "id", static_cast<double>(record->m_id), nullptr, "status", 0.0, nullptr,
                                       "response_headers", static_cast<double>(record->m_headerMap), nullptr);
    // The header map is already there when the completion runs.
    CDS_Map* headers = DsMap_Get(record->m_headerMap);
    // Without a header map the result simply lacks content_type.
    if (headers != nullptr) {
        const std::string entry = EntryText(headers, "Content-Type");
        // EntryText gives "key=value", so for "Content-Type=text/plain" the cut after the first
        // '=' leaves "text/plain".
        DsMap_Get(*resultMap)->AddStringKey("content_type", 0.0, entry.substr(entry.find('=') + 1).c_str());
    }
    return ASYNC_EVENT_HTTP;
}
void CountCleanup(HTTP_REQ_CONTEXT*) { ++s_cleanups; }

TEST_F(AsyncTest, ATransferReportsProgressEveryStepThenItsResultOnce) {
    StartOneInstanceRoom({{EVENT_OTHER, ASYNC_EVENT_HTTP, 1}});
    Record({"id", "status", "url", "contentLength", "sizeDownloaded", "content_type"});
    s_cleanups = 0;
    const int32_t id = Async_PeekNextId();
    // The record links itself into the list when constructed and the delivery deletes it, so the
    // test must not. The final false puts it at the head.
    auto* record = new HTTP_REQ_CONTEXT("http://localhost/x", 64, HttpLikeCompletion, CountCleanup, nullptr, false);
    EXPECT_EQ(record->m_id, id) << "the id a built-in returns before constructing";
    EXPECT_EQ(record->m_pBuffer[0], 0xFF);

    DoAStep();
    EXPECT_TRUE(seen().empty()) << "a created record reports nothing";

    // A worker fills the record: state 3, then data, then raw headers as text.
    std::thread worker([record] {
        // These fields are written on another thread, but the join comes before the next step, so
        // the main thread reads them only after the last write.
        record->m_state = HTTP_STATE_TRANSFERRING;
        record->m_contentLength = 100;
        record->m_received = 40;
        record->SetPendingHeaders("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n\r\n");
    });
    worker.join();
    DoAStep();
    DoAStep();
    ASSERT_EQ(seen().size(), 2u) << "progress once per step";
    // The progress map is built without HttpLikeCompletion, so content_type is missing although
    // the headers have already arrived as text.
    EXPECT_EQ(seen()[0].entries, (std::vector<std::string>{"id=" + std::to_string(id), "status=1",
                                                            "url=http://localhost/x", "contentLength=100",
                                                            "sizeDownloaded=40", "content_type=<none>"}));
    EXPECT_EQ(record->m_headerMap, -1) << "no worker-made map: headers wait as text for the main thread";

    // The main thread marks it complete once the worker has ended.
    seen().clear();
    // The next step delivers and deletes the record, so the pointer must not be used after it.
    record->m_state = HTTP_STATE_COMPLETE;
    DoAStep();
    ASSERT_EQ(seen().size(), 1u);
    // Positions follow the key list given to Record: 1 is status and 5 is content_type.
    EXPECT_EQ(seen()[0].entries[1], "status=0");
    EXPECT_EQ(seen()[0].entries[5], "content_type=text/plain");
    EXPECT_EQ(s_cleanups, 1);
    EXPECT_EQ(Async_GetHead(), nullptr) << "delivered records are deleted";
}

// A worker fills its record while the main thread runs steps: the steps read
// only the record's own counters (the thread checker's run of this test
// finds no race), and the header map is made by the main thread at delivery.
TEST_F(AsyncTest, AWorkerFillsItsRecordWhileStepsRunAndTheMainThreadDeliversAfterJoining) {
    StartOneInstanceRoom({{EVENT_OTHER, ASYNC_EVENT_HTTP, 1}});
    Record({"sizeDownloaded", "content_type"});
    auto* record = new HTTP_REQ_CONTEXT("http://localhost/y", 0, HttpLikeCompletion, nullptr, nullptr, false);
    // Atomic because the main thread reads it while the worker runs. The worker sets it last,
    // after the headers.
    std::atomic<bool> done{false};
    std::thread worker([record, &done] {
        record->m_contentLength = 1000;
        record->m_state = HTTP_STATE_TRANSFERRING;
        for (int32_t i = 1; i <= 1000; ++i) record->m_received = i;
        record->SetPendingHeaders("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\n");
        done = true;
    });
    // Steps go on until the worker is done or 100000 have run. How many progress events that gives
    // depends on thread timing, so their contents are checked and not their number.
    for (int32_t steps = 0; steps < 100000 && !done; ++steps) DoAStep();
    worker.join();
    for (const Seen& s : seen()) EXPECT_EQ(s.entries[1], "content_type=<none>") << "no result before completion";
    seen().clear();
    // The state may become complete only after the join: the delivery deletes the record, and a
    // worker still running would write to freed memory.
    record->m_state = HTTP_STATE_COMPLETE;
    DoAStep();
    ASSERT_EQ(seen().size(), 1u);
    EXPECT_EQ(seen()[0].entries[1], "content_type=image/png");
}

// Makes a map as other completions do but returns 59, one below the lowest number that runs an
// event.
int32_t NoEvent(HTTP_REQ_CONTEXT*, void*, int32_t* resultMap) {
    *resultMap = DsMap_CreateFromPairs(0);
    return 59;
}

TEST_F(AsyncTest, ACompletionBelowSixtyRunsNoEventButIsCleanedUpAndItsMapDestroyed) {
    StartOneInstanceRoom({{EVENT_OTHER, ASYNC_EVENT_HTTP, 1}});
    s_cleanups = 0;
    auto* record = new HTTP_REQ_CONTEXT(nullptr, 0, NoEvent, CountCleanup, nullptr, false);
    record->m_state = HTTP_STATE_COMPLETE;
    // Counts the non-null entries of the table. This has to happen before the step, because the
    // completion makes its map during it.
    const int32_t mapsBefore = [] {
        int32_t n = 0, length = 0;
        CDS_Map** maps = DsMap_GetTable(&length);
        for (int32_t i = 0; i < length; ++i) n += maps[i] != nullptr;
        return n;
    }();
    DoAStep();
    EXPECT_EQ(Count(1), 0);
    EXPECT_EQ(s_cleanups, 1);
    int32_t length = 0, live = 0;
    // The table is fetched again because its pointer and length may have changed while the step
    // made a map.
    CDS_Map** maps = DsMap_GetTable(&length);
    for (int32_t i = 0; i < length; ++i) live += maps[i] != nullptr;
    EXPECT_EQ(live, mapsBefore) << "the completion's map does not outlive the delivery";
}

int32_t s_polls = 0;
TEST_F(AsyncTest, AnInactiveRecordIsNeitherPolledNorDeliveredAndStays) {
    StartOneInstanceRoom({{EVENT_OTHER, ASYNC_EVENT_SAVE_LOAD, 1}});
    s_polls = 0;
    Async_PostMapEvent(MapWith("n", 1), ASYNC_EVENT_SAVE_LOAD);
    // SetUp emptied the list, so its head is the record just posted.
    HTTP_REQ_CONTEXT* record = Async_GetHead();
    record->m_active = false;
    record->m_poll = [](HTTP_REQ_CONTEXT*) { ++s_polls; };
    DoAStep();
    EXPECT_EQ(Count(1), 0);
    EXPECT_EQ(s_polls, 0);
    EXPECT_EQ(Async_GetHead(), record);
    // The record and its map waited in the list, so switching it on is enough to have it delivered
    // by the next step.
    record->m_active = true;
    DoAStep();
    EXPECT_EQ(s_polls, 1) << "the poll runs before the state is looked at";
    EXPECT_EQ(Count(1), 1);
}

TEST_F(AsyncTest, ProducersArePolledBeforeTheListAndMayCompleteInTheSamePhase) {
    StartOneInstanceRoom({{EVENT_OTHER, ASYNC_EVENT_DIALOG, 1}});
    // Static so that the poll callback can reach the record without capturing anything.
    static HTTP_REQ_CONTEXT* s_pending = nullptr;
    s_pending = new HTTP_REQ_CONTEXT(nullptr, 0, NoEvent, nullptr, nullptr, false);
    // Replaces the NoEvent given to the constructor. It returns a real event and sets the map to
    // -1, so the handler runs without a result map.
    s_pending->m_completion = [](HTTP_REQ_CONTEXT*, void*, int32_t* map) {
        *map = -1;
        return static_cast<int32_t>(ASYNC_EVENT_DIALOG);
    };
    Platform_SetAsyncProducerPoll([] {
        // If the list were walked before the producers are polled, this record would be delivered
        // one step later and the count below would be 0.
        if (s_pending != nullptr) s_pending->m_state = HTTP_STATE_COMPLETE;
        // Forgotten at once, because the delivery deletes the record and a later step would call
        // the poll again.
        s_pending = nullptr;
    });
    DoAStep();
    EXPECT_EQ(Count(1), 1);
}

// b goes in front of a and c goes behind it, which gives b, a, c. The ids keep the order of
// construction instead: 0 for a, 1 for b, 2 for c.
TEST(AsyncList, RecordsLinkAtTheHeadOrTheTailAndIdsFollowTheCounter) {
    Async_ResetForTests();
    auto* a = new HTTP_REQ_CONTEXT(nullptr, 0, nullptr, nullptr, nullptr, true);  // empty list: becomes the head
    EXPECT_EQ(Async_GetHead(), a);
    auto* b = new HTTP_REQ_CONTEXT(nullptr, 0, nullptr, nullptr, nullptr, false);
    auto* c = new HTTP_REQ_CONTEXT(nullptr, 0, nullptr, nullptr, nullptr, true);
    EXPECT_EQ(Async_GetHead(), b);
    EXPECT_EQ(b->m_pNext, a);
    EXPECT_EQ(a->m_pNext, c);
    EXPECT_EQ(a->m_id, 0);
    EXPECT_EQ(b->m_id, 1);
    EXPECT_EQ(c->m_id, 2);
    EXPECT_EQ(Async_FindRequest(2), c);
    EXPECT_EQ(Async_FindRequest(7), nullptr);
    // Unlinking from the middle joins b to c but leaves a allocated, so the test deletes it
    // itself.
    Async_Unlink(a);
    EXPECT_EQ(b->m_pNext, c);
    delete a;
    Async_ResetForTests();
}

TEST(AsyncList, HeaderParsingKeepsTheFirstOfARepeatedNameAndSkipsLinesWithoutColonSpace) {
    Async_ResetForTests();
    auto* record = new HTTP_REQ_CONTEXT(nullptr, 0, nullptr, nullptr, nullptr, false);
    char raw[] = "HTTP/1.1 200 OK\r\nA: 1\r\nA: 2\r\nB:x\r\nLocation: http://h/p\r\n\r\n";
    record->ParseResponseHeaders(raw);
    CDS_Map* map = DsMap_Get(record->m_headerMap);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->GetCount(), 2);
    EXPECT_EQ(EntryText(map, "A"), "A=1");
    EXPECT_EQ(EntryText(map, "B"), "B=<none>");
    EXPECT_EQ(EntryText(map, "Location"), "Location=http://h/p") << "everything after the first \": \"";
    // Copied out first, because the reset deletes the record that holds it.
    const int32_t id = record->m_headerMap;
    Async_ResetForTests();
    EXPECT_EQ(DsMap_Get(id), nullptr) << "the header map dies with its record";
}

}  // namespace
