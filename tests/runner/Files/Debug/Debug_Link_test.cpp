// The debugger link end to end over 127.0.0.1: a tool (a plain POSIX socket
// of the test, every wait bounded) greets the link's server and sends
// packets; the link's state, log lines and replies are checked. Hostile
// packets go straight to ProcessDebugPacket from exact-size heap copies, so
// the sanitizers see any read past their end.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "../Run/StepDriver.h"
#include "ConsoleLines.h"
#include "DebugTool.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Code/Code_Services.h"
#include "Files/Code/Code_Array.h"
#include "Files/Code/VM_Debug.h"
#include "Files/Code/VM_DebugReferences.h"
#include "Files/Debug/Debug_Link.h"
#include "Files/Debug/Debug_Output.h"
#include "Files/Debug/Profiler.h"
#include "Files/Networking/Linux/vxServerM.h"
#include "Files/Networking/Network_Debugger.h"
#include "Files/Networking/Network_Packet.h"
#include "Files/Run/Run_Main.h"
#include "Files/Run/Run_Services.h"
#include "Files/Variable/Variable_RunState.h"
#include "Platform/MemoryManager.h"
#include "Platform/Timing.h"

namespace {

using namespace debugtool;

// Fixture that plays both ends of the connection from the test's own thread: the tool's reads take
// Serve as a callback, so the link gets its turns while the tool waits. The link, the
// interpreter's debug state and the profiler are globals, so every test starts from set values and
// hands them back.
class DebugLinkTest : public ::testing::Test {
protected:
    // Stops short of creating a server, since some tests check what the link does with none. The
    // globals are set here as well as in TearDown, so a test does not depend on what ran before
    // it.
    void SetUp() override {
        MemoryManager_StaticInit();
        DebugLink_Install();
        VM_ClearBreakpoints();
        g_DebugStep = DebugStepState{};
        g_RoomChangeCode = kRoomChangeNone;
        g_SleepEnabled = true;
        g_DebuggerPause = false;
        g_RunState = RunState{};
    }
    // The tool goes first, then the link. Tests put addresses of their own locals into
    // BreakpointTable, so the table must be emptied before a later tick could write through them.
    void TearDown() override {
        tool_.reset();
        DebugLink_Reset();
        Debug_OutputFree();
        Profiler::Free();
        g_Profiler = ProfilerState{};
        Profiler_Active = false;
        VM_ClearBreakpoints();
        g_DebugStep = DebugStepState{};
        g_NetDebuggerHooks = NetDebuggerHooks{};
        Code_Services_Reset();
        RunServices_Reset();
        g_SleepEnabled = true;
        g_DebuggerPause = false;
    }

    // A server and a tool that has greeted it.
    void Connect() {
        // Port 0 lets the system pick a free port, so no fixed number can clash with another
        // process. A failed ASSERT leaves only this helper; the calling test carries on.
        ASSERT_TRUE(DebugLink_CreateServer(0));
        tool_ = std::make_unique<Tool>();
        ASSERT_TRUE(Greet(*tool_));
        ASSERT_TRUE(DebugLink_IsConnected());
    }
    // Sends a request and has the link take it in.
    void Send(const std::string& packet) {
        // Reads no reply, so it suits commands that send none. A reply left unread here would be
        // the first thing the next Ask gets.
        ASSERT_TRUE(tool_->Send(packet));
        for (int i = 0; i < 20; ++i) Serve();  // nothing here is timed: the rounds only let the bytes arrive
    }
    // Uses EXPECT because ASSERT macros return without a value and so do not compile in a function
    // returning a string. Passing Serve lets the link work on the request while this same thread
    // waits for the answer.
    std::string Ask(const std::string& packet) {
        EXPECT_TRUE(tool_->Send(packet));
        return tool_->ReadReply(Serve);
    }

