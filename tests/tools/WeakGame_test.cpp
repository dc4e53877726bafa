// A game whose code is still being written: the test game's manifest built
// with weak code and only two functions written. The written ones reach the
// code table although nothing else names them (the game's code is linked
// whole); every other entry is null, which the runner takes as no code.

#include <gtest/gtest.h>

#include "Files/Code/Code_LinkRecord.h"
#include "Linux/GameLinkM.h"
#include "WeakGameAssets.h"

namespace {

TEST(WeakGame, WrittenFunctionsAreInTheTableAndTheRestAreNull) {
    GameLinkRecord record{};
    ASSERT_EQ(Game_FillLinkRecord(&record), &record);
    ASSERT_EQ(record.codeEntryCount, WeakGame::Code::kCount);
    int32_t written = 0;
    for (int32_t i = 0; i < record.codeEntryCount; ++i) written += record.codeTable[i].function != nullptr;
    EXPECT_EQ(written, 2);

    const CodeTableEntry& script = record.codeTable[WeakGame::Code::pfl_Script_ScrAddScore];
    ASSERT_NE(script.function, nullptr);
    ScriptValue result = ScriptValue_Undefined();
    CodeTable_ScriptFunction(&script)(nullptr, nullptr, &result, 2, nullptr);
    EXPECT_EQ(result.real, 102.0);
    EXPECT_NE(record.codeTable[WeakGame::Code::pfl_Object_ObjBall_Alarm_0].function, nullptr);
    EXPECT_EQ(record.codeTable[WeakGame::Code::pfl_Script_ScrReset].function, nullptr);
    EXPECT_STREQ(record.codeTable[WeakGame::Code::pfl_Script_ScrReset].name, "pfl_Script_ScrReset");
}

}  // namespace
