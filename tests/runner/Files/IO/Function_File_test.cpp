/*
 * Exercises the script file built-ins by calling their handlers directly and checking the returned
 * ids, the bytes on disk and the messages. Arguments made by Str and Num go through Call, and the
 * result comes back as a number through Real, as text through Text, or is dropped by Invoke. The
 * fixture gives three folders: the bundle (game), which is read but must stay unchanged, the save
 * area (save), where writes land, and a folder scripts must not reach (outside). The open-file
 * tables are shared by the whole process, so each test starts with them reset and ends with
 * everything closed.
 */
#include "Files/Function/Function_File.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include "../Code/ErrorCapture.h"
#include "Files/Base/IniFile.h"
#include "Files/Buffer/Buffer_Standard.h"
#include "PeakMemory.h"
#include "Platform/MemoryManager.h"
#include "SaveAreaFixture.h"

namespace {

// Call frees its arguments, so a value made here is meant for one call and must not be kept or
// passed twice.
ScriptValue Str(const char* text) {
    ScriptValue value = ScriptValue_Undefined();
    ScriptValue_SetString(&value, text);
    return value;
}

ScriptValue Num(double d) { return ScriptValue_Real(d); }

// The list is copied into a vector because the elements of an initializer_list are const and the
// handler takes a pointer to plain values. The arguments are freed here after the handler returns;
// the result belongs to the caller, who has to free it.
ScriptValue Call(BuiltinFunctionHandler handler, std::initializer_list<ScriptValue> list = {}) {
    std::vector<ScriptValue> args(list);
    ScriptValue result = ScriptValue_Undefined();
    handler(&result, nullptr, nullptr, static_cast<int32_t>(args.size()), args.data());
    for (ScriptValue& arg : args) ScriptValue_Free(&arg);
    return result;
}

// Gives -999 when the handler returned something other than a real. That differs from the -1 of a
// failed open, so a test can tell "refused" from "no number at all".
double Real(BuiltinFunctionHandler handler, std::initializer_list<ScriptValue> args = {}) {
    ScriptValue result = Call(handler, args);
    const double value = result.Kind() == VALUE_REAL ? result.real : -999.0;
    ScriptValue_Free(&result);
    return value;
}

// The text is copied into the std::string before the result is freed, since the pointer belongs to
// the value. The marker text keeps a missing string distinct from an empty one.
std::string Text(BuiltinFunctionHandler handler, std::initializer_list<ScriptValue> args = {}) {
    ScriptValue result = Call(handler, args);
    std::string text = result.Kind() == VALUE_STRING && ScriptValue_GetText(&result) != nullptr
                           ? ScriptValue_GetText(&result)
                           : "<not a string>";
    ScriptValue_Free(&result);
    return text;
}

// For calls whose result does not matter. It is still freed, because a handler may have put a
// string in it.
void Invoke(BuiltinFunctionHandler handler, std::initializer_list<ScriptValue> args = {}) {
    ScriptValue result = Call(handler, args);
    ScriptValue_Free(&result);
}

}  // namespace

class FileBuiltinsTest : public SaveAreaTest {
protected:
    void SetUp() override {
        SaveAreaTest::SetUp();
        // With both tables emptied, the first open of either kind returns id 1, which several
        // tests rely on.
        BinaryFiles_Reset();
        TextFiles_Reset();
    }
    void TearDown() override {
        // Files left open for writing reach the disk here, so this has to come before the base
        // fixture's own teardown.
        File_CloseAllOnExit();
        SaveAreaTest::TearDown();
    }
    ErrorCapture errors;
};

