// Asynchronous buffer save and load: requests, groups, the file work of the
// asynchronous phase and its event map, misuse and hostile arguments.

#include <gtest/gtest.h>

#include <string>

#include "../Code/ErrorCapture.h"
#include "../Function/BuiltinByName.h"
#include "../IO/SaveAreaFixture.h"
#include "BufferTestUtil.h"
#include "Files/Buffer/Buffer_Async.h"
#include "Files/Buffer/Buffer_Standard.h"
#include "Files/Buffer/Buffer_Table.h"
#include "Files/Buffer/Function_Buffer.h"
#include "Files/Function/Function_Data_Structures.h"

namespace {

// The defaults of -1 are what Finish returns for a request it cannot find. The tests expect a
// status of 0 or 1, so such a result fails their checks as well.
struct EventMap {
    int32_t event = 0;
    double id = -1, status = -1, error = -1;
};

// Fixture that drives the built-ins by name, as a script would, against the folders of the save
// area fixture. Finish stands in for the asynchronous phase, so a test decides when the file work
// of a request runs.
class BufferAsync : public SaveAreaTest {
protected:
    static void SetUpTestSuite() {
        RegisterOnce("buffer_save_async", Function_Buffer_Register);
        BufferAsync_Install();
        // Finish reads the event map through this built-in, so the map functions have to be
        // registered too.
        RegisterOnce("ds_map_find_value", Function_DS_Register);
    }
    void TearDown() override {
        // Requests and an open group would otherwise carry over into the next test, where
        // Requests() is expected to start from 0. They go before the buffers they were made for.
        Async_ResetForTests();
        BufferAsync_Reset();  // drops a group left open
        Buffer_FreeAll();
        SaveAreaTest::TearDown();
    }

    // A fixed buffer holding the bytes.
    static int32_t MakeBuffer(const Bytes& bytes, int32_t type = eBuffer_Fixed) {
        // The buffer is created with exactly as many bytes as it is given, which matters because
        // SetBytes writes without checking the size.
        const auto id = static_cast<int32_t>(RealByName("buffer_create", {static_cast<double>(bytes.size()), type, 1}));
        SetBytes(*Buffer_Get(id), bytes);
        return id;
    }
    static int32_t Requests() {
        int32_t n = 0;
        // Counts the whole request list, whoever queued the entries.
        for (HTTP_REQ_CONTEXT* r = Async_GetHead(); r != nullptr; r = r->m_pNext) ++n;
        return n;
    }
    // Runs the request's file work as the asynchronous phase does, reads the
    // event map it makes, then lets the phase deliver and delete it.
    static EventMap Finish(int32_t id) {
        EventMap out;
        HTTP_REQ_CONTEXT* record = Async_FindRequest(id);
        EXPECT_NE(record, nullptr) << "request " << id;
        // EXPECT_NE only records the failure and carries on, so this return is what keeps a null
        // record from being used below.
        if (record == nullptr) return out;
        // The poll does the file work here and now, on the calling thread. The completion is
        // called only after it, because the status it reports comes from that work.
        record->m_poll(record);
        EXPECT_EQ(record->m_state.load(), HTTP_STATE_COMPLETE);
        int32_t map = -1;
        // Called by hand so that the map can be read while it exists. Finish owns this map and
        // destroys it after reading.
        out.event = record->m_completion(record, record->m_pUserData, &map);
        out.id = RealByName("ds_map_find_value", {map, "id"});
        out.status = RealByName("ds_map_find_value", {map, "status"});
        out.error = RealByName("ds_map_find_value", {map, "error"});
        DsMap_Destroy(map);
        // This deletes the record, so afterwards the request may only be looked up by its id, not
        // through the pointer.
        Async_ProcessRequests();
        EXPECT_EQ(Async_FindRequest(id), nullptr) << "delivered and deleted";
        return out;
    }

