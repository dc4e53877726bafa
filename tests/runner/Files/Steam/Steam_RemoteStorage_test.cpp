// Cloud files, shares, workshop publishing and screenshots over the real
// service: files live in the store (never the save area) under a quota,
// lengths are cut to the text, bad names are refused, shares and
// publications log their results at later steps, and a screenshot request
// is reported once.

#include <string>
#include <vector>

#include "Files/IO/Linux/LoadSave.h"
#include "Files/Steam/Steam_RemoteStorage.h"
#include "Platform/MemoryManager.h"
#include "SteamServiceFixture.h"

namespace {

// Runs the cloud, share, publish and screenshot functions against a started service, checking
// return values, trace lines and the files below Store(). Start and Restart may take control lines
// that make the service fail in a chosen way. A share, a publication or a screenshot request shows
// its outcome only once Step has run, so the tests call, check that nothing is reported yet, then
// step and check again. The store outlives a restart, so a test that restarts must clear what it
// left there.
class SteamCloudTest : public SteamServiceTest {
protected:
    // The cloud file's text as SteamCloud_FileRead gives it ("<null>" for none).
    static std::string Read(const char* name) {
        // The text is the caller's to free, so it is copied before MemoryManager_Free. The null
        // given for a missing or empty file takes the same path.
        char* text = SteamCloud_FileRead(name);
        const std::string read = text != nullptr ? text : "<null>";
        MemoryManager_Free(text);
        return read;
    }
};

TEST_F(SteamCloudTest, AFileIsWrittenIntoTheStoreThenReadSizedAndDeleted) {
    ASSERT_TRUE(Start());
    EXPECT_EQ(SteamCloud_IsEnabledForApp(), 1.0);
    EXPECT_EQ(SteamCloud_IsEnabledForAccount(), 1.0);
    const double total = SteamCloud_GetQuotaTotal();
    EXPECT_EQ(total, 100.0 * 1024 * 1024);
    EXPECT_EQ(SteamCloud_FileWrite("save.txt", "hello world", 5), 1.0);
    EXPECT_EQ(SteamCloud_FileExists("save.txt"), 1.0);
    EXPECT_EQ(SteamCloud_FilePersisted("save.txt"), 1.0);
    EXPECT_EQ(SteamCloud_FileSize("save.txt"), 5.0);
    // The quota is charged by the 5 bytes stored, not by the 11 of the text passed in: 104857600 -
    // 5.
    EXPECT_EQ(SteamCloud_GetQuotaFree(), total - 5);
    EXPECT_EQ(Read("save.txt"), "hello");
    EXPECT_EQ(ReadText(Store() / "cloud" / "save.txt"), "hello");
    EXPECT_FALSE(fs::exists(folder_ / "data" / "steam_game" / "save.txt")) << "nothing in the save area";

    // A second write replaces the file, so its size goes from 5 to 3 and not to 8.
    EXPECT_EQ(SteamCloud_FileWrite("save.txt", "abc", 100), 1.0);
    EXPECT_EQ(SteamCloud_FileSize("save.txt"), 3.0) << "a length past the text is cut to it";
    // A negative length counts as 0: the call still succeeds and leaves a file of no bytes.
    EXPECT_EQ(SteamCloud_FileWrite("empty.txt", "abc", -4), 1.0);
    EXPECT_EQ(SteamCloud_FileSize("empty.txt"), 0.0);
    EXPECT_EQ(Read("empty.txt"), "<null>") << "an empty file gives no text";
    EXPECT_EQ(Read("missing.txt"), "<null>");
    EXPECT_TRUE(trace_.Has("File read failed: file does not exist"));

    EXPECT_EQ(SteamCloud_FileDelete("save.txt"), 1.0);
    EXPECT_EQ(SteamCloud_FileExists("save.txt"), 0.0);
    // Deleting reports whether there was a file to delete, so the second call gives 0.0.
    EXPECT_EQ(SteamCloud_FileDelete("save.txt"), 0.0);
}

TEST_F(SteamCloudTest, NamesThatWouldLeaveTheCloudFolderAreRefused) {
    ASSERT_TRUE(Start());
    // The middle case climbs only once resolved: a/../../b comes out as ../b.
    for (const char* name : {"../escape.txt", "a/../../b", "/tmp/abs.txt", "back\\slash", ""}) {
        EXPECT_EQ(SteamCloud_FileWrite(name, "x", 1), 0.0) << name;
        EXPECT_EQ(SteamCloud_FileExists(name), 0.0) << name;
    }
    EXPECT_FALSE(trace_.Starting("Steam service: cloud file name refused").empty()) << trace_.text;
    // The cloud folder is Store()/cloud, so ../escape.txt would have landed here.
    EXPECT_FALSE(fs::exists(Store() / "escape.txt"));
    EXPECT_FALSE(fs::exists("/tmp/abs.txt"));
    EXPECT_EQ(SteamCloud_FileWrite("sub/dir/ok.txt", "ok", 2), 1.0) << "a relative path stays one flat file";
    EXPECT_EQ(Read("sub/dir/ok.txt"), "ok");
    EXPECT_EQ(SteamCloud_FileWrite("a.txt", "", 0), 1.0);
    EXPECT_EQ(SteamCloud_FileWrite((std::string(300, 'n')).c_str(), "x", 1), 0.0) << "too long a name";
}

TEST_F(SteamCloudTest, ALocalFileIsWrittenWholeAndAMissingOneIsSaid) {
    ASSERT_TRUE(Start());
    // Zeros sit at positions 1 and 3, so a copy that treated the bytes as text would stop at size
    // 1 instead of 5.
    const char bytes[] = {'a', 0, 'b', 0, 'c'};
    ASSERT_TRUE(LoadSave_WriteFile("local.bin", bytes, sizeof bytes));
    EXPECT_EQ(SteamCloud_FileWriteFile("cloud.bin", "local.bin"), 1.0);
    EXPECT_EQ(SteamCloud_FileSize("cloud.bin"), 5.0) << "bytes after a 0 byte are kept";
    EXPECT_EQ(SteamCloud_FileWriteFile("cloud.bin", "nope.bin"), 0.0);
    EXPECT_TRUE(trace_.Has("Failed to find local file nope.bin"));
}

TEST_F(SteamCloudTest, ASharesResultIsLoggedAtALaterStep) {
    const struct {
        const char* controls;
        const char* line;
    } cases[] = {
        {"", "File share success"},
        {"share_fails\n", "File share failed with error: 2"},
        {"io_failure file_share\n", "File share failed : IO Failure"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(Restart(c.controls));
        SteamCloud_FileDelete("shared.txt");  // the store outlives a run
        // Drops the lines of earlier cases; otherwise the checks for the uploading line and the
        // count of 1 could be met by an older run.
        trace_.text.clear();
        EXPECT_EQ(SteamCloud_FileShare("shared.txt"), 0.0);
        EXPECT_TRUE(trace_.Has("File share failed: \"shared.txt\" does not exist, must write first"));
        ASSERT_EQ(SteamCloud_FileWrite("shared.txt", "data", 4), 1.0);
        // 1.0 only says that the share was started. Its outcome, good or bad, is a trace line of
        // the next step.
        EXPECT_EQ(SteamCloud_FileShare("shared.txt"), 1.0);
        EXPECT_TRUE(trace_.Has("Uploading shared.txt to cloud..."));
        EXPECT_FALSE(trace_.Has(c.line));
        Step();
        EXPECT_EQ(trace_.Count(c.line), 1) << c.controls << trace_.text;
    }
    // The last case left shared.txt in the store, so this refusal comes from being logged off and
    // not from a missing file.
    ASSERT_TRUE(Restart("logged_off\n"));
    EXPECT_EQ(SteamCloud_FileShare("shared.txt"), 0.0);
    EXPECT_TRUE(trace_.Has("File share failed: must be logged on"));
}

TEST_F(SteamCloudTest, OnePublicationAtATimeAndAFailedShareEndsItWithoutPublishing) {
    // The control spoils a single share. Of the two shares started by the first accepted
    // publication one still succeeds, and the later publication is untouched.
    ASSERT_TRUE(Start("io_failure file_share\n"));
    ASSERT_EQ(SteamCloud_FileWrite("item.txt", "item", 4), 1.0);
    ASSERT_EQ(SteamCloud_FileWrite("preview.png", "png", 3), 1.0);
    // A publication refused for its preview does not take the single slot: the next call is
    // accepted.
    EXPECT_EQ(SteamWorkshop_Publish("item.txt", "missing.png", "T", "D"), 0.0);
    EXPECT_TRUE(trace_.Has("Write file \"missing.png\" to remote storage first"));

    EXPECT_EQ(SteamWorkshop_Publish("item.txt", "preview.png", "Title", "Description"), 1.0);
    EXPECT_EQ(SteamWorkshop_Publish("item.txt", "", "Again", ""), 0.0);
    EXPECT_TRUE(trace_.Has("Workshop publish already in progress..."));
    // Two steps are enough for a publication without failures, as the end of this test shows, so
    // after three the missing success line means that it was given up.
    Step(3);
    EXPECT_TRUE(trace_.Has("File share failed: IO Failure")) << trace_.text;
    EXPECT_TRUE(trace_.Has("File share success")) << "the other share";
    EXPECT_FALSE(trace_.Has("workshop publish success"));

    EXPECT_EQ(SteamWorkshop_Publish("item.txt", "", "Title", "Description"), 1.0) << "the failed one ended";
    Step();
    EXPECT_FALSE(trace_.Has("workshop publish success")) << "the share comes first";
    Step();
    EXPECT_EQ(trace_.Count("workshop publish success"), 1) << trace_.text;
}

TEST_F(SteamCloudTest, AScreenshotRequestIsReportedOnceAndASentFileGoesIntoTheStore) {
    ASSERT_TRUE(Start("screenshot_request\n"));
    EXPECT_EQ(SteamScreenshots_IsRequested(), 0.0);
    Step();
    // Asking also clears the request, which is why the same call gives 0.0 right after.
    EXPECT_EQ(SteamScreenshots_IsRequested(), 1.0);
    EXPECT_EQ(SteamScreenshots_IsRequested(), 0.0);

    ASSERT_TRUE(LoadSave_WriteFile("shot.png", "png!", 4));
    const double first = SteamScreenshots_Send("shot.png", 640, 480);
    const double second = SteamScreenshots_Send("shot.png", 640.7, 480);
    EXPECT_GT(first, 0.0);
    EXPECT_EQ(second, first + 1) << "a new handle each";
    // The stored file is named by its handle, so handle 1 would be 1.png. The cast is needed
    // because std::to_string of a double adds decimals.
    EXPECT_EQ(ReadText(Store() / "screenshots" / (std::to_string(static_cast<int>(first)) + ".png")), "png!");
    EXPECT_EQ(SteamScreenshots_Send("none.png", 1, 1), -1.0);
    EXPECT_TRUE(trace_.Has("steam_send_screenshot: failed to find file none.png"));
}

}  // namespace
