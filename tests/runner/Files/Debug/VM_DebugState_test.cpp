// The interpreter's state in the debugger link's replies, read back field by
// field: locals and globals (unset slots left out), an object's enumerable
// properties, the room's instances and the reply of a running game.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "../Code/InterpreterFixture.h"
#include "../Graphics_API/RecordingDeviceFixture.h"
#include "../Instance/InstanceFixture.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Code/VM_Bytecode.h"
#include "Files/Code/VM_Exec.h"
#include "Files/Debug/Debug_Output.h"
#include "Files/Debug/VM_DebugState.h"
#include "Files/Graphics/Draw_Colour.h"
#include "Files/Graphics/Graphics_Surface.h"
#include "Files/Graphics/Graphics_Texture.h"
#include "Files/Graphics_API/GR_Batch.h"
#include "Files/Graphics_API/GR_Texture.h"
#include "Files/Variable/Variable_RunState.h"
#include "Platform/Switches.h"
#include "Files/Variable/Variable_Services.h"
#include "Files/javascript/JS_Object.h"
#include "ReplyReader.h"

namespace {

using Globals = std::map<int32_t, double>;
using Locals = std::map<int32_t, std::string>;

// Reads a reply back in order; a read past the written end fails the test and gives 0.
struct Reply : ReplyReader {
    using ReplyReader::ReplyReader;