TEST_F(FileBuiltinsTest, TextReadingLinesAndByteOrderMark) {
    // The literal is split after the mark because a hex escape takes every hex digit that follows:
    // written in one piece, the a, b and c would be read as part of \xBF.
    WriteText(game + "/t.txt", "\xEF\xBB\xBF" "abc\r\ndef");
    const double id = Real(F_FileTextOpenRead, {Str("t.txt")});
    ASSERT_EQ(id, 1.0);
    EXPECT_EQ(Text(F_FileTextReadString, {Num(id)}), "abc");
    // Reading a string stops in front of the line end and leaves it unread, so eoln is true here
    // and the next readln returns just the "\r\n".
    EXPECT_EQ(Real(F_FileTextEoln, {Num(id)}), 1.0);
    EXPECT_EQ(Text(F_FileTextReadln, {Num(id)}), "\r\n");
    EXPECT_EQ(Text(F_FileTextReadString, {Num(id)}), "def");
    EXPECT_EQ(Real(F_FileTextEof, {Num(id)}), 1.0);
    EXPECT_EQ(Text(F_FileTextReadln, {Num(id)}), "");
    Invoke(F_FileTextClose, {Num(id)});
    // The id died with the close, so the handler reports an error and gives no number, which Real
    // turns into -999.
    EXPECT_EQ(Real(F_FileTextEof, {Num(id)}), -999.0);
    EXPECT_TRUE(errors.Says("File is not opened for reading."));

    trace.text.clear();
    EXPECT_EQ(Real(F_FileTextOpenRead, {Str("missing.txt")}), -1.0);
    EXPECT_EQ(trace.text, "ERROR!!! :: Failed to open file: missing.txt\n");

    const double fromString = Real(F_FileTextOpenFromString, {Str("1.5 2\n\xFFx")});
    EXPECT_EQ(Real(F_FileTextReadReal, {Num(fromString)}), 1.5);
    EXPECT_EQ(Real(F_FileTextReadReal, {Num(fromString)}), 2.0);
    // Reading 2 stops right after the digit, so the line end is still there for readln to return.
    EXPECT_EQ(Text(F_FileTextReadln, {Num(fromString)}), "\n");
    EXPECT_EQ(Text(F_FileTextReadString, {Num(fromString)}), "x");  // byte 255 dropped
    trace.text.clear();
    EXPECT_EQ(Real(F_FileTextOpenFromString, {Num(3)}), -1.0);
    EXPECT_EQ(trace.text, "ERROR!!! :: wrong type for filename\n");
}

TEST_F(FileBuiltinsTest, TextWritingIsByteExact) {
    const double id = Real(F_FileTextOpenWrite, {Str("logs/out.txt")});
    ASSERT_GE(id, 1.0);
    // A lone \n is written as \r\n while an existing \r\n is kept as it is, so "a\nb\r\nc" becomes
    // "a\r\nb\r\nc". The real that follows the writeln ends in a space.
    Invoke(F_FileTextWriteString, {Num(id), Str("a\nb\r\nc")});
    Invoke(F_FileTextWriteln, {Num(id)});
    Invoke(F_FileTextWriteReal, {Num(id), Num(2.5)});
    EXPECT_FALSE(Exists(save + "/logs/out.txt"));  // nothing reaches the disk before close
    Invoke(F_FileTextClose, {Num(id)});
    EXPECT_EQ(ReadText(save + "/logs/out.txt"), "a\r\nb\r\nc\r\n2.5 ");

    // Appending to a file found only in the bundle starts from its bytes.
    WriteText(game + "/notes.txt", "old\r\n");
    const double append = Real(F_FileTextOpenAppend, {Str("notes.txt")});
    Invoke(F_FileTextWriteString, {Num(append), Str("new")});
    Invoke(F_FileTextClose, {Num(append)});
    EXPECT_EQ(ReadText(save + "/notes.txt"), "old\r\nnew");
    EXPECT_EQ(ReadText(game + "/notes.txt"), "old\r\n");

    // The id was closed above, so writing through it must raise an error and not touch the file.
    Invoke(F_FileTextWriteString, {Num(append), Str("x")});
    EXPECT_TRUE(errors.Says("File not opened for writing."));
    errors.Reset();
    Invoke(F_FileTextClose, {Num(40)});
    EXPECT_TRUE(errors.Says("Trying to close text file that has not been opened."));

    // A name outside the save area opens nothing.
    EXPECT_EQ(Real(F_FileTextOpenWrite, {Str("../outside/x.txt")}), -1.0);
}

