// The particle built-ins: units between room pixels and metres, data written
// into buffers, group ids and getters, shape arguments, every missing-world
// text, and random misuse that must neither crash nor poison the step.

#include <cmath>
#include <cstring>
#include <random>

#include "Files/Buffer/Buffer_Table.h"
#include "Files/Buffer/Buffer_Values.h"
#include "Files/Physics/Physics_Particle.h"
#include "../Support/DsTestSupport.h"
#include "PhysicsFamily.h"

namespace {

// Calls the particle built-ins by name, as a script would, and checks their results, their error
// texts and what they leave in the world's particle system. Most tests first build a physics room
// at 0.1 metres a pixel and keep a pointer to its particle system, so that they can pass pixels in
// and look at the stored metres directly. The last two differ: one calls the built-ins in a room
// without a world, the other feeds them random arguments while the world steps.
class ParticleFamilyTest : public PhysicsFamilyTest {
protected:
    // Buffers and lists sit in global tables; left filled, their ids would run on into the next
    // test.
    void TearDown() override {
        Buffer_FreeAll();
        DsTest_ResetTable(&g_DsLists);
        PhysicsFamilyTest::TearDown();
    }
    // A physics room at scale 0.1 without instances.
    PhysicsParticleSystem* Start() {
        AddObject();
        StartPhysicsRoom({});
        return PhysicsParticles_Of(World());
    }
    double Create(double x, double y, double flags = 0, double category = 0) {
        // Tests below rely on the fixed velocity (1, 2), colour 0x30201 and alpha 0.5. The result
        // is the new particle's index, or -1 when none is made.
        return Call("physics_particle_create", {flags, x, y, 1, 2, 0x30201, 0.5, category}).real;
    }
    double List(std::vector<double> values) {
        const int32_t id = DsTable_New(&g_DsLists);
        for (double v : values) {
            const ScriptValue value = ScriptValue_Real(v);
            DsList_Get(id)->Add(&value);
        }
        return id;
    }
};

TEST_F(ParticleFamilyTest, PositionsGoInAsMetresAndComeBackAsPixels) {
    PhysicsParticleSystem* s = Start();
    EXPECT_EQ(Create(100, 50), 0);
    EXPECT_NEAR(s->position[0].x, 10.0f, 1e-6);
    EXPECT_NEAR(s->position[0].y, 5.0f, 1e-6);
    EXPECT_NEAR(s->velocity[0].y, 0.2f, 1e-6);
    // 0x30201 is unpacked from the low byte up: red 1, green 2, blue 3.
    EXPECT_EQ(s->colour[0].r, 1);
    EXPECT_EQ(s->colour[0].g, 2);
    EXPECT_EQ(s->colour[0].b, 3);
    EXPECT_EQ(s->colour[0].a, 127) << "alpha 0.5 x 255 truncated";

    const int32_t buffer = Buffer_Create(64, eBuffer_Grow, 1);
    IBuffer* b = Buffer_Get(buffer);
    Buffer_PutNumber(b, eBuffer_U32, 7);  // the position is 4 from here on
    // The result is -1 although the data is written, the same value as without a world, so it does
    // not tell success.
    EXPECT_EQ(Call("physics_particle_get_data", {static_cast<double>(buffer), 2}).real, -1);
    // A relative seek by 0 reads the position without moving it. The call puts it back to 4, where
    // its record starts, so the reads below meet x and y at once.
    EXPECT_EQ(b->Seek(eBuffer_SeekRelative, 0), 4) << "the position is where it was";
    double x = 0, y = 0;
    EXPECT_TRUE(Buffer_GetNumber(b, eBuffer_F32, &x) && Buffer_GetNumber(b, eBuffer_F32, &y));
    EXPECT_NEAR(x, 100.0, 1e-4);
    EXPECT_NEAR(y, 50.0, 1e-4);
}

// Each data bit adds its fields in a fixed order, per particle in index order.
TEST_F(ParticleFamilyTest, DataFlagsChooseTheFieldsAndTheirOrder) {
    PhysicsParticleSystem* s = Start();
    Create(10, 20, 512, -3);
    Create(30, 40, 2, 9);
    // Says how to read one field and what it should hold; the functions turn stored metres back
    // into pixels with x 10.
    struct Field {
        int32_t type;
        double (*value)(const PhysicsParticleSystem*, int32_t);
    };
    const Field flags{eBuffer_U32, [](const PhysicsParticleSystem* p, int32_t i) { return double(p->flags[i]); }};
    const Field x{eBuffer_F32, [](const PhysicsParticleSystem* p, int32_t i) { return p->position[i].x * 10.0; }};
    const Field y{eBuffer_F32, [](const PhysicsParticleSystem* p, int32_t i) { return p->position[i].y * 10.0; }};
    const Field vx{eBuffer_F32, [](const PhysicsParticleSystem* p, int32_t i) { return p->velocity[i].x * 10.0; }};
    const Field vy{eBuffer_F32, [](const PhysicsParticleSystem* p, int32_t i) { return p->velocity[i].y * 10.0; }};
    // Both particles have the colour set in Create. It is written as alpha, red, green, blue from
    // the top byte down: alpha 127 is 0x7F, giving 0x7F010203, while the argument 0x30201 had blue
    // above red.
    const Field colour{eBuffer_U32, [](const PhysicsParticleSystem*, int32_t) { return double(0x7F010203u); }};
    const Field category{eBuffer_S32, [](const PhysicsParticleSystem* p, int32_t i) { return double(p->category[i]); }};
    struct Case {
        int32_t flags;
        int32_t bytes;  // per particle
        std::vector<Field> fields;
    };
    // Bit 1 is the flags, 2 the position, 4 the velocity, 8 the colour and 16 the category, at 4
    // bytes a number. 31 takes all of them: 4 + 8 + 8 + 4 + 4 = 28 bytes a particle.
    const Case cases[] = {
        {1 | 16, 8, {flags, category}},
        {31, 28, {flags, x, y, vx, vy, colour, category}},
        {4 | 8, 12, {vx, vy, colour}},
        {0, 0, {}},
    };
    for (const Case& c : cases) {
        // Starts at one byte, so the 56 bytes of two full records fit only because the buffer
        // grows; alignment 1 leaves no gaps between fields.
        const int32_t buffer = Buffer_Create(1, eBuffer_Grow, 1);
        IBuffer* b = Buffer_Get(buffer);
        Call("physics_particle_get_data", {static_cast<double>(buffer), static_cast<double>(c.flags)});
        for (int32_t i = 0; i < 2; ++i)
            for (const Field& f : c.fields) {
                double v = 0;
                ASSERT_TRUE(Buffer_GetNumber(b, f.type, &v)) << c.flags;
                EXPECT_NEAR(v, f.value(s, i), 1e-3) << "flags " << c.flags << ", particle " << i;
            }
        // The reads have moved the position past both records. With flags 0 nothing is read, so
        // the check is that the call left it at 0.
        EXPECT_EQ(b->Seek(eBuffer_SeekRelative, 0), 2 * c.bytes) << c.flags;
        Buffer_Delete(buffer);
    }
    // One particle, or a group, writes only its own.
    const int32_t buffer = Buffer_Create(1, eBuffer_Grow, 1);
    Call("physics_particle_get_data_particle", {1, static_cast<double>(buffer), 16});
    double v = 0;
    EXPECT_TRUE(Buffer_GetNumber(Buffer_Get(buffer), eBuffer_S32, &v));
    EXPECT_EQ(v, 9);
    for (double index : {-1.0, 2.0, 1e12}) {
        // The last read moved the position to 4. Back at the start, a stray write would cover the
        // stored 9.
        Buffer_Get(buffer)->Seek(eBuffer_SeekStart, 0);
        Call("physics_particle_get_data_particle", {index, static_cast<double>(buffer), 16});
        EXPECT_TRUE(Buffer_GetNumber(Buffer_Get(buffer), eBuffer_S32, &v));
        EXPECT_EQ(v, 9) << "index " << index << " writes nothing: the earlier data stays";
    }
    // A group writes its own range; a free slot writes nothing.
    Call("physics_particle_group_begin", {0, 0, 500, 500, 0, 0, 0, 0, 0, 1, 1, 5});
    // The box reaches 20 pixels each way from the centre, so the grid lines at -15, 0 and 15 fit.
    Call("physics_particle_group_box", {20, 20, 0});  // 3 x 3 at the default stride of 15 pixels
    const double group = Call("physics_particle_group_end", {}).real;
    const int32_t size = static_cast<int32_t>(Call("physics_particle_group_count", {group}).real);
    ASSERT_EQ(size, 9);
    for (double slot : {group, group + 1}) {
        // A zero-filled buffer with room for two records more than the group.
        const int32_t into = Buffer_Create(12 * (size + 2), eBuffer_Fixed, 1);
        Call("physics_particle_group_get_data", {slot, static_cast<double>(into), 16 | 2});
        int32_t written = 0;
        // Reads x, y and category in the order the bits write them, and stops at the first record
        // whose category is not 5. The spare records hold zeros, so the run ends there; for the
        // free slot the very first record is zero.
        for (double c = 0, x = 0, y = 0; Buffer_GetNumber(Buffer_Get(into), eBuffer_F32, &x) &&
                                         Buffer_GetNumber(Buffer_Get(into), eBuffer_F32, &y) &&
                                         Buffer_GetNumber(Buffer_Get(into), eBuffer_S32, &c) && c == 5;) {
            EXPECT_NEAR(x, 500, 15.01);
            ++written;
        }
        EXPECT_EQ(written, slot == group ? size : 0) << "slot " << slot;
        Buffer_Delete(into);
    }
}

TEST_F(ParticleFamilyTest, GroupsReadBackInRoomUnitsAndDegrees) {
    PhysicsParticleSystem* s = Start();
    Call("physics_particle_set_radius", {5});  // 0.5 m: stride 0.75 m
    EXPECT_NEAR(Call("physics_particle_get_radius", {}).real, 5.0, 1e-5);
    Call("physics_particle_group_begin", {32, 2, 100, 200, 30, 10, -20, 45, 0xFF, 1, 0.5, 4});
    // Half sizes of 15 pixels at a stride of 7.5 give lines at -15, -7.5, 0, 7.5 and 15: five by
    // five, the 25 counted below.
    Call("physics_particle_group_box", {15, 15, 0});
    const double id = Call("physics_particle_group_end", {}).real;
    ASSERT_EQ(id, 0);
    EXPECT_EQ(Call("physics_particle_group_count", {id}).real, 25);
    // The angle comes back with its sign turned, 30 in and -30 out, while the angular velocity
    // below keeps its sign.
    EXPECT_NEAR(Call("physics_particle_group_get_angle", {id}).real, -30.0, 1e-4);
    EXPECT_NEAR(Call("physics_particle_group_get_x", {id}).real, 100.0, 1e-4);
    EXPECT_NEAR(Call("physics_particle_group_get_y", {id}).real, 200.0, 1e-4);
    EXPECT_NEAR(Call("physics_particle_group_get_centre_x", {id}).real, 100.0, 1e-3);
    EXPECT_NEAR(Call("physics_particle_group_get_centre_y", {id}).real, 200.0, 1e-3);
    EXPECT_NEAR(Call("physics_particle_group_get_vel_x", {id}).real, 10.0, 1e-3);
    EXPECT_NEAR(Call("physics_particle_group_get_vel_y", {id}).real, -20.0, 1e-3);
    EXPECT_NEAR(Call("physics_particle_group_get_ang_vel", {id}).real, 45.0, 1e-3);
    // Each particle weighs density x stride squared: with the default density 1, 25 x 0.5625 =
    // 14.0625.
    EXPECT_NEAR(Call("physics_particle_group_get_mass", {id}).real, 25 * 0.75 * 0.75, 1e-4);
    EXPECT_GT(Call("physics_particle_group_get_inertia", {id}).real, 0.0);
    EXPECT_EQ(Call("physics_particle_get_group_flags", {id}).real, 2);
    // The new flags replace the old ones; merging 2 and 5 would read back as 7.
    Call("physics_particle_set_group_flags", {id, 5});
    EXPECT_EQ(Call("physics_particle_get_group_flags", {id}).real, 5);
    EXPECT_EQ(s->flags[0], 32u);
    EXPECT_EQ(s->category[0], 4);
    // With a world, a slot without a group reads as 0; -1 is kept for the case where there is no
    // world.
    for (const char* getter : {"physics_particle_group_count", "physics_particle_group_get_mass",
                               "physics_particle_group_get_x", "physics_particle_get_group_flags"})
        for (double slot : {-1.0, 1.0, 99.0}) EXPECT_EQ(Call(getter, {slot}).real, 0) << getter << " of slot " << slot;
}

TEST_F(ParticleFamilyTest, GroupIdsAreReusedAfterADelete) {
    Start();
    Call("physics_particle_group_circle", {10, 0});
    // The shape is set once and no begin is called, yet each end makes a group and takes the next
    // id.
    for (double want : {0, 1, 2}) EXPECT_EQ(Call("physics_particle_group_end", {}).real, want);
    Call("physics_particle_group_delete", {0});
    EXPECT_EQ(Call("physics_particle_group_end", {}).real, 0);
    EXPECT_EQ(Call("physics_particle_group_end", {}).real, 3);
    // Group 2 is taken into group 1, and its slot can be handed out again at once, without a step
    // in between.
    Call("physics_particle_group_join", {1, 2});
    EXPECT_EQ(Call("physics_particle_group_end", {}).real, 2) << "the joined group's slot is free";
}

TEST_F(ParticleFamilyTest, ShapeArgumentsBecomeThePendingShapeInMetres) {
    PhysicsParticleSystem* s = Start();
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, std::vector<double>>> calls;
        float hx, hy;  // the box's corner, or the circle's radius in hx
    };
    // Sizes are half extents in pixels, x 0.1 for metres. A size of 0 becomes 1 pixel, for each
    // side on its own. A negative box size keeps its sign, while a negative radius turns positive;
    // the circle's second argument leaves the radius alone.
    const Case cases[] = {
        {"box 0 x 0 is 1 x 1 pixel", {{"physics_particle_group_box", {0, 0, 0}}}, 0.1f, 0.1f},
        {"box 0 x 30", {{"physics_particle_group_box", {0, 30, 0}}}, 0.1f, 3.0f},
        {"box -20 x 10", {{"physics_particle_group_box", {-20, 10, 0}}}, -2.0f, 1.0f},
        {"circle of two arguments", {{"physics_particle_group_circle", {-40, 99}}}, 4.0f, 0.0f},
    };
    for (const Case& c : cases) {
        for (const auto& [name, args] : c.calls) Call(name, args);
        const PhysicsParticleShape& shape = s->pending.shape;
        if (shape.kind == PhysicsParticleShape::Circle) {
            EXPECT_NEAR(shape.radius, c.hx, 1e-6) << c.what;
            continue;
        }
        EXPECT_NEAR(shape.polygon.m_vertices[2].x, c.hx, 1e-6) << c.what;
        EXPECT_NEAR(shape.polygon.m_vertices[2].y, c.hy, 1e-6) << c.what;
    }
    Call("physics_particle_group_polygon", {0});
    // Ten points are offered and eight are kept; the rest are dropped. Point 3 is given as (30, 5)
    // pixels and stored as (3.0, 0.5) metres.
    for (int32_t i = 0; i < 10; ++i) Call("physics_particle_group_add_point", {10.0 * i, 5.0 * (i % 2), 0});
    EXPECT_EQ(s->pending.shape.pointCount, 8);
    EXPECT_NEAR(s->pending.shape.points[3].x, 3.0f, 1e-6);
    EXPECT_NEAR(s->pending.shape.points[3].y, 0.5f, 1e-6);
}