    // Any value: its kind's name and payload ("real 1.5", "string ab", "int32 3", "undefined").
    std::string Value() {
        const uint32_t kind = U32();
        // The kind word is masked before it is matched, but the fallback texts print the whole
        // word, so bits outside the mask still show up in a mismatch.
        switch (kind & kKindMask) {
            case VALUE_REAL: return "real " + Number(F64());
            // A bool travels as an f64, just like a real, so reading a narrower width here would
            // shift each later read in the reply.
            case VALUE_BOOL: return "bool " + Number(F64());
            case VALUE_STRING: return "string " + String();
            case VALUE_INT32: return "int32 " + std::to_string(S32());
            case VALUE_INT64: return "int64 " + std::to_string(U64());
            case VALUE_ARRAY:
            case VALUE_PTR:
            // The eight payload bytes are read and dropped: an address differs from run to run,
            // yet it has to be consumed or the next entry would start in the middle of it.
            case VALUE_OBJECT: U64(); return "kind " + std::to_string(kind);
            // Nothing is consumed after the kind word here, so this branch fits only kinds sent
            // without a payload.
            default: return "kind " + std::to_string(kind);
        }
    }
    static std::string Number(double d) {
        char text[32];
        // Six significant digits at most, with no trailing zeros: 7.0 becomes "7" and 8.5 stays
        // "8.5", which is the form the expected strings below use.
        std::snprintf(text, sizeof text, "%g", d);
        return text;
    }
    // A counted list of (s32 id, value) entries, values as Value() gives them.
    std::map<int32_t, std::string> Entries() {
        std::map<int32_t, std::string> out;
        const uint32_t n = U32();
        // A corrupt count such as 0xFFFFFFFF would otherwise spin through billions of failed
        // reads. HasFailure covers the whole test, so an earlier failed check also ends the loop,
        // and the reads after the list then start too early.
        for (uint32_t i = 0; i < n && !::testing::Test::HasFailure(); ++i) {
            // The id is read in a statement of its own because in an assignment the right side may
            // be evaluated first, which would take the value's bytes for the id.
            const int32_t id = S32();
            // The map drops the order of the entries, and a repeated id keeps just its last value.
            out[id] = Value();
        }
        return out;
    }
    // u32 count and that many values.
    std::vector<std::string> Values() {
        std::vector<std::string> out;
        const uint32_t n = U32();
        for (uint32_t i = 0; i < n && !::testing::Test::HasFailure(); ++i) out.push_back(Value());
        return out;
    }
    // A counted list of (s32 id, real value) entries.
    std::map<int32_t, double> Slots() {
        std::map<int32_t, double> out;
        const uint32_t n = U32();
        for (uint32_t i = 0; i < n && !::testing::Test::HasFailure(); ++i) {
            const int32_t id = S32();
            // Real() also checks the kind word, so a slot holding anything but a plain real fails
            // here; Entries() is the reader for mixed kinds.
            out[id] = Real();
        }
        return out;
    }
};

// The instance layer's fixture, with the reply buffer and the global object.
class DebugState : public InstanceTest {
protected:
    void TearDown() override {
        // Objects made through Object() belong to this fixture and go before the base class takes
        // down its own state.
        for (VxObjectBase* o : objects) VxObjectBase_Free(o);
        InstanceTest::TearDown();
    }
    // An object of n unset slots, freed at the end.
    VxObjectBase* Object(int32_t slots) {
        objects.push_back(VxObjectBase_Alloc(slots, VALUE_UNSET));
        return objects.back();
    }
    // 64 bytes is only the starting size: the instance reply alone has far more than sixteen
    // 4-byte fields, so the buffer has to grow. The reader expects values back to back, without
    // padding.
    IBuffer buffer{64, eBuffer_Grow, 1};
    std::vector<VxObjectBase*> objects;
};

TEST_F(DebugState, LocalsListSetSlotsWithTheirIdsAndNothingWhenNotWanted) {
    // Slot 1 is unset to leave a gap in the ids, and slot 3 is set but lies beyond the count of 3
    // in the first case. That case must therefore give 200000 and 200002, and never the 9.0.
    ScriptValue slots[4] = {ScriptValue_Real(1.5), JS_UnsetValue(), ScriptValue_Real(-2.0), ScriptValue_Real(9.0)};
    struct Case {
        const char* name;
        const ScriptValue* slots;
        bool wanted;
        int32_t idBase;
        int32_t count;
        std::map<int32_t, double> expected;
    };
    const Case cases[] = {
        {"set slots below the count", slots, true, 200000, 3, {{200000, 1.5}, {200002, -2.0}}},
        {"the id base is added", slots, true, 100000, 1, {{100000, 1.5}}},
        {"not wanted", slots, false, 0, 4, {}},
        {"no slots", nullptr, true, 0, 4, {}},
        {"a count of 0", slots, true, 0, 0, {}},
    };
    for (const Case& c : cases) {
        // The reader takes the bytes up to the buffer's position, so going back to the start is
        // what separates this reply from the one before it.
        buffer.Seek(eBuffer_SeekStart, 0);
        VM_DebugWriteLocals(&buffer, c.slots, c.wanted, c.idBase, c.count);
        Reply r{buffer};
        EXPECT_EQ(r.Slots(), c.expected) << c.name;
        // Slots() stops after the announced count; this check is what catches surplus bytes, for
        // example an unset slot written but not counted.
        EXPECT_TRUE(r.AtEnd()) << c.name;
    }
}

TEST_F(DebugState, GlobalsStopAtTheGlobalCountAndAtTheObjectsOwnSlots) {
    // Three slots with the middle one left unset, so a count of 2 gives slot 0 alone, while 3 adds
    // slot 2.
    g_pGlobalObject = VxObjectBase_Alloc(3, VALUE_UNSET);
    g_pGlobalObject->m_pSlots[0] = ScriptValue_Real(4.0);
    g_pGlobalObject->m_pSlots[2] = ScriptValue_Real(6.0);
    const struct {
        int32_t globalCount;
        std::map<int32_t, double> expected;
    } cases[] = {
        {2, {{0, 4.0}}},
        {3, {{0, 4.0}, {2, 6.0}}},
        {50, {{0, 4.0}, {2, 6.0}}},  // more than the object holds: its own slots only
    };
    for (const auto& c : cases) {
        g_GlobalVariableCount = c.globalCount;
        buffer.Seek(eBuffer_SeekStart, 0);
        VM_DebugWriteGlobals(&buffer, true);
        Reply r{buffer};
        EXPECT_EQ(r.Slots(), c.expected) << c.globalCount;
        EXPECT_TRUE(r.AtEnd());
    }
    // Globals that are not wanted still take up a zero count, which keeps the following sections
    // of a larger reply at a place the reader can find.
    buffer.Seek(eBuffer_SeekStart, 0);
    VM_DebugWriteGlobals(&buffer, false);
    Reply r{buffer};
    EXPECT_EQ(r.U32(), 0u);
    EXPECT_TRUE(r.AtEnd());
}

TEST_F(DebugState, AnObjectListsItsEnumerablePropertiesByName) {
    // No slots of its own, so whatever is listed comes from the named properties added next.
    VxObjectBase* o = Object(0);
    o->AddRealProperty("alpha", 1.25, PROPERTY_ALL);
    o->AddStringProperty("beta", "text", PROPERTY_ALL);
    // The flags leave out the enumerable one, so this property must not appear and the count stays
    // at 2.
    o->AddRealProperty("hidden", 7.0, PROPERTY_WRITABLE | PROPERTY_CONFIGURABLE);

    VM_DebugWriteObject(&buffer, o, true);
    Reply r{buffer};
    const uint32_t n = r.U32();
    ASSERT_EQ(n, 2u);
    // Collected by name so that the test does not depend on the order in which the object yields
    // its properties.
    std::map<std::string, std::string> seen;
    for (uint32_t i = 0; i < n; ++i) {
        const std::string name = r.String();
        const uint32_t kind = r.U32();
        if (kind == VALUE_REAL)
            seen[name] = std::to_string(r.F64());
        else if (kind == VALUE_STRING)
            seen[name] = r.String();
        else
            ADD_FAILURE() << name << " of kind " << kind;
    }
    // Both sides go through to_string, which prints six decimals: 1.25 is "1.250000" on each.
    EXPECT_EQ(seen, (std::map<std::string, std::string>{{"alpha", std::to_string(1.25)}, {"beta", "text"}}));
    EXPECT_TRUE(r.AtEnd());

    // The first pass passes a real object that is not wanted, the second asks for an object but
    // passes null; either one must give just a zero count.
    for (const bool wanted : {false, true}) {
        buffer.Seek(eBuffer_SeekStart, 0);
        VM_DebugWriteObject(&buffer, wanted ? nullptr : o, wanted);
        Reply empty{buffer};
        EXPECT_EQ(empty.U32(), 0u);
        EXPECT_TRUE(empty.AtEnd());
    }
}

TEST_F(DebugState, TheInstanceListGivesIdAndObjectInRoomOrder) {
    CInstance* a = Spawn(kObjectOther);
    CInstance* b = Spawn(kObjectChild);
    VM_DebugWriteInstanceList(&buffer, true);
    Reply r{buffer};
    ASSERT_EQ(r.U32(), 2u);
    // Each instance takes two words, its id and then its object index, in the order the two were
    // spawned.
    const uint32_t expected[] = {static_cast<uint32_t>(a->id), kObjectOther, static_cast<uint32_t>(b->id),
                                 kObjectChild};
    for (const uint32_t v : expected) EXPECT_EQ(r.U32(), v);
    EXPECT_TRUE(r.AtEnd());

    // First the room is there but the list is not wanted; then the list is wanted but there is no
    // room.
    for (const bool roomless : {false, true}) {
        buffer.Seek(eBuffer_SeekStart, 0);
        if (roomless) g_pRunRoom = nullptr;
        VM_DebugWriteInstanceList(&buffer, roomless);
        Reply empty{buffer};
        EXPECT_EQ(empty.U32(), 0u);
        EXPECT_TRUE(empty.AtEnd());
    }
    // The fixture's own room goes back in before teardown, which would otherwise run with no
    // current room.
    g_pRunRoom = &room_;
}

TEST_F(DebugState, TheRunningGamesReplyIsGlobalsTableSizesThenInstances) {
    g_pGlobalObject = VxObjectBase_Alloc(1, VALUE_UNSET);
    g_pGlobalObject->m_pSlots[0] = ScriptValue_Real(3.0);
    g_GlobalVariableCount = 1;
    CInstance* a = Spawn(kObjectOther);
    struct Case {
        int32_t flags;
        bool globals, instances;
    };
    // Bit 8 asks for globals and bit 1 for instances. 0x76 is the low seven bits without those two
    // (0x7F - 9), which shows that the other flags add nothing to this reply.
    const Case cases[] = {{0, false, false}, {8, true, false}, {1, false, true}, {9, true, true}, {0x76, false, false}};
    for (const Case& c : cases) {
        buffer.Seek(eBuffer_SeekStart, 0);
        VM_DebugWriteBasicState(&buffer, c.flags);
        Reply r{buffer};
        const std::map<int32_t, double> globals = c.globals ? Globals{{0, 3.0}} : Globals{};
        EXPECT_EQ(r.Slots(), globals) << c.flags;
        // The sizes themselves are not compared. Their number is still pinned, since one more or
        // one fewer would shift the instance count and the end check.
        for (int i = 0; i < 6; ++i) r.U32();  // the six table sizes
        ASSERT_EQ(r.U32(), c.instances ? 1u : 0u) << c.flags;
        if (c.instances) {
            EXPECT_EQ(r.U32(), static_cast<uint32_t>(a->id));
            EXPECT_EQ(r.U32(), static_cast<uint32_t>(kObjectOther));
        }
        EXPECT_TRUE(r.AtEnd()) << c.flags;
    }
}

// --- one instance ---

// One field of the instance reply: its width ('u' u32, 's' s32, 'f' f32) and value.
struct Field {
    char width;
    // A double holds each u32, s32 and f32 exactly, so one table can carry all three widths
    // without rounding.
    double value;
    const char* name;
};

// The body the physics items read: dynamic, active and a bullet, not awake;
// positions and speeds in metres with the world's scale 0.5 (pixels = metres / 0.5).
bool FakeBodyState(PhysicsBody*, PhysicsBodyState* out) {
    *out = PhysicsBodyState{};
    out->type = kPhysicsBodyDynamic;
    // Leaving out the awake flag is what makes phy_sleeping 1 below, and leaving out fixed
    // rotation makes phy_fixed_rotation 0.
    out->flags = kPhysicsBodyActive | kPhysicsBodyBullet;
    // Divided by the scale of 0.5 these become the expected position (6, 8); likewise the centre
    // (2.5, 3.5) becomes (5, 7) and the velocity (1.5, -3) becomes (3, -6).
    out->x = 3.0f, out->y = 4.0f;
    out->angle = 0.5f;
    out->worldCentreX = 2.5f, out->worldCentreY = 3.5f;
    out->velocityX = 1.5f, out->velocityY = -3.0f;
    out->angularVelocity = 1.0f;
    out->mass = 2.0f;
    out->inertia = 0.75f;
    return true;
}
float HalfScale(PhysicsWorld*) { return 0.5f; }

// Pi is the float value widened to double, and the product is rounded to float once at the end.
// The fields are compared exactly, so a different pi or rounding order could miss by the last bit.
float Degrees(float radians) { return static_cast<float>(radians * 180.0 / 3.1415927410125732); }

class DebugInstance : public DebugState {
protected:
    void SetUp() override {
        DebugState::SetUp();
        // The whole table is copied before one entry is replaced, so teardown can put it back for
        // later tests.
        services_ = g_VariableServices;
        g_VariableServices.bodyGetState = FakeBodyState;
        g_InstanceServices.physicsWorldScale = HalfScale;
        // Just a non-null address: there is an int behind it, not a physics world. That works
        // because HalfScale ignores its argument, so nothing may look through this pointer.
        room_.m_pPhysicsWorld = reinterpret_cast<PhysicsWorld*>(&world_);
        // The speed turns velocity per second into speed per step: 3 / 30 and -6 / 30 are the
        // expected phy_speed values.
        room_.m_Speed = 30;
    }
    void TearDown() override {
        // The fake body and world pointers are cleared before the base teardown, which would
        // otherwise find instances and a room pointing at plain ints.
        for (CInstance* i : spawned_) i->m_pPhysicsBody = nullptr;
        room_.m_pPhysicsWorld = nullptr;
        g_VariableServices = services_;
        DebugState::TearDown();
    }