    // Both captures are built with the fixture, before SetUp, and outlive TearDown. Lines gather
    // over the whole test, so a match may come from any earlier step of it.
    ScopedConsoleLines output_{&OutputConsole};
    ScopedConsoleLines trace_{&TraceConsole};
    std::unique_ptr<Tool> tool_;
};

// --- connecting ---------------------------------------------------------------------------------

TEST_F(DebugLinkTest, ADebuggerConnectionConnectsTheLinkOnLoopbackOnly) {
    Connect();
    EXPECT_TRUE(output_.Has("Debugger connected"));
    vxServer* server = DebugLink_Server();
    ASSERT_NE(server, nullptr);
    sockaddr_in bound{};
    socklen_t size = sizeof bound;
    // Asks the system for the address the listening socket really has, instead of relying on what
    // the link was told to bind.
    ASSERT_EQ(getsockname(server->m_listener->m_handle, reinterpret_cast<sockaddr*>(&bound), &size), 0);
    EXPECT_EQ(ntohl(bound.sin_addr.s_addr), INADDR_LOOPBACK) << "the debug server listens on 127.0.0.1 alone";
    EXPECT_TRUE(Debug_IsConnected()) << "the interpreter sees the link through its hook";
}

TEST_F(DebugLinkTest, AToolThatAnswersTheGreetingWronglyIsClosedAndNeverConnected) {
    ASSERT_TRUE(DebugLink_CreateServer(0));
    Tool tool;
    ASSERT_TRUE(tool.Connect(DebugLink_ServerPort()));
    // The greeting is read to its full length before anything is sent, so the login can fail only
    // on the answer itself.
    ASSERT_EQ(tool.Read(kNetGreetingLength, Serve).size(), static_cast<size_t>(kNetGreetingLength));
    ASSERT_TRUE(tool.Send(Words({kNetAnswerWord1, 0, 16, 0})));
    EXPECT_TRUE(tool.SeesEnd(Serve)) << "the connection is closed, not left open";
    EXPECT_TRUE(trace_.Has("ERROR: login failed"));
    EXPECT_FALSE(DebugLink_IsConnected());
    EXPECT_FALSE(output_.Has("Debugger disconnected")) << "a tool that never connected does not disconnect";
}

TEST_F(DebugLinkTest, WithoutAServerTheTickDoesNothingAndKeepsNoOutputBuffer) {
    // Taken before the line is written: a buffer set up for it, or anything the tick allocates and
    // keeps, would raise the block count.
    const int32_t blocks = MemoryManager_BlocksInUse();
    TConsole trace(TConsole::kTraceTarget);
    trace.Output("%s", "a line\n");
    Debug_Tick();
    EXPECT_EQ(MemoryManager_BlocksInUse(), blocks);
    EXPECT_EQ(Debug_OutputBytesHeld(), 0u) << "no server: console lines are not kept";
    EXPECT_EQ(g_DebugStep.serviceTime, 0) << "no service pass ran";
    EXPECT_EQ(DebugLink_TakeMeanFrameRate(), 0);

    ASSERT_TRUE(DebugLink_CreateServer(0));
    trace.Output("%s", "kept\n");
    EXPECT_GT(Debug_OutputBytesHeld(), 0u) << "with a server the lines wait for the tool";
    // Destroying the server must also drop the lines still waiting, as no tool can fetch them any
    // more.
    DebugLink_DestroyServer();
    EXPECT_EQ(Debug_OutputBytesHeld(), 0u);
}

TEST_F(DebugLinkTest, ClosingTheConnectionClearsBreakpointsUnpausesAndDisconnects) {
    Connect();
    uint32_t word = 0x12345678u;
    // A local word plays the instruction: the entry holds the code's own word first, then its
    // address. Slot 3 is used so that clearing just the first slot would not pass.
    BreakpointTable[3] = Breakpoint{word, reinterpret_cast<uint8_t*>(&word)};
    Send(Request(3));
    ASSERT_TRUE(DebugLink_IsPaused());
    // Sleep goes off and the profiler on by hand, the opposite of what the disconnect must leave,
    // so the checks below cannot pass on values that were never touched.
    g_SleepEnabled = false;
    Profiler::SetEnabled(true);
    ScriptValue array = ScriptValue_Undefined();
    const ScriptValue one = ScriptValue_Real(1);
    ScriptValue_AssignIndexed(&array, &one, 0);
    DebugReferences_Note(&array);  // handed out to this tool
    ASSERT_EQ(DebugReferences_Count(), 1);
    tool_->Close();
    // The close reaches the link only through the socket, so it is served until it notices, for at
    // most 1000 rounds with a millisecond's sleep in each.
    for (int i = 0; i < 1000 && DebugLink_IsConnected(); ++i) {
        Serve();
        usleep(1000);
    }
    EXPECT_FALSE(DebugLink_IsConnected());
    EXPECT_TRUE(output_.Has("Debugger disconnected"));
    EXPECT_EQ(BreakpointTable[3].address, nullptr);
    EXPECT_FALSE(DebugLink_IsPaused());
    EXPECT_FALSE(g_DebuggerPause);
    EXPECT_TRUE(g_SleepEnabled) << "room-speed sync back on";
    EXPECT_FALSE(g_Profiler.enabled);
    EXPECT_EQ(DebugReferences_Count(), 0) << "the next tool gets no references it was never given";
    ScriptValue_Free(&array);
}

// --- control commands ---------------------------------------------------------------------------

TEST_F(DebugLinkTest, PauseResumeAndStepChangeTheHeldAndStepState) {
    // Static so that a lambda without captures can count in it. It is zeroed in a statement of its
    // own because a static keeps its value when the test is repeated in one process.
    static int raised;
    raised = 0;
    g_DebugLinkServices.bringToFront = [] { ++raised; };
    Connect();
    Send(Request(4));
    EXPECT_EQ(raised, 0) << "resuming a game that was not held raises nothing";
    Send(Request(3));
    EXPECT_TRUE(DebugLink_IsPaused());
    EXPECT_TRUE(g_DebuggerPause) << "the run loop skips its steps";
    EXPECT_TRUE(g_Profiler.paused);

    // A step both lets the game go and leaves its kind behind: 2 must show up in the link's
    // request and in the interpreter's mode, which have to agree.
    Send(Request(6, Words({2})));
    EXPECT_FALSE(DebugLink_IsPaused());
    EXPECT_EQ(DebugLink_StepRequest(), 2);
    EXPECT_EQ(g_DebugStep.mode, 2) << "the kind goes to the interpreter";

    Send(Request(3));
    EXPECT_EQ(DebugLink_StepRequest(), -1) << "pausing clears the step";
    EXPECT_EQ(g_DebugStep.mode, -1);
    Send(Request(4));
    EXPECT_FALSE(DebugLink_IsPaused());
    EXPECT_FALSE(g_DebuggerPause);
    EXPECT_FALSE(g_Profiler.paused);
    // One in total: the first resume found nothing held, and the step that ended the first hold
    // raised nothing either.
    EXPECT_EQ(raised, 1) << "resuming brings the window to the front";
    // Takes the lambda out again, as TearDown has no line of its own for these services.
    g_DebugLinkServices = DebugLinkServices{};
}

// The tick takes the breakpoints out while it serves the tool and puts the
// table's back after: a breakpoint removed meanwhile leaves the code as it was.
TEST_F(DebugLinkTest, TheTickServesTheToolWithTheBreakpointsOut) {
    Connect();
    uint32_t word = 0x11111111u;
    BreakpointTable[0] = Breakpoint{word, reinterpret_cast<uint8_t*>(&word)};
    Debug_Tick();
    EXPECT_EQ(word, kVMBreakpointWord) << "armed after the tick";
    // The body is a parameter word 0, a count of 1, then one entry: the 64-bit address and a 0
    // that asks for removal.
    ASSERT_TRUE(tool_->Send(Request(9, Words({0, 1}) + U64(reinterpret_cast<uintptr_t>(&word)) + Words({0}))));
    // Calls Debug_Tick itself, because taking the breakpoints out, serving and putting them back
    // is what is tested. The word goes from 0x11111111 to the breakpoint word and, once its entry
    // is gone, back to 0x11111111.
    for (int i = 0; i < 1000 && BreakpointTable[0].address != nullptr; ++i) {
        Debug_Tick();
        usleep(1000);
    }
    EXPECT_EQ(BreakpointTable[0].address, nullptr);
    EXPECT_EQ(word, 0x11111111u) << "the removed breakpoint's word is back in the code";
}

TEST_F(DebugLinkTest, RestartAndTheSelectedInstance) {
    Connect();
    Send(Request(14));
    EXPECT_EQ(g_RoomChangeCode, kRoomChangeRestart);
    // The whole reply is four words: the magic, the length of 16 bytes, the command and the
    // selected id, where 0xFFFFFFFF is -1 for no selection.
    EXPECT_EQ(Ask(Request(15)), Words({kNetDebuggerMagic, 16, 15, 0xFFFFFFFFu}));
}

TEST_F(DebugLinkTest, UnknownCommandsAreReportedAndAnsweredWithNothing) {
    Connect();
    // The log prints the number as signed, so 0x80000000 is looked for as -2147483648.
    for (uint32_t command : {0u, 5u, 20u, 0x80000000u}) {
        SCOPED_TRACE(command);
        Send(Request(command));
        EXPECT_TRUE(output_.Has("ProcessDebugPacket called with unknown command " +
                                std::to_string(static_cast<int32_t>(command))));
    }
    EXPECT_TRUE(tool_->Quiet(Serve));
    EXPECT_FALSE(DebugLink_IsPaused());
}

TEST_F(DebugLinkTest, APacketWhoseSecondWordIsNot44IsNotTheLinks) {
    Connect();
    std::string pause = Request(3);
    // Byte 4 is the low byte of the second word, so 44 becomes 45. All other bytes stay as built,
    // which leaves this word as the only reason to ignore the packet.
    pause[4] = 45;
    Send(pause);
    EXPECT_FALSE(DebugLink_IsPaused());
    EXPECT_FALSE(output_.text.find("ProcessDebugPacket") != std::string::npos);
    Send(Request(3));
    EXPECT_TRUE(DebugLink_IsPaused()) << "the connection still takes the link's packets";
}

TEST_F(DebugLinkTest, BreakpointsAreSetAndClearedOnlyFromAWholeList) {
    Connect();
    uint32_t word = 0x12345678u;
    auto* address = reinterpret_cast<uint8_t*>(&word);
    // One list entry is 12 bytes: a 64-bit address and a word that is 0 to remove and 1 to add.
    const auto remove = U64(reinterpret_cast<uintptr_t>(address)) + Words({0});
    const auto foreign = U64(0x1000) + Words({1});  // not an instruction of any code body
    struct Case {
        const char* name;
        std::string body;  // after the parameter word
        bool removed;
    };
    // A list is applied whole or not at all: with a count of 2 and one entry sent, even that
    // complete entry must have no effect. In a whole list an unknown address is passed over and
    // the entries after it still count, so the last case removes slot 0.
    const Case cases[] = {
        {"a count far beyond the packet", Words({0xFFFFFFFFu}) + remove, false},
        {"one entry more than sent", Words({2}) + remove, false},
        {"a foreign address to add", Words({1}) + foreign, false},
        {"a whole list", Words({2}) + foreign + remove, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VM_ClearBreakpoints();
        // Filled anew for each case, so that a removal in one cannot decide the next.
        BreakpointTable[0] = Breakpoint{word, address};
        Send(Request(9, Words({0}) + c.body));
        EXPECT_EQ(BreakpointTable[0].address == nullptr, c.removed);
        // The other slots must stay empty, which shows that address 0x1000 was never taken into
        // the table.
        for (int i = 1; i < kVMBreakpointSlots; ++i) EXPECT_EQ(BreakpointTable[i].address, nullptr) << i;
    }
}

// --- request and reply --------------------------------------------------------------------------

TEST_F(DebugLinkTest, StatusReportsTheFrameRateMeanAndAppliesItsFlags) {
    Connect();
    Send(Request(3));  // held: the tick adds no samples
    TConsole(TConsole::kTraceTarget).Output("%s", "for the tool\n");
    DebugLink_AddFrameRateSample(30);
    DebugLink_AddFrameRateSample(61);
    const int32_t echo = 0x5EED;
    // The parameters are a word to echo and the flags. Flags of 2 set bit 1 and leave bit 0 clear,
    // so one request shows sync going off and the profiler staying off.
    ReplyReader r(Ask(Request(1, Words({static_cast<uint32_t>(echo), 2}))));
    EXPECT_EQ(r.U32(), kNetDebuggerMagic);
    r.U32();
    EXPECT_EQ(r.U32(), 1u);
    EXPECT_EQ(r.U32(), 1u) << "paused";
    EXPECT_EQ(r.S32(), echo);
    EXPECT_EQ(r.S32(), 45) << "(30 + 61) / 2, truncated";
    EXPECT_GT(r.U32(), 0u) << "memory in use";
    EXPECT_EQ(r.U64(), 0u);
    EXPECT_NE(r.String().find("for the tool\n"), std::string::npos) << "the pending output";
    EXPECT_FALSE(g_SleepEnabled) << "bit 1 turns room-speed sync off";
    EXPECT_FALSE(g_Profiler.enabled);

    // Flags of 1 reverse both settings. The loop skips the magic, length, command and held words,
    // and the next read skips the echo, which brings the reader to the mean.
    ReplyReader again(Ask(Request(1, Words({0, 1}))));
    for (int i = 0; i < 4; ++i) again.U32();
    again.U32();
    EXPECT_EQ(again.S32(), 0) << "the sums were reset";
    again.U32();
    again.U64();
    EXPECT_EQ(again.String(), "") << "the output was sent once";
    EXPECT_TRUE(g_SleepEnabled);
    EXPECT_TRUE(g_Profiler.enabled) << "bit 0 enables the profiler";
}

TEST_F(DebugLinkTest, TheTickAddsTheRunLoopsFrameRateWhileRunning) {
    Connect();
    g_RunState.fps = 40;
    Debug_Tick();
    g_RunState.fps = 20;
    Debug_Tick();
    // (40 + 20) / 2 is 30. Taking the mean also empties the sums, so the check after the pause
    // sees only what was added since.
    EXPECT_EQ(DebugLink_TakeMeanFrameRate(), 30);
    Send(Request(3));
    Debug_Tick();
    EXPECT_EQ(DebugLink_TakeMeanFrameRate(), 0) << "no samples while held";
}

TEST_F(DebugLinkTest, ABatchAnswersEachSubCommandInOrderAfterItsNumber) {
    Connect();
    // A count of 3, then the parts back to back: 1 with echo 111 and flags 0, 1 with echo 222 and
    // flags 0, and 0x7FFF alone. Parts carry no length, so each must use up exactly its own words
    // for the next to be found.
    const std::string body = Words({3, 1, 111, 0, 1, 222, 0, 0x7FFF});
    ReplyReader r(Ask(Request(19, body)));
    EXPECT_EQ(r.U32(), kNetDebuggerMagic);
    const uint32_t length = r.U32();
    EXPECT_EQ(r.U32(), 19u);
    EXPECT_EQ(r.U32(), 3u);
    for (uint32_t echo : {111u, 222u}) {
        EXPECT_EQ(r.U32(), 1u);
        EXPECT_EQ(r.U32(), 0u);
        EXPECT_EQ(r.U32(), echo);
        r.S32();
        r.U32();
        r.U64();
        r.String();
        r.S32();  // no profiler frames yet: the samples are one s32 0
    }
    EXPECT_EQ(r.U32(), 0x7FFFu) << "an unknown sub-command is echoed with no body";
    EXPECT_EQ(r.Left(), 0u);
    // Holds only because the reader has reached the end: the length counts the header too, not
    // just the body.
    EXPECT_EQ(length, r.At()) << "the length word is the reply's size";
    EXPECT_TRUE(trace_.Has("Debug_ReadCommand: unknown command 32767"));

    ReplyReader hostile(Ask(Request(19, Words({0x7FFFFFFF, 0x7FFF}))));
    for (int i = 0; i < 3; ++i) hostile.U32();
    EXPECT_EQ(hostile.U32(), 1u) << "a count the packet cannot hold answers what it holds";
    EXPECT_EQ(hostile.U32(), 0x7FFFu);
    EXPECT_EQ(hostile.Left(), 0u);
}

TEST_F(DebugLinkTest, ABatchOfStatusAndInstancesHoldsBothBodiesInOrder) {
    // The batch is status (1, 0xAB, 0) followed by instances (7, 1, 999999). The two bodies differ
    // in shape, so a status body that is a word too long or short would shift the 7 read after it.
    Connect();
    ReplyReader r(Ask(Request(19, Words({2, 1, 0xAB, 0, 7, 1, 999999}))));
    for (int i = 0; i < 3; ++i) r.U32();
    EXPECT_EQ(r.U32(), 2u);
    EXPECT_EQ(r.U32(), 1u);
    EXPECT_EQ(r.U32(), 0u) << "running";
    EXPECT_EQ(r.U32(), 0xABu);
    r.S32();
    r.U32();
    r.U64();
    r.String();
    r.S32();
    EXPECT_EQ(r.U32(), 7u);
    EXPECT_EQ(r.U32(), 1u) << "one instance asked for";
    EXPECT_EQ(r.U32(), 999999u);
    EXPECT_EQ(r.U32(), 0u) << "no such instance";
    EXPECT_EQ(r.Left(), 0u);
}

TEST_F(DebugLinkTest, TheStateReplyIsTheBasicOneWhileRunningAndTheWholeOneWhileHeld) {
    Connect();
    ReplyReader running(Ask(Request(11, Words({0}))));
    for (int i = 0; i < 3; ++i) running.U32();
    // The first word after the header tells the tool which form follows: 0 for the basic one, 1
    // for the whole one.
    EXPECT_EQ(running.U32(), 0u);

    Send(Request(3));
    ReplyReader held(Ask(Request(11, Words({0}))));
    for (int i = 0; i < 3; ++i) held.U32();
    EXPECT_EQ(held.U32(), 1u);
    EXPECT_GT(held.U32(), 0u) << "memory in use";
    EXPECT_EQ(held.U64(), 0u);
    EXPECT_EQ(held.U64(), ~uint64_t{0}) << "no interpreter frame";
}

TEST_F(DebugLinkTest, TheGameStructureIsSentAsOnePacket) {
    Connect();
    const std::string packet = Ask(Request(2));
    ReplyReader r(packet);
    EXPECT_EQ(r.U32(), kNetDebuggerMagic);
    EXPECT_EQ(r.U32(), packet.size());
    EXPECT_EQ(r.U32(), 2u);
    EXPECT_EQ(r.U32(), 0x5645525Fu) << "'VER_' first";
    // Words gives the tag the same byte layout as the packet, and both strings carry their length,
    // so zero bytes in the packet do not cut the search short.
    EXPECT_NE(packet.find(Words({0x544D4C4Eu})), std::string::npos) << "the 'TMLN' section";
    EXPECT_EQ(trace_.Starting("Debug_SendGameStructure: packet size " + std::to_string(packet.size())).size(), 1u);
}

TEST_F(DebugLinkTest, TheMemoryFigureLeavesOutTheLinksOwnBuffers) {
    Connect();
    Debug_OutputAppend("pending\n");
    // Summed in 64 bits so that adding the sizes cannot wrap. The comparison below is an upper
    // bound, which lets the figure leave out more than these two buffers.
    const int64_t held = int64_t{kNetDebuggerBufferSize} + static_cast<int64_t>(Debug_OutputBytesHeld());
    EXPECT_LE(int64_t{DebugLink_MemoryInUse()} + held, int64_t{MemoryManager_BytesInUse()});
    EXPECT_GT(DebugLink_MemoryInUse(), 0u);
}

// --- hostile packets ------------------------------------------------------------------------------

// Every command cut at every point: nothing changes, nothing is read past the end.
TEST_F(DebugLinkTest, CutPacketsChangeNothing) {
    // No tool connects: the packets are handed straight to ProcessDebugPacket with a null first
    // argument and a reply buffer of the test's own.
    ASSERT_TRUE(DebugLink_CreateServer(0));
    uint32_t word = 0x12345678u;
    auto* address = reinterpret_cast<uint8_t*>(&word);
    const std::string whole[] = {
        Request(1, Words({7, 3})),
        Request(6, Words({1})),
        Request(9, Words({0, 1}) + U64(reinterpret_cast<uintptr_t>(address)) + Words({0})),
        Request(11, Words({0x7F})),
        Request(19, Words({2, 1, 9, 0, 11, 0x7F})),  // a whole first part would change nothing either
        Request(7, Words({2, 100001, 100002})),
        Request(8, Words({1}) + U64(0x1234)),
        Request(10, Words({1, 1, 2}) + std::string("w\0", 2) + Words({1, 0x12345678, 0, 0, 0, 0})),
        Request(12, Words({1}) + U64(0x1234) + Words({0})),
        Request(13, Words({1, 0, 0, 0})),
        Request(16, Words({1, 0, 0})),
        Request(17, Words({0, 0, 0, 0, 0}) + U64(0)),
        Request(18, Words({1, 0, 1})),
    };
    IBuffer reply(64, eBuffer_Grow, 1);
    for (const std::string& packet : whole) {
        // The cut stays below the packet's size, so the complete packet, which may well change
        // something, is never handed over.
        for (size_t cut = 0; cut < packet.size(); ++cut) {
            SCOPED_TRACE(testing::Message() << "command " << static_cast<int>(packet[12]) << " cut at " << cut);
            BreakpointTable[0] = Breakpoint{word, address};
            // The block is exactly as long as the cut, so reading one byte more leaves the
            // allocation. A cut of 0 still gets a one-byte block, but the length passed on is 0.
            const auto bytes = std::make_unique<uint8_t[]>(cut == 0 ? 1 : cut);
            std::memcpy(bytes.get(), packet.data(), cut);
            ProcessDebugPacket(nullptr, &reply, bytes.get(), static_cast<int32_t>(cut));
            // The checks mirror what whole packets would do: command 6 leaves step request 1,
            // command 9 removes this very address, and command 1 with flags 3 turns sync off.
            EXPECT_FALSE(DebugLink_IsPaused());
            EXPECT_EQ(DebugLink_StepRequest(), -1);
            EXPECT_EQ(BreakpointTable[0].address, address);
            EXPECT_TRUE(g_SleepEnabled);
        }
    }
}

// --- the pause loop and the keep-alive thread ---------------------------------------------------

TEST_F(DebugLinkTest, ThePauseLoopEndsWithTrueOnAStepAndFalseOnResume) {
    Connect();
    struct Case {
        std::string packet;
        bool step;
    };
    for (const Case& c : {Case{Request(6, Words({0})), true}, Case{Request(4), false}}) {
        ASSERT_TRUE(tool_->Send(c.packet));  // waiting before the loop starts
        // Should the packet never be taken, closing the tool ends the loop (a disconnect resumes).
        std::atomic<bool> done{false};
        // The pause loop blocks this thread, so only another one can end a wait that goes wrong.
        // It uses shutdown, not close, because the Tool still owns the descriptor and closes it
        // later.
        std::thread watchdog([&] {
            for (int i = 0; i < kWaitMs && !done; ++i) usleep(1000);
            if (!done) shutdown(tool_->Fd(), SHUT_RDWR);
        });
        const bool stepped = DebugLink_PauseLoop();
        // Set before the join: otherwise the watchdog would wait out its full time and then hang
        // up the connection the next case needs.
        done = true;
        watchdog.join();
        EXPECT_EQ(stepped, c.step);
        EXPECT_FALSE(DebugLink_IsPaused());
        // A hang-up by the watchdog also ends the loop, so being still connected shows that the
        // packet did it.
        EXPECT_TRUE(DebugLink_IsConnected());
    }
}

TEST_F(DebugLinkTest, TheKeepAliveThreadAnswersWhileAModalDialogIsOpen) {
    Connect();
    {
        // The inner block sets the thread's life: it runs while this object exists, and the
        // object's end must have stopped it before the checks after the block.
        const DebugModalScope dialog;  // as show_message does while connected
        ASSERT_TRUE(DebugLink_ModalThreadRunning());
        EXPECT_TRUE(g_Profiler.paused);
        ASSERT_TRUE(tool_->Send(Request(1, Words({77, 0}))));
        ReplyReader r(tool_->ReadReply());  // nothing on this thread serves the link
        EXPECT_EQ(r.U32(), kNetDebuggerMagic);
        r.U32();
        EXPECT_EQ(r.U32(), 1u);
        r.U32();
        EXPECT_EQ(r.U32(), 77u);
    }
    EXPECT_FALSE(DebugLink_ModalThreadRunning());
    EXPECT_FALSE(g_Profiler.paused);
}

TEST_F(DebugLinkTest, NoKeepAliveThreadWithoutADebugger) {
    // A server alone is not enough; the thread starts only once a tool is connected.
    ASSERT_TRUE(DebugLink_CreateServer(0));
    const DebugModalScope dialog;
    EXPECT_FALSE(DebugLink_ModalThreadRunning());
}

// --- the interpreter's service and the ping -----------------------------------------------------

TEST_F(DebugLinkTest, LongCodeServesTheLinkAtMostEveryHalfSecond) {
    static int ticks;
    ticks = 0;
    g_RunnerServices.debugTick = [] { ++ticks; };
    struct Case {
        int64_t sinceService;
        int expected;
    };
    for (const Case& c : {Case{600'000, 1}, Case{100'000, 0}}) {
        ticks = 0;
        // Puts the last service in the past: 600,000 microseconds is over the half second and
        // 100,000 is under it, so the first case is served and the second is not.
        g_DebugStep.serviceTime = Timing_Time() - c.sinceService;
        g_DebugStep.instructionCount = 20000;  // this instruction passes the count
        // The word passed in must come back unchanged, whether or not the link is served.
        EXPECT_EQ(VM_DebugCheck(nullptr, 0, 0x1234u), 0x1234u);
        // The count starts over even when no service was due, so the clock is looked at once per
        // run of instructions and not at each one after.
        EXPECT_EQ(g_DebugStep.instructionCount, 0);
        EXPECT_EQ(ticks, c.expected) << c.sinceService;
    }
    ticks = 0;
    // A service time of 0 must not bring on a service by itself: 100 goes to 101, far from 20000,
    // and the time is not what decides.
    g_DebugStep.serviceTime = 0;
    g_DebugStep.instructionCount = 100;
    VM_DebugCheck(nullptr, 0, 0);
    EXPECT_EQ(ticks, 0) << "only when the count passes 20000";
}

TEST_F(DebugLinkTest, ThePingAnnouncesTheGameUntilAToolConnects) {
    // A datagram socket on loopback takes the tool's place. Its port is left 0 for the system to
    // choose, and getsockname then writes the chosen one back into the same address.
    const int peer = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof at;
    ASSERT_EQ(bind(peer, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
    getsockname(peer, reinterpret_cast<sockaddr*>(&at), &size);
    const int port = ntohs(at.sin_port);

    ASSERT_TRUE(DebugLink_StartPing("127.0.0.1", port));
    Debug_Ping();
    Debug_Ping();  // within the half second: nothing
    // Waits for the datagram with a limit, so that the recv after it cannot block the test for
    // good.
    pollfd p{peer, POLLIN, 0};
    ASSERT_GT(poll(&p, 1, kWaitMs), 0);
    // The ping arrives as 8 characters without a terminator; the zeroed buffer supplies it for the
    // string comparison.
    char got[64] = {};
    EXPECT_EQ(recv(peer, got, sizeof got, 0), 8);
    EXPECT_STREQ(got, "PFS:Ping");
    // Two calls, one line: this is what shows that the second ping was held back.
    EXPECT_EQ(output_.Count("PingIP 127.0.0.1 Port:" + std::to_string(port)), 1);
    EXPECT_TRUE(trace_.Has("---sent= 8"));

    Connect();  // the greeting ends the pinging
    EXPECT_EQ(trace_.Starting("DebuggerDestroyIPSocket ").size(), 1u);
    close(peer);
}

// --- the instance clicked while the game is held -------------------------------------------------

class DebugLinkRoomTest : public StepTest {
protected:
    // Instances 100001 and 100002 share one spot and 100003 stands apart, so (105, 105) lies on
    // two boxes and (305, 305) on one. No server is created: picking works without a tool.
    void SetUp() override {
        StepTest::SetUp();
        AddObject()->m_SpriteIndex = 0;  // 16 x 16 boxes
        AddObject()->m_SpriteIndex = 0;
        LoadRooms({Room({InstanceRec{.x = 100, .y = 100, .object = 0, .id = 100001},
                         InstanceRec{.x = 100, .y = 100, .object = 1, .id = 100002},
                         InstanceRec{.x = 300, .y = 300, .object = 0, .id = 100003}})});
        StartGame();
    }
    void TearDown() override {
        DebugLink_Reset();
        StepTest::TearDown();
    }
    // Each call plays one frame: it sets the pending input and runs the pick once. A press is a
    // change from up to down between two calls. Buttons are numbered from 1, hence the index less
    // 1.
    static void Mouse(int32_t x, int32_t y, bool down) {
        g_InputPending.mouseX = x;
        g_InputPending.mouseY = y;
        g_InputPending.mouseDown[kIOMouseLeft - 1] = down ? 1 : 0;
        DebugLink_PickClickedInstance();
    }
};

TEST_F(DebugLinkRoomTest, APressPicksTheFirstLiveInstanceUnderTheMouse) {
    struct Case {
        const char* name;
        int32_t x, y;
        bool releaseFirst;
        int32_t deactivate;  // an instance id taken out first, 0 none
        int32_t selected;
    };
    // The cases build on each other and must keep their order. The second goes on with the first
    // one's press, so moving to (305, 305) keeps 100001; the third lets go and presses again
    // there, which picks 100003. The last shows that a press on empty ground clears the selection.
    const Case cases[] = {
        {"the first of two overlapping", 105, 105, true, 0, 100001},
        {"held while moving: no new pick", 305, 305, false, 0, 100001},
        {"another press elsewhere", 305, 305, true, 0, 100003},
        {"a deactivated instance is passed over", 110, 110, true, 100001, 100002},
        {"nothing there", 500, 20, true, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Stays in force for the cases after it, as nothing activates the instance again.
        if (c.deactivate != 0) Instance_FindById(c.deactivate)->m_Deactivated = true;
        if (c.releaseFirst) Mouse(c.x, c.y, false);
        Mouse(c.x, c.y, true);
        EXPECT_EQ(DebugLink_SelectedInstance(), c.selected);
    }
}

}  // namespace
