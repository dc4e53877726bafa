// The game structure report of the debugger link: a small assembled game
// (scripts, objects with events, a timeline, rooms with creation codes)
// reported, then read back section by section with a reader of our own.

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "BytecodeLoadFixture.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/VM_Debug.h"
#include "Files/Debug/Debug_GameData.h"
#include "Files/Extension/Vexa_OsQueries.h"
#include "Files/Networking/Linux/vxSocketM.h"
#include "Files/Object/Event_Class.h"
#include "Files/Option/DebugData.h"
#include "Files/Room/Room_Class.h"
#include "Files/timeline/TimeLine_Class.h"
#include "Files/timeline/TimeLine_Main.h"
#include "Platform/MemoryManager.h"
#include "ReplyReader.h"

namespace {

// --- reading a packet back ---

// Reads the packet in order; a read past the end fails the test and gives 0.
struct PacketReader : ReplyReader {
    using ReplyReader::ReplyReader;

    // u32 length, the bytes, zero padding to a multiple of 4 (checked).
    std::vector<uint8_t> Block() {
        // Example: a length of 5 is followed by 5 bytes and 3 of padding, so the reader moves on
        // by 8 after the length word. A length of 0 has neither bytes nor padding.
        const uint32_t length = U32();
        // The length is widened before 3 is added. In 32 bits a length of 0xFFFFFFFF would wrap to
        // a padded size of 0 and pass the check against the bytes left.
        const size_t padded = (static_cast<size_t>(length) + 3) / 4 * 4;
        // When the length word itself was past the end, the reader has failed the test already, so
        // no second failure is added. MarkCut makes Cut() true for a bad length as well, which
        // ends the counted loops in Parse.
        if (Cut() || padded > Left()) {
            if (!Cut()) ADD_FAILURE() << "bad block length " << length << " at " << At();
            MarkCut();
            return {};
        }
        const std::string& bytes = Bytes();
        std::vector<uint8_t> block(bytes.begin() + static_cast<long>(At()), bytes.begin() + static_cast<long>(At() + length));
        for (size_t i = length; i < padded; ++i) EXPECT_EQ(bytes[At() + i], 0) << "padding byte " << i - length;
        // The position stays at the first byte of the block until here, as the copy and the
        // padding check above both count from At().
        Advance(padded);
        return block;
    }
    // The word has been read by the time the message is made, hence At() - 4 for its place. A
    // wrong tag fails the test but does not stop the parse, so the first tag reported is the one
    // nearest to the section that slipped.
    void Tag(uint32_t tag) { EXPECT_EQ(U32(), tag) << "section tag at " << At() - 4; }
};

struct CodeRow {
    uint32_t index;
    std::string name;
    std::vector<uint8_t> body;
};
struct EventHandlerRow {
    uint32_t sub, code;
    uint64_t address;
    std::string name;
};
// The six words come in the order of the fields and the name after them. The event lists follow,
// indexed by event type.
struct ObjectRow {
    uint32_t index, flags, sprite, mask, depth, parent;
    std::string name;
    std::vector<EventHandlerRow> events[11];
};
// The address is in the packet only when the code index is not negative; without it the name comes
// right after the index.
struct ScriptRow {
    uint32_t code;
    uint64_t address;  // 0 when none was written
    std::string name;
};
// One section holds all of these, in the order functions, built-in variables, the three scopes,
// the address of the string table, and the strings. The pairs are a variable's id and its name.
struct Names {
    std::vector<std::string> functions, builtins, strings;
    std::vector<std::pair<int32_t, std::string>> globals, instances, locals;
    uint64_t stringTable = 0;
};
struct RoomInstanceRow {
    uint32_t code;
    uint64_t address;
    std::string name;
    uint32_t id;
};
struct RoomRow {
    std::string name;
    uint32_t code;
    uint64_t address;  // 0 when none was written
    std::vector<RoomInstanceRow> instances;
};
// Unlike a script or a room, a moment has its address in the packet even when it has no code; code
// is then 0xFFFFFFFF and address 0.
struct Moment {
    uint32_t time, code;
    uint64_t address;
};
struct TimelineRow {
    std::string name;
    std::vector<Moment> moments;
};

struct Packet {
    uint32_t magic = 0, length = 0, command = 0, version = 0, platform = 0;
    std::vector<CodeRow> code;
    std::vector<ObjectRow> objects;
    std::vector<ScriptRow> scripts;
    Names names;
    std::vector<RoomRow> rooms;
    std::vector<TimelineRow> timelines;
    size_t end = 0;  // where the reader stopped
};

// Reads the sections in their one fixed order. Nothing in the packet tells where a section ends,
// so a field read too many or too few shifts what follows and shows up at the next tag. The loops
// also stop once the reader is cut: reads then give 0, and a damaged count could otherwise add
// rows almost without end.
Packet Parse(const std::vector<uint8_t>& bytes) {
    PacketReader r{bytes};
    Packet p;
    p.magic = r.U32();
    p.length = r.U32();
    p.command = r.U32();
    r.Tag(0x5645525F);
    p.version = r.U32();
    p.platform = r.U32();

    r.Tag(0x434F4445);
    for (uint32_t n = r.U32(); n > 0 && !r.Cut(); --n) {
        CodeRow row;
        row.index = r.U32();
        row.name = r.String();
        row.body = r.Block();
        p.code.push_back(row);
    }

    r.Tag(0x4F424A5F);
    for (uint32_t n = r.U32(); n > 0 && !r.Cut(); --n) {
        ObjectRow o;
        o.index = r.U32();
        o.flags = r.U32();
        o.sprite = r.U32();
        o.mask = r.U32();
        o.depth = r.U32();
        o.parent = r.U32();
        o.name = r.String();
        // A count word stands for each of the 11 event types, also for those without a handler, so
        // the place of a list in the packet is its event type.
        for (auto& list : o.events)
            for (uint32_t k = r.U32(); k > 0 && !r.Cut(); --k) {
                EventHandlerRow h;
                h.sub = r.U32();
                h.code = r.U32();
                h.address = r.U64();
                h.name = r.String();
                list.push_back(h);
            }
        p.objects.push_back(o);
    }

    r.Tag(0x53435254);
    for (uint32_t n = r.U32(); n > 0 && !r.Cut(); --n) {
        // Braces evaluate their contents from left to right, so the code index is surely read
        // here, before the address and the name.
        ScriptRow s{r.U32(), 0, ""};
        // Example: for the code index 0xFFFFFFFF, which is -1 as a signed number, there are no 8
        // bytes to read. Reading them anyway would swallow the start of the name.
        if (static_cast<int32_t>(s.code) >= 0) s.address = r.U64();
        s.name = r.String();
        p.scripts.push_back(s);
    }

    r.Tag(0x46554E43);
    for (uint32_t n = r.U32(); n > 0 && !r.Cut(); --n) p.names.functions.push_back(r.String());
    for (uint32_t n = r.U32(); n > 0 && !r.Cut(); --n) p.names.builtins.push_back(r.String());
    for (auto* list : {&p.names.globals, &p.names.instances, &p.names.locals})
        for (uint32_t n = r.U32(); n > 0 && !r.Cut(); --n) {
            // The id is read in a statement of its own. As two arguments of emplace_back the reads
            // could happen in either order, and the name might be taken from the bytes of the id.
            const int32_t id = r.S32();
            list->emplace_back(id, r.String());
        }
    p.names.stringTable = r.U64();
    for (uint32_t n = r.U32(); n > 0 && !r.Cut(); --n) p.names.strings.push_back(r.String());

    r.Tag(0x43434F44);
    for (uint32_t n = r.U32(); n > 0 && !r.Cut(); --n) {
        RoomRow room{r.String(), 0, 0, {}};
        room.code = r.U32();
        // A room without creation code has no address in the packet. The rows of its instances
        // below are read with an address in all cases.
        if (room.code != 0xFFFFFFFFu) room.address = r.U64();
        for (uint32_t k = r.U32(); k > 0 && !r.Cut(); --k) {
            RoomInstanceRow i;
            i.code = r.U32();
            i.address = r.U64();
            i.name = r.String();
            i.id = r.U32();
            room.instances.push_back(i);
        }
        p.rooms.push_back(room);
    }

    r.Tag(0x544D4C4E);
    for (uint32_t n = r.U32(); n > 0 && !r.Cut(); --n) {
        TimelineRow t{r.String(), {}};
        for (uint32_t k = r.U32(); k > 0 && !r.Cut(); --k) {
            Moment m;
            m.time = r.U32();
            m.code = r.U32();
            m.address = r.U64();
            t.moments.push_back(m);
        }
        p.timelines.push_back(t);
    }
    p.end = r.At();
    return p;
}

// --- the game ---

// Two scripts (the second's record then names code index -1), a parent and a child object, a timeline of
// two moments, a room with its own creation code and one instance's, and a
// room with neither. Every entry's code table index is fixed by this order.
const char* const kManifest =
    "{\"game\": {\"name\": \"dbg_test\", \"header_version\": 15},"
    " \"scripts\": [\"Add\", \"Silent\"],"
    " \"objects\": [{\"name\": \"objParent\", \"events\": [{\"type\": \"create\"}, {\"type\": \"alarm\", \"number\": 3},"
    "               {\"type\": \"step\", \"number\": 1}, {\"type\": \"alarm\", \"number\": 1}]},"
    "              {\"name\": \"objChild\", \"parent\": \"objParent\", \"events\": [{\"type\": \"draw\"}]}],"
    " \"timelines\": [{\"name\": \"tlIntro\", \"moments\": [{\"time\": 5}, {\"time\": 30}]}],"
    " \"rooms\": [{\"name\": \"rmMain\", \"creation_code\": true,"
    "             \"instances\": [{\"object\": \"objParent\", \"creation_code\": true}, {\"object\": \"objChild\"}]},"
    "            {\"name\": \"rmPlain\"}]}";

// The numbers 9 and 10 in the room entries are their places in this list, counted from 0, so an
// entry added above them means renaming both. The draw entry has no instructions and gives the
// empty code body that a test looks for. hp is put in slot 2, which leaves the instance slots 0
// and 1 without a name.
const char* const kAssembly =
    ".global score 0\n.global lives 1\n.instance hp 2\n"
    ".entry pfl_Script_Add locals=2\n.local tmp 0\n.local count 1\n    push.d 0\n    conv.d.v\n    ret.v\n"
    ".entry pfl_Script_Silent\n    push.e 0\n    popz.i\n"
    ".entry pfl_Object_objParent_Create_0\n    push.s \"hello\"\n    popz.v\n"
    ".entry pfl_Object_objParent_Alarm_3\n    push.e 0\n    popz.i\n"
    ".entry pfl_Object_objParent_Step_1\n    push.e 1\n    popz.i\n"
    ".entry pfl_Object_objParent_Alarm_1\n    push.e 2\n    popz.i\n"
    ".entry pfl_Object_objChild_Draw_0\n"
    ".entry pfl_Timeline_tlIntro_5\n    push.e 4\n    popz.i\n"
    ".entry pfl_Timeline_tlIntro_30\n    push.e 5\n    popz.i\n"
    ".entry pfl_RoomCC_rmMain_9_Create\n    push.e 6\n    popz.i\n"
    ".entry pfl_RoomCC_rmMain_10_Create\n    push.e 7\n    popz.i\n";

// Builds and loads the small game for each test, and gives the tests the report as bytes along
// with the runner's own index and body address of an entry by name. Expected values thus come from
// the loaded code table and are not written down as numbers.
class DebugGameStructure : public BytecodeLoadTest {
protected:
    void SetUp() override {
        BytecodeLoadTest::SetUp();
        // Comes before the load, which fills the timelines from the game.
        TimeLine_Init();
        VM_ClearBreakpoints();
        WriterOutput out;
        std::string error;
        ASSERT_TRUE(BuildBytecodeGame(kManifest, kAssembly, &out, &error)) << error;
        // The second script's record {name, code index}: no code.
        const ChunkSpan scripts = FindChunk(out.container, "SCPT");
        // The chunk starts with a count, followed by one record offset per script, so the word at
        // 8 leads to the second record; its code index lies 4 bytes in. The change has to be made
        // before Load reads the container.
        ContainerPutU32(out.container, ContainerU32(out.container, scripts.offset + 8) + 4, 0xFFFFFFFFu);
        ASSERT_TRUE(Load(out.container)) << trace.text;
        ASSERT_TRUE(Script_Prepare());
    }
    // Breakpoints, debug data, timelines and code entries are kept outside the fixture and would
    // otherwise be there in the next test. The base class comes last, after the parts that were
    // added to it.
    void TearDown() override {
        VM_ClearBreakpoints();
        DebugData_Free();
        TimeLine_Free();
        Code_Shutdown();  // the instances' creation codes
        BytecodeLoadTest::TearDown();
    }