    // An instance whose every field holds a value of its own.
    CInstance* Distinct() {
        CInstance* i = Spawn(kObjectOther);
        // Different numbers in neighbouring fields make a swapped pair show up as a mismatch. The
        // fractions used further down are exact in binary, so they survive the trip through f32.
        i->x = 11, i->y = 12, i->direction = 13, i->friction = 14, i->gravity = 15, i->gravity_direction = 16;
        i->hspeed = 17, i->vspeed = 18, i->speed = 19, i->xprevious = 20, i->yprevious = 21;
        i->sprite_index = 0;  // 16 x 16, 4 frames, origin (8, 8)
        i->image_alpha = 0.5f, i->image_angle = 22, i->image_blend = 0x123456, i->image_index = 2;
        i->image_speed = 0.25f, i->image_xscale = 2, i->image_yscale = 3;
        for (int32_t a = 0; a < kInstanceAlarmCount; ++a) i->alarm[a] = 30 + a;
        i->path_index = 5, i->path_position = 0.125f, i->path_positionprevious = 0.0625f, i->path_endaction = 2;
        i->path_scale = 1.5f, i->path_speed = 6, i->path_orientation = 45, i->xstart = 7, i->ystart = 8;
        i->persistent = false, i->depth = -9, i->visible = true, i->mask_index = -1, i->solid = true;
        i->timeline_index = 3, i->timeline_running = true, i->timeline_speed = 1.75f;
        i->timeline_position = 12.5f, i->timeline_loop = false;
        // Slots 1 and 3 are set and come back as ids 100001 and 100003; the others are left as
        // spawned.
        i->m_pSlots[1] = ScriptValue_Real(8.5);
        i->m_pSlots[3] = ScriptValue_Real(2.0);
        return i;
    }

