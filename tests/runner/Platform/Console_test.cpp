#include "Platform/Console.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "Platform/Switches.h"

namespace {

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class ConsoleFiles : public testing::Test {
protected:
    void SetUp() override {
        // ctest runs every test in its own process at the same time: one pair of files each.
        std::string unique = std::to_string(getpid());
        traceFile = testing::TempDir() + "trace_log_" + unique + ".txt";
        outputFile = testing::TempDir() + "output_log_" + unique + ".txt";
        std::remove(traceFile.c_str());
        std::remove(outputFile.c_str());
        g_pDebugOutputFile = traceFile.c_str();
        g_pOutputFile = outputFile.c_str();
    }
    void TearDown() override {
        std::remove(traceFile.c_str());
        std::remove(outputFile.c_str());
        g_pDebugOutputFile = g_pOutputFile = nullptr;
        g_isHeadless = false;
    }
    std::string traceFile, outputFile;
};

TEST_F(ConsoleFiles, EachConsoleWritesItsOwnFile) {
    g_isHeadless = true;
    TraceConsole->Output("Code_Load()\n");
    OutputConsole->Output("ERROR!!! :: %s\n", "boom");
    TraceConsole->Output(nullptr);
    EXPECT_EQ(ReadFile(traceFile), "Code_Load()\n");
    EXPECT_EQ(ReadFile(outputFile), "ERROR!!! :: boom\n");
}

// Where an output line lands when no -output file is named: in the
// -debugoutput log, headless and in a window alike (a window's run prints it
// to standard output as well), so a warning never misses the log.
TEST_F(ConsoleFiles, WithoutAnOutputFileTheOutputConsoleJoinsTheLog) {
    const struct {
        bool headless;
        const char* standardOutput;
    } cases[] = {{true, ""}, {false, "Code_Load()\nERROR!!! :: boom\n"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.headless ? "headless" : "in a window");
        std::remove(traceFile.c_str());
        g_isHeadless = c.headless;
        g_pOutputFile = nullptr;
        testing::internal::CaptureStdout();
        TraceConsole->Output("Code_Load()\n");
        OutputConsole->Output("ERROR!!! :: %s\n", "boom");
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.standardOutput);
        EXPECT_EQ(ReadFile(traceFile), "Code_Load()\nERROR!!! :: boom\n");
        EXPECT_EQ(ReadFile(outputFile), "");
    }
}

TEST_F(ConsoleFiles, PercentSignsInArgumentsAreWrittenUnchanged) {
    g_isHeadless = true;
    OutputConsole->Output("%s\n", "C:/50%/saves/%d.ini");
    EXPECT_EQ(ReadFile(outputFile), "C:/50%/saves/%d.ini\n");
}

// The file's copy is cut at 4095 bytes but keeps its line end, wherever the
// line end came from, so the next message starts a line of its own.
TEST_F(ConsoleFiles, LongMessagesReachStdoutWholeButTheFileCut) {
    std::string longText(5000, 'x');
    testing::internal::CaptureStdout();
    TraceConsole->Output("%s\n", longText.c_str());
    TraceConsole->Output("%s", (longText + "\n").c_str());
    TraceConsole->Output("%s", longText.c_str());
    TraceConsole->Output("next\n");
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, longText + "\n" + longText + "\n" + longText + "next\n");
    const std::string cut(4095, 'x');
    EXPECT_EQ(ReadFile(traceFile), cut + "\n" + cut + "\n" + cut + "next\n");
}

TEST_F(ConsoleFiles, HeadlessPrintsNothingToStdout) {
    g_isHeadless = true;
    g_pDebugOutputFile = nullptr;
    testing::internal::CaptureStdout();
    TraceConsole->Output("StartGame() - DONE\n");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST_F(ConsoleFiles, DebugForwardReceivesTheFormattedText) {
    g_isHeadless = true;
    static std::string forwarded;
    Console_SetDebugForward([](const char* text) { forwarded += text; });
    OutputConsole->Output("value %d\n", 42);
    Console_SetDebugForward(nullptr);
    EXPECT_EQ(forwarded, "value 42\n");
}

TEST(TErrStreamConsole, GrowsAndKeepsEveryByte) {
    TErrStreamConsole console;
    EXPECT_EQ(console.m_capacity, 102400);
    EXPECT_STREQ(console.Text(), "");
    std::string chunk(1000, 'a');
    std::string expected;
    for (int i = 0; i < 150; ++i) {
        chunk[0] = static_cast<char>('A' + i % 26);
        console.Output("%s", chunk.c_str());
        expected += chunk;
    }
    EXPECT_GT(console.m_capacity, 150000);
    EXPECT_EQ(std::string(console.Text()), expected);
}


// Lines logged from several threads at once reach a console one whole line at
// a time, though the console itself guards nothing (as the test consoles and
// the error-stream console's scratch buffer do not).
class UnguardedLines : public tagIConsole {
public:
    void OutputV(const char* format, va_list args) override {
        char line[64];
        vsnprintf(line, sizeof line, format, args);
        for (const char* c = line; *c != '\0'; ++c) text.push_back(*c);  // one byte at a time: races show
    }
    std::string text;
};

TEST(ConsoleThreads, LinesFromManyThreadsArriveWhole) {
    UnguardedLines console;
    constexpr int kThreads = 4, kLines = 2000;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&console, t] {
            for (int i = 0; i < kLines; ++i) console.Output("thread %d line %d\n", t, i);
        });
    for (std::thread& thread : threads) thread.join();

    std::istringstream lines(console.text);
    std::vector<int> next(kThreads, 0);
    std::string line;
    int count = 0;
    while (std::getline(lines, line)) {
        int t = -1, i = -1;
        ASSERT_EQ(std::sscanf(line.c_str(), "thread %d line %d", &t, &i), 2) << line;
        ASSERT_TRUE(t >= 0 && t < kThreads) << line;
        EXPECT_EQ(i, next[static_cast<size_t>(t)]++) << "each thread's lines in its own order";
        ++count;
    }
    EXPECT_EQ(count, kThreads * kLines);
}

}  // namespace
