// The Sound family in the runner's registration of every family: one block
// of 135 built-ins right after the data structures and before the physics
// family.

#include <gtest/gtest.h>

#include <string>

#include "ConsoleLines.h"
#include "Files/Code/Code_Function.h"
#include "Files/Sound/Function_Sound.h"
#include "Linux/PlayforgeM.h"
#include "Platform/Console.h"

namespace {

TEST(SoundFamily, RegistersInItsSlotBetweenTheDataStructuresAndPhysics) {
    ScopedConsoleLines trace(&TraceConsole);
    Code_Function_Free();
    InitPFLFunctions_ResetRegistrars();
    InitPFLFunctions();

    int32_t first = -1;
    ASSERT_TRUE(Code_Function_FindId("sound_play", &first));
    const int32_t count = Function_Sound_Count();
    ASSERT_GT(first, 0);
    ASSERT_LT(first + count, g_BuiltinFunctionCount);
    for (int32_t i = 0; i < count; ++i)
        EXPECT_STREQ(g_pBuiltinFunctions[first + i].name, Function_Sound_Info(i).name) << i;
    EXPECT_EQ(std::string(g_pBuiltinFunctions[first - 1].name).rfind("ds_", 0), 0u)
        << g_pBuiltinFunctions[first - 1].name;
    EXPECT_EQ(std::string(g_pBuiltinFunctions[first + count].name).rfind("physics_", 0), 0u)
        << g_pBuiltinFunctions[first + count].name;
    EXPECT_NE(trace.text.find("DS..Sound..Physics.."), std::string::npos);
    Code_Function_Free();
}

}  // namespace