    // What the reply must hold for the instance, in order; the box as it
    // stands after the write recomputed it.
    static std::vector<Field> Expected(const CInstance* i, bool body) {
        std::vector<Field> f = {
            {'u', double(i->id), "id"}, {'u', 2, "object_index"}, {'f', 11, "x"}, {'f', 12, "y"},
            {'f', 13, "direction"}, {'f', 14, "friction"}, {'f', 15, "gravity"}, {'f', 16, "gravity_direction"},
            {'f', 17, "hspeed"}, {'f', 18, "vspeed"}, {'f', 19, "speed"}, {'f', 20, "xprevious"},
            {'f', 21, "yprevious"}, {'u', 0, "sprite_index"}, {'f', 0.5, "image_alpha"}, {'f', 22, "image_angle"},
            {'u', 0x123456, "image_blend"}, {'f', 2, "image_index"}, {'u', 4, "image_number"},
            {'f', 0.25, "image_speed"}, {'f', 2, "image_xscale"}, {'f', 3, "image_yscale"},
        };
        for (int32_t a = 0; a < kInstanceAlarmCount; ++a) f.push_back({'u', 30.0 + a, "alarm"});
        // The box values are read from the instance, so this must be built after the write; before
        // it they could still be stale. The sprite sizes follow from the 16 x 16 sprite with
        // origin (8, 8) and scales 2 and 3: 32, 48, 16 and 24.
        const std::vector<Field> rest = {
            {'u', 5, "path_index"}, {'f', 0.125, "path_position"}, {'f', 0.0625, "path_positionprevious"},
            {'u', 2, "path_endaction"}, {'f', 1.5, "path_scale"}, {'f', 6, "path_speed"},
            {'f', 45, "path_orientation"}, {'f', 7, "xstart"}, {'f', 8, "ystart"}, {'u', 0, "persistent"},
            {'f', -9, "depth"}, {'u', 1, "visible"}, {'s', -1, "mask_index"}, {'u', 1, "solid"},
            {'s', double(i->bbox_top), "bbox_top"}, {'s', double(i->bbox_bottom), "bbox_bottom"},
            {'s', double(i->bbox_left), "bbox_left"}, {'s', double(i->bbox_right), "bbox_right"},
            {'f', 32, "sprite width x xscale"}, {'f', 48, "sprite height x yscale"},
            {'f', 16, "x origin x xscale"}, {'f', 24, "y origin x yscale"},
        };
        f.insert(f.end(), rest.begin(), rest.end());
        const std::vector<Field> physics = {
            {'u', 1, "phy_active"}, {'u', 0, "phy_fixed_rotation"}, {'f', Degrees(0.5f), "phy_rotation"},
            {'f', 3, "phy_linear_velocity_x"}, {'f', -6, "phy_linear_velocity_y"},
            {'f', static_cast<float>(3.0 / 30.0), "phy_speed_x"}, {'f', static_cast<float>(-6.0 / 30.0), "phy_speed_y"},
            {'f', 6, "phy_position_x"}, {'f', 8, "phy_position_y"}, {'f', Degrees(1.0f), "phy_angular_velocity"},
            {'u', 1, "phy_bullet"}, {'f', 5, "phy_com_x"}, {'f', 7, "phy_com_y"}, {'u', 1, "phy_dynamic"},
            {'u', 0, "phy_kinematic"}, {'f', 0.75, "phy_inertia"}, {'f', 2, "phy_mass"}, {'u', 1, "phy_sleeping"},
        };
        // Without a body each physics field is still sent at its usual width, but as zero, so the
        // timeline fields stay at the same offset.
        for (const Field& p : physics) f.push_back({p.width, body ? p.value : 0.0, p.name});
        const std::vector<Field> timeline = {
            {'u', 3, "timeline_index"}, {'u', 1, "timeline_running"}, {'f', 1.75, "timeline_speed"},
            {'f', 12.5, "timeline_position"}, {'u', 0, "timeline_loop"},
        };
        f.insert(f.end(), timeline.begin(), timeline.end());
        return f;
    }

