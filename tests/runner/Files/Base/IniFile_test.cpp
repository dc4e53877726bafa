/*
 * Checks ini parsing, editing and saving on two levels: IniFile objects used directly, and the
 * script functions, which share one open ini. Script calls go through Call, which builds the
 * arguments, runs the handler and frees them, while Text, Real and Invoke also take care of the
 * result. Changes stay in memory until the ini is serialised, closed or flushed, so the tests
 * compare both the returned text and the files in the save area. The shared ini and the kept copy
 * of the last one must be dropped after each test, or the next would start with them.
 */
#include "Files/Base/IniFile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "../Code/ErrorCapture.h"
#include "../IO/SaveAreaFixture.h"
#include "Files/Function/Function_File.h"
#include "Platform/MemoryManager.h"

namespace {

ScriptValue Str(const char* text) {
    ScriptValue value = ScriptValue_Undefined();
    ScriptValue_SetString(&value, text);
    return value;
}

// Takes over the arguments and frees them once the handler has run, so values made with Str need
// no freeing in the tests. The result belongs to the caller, and it stays undefined if the handler
// sets nothing.
ScriptValue Call(BuiltinFunctionHandler handler, std::initializer_list<ScriptValue> list = {}) {
    std::vector<ScriptValue> args(list);
    ScriptValue result = ScriptValue_Undefined();
    handler(&result, nullptr, nullptr, static_cast<int32_t>(args.size()), args.data());
    for (ScriptValue& arg : args) ScriptValue_Free(&arg);
    return result;
}

std::string Text(BuiltinFunctionHandler handler, std::initializer_list<ScriptValue> args = {}) {
    ScriptValue result = Call(handler, args);
    // The text is copied before the result is freed. A result of another kind gives a marker, so
    // it can't be mistaken for an empty string.
    std::string text = result.Kind() == VALUE_STRING && ScriptValue_GetText(&result) != nullptr
                           ? ScriptValue_GetText(&result)
                           : "<not a string>";
    ScriptValue_Free(&result);
    return text;
}

double Real(BuiltinFunctionHandler handler, std::initializer_list<ScriptValue> args = {}) {
    ScriptValue result = Call(handler, args);
    // -999 stands for a result that is not a real. It must not be a value that a test expects.
    const double value = result.Kind() == VALUE_REAL ? result.real : -999.0;
    ScriptValue_Free(&result);
    return value;
}

void Invoke(BuiltinFunctionHandler handler, std::initializer_list<ScriptValue> args = {}) {
    ScriptValue result = Call(handler, args);
    ScriptValue_Free(&result);
}

// Serialise hands over a buffer that the caller must free, so it is copied into a string first.
// For an ini with a file name, serialising also writes the file if there are changes.
std::string Serialised(IniFile& ini) {
    char* text = ini.Serialise();
    std::string copy(text);
    MemoryManager_Free(text);
    return copy;
}

std::string Value(const IniFile& ini, const char* section, const char* key) {
    // The default tells a missing key from one that is there with an empty value.
    return ini.ReadString(section, key, "<missing>");
}

}  // namespace

class IniTest : public SaveAreaTest {
protected:
    void TearDown() override {
        // Closing can still write a changed ini, so it comes before the base class clears up the
        // save area. The text that Ini_Close returns is the caller's to free.
        MemoryManager_Free(Ini_Close());
        // The last closed ini is kept in memory, so closing alone would not be enough to start the
        // next test clean.
        Ini_ForgetKept();
        SaveAreaTest::TearDown();
    }
    ErrorCapture errors;
};

TEST_F(IniTest, WritingThenClosingGivesTheExactFile) {
    Invoke(F_IniOpen, {Str("tessarin.ini")});
    Invoke(F_IniWriteString, {Str("Player"), Str("Name"), Str("Ann")});
    Invoke(F_IniWriteReal, {Str("Player"), Str("Score"), ScriptValue_Real(12)});
    // Reals are written with six decimals, and every value is quoted, numbers included. Lines end
    // in CR LF.
    const std::string expected = "[Player]\r\nName=\"Ann\"\r\nScore=\"12.000000\"\r\n";
    EXPECT_EQ(Text(F_IniClose), expected);
    EXPECT_EQ(ReadText(save + "/tessarin.ini"), expected);
    EXPECT_FALSE(errors.Reported());

    // Read back and written again, sections and keys keep their order; new ones come last.
    for (const char* round : {"first", "second"}) {
        SCOPED_TRACE(round);
        Invoke(F_IniOpen, {Str("tessarin.ini")});
        EXPECT_EQ(Text(F_IniReadString, {Str("Player"), Str("Name"), Str("")}), "Ann");
        EXPECT_EQ(Real(F_IniReadReal, {Str("Player"), Str("Score"), ScriptValue_Real(0)}), 12.0);
        // The second round writes the same values again and must give the same file, so an
        // existing key is set in place and not added twice. "Level" lands at the end of its own
        // section although "Other" was created before it.
        Invoke(F_IniWriteString, {Str("Other"), Str("k"), Str("v")});
        Invoke(F_IniWriteString, {Str("Player"), Str("Level"), Str("3")});
        EXPECT_EQ(Text(F_IniClose), "[Player]\r\nName=\"Ann\"\r\nScore=\"12.000000\"\r\nLevel=\"3\"\r\n"
                                    "[Other]\r\nk=\"v\"\r\n");
    }
}

