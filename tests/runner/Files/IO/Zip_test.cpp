/*
 * Builds zip archives on disk with libzip, extracts them through Zip_Unzip and F_ZipUnzip, and
 * checks the returned counts, the failure flag, the trace text and the files on disk. Archives
 * come from one writer, fed by a clean entry list and by a mixed one whose names try to leave the
 * destination. Expected counts follow from those lists, so a changed entry means changed numbers
 * in several tests. The extraction byte limit is state shared by the tests and goes back to its
 * default after each one.
 */
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "Files/Function/Function_File.h"
#include "Files/Support/Linux/Support_FileM.h"
#include "SaveAreaFixture.h"

namespace {

// The names in a folder, one per line.
std::string ListFolder(const std::string& folder) {
    // The text also holds "." and ".." and comes in file-system order, so callers should search
    // it, not compare it whole.
    std::string names;
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) return "<no folder>";
    while (const dirent* entry = readdir(dir)) names += std::string(entry->d_name) + "\n";
    closedir(dir);
    return names;
}

// Adds an entry with the bytes; symlink entries carry the Unix link mode.
void AddEntry(zip_t* archive, const char* name, const std::string& bytes, bool symlinkEntry = false) {
    // libzip neither copies nor frees this buffer (last argument 0), so the bytes must stay in
    // place until zip_close reads them. An empty entry passes null with length 0.
    zip_source_t* source = zip_source_buffer(archive, bytes.empty() ? nullptr : bytes.data(), bytes.size(), 0);
    // A failed ASSERT returns from this helper alone; WriteArchive carries on with its next entry.
    ASSERT_NE(source, nullptr);
    const zip_int64_t index = zip_file_add(archive, name, source, ZIP_FL_ENC_UTF_8);
    ASSERT_GE(index, 0) << name << ": " << zip_strerror(archive);
    if (!symlinkEntry) return;
    // The Unix mode belongs in the upper 16 bits of the external attributes: S_IFLNK | 0777 is
    // 0xA1FF, stored as 0xA1FF0000. The entry's bytes are then the link target.
    ASSERT_EQ(zip_file_set_external_attributes(archive, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX,
                                               static_cast<zip_uint32_t>(S_IFLNK | 0777) << 16),
              0);
}

}  // namespace

class ZipTest : public SaveAreaTest {
protected:
    void TearDown() override {
        // A limit of 20 left behind by one test would stop the 25-byte clean archive in another.
        Zip_SetByteLimit(kZipDefaultByteLimit);
        SaveAreaTest::TearDown();
    }

    // One entry of an archive to write: a folder (name ending in '/'), a file
    // or a symbolic link.
    struct Entry {
        // Must not be empty, because WriteArchive looks at the last character.
        const char* name;
        // A C string, so contents end at the first zero byte. Folders ignore it; for a link it is
        // the target.
        const char* bytes;
        bool symlink = false;
    };

    // Returns the path even when writing fails, so callers can use the call as an expression; the
    // failure is recorded by the EXPECT checks.
    static std::string WriteArchive(const std::string& path, std::initializer_list<Entry> entries) {
        int error = 0;
        zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        EXPECT_NE(archive, nullptr);
        if (archive == nullptr) return path;
        std::vector<std::string> held;  // the buffers must live until zip_close
        // Without the reserve, a growing vector would move its strings, and short ones such as
        // "good bytes" may keep their characters inside the string object, leaving libzip with
        // stale pointers.
        held.reserve(entries.size());
        for (const Entry& e : entries) {
            if (std::string(e.name).back() == '/') {
                zip_dir_add(archive, e.name, ZIP_FL_ENC_UTF_8);
                continue;
            }
            held.emplace_back(e.bytes);
            AddEntry(archive, e.name, held.back(), e.symlink);
        }
        // Closing is what writes the archive, so this is also where the held buffers are read.
        EXPECT_EQ(zip_close(archive), 0);
        return path;
    }

    // An archive that extracts cleanly: good.txt (10 bytes), dir/, dir/file.txt
    // (15 bytes), empty.txt.
    static std::string MakeCleanArchive(const std::string& path) {
        // Order matters to the byte-limit test: good.txt must come before dir/file.txt, and
        // empty.txt after it.
        return WriteArchive(path, {{"good.txt", "good bytes"},
                                   {"dir/", ""},
                                   {"dir/file.txt", "inside a folder"},
                                   {"empty.txt", ""}});
    }

