// The Physics family: its 98 registrations in order, and what the handlers
// answer to misuse and to the particle rows (no world).

#include "PhysicsFamily.h"

namespace {

// SetUp stores the table size in first_ before it registers the family, so everything from that
// index on belongs to Physics. Each position is checked against the list by name and declared
// argument count; inserting, moving or resizing a registration therefore means editing the
// matching row here.
TEST_F(PhysicsFamilyTest, NinetyEightEntriesInTheirOrder) {
    const std::pair<const char*, int32_t> expected[] = {
        {"physics_world_create", 1}, {"physics_world_gravity", 2}, {"physics_world_update_speed", 1},
        {"physics_world_update_iterations", 1}, {"physics_world_draw_debug", 1}, {"physics_pause_enable", 1},
        {"physics_fixture_create", 0}, {"physics_fixture_set_kinematic", 1}, {"physics_fixture_set_awake", 2},
        {"physics_fixture_set_density", 2}, {"physics_fixture_set_restitution", 2}, {"physics_fixture_set_friction", 2},
        {"physics_fixture_set_collision_group", 2}, {"physics_fixture_set_sensor", 2},
        {"physics_fixture_set_linear_damping", 2}, {"physics_fixture_set_angular_damping", 2},
        {"physics_fixture_set_circle_shape", 2}, {"physics_fixture_set_box_shape", 3},
        {"physics_fixture_set_edge_shape", 5}, {"physics_fixture_set_polygon_shape", 1},
        {"physics_fixture_set_chain_shape", 2}, {"physics_fixture_add_point", 3}, {"physics_fixture_bind", 2},
        {"physics_fixture_bind_ext", 4}, {"physics_fixture_delete", 1}, {"physics_apply_force", 4},
        {"physics_apply_impulse", 4}, {"physics_apply_angular_impulse", 1}, {"physics_apply_local_force", 4},
        {"physics_apply_local_impulse", 4}, {"physics_apply_torque", 1}, {"physics_mass_properties", 4},
        {"physics_draw_debug", 0}, {"physics_test_overlap", 4}, {"physics_remove_fixture", 2},
        {"physics_get_friction", 1}, {"physics_get_density", 1}, {"physics_get_restitution", 1},
        {"physics_set_friction", 2}, {"physics_set_density", 2}, {"physics_set_restitution", 2},
        {"physics_joint_distance_create", 7}, {"physics_joint_rope_create", 8}, {"physics_joint_revolute_create", 11},
        {"physics_joint_prismatic_create", 13}, {"physics_joint_pulley_create", 12}, {"physics_joint_wheel_create", 12},
        {"physics_joint_gear_create", 5}, {"physics_joint_weld_create", 8}, {"physics_joint_friction_create", 7},
        {"physics_joint_enable_motor", 2}, {"physics_joint_get_value", 2}, {"physics_joint_set_value", 3},
        {"physics_joint_delete", 1}, {"physics_particle_create", 8}, {"physics_particle_delete", 1},
        {"physics_particle_delete_region_circle", 3}, {"physics_particle_delete_region_box", 4},
        {"physics_particle_delete_region_poly", 1}, {"physics_particle_set_flags", 2},
        {"physics_particle_set_category_flags", 2}, {"physics_particle_draw", 4}, {"physics_particle_draw_ext", 9},
        {"physics_particle_count", 0}, {"physics_particle_get_data", 2}, {"physics_particle_get_data_particle", 2},
        {"physics_particle_group_begin", 12}, {"physics_particle_group_circle", 2}, {"physics_particle_group_box", 3},
        {"physics_particle_group_polygon", 1}, {"physics_particle_group_add_point", 3},
        {"physics_particle_group_end", 0}, {"physics_particle_group_join", 2}, {"physics_particle_group_delete", 1},
        {"physics_particle_group_count", 1}, {"physics_particle_group_get_data", 3},
        {"physics_particle_group_get_mass", 1}, {"physics_particle_group_get_inertia", 1},
        {"physics_particle_group_get_centre_x", 1}, {"physics_particle_group_get_centre_y", 1},
        {"physics_particle_group_get_vel_x", 1}, {"physics_particle_group_get_vel_y", 1},
        {"physics_particle_group_get_ang_vel", 1}, {"physics_particle_group_get_x", 1},
        {"physics_particle_group_get_y", 1}, {"physics_particle_group_get_angle", 1},
        {"physics_particle_set_group_flags", 2}, {"physics_particle_get_group_flags", 1},
        {"physics_particle_get_max_count", 0}, {"physics_particle_get_radius", 0}, {"physics_particle_get_density", 0},
        {"physics_particle_get_damping", 0}, {"physics_particle_get_gravity_scale", 0},
        {"physics_particle_set_max_count", 1}, {"physics_particle_set_radius", 1}, {"physics_particle_set_density", 1},
        {"physics_particle_set_damping", 1}, {"physics_particle_set_gravity_scale", 1},
    };
    // Fatal on purpose: the loop reads 98 table entries starting at first_, so a shorter
    // registration must stop the test before it indexes past the registered rows.
    ASSERT_EQ(g_BuiltinFunctionCount - first_, 98);
    for (int32_t i = 0; i < 98; ++i) {
        const BuiltinFunctionEntry& e = g_pBuiltinFunctions[first_ + i];
        // Compares the characters rather than the pointers. The index is printed because after a
        // shift the name itself is what differs.
        EXPECT_STREQ(e.name, expected[i].first) << i;
        EXPECT_EQ(e.argumentCount, expected[i].second) << e.name;
    }
}

// Runs one table of bad calls in a room that has an instance but no world, and checks both the
// reported text and the value left in the result.
TEST_F(PhysicsFamilyTest, MisuseIsReportedWithItsTextAndTheDefaultResult) {
    AddObject();
    // Room() is used without setting the physics flag that StartPhysicsRoom turns on, so World()
    // stays null for the whole test.
    LoadRooms({Room({InstanceRec{.object = 0, .id = 100001}})});
    StartGame();  // a room without a world
    CInstance* self = Inst(100001);
    // The error field is a fragment searched for inside the last error, so text around it may
    // change freely. The result is a real number, or NaN when the handler must leave the result
    // undefined.
    struct Case {
        const char* name;
        std::vector<double> args;
        const char* error;
        double result;  // NaN: none
    };
    const double none = std::nan("");
    // Rows are chosen to show which check answers first. physics_fixture_bind with fixture 99
    // complains about the fixture even though there is no world, while fixture 1 gets past that
    // check and fails on the world. The function name inside a message is not always the
    // registered one: physics_particle_get_data answers as physics_particle_data(), so copy the
    // text as reported.
    const Case cases[] = {
        {"physics_world_gravity", {0, 1}, "The current room does not have a physics world representation", none},
        {"physics_pause_enable", {1}, "physics_pause_enable() The current room does not have a physics world representation", none},
        {"physics_fixture_set_density", {99, 1}, "The physics fixture does not exist", none},
        {"physics_fixture_bind", {99, -1}, "The physics fixture does not exist", -1},
        {"physics_fixture_bind", {1, -1}, "Cannot bind a fixture if no physics world exists for the current room", -1},
        {"physics_remove_fixture", {-1, 0}, "Cannot bind a fixture if no physics world exists for the current room", -1},
        {"physics_get_friction", {0}, "The instance does not have an associated physics representation", -1},
        {"physics_set_friction", {0, 1}, "The instance does not have an associated physics representation", 0},
        {"physics_test_overlap", {0, 0, 0, -1}, "The instance does not have an associated physics representation", 0},
        {"physics_fixture_set_circle_shape", {1, 5}, "The current room does not have a physics world representation", none},
        {"physics_joint_revolute_create", {-1, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0}, "The current room does not have a physics world representation", -1},
        {"physics_joint_get_value", {1, 0}, "A joint does not exist", -1},
        {"physics_joint_delete", {1}, "The current room does not have a physics world representation", none},
        {"physics_particle_create", {0, 0, 0, 0, 0, 0, 1, 0}, "physics_particle_create() The current room does not have a physics world representation", -1},
        {"physics_particle_get_data", {0, 2}, "physics_particle_data() The current room does not have a physics world representation", -1},
        {"physics_particle_draw_ext", {0, 0, 0, 0, 1, 1, 0, 0, 1}, "physics_particles_draw() The current room does not have a physics world representation", none},
        {"physics_particle_get_radius", {}, "physics_particle_radius() The current room does not have a physics world representation", -1},
        {"physics_particle_group_circle", {4, 0}, "physics_particle_group_circle() The current room does not have a physics world representation", none},
    };
    // Supplies the fixture that the rows with id 1 refer to. Without it the second
    // physics_fixture_bind row would stop at the missing fixture and not reach the world check.
    Call("physics_fixture_create", {});
    for (const Case& c : cases) {
        std::string error;
        // Call clears the errors first, so the text seen here comes from this row and not from an
        // earlier one.
        const ScriptValue r = Call(c.name, c.args, self, &error);
        if (c.error[0] == '\0')
            EXPECT_EQ(error, "") << c.name;
        else
            EXPECT_NE(error.find(c.error), std::string::npos) << c.name << ": " << error;
        // NaN never equals itself, hence the isnan test. Call starts the result as undefined, so
        // this branch passes when the handler writes nothing.
        if (std::isnan(c.result))
            EXPECT_EQ(r.Kind(), VALUE_UNDEFINED) << c.name;
        else
            EXPECT_EQ(r.real, c.result) << c.name;
    }
}

// Follows one fixture from creation through binding, queries and removal in a room with a world,
// then tries calls that must be refused.
TEST_F(PhysicsFamilyTest, BindingThroughTheFamilyUsesPixelsAndTargets) {
    // A plain object, without the shape and density BoxObject fills in, so the bodies checked
    // below come from binding.
    AddObject();
    StartPhysicsRoom({InstanceRec{.x = 100, .y = 50, .object = 0, .id = 100001},
                      InstanceRec{.x = 300, .y = 50, .object = 0, .id = 100002}});
    const double fixture = Call("physics_fixture_create", {}).real;
    Call("physics_fixture_set_box_shape", {fixture, 8, 8});
    Call("physics_fixture_set_density", {fixture, 1});
    // The target 0 is an object index, while 100002 further down is an instance id; both forms are
    // accepted as targets.
    EXPECT_EQ(Call("physics_fixture_bind", {fixture, 0}).real, 0) << "every instance of object 0";
    // Looks at the second instance, which would have no body if binding stopped after the first
    // match.
    EXPECT_NE(Inst(100002)->m_pPhysicsBody, nullptr);
    std::string error;
    // 123456 matches neither an object nor an instance in this room, so nothing is bound and -1
    // comes back with an error.
    EXPECT_EQ(Call("physics_fixture_bind", {fixture, 123456}, nullptr, &error).real, -1);
    EXPECT_NE(error.find("  is not valid."), std::string::npos) << error;
    EXPECT_NEAR(Call("physics_get_density", {0}, Inst(100001)).real, 1.0, 1e-6);
    // Tests self's shape as if it stood at the given pixel position. At x 300 it lies on instance
    // 100002; at x 200 it is 100 pixels from both instances, far more than boxes set up with 8 can
    // span.
    EXPECT_EQ(Call("physics_test_overlap", {300, 50, 0, 0}, Inst(100001)).real, 1.0);
    EXPECT_EQ(Call("physics_test_overlap", {200, 50, 0, 0}, Inst(100001)).real, 0.0);
    // Comes after the overlap checks because they need this fixture on 100002. The first removal
    // returns 1; the repeat finds nothing left and returns 0, not the -1 given when there is no
    // world.
    EXPECT_EQ(Call("physics_remove_fixture", {100002, 0}).real, 1.0);
    EXPECT_EQ(Call("physics_remove_fixture", {100002, 0}).real, 0.0);
    // The fixture already holds a box, so adding a polygon point is refused.
    Call("physics_fixture_add_point", {fixture, 1, 1}, nullptr, &error);
    EXPECT_NE(error.find("The fixture must be a polygon shape, convex, ordered clockwise and have no more than 8 points"),
              std::string::npos);
    Call("physics_world_update_speed", {1e9}, nullptr, &error);
    // This refusal is a failed condition printed to the output console, which the fixture
    // captures, so the text is looked for there and not in the last error.
    EXPECT_NE(output.text.find("updateSpeed <= 10000 "), std::string::npos);
    EXPECT_EQ(World()->updateSpeed, 30) << "refused";
}

// A scale the world could not turn back into pixels (0, negative, too small
// for its reciprocal to be finite, infinite) neither makes a world nor
// changes the scale of the one there is.
TEST_F(PhysicsFamilyTest, AWorldTakesNoScaleItCannotInvert) {
    AddObject();
    LoadRooms({Room({InstanceRec{.object = 0, .id = 100001}})});
    StartGame();  // a room without a world
    // The values matter once narrowed to float: 1e-45 becomes the smallest positive float, about
    // 1.4e-45, whose reciprocal overflows, and 1e39 exceeds the float maximum of about 3.4e38 and
    // becomes infinity.
    for (double scale : {0.0, -0.1, 1e-45, 1e39}) {
        // Drops the previous scale's message, which would otherwise satisfy the search below.
        output.text.clear();
        Call("physics_world_create", {scale});
        EXPECT_EQ(World(), nullptr) << scale;
        EXPECT_NE(output.text.find("scale > 0.0f "), std::string::npos) << scale;
    }
    Call("physics_world_create", {0.1});
    // Fatal because the loop below dereferences World().
    ASSERT_NE(World(), nullptr);
    for (double scale : {0.0, 1e-45}) {
        Call("physics_world_create", {scale});
        // Compared with 0.1f because the double 0.1 is a slightly different number from the stored
        // float.
        EXPECT_EQ(World()->scale, 0.1f) << scale;
    }
}

}  // namespace
