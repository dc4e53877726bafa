// External calls into the test extension: defining (limits, library names,
// where libraries are looked for), calling each kind of signature, freeing,
// -ext and secure mode, and the decorated-name lookup.

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>

#include "ExtensionLibrary.h"

namespace {

using ExternalCalls = ExtensionLibraryTest;

// Defines functions of the test extension as external calls and checks their results, the sharing
// and freeing of the loaded library, and the cases that must be refused. A test usually keeps the
// index that Define returns and passes it to CallReal or CallText. A refused definition gives -1
// and a refused call gives the real 0, so LibraryCalls is used to tell a refusal from a library
// function that returned 0. The name lookup at the end uses a fake resolver and loads nothing.
TEST_F(ExternalCalls, TheArgumentLimitsDecideWhetherADefinitionIsMade) {
    struct Case {
        const char* function;
        std::vector<bool> kinds;
        bool made;
    };
    const std::vector<bool> fiveReals(5, false);
    std::vector<bool> fiveWithText(5, false);
    // The text is in the third place, so the refusal has to come from looking at all the kinds,
    // not just the first.
    fiveWithText[2] = true;
    const Case cases[] = {
        {"testext_weighted5", fiveReals, true},
        {"testext_weighted16", std::vector<bool>(16, false), true},
        {"testext_weighted5", fiveWithText, false},            // a text among more than 4 arguments
        {"testext_weighted16", std::vector<bool>(17, false), false},  // more than 16
        {"testext_join4", {true, true, true, true}, true},     // texts are fine up to 4
    };
    for (const Case& c : cases) {
        const int32_t id = Define(c.function, c.kinds);
        EXPECT_EQ(id >= 0, c.made) << c.function << " with " << c.kinds.size() << " arguments: " << id;
        if (!c.made) {
            EXPECT_EQ(id, -1);
        }
    }
}

TEST_F(ExternalCalls, EachSignaturePassesItsArgumentsInOrderAndReadsItsResultKind) {
    const int32_t add = Define("testext_add", {false, false});
    const int32_t greet = Define("testext_greet", {true}, true);
    const int32_t mix = Define("testext_mix", {false, true, false});
    const int32_t join = Define("testext_join4", {true, true, true, true}, true);
    const int32_t w5 = Define("testext_weighted5", std::vector<bool>(5, false));
    const int32_t w16 = Define("testext_weighted16", std::vector<bool>(16, false));
    const int32_t positives = Define("testext_positives5", std::vector<bool>(5, false), true);
    for (int32_t id : {add, greet, mix, join, w5, w16, positives}) ASSERT_GE(id, 0);

    EXPECT_EQ(CallReal(add, Reals({2.5, 4})), 6.5);
    EXPECT_EQ(CallText(greet, {Text("Tess")}), "Hello, Tess");
    EXPECT_EQ(CallReal(mix, {ScriptValue_Real(3), Text("four"), ScriptValue_Real(5)}), 345.0);
    EXPECT_EQ(CallText(join, {Text("a"), Text("b"), Text("c"), Text("d")}), "a+b+c+d");
    // The result is 1 * 1 + 2 * 5 = 11, so an argument that arrived in the wrong place would
    // change it.
    EXPECT_EQ(CallReal(w5, Reals({1, 0, 0, 0, 2})), 11.0);
    // Only the last two arguments are nonzero: 1 * 15 + 2 * 16 = 47 shows that the far end of the
    // longest list arrives in order.
    EXPECT_EQ(CallReal(w16, Reals({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2})), 47.0);
    EXPECT_EQ(CallText(positives, Reals({1, -1, 2, 0, 3})), "3 positive");
    // One for each of the seven calls above; the question itself is not in the answer.
    EXPECT_EQ(LibraryCalls(), 7.0);
}

TEST_F(ExternalCalls, ArgumentsOfTheOtherKindArriveAsNullTextsOrAsTheirNumbers) {
    const int32_t mix = Define("testext_mix", {false, true, false});
    const int32_t add = Define("testext_add", {false, false});
    // A real where a text is expected: the library sees a null pointer.
    EXPECT_EQ(CallReal(mix, Reals({1, 2, 3})), -1.0);
    // Numbers of other kinds are passed by their value; a text where a real is expected is 0.
    EXPECT_EQ(CallReal(add, {ScriptValue_Int32(4), ScriptValue_Bool(true)}), 5.0);
    // The text "9" is not parsed: it counts as 0, so the sum is 2 and not 11.
    EXPECT_EQ(CallReal(add, {Text("9"), ScriptValue_Real(2)}), 2.0);
}

TEST_F(ExternalCalls, CallsThatCannotBeMadeGiveRealZeroWithoutEnteringTheLibrary) {
    const int32_t add = Define("testext_add", {false, false});
    ASSERT_GE(add, 0);
    struct Case {
        const char* what;
        int32_t definition;
        std::vector<double> args;
    };
    const Case cases[] = {
        {"three arguments to a function of two", add, {1, 2, 3}},
        {"one argument to a function of two", add, {1}},
        {"a definition index past the table", add + 100, {1, 2}},
        {"a negative definition index", -1, {1, 2}},
    };
    for (const Case& c : cases) {
        std::vector<ScriptValue> args;
        for (double d : c.args) args.push_back(ScriptValue_Real(d));
        ScriptValue result = Call(c.definition, args);
        EXPECT_EQ(result.Kind(), VALUE_REAL) << c.what;
        EXPECT_EQ(result.real, 0.0) << c.what;
    }
    // A real 0 could also have come from the library, so its own counter is what shows that no
    // call got in.
    EXPECT_EQ(LibraryCalls(), 0.0);
}

TEST_F(ExternalCalls, ANullTextResultIsAStringWithoutText) {
    const int32_t nothing = Define("testext_nothing", {}, true);
    ASSERT_GE(nothing, 0);
    // CallText gives this marker only for a value of string kind, so the result is still a string
    // and not the real 0 of a refused call.
    EXPECT_EQ(CallText(nothing, {}), "<no text>");
}

TEST_F(ExternalCalls, TwoDefinitionsShareOneLoadAndFreeingClearsBothUntilTheNextDefinition) {
    const int32_t add = Define("testext_add", {false, false});
    const int32_t greet = Define("testext_greet", {true}, true);
    ASSERT_GE(add, 0);
    ASSERT_GE(greet, 0);
    // These pointers are read again after the free, which clears `module` in the existing entries
    // and leaves the entries in the table.
    const ExternalDefinition* first = ExternalDefinitions_Get(add);
    const ExternalDefinition* second = ExternalDefinitions_Get(greet);
    EXPECT_EQ(first->module, second->module) << "the library is loaded once";
    EXPECT_EQ(first->dllPath, (folder_ / "testext.so").string()) << "the bundle's file by its absolute path";
    EXPECT_EQ(CallReal(add, Reals({1, 2})), 3.0);

    Extension_FreeDll(first->dllPath.c_str());
    EXPECT_EQ(first->module, nullptr);
    EXPECT_EQ(second->module, nullptr);
    EXPECT_EQ(CallReal(add, Reals({1, 2})), 0.0);
    // Call is used instead of CallText because the kind itself is under test: a definition with a
    // text result still gives a real once it is freed.
    ScriptValue greeting = Call(greet, {Text("x")});
    EXPECT_EQ(greeting.Kind(), VALUE_REAL) << "a freed text function gives the real 0";
    EXPECT_EQ(greeting.real, 0.0);

    // A new definition loads it again, afresh (its counter starts over).
    const int32_t again = Define("testext_add", {false, false});
    ASSERT_GE(again, 0);
    EXPECT_NE(ExternalDefinitions_Get(again)->module, nullptr);
    EXPECT_EQ(CallReal(again, Reals({4, 5})), 9.0);
    EXPECT_EQ(CallReal(add, Reals({1, 2})), 0.0) << "the freed definitions stay freed";
    // The counter function is first defined here, after the reload, so it asks the new library.
    // Only the call through `again` entered that one; the earlier sum of 3 was made by the first
    // load.
    EXPECT_EQ(LibraryCalls(), 1.0);
}

TEST_F(ExternalCalls, FreeingByTheNameTheScriptUsedClosesTheLibraryToo) {
    const int32_t add = Define("testext_add", {false, false});
    ASSERT_GE(add, 0);
    // The definition stores the absolute path of testext.so, so the free has to match this script
    // name to that path.
    Extension_FreeDll("testext.dll");
    EXPECT_EQ(ExternalDefinitions_Get(add)->module, nullptr);
    Extension_FreeDll("testext.dll");  // a second free finds nothing to close
    EXPECT_EQ(CallReal(add, Reals({1, 2})), 0.0);
}

TEST_F(ExternalCalls, WithCallsOffNothingEntersTheLibrary) {
    const int32_t add = Define("testext_add", {false, false});
    const int32_t greet = Define("testext_greet", {true}, true);
    // Set only after both definitions were made, so it is the calls that are refused here and not
    // the loading.
    g_ExtensionCallsOff = true;
    EXPECT_EQ(CallReal(add, Reals({1, 2})), 0.0);
    ScriptValue greeting = Call(greet, {Text("x")});
    EXPECT_EQ(greeting.Kind(), VALUE_REAL);
    EXPECT_EQ(greeting.real, 0.0);
    // LibraryCalls turns calls on for its own question and then restores the switch, so this 0 is
    // the library's answer and not that of a refused call.
    EXPECT_EQ(LibraryCalls(), 0.0);
}

TEST_F(ExternalCalls, SecureModeLoadsNothing) {
    // Set here because Open clears the switch during set-up; Close clears it again for the next
    // test.
    g_SecureMode = true;
    EXPECT_EQ(Define("testext_add", {false, false}), -1);
    EXPECT_EQ(ExternalDefinitions_Count(), 0);
}

TEST_F(ExternalCalls, BadLibrariesAndSymbolsGiveMinusOneWithTheirLines) {
    // A file that exists but is no library must give 193, while a file that is not there gives
    // 126.
    std::ofstream(folder_ / "notalib.so") << "this is text, not a shared object\n";
    std::filesystem::create_directory(folder_ / "sub");
    // A working library in a subfolder, so a refusal can only be due to the folder in the name.
    std::filesystem::copy_file(folder_ / "testext.so", folder_ / "sub" / "inner.so");
    // Kept in a variable because the case table holds only a pointer to its characters, which must
    // stay valid through the loop.
    const std::string absolute = (folder_ / "testext.so").string();
    struct Case {
        const char* dll;
        const char* function;
        const char* line;  // the first output line, "" for none
    };
    const Case cases[] = {
        {"missing.dll", "testext_add", "LoadLibraryA failed with error code 126"},
        {"notalib.so", "testext_add", "LoadLibraryA failed with error code 193"},
        {"testext.dll", "no_such_symbol", ""},
        {"../testext.so", "testext_add", "External library ../testext.so refused: name a library by its file name alone"},
        {"sub/inner.so", "testext_add", "External library sub/inner.so refused: name a library by its file name alone"},
        {"sub\\inner.so", "testext_add", "External library sub\\inner.so refused: name a library by its file name alone"},
        {absolute.c_str(), "testext_add", ""},
        {"", "testext_add", "External library  refused: name a library by its file name alone"},
    };
    for (const Case& c : cases) {
        // Each case starts with empty output, so lines[0] is its own first line.
        output_.text.clear();
        EXPECT_EQ(Define(c.dll, c.function, {false, false}), -1) << c.dll << " " << c.function;
        const std::vector<std::string> lines = output_.Lines();
        // An empty expectation skips the output checks; for these cases only the -1 above counts.
        if (c.line[0] == '\0') continue;
        ASSERT_FALSE(lines.empty()) << c.dll;
        EXPECT_EQ(lines[0], c.line);
        if (std::strncmp(c.line, "LoadLibraryA", 12) == 0) {
            ASSERT_EQ(lines.size(), 2u) << "the loader's message follows";
            EXPECT_FALSE(lines[1].empty());
        }
    }
    // None of the failed definitions may leave an entry in the table.
    EXPECT_EQ(ExternalDefinitions_Count(), 0);
}

TEST_F(ExternalCalls, NothingIsLoadedFromTheSaveAreaOrTheCurrentFolder) {
    const char* oldData = std::getenv("XDG_DATA_HOME");
    // Copied because setenv may replace the storage that getenv points to. After this, oldData
    // only tells whether the variable was set at all.
    const std::string keptData = oldData != nullptr ? oldData : "";
    // Moves the save area into the test's own folder, so the user's real data is not touched and
    // Close removes what is written.
    setenv("XDG_DATA_HOME", (folder_ / "data").c_str(), 1);
    LoadSave_SetGame("ExtensionTest", false, (folder_ / "game.win").c_str());
    const std::string saveArea = LoadSave_GetSavePrePend();
    // Searching backwards from position 0 makes this a prefix check. It is fatal so that no files
    // are created below if the save area did not move.
    ASSERT_EQ(saveArea.rfind((folder_ / "data").string(), 0), 0u) << saveArea;
    std::filesystem::create_directories(saveArea);
    // A copy of the working library, so the -1 below comes from where the file lies and not from
    // its contents.
    std::filesystem::copy_file(folder_ / "testext.so", saveArea + "saved.so");
    EXPECT_EQ(Define("saved.so", "testext_add", {false, false}), -1) << "a file a script could have written";

    // A game whose folder is the save area: its files there are not loaded either.
    LoadSave_SetGame("ExtensionTest", false, (saveArea + "game.win").c_str());
    EXPECT_EQ(Define("saved.so", "testext_add", {false, false}), -1);

    // Without a game file the bundle is the current folder: it is not searched.
    char previous[4096];
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    LoadSave_SetGame("ExtensionTest", false, "game.win");
    // This folder does hold a loadable testext.so, so only the rule against searching the current
    // folder can give -1.
    ASSERT_EQ(chdir(folder_.c_str()), 0);
    EXPECT_EQ(Define("testext.so", "testext_add", {false, false}), -1);
    // Goes back before tear-down removes the folder the process is standing in.
    ASSERT_EQ(chdir(previous), 0);
    // A variable that was not set before is removed rather than left as an empty string.
    if (oldData != nullptr) setenv("XDG_DATA_HOME", keptData.c_str(), 1); else unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(ExternalDefinitions_Count(), 0);
}

// A resolver that answers only for the names it holds.
std::map<std::string, void*>& ResolverNames() {
    static std::map<std::string, void*> names;
    return names;
}
void* FakeResolve(void*, const char* symbol) {
    const auto found = ResolverNames().find(symbol);
    return found != ResolverNames().end() ? found->second : nullptr;
}

TEST(ExternalEntry, ThePlainNameWinsThenTheDecoratedNameWithTheArgumentBytes) {
    // Only the addresses matter: each variable stands for a different entry point and none is
    // called.
    int plain = 0, decorated16 = 0, decorated12 = 0, decorated0 = 0;
    ResolverNames() = {{"both", &plain}, {"_both@16", &decorated16}, {"_only@16", &decorated16},
                       {"_only@12", &decorated12}, {"_none@0", &decorated0}};
    struct Case {
        const char* function;
        std::vector<bool> kinds;
        void* entry;
        int32_t decorated;
    };
    // The number after @ is the size of the arguments, 8 bytes for a real and 4 for a text, as
    // 32-bit stdcall names have it. The first case would also match "_both@16", which shows that
    // the plain name is tried first.
    const Case cases[] = {
        {"both", {false, false}, &plain, 0},
        {"only", {false, false}, &decorated16, 1},  // two reals: 16 bytes
        {"only", {false, true}, &decorated12, 1},   // a real and a text: 12
        {"none", {}, &decorated0, 1},
        {"only", {true}, nullptr, 0},  // "_only@4" is not there
        {"absent", {false}, nullptr, 0},
    };
    int module = 0;
    for (const Case& c : cases) {
        bool text[4] = {};
        for (size_t i = 0; i < c.kinds.size(); ++i) text[i] = c.kinds[i];
        // Starts at a value that is never expected, so a lookup that leaves it unwritten is
        // noticed, even when no entry is found and 0 is due.
        int32_t decorated = -1;
        EXPECT_EQ(Extension_FindEntry(&module, c.function, static_cast<int32_t>(c.kinds.size()), text, FakeResolve,
                                      &decorated),
                  c.entry)
            << c.function << " with " << c.kinds.size();
        EXPECT_EQ(decorated, c.decorated) << c.function;
    }
}

}  // namespace
