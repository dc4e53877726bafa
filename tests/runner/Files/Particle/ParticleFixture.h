#pragma once
// Test support for the particle module: both tables empty, the engine's
// generator at a fixed seed, run-time errors logged without a dialog, and a
// check that each test gives back every memory-manager block it took.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "Files/Code/Code_Error.h"
#include "Files/Particle/Particle_Main.h"
#include "Files/Particle/Particle_System.h"
#include "Files/Particle/Particle_Type.h"
#include "Platform/MemoryManager.h"
#include "Platform/Random.h"
#include "Platform/Switches.h"

class ParticleTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { MemoryManager_StaticInit(); }
    void SetUp() override {
        headless_ = g_isHeadless;
        g_isHeadless = true;  // reports go to the log only
        Particle_FreeAll();
        blocks_ = MemoryManager_BlocksInUse();
        Random_SetSeed(kSeed);
    }
    void TearDown() override {
        Particle_FreeAll();
        Error_Reset();
        g_isHeadless = headless_;
        EXPECT_EQ(MemoryManager_BlocksInUse(), blocks_) << "memory-manager blocks leaked";
    }

    // A type with everything at its default but the life.
    static int32_t TypeLiving(int32_t life) {
        const int32_t t = Particle_TypeCreate();
        Particle_TypeLife(t, life, life);
        return t;
    }
    // The system's particles, oldest first.
    static std::vector<Particle> Particles(int32_t system) {
        const ParticleSystem* s = Particle_SystemGet(system);
        return s == nullptr ? std::vector<Particle>{} : std::vector<Particle>(s->particles.items, s->particles.items + s->count);
    }
    static Particle Only(int32_t system) {
        const std::vector<Particle> all = Particles(system);
        EXPECT_EQ(all.size(), 1u);
        return all.empty() ? Particle{} : all[0];
    }

    static constexpr int32_t kSeed = 12345;
    int32_t blocks_ = 0;
    bool headless_ = false;
};