    ErrorCapture errors;
};

TEST_F(BufferAsync, ASaveOutsideAGroupWritesIntoDefaultAtTheNextStep) {
    const int32_t buffer = MakeBuffer({'a', 'b', 'c', 'd', 'e'});
    // Offset 1 and size 3 of "abcde" select "bcd". The buffer is overwritten before the request
    // runs, so finding "bcd" in the file shows that the save copied its bytes when it was called.
    const auto id = static_cast<int32_t>(RealByName("buffer_save_async", {buffer, "slot.bin", 1, 3}));
    ASSERT_GE(id, 0);
    SetBytes(*Buffer_Get(buffer), {'X', 'X', 'X', 'X', 'X'});  // taken already
    EXPECT_FALSE(Exists(save + "/default/slot.bin")) << "nothing is written before the asynchronous phase";
    const EventMap e = Finish(id);
    EXPECT_EQ(e.event, 72);
    EXPECT_EQ(e.id, id);
    EXPECT_EQ(e.status, 1);
    EXPECT_EQ(e.error, 0);
    EXPECT_EQ(ReadText(save + "/default/slot.bin"), "bcd");
    EXPECT_FALSE(errors.Reported()) << errors.Report();
}

// Inside a group each call returns -1 and queues nothing. Only the end of the group makes a
// request, and its id stands for all the files.
TEST_F(BufferAsync, AGroupIsOneFolderAndOneEvent) {
    const int32_t buffer = MakeBuffer({'1', '2', '3', '4'});
    CallByName("buffer_async_group_begin", {"slot2"});
    EXPECT_EQ(RealByName("buffer_save_async", {buffer, "a.bin", 0, 2}), -1);
    EXPECT_EQ(RealByName("buffer_save_async", {buffer, "b.bin", 2, 2}), -1);
    EXPECT_EQ(Requests(), 0);
    const auto id = static_cast<int32_t>(RealByName("buffer_async_group_end"));
    ASSERT_GE(id, 0);
    EXPECT_EQ(Requests(), 1);
    EXPECT_EQ(Finish(id).status, 1);
    EXPECT_EQ(ReadText(save + "/slot2/a.bin"), "12");
    EXPECT_EQ(ReadText(save + "/slot2/b.bin"), "34");

    // Loads of a group read from its folder, then the file name alone.
    WriteText(game + "/loose.bin", "LOOSE");
    // Eight zero bytes make the untouched places visible: "34" lands at 0, the first two bytes of
    // "LOOSE" land at 3, and the rest stays 0.
    const int32_t target = MakeBuffer({0, 0, 0, 0, 0, 0, 0, 0});
    CallByName("buffer_async_group_begin", {"slot2"});
    CallByName("buffer_load_async", {target, "b.bin", 0, -1});
    CallByName("buffer_load_async", {target, "loose.bin", 3, 2});
    const auto loads = static_cast<int32_t>(RealByName("buffer_async_group_end"));
    EXPECT_EQ(Finish(loads).status, 1);
    EXPECT_EQ(BufferBytes(*Buffer_Get(target)), (Bytes{'3', '4', 0, 'L', 'O', 0, 0, 0}));
}

TEST_F(BufferAsync, LoadsGrowTheirBufferAndMissingFilesFailTheRequest) {
    ASSERT_EQ(mkdir(save.c_str(), 0777), 0);
    ASSERT_EQ(mkdir((save + "/default").c_str(), 0777), 0);
    WriteText(save + "/default/ten.bin", "0123456789");
    // The load grows this buffer from 4 to 10 bytes although its type is fixed.
    const int32_t fixed = MakeBuffer({'a', 'b', 'c', 'd'});
    EXPECT_EQ(Finish(static_cast<int32_t>(RealByName("buffer_load_async", {fixed, "ten.bin", 0, -1}))).status, 1);
    EXPECT_EQ(BufferBytes(*Buffer_Get(fixed)), (Bytes{'0', '1', '2', '3', '4', '5', '6', '7', '8', '9'}));

    const int32_t kept = MakeBuffer({'k', 'e', 'p', 't'});
    // A missing file is reported through status 0 in the event, and the old contents stay.
    EXPECT_EQ(Finish(static_cast<int32_t>(RealByName("buffer_load_async", {kept, "none.bin", 0, -1}))).status, 0);
    EXPECT_EQ(BufferBytes(*Buffer_Get(kept)), (Bytes{'k', 'e', 'p', 't'}));

    // The buffer is deleted before the request runs: status 0, nothing touched.
    const int32_t gone = MakeBuffer({1, 2});
    // The request is accepted while the buffer exists, so the missing buffer can only be noticed
    // when the file work runs.
    const auto id = static_cast<int32_t>(RealByName("buffer_load_async", {gone, "ten.bin", 0, -1}));
    CallByName("buffer_delete", {gone});
    EXPECT_EQ(Finish(id).status, 0);
}

TEST_F(BufferAsync, MisuseOfGroupsIsFatalWithItsText) {
    const int32_t buffer = MakeBuffer({1, 2, 3});
    struct Case {
        const char* says;
        void (*run)(int32_t buffer);
    };
    // The lambdas capture nothing so that they convert to plain function pointers; the buffer id
    // therefore comes in as an argument.
    const Case cases[] = {
        {"only one buffer group at a time",
         [](int32_t) {
             CallByName("buffer_async_group_begin", {"one"});
             CallByName("buffer_async_group_begin", {"two"});
         }},
        {"Group name should not contain whitespace or slash characters.",
         [](int32_t) { CallByName("buffer_async_group_begin", {"my saves"}); }},
        {"Group name should not contain whitespace or slash characters.",
         [](int32_t) { CallByName("buffer_async_group_begin", {"../outside"}); }},
        {"Group name should not contain whitespace or slash characters.",
         [](int32_t) { CallByName("buffer_async_group_begin", {".."}); }},
        {"no matching buffer_group_begin", [](int32_t) { CallByName("buffer_async_group_end"); }},
        {"no content in group to save",
         [](int32_t) {
             CallByName("buffer_async_group_begin", {"empty"});
             CallByName("buffer_async_group_end");
         }},
        {"mixing async save and loads in the same group",
         [](int32_t b) {
             CallByName("buffer_async_group_begin", {"mixed"});
             CallByName("buffer_save_async", {b, "a.bin", 0, 1});
             CallByName("buffer_load_async", {b, "a.bin", 0, 1});
         }},
    };
    for (const Case& c : cases) {
        // Each case must start with no group open. One left by the case before would make the next
        // begin fail with the wrong text, and the unmatched end would find a group.
        BufferAsync_Reset();
        errors.Reset();
        c.run(buffer);
        EXPECT_TRUE(errors.Says(c.says)) << c.says << " / got: " << errors.Report();
    }
    // This covers the mixed group too, whose save was accepted before the load was refused.
    EXPECT_EQ(Requests(), 0);
}

TEST_F(BufferAsync, BadIdsAreReportedAndQueueNothing) {
    for (const char* name : {"buffer_save_async", "buffer_load_async"}) {
        errors.Reset();
        // A save inside a group also returns -1, so the error text is checked as well.
        EXPECT_EQ(RealByName(name, {42, "x.bin", 0, 4}), -1) << name;
        EXPECT_TRUE(errors.Says("Illegal Buffer Index")) << name;
    }
    EXPECT_EQ(Requests(), 0);
    // A range past the buffer is cut to the buffer.
    const int32_t buffer = MakeBuffer({'a', 'b'});
    // From offset 1 only one of the two bytes is left, so the huge size is cut to 1 and the file
    // holds "b".
    const auto id = static_cast<int32_t>(RealByName("buffer_save_async", {buffer, "cut.bin", 1, 1 << 30}));
    EXPECT_EQ(Finish(id).status, 1);
    EXPECT_EQ(ReadText(save + "/default/cut.bin"), "b");
}

TEST_F(BufferAsync, GroupOptions) {
    struct Case {
        Val option, value;
        double result;
    };
    // The options are set with no group open. A number in place of the option name gives 0 like an
    // unknown name.
    const Case cases[] = {
        {"showdialog", 1, 1}, {"subtitle", "Slot A", 1}, {"slottitle", 3, 1}, {"savepadindex", 2, 0},
        {"saveslotsize", 1024, 0}, {"temprloc", "/tmp/elsewhere", 0}, {"nonsense", 1, 0}, {5, 1, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RealByName("buffer_async_group_option", {c.option, c.value}), c.result) << Show(c.option.p());
    // Other names in the table give 0 as well, so only the trace shows that this one was turned
    // down as unknown.
    EXPECT_GE(trace.Find("unknown option nonsense passed to F_BUFFER_Async_Group_Option"), 0) << trace.text;
}

}  // namespace
