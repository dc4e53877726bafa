// The instance record of saved games: every field of the record in its place
// and back, the box brought up to date, object lists on loading, slot-count
// mismatches, and damaged or cut-short records that must change nothing.

#include <gtest/gtest.h>

#include "ConsoleLines.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "Files/Buffer/IBuffer.h"
#include "InstanceFixture.h"
#include "Platform/Console.h"

namespace {

// Collects what a console receives while it lives.
using ConsoleTap = ScopedConsoleLines;

// Compared as a whole string, newline included, and expected once for each record loaded with a
// differing slot count.
constexpr const char* kMismatch = "WARNING! game_load variable mismatch - unpredictable results!\n";
// The 63 fixed fields take four bytes each, 252 in all, so this is also the offset at which the
// named members begin.
constexpr int32_t kFixedFieldBytes = 63 * 4;

// Copies the used part of the buffer, so that whatever capacity lies beyond it cannot enter a
// comparison.
std::vector<uint8_t> Bytes(const IBuffer& buffer) {
    return std::vector<uint8_t>(buffer.m_pData, buffer.m_pData + buffer.m_UsedSize);
}

// A field of the record: where it sits, its data type, the value written into the
// source instance, and how to read it back from an instance.
struct FieldCase {
    // Counting from 1 puts a field at byte (number - 1) * 4: field 15, x, sits at byte 56.
    int32_t number;  // position in the record, from 1
    const char* name;
    int32_t type;
    // For float fields the value has already been rounded to float, which is what allows exact
    // comparison later.
    double stored;  // the value as it is in the file
    std::function<void(CInstance*)> set;
    std::function<double(const CInstance*)> get;
};

// The value passes through float before it becomes a double. 0.1 has no exact float, so the
// expected number is 0.100000001490116 and not 0.1; without the cast the equality checks on such
// fields would fail.
#define REAL_FIELD(n, member, value)                                                                        \
    FieldCase {                                                                                              \
        n, #member, eBuffer_F32, static_cast<double>(static_cast<float>(value)),                             \
            [](CInstance* i) { i->member = static_cast<float>(value); },                                     \
            [](const CInstance* i) { return static_cast<double>(i->member); }                                \
    }
// A double holds every 32-bit integer exactly, so no tolerance is needed for these fields.
#define INT_FIELD(n, member, value)                                                                   \
    FieldCase {                                                                                        \
        n, #member, eBuffer_S32, static_cast<double>(value), [](CInstance* i) { i->member = (value); }, \
            [](const CInstance* i) { return static_cast<double>(i->member); }                          \
    }
// A bool member takes up a full 32-bit integer in the record. Setting true and expecting 1 catches
// a flag that is left at zero.
#define FLAG_FIELD(n, member)                                                                                  \
    FieldCase {                                                                                                 \
        n, #member, eBuffer_S32, 1.0, [](CInstance* i) { i->member = true; },                                   \
            [](const CInstance* i) { return i->member ? 1.0 : 0.0; }                                            \
    }

// Builds the table in record order, which the round-trip test checks against the numbers. The box
// is stored as left, right, top, bottom, not in the left, top, right, bottom order used elsewhere.
// image_blend is read as unsigned, unlike the other integers.
std::vector<FieldCase> RecordFields() {
    std::vector<FieldCase> f = {
        INT_FIELD(1, id, 123456),
        FLAG_FIELD(2, m_Deactivated),
        INT_FIELD(3, object_index, 1),
        INT_FIELD(4, sprite_index, 1),
        REAL_FIELD(5, image_index, 2.5),
        REAL_FIELD(6, image_speed, 0.1),
        REAL_FIELD(7, image_xscale, -1.5),
        REAL_FIELD(8, image_yscale, 3.25),
        REAL_FIELD(9, image_angle, 33.3),
        REAL_FIELD(10, image_alpha, 0.4),
        FieldCase{11, "image_blend", eBuffer_U32, 16777215.0, [](CInstance* i) { i->image_blend = 0xFFFFFF; },
                  [](const CInstance* i) { return static_cast<double>(static_cast<uint32_t>(i->image_blend)); }},
        INT_FIELD(12, mask_index, 0),
        REAL_FIELD(13, depth, -250.5),
        FLAG_FIELD(14, m_Precise),
        REAL_FIELD(15, x, 101.75),
        REAL_FIELD(16, y, -7.5),
        REAL_FIELD(17, xstart, 11.0),
        REAL_FIELD(18, ystart, 12.0),
        REAL_FIELD(19, xprevious, 100.0),
        REAL_FIELD(20, yprevious, -8.0),
        REAL_FIELD(21, direction, 270.0),
        REAL_FIELD(22, speed, 4.2),
        REAL_FIELD(23, friction, 0.05),
        REAL_FIELD(24, gravity_direction, 180.0),
        REAL_FIELD(25, gravity, 0.3),
        REAL_FIELD(26, hspeed, 1.0 / 3.0),
        REAL_FIELD(27, vspeed, -2.0),
        INT_FIELD(28, bbox_left, -31),
        INT_FIELD(29, bbox_right, 77),
        INT_FIELD(30, bbox_top, -41),
        INT_FIELD(31, bbox_bottom, 88),
        FLAG_FIELD(32, visible),
        FLAG_FIELD(33, solid),
        FLAG_FIELD(34, persistent),
    };
    // Alarms fill fields 35 to 46. Even ones hold 1000 plus their index and odd ones -1, so both
    // running and idle values make the trip: alarm 2 stores 1002 in field 37.
    for (int32_t a = 0; a < kInstanceAlarmCount; ++a) {
        const int32_t value = a % 2 == 0 ? 1000 + a : -1;
        // The lambdas capture the index and value by copy, because they are called long after this
        // loop has ended.
        f.push_back(FieldCase{35 + a, "alarm", eBuffer_S32, static_cast<double>(value),
                              [a, value](CInstance* i) { i->alarm[a] = value; },
                              [a](const CInstance* i) { return static_cast<double>(i->alarm[a]); }});
    }
    // Numbering resumes at 47, which is right only while there are twelve alarms. Another alarm
    // count would need every number below shifted.
    const std::vector<FieldCase> rest = {
        FLAG_FIELD(47, m_Marked),
        INT_FIELD(48, path_index, 7),
        REAL_FIELD(49, path_position, 0.625),
        REAL_FIELD(50, path_positionprevious, 0.6),
        REAL_FIELD(51, path_speed, 2.5),
        REAL_FIELD(52, path_scale, 1.5),
        REAL_FIELD(53, path_orientation, 45.0),
        INT_FIELD(54, path_endaction, 3),
        REAL_FIELD(55, m_PathStartX, 64.0),
        REAL_FIELD(56, m_PathStartY, 96.5),
        INT_FIELD(57, timeline_index, 4),
        REAL_FIELD(58, m_TimelinePrevious, 9.0),
        REAL_FIELD(59, timeline_position, 10.0),
        REAL_FIELD(60, timeline_speed, 0.7),
        FLAG_FIELD(61, timeline_running),
        FLAG_FIELD(62, timeline_loop),
        FLAG_FIELD(63, m_OutsideRoom),
    };
    f.insert(f.end(), rest.begin(), rest.end());
    return f;
}

class SaveLoadTest : public InstanceTest {
protected:
    void SetUp() override {
        InstanceTest::SetUp();
        score_ = Code_Variable_FindOrAdd("score");
        name_ = Code_Variable_FindOrAdd("name");
        // Depth 5 and mask 1 differ from the -3 and -1 saved by the object list test, so values
        // taken from the object instead of the record would show.
        objects_[kObjectChild].m_Depth = 5;
        objects_[kObjectChild].m_MaskIndex = 1;
    }