    static void ReadFields(Reply* r, const std::vector<Field>& fields) {
        for (const Field& f : fields) {
            switch (f.width) {
                // Converting a negative double straight to uint32_t is undefined; going through
                // int64_t first makes it wrap in a defined way.
                case 'u': EXPECT_EQ(r->U32(), static_cast<uint32_t>(static_cast<int64_t>(f.value))) << f.name; break;
                case 's': EXPECT_EQ(r->S32(), static_cast<int32_t>(f.value)) << f.name; break;
                // Exact float comparison is intended: the expected value is narrowed to float the
                // same way as the one sent.
                default: EXPECT_EQ(r->F32(), static_cast<float>(f.value)) << f.name; break;
            }
        }
    }

    VariableServices services_{};
    int world_ = 0, body_ = 0;
};

TEST_F(DebugInstance, FieldsComeInOrderAndWidthWithTheBodysItemsAndTheVariablesLast) {
    for (const bool body : {true, false}) {
        CInstance* i = Distinct();
        i->m_pPhysicsBody = body ? reinterpret_cast<PhysicsBody*>(&body_) : nullptr;
        i->m_BBoxDirty = true;
        // 9999 is a box the sprite could not give, so seeing it after the write would mean that
        // the dirty flag had been ignored.
        i->bbox_left = i->bbox_top = i->bbox_right = i->bbox_bottom = 9999;  // stale
        buffer.Seek(eBuffer_SeekStart, 0);
        VM_DebugWriteInstance(&buffer, i);
        EXPECT_FALSE(i->m_BBoxDirty);
        EXPECT_NE(i->bbox_left, 9999) << "the box was recomputed before it was sent";
        Reply r{buffer};
        // Expected runs after the write, so it picks up the recomputed box.
        ReadFields(&r, Expected(i, body));
        EXPECT_EQ(r.Entries(), (std::map<int32_t, std::string>{{100001, "real 8.5"}, {100003, "real 2"}}));
        EXPECT_TRUE(r.AtEnd()) << (body ? "with" : "without") << " a body";
    }
}

TEST_F(DebugInstance, WithoutASpriteTheExtentIsZero) {
    CInstance* i = Distinct();
    i->sprite_index = 7;  // no such sprite
    i->m_BBoxDirty = false;
    VM_DebugWriteInstance(&buffer, i);
    Reply r{buffer};
    std::vector<Field> fields = Expected(i, false);
    for (Field& f : fields) {
        // The blanks around the x matter: they match "sprite width x xscale" and its three
        // fellows, but not "x" or "xstart".
        if (std::strstr(f.name, " x ") != nullptr) f.value = 0;  // the four scaled sprite sizes
        if (std::strcmp(f.name, "sprite_index") == 0) f.value = 7;
        if (std::strcmp(f.name, "image_number") == 0) f.value = 0;
    }
    // The instance's variables come after these fields and are left unread, so there is no end
    // check here.
    ReadFields(&r, fields);
}

// --- render state, surfaces and the paused game's reply without a frame ---

TEST_F(DebugState, TheRenderStateIsStates1To32ThenColourAlphaAndThe3DFlag) {
    // Each state gets a value of its own, so a skipped or swapped index shows; index 0 is not part
    // of the reply.
    for (int32_t index = 1; index < kRenderStateCount; ++index) RenderStateCache::SetRenderState(index, 1000 + index);
    Draw_SetColour(0x0000FF);  // red as scripts write it
    Draw_SetAlpha(0.5f);
    g_GRTransform.mode3D = true;
    VM_DebugWriteRenderState(&buffer, true);
    Reply r{buffer};
    // 32 states plus the colour, the alpha and the 3D flag make 35 words.
    EXPECT_EQ(r.U32(), 35u);
    for (uint32_t index = 1; index <= 32; ++index) EXPECT_EQ(r.U32(), 1000 + index) << "state " << index;
    // Scripts keep red in the low byte, the vertex colour in bits 16 to 23, so 0x0000FF turns into
    // 0xFF0000. Alpha 0.5 x 255 = 127.5 is cut to 127, or 0x7F, in the top byte.
    EXPECT_EQ(r.U32(), 0x7FFF0000u) << "the vertex colour with the alpha on top";
    EXPECT_EQ(r.U32(), 127u) << "the alpha byte";
    EXPECT_EQ(r.U32(), 1u);
    EXPECT_TRUE(r.AtEnd());

    buffer.Seek(eBuffer_SeekStart, 0);
    VM_DebugWriteRenderState(&buffer, false);
    Reply none{buffer};
    EXPECT_EQ(none.U32(), 0u);
    EXPECT_TRUE(none.AtEnd());

    // These settings are global and would carry over into later tests.
    g_GRTransform.mode3D = false;
    Draw_ResetColour();
    RenderStateCache::Reset();
}

TEST_F(DebugState, WithoutAFrameTheStateIsAllOnesThenTheGamesSections) {
    // The whole test rests on no code running: with a current frame the reply would start with a
    // code position instead.
    ASSERT_EQ(g_pVMCurrentFrame, nullptr);
    g_pGlobalObject = VxObjectBase_Alloc(1, VALUE_UNSET);
    g_pGlobalObject->m_pSlots[0] = ScriptValue_Real(3.0);
    g_GlobalVariableCount = 1;
    CInstance* a = Spawn(kObjectOther);
    struct Case {
        int32_t flags;
        bool globals, instances, render, surfaces;
    };
    // 0x0A is 8 + 2, globals and render state together, so it shows that bit 2 selects the render
    // state.
    const Case cases[] = {{0, false, false, false, false}, {0x7F, true, true, true, true}, {0x0A, true, false, true, false}};
    for (const Case& c : cases) {
        // Appended anew on each pass, yet each reply must hold the line just once, so writing the
        // state has to empty the collected output.
        Debug_OutputAppend("line\n");
        Debug_SetErrorText("boom");
        buffer.Seek(eBuffer_SeekStart, 0);
        VM_DebugWriteState(&buffer, c.flags);
        Reply r{buffer};
        // A single all-ones word replaces the position, self, locals and call stack that a paused
        // run sends.
        EXPECT_EQ(r.U64(), ~uint64_t{0}) << c.flags;
        const Globals globals = c.globals ? Globals{{0, 3.0}} : Globals{};
        EXPECT_EQ(r.Slots(), globals) << c.flags;
        EXPECT_EQ(r.String(), "line\n");
        for (int i = 0; i < 6; ++i) r.U32();  // the six table sizes
        ASSERT_EQ(r.U32(), c.instances ? 1u : 0u) << c.flags;
        if (c.instances) {
            EXPECT_EQ(r.U32(), static_cast<uint32_t>(a->id));
            EXPECT_EQ(r.U32(), static_cast<uint32_t>(kObjectOther));
        }
        ASSERT_EQ(r.U32(), c.render ? 35u : 0u) << c.flags;
        // The render words are only skipped here; their values have a test of their own.
        for (uint32_t i = 0; c.render && i < 35; ++i) r.U32();
        EXPECT_EQ(r.S32(), 0) << "no texture, so no surface: " << c.flags;
        EXPECT_EQ(r.String(), "boom") << c.flags;
        EXPECT_TRUE(r.AtEnd()) << c.flags;
    }
    Debug_OutputFree();
}

class DebugSurfaces : public RecordingDeviceTest {
protected:
    void SetUp() override {
        RecordingDeviceTest::SetUp();
        // The flag is global, so the old value is kept and put back in TearDown.
        headless_ = g_isHeadless;
        g_isHeadless = true;
        GRTexture_ResetState();
        GR_Batch_ResetState();
        Surface_ResetState();
        GR_Texture_InstallServices();
        Surface_InstallServices();
    }
    void TearDown() override {
        GR_Texture_FreeAll();
        Surface_ResetState();
        g_isHeadless = headless_;
        RecordingDeviceTest::TearDown();
    }
    IBuffer buffer{64, eBuffer_Grow, 1};
    bool headless_ = false;
};

TEST_F(DebugSurfaces, AskedTheyAreTextureCountApplicationSurfaceThenTheCountedIds) {
    Debug_WriteSurfaceIds(&buffer, true);
    Reply empty{buffer};
    EXPECT_EQ(empty.S32(), 0) << "no texture yet";
    EXPECT_TRUE(empty.AtEnd());

    ASSERT_EQ(Surface_Create(8, 8, -1), 0);
    ASSERT_EQ(Surface_Create(8, 8, -1), 1);
    ASSERT_EQ(Surface_Create(8, 8, -1), 2);
    // Freeing the middle surface leaves a hole: the reply must list 0 and 2, not simply count up
    // from 0.
    Surface_Free(1, false);
    g_RunState.applicationSurface = 2;
    buffer.Seek(eBuffer_SeekStart, 0);
    Debug_WriteSurfaceIds(&buffer, true);
    Reply r{buffer};
    EXPECT_EQ(r.S32(), GR_Texture_SlotCount());
    EXPECT_EQ(r.S32(), 2) << "the application surface";
    const uint32_t n = r.U32();
    ASSERT_EQ(n, 2u);
    // Elements of a braced list are evaluated from left to right, so the two reads happen in
    // order. Sorting then keeps the test free of the order in which the ids are sent.
    std::vector<int32_t> ids = {r.S32(), r.S32()};
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<int32_t>{0, 2}));
    EXPECT_TRUE(r.AtEnd());

    buffer.Seek(eBuffer_SeekStart, 0);
    Debug_WriteSurfaceIds(&buffer, false);
    Reply none{buffer};
    EXPECT_EQ(none.U32(), 0u);
    EXPECT_TRUE(none.AtEnd());
}