    // The report written into a small grow buffer (it must grow), as bytes.
    std::vector<uint8_t> Report(int32_t* outLength = nullptr, int32_t* outPosition = nullptr) {
        IBuffer buffer(16, eBuffer_Grow, 1);
        const int32_t length = Debug_WriteGameStructure(&buffer);
        if (outLength != nullptr) *outLength = length;
        if (outPosition != nullptr) *outPosition = buffer.m_Position;
        // Bytes are copied only for a length between 1 and the size of the buffer. A wrong length
        // thus gives an empty vector, which fails in the parse, and not a read past the buffer.
        const int32_t size = length > 0 && length <= buffer.m_Size ? length : 0;
        return std::vector<uint8_t>(buffer.m_pData, buffer.m_pData + size);
    }

    // The code entry of the list with that name.
    static const CCode* Entry(const std::string& name) {
        // Walks the list and skips entries without a name. A miss fails the test but returns null,
        // which Body and Index turn into 0 and 0xFFFFFFFF, so the calling test can go on.
        for (const CCode* c = g_pFirstCode; c != nullptr; c = c->m_pNext)
            if (c->m_pName != nullptr && name == c->m_pName) return c;
        ADD_FAILURE() << "no code entry " << name;
        return nullptr;
    }
    // The address of the entry's code bytes in this process, since the report gives real addresses
    // that the debugger can send back.
    static uint64_t Body(const std::string& name) {
        const CCode* c = Entry(name);
        return c != nullptr && c->m_pBuffer != nullptr ? reinterpret_cast<uintptr_t>(c->m_pBuffer->m_pBuffer) : 0;
    }
    static uint32_t Index(const std::string& name) {
        const CCode* c = Entry(name);
        return c != nullptr ? static_cast<uint32_t>(c->m_Index) : 0xFFFFFFFFu;
    }
};

// Four numbers must agree: the returned length, the length word in the packet, the position of the
// buffer and the place where the parse stopped. The length therefore counts the packet from its
// first byte, header included.
TEST_F(DebugGameStructure, HeaderAndLengthMatchWhatWasWritten) {
    int32_t length = 0, position = 0;
    const std::vector<uint8_t> bytes = Report(&length, &position);
    const Packet p = Parse(bytes);
    EXPECT_EQ(p.magic, 0xBE11C0DEu);
    EXPECT_EQ(p.command, 2u);
    EXPECT_EQ(p.length, static_cast<uint32_t>(length));
    EXPECT_EQ(length, position) << "the length patch must leave the position at the end";
    EXPECT_EQ(p.end, bytes.size()) << "the reader consumed every byte the length word counts";
    EXPECT_EQ(p.version, 4u);
    EXPECT_EQ(p.platform, static_cast<uint32_t>(Os_GetType()));
    // The tags as bytes on the wire: the letters reversed.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data() + 12), 4), "_REV");
}

TEST_F(DebugGameStructure, ASecondReportIntoAUsedBufferStartsAtItsStart) {
    // The test keeps its own buffer, because Report makes a new one for each call and could not
    // show what older bytes do. A report added behind the old contents would give a different
    // length the second time, or leave other bytes where the magic belongs.
    IBuffer buffer(16, eBuffer_Grow, 1);
    buffer.Seek(eBuffer_SeekStart, 0);
    for (int i = 0; i < 100; ++i) buffer.WriteString("stale bytes of an earlier reply");
    const int32_t first = Debug_WriteGameStructure(&buffer);
    const int32_t second = Debug_WriteGameStructure(&buffer);
    EXPECT_EQ(first, second);
    uint32_t magic = 0;
    std::memcpy(&magic, buffer.m_pData, 4);
    EXPECT_EQ(magic, 0xBE11C0DEu);
}

TEST_F(DebugGameStructure, CodeSectionListsEveryEntryWithItsBody) {
    const Packet p = Parse(Report());
    ASSERT_EQ(p.code.size(), static_cast<size_t>(g_TotalCodeBlocks));
    // The rows are compared with the list of entries in step, so a missing, extra or swapped entry
    // shows at its place. The count was asserted before, and the null check in the loop covers a
    // list shorter than its count.
    const CCode* c = g_pFirstCode;
    for (const CodeRow& row : p.code) {
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(row.index, static_cast<uint32_t>(c->m_Index));
        EXPECT_EQ(row.name, c->m_pName != nullptr ? c->m_pName : "<null>");
        ASSERT_NE(c->m_pBuffer, nullptr);
        ASSERT_EQ(row.body.size(), static_cast<size_t>(c->m_pBuffer->m_Length)) << row.name;
        // memcmp must not be given a null pointer even for 0 bytes, and data() of an empty vector
        // may be null.
        if (!row.body.empty()) {
            EXPECT_EQ(std::memcmp(row.body.data(), c->m_pBuffer->m_pBuffer, row.body.size()), 0) << row.name;
        }
        c = c->m_pNext;
    }
    std::map<std::string, int> seen;
    for (const CodeRow& row : p.code) {
        ++seen[row.name];
        // An empty body is a block of length 0 with no padding (the parse would slip by 4).
        if (row.name == "pfl_Object_objChild_Draw_0") {
            EXPECT_TRUE(row.body.empty());
        }
    }
    EXPECT_EQ(seen["pfl_Object_objChild_Draw_0"], 1);
    for (const char* name : {"pfl_Script_Add", "pfl_Object_objParent_Create_0", "pfl_Timeline_tlIntro_30",
                             "pfl_RoomCC_rmMain_10_Create"})
        EXPECT_EQ(seen[name], 1) << name;
}

TEST_F(DebugGameStructure, ObjectsListOnlyHandledEventsInSubEventOrder) {
    const Packet p = Parse(Report());
    ASSERT_EQ(p.objects.size(), 2u);
    const ObjectRow& parent = p.objects[0];
    const ObjectRow& child = p.objects[1];
    EXPECT_EQ(parent.name, "objParent");
    EXPECT_EQ(parent.index, 0u);
    // The stored value is compared first and its sign after that, so the test asks only that an
    // object without a parent has a negative index, passed on unchanged.
    EXPECT_EQ(static_cast<int32_t>(parent.parent), ObjectHash_Find(0)->m_ParentIndex) << "no parent, as stored";
    EXPECT_LT(static_cast<int32_t>(parent.parent), 0);
    EXPECT_EQ(parent.sprite, 0xFFFFFFFFu);
    EXPECT_EQ(child.name, "objChild");
    EXPECT_EQ(child.index, 1u);
    EXPECT_EQ(child.parent, 0u);
    EXPECT_EQ(child.flags, ObjectHash_Find(1)->m_Flags);

    struct Expected {
        int type;
        std::vector<std::pair<uint32_t, std::string>> handlers;
    };
    // The manifest lists alarm 3 before alarm 1, while the report must give 1 before 3. The rows
    // for destroy and draw expect nothing and check that a type without handlers still has its
    // empty list.
    const Expected table[] = {
        {EVENT_CREATE, {{0, "pfl_Object_objParent_Create_0"}}},
        {EVENT_DESTROY, {}},
        {EVENT_ALARM, {{1, "pfl_Object_objParent_Alarm_1"}, {3, "pfl_Object_objParent_Alarm_3"}}},
        {EVENT_STEP, {{1, "pfl_Object_objParent_Step_1"}}},
        {EVENT_DRAW, {}},
    };
    for (const Expected& e : table) {
        const std::vector<EventHandlerRow>& got = parent.events[e.type];
        // An assertion, because the loop below indexes both lists by the size of the one that was
        // read.
        ASSERT_EQ(got.size(), e.handlers.size()) << "event type " << e.type;
        for (size_t k = 0; k < got.size(); ++k) {
            EXPECT_EQ(got[k].sub, e.handlers[k].first) << "event type " << e.type;
            EXPECT_EQ(got[k].name, e.handlers[k].second);
            EXPECT_EQ(got[k].code, Index(e.handlers[k].second));
            EXPECT_EQ(got[k].address, Body(e.handlers[k].second));
        }
    }
    // objChild has objParent as its parent but handles just the draw event itself, so the other
    // ten lists must be empty.
    for (int type = 0; type < 11; ++type)
        EXPECT_EQ(child.events[type].size(), type == EVENT_DRAW ? 1u : 0u) << "inherited events are not listed";
}

TEST_F(DebugGameStructure, ScriptsWithoutCodeWriteNoBodyAddress) {
    const Packet p = Parse(Report());
    ASSERT_EQ(p.scripts.size(), 2u);
    EXPECT_EQ(p.scripts[0].name, "Add");
    EXPECT_EQ(p.scripts[0].code, Index("pfl_Script_Add"));
    EXPECT_EQ(p.scripts[0].address, Body("pfl_Script_Add"));
    EXPECT_EQ(p.scripts[1].name, "Silent") << "the name follows the code index directly";
    EXPECT_EQ(p.scripts[1].code, 0xFFFFFFFFu);
    // A stray address would shift every later section: the rooms must still read.
    EXPECT_EQ(p.end, Report().size());
}

TEST_F(DebugGameStructure, RoomsGiveTheirOwnAndTheirInstancesCreationCodes) {
    const Packet p = Parse(Report());
    ASSERT_EQ(p.rooms.size(), 2u);
    const RoomRow& main = p.rooms[0];
    EXPECT_EQ(main.name, "rmMain");
    EXPECT_EQ(main.code, Index("pfl_RoomCC_rmMain_9_Create"));
    EXPECT_EQ(main.address, Body("pfl_RoomCC_rmMain_9_Create"));
    ASSERT_EQ(main.instances.size(), 1u) << "only the instance with a creation code";
    // The id is taken from the room's own template, since the loader and not this test decides it.
    // Record 0 is the objParent instance, the one of the two with creation code.
    const RoomInstanceRecord record = RoomInstanceRecord_Read(Room_Get(0)->m_pTemplate->instances.records[0]);
    EXPECT_EQ(main.instances[0].id, static_cast<uint32_t>(record.id));
    EXPECT_EQ(main.instances[0].code, Index("pfl_RoomCC_rmMain_10_Create"));
    EXPECT_EQ(main.instances[0].address, Body("pfl_RoomCC_rmMain_10_Create"));
    EXPECT_EQ(main.instances[0].name, "<null>") << "no debug file";
    const RoomRow& plain = p.rooms[1];
    EXPECT_EQ(plain.name, "rmPlain");
    EXPECT_EQ(plain.code, 0xFFFFFFFFu);
    EXPECT_EQ(plain.address, 0u);
    EXPECT_TRUE(plain.instances.empty());
    EXPECT_EQ(p.end, Report().size());
}

TEST_F(DebugGameStructure, TimelinesGiveEmptySlotsMomentsWithoutCodeAndScriptMoments) {
    // A table of an empty slot and a timeline of an event without an action
    // (time 2) and one running the create handler's code (time 9).
    ContainerBuilder b;
    // The table has two places. Offset 0 marks the empty one, which the report must still list, as
    // <undefined> and without moments.
    b.Begin("TMLN").Label("body").U32(2).U32(0).Ref("line");
    // The timeline's record: its name, the count 2, then pairs of a time and an event. The event
    // at time 2 has an action count of 0; the one at time 9 has a single action, whose code index
    // follows 32 zero bytes.
    b.Label("line").Ref("name").U32(2).I32(2).Ref("none").I32(9).Ref("event");
    b.Label("none").U32(0);
    b.Label("event").U32(1).Ref("action");
    b.Label("action").Zeros(32).U32(Index("pfl_Object_objParent_Create_0"));
    b.Text("name", "tlMixed");
    b.End();
    std::vector<uint8_t> file = b.Finish();
    const uint32_t body = b.Offset("body");
    // Drops the timeline that SetUp loaded, so the new table starts from nothing and tlMixed
    // becomes timeline 1.
    TimeLine_Free();
    TimeLine_Init();
    // Offsets in the chunk count from the start of the file, so the loader gets the whole file
    // along with the part that begins at the chunk's body.
    ASSERT_TRUE(TimeLine_LoadChunk(ByteView{file.data(), file.size()},
                                   ByteView{file.data() + body, file.size() - body}));
    // Added after the moments at 2 and 9 but expected between them: the report follows the time
    // and not the order of adding. The moment names script 0, and the report gives that script's
    // code.
    TimeLine_Get(1)->AddMomentScript(4, 0);  // the script Add

    const Packet p = Parse(Report());
    ASSERT_EQ(p.timelines.size(), 2u);
    EXPECT_EQ(p.timelines[0].name, "<undefined>");
    EXPECT_TRUE(p.timelines[0].moments.empty());
    EXPECT_EQ(p.timelines[1].name, "tlMixed");
    struct Row {
        uint32_t time, code;
        uint64_t address;
    };
    const Row expected[] = {
        {2, 0xFFFFFFFFu, 0},
        {4, Index("pfl_Script_Add"), Body("pfl_Script_Add")},
        {9, Index("pfl_Object_objParent_Create_0"), Body("pfl_Object_objParent_Create_0")},
    };
    ASSERT_EQ(p.timelines[1].moments.size(), 3u);
    for (size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(p.timelines[1].moments[k].time, expected[k].time) << k;
        EXPECT_EQ(p.timelines[1].moments[k].code, expected[k].code) << k;
        EXPECT_EQ(p.timelines[1].moments[k].address, expected[k].address) << k;
    }
}

TEST_F(DebugGameStructure, TimelineMomentsCarryTimeCodeAndBody) {
    const Packet p = Parse(Report());
    ASSERT_EQ(p.timelines.size(), 1u);
    EXPECT_EQ(p.timelines[0].name, "tlIntro");
    ASSERT_EQ(p.timelines[0].moments.size(), 2u);
    const std::pair<uint32_t, const char*> expected[] = {{5, "pfl_Timeline_tlIntro_5"}, {30, "pfl_Timeline_tlIntro_30"}};
    for (size_t k = 0; k < 2; ++k) {
        EXPECT_EQ(p.timelines[0].moments[k].time, expected[k].first);
        EXPECT_EQ(p.timelines[0].moments[k].code, Index(expected[k].second));
        EXPECT_EQ(p.timelines[0].moments[k].address, Body(expected[k].second));
    }
}

TEST_F(DebugGameStructure, NamesCoverBuiltInsVariablesAndTheStringTable) {
    const Packet p = Parse(Report());
    ASSERT_EQ(p.names.functions.size(), static_cast<size_t>(g_BuiltinFunctionCount));
    // The place in the list is the function's index, so the names are compared one by one in table
    // order and not just counted.
    for (int32_t i = 0; i < g_BuiltinFunctionCount; ++i) EXPECT_EQ(p.names.functions[i], g_pBuiltinFunctions[i].name);
    ASSERT_EQ(p.names.builtins.size(), static_cast<size_t>(g_BuiltinVariableCount));
    EXPECT_EQ(p.names.builtins[0], "room_speed");
    EXPECT_EQ(p.names.stringTable, reinterpret_cast<uintptr_t>(g_CodeChunk.strings));
    ASSERT_EQ(p.names.strings.size(), g_CodeChunk.stringCount);
    EXPECT_NE(std::find(p.names.strings.begin(), p.names.strings.end(), "hello"), p.names.strings.end());
    // Each scope's slots with its id base; a slot nobody names keeps the runner's unknown name.
    using Slots = std::vector<std::pair<int32_t, std::string>>;
    EXPECT_EQ(p.names.globals, (Slots{{0, "score"}, {1, "lives"}}));
    // The id is the slot plus the base of its scope, so hp in slot 2 becomes 100002 and the local
    // count in slot 1 becomes 200001. Globals start from 0.
    EXPECT_EQ(p.names.instances, (Slots{{100000, "<unknown variable>"}, {100001, "<unknown variable>"}, {100002, "hp"}}));
    EXPECT_EQ(p.names.locals, (Slots{{200000, "tmp"}, {200001, "count"}}));
}

TEST_F(DebugGameStructure, ABodyAddressFromTheReportIsAcceptedAsABreakpoint) {
    const Packet p = Parse(Report());
    ASSERT_FALSE(p.scripts.empty());
    const uint64_t address = p.scripts[0].address;
    ASSERT_NE(address, 0u);
    VM_AddBreakpoint(reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(address)));
    int used = 0;
    // Counts the table entries in use, so a breakpoint that was set twice or in the wrong entry
    // would show.
    for (const Breakpoint& entry : BreakpointTable) used += entry.address != nullptr ? 1 : 0;
    EXPECT_EQ(used, 1);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(BreakpointTable[0].address), address);
    // The same address cut to 32 bits and sign-extended is no instruction.
    const uint64_t cut = static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(address)));
    // For an address below 0x80000000 the cut changes nothing, and there is no second address to
    // try. Otherwise the table is cleared first, so that entry 0 tells about the cut address
    // alone. Example: 0x7F129ABCDEF0 is cut to 0x9ABCDEF0 and widened to 0xFFFFFFFF9ABCDEF0.
    if (cut != address) {
        VM_ClearBreakpoints();
        VM_AddBreakpoint(reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(cut)));
        EXPECT_EQ(BreakpointTable[0].address, nullptr);
    }
}

