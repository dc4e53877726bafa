/*
 * Checks the table of built-in functions: adding entries, finding them by name, swapping a handler
 * and calling them by index. Handlers registered here do no real work; one of them copies what it
 * was given into a shared record, which the test reads after the call. Script and extension
 * lookups are stubs that a test installs when it wants names to collide. The table is global, so
 * the fixture frees it before and after each test, and the indices a test expects start from 0.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "ConsoleLines.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Services.h"
#include "Files/Code/Code_Value.h"
#include "Platform/Console.h"

namespace {

// What a handler saw when it ran.
struct Seen {
    // The defaults describe a handler that has not run: zero calls and an argument count of -1,
    // which a real call with no arguments (0) cannot be confused with.
    int calls = 0;
    ScriptValue resultOnEntry{};
    int32_t argc = -1;
    ScriptValue args[4]{};
    bool argsAligned = false;
    int32_t firstArgRefCount = 0;
    BuiltinFunctionEntry* current = nullptr;
};
Seen s_seen;
bool s_ownedDeleted = false;

struct Owned : COwnedObject {
    // The destructor is the only sign the test has that the call deleted the object held by the
    // old result.
    ~Owned() override { s_ownedDeleted = true; }
};

void Recorder(ScriptValue* result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    ++s_seen.calls;
    // The incoming result has to be copied before the last line overwrites it with 42.0; otherwise
    // the test could not tell whether the caller had cleared it.
    s_seen.resultOnEntry = *result;
    s_seen.argc = argc;
    for (int32_t i = 0; i < argc && i < 4; ++i) s_seen.args[i] = args[i];
    s_seen.argsAligned = reinterpret_cast<uintptr_t>(args) % 16 == 0;
    // Read after the copy above. The call test expects 1 here, so plain assignment of a
    // ScriptValue adds no reference, unlike Assign.
    if (argc > 0 && args[0].Kind() == VALUE_STRING) s_seen.firstArgRefCount = args[0].str->refCount;
    s_seen.current = g_pCurrentBuiltin;
    ScriptValue_SetReal(result, 42.0);
}
// Does nothing; it gives the tests a second handler address to tell apart from Recorder.
void Other(ScriptValue*, CInstance*, CInstance*, int32_t, ScriptValue*) {}

int32_t FakeScriptFind(const char* name) {
    if (std::strcmp(name, "scr_move") == 0) return 3;
    // "shared" is known to the extension stub and to the built-in table as well, so the id that
    // comes back shows which lookup wins.
    if (std::strcmp(name, "shared") == 0) return 9;
    return -1;
}
int32_t FakeExtensionFind(const char* name) {
    if (std::strcmp(name, "ext_call") == 0) return 7;
    if (std::strcmp(name, "shared") == 0) return 1;
    if (std::strcmp(name, "draw_text") == 0) return 2;
    return -1;
}

class FunctionTest : public ::testing::Test {
protected:
    void SetUp() override {
        Code_Services_Reset();
        Code_Function_Free();
        s_seen = Seen{};
        s_ownedDeleted = false;
    }
    void TearDown() override {
        Code_Function_Free();
        Code_Services_Reset();
    }
};

TEST_F(FunctionTest, AddStoresTheEntryAndGetReportsIt) {
    // The return value is the new number of entries, not the index: the first add returns 1 and
    // its entry sits at index 0.
    EXPECT_EQ(Code_Function_Add("draw_sprite", Recorder, 4, false), 1);
    EXPECT_EQ(Code_Function_Add("ds_map_add", Other, -1, true), 2);

    BuiltinFunctionEntry* entry = nullptr;
    BuiltinFunctionHandler handler = nullptr;
    int32_t argc = 0, flag = 0;
    Code_Function_Get(1, &entry, &handler, &argc, &flag);
    ASSERT_EQ(entry, &g_pBuiltinFunctions[1]);
    EXPECT_STREQ(entry->name, "ds_map_add");
    EXPECT_EQ(handler, &Other);
    EXPECT_EQ(argc, -1);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(entry->reserved, -1);

    // Index == count, and negative ones, leave the outputs untouched.
    for (int32_t index : {2, -1, 1000}) {
        // Made-up values stand in for the outputs, so any write by a failed lookup would show. The
        // address is compared and not followed.
        auto* sentinelEntry = reinterpret_cast<BuiltinFunctionEntry*>(0x1234);
        BuiltinFunctionHandler sentinelHandler = Recorder;
        int32_t a = 77, f = 88;
        Code_Function_Get(index, &sentinelEntry, &sentinelHandler, &a, &f);
        EXPECT_EQ(sentinelEntry, reinterpret_cast<BuiltinFunctionEntry*>(0x1234)) << index;
        EXPECT_EQ(sentinelHandler, &Recorder);
        EXPECT_EQ(a, 77);
        EXPECT_EQ(f, 88);
    }
}

TEST_F(FunctionTest, NamesAreCutTo63Characters) {
    const std::string longName(80, 'n');
    Code_Function_Add(longName.c_str(), Other, 0, false);
    // 80 characters go in and 63 come out, still ending in a terminator, as the conversion to
    // std::string needs one.
    EXPECT_EQ(std::string(g_pBuiltinFunctions[0].name), std::string(63, 'n'));
}

TEST_F(FunctionTest, TableGrowsBy500AndKeepsIndices) {
    char name[32];
    for (int i = 0; i < 500; ++i) {
        std::snprintf(name, sizeof name, "f%d", i);
        // Entry 0 alone gets Recorder, so the check after the table has grown can tell that its
        // handler was carried over and not just its name.
        Code_Function_Add(name, i == 0 ? Recorder : Other, i, false);
    }
    EXPECT_EQ(g_BuiltinFunctionCapacity, 500);
    // The 500 entries above fill the table exactly; this one is the first to need more room, so
    // the capacity goes from 500 to 1000. It returns 501 while its index is 500.
    EXPECT_EQ(Code_Function_Add("f500", Other, 0, false), 501);
    EXPECT_EQ(g_BuiltinFunctionCapacity, 1000);
    EXPECT_STREQ(g_pBuiltinFunctions[0].name, "f0");
    EXPECT_EQ(g_pBuiltinFunctions[0].handler, &Recorder);
    int32_t id = -1;
    EXPECT_TRUE(Code_Function_FindId("f499", &id));
    EXPECT_EQ(id, 499);
    EXPECT_TRUE(Code_Function_FindId("f500", &id));
    EXPECT_EQ(id, 500);

    Code_Function_Free();
    EXPECT_EQ(g_BuiltinFunctionCount, 0);
    EXPECT_EQ(g_BuiltinFunctionCapacity, 0);
    EXPECT_EQ(g_pBuiltinFunctions, nullptr);
}

TEST_F(FunctionTest, FindIdOrderAndNumberSpace) {
    Code_Function_Add("draw_text", Other, 3, false);       // 0
    Code_Function_Add("scr_move", Other, 0, false);        // 1, shadowed by the script
    Code_Function_Add("script_execute", Other, -1, false); // 2
    Code_Function_Add("shared", Other, 0, false);          // 3
    Code_Function_Add("twice", Other, 0, false);           // 4
    Code_Function_Add("twice", Recorder, 0, false);        // 5, never found by name

    struct Case {
        const char* name;
        bool found;
        int32_t id;
    };
    const auto check = [](const Case* cases, size_t n) {
        for (size_t i = 0; i < n; ++i) {
            // Starts at a value no lookup returns, so a miss has to write -1 itself for the check
            // to pass.
            int32_t id = 12345;
            EXPECT_EQ(Code_Function_FindId(cases[i].name, &id), cases[i].found) << (cases[i].name ? cases[i].name : "null");
            EXPECT_EQ(id, cases[i].id) << (cases[i].name ? cases[i].name : "null");
        }
    };

    // Without scripts or extensions: the built-ins alone.
    const Case plain[] = {{"draw_text", true, 0}, {"scr_move", true, 1}, {"script_execute", true, 2},
                          {"twice", true, 4},     {"Twice", false, -1},  {"", false, -1},
                          {nullptr, false, -1},   {"missing", false, -1}};
    check(plain, std::size(plain));

    g_RunnerServices.scriptFind = FakeScriptFind;
    g_RunnerServices.extensionFindFunction = FakeExtensionFind;
    // Scripts are asked first, then extensions, then the table. The id tells which one answered:
    // script 3 becomes 100000 + 3, extension function 7 becomes 500000 + 7, and a built-in keeps
    // its table index.
    const Case shadowed[] = {{"scr_move", true, 100003}, {"shared", true, 100009}, {"ext_call", true, 500007},
                             {"draw_text", true, 500002}, {"script_execute", true, 2}, {"", false, -1},
                             {nullptr, false, -1}};
    check(shadowed, std::size(shadowed));

    // In bytecode mode script_execute gets the fixed id 499999, just below the extension range, in
    // place of its index 2. The other names resolve as before.
    g_CodeMode = CodeMode::Bytecode;
    const Case bytecode[] = {{"script_execute", true, 499999}, {"scr_move", true, 100003}, {"twice", true, 4}};
    check(bytecode, std::size(bytecode));
}

TEST_F(FunctionTest, ReplaceHandlerChangesTheFirstMatchOnly) {
    Code_Function_Add("grid_get", Other, 3, false);
    Code_Function_Add("grid_get", Other, 3, false);
    // Replacing the first match is enough, since lookup by name also stops at the first entry; a
    // later duplicate keeps its own handler.
    Code_Function_ReplaceHandler("grid_get", Recorder);
    EXPECT_EQ(g_pBuiltinFunctions[0].handler, &Recorder);
    EXPECT_EQ(g_pBuiltinFunctions[1].handler, &Other);
    Code_Function_ReplaceHandler("nothing", Recorder);  // no entry: nothing happens
    Code_Function_ReplaceHandler(nullptr, Recorder);
    EXPECT_EQ(g_pBuiltinFunctions[1].handler, &Other);
}

TEST_F(FunctionTest, CallReleasesTheResultAndBorrowsTheArguments) {
    // Takes index 0 so that the call below has to use index 1, and a mix-up between index and
    // position would be noticed.
    Code_Function_Add("unused", Other, 0, false);
    Code_Function_Add("string_length", Recorder, 1, false);

    // The result holds a string another value shares: one reference is dropped.
    ScriptValue keeper = ScriptValue_Undefined();
    ScriptValue_SetString(&keeper, "old result");
    ScriptValue result = ScriptValue_Undefined();
    // Assign shares the string instead of copying it, which raises its count to 2. The call must
    // drop exactly one of these, leaving the keeper's.
    result.Assign(keeper);
    ASSERT_EQ(keeper.str->refCount, 2);

    ScriptValue arg0 = ScriptValue_Undefined();
    ScriptValue_SetString(&arg0, "hello");
    ScriptValue arg1 = ScriptValue_Real(2.5);
    ScriptValue* args[] = {&arg0, &arg1};

    // The 2 is the argument count and the 1 the table index. The arguments go in as an array of
    // pointers, while the handler sees them as values lying next to each other.
    EXPECT_EQ(VM_CallBuiltin(nullptr, nullptr, &result, 2, 1, args), &result);
    EXPECT_EQ(s_seen.calls, 1);
    EXPECT_EQ(s_seen.resultOnEntry.kind, static_cast<uint32_t>(VALUE_UNDEFINED));
    EXPECT_EQ(s_seen.resultOnEntry.flags, 0u);
    EXPECT_EQ(s_seen.resultOnEntry.v64, 0);
    EXPECT_EQ(keeper.str->refCount, 1);

    // Bitwise copies: same string record, no extra reference, 16-byte aligned.
    EXPECT_EQ(s_seen.argc, 2);
    EXPECT_EQ(s_seen.args[0].str, arg0.str);
    EXPECT_EQ(s_seen.firstArgRefCount, 1);
    EXPECT_EQ(s_seen.args[1].real, 2.5);
    EXPECT_TRUE(s_seen.argsAligned);
    EXPECT_EQ(arg0.str->refCount, 1);

    // The current built-in is set for the call and stays set.
    EXPECT_EQ(s_seen.current, &g_pBuiltinFunctions[1]);
    EXPECT_EQ(g_pCurrentBuiltin, &g_pBuiltinFunctions[1]);
    EXPECT_EQ(result.Kind(), VALUE_REAL);
    EXPECT_EQ(result.real, 42.0);

    // The strings are released by hand: the call only borrowed the arguments, so they still belong
    // to the test. result holds a plain number by now and needs no release.
    ScriptValue_SetUndefined(&keeper);
    ScriptValue_SetUndefined(&arg0);
}

TEST_F(FunctionTest, CallDeletesAnOwnedResultAndIgnoresTheDeclaredCount) {
    Code_Function_Add("needs_three", Recorder, 3, false);
    ScriptValue result = ScriptValue_Ptr(new Owned);
    // The flag makes the value the owner of the object, so clearing the result before the handler
    // runs has to delete it.
    result.flags = kValueFlagOwned;
    VM_CallBuiltin(nullptr, nullptr, &result, 0, 0, nullptr);
    EXPECT_TRUE(s_ownedDeleted);
    EXPECT_EQ(s_seen.calls, 1);  // fewer arguments than declared: it still runs
    EXPECT_EQ(s_seen.argc, 0);
    EXPECT_EQ(s_seen.resultOnEntry.kind, static_cast<uint32_t>(VALUE_UNDEFINED));
}

TEST_F(FunctionTest, CallWithAnUnknownIndexCallsNothing) {
    Code_Function_Add("only", Recorder, 0, false);
    ScriptValue result = ScriptValue_Real(1.0);
    // With one entry, index 1 is the first one past the end. The old result is cleared even though
    // no handler runs, so the caller does not go on with the stale 1.0.
    VM_CallBuiltin(nullptr, nullptr, &result, 0, 1, nullptr);
    VM_CallBuiltin(nullptr, nullptr, &result, 0, -1, nullptr);
    EXPECT_EQ(s_seen.calls, 0);
    EXPECT_EQ(result.Kind(), VALUE_UNDEFINED);
    EXPECT_EQ(g_pCurrentBuiltin, nullptr);
}

// A missing built-in is never silent, and never floods the log: a game calls
// it every step. Each unknown index and each unknown name is logged once.
TEST_F(FunctionTest, UnknownIndicesAndNamesAreLoggedOnceEach) {
    ScopedConsoleLines output(&OutputConsole);
    Code_Function_Add("only", Recorder, 0, false);
    ScriptValue result = ScriptValue_Undefined();
    // Twelve calls, nine of them to unknown indices, give three lines, one for each bad index. The
    // three names, one of them repeated, add two more. Index 0 exists and runs in each of the
    // three rounds.
    for (int step = 0; step < 3; ++step)
        for (int32_t index : {-1, 1, 100000, 0}) VM_CallBuiltin(nullptr, nullptr, &result, 0, index, nullptr);
    for (const char* name : {"no_such_builtin", "other_missing", "no_such_builtin"}) Code_Function_ReportUnknownName(name);
    EXPECT_EQ(s_seen.calls, 3);  // the real one still runs every time
    EXPECT_EQ(output.Lines(), (std::vector<std::string>{
                                  "Call of built-in function -1, which does not exist: nothing was called",
                                  "Call of built-in function 1, which does not exist: nothing was called",
                                  "Call of built-in function 100000, which does not exist: nothing was called",
                                  "Unknown built-in function no_such_builtin: calls to it do nothing",
                                  "Unknown built-in function other_missing: calls to it do nothing",
                              }));
    // A new table (the runner starting over) reports them again.
    Code_Function_Free();
    // Drops the five lines checked above, so the final count covers only what is reported after
    // the table was freed: one index and one name.
    output.text.clear();
    VM_CallBuiltin(nullptr, nullptr, &result, 0, -1, nullptr);
    Code_Function_ReportUnknownName("no_such_builtin");
    EXPECT_EQ(output.Lines().size(), 2u);
    ScriptValue_SetUndefined(&result);
}

}  // namespace