    // A fresh instance for loading, as the room loader makes it: not in any list.
    CInstance* Blank() {
        auto* inst = new CInstance(0, 0, 0, 0, false);
        // The fixture owns the instance from here on. Code that deletes one early must also take
        // it out of this list, or TearDown would delete it twice.
        blanks_.push_back(inst);
        return inst;
    }

    void TearDown() override {
        // Blanks are deleted before the base fixture is torn down, while the state they were
        // created under is still in place.
        for (CInstance* inst : blanks_) delete inst;
        blanks_.clear();
        InstanceTest::TearDown();
    }

    // An instance with members and slot values of every owning kind (outside the room and
    // the id table, so that any field may change).
    CInstance* Rich() {
        CInstance* inst = Blank();
        inst->SetPosition(40, 50);
        ScriptValue v = ScriptValue_Real(42);
        inst->m_pMembers->SetValue(score_, kArrayNoIndex, &v);
        v = MakeString("Ada");
        inst->m_pMembers->SetValue(name_, kArrayNoIndex, &v);
        // Releases the local string once the member has been set. The member must stay readable
        // after this, which the round trip relies on when it expects "Ada".
        ScriptValue_Free(&v);
        // The four slots cover a number, a string, an array and an unset value, so each takes its
        // own route through saving and loading.
        ScriptValue_SetReal(&inst->m_pSlots[0], 1.5);
        ScriptValue_SetString(&inst->m_pSlots[1], "slot text");
        ScriptValue element = ScriptValue_Real(7);
        ScriptValue_AssignIndexed(&inst->m_pSlots[2], &element, 3);  // [0, 0, 0, 7]
        return inst;  // slot 3 stays unset
    }

