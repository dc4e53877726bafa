// The achievement and score post cache: its file, the queue's limit, damaged
// files, the state machine behind the service flag, and the achievement and
// cloud built-ins as scripts reach them through the registry.

#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "../Code/ErrorCapture.h"
#include "../IO/SaveAreaFixture.h"
#include "../Support/DsMapEntryText.h"
#include "ConsoleLines.h"
#include "Files/Code/Code_Function.h"
#include "Files/Extension/Vexa_Achievements.h"
#include "Files/Extension/Vexa_Functions.h"
#include "Files/IO/Linux/LoadSave.h"
#include "Files/Networking/Async_Requests.h"
#include "Files/Support/Support_DsMap.h"
#include "Files/Support/Support_DsTables.h"

namespace {

using Bytes = std::vector<uint8_t>;

// One record as the file spells it, written out by hand.
Bytes Record(int32_t kind, const std::string& name, float value) {
    // A record is the kind in 4 bytes, the name with a zero terminator, then the float's bits in 4
    // bytes. Both numbers go out lowest byte first by shifting, so the expected bytes don't depend
    // on the host's byte order.
    Bytes b;
    for (int s = 0; s < 32; s += 8) b.push_back(static_cast<uint8_t>(static_cast<uint32_t>(kind) >> s));
    b.insert(b.end(), name.begin(), name.end());
    b.push_back(0);
    uint32_t bits = 0;
    // Copies the float's bit pattern; a cast would convert the value, turning 2.5 into 2.
    std::memcpy(&bits, &value, sizeof bits);
    for (int s = 0; s < 32; s += 8) b.push_back(static_cast<uint8_t>(bits >> s));
    return b;
}

Bytes Join(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

// Turns a queue into one line, such as "3:b=2.000000 2:c=3.000000 ", so that order and content can
// be compared in one check and a failure prints readably.
std::string Describe(const std::vector<AchievementPostRecord>& queue) {
    std::string s;
    for (const AchievementPostRecord& p : queue)
        s += std::to_string(p.kind) + ":" + p.name + "=" + std::to_string(p.value) + " ";
    return s;
}

class AchievementCacheTest : public SaveAreaTest {
protected:
    // The base has to run first, because it provides the save directory the path is built from.
    // The shutdown then drops whatever cache state an earlier test in the same process left.
    void SetUp() override {
        SaveAreaTest::SetUp();
        m_file = save + "/" + kAchievementCacheFile;
        AchievementCache_Shutdown();
    }
    // The cache is shut down while the save area still stands, since a shutdown may write the
    // queue to its file.
    void TearDown() override {
        AchievementCache_Shutdown();
        SaveAreaTest::TearDown();
    }

    // The ASSERT leaves only this helper when it fails, not the test that called it; the test is
    // marked failed but runs on.
    void WriteCacheFile(const Bytes& bytes) {
        ASSERT_TRUE(LoadSave_WriteFile(kAchievementCacheFile, bytes.data(), bytes.size()));
    }
    // Reads the file by its path on disk instead of through the cache, so the checks see what was
    // really written.
    Bytes CacheFile() const {
        const std::string text = ReadText(m_file);
        return Bytes(text.begin(), text.end());
    }
    bool CacheFileExists() const { return Exists(m_file); }

    std::string m_file;
};

TEST_F(AchievementCacheTest, TheTwoRecordFileIs21BytesAndLoadsBothInOrder) {
    const Bytes file = Join({Record(1, "a", 1.0f), Record(2, "bb", 5.0f)});
    // The first record takes 4 + 2 + 4 = 10 bytes and the second 4 + 3 + 4 = 11. This pins the
    // hand-written layout before the cache is asked to agree with it.
    ASSERT_EQ(file.size(), 21u);
    WriteCacheFile(file);
    AchievementCache_Init();
    const std::vector<AchievementPostRecord> queue = AchievementCache_Queue();
    ASSERT_EQ(queue.size(), 2u) << Describe(queue);
    EXPECT_EQ(queue[0].kind, 1);
    EXPECT_EQ(queue[0].name, "a");
    EXPECT_EQ(queue[0].value, 1.0f);
    EXPECT_EQ(queue[1].kind, 2);
    EXPECT_EQ(queue[1].name, "bb");
    EXPECT_EQ(queue[1].value, 5.0f);
    EXPECT_EQ(AchievementCache_Encode(queue), file) << "the save writes the same layout";
    EXPECT_EQ(CacheFile(), file) << "the load writes back what it read";
}

// Loading writes the file once for the whole load, not once per record.
TEST_F(AchievementCacheTest, ThreeThousandRecordsQueue2049AndTheFileIsWrittenOnce) {
    // Names carry their index and kinds alternate between 1 and 2, so it is visible which records
    // survive the limit.
    Bytes file;
    for (int32_t i = 0; i < 3000; ++i) {
        const Bytes r = Record(1 + i % 2, "post" + std::to_string(i), static_cast<float>(i));
        file.insert(file.end(), r.begin(), r.end());
    }
    WriteCacheFile(file);

    // The watch is set up after the test's own write, which therefore isn't counted. Without
    // IN_NONBLOCK the read loop below would hang once the events run out; with it, read returns -1
    // and the loop ends.
    const int watcher = inotify_init1(IN_NONBLOCK);
    ASSERT_GE(watcher, 0);
    // The directory is watched, not the file, because only then do events carry a file name and
    // report a file renamed into place.
    ASSERT_GE(inotify_add_watch(watcher, save.c_str(), IN_MOVED_TO | IN_CLOSE_WRITE), 0);
    AchievementCache_Init();
    int32_t writes = 0;
    // One read can return many events back to back. The buffer is aligned because its bytes are
    // then accessed as inotify_event structures.
    alignas(inotify_event) char events[64 * 1024];
    for (ssize_t n; (n = read(watcher, events, sizeof events)) > 0;) {
        for (char* at = events; at < events + n;) {
            const auto* e = reinterpret_cast<const inotify_event*>(at);
            // Only a rename onto the cache's name counts as a write. Close events and other names,
            // such as that of a temporary file, are passed over; an event without a name has len
            // 0.
            const bool moved = (e->mask & IN_MOVED_TO) != 0 && e->len > 0;
            if (moved && std::strcmp(e->name, kAchievementCacheFile) == 0) ++writes;
            // Events vary in length: the fixed structure is followed by len bytes of name, padding
            // included, so both must be skipped to reach the next one.
            at += sizeof(inotify_event) + e->len;
        }
    }
    close(watcher);

    const std::vector<AchievementPostRecord> queue = AchievementCache_Queue();
    // The first 2049 records, post0 to post2048, are kept in order and the last 951 are dropped.
    // This is an ASSERT because front and back need a queue that isn't empty.
    ASSERT_EQ(queue.size(), 2049u);
    EXPECT_EQ(queue.front().name, "post0");
    EXPECT_EQ(queue.back().name, "post2048");
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(CacheFile(), AchievementCache_Encode(queue)) << "the file keeps the queued records only";

    // The limit holds for single additions as well as for the load: the count stays at 2049.
    AchievementCache_Add(1, "one more", 1.0f);
    EXPECT_EQ(AchievementCache_Count(), 2049) << "a full queue takes no more";
}

TEST_F(AchievementCacheTest, ADamagedFileKeepsTheRecordsBeforeTheDamage) {
    const Bytes good = Record(1, "first", 2.5f);
    const Bytes nextKind{2, 0, 0, 0};
    // Each file is the good record followed by one that breaks at a different point: 2 of the
    // kind's 4 bytes, a name with no zero byte, a zero byte that is the last byte of the file, 2
    // of the value's 4 bytes, or nothing after the kind. The loader must stop there and keep what
    // it had already read.
    const struct {
        const char* what;
        Bytes file;
    } cases[] = {
        {"a cut kind", Join({good, Bytes{7, 0}})},
        {"a name without its terminator", Join({good, nextKind, Bytes{'a', 'b', 'c'}})},
        {"a name that runs to the end", Join({good, nextKind, Bytes{'a', 0}})},
        {"a cut value", Join({good, nextKind, Bytes{'a', 0, 1, 2}})},
        {"a kind alone", Join({good, nextKind})},
    };
    for (const auto& c : cases) {
        // The shutdown comes before the new file is written. The other way round, saving the
        // previous case's queue could overwrite the damaged file.
        AchievementCache_Shutdown();
        WriteCacheFile(c.file);
        AchievementCache_Init();
        const std::vector<AchievementPostRecord> queue = AchievementCache_Queue();
        ASSERT_EQ(queue.size(), 1u) << c.what << ": " << Describe(queue);
        EXPECT_EQ(queue[0].name, "first") << c.what;
        EXPECT_EQ(queue[0].value, 2.5f) << c.what;
    }
}

TEST_F(AchievementCacheTest, NoFileOrAnEmptyFileLoadsNothingAndWritesNothing) {
    AchievementCache_Init();
    EXPECT_EQ(AchievementCache_Count(), 0);
    EXPECT_FALSE(CacheFileExists());
    // A file of zero bytes must behave like no file: nothing is queued, and the load doesn't put
    // anything into it.
    WriteCacheFile({});
    AchievementCache_Shutdown();
    AchievementCache_Init();
    EXPECT_EQ(AchievementCache_Count(), 0);
    EXPECT_TRUE(CacheFile().empty());
}

TEST_F(AchievementCacheTest, WithoutTheServiceTheTickLeavesTheQueueAlone) {
    WriteCacheFile(Record(1, "a", 1.0f));
    AchievementCache_Init();
    // The service is never made available here, so the test relies on the flag being off after the
    // fixture's shutdown. A tick must then neither send the post nor leave the idle state.
    for (int i = 0; i < 5; ++i) AchievementCache_Tick();
    EXPECT_EQ(AchievementCache_GetState(), ACHIEVEMENT_CACHE_IDLE);
    EXPECT_EQ(AchievementCache_Count(), 1);
}

TEST_F(AchievementCacheTest, SuccessDropsThePostAndFailureMovesItToTheBackAfterTheWait) {
    // Three different known kinds, each with its own name and value, so a swap or a wrong removal
    // shows up in the description and in the file's bytes.
    WriteCacheFile(Join({Record(1, "a", 1.0f), Record(3, "b", 2.0f), Record(2, "c", 3.0f)}));
    AchievementCache_Init();
    AchievementCache_SetAvailable(true);

    // One tick takes the cache from idle to posting with the head of the queue. The post stays
    // queued until an answer comes, and further ticks change nothing.
    AchievementCache_Tick();
    EXPECT_EQ(AchievementCache_GetState(), ACHIEVEMENT_CACHE_POSTING);
    AchievementCache_Tick();
    EXPECT_EQ(AchievementCache_GetState(), ACHIEVEMENT_CACHE_POSTING) << "waits for the service's answer";
    // The answer is given between ticks, and the tick that follows is the one after which state,
    // queue and file are checked.
    AchievementCache_ServiceAnswered(true);
    AchievementCache_Tick();
    EXPECT_EQ(AchievementCache_GetState(), ACHIEVEMENT_CACHE_IDLE);
    EXPECT_EQ(Describe(AchievementCache_Queue()), Describe({{3, "b", 2.0f}, {2, "c", 3.0f}}));
    EXPECT_EQ(CacheFile(), Join({Record(3, "b", 2.0f), Record(2, "c", 3.0f)})) << "saved after the removal";

    AchievementCache_Tick();  // b goes out
    // A failed post isn't lost: b goes behind c, so one post that keeps failing can't block the
    // others. The file is rewritten in the new order.
    AchievementCache_ServiceAnswered(false);
    AchievementCache_Tick();
    EXPECT_EQ(AchievementCache_GetState(), ACHIEVEMENT_CACHE_WAITING);
    EXPECT_EQ(AchievementCache_WaitSteps(), kAchievementCacheWaitSteps);
    EXPECT_EQ(Describe(AchievementCache_Queue()), Describe({{2, "c", 3.0f}, {3, "b", 2.0f}}));
    EXPECT_EQ(CacheFile(), Join({Record(2, "c", 3.0f), Record(3, "b", 2.0f)}));

    // The wait takes one tick more than its length. With 600 steps, tick 600 brings the counter to
    // 0 but leaves the state waiting, tick 601 returns to idle, and tick 602 sends the next post,
    // c.
    for (int i = 0; i < kAchievementCacheWaitSteps; ++i) AchievementCache_Tick();
    EXPECT_EQ(AchievementCache_GetState(), ACHIEVEMENT_CACHE_WAITING) << "the counter reached 0 after 600 steps";
    EXPECT_EQ(AchievementCache_WaitSteps(), 0);
    AchievementCache_Tick();
    EXPECT_EQ(AchievementCache_GetState(), ACHIEVEMENT_CACHE_IDLE) << "and the step after returns to idle";
    AchievementCache_Tick();
    EXPECT_EQ(AchievementCache_GetState(), ACHIEVEMENT_CACHE_POSTING);
    EXPECT_EQ(AchievementCache_Queue().front().name, "c");
}

// An unknown kind is dropped at the head and waits; removing the last post leaves the file as it was.
TEST_F(AchievementCacheTest, AnUnknownKindIsDroppedAndTheEmptiedQueueLeavesTheFileAlone) {
    // The kind isn't checked while loading; the record is dropped when a tick tries to send it.
    // The wait that follows starts at its full length, as after a failed post.
    const Bytes file = Record(9, "odd", 1.0f);
    WriteCacheFile(file);
    AchievementCache_Init();
    AchievementCache_SetAvailable(true);
    AchievementCache_Tick();
    EXPECT_EQ(AchievementCache_Count(), 0);
    EXPECT_EQ(AchievementCache_GetState(), ACHIEVEMENT_CACHE_WAITING);
    EXPECT_EQ(AchievementCache_WaitSteps(), kAchievementCacheWaitSteps);
    EXPECT_EQ(CacheFile(), file);
}

TEST_F(AchievementCacheTest, AnAnswerWithNoPostInFlightChangesNothing) {
    WriteCacheFile(Record(1, "a", 1.0f));
    AchievementCache_Init();
    AchievementCache_SetAvailable(true);
    // The answer arrives while the cache is idle. Had it been remembered, the second tick below
    // would take it for the answer to the post sent by the first and drop that post, so the count
    // of 1 proves it was discarded.
    AchievementCache_ServiceAnswered(true);
    EXPECT_EQ(AchievementCache_GetState(), ACHIEVEMENT_CACHE_IDLE);
    AchievementCache_Tick();
    AchievementCache_Tick();
    EXPECT_EQ(AchievementCache_Count(), 1);
}

// --- the cloud result map ---

class CloudResultRecord : public HTTP_REQ_CONTEXT {
public:
    // The callback is the same function the test calls by hand below, and every other pointer is
    // null, as the test fills in buffer, counts and status itself.
    CloudResultRecord() : HTTP_REQ_CONTEXT(nullptr, 0, CloudResult_BuildEvent, nullptr, nullptr, false) {}
};

TEST(CloudResult, TheMapTakesItsTextsByStatus) {
    Async_ResetForTests();
    // The length is needed because a string built from the literal alone would stop at the zero
    // byte: 4 + 1 + 6 = 11. The second text has no terminator of its own, so its end has to come
    // from the count.
    const std::string data("desc\0result", 11);
    // A negative status makes the first text the error. Status 0 takes the first text as
    // description and the second as result, and status 2 takes the first as result. A text that
    // doesn't apply reads as 0, whereas a missing second text gives an empty result. A received
    // count of 500 must be cut to the 11 bytes the buffer holds.
    const struct {
        int32_t status;
        int32_t received;
        const char* errorString;
        const char* resultString;
        const char* description;
    } cases[] = {
        {-1, 11, "errorString=desc", "resultString=0", "description=0"},
        {0, 11, "errorString=0", "resultString=result", "description=desc"},
        {0, 4, "errorString=0", "resultString=", "description=desc"},  // no second text
        {2, 11, "errorString=0", "resultString=desc", "description=0"},
        {0, 500, "errorString=0", "resultString=result", "description=desc"},  // a count past the buffer
    };
    for (const auto& c : cases) {
        auto* record = new CloudResultRecord();
        // The buffer is allocated at exactly the data's size, so the texts aren't followed by a
        // spare zero byte that would hide a read past the end.
        record->m_pBuffer = static_cast<uint8_t*>(std::malloc(data.size()));
        std::memcpy(record->m_pBuffer, data.data(), data.size());
        record->m_bufferSize = static_cast<int32_t>(data.size());
        record->m_received = c.received;
        record->m_status = c.status;
        int32_t map = -1;
        EXPECT_EQ(CloudResult_BuildEvent(record, nullptr, &map), 67);
        CDS_Map* m = DsMap_Get(map);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(EntryText(m, "id"), "id=" + std::to_string(record->m_id));
        EXPECT_EQ(EntryText(m, "status"), "status=" + std::to_string(c.status));
        EXPECT_EQ(EntryText(m, "errorString"), c.errorString) << c.status;
        EXPECT_EQ(EntryText(m, "resultString"), c.resultString) << c.status;
        EXPECT_EQ(EntryText(m, "description"), c.description) << c.status;
        // The call creates a map and hands over its index, so the test destroys it; otherwise each
        // case would leave one in the table.
        DsTable_Destroy(&g_DsMaps, map);
        // The record is unlinked before its memory goes, so the request list can't keep a pointer
        // to it. The buffer pointer is cleared after the free so that the delete finds no stale
        // one.
        Async_Unlink(record);
        std::free(record->m_pBuffer);
        record->m_pBuffer = nullptr;
        delete record;
    }
    Async_ResetForTests();
}

// --- the built-ins, through the registry ---

class AchievementBuiltinsTest : public AchievementCacheTest {
protected:
    // The save area must be ready before the registration, because registering also loads the
    // cache file. The registry is emptied first so that the built-ins enter a fresh table.
    void SetUp() override {
        AchievementCacheTest::SetUp();
        Code_Function_Free();
        PlatformFunctions_Register();
        Async_ResetForTests();
    }
    void TearDown() override {
        Code_Function_Free();
        AchievementCacheTest::TearDown();
    }

    // Calls the built-in by name with the given arguments; the result as text ("undefined" when unset).
    static std::string Call(const char* name, std::vector<ScriptValue> args) {
        int32_t id = -1;
        EXPECT_TRUE(Code_Function_FindId(name, &id)) << name;
        // The EXPECT above doesn't stop the function, so this return keeps an unknown name from
        // indexing the table with -1.
        if (id < 0) return "missing";
        ScriptValue result = ScriptValue_Undefined();
        g_pBuiltinFunctions[id].handler(&result, nullptr, nullptr, static_cast<int32_t>(args.size()), args.data());
        for (ScriptValue& a : args) ScriptValue_Free(&a);
        // Reals come back in std::to_string form, so 0 reads "0.000000"; that is why the tests
        // build their expected values with std::to_string too.
        std::string text = result.Kind() == VALUE_REAL ? std::to_string(result.real) : "undefined";
        ScriptValue_Free(&result);
        return text;
    }
    // The string belongs to the returned value and is released by Call.
    static ScriptValue Text(const char* t) {
        ScriptValue v = ScriptValue_Undefined();
        ScriptValue_InitString(&v, t);
        return v;
    }
};

TEST_F(AchievementBuiltinsTest, ArgumentChecksReportAndQueueNothing) {
    // The table covers calls with too few, too many and wrongly typed arguments, plus two
    // well-formed ones that must report nothing. All of them answer 0, so the report is what
    // separates a good call from a bad one.
    const struct {
        const char* name;
        std::vector<ScriptValue> args;
        const char* report;  // null: none
    } cases[] = {
        {"achievement_post", {Text("a"), ScriptValue_Real(1)}, nullptr},
        {"achievement_post", {ScriptValue_Real(1), ScriptValue_Real(1)}, "Illegal argument type"},
        {"achievement_post", {Text("a"), Text("b")}, "Illegal argument type"},
        {"achievement_post", {Text("a"), ScriptValue_Real(1), ScriptValue_Real(1)}, "Illegal argument count"},
        {"Vexa_PostAchievement", {ScriptValue_Real(1), ScriptValue_Real(1)}, "Illegal argument type"},
        {"achievement_post_score", {Text("board")}, "Illegal argument count"},
        {"achievement_increment", {ScriptValue_Real(0), ScriptValue_Real(1)}, "Illegal argument type"},
        {"achievement_login", {ScriptValue_Real(0)}, "Illegal argument count"},
        {"achievement_logout", {}, nullptr},
        {"achievement_available", {ScriptValue_Real(0)}, "Illegal argument count"},
        {"cloud_string_save", {Text("data")}, "Illegal argument count"},
        {"cloud_file_save", {Text("f"), ScriptValue_Real(0)}, "Illegal argument type"},
    };
    for (const auto& c : cases) {
        // A new capture per case, so a report can't be credited to the next call.
        ErrorCapture errors;
        EXPECT_EQ(Call(c.name, c.args), std::to_string(0.0)) << c.name;
        if (c.report == nullptr) EXPECT_FALSE(errors.Reported()) << c.name << ": " << errors.Report();
        else EXPECT_TRUE(errors.Says(c.report)) << c.name << ": " << errors.Report();
    }
    // This includes the well-formed achievement_post: it is accepted without a report, yet adds
    // nothing to the queue and creates no file.
    EXPECT_EQ(AchievementCache_Count(), 0);
    EXPECT_FALSE(CacheFileExists());
}

TEST_F(AchievementBuiltinsTest, TheServiceFlagAnswersAvailability) {
    EXPECT_EQ(Call("achievement_available", {}), std::to_string(0.0)) << "registration marks the service unavailable";
    // Both spellings have to read the same flag.
    EXPECT_EQ(Call("Vexa_AchievementsAvailable", {}), std::to_string(0.0));
    AchievementCache_SetAvailable(true);
    EXPECT_EQ(Call("achievement_available", {}), std::to_string(1.0));
}

TEST_F(AchievementBuiltinsTest, TheEventCallIsLogged) {
    // The capture has to be in place before the call, since it is what records the console line.
    ScopedConsoleLines output(&OutputConsole);
    Call("achievement_event", {Text("won")});
    EXPECT_EQ(output.Count("Calling F_Vexa_AchievementEvent"), 1);
}

TEST_F(AchievementBuiltinsTest, CloudSavesAnswerTheNextRequestIdAndAMissingFileIsReported) {
    // Held as a double so that std::to_string gives the same form as Call returns for a real.
    const double next = Async_PeekNextId();
    EXPECT_EQ(Call("cloud_synchronise", {}), std::to_string(next));
    // The same id is expected a second time, because neither call takes a request id; each only
    // reports the one that comes next.
    EXPECT_EQ(Call("cloud_string_save", {Text("data"), Text("desc")}), std::to_string(next));
    EXPECT_EQ(Async_PeekNextId(), next) << "the counter is read, not advanced";

    // A file that can't be opened answers 0 instead of an id, and the failure goes to the trace.
    EXPECT_EQ(Call("cloud_file_save", {Text("nowhere.sav"), Text("desc")}), std::to_string(0.0));
    EXPECT_TRUE(trace.Has("ERROR!!! :: Failed to open file: nowhere.sav")) << trace.text;

    const char bytes[] = "saved";
    // The file is written through the same save-area routine, which lets the built-in find it by
    // its bare name. Once it exists, the answer is again the next id.
    ASSERT_TRUE(LoadSave_WriteFile("slot.sav", bytes, sizeof bytes));
    EXPECT_EQ(Call("cloud_file_save", {Text("slot.sav"), Text("desc")}), std::to_string(next));
}

TEST_F(AchievementBuiltinsTest, RegistrationLoadsTheFileAndShutdownSavesIt) {
    // The fixture has already registered the built-ins with no cache file present, so both are
    // undone first. The cache is shut down before the file is written, so that no save from it can
    // touch the new contents.
    Code_Function_Free();
    AchievementCache_Shutdown();
    const Bytes file = Join({Record(1, "a", 1.0f), Record(2, "bb", 5.0f)});
    WriteCacheFile(file);
    PlatformFunctions_Register();
    EXPECT_EQ(AchievementCache_Count(), 2);
    // With the file deleted, its reappearance with the same bytes can only come from the shutdown
    // that follows.
    std::remove(m_file.c_str());
    PlatformFunctions_Shutdown();
    EXPECT_EQ(CacheFile(), file) << "the queue is written at shutdown";
}

}  // namespace