// --- instance names from the debug file ---

struct InstanceNameCase {
    const char* name;
    uint32_t count;       // the INST count word
    bool pointsOutside;   // the name offset lies past the file's end
    const char* expected;
};
// GoogleTest finds this by its name and uses it to print the parameter; without it a failure would
// show the bytes of the struct.
void PrintTo(const InstanceNameCase& c, std::ostream* os) { *os << c.name; }

class DebugGameStructureNames : public DebugGameStructure, public ::testing::WithParamInterface<InstanceNameCase> {};

// The chunk holds two records, an id and a name offset each, with the wanted instance in second
// place. A count of 1 stops the search before it and gives <null>. A count far too large must
// still find it and must not lead past the file, and a name offset outside the file counts as no
// name.
TEST_P(DebugGameStructureNames, InstanceNamesComeFromTheDebugFileWhenItHasThem) {
    const InstanceNameCase& c = GetParam();
    const RoomInstanceRecord record = RoomInstanceRecord_Read(Room_Get(0)->m_pTemplate->instances.records[0]);
    ContainerBuilder b;
    b.Begin("INST").U32(c.count);
    b.U32(static_cast<uint32_t>(record.id) + 1).Ref("other");       // another instance first
    b.U32(static_cast<uint32_t>(record.id));
    if (c.pointsOutside) b.U32(0x7FFFFFF0u);
    else b.Ref("mine");
    b.Text("other", "inst_other").Text("mine", "inst_mine");
    b.End();
    const std::vector<uint8_t> file = b.Finish();
    // DebugData_Load is given a block from MEM_ALLOC and not the vector's memory. The test does
    // not free the block itself; TearDown ends the debug data with DebugData_Free.
    auto* block = static_cast<uint8_t*>(MEM_ALLOC(file.size()));
    std::memcpy(block, file.data(), file.size());
    DebugData_Load(block, static_cast<uint32_t>(file.size()));

    const Packet p = Parse(Report());
    ASSERT_EQ(p.rooms.size(), 2u);
    ASSERT_EQ(p.rooms[0].instances.size(), 1u);
    EXPECT_EQ(p.rooms[0].instances[0].name, c.expected);
}