TEST_F(ParticleFamilyTest, RegionsAreGivenInPixels) {
    PhysicsParticleSystem* s = Start();
    for (int32_t x = 0; x < 10; ++x) Create(10.0 * x, 0);  // 0, 10 .. 90 pixels on one row
    struct Case {
        const char* name;
        std::vector<double> args;
        std::vector<int32_t> taken;
    };
    // A particle's index is its x / 10. The circle at 20 reaches from 5 to 35 and takes 10, 20 and
    // 30; the box at 60 reaches 10 each way, edges included. A negative radius still takes the
    // particle at its centre.
    const Case cases[] = {
        {"physics_particle_delete_region_circle", {20, 0, 15}, {1, 2, 3}},
        {"physics_particle_delete_region_box", {60, 0, 10, 1}, {5, 6, 7}},
        {"physics_particle_delete_region_circle", {0, 0, -5}, {0}},
        {"physics_particle_delete", {9}, {9}},
    };
    for (const Case& c : cases) {
        Call(c.name, c.args);
        std::vector<int32_t> zombies;
        for (int32_t i = 0; i < 10; ++i)
            if ((s->flags[i] & kParticleZombie) != 0) zombies.push_back(i);
        EXPECT_EQ(zombies, c.taken) << c.name;
        // Deleting sets the zombie flag and leaves the particle in place, so the indices do not
        // shift here. Clearing the flags by hand brings all ten back for the next case.
        for (int32_t i = 0; i < 10; ++i) s->flags[i] = 0;
    }
    std::string error;
    // The list holds x and y by turns. At y = 0 the triangle spans 36.5 to 43.5, so 30 and 50 stay
    // outside.
    Call("physics_particle_delete_region_poly", {List({33, -10, 47, -10, 40, 10})});
    EXPECT_EQ(s->flags[4], kParticleZombie) << "the triangle holds (40, 0) only";
    EXPECT_EQ(s->flags[3] | s->flags[5], 0u);
    s->flags[4] = 0;
    // An existing list without points is accepted in silence, whereas the unknown list and buffer
    // ids below are reported.
    Call("physics_particle_delete_region_poly", {List({})}, nullptr, &error);
    EXPECT_EQ(error, "");
    for (uint32_t f : s->flags) EXPECT_EQ(f, 0u) << "an empty list takes nothing";
    Call("physics_particle_delete_region_poly", {12345}, nullptr, &error);
    EXPECT_NE(error.find("Data structure with index does not exist."), std::string::npos) << error;
    Call("physics_particle_get_data", {777, 2}, nullptr, &error);
    EXPECT_NE(error.find("Illegal Buffer Index"), std::string::npos) << error;
}