// --- the call stack and the state of a paused run ---

// Outer(7, "s") calls Inner(3), which calls `capture` with local u = 4; the
// running case keeps its locals a = 7 and b = "s".
const char* const kCalls = R"(
.entry pfl_Script_Outer args=2 locals=1
.local t 0
    push.e 3
    pop.v.i $t$
    push.l.v $t$
    call.i Inner argc=1
    ret.v
.entry pfl_Script_Inner args=1 locals=1
.local u 0
    push.e 4
    pop.v.i $u$
    call.i capture argc=0
    ret.v
.entry calls locals=2
.local a 0
.local b 1
    push.l.v $b$
    push.l.v $a$
    call.i Outer argc=2
)";

// Capture is a plain function with a fixed signature and cannot be handed the fixture's buffer, so
// it finds it here.
IBuffer* s_captured = nullptr;
int32_t s_captureFlags = -1;  // -1: the call stack alone; else the state reply's flags

void Capture(ScriptValue* result, CInstance*, CInstance*, int32_t, ScriptValue*) {
    // Called from inside Inner, so the current frame is Inner's and the frames of Outer and the
    // running case are still alive. The reply has to be written at this moment; after the run they
    // are gone.
    if (s_captureFlags < 0)
        VM_DebugWriteCallStack(s_captured, g_pVMCurrentFrame, true);
    else
        VM_DebugWriteState(s_captured, s_captureFlags);
    ScriptValue_SetReal(result, 0.0);
}

