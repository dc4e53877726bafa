// The File family's files, folders, names, search, programs and parameters
// through the registry, over a temporary save area and bundle.

#include <sys/stat.h>

#include <algorithm>

#include "../Function/BuiltinByName.h"
#include "Files/Function/Function_File.h"
#include "Linux/CommandLineM.h"
#include "SaveAreaFixture.h"

namespace {

// Runs the built-ins by name with relative file names, then checks the real files under `save` and
// `game`, which shows which of the two places a call read or changed.
class FileSystemBuiltinTest : public SaveAreaTest {
protected:
    // The registry outlives a single test, so registration is done for the suite and not in SetUp.
    static void SetUpTestSuite() { RegisterOnce("file_exists", Function_File_Register); }
    void SetUp() override {
        SaveAreaTest::SetUp();
        // mkdir fails on a folder that is already there, so this also makes sure that each test
        // starts with a new, empty save area.
        ASSERT_EQ(mkdir(save.c_str(), 0777), 0);
    }
    void TearDown() override {
        // The search state belongs to the process, not to the fixture; a search left open here
        // would carry over into the next test.
        FileFind_Reset();
        SaveAreaTest::TearDown();
    }
};

TEST_F(FileSystemBuiltinTest, RenameNeverReplacesAnExistingFile) {
    WriteText(save + "/old.txt", "old");
    WriteText(save + "/new.txt", "new");
    // A refused rename answers 0 and leaves both files with their old contents; 1 means the file
    // was moved.
    EXPECT_EQ(RealByName("file_rename", {"old.txt", "new.txt"}), 0);
    EXPECT_EQ(ReadText(save + "/old.txt"), "old");
    EXPECT_EQ(ReadText(save + "/new.txt"), "new") << "the target is kept";
    EXPECT_EQ(RealByName("file_rename", {"old.txt", "moved.txt"}), 1);
    EXPECT_EQ(ReadText(save + "/moved.txt"), "old");
    EXPECT_FALSE(Exists(save + "/old.txt"));
    WriteText(game + "/bundled.txt", "b");
    EXPECT_EQ(RealByName("file_rename", {"bundled.txt", "taken.txt"}), 0) << "only save-area files are renamed";
    EXPECT_EQ(ReadText(game + "/bundled.txt"), "b");
}

// Looking a file up covers both places, but deleting covers the save area only: the bundled file
// is found and still can't be removed.
TEST_F(FileSystemBuiltinTest, BundleFilesExistButAreNeverDeleted) {
    WriteText(game + "/levels.txt", "1");
    WriteText(save + "/score.txt", "2");
    EXPECT_EQ(RealByName("file_exists", {"levels.txt"}), 1);
    EXPECT_EQ(RealByName("file_delete", {"levels.txt"}), 0);
    EXPECT_EQ(ReadText(game + "/levels.txt"), "1");
    EXPECT_EQ(RealByName("file_delete", {"score.txt"}), 1);
    EXPECT_EQ(RealByName("file_exists", {"score.txt"}), 0);
    EXPECT_EQ(RealByName("file_exists", {"nothing.txt"}), 0);
}

// The file built-ins answer 0 for a folder even though the name exists, and the directory
// built-ins are the ones that see it.
TEST_F(FileSystemBuiltinTest, FoldersAreNotFiles) {
    ASSERT_EQ(mkdir((save + "/saves").c_str(), 0777), 0);
    ASSERT_EQ(mkdir((game + "/art").c_str(), 0777), 0);
    EXPECT_EQ(RealByName("file_exists", {"saves"}), 0);
    EXPECT_EQ(RealByName("file_attributes", {"saves", 0}), 0);
    EXPECT_EQ(RealByName("directory_exists", {"saves"}), 1);
    EXPECT_EQ(RealByName("directory_exists", {"art"}), 1) << "the bundle's folders count too";
    EXPECT_EQ(RealByName("directory_exists", {"nowhere"}), 0);
    // One call makes the missing parents as well, and directory_destroy on the top folder later
    // takes everything below it, files included.
    EXPECT_EQ(RealByName("directory_create", {"a/b/c"}), 1);
    EXPECT_TRUE(Exists(save + "/a/b/c"));
    WriteText(save + "/a/b/c/x.txt", "x");
    CallByName("directory_destroy", {"a"});
    EXPECT_FALSE(Exists(save + "/a"));
    WriteText(save + "/plain.txt", "p");
    EXPECT_EQ(RealByName("file_attributes", {"plain.txt", 0}), kFileAttrArchive);
}

TEST_F(FileSystemBuiltinTest, CopyReadsEitherPlaceAndWritesTheSaveArea) {
    WriteText(game + "/board.txt", "cells");
    // Success is 0 here and failure -1, unlike rename and delete, where 1 is success. The target's
    // folder "backup" doesn't exist beforehand and is made by the copy.
    EXPECT_EQ(RealByName("file_copy", {"board.txt", "backup/board.txt"}), 0);
    EXPECT_EQ(ReadText(save + "/backup/board.txt"), "cells");
    EXPECT_EQ(RealByName("file_copy", {"missing.txt", "x.txt"}), -1);
    // A missing source is noticed before the target is made, so no empty file stays behind.
    EXPECT_FALSE(Exists(save + "/x.txt"));
}

// A save-area source is copied from the open file in blocks: every byte of a
// file of several blocks arrives, over a target that keeps its permissions.
TEST_F(FileSystemBuiltinTest, CopyOfASaveFileTakesEveryBlock) {
    std::string bytes(300001, '\0');
    // Neighbouring bytes differ, for example 30 at index 1 (7919 >> 8) and 61 at index 2, so a
    // block that arrives as zeros is noticed. The odd length makes the last block a partial one.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 7919) >> 8);
    WriteText(save + "/level.bin", bytes);
    WriteText(save + "/copy.bin", "old");
    // A mode set by hand on the old target lets the check below tell a file that was overwritten
    // in place or had its mode restored from one made with default permissions.
    ASSERT_EQ(chmod((save + "/copy.bin").c_str(), 0640), 0);
    EXPECT_EQ(RealByName("file_copy", {"level.bin", "copy.bin"}), 0);
    // Compared inside EXPECT_TRUE so that a failure doesn't print 300001 bytes.
    EXPECT_TRUE(ReadText(save + "/copy.bin") == bytes);
    struct stat info;
    ASSERT_EQ(stat((save + "/copy.bin").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    // Emptying the target before reading would lose the contents here, since source and target are
    // one file.
    EXPECT_EQ(RealByName("file_copy", {"level.bin", "level.bin"}), 0) << "onto itself";
    EXPECT_TRUE(ReadText(save + "/level.bin") == bytes);
}

// A name present in both places is listed once, at its save-area turn, and the bundle then adds
// only the names not seen yet; c.dat is left out by the pattern.
TEST_F(FileSystemBuiltinTest, SearchListsTheSaveAreaFirstThenTheBundlesOthers) {
    WriteText(save + "/a.txt", "s");
    WriteText(game + "/a.txt", "g");
    WriteText(game + "/b.txt", "g");
    WriteText(game + "/c.dat", "g");
    EXPECT_EQ(TextByName("file_find_next"), "") << "no search yet";
    EXPECT_EQ(TextByName("file_find_first", {"*.txt", 0}), "a.txt");
    EXPECT_EQ(TextByName("file_find_next"), "b.txt");
    EXPECT_EQ(TextByName("file_find_next"), "");
    // Asking again after the end keeps giving the empty string, as does asking after the close or
    // before any search.
    EXPECT_EQ(TextByName("file_find_next"), "");
    CallByName("file_find_close");
    EXPECT_EQ(TextByName("file_find_next"), "");
    EXPECT_EQ(TextByName("file_find_first", {"*.none", 0}), "");

    // A folder whose name fits the pattern, so only the attribute argument can decide whether it
    // is listed.
    ASSERT_EQ(mkdir((save + "/levels.txt").c_str(), 0777), 0);
    // Runs a whole search and collects the names; the empty string ends the loop, since it stands
    // for no further match.
    auto all = [](double attributes) {
        std::vector<std::string> names;
        for (std::string n = TextByName("file_find_first", {"*.txt", attributes}); !n.empty();
             n = TextByName("file_find_next"))
            names.push_back(n);
        return names;
    };
    EXPECT_EQ(all(0), (std::vector<std::string>{"a.txt", "b.txt"})) << "folders only with the folder bit";
    // The folder bit widens the search to folders and doesn't narrow it to them, so b.txt has to
    // be there too. Membership is checked, not the order.
    const std::vector<std::string> withFolders = all(kFileAttrDirectory);
    EXPECT_NE(std::find(withFolders.begin(), withFolders.end(), "levels.txt"), withFolders.end());
    EXPECT_NE(std::find(withFolders.begin(), withFolders.end(), "b.txt"), withFolders.end()) << "files as well";
}

TEST_F(FileSystemBuiltinTest, FileNames) {
    struct Case {
        const char* name;
        std::vector<Val> args;
        std::string expected;
    };
    // The new extension replaces everything from the dot on, exactly as given, so "save.dat" with
    // "bak" becomes "savebak". A dot is added only when the name has none and the extension isn't
    // empty. The dot is looked for in the whole text, folders included, which is why "my.dir/save"
    // turns into "my.bak".
    const std::vector<Case> cases = {
        {"filename_change_ext", {"save.dat", ".bak"}, "save.bak"},
        {"filename_change_ext", {"save", "bak"}, "save.bak"},
        {"filename_change_ext", {"save.dat", "bak"}, "savebak"},
        {"filename_change_ext", {"save", ""}, "save"},
        {"filename_change_ext", {"my.dir/save", ".bak"}, "my.bak"},
        {"filename_name", {"levels/one.txt"}, "one.txt"},
        {"filename_name", {"C:\\games\\one.txt"}, "one.txt"},
        {"filename_ext", {"levels/one.txt"}, ".txt"},
        {"filename_drive", {"C:\\games"}, "C:"},
        {"filename_drive", {"games"}, ""},
        {"filename_path", {"levels/one.txt"}, "levels/"},
        {"filename_dir", {"levels/one.txt"}, "levels"},
        {"filename_path", {"unknown.txt"}, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(TextByName(c.name, c.args), c.expected) << c.name;

    WriteText(save + "/here.txt", "h");
    // A bare name normally has no path, but one that exists in the save area answers with the
    // folder it was found in. filename_path keeps the final slash and filename_dir drops it.
    EXPECT_EQ(TextByName("filename_path", {"here.txt"}), save + "/");
    EXPECT_EQ(TextByName("filename_dir", {"here.txt"}), save);
}

TEST_F(FileSystemBuiltinTest, ProgramsAreRefusedAndParametersAreTheCommandLineWords) {
    // Starting programs is refused with -1, and the trace names the program asked for.
    EXPECT_EQ(RealByName("execute_program", {"ls", "-l", 1}), -1);
    EXPECT_TRUE(trace.Has("Cannot execute ls"));
    EXPECT_EQ(RealByName("execute_shell", {"notes.txt", ""}), -1);

    CommandLine_Parse("/games/tessarin -level \"two words\"");
    // The program itself is word 0 and quoted words stay together, so the three are the path,
    // -level and "two words". Valid indices are 0 to 2; one past either end gives an empty string.
    EXPECT_EQ(RealByName("parameter_count"), 3);
    EXPECT_EQ(TextByName("parameter_string", {0}), "/games/tessarin");
    EXPECT_EQ(TextByName("parameter_string", {2}), "two words");
    EXPECT_EQ(TextByName("parameter_string", {3}), "");
    EXPECT_EQ(TextByName("parameter_string", {-1}), "");
    CommandLine_Free();

    setenv("TESSARIN_TEST_VALUE", "blue", 1);
    EXPECT_EQ(TextByName("environment_get_variable", {"TESSARIN_TEST_VALUE"}), "blue");
    unsetenv("TESSARIN_TEST_VALUE");
    // A variable that isn't set reads as empty text, not as an error.
    EXPECT_EQ(TextByName("environment_get_variable", {"TESSARIN_TEST_VALUE"}), "");
    EXPECT_EQ(RealByName("zip_unzip", {"missing.zip", "out"}), 0);
}

TEST_F(FileSystemBuiltinTest, TheFamilyKeepsItsFixedOrder) {
    // Each pair is a built-in's name and its number of arguments, so a changed count fails here as
    // well as a changed order.
    ExpectRegisteredInOrder({{"file_writeln", 0}, {"file_exists", 1}, {"file_delete", 1}, {"file_rename", 2},
                             {"file_copy", 2}, {"directory_exists", 1}, {"directory_create", 1},
                             {"directory_destroy", 1}, {"file_find_first", 2}, {"file_find_next", 0},
                             {"file_find_close", 0}, {"file_attributes", 2}, {"filename_name", 1},
                             {"filename_path", 1}, {"filename_dir", 1}, {"filename_drive", 1}, {"filename_ext", 1},
                             {"filename_change_ext", 2}, {"execute_program", 3}, {"execute_shell", 2},
                             {"parameter_count", 0}, {"parameter_string", 1}, {"environment_get_variable", 1},
                             {"ini_open_from_string", 1}});
    // Checked as a list of its own, which says nothing about where these two stand relative to the
    // list above.
    ExpectRegisteredInOrder({{"json_decode", 1}, {"zip_unzip", 2}});
}

}  // namespace
