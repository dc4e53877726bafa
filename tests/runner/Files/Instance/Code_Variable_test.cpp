// Variable names and ids: the built-in registry, the single name table, the
// per-scope tables of bytecode containers, and the global-declaration flags.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Files/Code/Code_Services.h"
#include "Files/Code/Code_Variable.h"
#include "InstanceFixture.h"
#include "Platform/MemoryManager.h"
#include "Platform/Switches.h"

namespace {

// The name tables and the built-in registry are global, so each test empties them and then checks
// that no memory-manager block is left over.
class CodeVariableTest : public ::testing::Test {
protected:
    void SetUp() override { blocks_ = MemoryManager_BlocksInUse(); }
    void TearDown() override {
        Code_Variable_Free();
        Variable_BuiltIn_Free();
        Code_Services_Reset();
        EXPECT_EQ(MemoryManager_BlocksInUse(), blocks_);
    }
    int32_t blocks_ = 0;
};

// Fills both the getter and the setter place, since both take the same signature. The tests care
// whether a pointer is present, not what it does.
bool Getter(CInstance*, int32_t, ScriptValue*) { return true; }

TEST_F(CodeVariableTest, BuiltinsKeepTheirIndexAndOtherNamesGetStableSlots) {
    // Registration order sets the index: x gets 0 and id gets 1.
    Variable_BuiltIn_Add("x", Getter, Getter);
    Variable_BuiltIn_Add("id", Getter, nullptr);
    EXPECT_EQ(Code_Variable_FindOrAdd("x"), 0);
    EXPECT_EQ(Code_Variable_FindOrAdd("id"), 1);
    // A null setter makes the variable read-only.
    EXPECT_EQ(g_BuiltinVariables[1].settable, 0);

    int32_t first = Code_Variable_FindOrAdd("score_bonus");
    // Names that are not built in are numbered from 100000, which keeps their ids apart from
    // built-in indexes.
    EXPECT_EQ(first, 100000);
    EXPECT_EQ(Code_Variable_FindOrAdd("score_bonus"), first);
    EXPECT_EQ(Code_Variable_FindOrAdd("lives_left"), first + 1);
    EXPECT_EQ(Code_Variable_Find("lives_left"), first + 1);
    // Find does not register the name, unlike FindOrAdd.
    EXPECT_EQ(Code_Variable_Find("never_seen"), -1);
    EXPECT_STREQ(Code_Variable_GetName(nullptr, -1, first + 1), "lives_left");
    EXPECT_STREQ(Code_Variable_GetName(nullptr, -2, first), "score_bonus") << "native mode ignores the scope";
    // Just two names exist, so slot 7 is past the end and yields the placeholder text.
    EXPECT_STREQ(Code_Variable_GetName(nullptr, -1, first + 7), "<unknown variable>");
    // An id below 100000 is looked up among the built-ins.
    EXPECT_STREQ(Code_Variable_GetName(nullptr, -1, 0), "x");
}

TEST_F(CodeVariableTest, ManyNamesStayFindable) {
    // 2000 names put enough load on the table to show lost or renumbered names; each must get the
    // next id.
    for (int32_t i = 0; i < 2000; ++i)
        ASSERT_EQ(Code_Variable_FindOrAdd(("v" + std::to_string(i)).c_str()), 100000 + i);
    // Steps of 97 probe 21 names spread from v0 to v1940.
    for (int32_t i = 0; i < 2000; i += 97) EXPECT_EQ(Code_Variable_Find(("v" + std::to_string(i)).c_str()), 100000 + i);
}

TEST_F(CodeVariableTest, TheRegistryStopsAt500Entries) {
    // Kept and put back, so the setting does not leak into other tests.
    bool headless = g_isHeadless;
    g_isHeadless = true;  // the refusal's message box goes to standard error
    // b0 to b499 fill the registry and b500, the 501st, is refused.
    for (int32_t i = 0; i < 501; ++i) Variable_BuiltIn_Add(("b" + std::to_string(i)).c_str(), Getter, nullptr);
    g_isHeadless = headless;
    EXPECT_EQ(g_BuiltinVariableCount, 500);
    EXPECT_EQ(Variable_BuiltIn_Find("b499"), 499);
    EXPECT_EQ(Variable_BuiltIn_Find("b500"), -1);
    // 500 is the first index past the end, and -1 the first before the start.
    EXPECT_STREQ(Variable_BuiltIn_GetName(500), "<unknown built-in variable>");
    EXPECT_STREQ(Variable_BuiltIn_GetName(-1), "<unknown built-in variable>");
}

TEST_F(CodeVariableTest, PerScopeTablesNameIdsByScope) {
    g_CodeMode = CodeMode::Bytecode;
    Variable_BuiltIn_Add("x", Getter, Getter);
    // Slots 0 and 1 fit the global table and slots 0 to 2 the instance table, so the definitions
    // below use the last slot of each.
    Code_Variable_SetCounts(2, 3, 1);
    // The id is 100000 plus the slot; scope -5 selects the global table and -1 the instance table.
    EXPECT_EQ(Code_Variable_Define("gScore", -5, 1), 100001);
    EXPECT_EQ(Code_Variable_Define("hp", -1, 2), 100002);
    // Scope -6 looks the name up among the built-ins and ignores the slot: x gives its index, an
    // unknown name -1.
    EXPECT_EQ(Code_Variable_Define("x", -6, 0), 0);
    EXPECT_EQ(Code_Variable_Define("nope", -6, 0), -1);
    EXPECT_EQ(Code_Variable_Define("tmp", -7, 4), 100004) << "other scopes name no table";
    EXPECT_EQ(Code_Variable_Define("bad", -1, -3), -1) << "a negative slot never becomes an id";
    EXPECT_EQ(Code_Variable_Define("far", -1, 50), 100050) << "a slot beyond the table is not stored";

    EXPECT_STREQ(Code_Variable_GetName(nullptr, -5, 100001), "gScore");
    EXPECT_STREQ(Code_Variable_GetName(nullptr, -1, 100002), "hp");
    // An instance id given as scope reads the instance table, as -1 does.
    EXPECT_STREQ(Code_Variable_GetName(nullptr, 100123, 100002), "hp");
    // Here the scope counts: -2 names no table, although native mode accepts it.
    EXPECT_STREQ(Code_Variable_GetName(nullptr, -2, 100002), "<unknown variable>");
    // The definition returned this id, but its name was not kept because slot 50 is outside the
    // table.
    EXPECT_STREQ(Code_Variable_GetName(nullptr, -1, 100050), "<unknown variable>");
    EXPECT_EQ(Code_Variable_FindGlobalSlot("gScore"), 1);
    EXPECT_EQ(Code_Variable_FindInstanceSlot("hp"), 2);
    EXPECT_EQ(Code_Variable_FindInstanceSlot("gScore"), -1);
    EXPECT_EQ(Code_Variable_FindInstanceId("hp"), 100002);

    // A redefinition replaces the slot's name.
    Code_Variable_Define("hp2", -1, 2);
    // The old name must also disappear from the search by name, not just from the slot.
    EXPECT_EQ(Code_Variable_FindInstanceSlot("hp"), -1);
    EXPECT_EQ(Code_Variable_FindInstanceSlot("hp2"), 2);
}

// A FUNC local section: entry count, then per entry {count, code name offset, {slot, name offset} ...}.
struct LocalsImage {
    // The whole image, because name offsets count from its start and not from the section.
    std::vector<uint8_t> container;
    int64_t sectionAt = 0;