class DebugCallStack : public InterpreterTest {
protected:
    void SetUp() override {
        InterpreterTest::SetUp();
        Code_Function_Add("capture", Capture, 0, false);
        LoadProgram(kCalls, Manifest({"Outer", "Inner"}));
        s_captured = &buffer;
    }
    void TearDown() override {
        // The buffer dies with the fixture, so the pointer to it must not outlast the test.
        s_captured = nullptr;
        s_captureFlags = -1;
        InterpreterTest::TearDown();
    }
    // The address of an entry's instruction block, as the reply gives it.
    uint64_t Block(const char* name) {
        const CCode code(EntryIndex(name), 0);
        return code.m_pBuffer != nullptr ? reinterpret_cast<uintptr_t>(code.m_pBuffer->m_pBuffer) : 0;
    }
    // The offset just past the first `call.i` of an entry whose name is `callee`'s caller.
    int32_t AfterCall(const char* name, int32_t calls) {
        // Walks the entry instruction by instruction, so operand bytes are not mistaken for an
        // opcode, until the call numbered `calls`, counting from 1.
        const CCode code(EntryIndex(name), 0);
        const uint8_t* block = code.m_pBuffer->m_pBuffer;
        int32_t at = code.m_CodeOffset;
        for (int32_t seen = 0; at < code.m_pBuffer->m_Length;) {
            const uint32_t word = VM_ReadWord(block + at);
            // Stepping on before the opcode is tested makes the returned offset the one after the
            // call, which is where the caller will resume and what the reply holds.
            at += VM_InstructionLength(word);
            if (VM_Opcode(word) == eVMOp_Call && ++seen == calls) return at;
        }
        ADD_FAILURE() << "no call in " << name;
        return -1;
    }
    void RunCalls(CInstance* self = nullptr) {
        // The two values become the locals a = 7 and b = "s" of the running case.
        const Outcome o = Run("calls", ScriptValue_Real(7.0), Text("s"), self);
        EXPECT_EQ(o.error, "");
    }
    // The call stack as the tool reads it: the current arguments, then each
    // call level from the innermost.
    void ReadCallStack(Reply* r) {
        EXPECT_EQ(r->Values(), (std::vector<std::string>{"real 3"})) << "Inner's own argument";
        // One level for the case calling Outer and one for Outer calling Inner; the native capture
        // adds none.
        ASSERT_EQ(r->U32(), 2u) << "two call levels";
        // Inner's record holds Outer's state.
        EXPECT_EQ(r->U64(), Block("pfl_Script_Outer"));
        EXPECT_EQ(r->U32(), static_cast<uint32_t>(AfterCall("pfl_Script_Outer", 1)));
        // Two instance ids are sent per level, and both are the same in these runs: 0 without an
        // instance, 100777 with one.
        EXPECT_EQ(r->U32(), self_id_);
        EXPECT_EQ(r->U32(), self_id_);
        // The case pushes b first and a last, and the value pushed last is the first argument, so
        // 7 comes before "s".
        EXPECT_EQ(r->Values(), (std::vector<std::string>{"real 7", "string s"})) << "Outer's arguments";
        EXPECT_EQ(r->Entries(), (std::map<int32_t, std::string>{{200000, "real 3"}})) << "Outer's local t";
        // Outer's record holds the running case's state.
        EXPECT_EQ(r->U64(), Block("calls"));
        EXPECT_EQ(r->U32(), static_cast<uint32_t>(AfterCall("calls", 1)));
        EXPECT_EQ(r->U32(), self_id_);
        EXPECT_EQ(r->U32(), self_id_);
        EXPECT_EQ(r->Values(), std::vector<std::string>{}) << "the run was started without arguments";
        EXPECT_EQ(r->Entries(), (std::map<int32_t, std::string>{{200000, "real 7"}, {200001, "string s"}}));
    }

