// The Particle family of built-ins: its 61 entries in order, and how the
// handlers read their arguments (payload reals, rounding halves to even,
// flags from 0.5) and give their results.

#include <limits>
#include <string>
#include <vector>

#include "Files/Code/Code_Function.h"
#include "Files/Particle/Function_Particle.h"
#include "Files/Particle/Particle_Effect.h"
#include "ParticleFixture.h"

namespace {

// Runs the particle built-ins by name through the registered function table and checks what they
// return and what they store in particle types, systems and emitters. The suite registers them
// once, after the base set-up and into an empty table, and frees the table at the end. Call looks
// up the handler, runs it with no self or other and returns the result slot; Answer adds the check
// that the result is a real. Tests pass the ids they get back into later calls, then inspect the
// state through other built-ins or directly with Particle_TypeGet and Particle_SystemGet.
class ParticleBuiltinsTest : public ParticleTest {
protected:
    static void SetUpTestSuite() {
        ParticleTest::SetUpTestSuite();
        // The order test looks entries up by position from 0, which works only if nothing was
        // registered before this family.
        ASSERT_EQ(g_BuiltinFunctionCount, 0);
        Function_Particle_Register();
    }
    static void TearDownTestSuite() { Code_Function_Free(); }

    // Calls the built-in as compiled code does; the result starts as `result`.
    static ScriptValue Call(const char* name, std::vector<ScriptValue> args,
                            ScriptValue result = ScriptValue_Undefined()) {
        int32_t id = -1;
        EXPECT_TRUE(Code_Function_FindId(name, &id)) << name;
        BuiltinFunctionHandler handler = nullptr;
        Code_Function_Get(id, nullptr, &handler, nullptr, nullptr);
        // A handler that writes nothing leaves the caller's starting value in place, so tests can
        // tell "no answer" from a real 0. If no handler was found, the call is skipped and that
        // same value comes back.
        if (handler != nullptr) handler(&result, nullptr, nullptr, static_cast<int32_t>(args.size()), args.data());
        return result;
    }
    static double Answer(const char* name, std::vector<ScriptValue> args) {
        const ScriptValue v = Call(name, std::move(args));
        // A non-fatal check, because gtest's fatal assertions cannot be used in a function that
        // returns a value.
        EXPECT_EQ(v.Kind(), VALUE_REAL) << name;
        return v.real;
    }
    static ScriptValue R(double d) { return ScriptValue_Real(d); }
};

TEST_F(ParticleBuiltinsTest, TheSixtyOneEntriesInTheirOrder) {
    struct Expected {
        const char* name;
        int32_t arguments;
    };
    const Expected expected[] = {
        {"part_type_create", 0}, {"part_type_destroy", 1}, {"part_type_exists", 1}, {"part_type_clear", 1},
        {"part_type_shape", 2}, {"part_type_sprite", 5}, {"part_type_size", 5}, {"part_type_scale", 3},
        {"part_type_life", 3}, {"part_type_step", 3}, {"part_type_death", 3}, {"part_type_speed", 5},
        {"part_type_direction", 5}, {"part_type_orientation", 6}, {"part_type_gravity", 3},
        {"part_type_color_mix", 3}, {"part_type_color_rgb", 7}, {"part_type_color_hsv", 7},
        {"part_type_color1", 2}, {"part_type_color2", 3}, {"part_type_color3", 4}, {"part_type_color", 4},
        {"part_type_colour_mix", 3}, {"part_type_colour_rgb", 7}, {"part_type_colour_hsv", 7},
        {"part_type_colour1", 2}, {"part_type_colour2", 3}, {"part_type_colour3", 4}, {"part_type_colour", 4},
        {"part_type_alpha1", 2}, {"part_type_alpha2", 3}, {"part_type_alpha3", 4}, {"part_type_alpha", 4},
        {"part_type_blend", 2}, {"part_system_create", 0}, {"part_system_destroy", 1}, {"part_system_exists", 1},
        {"part_system_clear", 1}, {"part_system_draw_order", 2}, {"part_system_depth", 2},
        {"part_system_position", 3}, {"part_system_automatic_update", 2}, {"part_system_automatic_draw", 2},
        {"part_system_update", 1}, {"part_system_drawit", 1}, {"part_particles_create", 5},
        {"part_particles_create_color", 6}, {"part_particles_create_colour", 6}, {"part_particles_clear", 1},
        {"part_particles_count", 1}, {"part_emitter_create", 1}, {"part_emitter_destroy", 2},
        {"part_emitter_destroy_all", 1}, {"part_emitter_exists", 2}, {"part_emitter_clear", 2},
        {"part_emitter_region", 8}, {"part_emitter_burst", 4}, {"part_emitter_stream", 4},
        {"effect_create_below", 5}, {"effect_create_above", 5}, {"effect_clear", 0},
    };
    // Both sizes are settled before the loop, so the index can run past neither the expected list
    // nor the registered entries.
    ASSERT_EQ(std::size(expected), static_cast<size_t>(kParticleBuiltinCount));
    ASSERT_EQ(g_BuiltinFunctionCount, kParticleBuiltinCount);
    for (int32_t i = 0; i < kParticleBuiltinCount; ++i) {
        BuiltinFunctionEntry* entry = nullptr;
        int32_t count = 0, flag = 0;
        Code_Function_Get(i, &entry, nullptr, &count, &flag);
        EXPECT_STREQ(entry->name, expected[i].name) << "entry " << i;
        EXPECT_EQ(count, expected[i].arguments) << expected[i].name;
        EXPECT_EQ(flag, 1) << expected[i].name;
    }
}

TEST_F(ParticleBuiltinsTest, IdsRoundHalvesToEven) {
    for (int32_t i = 0; i < 5; ++i) Particle_TypeCreate();
    // Leaves types 0, 1, 2 and 4. The gap at 3 is what separates rounding 3.5 to 4 from cutting it
    // down to 3.
    Particle_TypeDestroy(3);
    struct Case {
        double id;
        double exists;
    };
    // 2.5 asks about 2 (present); 3.5 about 4 (present), not 3 (gone); 1.5 about 2.
    for (const Case c : {Case{2.5, 1}, Case{3.5, 1}, Case{3.4, 0}, Case{1.5, 1}, Case{-0.5, 1}, Case{5.5, 0},
                         Case{1e300, 0}, Case{std::numeric_limits<double>::quiet_NaN(), 0}}) {
        // Further cases: 3.4 rounds to the missing 3, -0.5 rounds to 0 and finds the first type,
        // and 5.5 rounds to 6, which was never created. 1e300 and NaN fit no int32 and must simply
        // find nothing.
        EXPECT_EQ(Answer("part_type_exists", {R(c.id)}), c.exists) << c.id;
    }
}

TEST_F(ParticleBuiltinsTest, FlagsAreOnFromOneHalf) {
    const int32_t t = Particle_TypeCreate();
    // The last three arguments are the animate, stretch and random image flags. 0.49 and 0.5 sit
    // on either side of the threshold.
    Call("part_type_sprite", {R(t), R(0), R(0.49), R(0.5), R(1)});
    EXPECT_FALSE(Particle_TypeGet(t)->animate);
    EXPECT_TRUE(Particle_TypeGet(t)->stretch);
    // Swapping the two values shows that each flag can be cleared as well as set. The random flag
    // goes from 1 to -1 and must end up off: the test is "at least 0.5", not "nonzero".
    Call("part_type_sprite", {R(t), R(0), R(0.5), R(0.49), R(-1)});
    EXPECT_TRUE(Particle_TypeGet(t)->animate);
    EXPECT_FALSE(Particle_TypeGet(t)->stretch);
    EXPECT_FALSE(Particle_TypeGet(t)->randomImage);
}

TEST_F(ParticleBuiltinsTest, ArgumentsAreReadFromThePayloadWhateverTheirKind) {
    const int32_t s = static_cast<int32_t>(Answer("part_system_create", {}));
    // The checks below rely on this id being 0, since the payloads they pass read as zero or
    // nearly zero.
    EXPECT_EQ(s, 0);
    ScriptValue text = ScriptValue_Undefined();
    ScriptValue_SetString(&text, "a particle system");
    // A pointer's bits read as a real are a tiny positive number: system 0.
    EXPECT_EQ(Answer("part_system_exists", {text}), 1.0);
    EXPECT_FALSE(g_ErrorOccurred) << "no type error";
    // The string still belongs to the test after the call, so it is released here.
    ScriptValue_Free(&text);
    EXPECT_EQ(Answer("part_system_exists", {ScriptValue_Int32(0)}), 1.0) << "an int32 0 payload is the real 0";
}

TEST_F(ParticleBuiltinsTest, AnswersAreRealsAndActionsLeaveTheResultAlone) {
    const double s = Answer("part_system_create", {});
    const double t = Answer("part_type_create", {});
    Call("part_particles_create", {R(s), R(1), R(2), R(t), R(3)});
    EXPECT_EQ(Answer("part_particles_count", {R(s)}), 3.0);
    // Asking about a system that was never created gives a count of 0, not an error.
    EXPECT_EQ(Answer("part_particles_count", {R(s + 1)}), 0.0);
    Call("part_system_destroy", {R(s)});
    EXPECT_EQ(Answer("part_emitter_create", {R(s)}), -1.0) << "a destroyed system";

    // The int32 77 is a sentinel: a handler that wrote any real answer would change the kind, and
    // one that cleared the slot would lose the value. The type is still valid here, as destroying
    // the system does not remove it.
    const ScriptValue untouched = Call("part_type_clear", {R(t)}, ScriptValue_Int32(77));
    EXPECT_EQ(untouched.Kind(), VALUE_INT32);
    EXPECT_EQ(untouched.v32, 77);
}

TEST_F(ParticleBuiltinsTest, TooFewArgumentsDoNothing) {
    const double t = Answer("part_type_create", {});
    // Only two of the five arguments are given, so the 5 must not be stored and the minimum size
    // keeps its initial 1.0.
    Call("part_type_size", {R(t), R(5)});
    EXPECT_EQ(Particle_TypeGet(static_cast<int32_t>(t))->sizeMin, 1.0f);
    // A built-in that normally answers also stays silent without its argument, leaving the
    // undefined value that Call starts with.
    EXPECT_EQ(Call("part_type_exists", {}).Kind(), VALUE_UNDEFINED);
}

TEST_F(ParticleBuiltinsTest, ValuesReachTheOperations) {
    const double t = Answer("part_type_create", {});
    const auto T = static_cast<int32_t>(t);
    // The wiggle is the fifth argument, hence 4.5 below, and the final 0.7 is a flag that counts
    // as on.
    Call("part_type_orientation", {R(t), R(1.5), R(2.5), R(3.5), R(4.5), R(0.7)});
    // 1.5 rounds up to 2 and 2.5 rounds down to 2, because halves go to the even neighbour; both
    // channel checks below therefore expect 2.
    Call("part_type_colour_rgb", {R(t), R(1.5), R(2.5), R(3), R(4), R(5), R(6)});
    Call("part_type_alpha", {R(t), R(0.1), R(0.2), R(0.3)});
    const ParticleType& type = *Particle_TypeGet(T);
    EXPECT_EQ(type.orientationMin, 1.5f);
    EXPECT_EQ(type.orientationWiggle, 4.5f);
    EXPECT_TRUE(type.orientationRelative);
    EXPECT_EQ(type.colourMode, kParticleColourRGB);
    EXPECT_EQ(type.colour[0], 2) << "colours are rounded";
    EXPECT_EQ(type.colour[1], 2);
    EXPECT_EQ(type.alphaMiddle, 0.2f);

    const double s = Answer("part_system_create", {});
    const double e = Answer("part_emitter_create", {R(s)});
    // After the two ids the bounds come as x min, x max, y min, y max, not as corner pairs, so 20
    // is xMax and 30 is yMin. The last two numbers choose the shape and the distribution.
    Call("part_emitter_region", {R(s), R(e), R(10), R(20), R(30), R(40), R(1), R(2)});
    // The id returned by part_emitter_create is used directly as the index into the system's
    // emitters.
    const ParticleEmitter& em = Particle_SystemGet(static_cast<int32_t>(s))->emitters[static_cast<int32_t>(e)];
    EXPECT_EQ(em.xMax, 20.0f);
    EXPECT_EQ(em.yMin, 30.0f);
    EXPECT_EQ(em.shape, kEmitterEllipse);
    EXPECT_EQ(em.distribution, kParticleDistrInvGaussian);
    // The system held no particles before, so the count after the burst is exactly the 4
    // requested.
    Call("part_emitter_burst", {R(s), R(e), R(t), R(4)});
    EXPECT_EQ(Answer("part_particles_count", {R(s)}), 4.0);
    Call("effect_create_above", {R(kEffectRing), R(0), R(0), R(1), R(0)});
    // This test itself created only system s, so s + 2 can exist only because the effect call made
    // systems of its own.
    EXPECT_EQ(Answer("part_system_exists", {R(s + 2)}), 1.0) << "the effect systems follow";
}

}  // namespace