// The last closed ini is kept in memory, yet a file changed since is read
// again: rewritten in place at once (same size, the same tick of the file
// times), replaced, or removed.
TEST_F(IniTest, OpeningAgainSeesTheFileAsItIsNow) {
    const std::string path = save + "/kept.ini";
    // Nothing has been saved yet, so the save folder has to be made before a file can be put there
    // directly.
    ASSERT_EQ(mkdir(save.c_str(), 0777), 0);
    WriteText(path, "[S]\nk=1\n");
    const auto open = [] { Invoke(F_IniOpen, {Str("kept.ini")}); };
    const auto k = [] { return Text(F_IniReadString, {Str("S"), Str("k"), Str("none")}); };
    open();
    EXPECT_EQ(k(), "1");
    open();  // closes and keeps it
    EXPECT_EQ(k(), "1");
    // The ini is still open here but unchanged, so the next open closes it without writing. If it
    // did write, the old k=1 would replace this new content.
    WriteText(path, "[S]\nk=2\n");
    open();
    EXPECT_EQ(k(), "2") << "rewritten in place";
    Invoke(F_IniWriteString, {Str("S"), Str("k"), Str("3")});
    MemoryManager_Free(Ini_Close());
    EXPECT_EQ(ReadText(path), "[S]\r\nk=\"3\"\r\n");
    open();
    EXPECT_EQ(k(), "3") << "as written";
    MemoryManager_Free(Ini_Close());
    WriteText(save + "/other.ini", "[S]\nk=4\n");
    // The rename puts a different file under the same name, where the earlier step rewrote the
    // same one.
    ASSERT_EQ(rename((save + "/other.ini").c_str(), path.c_str()), 0);
    open();
    EXPECT_EQ(k(), "4") << "replaced";
    MemoryManager_Free(Ini_Close());
    ASSERT_EQ(remove(path.c_str()), 0);
    open();
    EXPECT_EQ(k(), "none") << "removed";
    MemoryManager_Free(Ini_Close());
    EXPECT_EQ(ReadText(path), "<missing>") << "an unchanged ini writes nothing";
    EXPECT_FALSE(errors.Reported());
}

TEST_F(IniTest, ParsingRules) {
    struct Case {
        const char* text;
        const char* section;
        const char* key;
        const char* value;
    };
    // An unquoted value ends at ";" or "#" and loses the blanks around it, while quotes protect
    // both marks and anything after the closing quote is dropped. A key with nothing after "=" is
    // left out, but one with "" is kept as empty. Sections of the same name are merged and the
    // last value wins. A line without "=" runs into the next key, giving "junk\na". A "[" that is
    // never closed takes the rest of the text as the section's name, so it has no keys.
    const Case cases[] = {
        {"\xEF\xBB\xBF[Main]\r\nk=1\r\n", "Main", "k", "1"},
        {"[S]\nk = \"two  \"  \n", "S", "k", "two"},
        {"[S]\nk=a b ;comment\n", "S", "k", "a b"},
        {"[S]\nk='x#y'\n", "S", "k", "x#y"},
        {"[S]\nk=x#y\n", "S", "k", "x"},
        {"[S]\nk='say \"hi\"' trailing junk\n", "S", "k", "say \"hi\""},
        {"[S]\nfirst=\nother=2\n", "S", "other", "2"},
        {"[S]\nfirst=\nother=2\n", "S", "first", "<missing>"},
        {"[S]\nk= ; only a comment\nm=3\n", "S", "k", "<missing>"},
        {"[S]\nk=\"\"\n", "S", "k", ""},
        {"[A]\nk=1\n[A]\nk=2\n", "A", "k", "2"},
        {"[S]\nk=1\nk=2\n", "S", "k", "2"},
        {"[S]\njunk\na=1\n", "S", "junk\na", "1"},
        {"ignored=1\n[S]\nk=v", "S", "k", "v"},
        {"[S]\n\t  k\t=\tv  \t\n", "S", "k", "v"},
        {"[]\nk=v\n", "", "k", "v"},
        {"[Unclosed\nk=v\n", "Unclosed\nk=v\n", "k", "<missing>"},
    };
    for (const Case& c : cases) {
        IniFile ini;
        ini.OpenFromString(c.text);
        EXPECT_EQ(Value(ini, c.section, c.key), c.value) << c.text;
    }

    // Line ends and comment lines: LF alone parses as CR LF does.
    const char* lf = "; head\n[S]\n# note\na=1\nb = \"x\" ; c\n";
    const char* crlf = "; head\r\n[S]\r\n# note\r\na=1\r\nb = \"x\" ; c\r\n";
    IniFile a;
    IniFile b;
    a.OpenFromString(lf);
    b.OpenFromString(crlf);
    EXPECT_EQ(Serialised(a), Serialised(b));
    // Comments are not kept: writing gives only sections and keys, in their order.
    EXPECT_EQ(Serialised(a), "[S]\r\na=\"1\"\r\nb=\"x\"\r\n");
    EXPECT_EQ(a.ReadInt("S", "a", 9), 1);
    // The key exists but its text "x" is no number, so the answer is 0. The default of 9 is only
    // for a key that is missing.
    EXPECT_EQ(a.ReadInt("S", "b", 9), 0);
    EXPECT_EQ(a.ReadInt("S", "none", 9), 9);
    // The size does not count the terminating zero.
    EXPECT_EQ(a.SerialisedSize(), Serialised(a).size());
}