    std::string MakeArchive() const {
        // Of the ten entries, three files can be written, one is a folder, five are refused, and
        // out/through.txt depends on what "out" is in the destination.
        return WriteArchive(root + "/test.zip", {{"good.txt", "good bytes"},
                                                 {"../x.txt", "evil"},
                                                 {"/abs.txt", "evil"},
                                                 {"a/../../y.txt", "evil"},
                                                 {"..\\z.txt", "evil"},
                                                 {"link", "/etc/passwd", true},
                                                 {"empty.txt", ""},
                                                 {"dir/", ""},
                                                 {"dir/file.txt", "inside a folder"},
                                                 {"out/through.txt", "evil"}});
    }
};

TEST_F(ZipTest, ExtractsOnlyWhatStaysInside) {
    const std::string archive = MakeArchive();
    const std::string dest = save + "/dest";
    ASSERT_TRUE(LoadSave_CreateDirectoryTree(dest.c_str()));
    // If writing followed this link, out/through.txt would land in the outside folder. The
    // destination has to exist before the link can be made in it.
    ASSERT_EQ(symlink(outside.c_str(), (dest + "/out").c_str()), 0);  // a link already in the save area

    trace.text.clear();
    const ZipExtraction done = Zip_Unzip(archive.c_str(), dest.c_str(), nullptr, 0, 0);
    // Refused and failed entries count too: 3 files, 1 folder, 5 refusals and 1 failed write make
    // 10.
    EXPECT_EQ(done.entries, 10);
    EXPECT_EQ(done.written, 3);  // good.txt, empty.txt, dir/file.txt
    EXPECT_TRUE(done.failed);

    EXPECT_EQ(ReadText(dest + "/good.txt"), "good bytes");
    EXPECT_EQ(ReadText(dest + "/dir/file.txt"), "inside a folder");
    EXPECT_EQ(ReadText(dest + "/empty.txt"), "");  // empty files are written
    EXPECT_FALSE(Exists(dest + "/link"));
    // Seen from save/dest, "../x.txt" means save/x.txt. The same goes for "a/../../y.txt", which
    // enters a and climbs twice, and for "..\z.txt" if the backslash is taken as a separator.
    EXPECT_FALSE(Exists(save + "/x.txt"));
    EXPECT_FALSE(Exists(save + "/y.txt"));
    EXPECT_FALSE(Exists(save + "/z.txt"));
    // A leading slash is not stripped to make the name relative; the entry is refused.
    EXPECT_FALSE(Exists(dest + "/abs.txt"));
    EXPECT_FALSE(Exists(outside + "/through.txt"));
    for (const char* refused : {"../x.txt", "/abs.txt", "a/../../y.txt", "..\\z.txt", "link"})
        EXPECT_NE(trace.text.find(std::string("UNZIP: refusing entry ") + refused + "\n"), std::string::npos)
            << refused;
    // out/through.txt has a harmless-looking name, so it is the write that fails, with a message
    // of its own.
    EXPECT_NE(trace.text.find("UNZIP: Failed to write compressed file entry :o\n"), std::string::npos);
}

TEST_F(ZipTest, DestinationOutsideTheSaveAreaGetsNothing) {
    const std::string archive = MakeArchive();
    const ZipExtraction done = Zip_Unzip(archive.c_str(), outside.c_str(), nullptr, 0, 0);
    // Entries are still counted when none of them can be written.
    EXPECT_EQ(done.entries, 10);
    EXPECT_EQ(done.written, 0);
    EXPECT_TRUE(done.failed);
    EXPECT_FALSE(Exists(outside + "/good.txt"));
}

TEST_F(ZipTest, NamesArrayAndMissingArchive) {
    const std::string archive = MakeArchive();
    // Twelve rows of 256 bytes for ten entries; the row length and row count are passed along with
    // the pointer.
    char names[12][256] = {};
    EXPECT_EQ(Zip_Unzip(archive.c_str(), save.c_str(), &names[0][0], 256, 12).entries, 10);
    // A row holds the full output path, not the name stored in the archive.
    EXPECT_EQ(std::string(names[0]), save + "/good.txt");
    // Rows follow the entry's index, so the refused second entry leaves row 1 empty instead of
    // moving later names up.
    EXPECT_EQ(std::string(names[1]), "");  // refused entries name nothing

    trace.text.clear();
    const ZipExtraction missing = Zip_Unzip((root + "/none.zip").c_str(), save.c_str(), nullptr, 0, 0);
    EXPECT_EQ(missing.entries, 0);
    EXPECT_TRUE(missing.failed);
    EXPECT_EQ(trace.text, "Unable to open " + root + "/none.zip for decompression\n");
}