// A file opened for writing is only written at its close; a name the file
// system cannot create must fail at the open, where scripts test the id, not
// go on as a valid id whose writing is lost at the close.
TEST_F(FileBuiltinsTest, OpeningForWritingANameThatCannotBeCreatedFails) {
    // This write also makes the save folder, which the mkdir on the next line needs as its parent.
    ASSERT_TRUE(LoadSave_WriteFile("blocker.txt", "b", 1));  // a file where a folder would have to be
    ASSERT_EQ(mkdir((save + "/folder.txt").c_str(), 0777), 0);
    struct Opener {
        const char* name;
        double (*open)(const std::string& fileName);
    };
    // For F_FileBinOpen the second argument is the mode: 0 reads, 1 writes, 2 reads and writes.
    // The lambdas capture nothing, which lets them convert to the plain function pointer in
    // Opener.
    const Opener openers[] = {
        {"text write", [](const std::string& n) { return Real(F_FileTextOpenWrite, {Str(n.c_str())}); }},
        {"text append", [](const std::string& n) { return Real(F_FileTextOpenAppend, {Str(n.c_str())}); }},
        {"binary write", [](const std::string& n) { return Real(F_FileBinOpen, {Str(n.c_str()), Num(1)}); }},
        {"binary read-write", [](const std::string& n) { return Real(F_FileBinOpen, {Str(n.c_str()), Num(2)}); }},
    };
    // Longer than the 255 bytes that common file systems allow for one name, though the whole path
    // is still short.
    const std::string longLeaf(300, 'n');
    for (const Opener& o : openers) {
        for (const std::string& name : {std::string("blocker.txt/inner.txt"), std::string("folder.txt"), longLeaf}) {
            trace.text.clear();
            EXPECT_EQ(o.open(name), -1.0) << o.name << " " << name.substr(0, 24);
            EXPECT_FALSE(trace.text.empty()) << o.name << " " << name.substr(0, 24);
        }
        // A good name must still open after the refusals. Nothing is written to it, so the check
        // below also shows that closing an untouched file creates it.
        const double id = o.open("fine/ok.txt");
        EXPECT_GE(id, 1.0) << o.name;
        // rfind with position 0 can match only at the start, so this is a prefix test. Text and
        // binary ids come from separate tables, and each needs its own close.
        if (std::string(o.name).rfind("text", 0) == 0) Invoke(F_FileTextClose, {Num(id)});
        else Invoke(F_FileBinClose, {Num(id)});
        EXPECT_TRUE(Exists(save + "/fine/ok.txt")) << o.name;
    }
    // blocker.txt, folder.txt and fine/: no temporary file was left behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(save), std::filesystem::directory_iterator()), 3);
}

TEST_F(FileBuiltinsTest, OpenFilesAreWrittenAtShutdown) {
    const double text = Real(F_FileTextOpenWrite, {Str("unclosed.txt")});
    Invoke(F_FileTextWriteString, {Num(text), Str("kept\n")});
    const double binary = Real(F_FileBinOpen, {Str("unclosed.bin"), Num(1)});
    Invoke(F_FileBinWriteByte, {Num(binary), Num(7)});
    Ini_Open("unclosed.ini");
    ScriptIni->WriteString("S", "k", "v");
    // Nothing was closed by the script, so all three files get their bytes from this one call.
    // TearDown calls it again, when nothing is left open.
    File_CloseAllOnExit();
    EXPECT_EQ(ReadText(save + "/unclosed.txt"), "kept\r\n");
    EXPECT_EQ(ReadText(save + "/unclosed.bin"), "\x07");
    EXPECT_EQ(ReadText(save + "/unclosed.ini"), "[S]\r\nk=\"v\"\r\n");
    EXPECT_EQ(ScriptIni, nullptr);
}

