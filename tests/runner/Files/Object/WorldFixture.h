#pragma once
// Test support for objects, rooms and timelines: a small builder of
// synthetic container bytes (records, lists and references by label), writers
// of OBJT, ROOM and TMLN records, a native code table whose handlers log
// their runs, and a fixture that puts every table back and checks that each
// test gives back the memory it took.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Files/Code/Code_Error.h"
#include "Files/Code/Code_LinkRecord.h"
#include "Files/Code/Code_Main.h"
#include "Files/Code/Code_Services.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/Code_VariableList.h"
#include "Files/Instance/Instance_Class.h"
#include "Files/Instance/VxObjectBase.h"
#include "Files/Object/Event_Class.h"
#include "Files/Object/Event_Perform.h"
#include "Files/Object/Object_Lists.h"
#include "Files/Object/Object_Main.h"
#include "Files/Room/Room_Layers.h"
#include "Files/Room/Room_Main.h"
#include "Files/Room/Room_Services.h"
#include "Files/Runner/GameData_View.h"
#include "Files/Runner/GameHeader.h"
#include "Files/Script/Script_Main.h"
#include "Files/Variable/Variable_RunState.h"
#include "Files/Variable/Variable_Services.h"
#include "Files/timeline/TimeLine_Class.h"
#include "Files/timeline/TimeLine_Main.h"
#include "Platform/MemoryManager.h"
#include "Platform/Switches.h"

// --- container bytes ---

// Bytes laid out front to back; a reference names a label placed anywhere
// (before or after it) and is patched by Finish(). The block starts with
// "FORM" and a length word, so no record lies at offset 0.
class ChunkBuilder {
public:
    ChunkBuilder() { Raw("FORM").U32(0); }

    ChunkBuilder& Raw(const char* text) { return Bytes(text, std::strlen(text)); }
    ChunkBuilder& Bytes(const void* data, size_t size) {
        const auto* p = static_cast<const uint8_t*>(data);
        bytes_.insert(bytes_.end(), p, p + size);
        return *this;
    }
    ChunkBuilder& U32(uint32_t v) { return Bytes(&v, 4); }
    ChunkBuilder& I32(int32_t v) { return Bytes(&v, 4); }
    ChunkBuilder& F32(float v) { return Bytes(&v, 4); }
    ChunkBuilder& Zeros(size_t n) {
        bytes_.insert(bytes_.end(), n, 0);
        return *this;
    }
    ChunkBuilder& Label(const std::string& name) {
        labels_[name] = static_cast<uint32_t>(bytes_.size());
        return *this;
    }
    ChunkBuilder& Text(const std::string& label, const std::string& text) {
        Label(label);
        return Bytes(text.c_str(), text.size() + 1);
    }
    // A reference to a label; "" writes 0 (none).
    ChunkBuilder& Ref(const std::string& label) {
        if (label.empty()) return U32(0);
        fixups_.emplace_back(bytes_.size(), label);
        return U32(0xDEADBEEF);
    }
    // {count, references}.
    ChunkBuilder& List(const std::vector<std::string>& labels) {
        U32(static_cast<uint32_t>(labels.size()));
        for (const std::string& l : labels) Ref(l);
        return *this;
    }

    // A chunk: tag, length, body; the body gets the label "<tag>".
    ChunkBuilder& Begin(const char* tag) {
        Raw(tag);
        lengthAt_ = bytes_.size();
        U32(0);
        return Label(tag);
    }
    ChunkBuilder& End() {
        const auto length = static_cast<uint32_t>(bytes_.size() - lengthAt_ - 4);
        std::memcpy(&bytes_[lengthAt_], &length, 4);
        return *this;
    }

    uint32_t Offset(const std::string& label) const { return labels_.at(label); }
    size_t Size() const { return bytes_.size(); }

    std::vector<uint8_t> Finish() {
        for (const auto& [at, label] : fixups_) {
            const uint32_t v = labels_.at(label);
            std::memcpy(&bytes_[at], &v, 4);
        }
        const auto length = static_cast<uint32_t>(bytes_.size() - 8);
        std::memcpy(&bytes_[4], &length, 4);
        return bytes_;
    }

private:
    std::vector<uint8_t> bytes_;
    std::map<std::string, uint32_t> labels_;
    std::vector<std::pair<size_t, std::string>> fixups_;
    size_t lengthAt_ = 0;
};

// A finished container and views into it.
struct Container {
    std::vector<uint8_t> bytes = {};
    std::map<std::string, uint32_t> chunks;  // tag -> body offset

    ByteView All() { return ByteView{bytes.data(), bytes.size()}; }
    // The body of a chunk built with Begin(tag) .. End().
    ByteView Body(const std::string& tag) {
        const uint32_t at = chunks.at(tag);
        uint32_t length = 0;
        std::memcpy(&length, &bytes[at - 4], 4);
        return ByteView{bytes.data() + at, length};
    }
    int32_t I32At(uint32_t offset) const {
        int32_t v;
        std::memcpy(&v, &bytes[offset], 4);
        return v;
    }
};

