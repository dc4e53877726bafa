// Libraries opened on first use: a present library's functions are found
// (from many threads at once, opened once); a missing library or function
// gives null and one line saying what the run lacks, the library's line once.

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "ConsoleLines.h"
#include "Platform/LazyLibrary.h"

namespace {

class LazyLibraryTest : public testing::Test {
protected:
    void SetUp() override {
        saved_ = TraceConsole;
        TraceConsole = &lines_;
    }
    void TearDown() override { TraceConsole = saved_; }

    ConsoleLines lines_;
    tagIConsole* saved_ = nullptr;
};

TEST_F(LazyLibraryTest, AMissingLibrarySaysOnceWhatTheRunLacks) {
    LazyLibrary missing{"libtessarin_no_such_library.so.9", "Imaginary sounds"};
    EXPECT_EQ(LazyLibrary_Symbol(&missing, "play"), nullptr);
    EXPECT_EQ(LazyLibrary_Symbol(&missing, "stop"), nullptr);
    EXPECT_FALSE(LazyLibrary_IsOpen(&missing));
    ASSERT_EQ(lines_.Lines().size(), 1u) << lines_.text;
    EXPECT_EQ(lines_.Lines()[0].rfind("Imaginary sounds need libtessarin_no_such_library.so.9, which could not be "
                                      "loaded: ",
                                      0),
              0u)
        << lines_.text;
}

TEST_F(LazyLibraryTest, APresentLibraryIsOpenedOnceFromManyThreads) {
    LazyLibrary zlib{"libz.so.1", "Compression"};
    EXPECT_FALSE(LazyLibrary_IsOpen(&zlib)) << "nothing is opened before the first call";
    std::vector<void*> found(8, nullptr);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < found.size(); ++i)
        threads.emplace_back([&zlib, &found, i] { found[i] = LazyLibrary_Symbol(&zlib, "zlibVersion"); });
    for (std::thread& t : threads) t.join();
    ASSERT_NE(found[0], nullptr);
    for (void* f : found) EXPECT_EQ(f, found[0]);
    EXPECT_TRUE(LazyLibrary_IsOpen(&zlib));
    EXPECT_TRUE(lines_.text.empty()) << lines_.text;
    EXPECT_EQ(LazyLibrary_Symbol(&zlib, "tessarin_no_such_function"), nullptr);
    EXPECT_EQ(lines_.text, "libz.so.1 lacks tessarin_no_such_function\n");
}

}  // namespace