TEST_F(FileBuiltinsTest, SlotsRunOut) {
    // Ids run from 1 to 31, and the next open returns -1 with an error. The files stay open, so
    // the binary loop below starts while the text table is full and still gets id 1.
    for (int i = 1; i <= 31; ++i) ASSERT_EQ(Real(F_FileTextOpenFromString, {Str("x")}), i);
    EXPECT_EQ(Real(F_FileTextOpenFromString, {Str("x")}), -1.0);
    EXPECT_TRUE(errors.Says("Cannot open another file (maximum exceeded)."));
    // The binary part expects the same message, so the one recorded here must not be able to
    // satisfy that check.
    errors.Reset();
    WriteText(game + "/b.bin", "b");
    for (int i = 1; i <= 31; ++i) ASSERT_EQ(Real(F_FileBinOpen, {Str("b.bin"), Num(0)}), i);
    EXPECT_EQ(Real(F_FileBinOpen, {Str("b.bin"), Num(0)}), -1.0);
    EXPECT_TRUE(errors.Says("Cannot open another file (maximum exceeded)."));
    // A closed id is handed out again, lowest first.
    Invoke(F_FileBinClose, {Num(5)});
    EXPECT_EQ(Real(F_FileBinOpen, {Str("b.bin"), Num(0)}), 5.0);
}

TEST_F(FileBuiltinsTest, BinaryFiles) {
    WriteText(game + "/data.bin", "AB");
    const double reader = Real(F_FileBinOpen, {Str("data.bin"), Num(0)});
    EXPECT_EQ(Real(F_FileBinSize, {Num(reader)}), 2.0);
    EXPECT_EQ(Real(F_FileBinReadByte, {Num(reader)}), 'A');
    EXPECT_EQ(Real(F_FileBinPosition, {Num(reader)}), 1.0);
    // Position 2 is the size of "AB", one past its last byte: the seek is accepted, and the read
    // then gives 0 with an error.
    Invoke(F_FileBinSeek, {Num(reader), Num(2)});
    EXPECT_EQ(Real(F_FileBinReadByte, {Num(reader)}), 0.0);
    EXPECT_TRUE(errors.Says("Error reading byte."));
    Invoke(F_FileBinClose, {Num(reader)});

    // Read from the bundle, written back into the save area.
    const double both = Real(F_FileBinOpen, {Str("data.bin"), Num(2)});
    Invoke(F_FileBinSeek, {Num(both), Num(2)});
    // Only the low byte is kept: 300 - 256 = 44, the code of a comma. Written at position 2, it
    // extends "AB" to "AB,".
    Invoke(F_FileBinWriteByte, {Num(both), Num(300)});
    Invoke(F_FileBinClose, {Num(both)});
    EXPECT_EQ(ReadText(save + "/data.bin"), "AB,");
    EXPECT_EQ(ReadText(game + "/data.bin"), "AB");

    const double rewrite = Real(F_FileBinOpen, {Str("data.bin"), Num(2)});
    // The open now finds the save area's "AB,". Rewrite empties it first; without that, writing 65
    // over the first byte would leave "AB," as it was.
    Invoke(F_FileBinRewrite, {Num(rewrite)});
    Invoke(F_FileBinWriteByte, {Num(rewrite), Num(65)});
    Invoke(F_FileBinClose, {Num(rewrite)});
    EXPECT_EQ(ReadText(save + "/data.bin"), "A");

    errors.Reset();
    EXPECT_EQ(Real(F_FileBinPosition, {Num(9)}), -999.0);
    EXPECT_TRUE(errors.Says("File is not opened."));
    errors.Reset();
    Invoke(F_FileBinClose, {Num(9)});
    EXPECT_TRUE(errors.Says("Trying to close unopened file."));

    trace.text.clear();
    EXPECT_EQ(Real(F_FileBinOpen, {Str("nothing.bin"), Num(0)}), -1.0);
    EXPECT_NE(trace.text.find("Error opening binary file nothing.bin\n"), std::string::npos);
    EXPECT_EQ(Real(F_FileBinOpen, {Str("../outside/evil.bin"), Num(1)}), -1.0);
    EXPECT_FALSE(Exists(outside + "/evil.bin"));
}