    uint32_t AddText(const char* text) {
        // The offset is the size before the text is added, which is where the text will begin.
        auto at = static_cast<uint32_t>(container.size());
        PutText(container, text);
        return at;
    }
};

TEST_F(CodeVariableTest, LocalNamesComeFromTheFuncSection) {
    g_CodeMode = CodeMode::Bytecode;
    Code_Variable_SetCounts(0, 0, 2);
    LocalsImage image;
    image.container.push_back(0);  // offset 0 means no name
    uint32_t code = image.AddText("gml_Script_move");
    uint32_t a = image.AddText("dx");
    uint32_t b = image.AddText("dy");
    image.sectionAt = static_cast<int64_t>(image.container.size());
    // One entry with two locals: the code name, then {7, dx} and {9, dy}. The ids checked below
    // are 100000 and 100001, so a local's position in the list decides its id, not the slot
    // numbers 7 and 9.
    for (uint32_t v : {1u, 2u, code, 7u, a, 9u, b}) PutS32(image.container, static_cast<int32_t>(v));
    // Taken after the last append, since a growing vector moves its data.
    const uint8_t* base = image.container.data();
    int64_t length = static_cast<int64_t>(image.container.size());
    ASSERT_TRUE(Code_Variable_LoadLocals(base + image.sectionAt, length - image.sectionAt, base, length));
    EXPECT_STREQ(Code_Variable_GetName("gml_Script_move", -7, 100000), "dx");
    // Scopes -7 and -12 both read the locals of the named code entry.
    EXPECT_STREQ(Code_Variable_GetName("gml_Script_move", -12, 100001), "dy");
    // Local names belong to one code entry; another entry does not see them.
    EXPECT_STREQ(Code_Variable_GetName("gml_Script_other", -7, 100000), "<unknown variable>");
}

TEST_F(CodeVariableTest, DamagedLocalSectionsAreReadOnlyAsFarAsTheyGo) {
    g_CodeMode = CodeMode::Bytecode;
    Code_Variable_SetCounts(0, 0, 0);
    LocalsImage image;
    image.container.push_back(0);
    uint32_t code = image.AddText("gml_Script_move");
    image.sectionAt = static_cast<int64_t>(image.container.size());
    // Claims a million entries and a million locals; a name offset beyond the container.
    for (uint32_t v : {1000000u, 1000000u, code, 0u, 999999u}) PutS32(image.container, static_cast<int32_t>(v));
    const uint8_t* base = image.container.data();
    int64_t length = static_cast<int64_t>(image.container.size());
    // Only five integers follow the section start, so reading has to end at the given length and
    // report failure.
    EXPECT_FALSE(Code_Variable_LoadLocals(base + image.sectionAt, length - image.sectionAt, base, length));
    // The name offset lies beyond the container, so no name may be taken from it.
    EXPECT_STREQ(Code_Variable_GetName("gml_Script_move", -7, 100000), "<unknown variable>");
}

TEST_F(CodeVariableTest, GlobalDeclarationFlags) {
    Variable_InitGlobalFlags();
    // 10000 flags cover the ids 100000 to 109999.
    EXPECT_EQ(g_GlobalDeclaredFlagCount, 10000);
    // Flag 5 belongs to id 100005.
    g_pGlobalDeclaredFlags[5] = 1;
    EXPECT_TRUE(Variable_IsGlobalDeclared(100005));
    EXPECT_FALSE(Variable_IsGlobalDeclared(100004));
    // The first id past the flags, which must be answered without reading beyond them.
    EXPECT_FALSE(Variable_IsGlobalDeclared(110000));
    // A plain 5 is below the id base and must not be mistaken for flag 5.
    EXPECT_FALSE(Variable_IsGlobalDeclared(5));
    Variable_InitGlobalFlags();
    EXPECT_FALSE(Variable_IsGlobalDeclared(100005)) << "re-initialising clears them";
}

}  // namespace