TEST_F(IniTest, ReadingWithoutChangesLeavesTheFile) {
    const std::string original = "; keep me\n[S]\nk = 1\n";
    // The file lies in the game folder, not in the save area, and is still found.
    WriteText(game + "/options.ini", original);
    IniFile ini("options.ini", true);
    EXPECT_NE(trace.text.find("options.ini file contents: " + original), std::string::npos);
    EXPECT_EQ(Value(ini, "S", "k"), "1");
    // Serialising an unchanged ini must not write. A copy in the save area would have lost the
    // comment line.
    MemoryManager_Free(ini.Serialise());
    EXPECT_FALSE(Exists(save + "/options.ini"));
    EXPECT_EQ(ReadText(game + "/options.ini"), original);
}

TEST_F(IniTest, FlushCommandWritesAtOnce) {
    Ini_Open("flush.ini");
    ScriptIni->WriteString("S", "k", "v");
    EXPECT_FALSE(Exists(save + "/flush.ini"));
    // This section is a command and is not stored: the key and value ask for the file to be
    // written now, without closing the ini.
    EXPECT_TRUE(ScriptIni->WriteString("SYSTEM_COMMAND", "INI_FILE_FLUSH", "NOW"));
    EXPECT_EQ(ReadText(save + "/flush.ini"), "[S]\r\nk=\"v\"\r\n");
    EXPECT_EQ(ScriptIni->FindSection("SYSTEM_COMMAND"), nullptr);
    // An unknown command is also swallowed with a true result, so it never ends up as a section in
    // the player's file.
    EXPECT_TRUE(ScriptIni->WriteString("SYSTEM_COMMAND", "OTHER", "NOW"));
    EXPECT_EQ(ScriptIni->FindSection("SYSTEM_COMMAND"), nullptr);
}

// Values typed by players must not break the file: what is stored reads back the same.
TEST_F(IniTest, QuotesAndLineBreaksNeverCorruptTheFile) {
    struct Case {
        const char* value;
        bool stored;
    };
    // A value with one kind of quote can be wrapped in the other. With both kinds it can only go
    // out unquoted, and that fails if it begins with a quote, since "Ann" would be read as the
    // whole value, or if it holds a comment mark, where the reader would cut it. Line breaks are
    // refused in any case.
    const Case cases[] = {
        {"O'Neil", true},          {"say \"hi\"", true}, {"a\"b'c", true},  // plain: no comment marks
        {"\"Ann\" O'Neil", false}, {"two\nlines", false}, {"cr\rhere", false},
        {"x#'\"", false},          {"", true},           {"  padded", true},
        // The reader drops blanks at the end of a value, quoted or not: refused.
        {"Bob ", false},           {"x\t", false},      {" both ", false},
        {"\tlead", true},          {"in side", true},
    };
    for (const Case& c : cases) {
        IniFile ini;
        ini.InitEmpty();
        EXPECT_EQ(ini.WriteString("Player", "Name", c.value), c.stored) << c.value;
        // A second key after the tested one shows whether a bad value has damaged the lines that
        // follow it.
        ini.WriteString("Player", "After", "ok");
        IniFile back;
        back.OpenFromString(Serialised(ini).c_str());
        EXPECT_EQ(Value(back, "Player", "Name"), c.stored ? c.value : "<missing>") << c.value;
        EXPECT_EQ(Value(back, "Player", "After"), "ok") << c.value;
    }
    struct NameCase {
        const char* section;
        const char* key;
        bool stored;
    };
    // Each refused name would be read back as something else: "S]" ends its section early, "a=b"
    // splits at the first "=", outer blanks are trimmed, "[k" starts a section and ";k" is a
    // comment. Blanks inside a name and empty names survive the round trip.
    const NameCase names[] = {
        {"S]", "k", false}, {"S", "a=b", false}, {"S", " k", false}, {"S", "k ", false},
        {"S", "[k", false}, {"S", ";k", false},  {"S", "k k", true},  {"", "", true},
    };
    for (const NameCase& n : names) {
        IniFile ini;
        EXPECT_EQ(ini.WriteString(n.section, n.key, "v"), n.stored) << n.section << "/" << n.key;
        if (!n.stored) continue;
        IniFile back;
        back.OpenFromString(Serialised(ini).c_str());
        EXPECT_EQ(Value(back, n.section, n.key), "v") << n.section << "/" << n.key;
    }
    IniFile ini;
    EXPECT_FALSE(ini.WriteString(nullptr, "k", "v"));
    EXPECT_FALSE(ini.WriteString("S", nullptr, "v"));
    // A null value is stored as an empty text, whereas a null section or key is refused.
    EXPECT_TRUE(ini.WriteString("S", "k", nullptr));
    EXPECT_EQ(Value(ini, "S", "k"), "");
}