TEST_F(ParticleFamilyTest, FlagsAreSetPerParticleAndPerCategory) {
    PhysicsParticleSystem* s = Start();
    Create(0, 0, 0, 1);
    Create(0, 0, 0, 2);
    Create(0, 0, 0, 1);
    Call("physics_particle_set_category_flags", {1, 4.9});
    EXPECT_EQ(s->flags, (std::vector<uint32_t>{4, 0, 4})) << "truncated, category 1 only";
    Call("physics_particle_set_flags", {1, 4294967295.0});
    EXPECT_EQ(s->flags[1], 0xFFFFFFFFu);
    Call("physics_particle_set_flags", {3, 8});  // out of range: nothing
    // Replaces what was there: 4 and 0xFFFFFFFF both become 32 instead of being merged with it.
    Call("physics_particle_set_category_flags", {0, 32});
    EXPECT_EQ(s->flags, (std::vector<uint32_t>{32, 32, 32})) << "category 0 is every particle";
}

TEST_F(ParticleFamilyTest, SystemSettingsReadBackAndMaximumCountStopsCreation) {
    Start();
    struct Case {
        const char* set;
        const char* get;
        double defaultValue, value, readBack;
    };
    // A negative gravity scale is accepted, and the count drops its fraction, 2.4 to 2. The
    // creates after the loop depend on that maximum of 2: the third is refused with -1.
    const Case cases[] = {
        {"physics_particle_set_radius", "physics_particle_get_radius", 10, 2.5, 2.5},
        {"physics_particle_set_density", "physics_particle_get_density", 1, 3, 3},
        {"physics_particle_set_damping", "physics_particle_get_damping", 1, 0.5, 0.5},
        {"physics_particle_set_gravity_scale", "physics_particle_get_gravity_scale", 1, -2, -2},
        {"physics_particle_set_max_count", "physics_particle_get_max_count", 0, 2.4, 2},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(Call(c.get, {}).real, c.defaultValue, 1e-5) << c.get;
        Call(c.set, {c.value});
        EXPECT_NEAR(Call(c.get, {}).real, c.readBack, 1e-5) << c.get;
    }
    EXPECT_EQ(Create(0, 0), 0);
    EXPECT_EQ(Create(0, 0), 1);
    EXPECT_EQ(Create(0, 0), -1);
    EXPECT_EQ(Call("physics_particle_count", {}).real, 2);
}