// A file larger than a reader holds is refused at once, at flat memory, and
// never replaced by the little a script writes after an open that saw none of
// it. An ini file is read up to its own limit: exactly at it the file opens.
TEST_F(FileBuiltinsTest, ReadersRefuseAFileTooLargeToHoldAndNeverWriteOverIt) {
    ASSERT_TRUE(LoadSave_WriteFile("keep.txt", "k", 1));  // makes the save folder
    // The cast comes before the shift because 5 << 30 does not fit in a 32-bit int. The result is
    // 5 GiB, also above the range of an unsigned 32-bit size.
    const off_t huge = off_t{5} << 30;
    WriteSparseFile(save + "/huge.dat", huge);
    WriteSparseFile(save + "/over.dat", off_t{INT32_MAX} + 1);  // one past what a file object holds
    // The peak is reset so that memory used by earlier tests cannot hide growth in this one. The
    // difference is in KiB, so the limit checked below is 8 MiB.
    ResetPeakResident();
    const long before = PeakResidentKiB();
    for (const char* name : {"huge.dat", "over.dat"}) {
        trace.text.clear();
        EXPECT_EQ(Real(F_FileTextOpenRead, {Str(name)}), -1.0) << name;
        EXPECT_NE(trace.text.find("Error! file too large to read"), std::string::npos) << trace.text;
        EXPECT_NE(trace.text.find("ERROR!!! :: Failed to open file"), std::string::npos) << trace.text;
        for (double mode : {0.0, 2.0}) EXPECT_EQ(Real(F_FileBinOpen, {Str(name), Num(mode)}), -1.0) << name << mode;
        EXPECT_EQ(Real(F_FileTextOpenAppend, {Str(name)}), -1.0) << name;

        trace.text.clear();
        // Opening an ini returns no id a script could test, so the refusal shows in other ways:
        // reads give the default, and the close must drop the written key instead of replacing the
        // file.
        Invoke(F_IniOpen, {Str(name)});
        EXPECT_EQ(Text(F_IniReadString, {Str("s"), Str("k"), Str("none")}), "none");
        Invoke(F_IniWriteString, {Str("s"), Str("k"), Str("v")});
        // The caller has to free what Ini_Close returns.
        MemoryManager_Free(Ini_Close());
        EXPECT_NE(trace.text.find(std::string("Error! ini file '") + name + "' could not be read: it is not written over"),
                  std::string::npos)
            << trace.text;
    }
    EXPECT_LT(PeakResidentKiB() - before, 8 * 1024);
    EXPECT_EQ(std::filesystem::file_size(save + "/huge.dat"), static_cast<uintmax_t>(huge));
    EXPECT_EQ(std::filesystem::file_size(save + "/over.dat"), uintmax_t{INT32_MAX} + 1);

    // The ini's own limit, with a section before the zeros that pad the file to it.
    for (const uint64_t size : {kIniFileReadLimit, kIniFileReadLimit + 1}) {
        WriteText(save + "/big.ini", "[s]\r\nk=\"v\"\r\n");
        // truncate lengthens the 12 bytes of text to the wanted size with zeros. At the limit the
        // key is still read as "v"; one byte more and the default comes back.
        ASSERT_EQ(truncate((save + "/big.ini").c_str(), static_cast<off_t>(size)), 0);
        Invoke(F_IniOpen, {Str("big.ini")});
        EXPECT_EQ(Text(F_IniReadString, {Str("s"), Str("k"), Str("none")}), size == kIniFileReadLimit ? "v" : "none")
            << size;
        MemoryManager_Free(Ini_Close());
    }
}

TEST_F(FileBuiltinsTest, OlderSingleFileStaysInTheSaveArea) {
    // These calls take no id: they work on one current file, so each open has to be closed before
    // the next.
    Invoke(F_FileOpenWrite, {Str("old.txt")});
    Invoke(F_FileWriteString, {Str("x\ny")});
    Invoke(F_FileWriteln);
    Invoke(F_FileWriteReal, {Num(2.5)});
    Invoke(F_FileClose);
    // Here a real is padded to ten characters with four decimals, unlike the "2.5 " of the
    // id-based writer.
    EXPECT_EQ(ReadText(save + "/old.txt"), "x\r\ny\r\n    2.5000");

    Invoke(F_FileOpenRead, {Str("old.txt")});
    // This read also moves past the line end, unlike the id-based one, so the next readln starts
    // at y. That one returns its line with a plain \n although the file holds \r\n.
    EXPECT_EQ(Text(F_FileReadString), "x");
    EXPECT_EQ(Text(F_FileReadln), "y\n");
    EXPECT_EQ(Real(F_FileReadReal), 2.5);
    EXPECT_EQ(Text(F_FileReadString), "");
    EXPECT_EQ(Real(F_FileEof), 1.0);
    Invoke(F_FileClose);

    Invoke(F_FileOpenWrite, {Str("../outside/old.txt")});
    // The refused open left no current file, so the write raises an error instead of landing
    // anywhere.
    Invoke(F_FileWriteString, {Str("x")});
    EXPECT_TRUE(errors.Says("File not opened for writing."));
    EXPECT_FALSE(Exists(outside + "/old.txt"));
    // The file really exists, so the failed read below comes from its place and not from a missing
    // file.
    WriteText(outside + "/readme.txt", "secret");
    Invoke(F_FileOpenRead, {Str("../outside/readme.txt")});
    errors.Reset();
    EXPECT_EQ(Text(F_FileReadString), "<not a string>");
    EXPECT_TRUE(errors.Says("File not opened for reading."));
}