const InstanceNameCase kInstanceNameCases[] = {
    {"Found", 2, false, "inst_mine"},
    {"NotAmongTheCountedRecords", 1, false, "<null>"},
    {"CountFarPastTheFile", 0x0FFFFFFFu, false, "inst_mine"},
    {"NameOutsideTheFile", 2, true, "<null>"},
};
// The case name becomes part of the test name, where GoogleTest takes letters, digits and
// underscores, so the names in the table have no spaces.
INSTANTIATE_TEST_SUITE_P(Cases, DebugGameStructureNames, ::testing::ValuesIn(kInstanceNameCases),
                         [](const ::testing::TestParamInfo<InstanceNameCase>& info) { return info.param.name; });

// --- sending ---

TEST_F(DebugGameStructure, SendWritesTheLogLineAndSendsExactlyThePacket) {
    int ends[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
    {
        vxSocket connection(ends[0], NET_SOCKET_TCP, false);
        IBuffer buffer(16, eBuffer_Grow, 1);
        Debug_SendGameStructure(&connection, &buffer);
        // The buffer's position after sending is the packet's size, which the log line and the
        // bytes received are both checked against.
        const int32_t length = buffer.m_Position;
        EXPECT_NE(trace.Find("Debug_SendGameStructure: packet size " + std::to_string(length)), -1) << trace.text;
        // Everything sent is already waiting: read without blocking, with room to see extra bytes.
        std::vector<uint8_t> got(static_cast<size_t>(length) + 16);
        size_t have = 0;
        // Reads until nothing more is waiting or the spare 16 bytes are full. Extra bytes sent
        // after the packet would land in that spare room and make have larger than length.
        while (have < got.size()) {
            const ssize_t n = recv(ends[1], got.data() + have, got.size() - have, MSG_DONTWAIT);
            if (n <= 0) break;
            have += static_cast<size_t>(n);
        }
        ASSERT_EQ(have, static_cast<size_t>(length)) << "the packet and nothing after it";
        EXPECT_EQ(std::memcmp(got.data(), buffer.m_pData, have), 0);
    }  // the connection closes its end
    close(ends[1]);
}

// --- byte blocks ---

struct BlockCase {
    uint32_t length;
    size_t written;  // the length word, the bytes and the padding
};

// The size written is 4 for the length word plus the length rounded up to a multiple of 4: a
// length of 5 takes 4 + 5 + 3 = 12 bytes, and one of 8 takes 12 without padding. The table has
// lengths on both sides of such a multiple. The block is then read back by the reader that the
// packet tests use, which also checks that the padding is zero.
TEST(DebugWriteBytes, LengthBytesAndZeroPaddingToFour) {
    const BlockCase table[] = {{0, 4}, {1, 8}, {3, 8}, {4, 8}, {5, 12}, {8, 12}, {9, 16}};
    const uint8_t source[9] = {0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8, 0xA9};
    for (const BlockCase& c : table) {
        IBuffer buffer(4, eBuffer_Grow, 1);
        std::memset(buffer.m_pData, 0xEE, static_cast<size_t>(buffer.m_Size));
        Debug_WriteBytes(&buffer, source, c.length);
        ASSERT_EQ(static_cast<size_t>(buffer.m_Position), c.written) << "length " << c.length;
        const std::vector<uint8_t> bytes(buffer.m_pData, buffer.m_pData + buffer.m_Position);
        PacketReader r{bytes};
        const std::vector<uint8_t> block = r.Block();
        EXPECT_EQ(block, std::vector<uint8_t>(source, source + c.length)) << "length " << c.length;
        EXPECT_EQ(r.At(), bytes.size());
    }
}

}  // namespace