TEST_F(ParticleFamilyTest, EveryBuiltInWithoutAWorldReportsItsOwnText) {
    AddObject();
    LoadRooms({Room({})});
    StartGame();
    // NaN marks the built-ins that return undefined. It equals nothing, itself included, so it has
    // to be tested with isnan.
    const double none = std::nan("");
    struct Case {
        const char* name;
        const char* who;  // the name in its report
        double result;
    };
    // The reported name can differ from the called one: both draws say physics_particles_draw, and
    // several getters leave out get_, as in physics_particle_radius.
    const Case cases[] = {
        {"physics_particle_create", "physics_particle_create", -1},
        {"physics_particle_delete", "physics_particle_delete", none},
        {"physics_particle_delete_region_circle", "physics_particle_delete_region_circle", none},
        {"physics_particle_delete_region_box", "physics_particle_delete_region_box", none},
        {"physics_particle_delete_region_poly", "physics_particle_delete_region_poly", none},
        {"physics_particle_set_flags", "physics_particle_set_flags", none},
        {"physics_particle_set_category_flags", "physics_particle_set_category_flags", none},
        {"physics_particle_draw", "physics_particles_draw", none},
        {"physics_particle_draw_ext", "physics_particles_draw", none},
        {"physics_particle_count", "physics_particle_count", -1},
        {"physics_particle_get_data", "physics_particle_data", -1},
        {"physics_particle_get_data_particle", "physics_particle_get_data_particle", -1},
        {"physics_particle_group_begin", "physics_particle_group_begin", none},
        {"physics_particle_group_circle", "physics_particle_group_circle", none},
        {"physics_particle_group_box", "physics_particle_group_box", none},
        {"physics_particle_group_polygon", "physics_particle_group_polygon", none},
        {"physics_particle_group_add_point", "physics_particle_group_add_point", none},
        {"physics_particle_group_end", "physics_particle_group_end", -1},
        {"physics_particle_group_join", "physics_particle_group_join", none},
        {"physics_particle_group_delete", "physics_particle_group_delete", none},
        {"physics_particle_group_count", "physics_particle_group_count", -1},
        {"physics_particle_group_get_data", "physics_particle_group_get_data", -1},
        {"physics_particle_group_get_mass", "physics_particle_group_get_mass", -1},
        {"physics_particle_group_get_inertia", "physics_particle_group_get_inertia", -1},
        {"physics_particle_group_get_centre_x", "physics_particle_group_get_centre_x", -1},
        {"physics_particle_group_get_centre_y", "physics_particle_group_get_centre_y", -1},
        {"physics_particle_group_get_vel_x", "physics_particle_group_get_vel_x", -1},
        {"physics_particle_group_get_vel_y", "physics_particle_group_get_vel_y", -1},
        {"physics_particle_group_get_ang_vel", "physics_particle_group_get_ang_vel", -1},
        {"physics_particle_group_get_x", "physics_particle_group_get_x", -1},
        {"physics_particle_group_get_y", "physics_particle_group_get_y", -1},
        {"physics_particle_group_get_angle", "physics_particle_group_get_angle", -1},
        {"physics_particle_set_group_flags", "physics_particle_set_group_flags", none},
        {"physics_particle_get_group_flags", "physics_particle_get_group_flags", -1},
        {"physics_particle_get_max_count", "physics_particle_max_count", -1},
        {"physics_particle_get_radius", "physics_particle_radius", -1},
        {"physics_particle_get_density", "physics_particle_density", -1},
        {"physics_particle_get_damping", "physics_particle_damping", -1},
        {"physics_particle_get_gravity_scale", "physics_particle_gravity_scale", -1},
        {"physics_particle_set_max_count", "physics_particle_set_max_count", none},
        {"physics_particle_set_radius", "physics_particle_set_radius", none},
        {"physics_particle_set_density", "physics_particle_set_density", none},
        {"physics_particle_set_damping", "physics_particle_set_damping", none},
        {"physics_particle_set_gravity_scale", "physics_particle_set_gravity_scale", none},
    };
    ASSERT_EQ(std::size(cases), 44u);
    const int32_t buffer = Buffer_Create(8, eBuffer_Grow, 1);
    for (const Case& c : cases) {
        std::string error;
        // Twelve arguments are enough for physics_particle_group_begin. All hold a valid buffer
        // id, so a call that takes a buffer gets a real one.
        const ScriptValue r = Call(c.name, std::vector<double>(12, buffer), nullptr, &error);
        const std::string text = std::string(c.who) + "() The current room does not have a physics world representation";
        // The line breaks on both sides make the text match as a whole line, so a longer message
        // or name does not pass.
        EXPECT_NE(error.find("\n" + text + "\n"), std::string::npos) << c.name << ": " << error;
        if (std::isnan(c.result))
            EXPECT_EQ(r.Kind(), VALUE_UNDEFINED) << c.name;
        else
            EXPECT_EQ(r.real, c.result) << c.name;
    }
}

