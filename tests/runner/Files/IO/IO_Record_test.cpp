// Input recording and playback: the record's bytes against a golden record
// laid out by hand, a recorded run played back step by step, the flags the
// command line sets, and damaged playback files.

#include "Files/IO/IO_Record.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ConsoleLines.h"
#include "InputFixture.h"
#include "Platform/Switches.h"

namespace {

std::vector<uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void Put(std::vector<uint8_t>& record, size_t at, uint32_t value, size_t bytes) {
    for (size_t b = 0; b < bytes; ++b) record[at + b] = static_cast<uint8_t>(value >> (8 * b));
}

// What a step's readers see of the recorded state.
struct Seen {
    bool aDown, aPressed, aReleased;
    std::string typed;
    bool leftDown, leftReleased;
    int32_t mouseX;
    bool operator==(const Seen&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Seen& s) {
    return out << "{A " << s.aDown << s.aPressed << s.aReleased << " \"" << s.typed << "\" left " << s.leftDown
               << s.leftReleased << " x " << s.mouseX << "}";
}

Seen Look() {
    return Seen{IO_KeyDown(kA),
                IO_KeyPressed(kA),
                IO_KeyReleased(kA),
                IO_GetKeyboardString(),
                IO_MouseButtonDown(kIOMouseLeft, 0),
                IO_MouseButtonReleased(kIOMouseLeft, 0),
                IO_GetMouseRoomX(0)};
}

class InputRecordTest : public InputTest {
protected:
    void SetUp() override {
        InputTest::SetUp();
        char pattern[] = "/tmp/tessarin_record_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
        IO_Record_Install();
    }
    void TearDown() override {
        IO_Shutdown();
        g_RecordInput = g_PlaybackInput = false;
        MemoryManager_Free(g_pRecordFile);
        g_pRecordFile = nullptr;
        std::filesystem::remove_all(folder_);
        InputTest::TearDown();
    }
    // The run starts with the command line's flags and file, as IO_Init does.
    void Start(bool record, bool playback, const std::string& file) {
        g_RecordInput = record;
        g_PlaybackInput = playback;
        MemoryManager_Free(g_pRecordFile);
        g_pRecordFile = MEM_STRDUP(file.c_str());
        IO_ResetState();
        IO_Init();
    }
    std::string Path(const char* name) const { return folder_ + "/" + name; }

