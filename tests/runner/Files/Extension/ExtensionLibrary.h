#pragma once
// Test fixture: the test extension (tests/game/extension/testext.c) copied
// into a game folder of its own, so each test loads a fresh library whose
// counters start at 0. The output and trace consoles are captured.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "ConsoleLines.h"
#include "Files/Code/Code_Value.h"
#include "Files/Extension/Extension_External.h"
#include "Files/IO/Linux/LoadSave.h"
#include "Platform/Switches.h"

class ExtensionLibrary {
public:
    // False when the game folder could not be made.
    bool Open() {
        char pattern[] = "/tmp/tessarin_ext_XXXXXX";
        if (mkdtemp(pattern) == nullptr) return false;
        folder_ = pattern;
        std::filesystem::copy_file(TESTEXT_LIBRARY, folder_ / "testext.so");
        LoadSave_SetGame("ExtensionTest", false, (folder_ / "game.win").c_str());
        g_SecureMode = false;
        g_ExtensionCallsOff = false;
        oldOutput_ = OutputConsole;
        oldTrace_ = TraceConsole;
        OutputConsole = &output_;
        TraceConsole = &trace_;
        return true;
    }
    void Close() {
        for (int32_t i = 0; i < ExternalDefinitions_Count(); ++i)
            if (ExternalDefinitions_Get(i)->module != nullptr)
                Extension_FreeDll(ExternalDefinitions_Get(i)->dllPath.c_str());
        ExternalDefinitions_Resize(0);
        g_SecureMode = false;
        g_ExtensionCallsOff = false;
        OutputConsole = oldOutput_;
        TraceConsole = oldTrace_;
        LoadSave_Reset();
        std::filesystem::remove_all(folder_);
    }

    // Defines a function of a library; kinds: true for each text argument.
    static int32_t Define(const char* dll, const char* function, std::vector<bool> kinds = {},
                          bool resultIsText = false) {
        bool text[kExternalMaxArguments + 4] = {};
        for (size_t i = 0; i < kinds.size() && i < std::size(text); ++i) text[i] = kinds[i];
        return Extension_DefineExternal(dll, function, 0, static_cast<int32_t>(kinds.size()), text, resultIsText);
    }
    static int32_t Define(const char* function, std::vector<bool> kinds = {}, bool resultIsText = false) {
        return Define("testext.dll", function, std::move(kinds), resultIsText);
    }

    // Calls a definition; the caller frees the result.
    static ScriptValue Call(int32_t definition, std::vector<ScriptValue> args) {
        ScriptValue result = ScriptValue_Undefined();
        Extension_CallExternal(definition, static_cast<int32_t>(args.size()), args.data(), &result);
        for (ScriptValue& arg : args) ScriptValue_Free(&arg);
        return result;
    }
    static double CallReal(int32_t definition, std::vector<ScriptValue> args) {
        ScriptValue result = Call(definition, std::move(args));
        EXPECT_EQ(result.Kind(), VALUE_REAL);
        const double real = result.Kind() == VALUE_REAL ? result.real : -12345.0;
        ScriptValue_Free(&result);
        return real;
    }
    // A text result as text ("<no text>" for a string without text, "<not a string>").
    static std::string CallText(int32_t definition, std::vector<ScriptValue> args) {
        ScriptValue result = Call(definition, std::move(args));
        std::string text = "<not a string>";
        if (result.Kind() == VALUE_STRING) {
            const char* raw = ScriptValue_GetText(&result);
            text = raw != nullptr ? raw : "<no text>";
        }
        ScriptValue_Free(&result);
        return text;
    }
    static ScriptValue Text(const char* text) {
        ScriptValue value = ScriptValue_Undefined();
        ScriptValue_InitString(&value, text);
        return value;
    }
    static std::vector<ScriptValue> Reals(std::initializer_list<double> reals) {
        std::vector<ScriptValue> values;
        for (double r : reals) values.push_back(ScriptValue_Real(r));
        return values;
    }

    // The calls the library counted, asked while calls are on.
    double LibraryCalls() {
        if (counter_ < 0) counter_ = Define("testext_counter", {false});
        const bool off = g_ExtensionCallsOff;
        g_ExtensionCallsOff = false;
        const double calls = CallReal(counter_, Reals({0}));
        g_ExtensionCallsOff = off;
        return calls;
    }

    std::filesystem::path folder_;
    ConsoleLines output_, trace_;
    tagIConsole* oldOutput_ = nullptr;
    tagIConsole* oldTrace_ = nullptr;
    int32_t counter_ = -1;
};

class ExtensionLibraryTest : public ::testing::Test, public ExtensionLibrary {
protected:
    void SetUp() override { ASSERT_TRUE(Open()); }
    void TearDown() override { Close(); }
};