    IBuffer buffer{64, eBuffer_Grow, 1};
    uint32_t self_id_ = 0;
};

TEST_F(DebugCallStack, LevelsRunFromTheInnermostWithWhatEachCallerHad) {
    // The capture flags are still -1, so the buffer gets the call stack alone.
    RunCalls();
    Reply r{buffer};
    ReadCallStack(&r);
    EXPECT_TRUE(r.AtEnd());

    buffer.Seek(eBuffer_SeekStart, 0);
    VM_DebugWriteCallStack(&buffer, nullptr, false);
    Reply none{buffer};
    // A stack that is not wanted is marked by all ones rather than by a count of 0, which could be
    // taken for an empty argument list.
    EXPECT_EQ(none.U32(), 0xFFFFFFFFu);
    EXPECT_TRUE(none.AtEnd());
}

TEST_F(DebugCallStack, APausedRunsStateIsItsPositionSelfLocalsAndCallStack) {
    auto* self = new CInstance(0.0f, 0.0f, 100777, -1, false);
    self_id_ = 100777;
    struct Case {
        int32_t flags;
        bool locals, self, callStack;
    };
    // 0x10 asks for locals and 0x40 for the call stack; 0x70 adds the remaining 0x20, which brings
    // in self.
    const Case cases[] = {{0, false, false, false}, {0x10, true, false, false}, {0x70, true, true, true},
                          {0x40, false, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        s_captureFlags = c.flags;
        // The rewind comes before the run, because Capture writes while the script is running.
        buffer.Seek(eBuffer_SeekStart, 0);
        RunCalls(self);
        Reply r{buffer};
        EXPECT_EQ(r.U64(), Block("pfl_Script_Inner"));
        EXPECT_EQ(r.U32(), static_cast<uint32_t>(AfterCall("pfl_Script_Inner", 1))) << "pc past the call";
        EXPECT_EQ(r.U32(), 100777u);
        EXPECT_EQ(r.U32(), 100777u);
        const Locals locals = c.locals ? Locals{{200000, "real 4"}} : Locals{};
        EXPECT_EQ(r.Entries(), locals) << "Inner's local u";
        ASSERT_EQ(r.U32(), c.self ? 1u : 0u);
        if (c.self) {
            IBuffer alone(64, eBuffer_Grow, 1);
            // A second, separate write of the same instance gives both the length and the bytes to
            // expect; nothing may change self between the run and this line.
            VM_DebugWriteInstance(&alone, self);
            EXPECT_EQ(r.Raw(static_cast<size_t>(alone.m_Position)), ReplyReader(alone).Raw(alone.m_Position))
                << "the instance reply of self";
        }
        if (c.callStack)
            ReadCallStack(&r);
        else
            EXPECT_EQ(r.U32(), 0xFFFFFFFFu);
        // None of the cases sets bit 8, so the globals are a zero count. The sections after it are
        // not read, hence no end check.
        EXPECT_EQ(r.Slots(), Globals{}) << "globals follow";
    }
    // This instance was made with new rather than spawned, so the test frees it itself.
    delete self;
}

}  // namespace