// Random calls of every particle built-in with hostile arguments, with steps
// between them: nothing crashes, every position stays finite, and the
// sanitizers stay quiet.
TEST_F(ParticleFamilyTest, RandomMisuseNeitherCrashesNorPoisonsTheStep) {
    PhysicsParticleSystem* s = Start();
    // A default body definition is static in Box2D, so the box, 100 m by 2 m about the origin,
    // gives particles something fixed to hit.
    b2BodyDef def;
    b2PolygonShape floor;
    floor.SetAsBox(50.0f, 1.0f);
    World()->world->CreateBody(&def)->CreateFixture(&floor, 0.0f);
    Call("physics_particle_set_max_count", {3000});
    // Fixed at 16 bytes, too small for one full record of 28, so large data requests run into the
    // end.
    const int32_t buffer = Buffer_Create(16, eBuffer_Fixed, 1);
    // Seven values, so the last x has no y, with 1e30 and NaN among the coordinates.
    const double list = List({0, 0, 1e30, 0, std::nan(""), 5, 3});
    // Ordinary sizes stand beside infinities, NaN and values past int32. The valid buffer and list
    // ids are there so that some calls get beyond the id check.
    const double pool[] = {0,     1,    -1,    0.5,  3,     40,   1e6,  -1e9,           1e30,
                           -1e30, 1e300, std::nan(""), HUGE_VAL, -HUGE_VAL, 2147483648.0, 4294967295.0,
                           static_cast<double>(buffer), list, 255,  32};
    std::vector<const char*> names;
    // The names come from the built-in table. The maximum's setter is left out, as a random call
    // to it could lift the 3000 that the loop asserts.
    for (int32_t i = first_; i < g_BuiltinFunctionCount; ++i)
        if (std::strncmp(g_pBuiltinFunctions[i].name, "physics_particle", 16) == 0 &&
            std::strcmp(g_pBuiltinFunctions[i].name, "physics_particle_set_max_count") != 0)
            names.push_back(g_pBuiltinFunctions[i].name);
    ASSERT_EQ(names.size(), 43u);
    // A fixed seed repeats the same calls in each run. Taking a remainder avoids the library
    // distributions, whose results may differ between implementations.
    std::mt19937 random(12345);
    for (int32_t round = 0; round < 4000; ++round) {
        std::vector<double> args(12);
        for (double& a : args) a = pool[random() % std::size(pool)];
        Call(names[random() % names.size()], args);
        // Steps at rounds 0, 50 and so on up to 3950, 80 in all, so bad values meet the solver
        // while later calls still add more.
        if (round % 50 == 0) PhysicsWorld_Update(World(), nullptr, 60, false);
        ASSERT_LE(PhysicsParticles_Count(s), 3000);
    }
    // One more step for the calls after round 3950, so their values are also worked through before
    // the check.
    PhysicsWorld_Update(World(), nullptr, 60, false);
    for (int32_t i = 0; i < PhysicsParticles_Count(s); ++i) {
        ASSERT_TRUE(std::isfinite(s->position[i].x) && std::isfinite(s->position[i].y)) << i;
        ASSERT_TRUE(std::isfinite(s->velocity[i].x) && std::isfinite(s->velocity[i].y)) << i;
    }
}

}  // namespace