    std::string folder_;
};

TEST_F(InputRecordTest, AStepIsRecordedAsTheGoldenRecordByteForByte) {
    g_IOServices.cursorPosition = [](int32_t* x, int32_t* y) {
        *x = -3;
        *y = 70000;
        return true;
    };
    const std::string file = Path("golden.rec");
    Start(true, false, file);
    Step();  // input queued before the first step is dropped
    IO_QueueKeyDown(kA, false);
    IO_QueueChar('h');
    IO_QueueChar(0x20AC);  // the euro sign, one unit
    IO_QueueMouseMove(12, 34);
    IO_QueueMouseDown(kIOMouseRight, 12, 34);
    IO_QueueWheelDown();
    Step();
    g_InputFrame.mouseButton[9] = 3;  // the last device's slot, as a script might leave it
    IO_RecordFrame();

    std::vector<uint8_t> golden(3034, 0);
    Put(golden, 0, 0x20AC, 2);         // last character
    Put(golden, 2, 'h', 2);            // keyboard string
    Put(golden, 4, 0x20AC, 2);
    Put(golden, 2052, kA, 4);          // last key
    Put(golden, 2056, kA, 4);          // current key
    golden[2060 + kA] = 1;             // key down
    golden[2572 + kA] = 1;             // key pressed
    Put(golden, 2828, kIOMouseRight, 4);  // mouse last button, device 0
    Put(golden, 2868, kIOMouseRight, 4);  // mouse button, device 0
    Put(golden, 2868 + 9 * 4, 3, 4);      // mouse button, device 9
    golden[2908 + 1] = 1;              // mouse down, right button
    golden[2968 + 1] = 1;              // mouse pressed, right button
    golden[3008] = 1;                  // wheel down
    Put(golden, 3018, static_cast<uint32_t>(-3), 4);  // cursor x
    Put(golden, 3022, 70000, 4);       // cursor y
    Put(golden, 3026, 12, 4);          // window mouse x
    Put(golden, 3030, 34, 4);          // window mouse y

    const std::vector<uint8_t> written = ReadFile(file);
    ASSERT_EQ(written.size(), 3 * golden.size()) << "each step's own record, then the one asked for";
    EXPECT_EQ(std::vector<uint8_t>(written.begin() + 2 * 3034, written.end()), golden);
    // The second step's record, written before device 9 was set, differs only there.
    golden[2868 + 9 * 4] = 0;
    EXPECT_EQ(std::vector<uint8_t>(written.begin() + 3034, written.begin() + 2 * 3034), golden);
}

// Units that a longer, earlier text left behind the terminator are not recorded.
TEST_F(InputRecordTest, TheRecordHoldsZerosAfterTheKeyboardStringsTerminator) {
    IO_SetKeyboardString("hello");
    IO_SetKeyboardString("hi");
    ASSERT_EQ(g_InputFrame.keyboardString[3], 'l') << "the buffer itself keeps the old text";
    uint8_t record[kIORecordBytes];
    IO_Record_Encode(g_InputFrame, record);
    EXPECT_EQ(record[2], 'h');
    EXPECT_EQ(record[4], 'i');
    for (size_t at = 6; at < 2052; ++at) ASSERT_EQ(record[at], 0) << "byte " << at;
}

TEST_F(InputRecordTest, PlayingBackARecordingReproducesEveryStepAndThenHoldsTheLastState) {
    const std::string file = Path("run.rec");
    Start(true, false, file);
    // Each step's live input, queued before the step.
    const std::vector<void (*)()> script = {
        [] { IO_QueueMouseMove(40, 5); },
        [] { IO_QueueKeyDown(kA, false), IO_QueueChar('x'); },
        [] { IO_QueueMouseDown(kIOMouseLeft, 41, 6), IO_QueueMouseMove(41, 6); },
        [] { IO_QueueKeyUp(kA), IO_QueueChar('y'), IO_QueueMouseUp(kIOMouseLeft, 90, 6), IO_QueueMouseMove(90, 6); },
        [] { IO_QueueChar(8); },
        [] { IO_QueueKeyDown(kA, false), IO_QueueMouseDown(kIOMouseLeft, 7, 7), IO_QueueMouseMove(7, 7); },
    };
    std::vector<Seen> recorded;
    for (auto live : script) {
        live();
        Step();
        recorded.push_back(Look());
    }
    IO_Shutdown();
    ASSERT_EQ(ReadFile(file).size(), script.size() * kIORecordBytes) << "n steps, n records";

    Start(false, true, file);
    for (size_t step = 0; step < recorded.size(); ++step) {
        // Live keys, characters and moves during playback change nothing.
        IO_QueueKeyDown(kB, false);
        IO_QueueKeyUp(kA);
        IO_QueueChar('z');
        IO_QueueMouseMove(500, 500);
        Step();
        EXPECT_EQ(Look(), recorded[step]) << "step " << step;
        EXPECT_FALSE(IO_KeyDown(kB)) << "step " << step;
    }
    // Past the end: the last record's held state stays, its edges go.
    Seen last = recorded.back();
    last.aPressed = last.aReleased = last.leftReleased = false;
    ASSERT_TRUE(last.aDown && last.leftDown) << "the script ends with A and the left button held";
    for (int extra = 0; extra < 2; ++extra) {
        Step();
        EXPECT_EQ(Look(), last) << "step " << recorded.size() + extra;
        EXPECT_FALSE(IO_MouseButtonPressed(kIOMouseLeft, 0));
    }
}

// The command line's two flags and what the run does with its one file.
TEST_F(InputRecordTest, TheFlagsDecideWhetherTheFileIsWrittenOrRead) {
    struct Case {
        const char* name;
        bool record, playback, fileExists;
        size_t sizeAfter;    // the file's size after three steps; npos: no file
        bool liveKeySeen;
    };
    constexpr size_t kNoFile = std::string::npos;
    const std::vector<uint8_t> oneRecord(kIORecordBytes, 0);
    for (const Case& c : {
             Case{"record", true, false, false, 3 * kIORecordBytes, true},
             Case{"record over an old file", true, false, true, 3 * kIORecordBytes, true},
             Case{"record and playback: only playback", true, true, true, kIORecordBytes, false},
             Case{"playback of a missing file: no input", false, true, false, kNoFile, false},
             Case{"neither", false, false, false, kNoFile, true},
         }) {
        SCOPED_TRACE(c.name);
        const std::string file = Path("flags.rec");
        std::filesystem::remove(file);
        if (c.fileExists) WriteFile(file, oneRecord);
        ScopedConsoleLines said(&OutputConsole);
        Start(c.record, c.playback, file);
        EXPECT_EQ(said.Has("Input playback file \"" + file + "\" could not be opened"), c.playback && !c.fileExists);
        bool seen = false;
        for (int step = 0; step < 3; ++step) {
            IO_QueueKeyDown(kB, false);
            Step();
            seen = seen || IO_KeyDown(kB);
            IO_QueueKeyUp(kB);
        }
        IO_Shutdown();
        EXPECT_EQ(seen, c.liveKeySeen);
        EXPECT_EQ(std::filesystem::exists(file) ? std::filesystem::file_size(file) : kNoFile, c.sizeAfter);
    }
}

TEST_F(InputRecordTest, AStringWithoutTerminatorEndsAt1024UnitsAndACutRecordFillsWhatItReaches) {
    std::vector<uint8_t> bytes(kIORecordBytes, 0);
    for (size_t unit = 0; unit < 1025; ++unit) Put(bytes, 2 + 2 * unit, 'k', 2);
    Put(bytes, 2052, 11, 4);  // last key
    Put(bytes, 2056, 12, 4);  // current key
    // The second record stops inside the current key: the fields before it are read.
    std::vector<uint8_t> cut(2 + 2050 + 4 + 2, 0);
    Put(cut, 0, 'q', 2);
    Put(cut, 2, 'w', 2);
    Put(cut, 2052, 21, 4);
    Put(cut, 2056, 0xFFFF, 2);
    bytes.insert(bytes.end(), cut.begin(), cut.end());
    const std::string file = Path("damaged.rec");
    WriteFile(file, bytes);
    Start(false, true, file);

    Step();
    EXPECT_EQ(std::string(IO_GetKeyboardString()), std::string(1024, 'k'));
    EXPECT_EQ(g_InputFrame.keyboardString[1024], 0);
    EXPECT_EQ(g_KeyboardStringLength, 1024);
    EXPECT_EQ(IO_GetLastKey(), 11);
    EXPECT_EQ(IO_GetCurrentKey(), 12);

    Step();
    EXPECT_EQ(IO_GetLastChar(), 'q');
    EXPECT_EQ(std::string(IO_GetKeyboardString()), "w");
    EXPECT_EQ(IO_GetLastKey(), 21);
    EXPECT_EQ(IO_GetCurrentKey(), 12) << "a field the record does not hold whole is kept";
}

}  // namespace