TEST_F(ZipTest, CleanArchiveReportsEveryFileWritten) {
    const std::string archive = MakeCleanArchive(root + "/clean.zip");
    const ZipExtraction done = Zip_Unzip(archive.c_str(), (save + "/dest").c_str(), nullptr, 0, 0);
    EXPECT_EQ(done.entries, 4);
    // One less than the entries, because the folder is not a written file.
    EXPECT_EQ(done.written, 3);
    EXPECT_FALSE(done.failed);
    EXPECT_EQ(ReadText(save + "/dest/dir/file.txt"), "inside a folder");
    EXPECT_GE(Zip_GetByteLimit(), uint64_t{1} << 30);  // the default leaves room for any real game's archive
}

// The byte limit counts across entries; the entry that would pass it fails
// whole (an older file of its name is kept as it was) and extraction stops.
TEST_F(ZipTest, ByteLimitStopsTheExtractionAndKeepsOldFiles) {
    const std::string archive = MakeCleanArchive(root + "/clean.zip");
    const std::string dest = save + "/dest";
    // Creates dir as well, so that an older dir/file.txt can be put in place first.
    ASSERT_TRUE(LoadSave_CreateDirectoryTree((dest + "/dir").c_str()));
    WriteText(dest + "/dir/file.txt", "old");
    // After the 10 bytes of good.txt, the 15 of dir/file.txt would make 25.
    Zip_SetByteLimit(20);  // good.txt fits, dir/file.txt would pass the limit
    trace.text.clear();
    const ZipExtraction done = Zip_Unzip(archive.c_str(), dest.c_str(), nullptr, 0, 0);
    EXPECT_EQ(done.written, 1);
    EXPECT_TRUE(done.failed);
    EXPECT_EQ(ReadText(dest + "/good.txt"), "good bytes");
    EXPECT_EQ(ReadText(dest + "/dir/file.txt"), "old");
    // An empty file adds no bytes, so its absence shows that extraction ended and did not merely
    // skip what was too large.
    EXPECT_FALSE(Exists(dest + "/empty.txt"));  // nothing after the limit
    EXPECT_NE(trace.text.find("UNZIP: stopped at the limit of 20 extracted bytes\n"), std::string::npos);
    for (const char* leftover : {"/dir", ""}) {  // no temporary file left behind
        const std::string listing = ListFolder(dest + leftover);
        EXPECT_EQ(listing.find(".tmp"), std::string::npos) << listing;
    }
}

// zip_unzip gives the entry count only for a whole extraction, else 0.
TEST_F(ZipTest, BuiltinTurnsAnyFailureIntoZero) {
    MakeCleanArchive(game + "/clean.zip");  // in the bundle: read from there
    const std::string bad = MakeArchive();
    // Moves the mixed archive from the root folder into the bundle, where the builtin looks up the
    // plain name.
    ASSERT_EQ(rename(bad.c_str(), (game + "/bad.zip").c_str()), 0);
    struct Case {
        const char* archive;
        double expected;
    };
    // 4 includes the folder entry. bad.zip gives 0 although some of its files can be extracted.
    for (const Case& c : {Case{"clean.zip", 4}, Case{"bad.zip", 0}, Case{"none.zip", 0}}) {
        ScriptValue args[2] = {ScriptValue_Undefined(), ScriptValue_Undefined()};
        ScriptValue_SetString(&args[0], c.archive);
        ScriptValue_SetString(&args[1], "unpacked");
        ScriptValue result = ScriptValue_Undefined();
        F_ZipUnzip(&result, nullptr, nullptr, 2, args);
        EXPECT_EQ(result.real, c.expected) << c.archive;
        // Each round sets new strings in the arguments, so they are released before the next.
        for (ScriptValue& a : args) ScriptValue_Free(&a);
    }
    // Both archives hold good.txt with the same bytes, so the text does not depend on which run
    // wrote it last. The relative folder name resolved under the save area.
    EXPECT_EQ(ReadText(save + "/unpacked/good.txt"), "good bytes");
}
