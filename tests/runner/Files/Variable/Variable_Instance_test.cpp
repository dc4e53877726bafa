// Instance built-in variables: position and motion, sprite and image, bounding
// box, alarms, flags, depth, path and timeline.

#include "VariableFixture.h"

namespace {

class InstanceVariableTest : public VariableTest {
protected:
    void SetUp() override {
        VariableTest::SetUp();
        // The first number is the sprite's size in pixels and the second its frame count. Sprite 0
        // has four frames for the animation tests, and sprite 1 has a single larger frame.
        VarFakeSprites()[0] = VarSprite(16, 4);
        VarFakeSprites()[1] = VarSprite(32, 1);
        inst_ = Spawn(10.0f, 20.0f);
    }
    CInstance* inst_ = nullptr;
};

// read is the exact double expected after the setter's rounding, wrapping or clamping and the
// narrowing to the stored type.
struct StoreCase {
    const char* name;
    double written;
    double read;
};

TEST_F(InstanceVariableTest, WritesReadBackInTheirStoredForm) {
    // Directions wrap into 0 up to but not including 360, so -90 gives 270 and 450.5 gives 90.5.
    // Whole-number fields round halves to even: 2.5 gives 2 and 3.5 gives 4. Path positions are
    // clamped to 0 to 1. A blend of -1 fills 32 bits and reads back as 4294967295.
    const StoreCase cases[] = {
        {"x", 5.3, 5.300000190734863},  // single precision
        {"y", -0.1, -0.10000000149011612},
        {"xprevious", 1.5, 1.5},
        {"ystart", 7.25, 7.25},
        {"direction", -90, 270},
        {"direction", 720, 0},
        {"direction", 360, 0},
        {"direction", 450.5, 90.5},
        {"gravity_direction", 450, 450},  // not wrapped
        {"friction", 0.1, 0.10000000149011612},
        {"image_angle", 725, 725},  // not wrapped
        {"image_alpha", 3, 3},      // not clamped
        {"image_blend", 16777215, 16777215},
        {"image_blend", -1, 4294967295.0},  // colours read unsigned
        {"image_blend", 2.5, 2},
        {"mask_index", 3.5, 4},
        {"mask_index", 3e9, -2147483648.0},  // outside the 32-bit range
        {"path_position", 1.5, 1},
        {"path_position", -0.2, 0},
        {"path_positionprevious", 2, 1},
        {"path_endaction", 7, 7},  // no range check
        {"path_scale", 0.3, 0.30000001192092896},
        {"timeline_index", 4.5, 4},
        {"timeline_speed", -2, -2},
        {"depth", 12.7, 12.699999809265137},
    };
    for (const StoreCase& c : cases) {
        // An out-of-range value is converted, not refused, so each write must report success. The
        // comparison after it is exact, with no tolerance for rounding.
        EXPECT_TRUE(Write(inst_, c.name, c.written)) << c.name << " = " << c.written;
        EXPECT_EQ(Real(inst_, c.name), c.read) << c.name << " = " << c.written;
    }
}

TEST_F(InstanceVariableTest, BooleanRules) {
    struct FlagCase {
        const char* name;
        double written;
        bool on;
    };
    // The two rules part on negative numbers: -1 is non-zero and turns visible on, but it is below
    // one and leaves timeline_running off. Around a half they agree: 0.5 rounds to 0 and 0.6 to 1.
    const FlagCase cases[] = {
        // non-zero rule on the rounded single
        {"visible", -1, true}, {"visible", 0.5, false}, {"visible", 0.6, true}, {"visible", 0.4, false},
        {"solid", 1.5, true},  {"persistent", -0.5, false},
        // at-least-one rule on the rounded double
        {"timeline_running", -1, false}, {"timeline_running", 0.6, true}, {"timeline_running", 0.5, false},
        {"timeline_running", 1.5, true}, {"timeline_loop", 2, true},      {"timeline_loop", 0, false},
    };
    for (const FlagCase& c : cases) {
        ASSERT_TRUE(Write(inst_, c.name, c.written));
        EXPECT_EQ(Real(inst_, c.name), c.on ? 1.0 : 0.0) << c.name << " = " << c.written;
    }
}

TEST_F(InstanceVariableTest, NumberSettersAcceptTheIntegerKinds) {
    ScriptValue v = ScriptValue_Int32(7);
    EXPECT_TRUE(Variable_SetValue(inst_, Id("x"), kArrayNoIndex, &v));
    EXPECT_EQ(inst_->x, 7.0f);
    // Numeric values hold no reference, so v can be overwritten here without being freed.
    v = ScriptValue_Int64(-3);
    EXPECT_TRUE(Variable_SetValue(inst_, Id("alarm"), 1, &v));
    EXPECT_EQ(inst_->alarm[1], -3);
    v = ScriptValue_Bool(true);
    EXPECT_TRUE(Variable_SetValue(inst_, Id("visible"), kArrayNoIndex, &v));
    EXPECT_TRUE(inst_->visible);
}

TEST_F(InstanceVariableTest, GettersReleaseWhatTheResultHeld) {
    ScriptValue v = ScriptValue_Undefined();
    // The result starts out owning a string, which a getter that simply stored its number would
    // leak.
    ScriptValue_SetString(&v, "left over");
    ASSERT_TRUE(Variable_GetValue(inst_, Id("x"), kArrayNoIndex, &v));
    EXPECT_EQ(v.Kind(), VALUE_REAL);
    EXPECT_EQ(v.real, 10.0);  // the fixture's memory check shows the string was released
}

TEST_F(InstanceVariableTest, PositionChangesDirtyTheBoxOnlyWhenTheyChangeIt) {
    // Computing the box clears the dirty flag, so a flag found set later must come from the write
    // under test.
    Compute_BoundingBox(inst_);
    // 10 is where the instance was spawned, so nothing moves and the computed box stays valid.
    ASSERT_TRUE(Write(inst_, "x", 10.0));
    EXPECT_FALSE(inst_->m_BBoxDirty) << "the same x";
    ASSERT_TRUE(Write(inst_, "y", 21.0));
    EXPECT_TRUE(inst_->m_BBoxDirty);
}

TEST_F(InstanceVariableTest, SpeedComponentsAndDirection) {
    ASSERT_TRUE(Write(inst_, "speed", 2.0));
    ASSERT_TRUE(Write(inst_, "direction", 90.0));
    // Speed 2 at 90 degrees points up the screen, hence -2. The comparison with 0 is exact, so no
    // tiny remainder of the cosine may be left in hspeed.
    EXPECT_EQ(Real(inst_, "vspeed"), -2.0);  // y points down
    EXPECT_EQ(Real(inst_, "hspeed"), 0.0);

    // hspeed = its current value: direction and speed stay as they are.
    inst_->direction = 45.0f;
    // The direction was set behind the setter's back while the components still pointed to 90. Had
    // this write recomputed anything, the 45 would be lost.
    ASSERT_TRUE(Write(inst_, "hspeed", 0.0));
    EXPECT_EQ(inst_->direction, 45.0f);
    // direction = its current value still recomputes the components.
    inst_->hspeed = 99.0f;
    // The wrong 99 shows whether the components are rebuilt: 2 times the cosine of 45 degrees is
    // the square root of 2.
    ASSERT_TRUE(Write(inst_, "direction", 45.0));
    EXPECT_NE(inst_->hspeed, 99.0f);
    EXPECT_NEAR(Real(inst_, "hspeed"), std::sqrt(2.0), 1e-5);

    // The two writes leave the components (3, 0), from which direction 0 and speed 3 follow.
    ASSERT_TRUE(Write(inst_, "hspeed", 3.0));
    ASSERT_TRUE(Write(inst_, "vspeed", 0.0));
    EXPECT_EQ(Real(inst_, "direction"), 0.0);
    EXPECT_EQ(Real(inst_, "speed"), 3.0);
}

TEST_F(InstanceVariableTest, AlarmIndicesOutsideTheTwelveAddressAlarmZero) {
    for (int32_t index : {kArrayNoIndex, 12, -1, 1000}) {
        // Set back to -1 in each round, so that the 5 found afterwards must have come from this
        // index.
        inst_->alarm[0] = -1;
        ASSERT_TRUE(Write(inst_, "alarm", 5.0, index));
        EXPECT_EQ(inst_->alarm[0], 5) << index;
        EXPECT_EQ(Real(inst_, "alarm", index), 5.0) << index;
    }
    ASSERT_TRUE(Write(inst_, "alarm", 2.5, 3));
    EXPECT_EQ(inst_->alarm[3], 2);
    ASSERT_TRUE(Write(inst_, "alarm", 3.5, 3));
    EXPECT_EQ(inst_->alarm[3], 4);
    // 11 is the last valid index, so this reads its own alarm, still -1, and not alarm 0.
    EXPECT_EQ(Real(inst_, "alarm", 11), -1.0) << "not set";
}

TEST_F(InstanceVariableTest, DepthChangesQueueTheInstanceOnce) {
    // Set directly so that the next write finds an equal depth and has nothing to queue.
    inst_->depth = 5.0f;
    ASSERT_TRUE(Write(inst_, "depth", 5.0));
    EXPECT_EQ(g_DepthResortQueue.count, 0) << "unchanged depth";
    ASSERT_TRUE(Write(inst_, "depth", 10.0));
    ASSERT_TRUE(Write(inst_, "depth", 20.0));
    // The second change finds the instance already queued and adds no second entry, though the new
    // depth is stored at once.
    ASSERT_EQ(g_DepthResortQueue.count, 1);
    EXPECT_EQ(g_DepthResortQueue.items[0], inst_);
    EXPECT_EQ(Real(inst_, "depth"), 20.0);
}

TEST_F(InstanceVariableTest, SpriteChangesKeepOrRestartTheFrame) {
    struct FrameCase {
        float before;
        int32_t sprite;
        float after;
    };
    // The frame is kept only while it is below the new sprite's frame count. 3.9 is below 4 and
    // stays; 7.5 restarts at 0 and is not wrapped to 3.5.
    const FrameCase cases[] = {
        {3.9f, 0, 3.9f},  // 4 frames
        {4.0f, 0, 0.0f},
        {7.5f, 0, 0.0f},
        {0.5f, 99, 0.0f},  // no sprite: no frames
    };
    for (const FrameCase& c : cases) {
        inst_->image_index = c.before;
        // Cleared in each round because even writing the sprite that is already set must mark the
        // box dirty.
        inst_->m_BBoxDirty = false;
        ASSERT_TRUE(Write(inst_, "sprite_index", c.sprite));
        EXPECT_EQ(inst_->image_index, c.after) << c.before << " on sprite " << c.sprite;
        EXPECT_TRUE(inst_->m_BBoxDirty);
    }
    // The index of a missing sprite is stored as given. Only the figures derived from the sprite
    // fall back to 0.
    EXPECT_EQ(Real(inst_, "sprite_index"), 99.0);
    EXPECT_EQ(Real(inst_, "image_number"), 0.0);
    EXPECT_EQ(Real(inst_, "sprite_width"), 0.0);
    EXPECT_EQ(Real(inst_, "sprite_xoffset"), 0.0);

    ASSERT_TRUE(Write(inst_, "sprite_index", 0.5));  // rounds (halves to even) to 0
    EXPECT_EQ(Real(inst_, "image_number"), 4.0);
}

TEST_F(InstanceVariableTest, SpriteGeometryFollowsTheScale) {
    ASSERT_TRUE(Write(inst_, "sprite_index", 1.0));  // 32 x 32, origin 16
    // A negative scale carries through to the width and the offset: 32 and 16 times -1 give -32
    // and -16.
    ASSERT_TRUE(Write(inst_, "image_xscale", -1.0));
    ASSERT_TRUE(Write(inst_, "image_yscale", 0.5));
    EXPECT_EQ(Real(inst_, "sprite_width"), -32.0);
    EXPECT_EQ(Real(inst_, "sprite_height"), 16.0);
    EXPECT_EQ(Real(inst_, "sprite_xoffset"), -16.0);
    EXPECT_EQ(Real(inst_, "sprite_yoffset"), 8.0);
}

TEST_F(InstanceVariableTest, ImageSingleStopsOrRestartsTheAnimation) {
    // Writing -1 sets the animation running at speed 1, and the variable then reads -1. Another
    // number selects that frame and stops the animation, and the variable reads as that frame.
    ASSERT_TRUE(Write(inst_, "image_single", -1.0));
    EXPECT_EQ(inst_->image_speed, 1.0f);
    EXPECT_EQ(Real(inst_, "image_single"), -1.0);
    ASSERT_TRUE(Write(inst_, "image_single", 2.0));
    EXPECT_EQ(inst_->image_index, 2.0f);
    EXPECT_EQ(inst_->image_speed, 0.0f);
    EXPECT_EQ(Real(inst_, "image_single"), 2.0);
}

TEST_F(InstanceVariableTest, BoundingBoxIsRecomputedOnlyWhenDirty) {
    ASSERT_TRUE(Write(inst_, "x", 100.0));
    ASSERT_TRUE(inst_->m_BBoxDirty);
    EXPECT_EQ(Real(inst_, "bbox_left"), 92.0);  // 16-pixel sprite, origin 8
    EXPECT_FALSE(inst_->m_BBoxDirty);
    // A value no computation would produce is planted in the clean box, so reading it back proves
    // that nothing was recomputed.
    inst_->bbox_left = 1234;  // a second read takes the stored box
    EXPECT_EQ(Real(inst_, "bbox_left"), 1234.0);
    // The edges are inclusive pixels: the left edge is 100 - 8 = 92 and the right 92 + 15 = 107.
    // Vertically, 20 - 8 = 12 and 12 + 15 = 27.
    EXPECT_EQ(Real(inst_, "bbox_right"), 107.0);
    EXPECT_EQ(Real(inst_, "bbox_top"), 12.0);
    EXPECT_EQ(Real(inst_, "bbox_bottom"), 27.0);
}

TEST_F(InstanceVariableTest, IdentityAndPathIndexAreReadOnly) {
    EXPECT_EQ(Real(inst_, "id"), 100001.0);
    EXPECT_EQ(Real(inst_, "object_index"), 0.0);
    EXPECT_EQ(Real(inst_, "path_index"), -1.0);
    for (const char* name : {"id", "object_index", "path_index", "image_number", "sprite_width"})
        EXPECT_FALSE(Write(inst_, name, 3.0)) << name;
    EXPECT_EQ(inst_->id, 100001);
    EXPECT_EQ(inst_->path_index, -1);
}

TEST_F(InstanceVariableTest, WithoutAnInstanceEveryInstanceAccessorFails) {
    // Walks the table by id and relies on ids 0 to 50 being the instance variables, so the bound
    // has to follow when one is added or moved.
    for (int32_t id = 0; id < 51; ++id) {  // x .. timeline_loop
        ScriptValue v = ScriptValue_Real(7.0);
        EXPECT_FALSE(Variable_GetValue(nullptr, id, kArrayNoIndex, &v)) << Variable_BuiltIn_GetName(id);
        // A getter that fails must leave the caller's value as it was.
        EXPECT_EQ(v.real, 7.0);
        // Read-only variables have no setter in the table, so only writable ones are tried.
        if (g_BuiltinVariables[id].setter != nullptr) {
            EXPECT_FALSE(Variable_SetValue(nullptr, id, kArrayNoIndex, &v)) << Variable_BuiltIn_GetName(id);
        }
    }
}

}  // namespace
