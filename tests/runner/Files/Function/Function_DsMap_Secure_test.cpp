// Machine-bound map files: the header, the round trip, and files that are
// not this machine's or not map files at all.

#include <gtest/gtest.h>
#include <unistd.h>

#include <set>
#include <string>

#include "../Code/ErrorCapture.h"
#include "../IO/SaveAreaFixture.h"
#include "../Support/DsTestSupport.h"
#include "BuiltinByName.h"
#include "Files/Buffer/Buffer_Base64.h"
#include "Files/Function/Function_Data_Structures.h"
#include "Files/Function/Function_DsMap_Secure.h"
#include "Files/Function/Function_File.h"

namespace {

// Each test gets its own save area and empty data structure tables. The base class is set up first
// and torn down last, so the tables are reset while the save area is still in place.
class SecureMap : public SaveAreaTest {
protected:
    static void SetUpTestSuite() {
        RegisterOnce("ds_map_create", Function_DS_Register);
        RegisterOnce("json_encode", Function_File_Register);
    }
    void SetUp() override {
        SaveAreaTest::SetUp();
        DsTest_ResetTables();
    }
    void TearDown() override {
        DsTest_ResetTables();
        SaveAreaTest::TearDown();
    }
    std::string Body(const std::string& file) {
        const std::string text = ReadText(save + "/" + file);
        // Skips the 80-character header. A file with nothing after it gives an empty string rather
        // than making substr throw.
        return text.size() > 80 ? text.substr(80) : "";
    }
    static std::string Decoded(const std::string& base64) {
        // Base64 turns four characters into at most three bytes, so this buffer is larger than the
        // result. Cutting by the returned count keeps a zero byte at the end, which the tests look
        // for.
        std::string out(base64.size() + 4, '\0');
        const int32_t n = Base64_Decode(base64.c_str(), static_cast<int32_t>(out.size()), out.data(), false);
        return out.substr(0, static_cast<size_t>(n));
    }
    ErrorCapture errors;
};

TEST(SecureMapHeader, IsEightyHexDigitsAndDependsOnEveryPartOfTheIdentity) {
    // Pinned: files already written depend on these very characters (the
    // code "105" goes in at position 19; SHA-1 words interleaved).
    EXPECT_EQ(DsMap_MachineHeaderFor("0123456789abcdef0123456789abcdef"),
              "c9eff6c2b28d157a52bf0605bb481162080cf0811c7cbf84fc2401b859af9c89ceb681692fca4abc");
    std::set<std::string> seen;
    // Some identities differ in length and some in a single character. The last two are 32
    // characters long and differ only in the final one, so a header that ignored the tail would
    // repeat.
    for (const char* identity : {"a", "ab", "abc", "abd", "x", "NOT SUPPORTED", "", "0123456789abcdef0123456789abcdef",
                                 "0123456789abcdef0123456789abcdeg"}) {
        const std::string header = DsMap_MachineHeaderFor(identity);
        EXPECT_EQ(header.size(), 80u) << identity;
        EXPECT_EQ(header.find_first_not_of("0123456789abcdef"), std::string::npos) << identity;
        EXPECT_EQ(header, DsMap_MachineHeaderFor(identity)) << "the same on every call";
        seen.insert(header);
    }
    // The set drops repeats, so nine entries for nine identities means that no two share a header.
    EXPECT_EQ(seen.size(), 9u) << "every identity its own header";
    // 300 characters span several 64-byte SHA-1 blocks, and the header keeps its length.
    EXPECT_EQ(DsMap_MachineHeaderFor(std::string(300, 'q').c_str()).size(), 80u);
}

TEST_F(SecureMap, AMapComesBackAsANewMapWithItsEntries) {
    const auto map = static_cast<int32_t>(RealByName("ds_map_create"));
    DsMap_AddReal(map, "score", 1250);
    DsMap_AddString(map, "name", "Ada");
    const auto list = static_cast<int32_t>(RealByName("ds_list_create"));
    CallByName("ds_list_add", {list, 3, "four"});
    // Added as a list rather than as a plain number, so that its contents are saved inside the map
    // and not just its id.
    DsMap_AddList(map, "items", list);
    EXPECT_EQ(RealByName("ds_map_secure_save", {map, "progress.dat"}), 0);

    const std::string file = ReadText(save + "/progress.dat");
    ASSERT_GT(file.size(), 80u);
    EXPECT_EQ(file.substr(0, 80), DsMap_MachineHeader());
    EXPECT_EQ(file.find_first_of("\r\n"), std::string::npos) << "no line breaks";
    EXPECT_EQ(Decoded(file.substr(80)).back(), '\0') << "the JSON text travels with its terminator";

    const auto loaded = static_cast<int32_t>(RealByName("ds_map_secure_load", {"progress.dat"}));
    ASSERT_GE(loaded, 0);
    // Loading builds a new map while the original still exists, so the ids must differ.
    EXPECT_NE(loaded, map);
    EXPECT_EQ(RealByName("ds_map_find_value", {loaded, "score"}), 1250);
    EXPECT_EQ(TextByName("ds_map_find_value", {loaded, "name"}), "Ada");
    // The nested list is rebuilt as a list of its own, and the map entry holds its new id.
    const auto items = static_cast<int32_t>(RealByName("ds_map_find_value", {loaded, "items"}));
    EXPECT_EQ(RealByName("ds_list_size", {items}), 2);
    EXPECT_EQ(TextByName("ds_list_find_value", {items, 1}), "four");
    EXPECT_FALSE(errors.Reported()) << errors.Report();
}

TEST_F(SecureMap, AnInvalidIdSavesAnEmptyObject) {
    EXPECT_EQ(RealByName("ds_map_secure_save", {77, "empty.dat"}), 0);
    // The explicit length of 4 takes in the terminator after the three characters; a plain literal
    // would lose it and the comparison would fail.
    EXPECT_EQ(Decoded(Body("empty.dat")), std::string("{ }", 4));
    const auto loaded = static_cast<int32_t>(RealByName("ds_map_secure_load", {"empty.dat"}));
    // An empty map is a successful load with a usable id, distinct from the -1 of a refused file.
    ASSERT_GE(loaded, 0);
    EXPECT_EQ(RealByName("ds_map_size", {loaded}), 0);
}

TEST_F(SecureMap, FilesNotWrittenOnThisMachineLoadAsMinusOne) {
    const auto map = static_cast<int32_t>(RealByName("ds_map_create"));
    DsMap_AddReal(map, "k", 1);
    ASSERT_EQ(RealByName("ds_map_secure_save", {map, "good.dat"}), 0);
    const std::string good = ReadText(save + "/good.dat");
    const std::string header = good.substr(0, 80);

    struct Case {
        const char* what;
        std::string content;
    };
    std::string changedFirst = good, changedLast = good;
    // Picks a different hex digit whatever the original was, so the header stays well formed and
    // only the comparison with this machine's can reject it.
    changedFirst[0] = changedFirst[0] == 'a' ? 'b' : 'a';
    changedLast[79] = changedLast[79] == '0' ? '1' : '0';
    const Case cases[] = {
        {"first header character changed", changedFirst},
        {"last header character changed", changedLast},
        {"shorter than a header", header.substr(0, 79)},
        {"empty", ""},
        {"another machine's header", DsMap_MachineHeaderFor("another machine") + good.substr(80)},
        {"this header over a body that is not JSON", header + "!!!!not base64 at all"},
        {"this header over base64 of a non-object", header + "WzEsMl0A"},  // "[1,2]"
    };
    for (const Case& c : cases) {
        // One file name is reused, so each case overwrites the content of the one before.
        WriteText(save + "/bad.dat", c.content);
        EXPECT_EQ(RealByName("ds_map_secure_load", {"bad.dat"}), -1) << c.what;
    }
    EXPECT_EQ(RealByName("ds_map_secure_load", {"missing.dat"}), -1);
    EXPECT_EQ(RealByName("ds_map_secure_load", {"../outside/good.dat"}), -1) << "only the save area is read";

    // A file far larger than any map this writes is refused before it is read.
    const std::string huge = save + "/huge.dat";
    WriteText(huge, header);
    // Extends the file to 1 GiB without writing the data. The header is this machine's own, so the
    // refusal has to come from the size.
    ASSERT_EQ(truncate(huge.c_str(), 1LL << 30), 0);
    EXPECT_EQ(RealByName("ds_map_secure_load", {"huge.dat"}), -1);
    // The trace is checked as well because -1 alone would not tell this refusal from the others.
    EXPECT_GE(trace.Find("ds_map_secure_load: \"huge.dat\" is too large to be a map file"), 0) << trace.text;
}

TEST_F(SecureMap, AFailedWriteIsMinusOneAndSaysSo) {
    const auto map = static_cast<int32_t>(RealByName("ds_map_create"));
    // Nothing has been saved in this test yet, so the save folder has to be made before the one
    // inside it.
    ASSERT_EQ(mkdir(save.c_str(), 0777), 0);
    ASSERT_EQ(mkdir((save + "/taken").c_str(), 0777), 0);  // a folder where the file should go
    // A folder cannot be opened for writing as a file, which makes the write fail whatever the
    // user's permissions.
    EXPECT_EQ(RealByName("ds_map_secure_save", {map, "taken"}), -1);
    EXPECT_GE(trace.Find("ds_map_secure_save: could not write \"taken\""), 0) << trace.text;
}

}  // namespace