namespace {

// A name of `folders` folders of 200 bytes each, then f.txt.
std::string DeepName(int folders) {
    std::string name;
    // Each folder name stays below the usual 255-byte limit, so only the total length is tested.
    // Seven folders give 7 * 201 + 5 = 1412 bytes, eleven give 2216.
    for (int i = 0; i < folders; ++i) name += std::string(200, static_cast<char>('a' + i)) + "/";
    return name + "f.txt";
}

// Each file built-in that writes a named file, writing one through its own path.
struct Writer {
    const char* name;
    void (*write)(const std::string& fileName);
};

// The writers do not check their open. For the refused name they carry on with whatever it gave,
// so the test judges them by the disk and the trace alone.
const Writer kWriters[] = {
    {"text file",
     [](const std::string& n) {
         const double id = Real(F_FileTextOpenWrite, {Str(n.c_str())});
         Invoke(F_FileTextWriteString, {Num(id), Str("x")});
         Invoke(F_FileTextClose, {Num(id)});
     }},
    {"binary file",
     [](const std::string& n) {
         const double id = Real(F_FileBinOpen, {Str(n.c_str()), Num(1)});
         Invoke(F_FileBinWriteByte, {Num(id), Num('x')});
         Invoke(F_FileBinClose, {Num(id)});
     }},
    {"ini file",
     [](const std::string& n) {
         Ini_Open(n.c_str());
         Invoke(F_IniWriteString, {Str("s"), Str("k"), Str("x")});
         MemoryManager_Free(Ini_Close());
     }},
    {"buffer",
     [](const std::string& n) {
         Buffer_Standard buffer(1, eBuffer_Fixed, 1);
         buffer.Save(n.c_str(), 0, -1);
     }},
};

}  // namespace

// One limit on the length of a path, the same for every kind of file: a
// path well below it works everywhere, one above it is refused everywhere as
// too long (not as a place outside the save area).
TEST_F(FileBuiltinsTest, OnePathLengthLimitForEveryFileKind) {
    const std::string medium = DeepName(7);  // about 1450 bytes once in the save area
    const std::string tooLong = DeepName(11);
    // The 1 is the slash between folder and name. These asserts stop the test if a different
    // capacity or save path puts a name on the wrong side of the limit.
    ASSERT_LT(save.size() + 1 + medium.size(), kLoadSavePathCapacity);
    ASSERT_GT(save.size() + 1 + tooLong.size(), kLoadSavePathCapacity);
    for (const Writer& w : kWriters) {
        // The writers share one name, so a file left by the previous writer would make the next
        // one appear to succeed.
        Support_DeleteFolderTree(save.c_str());
        trace.text.clear();
        w.write(medium);
        EXPECT_TRUE(Exists(save + "/" + medium)) << w.name;
        EXPECT_EQ(trace.text.find("too long"), std::string::npos) << w.name;

        trace.text.clear();
        w.write(tooLong);
        EXPECT_FALSE(Exists(save + "/" + tooLong)) << w.name;
        EXPECT_NE(trace.text.find("Error! path too long"), std::string::npos) << w.name;
        EXPECT_EQ(trace.text.find("not allowing save"), std::string::npos) << w.name;
    }
}
