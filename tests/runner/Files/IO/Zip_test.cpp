#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <string>

#include "Files/Support/Linux/Support_FileM.h"
#include "SaveAreaFixture.h"

namespace {

// Adds an entry with the bytes; symlink entries carry the Unix link mode.
void AddEntry(zip_t* archive, const char* name, const std::string& bytes, bool symlinkEntry = false) {
    zip_source_t* source = zip_source_buffer(archive, bytes.empty() ? nullptr : bytes.data(), bytes.size(), 0);
    ASSERT_NE(source, nullptr);
    const zip_int64_t index = zip_file_add(archive, name, source, ZIP_FL_ENC_UTF_8);
    ASSERT_GE(index, 0) << name << ": " << zip_strerror(archive);
    if (!symlinkEntry) return;
    ASSERT_EQ(zip_file_set_external_attributes(archive, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX,
                                               static_cast<zip_uint32_t>(S_IFLNK | 0777) << 16),
              0);
}

}  // namespace

class ZipTest : public SaveAreaTest {
protected:
    std::string MakeArchive() {
        const std::string path = root + "/test.zip";
        int error = 0;
        zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        EXPECT_NE(archive, nullptr);
        if (archive == nullptr) return path;
        // The buffers must live until zip_close.
        static const std::string good = "good bytes";
        static const std::string inner = "inside a folder";
        static const std::string evil = "evil";
        static const std::string target = "/etc/passwd";
        AddEntry(archive, "good.txt", good);
        AddEntry(archive, "../x.txt", evil);
        AddEntry(archive, "/abs.txt", evil);
        AddEntry(archive, "a/../../y.txt", evil);
        AddEntry(archive, "..\\z.txt", evil);
        AddEntry(archive, "link", target, true);
        AddEntry(archive, "empty.txt", "");
        zip_dir_add(archive, "dir/", ZIP_FL_ENC_UTF_8);
        AddEntry(archive, "dir/file.txt", inner);
        AddEntry(archive, "out/through.txt", evil);
        EXPECT_EQ(zip_close(archive), 0);
        return path;
    }
};

TEST_F(ZipTest, ExtractsOnlyWhatStaysInside) {
    const std::string archive = MakeArchive();
    const std::string dest = save + "/dest";
    ASSERT_TRUE(LoadSave_CreateDirectoryTree(dest.c_str()));
    ASSERT_EQ(symlink(outside.c_str(), (dest + "/out").c_str()), 0);  // a link already in the save area

    trace.text.clear();
    EXPECT_EQ(Zip_Unzip(archive.c_str(), dest.c_str(), nullptr, 0, 0), 10);

    EXPECT_EQ(ReadText(dest + "/good.txt"), "good bytes");
    EXPECT_EQ(ReadText(dest + "/dir/file.txt"), "inside a folder");
    EXPECT_EQ(ReadText(dest + "/empty.txt"), "");  // empty files are written
    EXPECT_FALSE(Exists(dest + "/link"));
    EXPECT_FALSE(Exists(save + "/x.txt"));
    EXPECT_FALSE(Exists(save + "/y.txt"));
    EXPECT_FALSE(Exists(save + "/z.txt"));
    EXPECT_FALSE(Exists(dest + "/abs.txt"));
    EXPECT_FALSE(Exists(outside + "/through.txt"));
    for (const char* refused : {"../x.txt", "/abs.txt", "a/../../y.txt", "..\\z.txt", "link"})
        EXPECT_NE(trace.text.find(std::string("UNZIP: refusing entry ") + refused + "\n"), std::string::npos)
            << refused;
    EXPECT_NE(trace.text.find("UNZIP: Failed to write compressed file entry :o"), std::string::npos);
}

TEST_F(ZipTest, DestinationOutsideTheSaveAreaGetsNothing) {
    const std::string archive = MakeArchive();
    EXPECT_EQ(Zip_Unzip(archive.c_str(), outside.c_str(), nullptr, 0, 0), 10);
    EXPECT_FALSE(Exists(outside + "/good.txt"));
}

TEST_F(ZipTest, NamesArrayAndMissingArchive) {
    const std::string archive = MakeArchive();
    char names[12][256] = {};
    EXPECT_EQ(Zip_Unzip(archive.c_str(), save.c_str(), &names[0][0], 256, 12), 10);
    EXPECT_EQ(std::string(names[0]), save + "/good.txt");
    EXPECT_EQ(std::string(names[1]), "");  // refused entries name nothing

    trace.text.clear();
    EXPECT_EQ(Zip_Unzip((root + "/none.zip").c_str(), save.c_str(), nullptr, 0, 0), 0);
    EXPECT_EQ(trace.text, "Unable to open " + root + "/none.zip for decompression");
}