inline Container FinishContainer(ChunkBuilder& b, const std::vector<std::string>& tags) {
    Container c;
    for (const std::string& tag : tags) c.chunks[tag] = b.Offset(tag);
    c.bytes = b.Finish();
    return c;
}

// --- object records ---

struct EventDesc {
    int32_t type;
    int32_t subtype;
    int32_t code;  // code index of the handler
};

struct ObjectDesc {
    std::string name = "obj";
    uint32_t sprite = 0xFFFFFFFFu;
    bool visible = true;
    bool solid = false;
    int32_t depth = 0;
    bool persistent = false;
    int32_t parent = -100;
    int32_t mask = -1;
    std::vector<EventDesc> events = {};
    // physics (version 6 and later)
    bool physics = false;
    int32_t shape = 0;
    float density = 0.5f;
    float friction = 0.7f;  // version 9 and later
    bool awake = false;
    bool kinematic = true;
    std::vector<std::pair<float, float>> points = {};
};

// An OBJT record at `label` (and what it points to) for a container version.
inline void WriteObjectRecord(ChunkBuilder& b, const std::string& label, const ObjectDesc& o, int version) {
    b.Label(label).Ref(label + ".name").U32(o.sprite).U32(o.visible).U32(o.solid).I32(o.depth).U32(o.persistent);
    b.I32(o.parent).I32(o.mask);
    if (version >= 6) {
        b.U32(o.physics).U32(0).I32(o.shape).F32(o.density).F32(0.1f).I32(0).F32(0.1f).F32(0.1f);
        b.I32(static_cast<int32_t>(o.points.size()));
        if (version >= 9) b.F32(o.friction).U32(o.awake).U32(o.kinematic);
        for (const auto& [x, y] : o.points) b.F32(x).F32(y);
    }
    b.U32(12);
    for (int t = 0; t < 12; ++t) b.Ref(label + ".type" + std::to_string(t));
    for (int t = 0; t < 12; ++t) {
        std::vector<std::string> entries;
        for (size_t k = 0; k < o.events.size(); ++k)
            if (o.events[k].type == t) entries.push_back(label + ".event" + std::to_string(k));
        b.Label(label + ".type" + std::to_string(t)).List(entries);
    }
    for (size_t k = 0; k < o.events.size(); ++k) {
        const std::string e = label + ".event" + std::to_string(k);
        b.Label(e).I32(o.events[k].subtype).U32(1).Ref(e + ".action");
        b.Label(e + ".action").Zeros(32).I32(o.events[k].code);
    }
    b.Text(label + ".name", o.name);
}

// An OBJT chunk: entries named "" are empty indices.
inline void WriteObjects(ChunkBuilder& b, const std::vector<ObjectDesc>& objects, const std::vector<bool>& present,
                         int version) {
    b.Begin("OBJT").U32(static_cast<uint32_t>(objects.size()));
    for (size_t i = 0; i < objects.size(); ++i) b.Ref(present.empty() || present[i] ? "obj" + std::to_string(i) : "");
    for (size_t i = 0; i < objects.size(); ++i)
        if (present.empty() || present[i]) WriteObjectRecord(b, "obj" + std::to_string(i), objects[i], version);
    b.End();
}

// --- timeline records ---

// Timelines: name and moments {time, code index}; an empty name leaves the index empty.
using TimeLineDesc = std::pair<std::string, std::vector<std::pair<int32_t, int32_t>>>;

// A container holding one TMLN chunk of the timelines.
inline Container TimeLineContainer(const std::vector<TimeLineDesc>& lines) {
    ChunkBuilder b;
    b.Begin("TMLN").U32(static_cast<uint32_t>(lines.size()));
    for (size_t i = 0; i < lines.size(); ++i) b.Ref(lines[i].first.empty() ? "" : "tl" + std::to_string(i));
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].first.empty()) continue;
        const std::string l = "tl" + std::to_string(i);
        b.Label(l).Ref(l + ".name").U32(static_cast<uint32_t>(lines[i].second.size()));
        for (size_t m = 0; m < lines[i].second.size(); ++m)
            b.I32(lines[i].second[m].first).Ref(l + ".m" + std::to_string(m));
        for (size_t m = 0; m < lines[i].second.size(); ++m) {
            const std::string e = l + ".m" + std::to_string(m);
            b.Label(e).U32(1).Ref(e + ".action");
            b.Label(e + ".action").Zeros(32).I32(lines[i].second[m].second);
        }
        b.Text(l + ".name", lines[i].first);
    }
    b.End();
    return FinishContainer(b, {"TMLN"});
}

// --- native code ---

constexpr int32_t kTestCodeEntries = 16;
constexpr int32_t kTestScriptEntry = 15;  // a script function

// Each run of a handler: its code index, self, other and the event context at the time.
struct CodeRun {
    int32_t code;
    CInstance* self;
    CInstance* other;
    int32_t eventObject;
    int32_t eventType;
    int32_t eventNumber;
};