    // Variable ids handed out in SetUp; -1 until then.
    int32_t score_ = -1;
    int32_t name_ = -1;
    std::vector<CInstance*> blanks_;
};

TEST_F(SaveLoadTest, EveryFieldOfTheRecordIsWrittenInPlaceAndReadBack) {
    const std::vector<FieldCase> fields = RecordFields();
    ASSERT_EQ(fields.size(), 63u);
    CInstance* source = Rich();
    // Members are written directly, not through the setters, so values that do not agree, such as
    // direction 270 with hspeed 1/3, stay as given. A setter would recompute its neighbours and
    // spoil the expected numbers.
    for (const FieldCase& f : fields) f.set(source);
    source->m_BBoxDirty = false;  // keep the box written above

    IBuffer out;
    ASSERT_TRUE(source->SaveState(&out));

    // Fields 1 to 63: four bytes each, in order.
    for (const FieldCase& f : fields) {
        // The position is taken from the element's address in the vector, so f has to be a
        // reference. A misnumbered row stops the test here before it is read from the wrong
        // offset.
        ASSERT_EQ(f.number, &f - fields.data() + 1) << "table order";
        ScriptValue v = ScriptValue_Undefined();
        out.Peek((f.number - 1) * 4, f.type, &v);
        EXPECT_EQ(v.real, f.stored) << "field " << f.number << " " << f.name;
    }

    // 64: the named members, 65: the slot count, 66: the slot values.
    IBuffer members;
    // The members are serialised a second time on their own. Their bytes must appear unchanged at
    // offset 252, and their length tells where the slot count follows.
    ASSERT_TRUE(source->m_pMembers->Serialise(&members));
    const std::vector<uint8_t> all = Bytes(out);
    const std::vector<uint8_t> memberBytes = Bytes(members);
    ASSERT_GE(all.size(), kFixedFieldBytes + memberBytes.size() + 4);
    EXPECT_TRUE(std::equal(memberBytes.begin(), memberBytes.end(), all.begin() + kFixedFieldBytes));
    ScriptValue count = ScriptValue_Undefined();
    out.Peek(kFixedFieldBytes + static_cast<int32_t>(memberBytes.size()), eBuffer_S32, &count);
    // Four slots are counted although the last is unset; an unset slot is stored too.
    EXPECT_EQ(count.real, 4.0);

    CInstance* loaded = Blank();
    IBuffer in(const_cast<uint8_t*>(all.data()), static_cast<int32_t>(all.size()), eBuffer_Fixed, 1, false);
    // Passing false loads the instance as unregistered, so it stays out of the object lists, yet
    // its object pointer is still found from the stored index.
    ASSERT_TRUE(loaded->LoadState(&in, false));
    EXPECT_EQ(in.m_Position, static_cast<int32_t>(all.size())) << "the whole record and nothing more";
    // The getters read the raw members, so the stored box, for example left -31, is still there
    // although the box is marked dirty. Nothing has asked for a recomputation yet.
    for (const FieldCase& f : fields) EXPECT_EQ(f.get(loaded), f.stored) << "field " << f.number << " " << f.name;
    EXPECT_EQ(loaded->m_pObject, &objects_[kObjectChild]);
    EXPECT_TRUE(loaded->m_BBoxDirty) << "the box is recomputed at its first use";

    ScriptValue v = ScriptValue_Undefined();
    ASSERT_TRUE(loaded->m_pMembers->GetValue(score_, kArrayNoIndex, &v));
    EXPECT_EQ(v.real, 42.0);
    ASSERT_TRUE(loaded->m_pMembers->GetValue(name_, kArrayNoIndex, &v));
    EXPECT_STREQ(ScriptValue_GetText(&v), "Ada");
    ScriptValue_Free(&v);
    // Exactly the two saved members, so loading has added none of its own.
    EXPECT_EQ(loaded->m_pMembers->m_Count, 2);

    EXPECT_EQ(loaded->m_pSlots[0].real, 1.5);
    EXPECT_STREQ(ScriptValue_GetText(&loaded->m_pSlots[1]), "slot text");
    ASSERT_EQ(loaded->m_pSlots[2].Kind(), VALUE_ARRAY);
    ScriptValue element = ScriptValue_Undefined();
    ASSERT_TRUE(ScriptValue_GetArrayElement(&element, &loaded->m_pSlots[2], 3));
    EXPECT_EQ(element.real, 7.0);
    EXPECT_EQ(loaded->m_pSlots[2].arr->owner, &loaded->m_pSlots[2]) << "the slot owns its array";
    EXPECT_EQ(loaded->m_pSlots[3].Kind(), VALUE_UNSET);

    // Writing through the loaded array changes only the loaded instance.
    element = ScriptValue_Real(8);
    ScriptValue_AssignIndexed(&loaded->m_pSlots[2], &element, 3);
    ASSERT_TRUE(ScriptValue_GetArrayElement(&element, &source->m_pSlots[2], 3));
    EXPECT_EQ(element.real, 7.0);
}

TEST_F(SaveLoadTest, ConversionsOnTheWayIn) {
    CInstance* source = Spawn(kObjectOther);
    source->image_speed = 0.1f;
    // 0x80FF00FF is 2164195583 unsigned but -2130771713 as the signed member. Read back as
    // unsigned it must land on the same 32 bits.
    source->image_blend = static_cast<int32_t>(0x80FF00FFu);  // top bit set: travels as u32
    IBuffer out;
    ASSERT_TRUE(source->SaveState(&out));
    ScriptValue blend = ScriptValue_Undefined();
    out.Peek(10 * 4, eBuffer_U32, &blend);
    EXPECT_EQ(blend.real, 2164195583.0);

    // Loading starts at the buffer's current position, so it is wound back to the beginning of the
    // record.
    out.Seek(eBuffer_SeekStart, 0);
    CInstance* loaded = Blank();
    ASSERT_TRUE(loaded->LoadState(&out, false));
    EXPECT_EQ(loaded->image_speed, 0.1f);
    EXPECT_EQ(loaded->image_blend, source->image_blend);
}

TEST_F(SaveLoadTest, ADirtyBoxIsBroughtUpToDateBeforeItIsWritten) {
    CInstance* source = Spawn(kObjectOther, 50, 50);  // 16 x 16 centred sprite
    source->SetPosition(60, 70);
    ASSERT_TRUE(source->m_BBoxDirty);
    IBuffer out;
    ASSERT_TRUE(source->SaveState(&out));
    // Saving is not purely a read: it recomputes the box in the source itself and clears its flag.
    EXPECT_FALSE(source->m_BBoxDirty);
    // The sprite reaches 8 pixels each way, so x gives 60 - 8 = 52 and 60 + 8 - 1 = 67, and y
    // gives 62 and 77. The four values start at field 28, byte 108.
    const int32_t expected[4] = {52, 67, 62, 77};  // left, right, top, bottom
    for (int32_t k = 0; k < 4; ++k) {
        ScriptValue v = ScriptValue_Undefined();
        out.Peek((27 + k) * 4, eBuffer_S32, &v);
        EXPECT_EQ(v.real, expected[k]) << "box field " << k;
    }
}

// An instance enters its object's list when it is both registered and active. In the other cases
// the object pointer is still set, but m_pListedObject stays null.
TEST_F(SaveLoadTest, LoadingJoinsObjectListsOnlyForRegisteredActiveInstances) {
    struct Case {
        bool deactivated, registered, joins;
    };
    for (Case c : {Case{false, true, true}, Case{true, true, false}, Case{false, false, false}}) {
        CInstance* source = Blank();
        // SetObject comes first, so the sprite, mask and depth assigned below are the ones that
        // get saved, whatever the object supplies.
        source->SetObject(kObjectChild, false);
        source->m_Deactivated = c.deactivated;
        source->sprite_index = 1;
        source->mask_index = -1;
        source->depth = -3;
        IBuffer out;
        ASSERT_TRUE(source->SaveState(&out));
        out.Seek(eBuffer_SeekStart, 0);
        CInstance* loaded = Blank();
        ASSERT_TRUE(loaded->LoadState(&out, c.registered));
        EXPECT_EQ(loaded->m_Deactivated, c.deactivated);
        EXPECT_EQ(loaded->m_pListedObject, c.joins ? &objects_[kObjectChild] : nullptr)
            << "deactivated " << c.deactivated << " registered " << c.registered;
        EXPECT_EQ(loaded->m_pObject, &objects_[kObjectChild]);
        EXPECT_EQ(loaded->sprite_index, 1) << "the stored sprite, not the object's";
        EXPECT_EQ(loaded->mask_index, -1) << "the stored mask, not the object's";
        EXPECT_EQ(loaded->depth, -3.0f) << "the stored depth, not the object's";
    }
}

TEST_F(SaveLoadTest, SlotCountsThatDifferFromTheGameWarnAndKeepTheStreamAligned) {
    struct Case {
        int32_t savedCount;
        bool warns;
    };
    for (Case c : {Case{4, false}, Case{2, true}, Case{6, true}}) {
        // The count is set before spawning, since it decides how many slots an instance gets and
        // therefore how many are written. It goes back to 4 before the blanks are made, which then
        // play the part of a game with another number of variables.
        g_InstanceVariableCount = c.savedCount;
        CInstance* first = Spawn(kObjectOther);
        CInstance* second = Spawn(kObjectOther);
        for (int32_t i = 0; i < c.savedCount; ++i) {
            ScriptValue_SetReal(&first->m_pSlots[i], 10 + i);
            ScriptValue_SetReal(&second->m_pSlots[i], 20 + i);
        }
        // A marker for alignment. If the first load consumed too few or too many bytes, the second
        // record would be read from the wrong place and x would not be 99.
        second->x = 99;
        IBuffer out;
        ASSERT_TRUE(first->SaveState(&out));
        ASSERT_TRUE(second->SaveState(&out));
        out.Seek(eBuffer_SeekStart, 0);

        g_InstanceVariableCount = 4;
        CInstance* a = Blank();
        CInstance* b = Blank();
        ConsoleTap trace(&TraceConsole);
        ASSERT_TRUE(a->LoadState(&out, false));
        ASSERT_TRUE(b->LoadState(&out, false)) << "the second record starts where the first ended";
        // One warning for each of the two records, or none when the counts agree.
        EXPECT_EQ(trace.text, c.warns ? std::string(kMismatch) + kMismatch : std::string());
        EXPECT_EQ(b->x, 99.0f);
        for (int32_t i = 0; i < 4; ++i) {
            // With 2 saved, slots 0 and 1 get 10 and 11 while 2 and 3 stay unset. With 6 saved,
            // values 14 and 15 have no slot here, but must still be read past to reach the next
            // record.
            if (i < c.savedCount) {
                EXPECT_EQ(a->m_pSlots[i].real, 10 + i);
                EXPECT_EQ(b->m_pSlots[i].real, 20 + i);
            } else {
                EXPECT_EQ(a->m_pSlots[i].Kind(), VALUE_UNSET) << "slots beyond the stored count are left alone";
            }
        }
        Destroy(first);
        Destroy(second);
    }
}

// With no variables even the slot count is left out, so the record ends after the member count, at
// 252 + 4 = 256 bytes. The loader has to leave it out as well, or it would run past the end.
TEST_F(SaveLoadTest, WithoutInstanceVariablesNoSlotPartIsWritten) {
    g_InstanceVariableCount = 0;
    CInstance* source = Spawn(kObjectOther);
    ASSERT_EQ(source->m_pSlots, nullptr);
    IBuffer out;
    ASSERT_TRUE(source->SaveState(&out));
    EXPECT_EQ(out.m_UsedSize, kFixedFieldBytes + 4) << "the fixed fields and an empty member count";
    out.Seek(eBuffer_SeekStart, 0);
    CInstance* loaded = Blank();
    ASSERT_TRUE(loaded->LoadState(&out, false));
    EXPECT_EQ(out.m_Position, out.m_UsedSize);
}

// What a fresh instance looks like, to see that a failed load changed nothing.
std::vector<uint8_t> Snapshot(CInstance* inst) {
    IBuffer out;
    // Saving clears the dirty flag, so it is put back; otherwise taking a snapshot would alter
    // what is being observed. The list membership is not part of a record and has to be checked
    // separately.
    bool dirty = inst->m_BBoxDirty;
    inst->SaveState(&out);
    inst->m_BBoxDirty = dirty;
    return Bytes(out);
}

TEST_F(SaveLoadTest, ARecordCutShortAtAnyByteChangesNothing) {
    CInstance* source = Rich();
    // An array among the members as well as in a slot lets cuts fall inside nested values in both
    // places.
    source->m_pMembers->SetValue(Code_Variable_FindOrAdd("list"), kArrayNoIndex, &source->m_pSlots[2]);
    // The id and object differ from a blank's, so a loader that applied early fields before
    // reaching the cut would be noticed.
    source->id = 777;
    source->SetObject(kObjectChild, false);
    IBuffer out;
    ASSERT_TRUE(source->SaveState(&out));
    const std::vector<uint8_t> all = Bytes(out);

    CInstance* blank = Blank();
    const std::vector<uint8_t> before = Snapshot(blank);
    ConsoleTap output(&OutputConsole);
    ConsoleTap trace(&TraceConsole);
    // Runs from an empty buffer to one byte short of the record; the complete record is left out
    // because it would load.
    for (size_t cut = 0; cut < all.size(); ++cut) {
        std::vector<uint8_t> part(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(cut));
        part.push_back(0xEE);  // never an address of 0 bytes; the extra byte is not in the buffer
        IBuffer in(part.data(), static_cast<int32_t>(cut), eBuffer_Fixed, 1, false);
        CInstance* inst = Blank();
        // Loading as registered makes the test stricter: joining an object list before the record
        // is known to be whole would be caught below.
        ASSERT_FALSE(inst->LoadState(&in, true)) << "cut at " << cut;
        EXPECT_EQ(Snapshot(inst), before) << "cut at " << cut;
        EXPECT_EQ(inst->m_pListedObject, nullptr) << "cut at " << cut;
        // Taken off the list before the delete, so TearDown does not free it again. If the
        // assertion above returns early, the instance is still listed and TearDown frees it.
        blanks_.pop_back();
        delete inst;
    }
    EXPECT_NE(output.text.find("game_load: damaged or incomplete instance record at offset 0"), std::string::npos);
}

TEST_F(SaveLoadTest, DamagedCountsAreRefusedBeforeAnythingIsMade) {
    CInstance* source = Spawn(kObjectOther);
    IBuffer out;
    ASSERT_TRUE(source->SaveState(&out));
    std::vector<uint8_t> all = Bytes(out);
    const size_t slotCountAt = kFixedFieldBytes + 4;  // after an empty member list
    // 256 bytes up to the slot count, 4 for the count and 16 for the kind words, 276 in all. The
    // offsets in the cases depend on this layout.
    ASSERT_EQ(all.size(), slotCountAt + 4 + 4 * 4) << "four unset slots, a kind word each";

    ConsoleTap output(&OutputConsole);
    ConsoleTap trace(&TraceConsole);
    // A single 32-bit word to overwrite: its byte offset and the new value.
    struct Case {
        size_t at;
        int32_t value;
        const char* what;
    };
    // Five slots need at least 20 bytes of kind words where 16 remain, so even an excess of one
    // must be refused. INT32_MAX has to be refused before it is used as a size to allocate.
    const Case cases[] = {
        {slotCountAt, INT32_MAX, "slot count far beyond the data"},
        {slotCountAt, -1, "negative slot count"},
        {slotCountAt, 5, "one slot more than the data holds"},
        {kFixedFieldBytes, INT32_MAX, "member count far beyond the data"},
        {slotCountAt + 4, 2, "an array slot whose row count runs past the data"},
    };
    for (const Case& c : cases) {
        // Each case starts from an intact copy, so a refusal comes from that one changed word.
        std::vector<uint8_t> damaged = all;
        std::memcpy(damaged.data() + c.at, &c.value, 4);
        IBuffer in(damaged.data(), static_cast<int32_t>(damaged.size()), eBuffer_Fixed, 1, false);
        CInstance* inst = Blank();
        const std::vector<uint8_t> before = Snapshot(inst);
        EXPECT_FALSE(inst->LoadState(&in, true)) << c.what;
        EXPECT_EQ(Snapshot(inst), before) << c.what;
    }
}

TEST_F(SaveLoadTest, TheInstancesOwnAccessorPropertiesSurviveLoading) {
    // Has to be enabled, with the accessor callback in place, before any instance is made, because
    // the test expects a new blank to hold an "x" member already.
    g_ObjectModelEnabled = true;
    // Stands in for the real accessor factory: it ignores both functions and returns an empty
    // pair, since only the identity of the object matters here.
    g_InstanceServices.createNativeAccessor = [](BuiltinVariableAccessor, BuiltinVariableAccessor) {
        VxObjectBase* pair = VxObjectBase_Alloc(2, VALUE_UNSET);
        pair->m_Kind = VXOBJECT_ACCESSOR_PAIR;
        return pair;
    };
    CInstance* source = Rich();
    IBuffer out;
    ASSERT_TRUE(source->SaveState(&out));
    out.Seek(eBuffer_SeekStart, 0);
    CInstance* loaded = Blank();
    // The pair is noted before loading. The source has an "x" of its own, and the check afterwards
    // is that loading did not replace this pointer with another object.
    VariableListEntry* own = loaded->m_pMembers->FindByName("x");
    ASSERT_NE(own, nullptr);
    VxObjectBase* pair = own->value.obj;
    {
        ConsoleTap trace(&TraceConsole);
        ASSERT_TRUE(loaded->LoadState(&out, false));
    }
    VariableListEntry* after = loaded->m_pMembers->FindByName("x");
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->value.Kind(), VALUE_OBJECT);
    EXPECT_EQ(after->value.obj, pair) << "the loaded instance keeps its own accessor pair";
    ScriptValue v = ScriptValue_Undefined();
    // Ordinary members must still arrive, so keeping the accessors does not mean skipping the
    // whole member list.
    ASSERT_TRUE(loaded->m_pMembers->GetValue(score_, kArrayNoIndex, &v));
    EXPECT_EQ(v.real, 42.0);

    // The instances hold the pairs through their members, so they are deleted before the
    // collection runs. Clearing the list keeps TearDown from deleting them again.
    for (CInstance* inst : blanks_) delete inst;
    blanks_.clear();
    VM_CollectGarbage(nullptr);  // the accessor pairs
}

}  // namespace