TEST_F(IniTest, FailedWriteIsReportedAndStaysChanged) {
    // The path climbs out of the save area, so the write is refused.
    IniFile ini("../outside/refused.ini", false);
    ini.Parse();
    ini.WriteString("S", "k", "v");
    // Cleared so that the search below sees only what serialising reports.
    trace.text.clear();
    MemoryManager_Free(ini.Serialise());
    EXPECT_NE(trace.text.find("Error! unable to write ini file '../outside/refused.ini'"), std::string::npos);
    // The ini still counts as changed after the failure, so its data is not taken for saved.
    EXPECT_EQ(ini.m_Changed, 1);
    EXPECT_EQ(ini.m_WriteFailed, 1);
    EXPECT_FALSE(Exists(outside + "/refused.ini"));
}

TEST_F(IniTest, DeletingAndScriptErrors) {
    IniFile ini;
    ini.OpenFromString("[A]\nx=1\ny=2\n[B]\nz=3\n");
    EXPECT_EQ(ini.m_Changed, 0);
    EXPECT_FALSE(ini.DeleteKey("A", "none"));
    // Deleting a key that isn't there must not mark the ini as changed, as that would cause a
    // needless write.
    EXPECT_EQ(ini.m_Changed, 0);
    EXPECT_TRUE(ini.DeleteKey("A", "x"));
    EXPECT_TRUE(ini.DeleteSection("B"));
    EXPECT_FALSE(ini.DeleteSection("B"));
    EXPECT_EQ(Serialised(ini), "[A]\r\ny=\"2\"\r\n");

    EXPECT_EQ(Text(F_IniClose), "");  // nothing open: empty, no error
    EXPECT_FALSE(errors.Reported());
    Invoke(F_IniReadString, {Str("A"), Str("k"), Str("d")});
    EXPECT_TRUE(errors.Says("Trying to read from undefined INI file"));
    // The capture is reset between calls so that each check sees the error of its own call and not
    // the one before.
    errors.Reset();
    // The error is reported, yet the script still gets its default back.
    EXPECT_EQ(Real(F_IniReadReal, {Str("A"), Str("k"), ScriptValue_Real(4)}), 4.0);
    EXPECT_TRUE(errors.Says("Trying to read from undefined INI file"));
    errors.Reset();
    Invoke(F_IniKeyDelete, {Str("A"), Str("k")});
    EXPECT_TRUE(errors.Says("Trying to change undefined INI file"));

    errors.Reset();
    Invoke(F_IniOpenFromString, {Str("[A]\nk=7 apples\n")});
    // A number given as the default of a string read comes back as text: a whole number without
    // decimals, 3 as "3", and others with two, 3.5 as "3.50".
    EXPECT_EQ(Text(F_IniReadString, {Str("A"), Str("none"), ScriptValue_Real(3.5)}), "3.50");
    EXPECT_EQ(Text(F_IniReadString, {Str("A"), Str("none"), ScriptValue_Real(3)}), "3");
    // The number at the start of "7 apples" is taken and the rest is ignored.
    EXPECT_EQ(Real(F_IniReadReal, {Str("A"), Str("k"), ScriptValue_Real(0)}), 7.0);
    EXPECT_EQ(Real(F_IniKeyExists, {Str("A"), Str("k")}), 1.0);
    EXPECT_EQ(Real(F_IniSectionExists, {Str("B")}), 0.0);
    Invoke(F_IniSectionDelete, {Str("A")});
    EXPECT_EQ(Real(F_IniSectionExists, {Str("A")}), 0.0);
    EXPECT_EQ(Text(F_IniClose), "");  // a nameless ini is never written
    EXPECT_FALSE(errors.Reported());
}