inline std::vector<CodeRun>& CodeRuns() {
    static std::vector<CodeRun> runs;
    return runs;
}
// Called after a handler's run is logged (recursion tests).
inline std::function<void(int32_t, CInstance*, CInstance*)>& OnCodeRun() {
    static std::function<void(int32_t, CInstance*, CInstance*)> hook;
    return hook;
}

template <int N>
void TestHandler(CInstance* self, CInstance* other) {
    CodeRuns().push_back({N, self, other, g_CurrentEventObject, g_CurrentEventType, g_CurrentEventNumber});
    if (OnCodeRun()) OnCodeRun()(N, self, other);
}

inline ScriptValue* TestScript(CInstance* self, CInstance* other, ScriptValue* result, int32_t, ScriptValue**) {
    TestHandler<kTestScriptEntry>(self, other);
    ScriptValue_SetReal(result, 7.0);
    return result;
}

template <int... N>
std::vector<CodeTableEntry> MakeCodeTable(std::integer_sequence<int, N...>) {
    std::vector<CodeTableEntry> table = {CodeTable_Code("pfl_test", TestHandler<N>)...};
    table[kTestScriptEntry] = CodeTable_Script("pfl_Script_test", TestScript);
    return table;
}

// --- the fixture ---

class WorldTest : public ::testing::Test {
protected:
    void SetUp() override {
        blocks_ = MemoryManager_BlocksInUse();
        headless_ = g_isHeadless;
        g_isHeadless = true;
        table_ = MakeCodeTable(std::make_integer_sequence<int, kTestCodeEntries>{});
        link_.codeEntryCount = kTestCodeEntries;
        link_.codeTable = table_.data();
        g_pGameLinkRecord = &link_;
        g_CodeMode = CodeMode::Native;
        g_HeaderVersion = 15;
        CodeRuns().clear();
        OnCodeRun() = nullptr;
        Object_Init();
    }

    void TearDown() override {
        OnCodeRun() = nullptr;
        for (CRoom* room : rooms_) delete room;
        rooms_.clear();
        g_pRunRoom = nullptr;
        Layers_Shutdown();
        Room_Free();
        ObjectLists_Free();
        Object_Free();
        TimeLine_Free();
        Script_Shutdown();
        CInstance_DeleteAll();
        Instance_IdHashFree();
        Code_Shutdown();
        VxObjectBase_PurgePool();
        EXPECT_EQ(g_ObjectTable.count, 0) << "objects left in the object table";
        ObjectTable_Free();
        VariableListEntry_PurgePool();
        Code_Variable_Free();
        GameHeader_Reset();
        Error_Reset();
        Instance_Services_Reset();
        Code_Services_Reset();
        RoomServices_Reset();
        VariableServices_Reset();
        g_pGameLinkRecord = nullptr;
        g_EventNestingDepth = 0;
        g_ObjectSpriteMarker = 0;
        g_RunState.actionRelative = 0;
        g_isHeadless = headless_;
        CodeRuns().clear();
        EXPECT_EQ(MemoryManager_BlocksInUse(), blocks_) << "memory-manager blocks leaked";
    }

    // A room the fixture deletes.
    CRoom* NewRoom() {
        rooms_.push_back(new CRoom);
        return rooms_.back();
    }
    void DeleteRoom(CRoom* room) {
        std::erase(rooms_, room);
        if (g_pRunRoom == room) g_pRunRoom = nullptr;
        delete room;
    }

    // A new object (the next index, as object_add makes it) with a parent, events and a depth.
    CObject* AddObject(int32_t parent = -1, std::vector<EventDesc> events = {}, int32_t depth = 0) {
        CObject* o = ObjectHash_Find(Object_Add());
        o->m_ParentIndex = parent;
        o->m_Depth = depth;
        for (const EventDesc& e : events) SetEvent(o, e.type, e.subtype, e.code);
        return o;
    }
    static void SetEvent(CObject* o, int32_t type, int32_t subtype, int32_t code) {
        ObjectEventList& list = o->m_Events[type];
        if (subtype >= list.count) {
            MemoryManager_ReallocHolder(&list.events, sizeof(CEvent*) * static_cast<size_t>(subtype + 1), __FILE__,
                                        __LINE__);
            for (int32_t i = list.count; i <= subtype; ++i) list.events[i] = nullptr;
            list.count = subtype + 1;
        }
        delete list.events[subtype];
        auto* e = new CEvent;
        e->m_pCode = new CCode(code, 0);
        e->m_pName = "";
        list.events[subtype] = e;
    }

    // The last error report's text, "" when none.
    static std::string LastError() {
        return g_ErrorOccurred && g_pErrorLast != nullptr && g_pErrorLast->text != nullptr ? g_pErrorLast->text : "";
    }
    static void ClearErrors() {
        g_ErrorOccurred = false;
        g_ErrorQuitting = false;
        g_pErrorLast = ScriptString_Unref(g_pErrorLast);
        g_RoomChangeCode = kRoomChangeNone;
    }

    std::vector<CodeTableEntry> table_;
    GameLinkRecord link_{};
    std::vector<CRoom*> rooms_;
    int32_t blocks_ = 0;
    bool headless_ = false;
};
