// The callbacks a library receives through RegisterCallbacks: a map it makes
// and posts becomes async_load in the next asynchronous phase and is then
// destroyed; a map index that names no map, or a call from a thread of the
// library's own, changes nothing.

#include <string>
#include <vector>

#include "../Run/StepDriver.h"
#include "../Support/DsMapEntryText.h"
#include "ExtensionLibrary.h"
#include "Files/Extension/Extension_Callbacks.h"
#include "Files/Extension/Vexa_Functions.h"
#include "Files/Networking/Async_Requests.h"
#include "Files/Support/Support_DsMap.h"
#include "Files/Support/Support_DsTables.h"
#include "Files/Variable/Variable_RunState.h"
#include "Linux/PlayforgeM.h"

namespace {

// Runs a small game with the test extension loaded and watches what the library's callbacks do to
// it. The fixture starts a room whose object handles this event number, and a hook on code runs
// records the contents of g_RunState.asyncLoad. Tests call a library function that calls back into
// the runner, then use DoAStep to reach the asynchronous phase, and compare the recorded maps and
// the maps still alive.
constexpr int32_t kPostedEvent = 70;

class ExtensionCallbacks : public StepTest {
protected:
    void SetUp() override {
        // The map table grows once and lives for the run: grow it before counting blocks.
        DsTable_Destroy(&g_DsMaps, DsMap_CreateFromPairs(0));
        StepTest::SetUp();
        ASSERT_TRUE(library_.Open());
        Async_ResetForTests();
        // Installs the delivery that the step uses in its asynchronous phase, so posted maps can
        // reach the object's event.
        g_StepServices.asyncDeliver = Platform_HandleAsync;
        // The event number has to equal the one passed to post_, or no code would run for the
        // posted map.
        AddObject(-1, {{EVENT_OTHER, kPostedEvent, 1}});
        LoadRooms({Room({InstanceRec{.id = 100001}})});
        StartGame();
        Steps(1);
        CodeRuns().clear();
        // The entries are copied out as text while the event runs, because the map is destroyed
        // afterwards. Installing the hook after the first step keeps start-up code out of seen_.
        OnCodeRun() = [this](int32_t, CInstance*, CInstance*) {
            CDS_Map* map = DsMap_Get(g_RunState.asyncLoad);
            seen_.push_back({g_RunState.asyncLoad, EntryText(map, "source"), EntryText(map, "value"),
                             EntryText(map, "extra"), EntryText(map, "note")});
        };
        // The fixture only defines this function and keeps no index for it; the library needs its
        // callbacks before the posting functions below are called.
        ASSERT_GE(ExtensionLibrary::Define("RegisterCallbacks", {false, false, false, false}), 0);
        post_ = ExtensionLibrary::Define("testext_post_map", {false});
        postBad_ = ExtensionLibrary::Define("testext_post_bad", {false});
        postFromThread_ = ExtensionLibrary::Define("testext_post_from_thread");
        ASSERT_GE(post_, 0);
        ASSERT_GE(postBad_, 0);
        ASSERT_GE(postFromThread_, 0);
    }
    void TearDown() override {
        library_.Close();
        Async_ResetForTests();
        StepTest::TearDown();
    }

    // Counts the live maps with ids 0 to 63, so equal counts before and after show that none in
    // that range was left behind or lost.
    int32_t Maps() const {
        int32_t count = 0;
        for (int32_t id = 0; id < 64; ++id) count += DsMap_Get(id) != nullptr;
        return count;
    }

    struct Seen {
        int32_t map;
        std::vector<std::string> entries;
        Seen(int32_t m, std::string a, std::string b, std::string c, std::string d)
            : map(m), entries{std::move(a), std::move(b), std::move(c), std::move(d)} {}
    };
    std::vector<Seen> seen_;
    ExtensionLibrary library_;
    int32_t post_ = -1, postBad_ = -1, postFromThread_ = -1;
};

TEST_F(ExtensionCallbacks, APostedMapIsAsyncLoadInTheNextPhaseThenDestroyed) {
    // The library returns the index of the map it made, which lets the test follow that map
    // through its event.
    const double map = ExtensionLibrary::CallReal(post_, ExtensionLibrary::Reals({kPostedEvent}));
    ASSERT_GE(map, 0.0);
    ASSERT_NE(DsMap_Get(static_cast<int32_t>(map)), nullptr);
    EXPECT_TRUE(seen_.empty()) << "posting runs nothing by itself";

    DoAStep();
    ASSERT_EQ(seen_.size(), 1u);
    EXPECT_EQ(seen_[0].map, static_cast<int32_t>(map));
    EXPECT_EQ(seen_[0].entries,
              (std::vector<std::string>{"source=testext", "value=42", "extra=7", "note=posted"}));
    EXPECT_EQ(DsMap_Get(static_cast<int32_t>(map)), nullptr) << "destroyed after its event";

    DoAStep();
    EXPECT_EQ(seen_.size(), 1u) << "delivered once";
}

TEST_F(ExtensionCallbacks, AMapIndexThatNamesNoMapDoesNothing) {
    const int32_t before = Maps();
    for (double index : {-1.0, 9999.0, 100000.0}) {
        // Cleared for each index, so the three lines expected below belong to this call alone.
        library_.trace_.text.clear();
        EXPECT_EQ(ExtensionLibrary::CallReal(postBad_, ExtensionLibrary::Reals({index})), 0.0);
        EXPECT_EQ(Async_GetHead(), nullptr) << "nothing posted for map " << index;
        EXPECT_EQ(library_.trace_.Starting("Extension callback").size(), 3u) << library_.trace_.text;
    }
    DoAStep();
    EXPECT_TRUE(seen_.empty());
    EXPECT_EQ(Maps(), before);
}

TEST_F(ExtensionCallbacks, CallsFromAnotherThreadAreRefusedWithALine) {
    const int32_t before = Maps();
    EXPECT_EQ(ExtensionLibrary::CallReal(postFromThread_, {}), -1.0) << "the map callback answers -1 off the main thread";
    EXPECT_EQ(Maps(), before);
    EXPECT_EQ(Async_GetHead(), nullptr);
    EXPECT_TRUE(library_.trace_.Has(
        "Extension callback create map refused: it was called from a thread other than the main thread"))
        << library_.trace_.text;
    // A step is still run, so a request that had slipped through would be delivered and recorded
    // in seen_.
    DoAStep();
    EXPECT_TRUE(seen_.empty());
}

}  // namespace
