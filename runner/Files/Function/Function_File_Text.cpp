// Text files by id (file_text_*) and the older single file (file_*, slot 0).

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "Files/Code/Code_Arguments.h"
#include "Files/Code/Code_Error.h"
#include "Files/Function/Function_File.h"
#include "Files/IO/BufferedFile.h"
#include "Files/IO/Linux/LoadSave.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"

namespace {

// Lets scripts open, read, write and close text files, with the state kept in one table of slots.
// The id functions take a free slot, resolve the name to a path, attach a BufferedFile and hand
// the slot's index to the script, and later calls find the slot again by that index and the mode
// it was opened in. The older functions share slot 0, use a stdio stream instead and translate
// line ends themselves. A read or write in the wrong mode reports an error and does nothing else.
// Slots stay taken until they are closed, so a script that keeps opening runs out of ids.
enum TextFileState : int32_t { kTextClosed = 0, kTextReading = 1, kTextWriting = 2 };

// One entry of the table. The state decides whether the slot is in use; file and stream belong to
// the slot and are released by CloseTextSlot.
struct TextFileSlot {
    int32_t state;
    char* name;          // private copy
    BufferedFile* file;  // ids 1 to 31
    FILE* stream;        // slot 0
};

// Index 0 is reserved for the older single file, which is why the searches and range checks for
// ids start at 1.
TextFileSlot s_textFiles[kFileSlots];

// Characters kept from one line of the older file. F_FileReadString still consumes what lies
// beyond the limit, so the next read does not start in the middle of the line.
constexpr size_t kOldLineLimit = 1024;

// Returns the lowest closed id, so ids are reused: after closing id 1 while 2 is open, the next
// open gets 1 again. The slot is not reserved here. It stays closed until Open sets its state, so
// a caller that fails in between has nothing to undo.
int32_t FreeTextSlot() {
    for (int32_t id = 1; id < kFileSlots; ++id) {
        if (s_textFiles[id].state != kTextClosed) continue;
        // Open overwrites the name pointer, so a name left in a closed slot has to be freed first.
        MemoryManager_Free(s_textFiles[id].name);
        s_textFiles[id].name = nullptr;
        return id;
    }
    return -1;
}

// A free slot, or -1 after reporting that there is none.
int32_t TakeSlot() {
    const int32_t id = FreeTextSlot();
    if (id < 0) Error_Report("Cannot open another file (maximum exceeded).", false);
    return id;
}

// Looks up the id in argument 0 and accepts it only in the wanted state. A file open for writing
// is therefore as unavailable to a reader as a closed one, and id 0 is refused because that slot
// belongs to the older functions.
TextFileSlot* SlotIn(const ScriptValue* args, int32_t state) {
    const int32_t id = Arg_GetInt32(args, 0);
    if (id < 1 || id >= kFileSlots || s_textFiles[id].state != state) return nullptr;
    return &s_textFiles[id];
}

// Null means the error is already reported; callers just return and leave their result as it was.
TextFileSlot* ReadingSlot(const ScriptValue* args) {
    TextFileSlot* slot = SlotIn(args, kTextReading);
    if (slot == nullptr) Error_Report("File is not opened for reading.", false);
    return slot;
}

TextFileSlot* WritingSlot(const ScriptValue* args) {
    TextFileSlot* slot = SlotIn(args, kTextWriting);
    if (slot == nullptr) Error_Report("File not opened for writing.", false);
    return slot;
}

// Last step of each successful open by id. It expects an id from TakeSlot, and it replaces the -1
// the caller put in the result, so it must run only after the checks have passed.
void Open(int32_t id, const char* name, BufferedFile* file, int32_t state, ScriptValue* result) {
    TextFileSlot& slot = s_textFiles[id];
    slot.name = MEM_STRDUP(name);
    slot.file = file;
    slot.state = state;
    ScriptValue_SetReal(result, id);
}

// Serves both kinds of slot. Pointers are cleared as they are released, so that a second close or
// TextFiles_CloseAll cannot release them again.
void CloseTextSlot(TextFileSlot* slot) {
    MemoryManager_Free(slot->name);
    slot->name = nullptr;
    BufferedFile_Close(slot->file);
    slot->file = nullptr;
    // Slots used by id have no stream, and fclose must not be given null.
    if (slot->stream != nullptr) fclose(slot->stream);
    slot->stream = nullptr;
    slot->state = kTextClosed;
}

// A file opened for writing is written at its close: one that could never be
// written (its folder cannot be made, its name is a folder's, the file system
// refuses) fails at its open instead, where the script tests the id.
bool Writable(const char* path) {
    if (LoadSave_CanWriteFile(path)) return true;
    TraceConsole->Output("ERROR!!! :: Failed to open file: %s\n", path);
    return false;
}

// The bytes in the file buffer have no terminator of their own, so they go through a string first.
// The result ends at the first zero byte, because it is handed on as a C string.
void SetBytes(ScriptValue* result, const uint8_t* bytes, size_t length) {
    std::string text(reinterpret_cast<const char*>(bytes), length);
    ScriptValue_SetString(result, text.c_str());
}

// --- the older single file --------------------------------------------------------

TextFileSlot& OldSlot() { return s_textFiles[0]; }

void CloseOld() {
    // Does nothing when no old file is open, so the open functions can call it without checking
    // first.
    if (OldSlot().state != kTextClosed || OldSlot().stream != nullptr) CloseTextSlot(&OldSlot());
}

// Opens the old file's stream on a resolved path.
FILE* OpenStream(const char* path, int flags, const char* mode, bool createFolders) {
    // The descriptor is opened by the load/save layer and then wrapped, so the flags and the stdio
    // mode must agree: O_RDONLY goes with "r", O_RDWR with "w+" or "a+".
    const int fd = LoadSave_OpenResolved(path, flags, createFolders);
    if (fd < 0) return nullptr;
    FILE* stream = fdopen(fd, mode);
    // On success the stream owns the descriptor and fclose closes it; when fdopen fails, it is
    // still ours to close.
    if (stream == nullptr) close(fd);
    return stream;
}

// Writes the text as a text-mode stream does: every LF as CR LF.
void WriteOld(const char* text) {
    for (const char* c = text; *c != '\0'; ++c) {
        if (*c == '\n') fputc('\r', OldSlot().stream);
        fputc(*c, OldSlot().stream);
    }
}

// Reads one character as a text-mode stream does: CR LF as LF. EOF at the end.
int ReadOldChar() {
    const int c = fgetc(OldSlot().stream);
    if (c != '\r') return c;
    const int next = fgetc(OldSlot().stream);
    if (next == '\n') return '\n';
    // A CR that is not followed by LF is returned as it is. The character after it goes back to
    // the stream, or the next read would miss it.
    if (next != EOF) ungetc(next, OldSlot().stream);
    return c;
}

bool OldReadable() {
    if (OldSlot().state == kTextReading && OldSlot().stream != nullptr) return true;
    Error_Report("File not opened for reading.", false);
    return false;
}

bool OldWritable() {
    if (OldSlot().state == kTextWriting && OldSlot().stream != nullptr) return true;
    Error_Report("File not opened for writing.", false);
    return false;
}

}  // namespace

// Drops the pointers without freeing or closing anything, so files that are still open must go
// through TextFiles_CloseAll first.
void TextFiles_Reset() {
    for (TextFileSlot& slot : s_textFiles) {
        slot.state = kTextClosed;
        slot.name = nullptr;
        slot.file = nullptr;
        slot.stream = nullptr;
    }
}

// Gives other code the buffer behind an open id, whether reading or writing. The slot keeps
// ownership, so the pointer is good only until that id is closed.
BufferedFile* TextFiles_Get(int32_t id) {
    if (id < 1 || id >= kFileSlots || s_textFiles[id].state == kTextClosed) return nullptr;
    return s_textFiles[id].file;
}

// Includes slot 0. Checking the pointers as well as the state also catches a slot that is marked
// closed but still holds a file or stream.
void TextFiles_CloseAll() {
    for (TextFileSlot& slot : s_textFiles)
        if (slot.state != kTextClosed || slot.file != nullptr || slot.stream != nullptr) CloseTextSlot(&slot);
}

// --- text files by id ------------------------------------------------------------------

void F_FileTextOpenFromString(ScriptValue* result, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    // The failure value is set first, so each early return below leaves -1 for the script to test.
    ScriptValue_SetReal(result, -1.0);
    const int32_t id = TakeSlot();
    if (id < 0) return;
    if (args[0].Kind() != VALUE_STRING) {
        TraceConsole->Output("ERROR!!! :: wrong type for filename\n");
        return;
    }
    const char* text = ScriptValue_GetText(&args[0]);
    if (text == nullptr) text = "";
    // The text length comes from strlen, so the file ends at the first zero byte. The fixed name
    // only fills the slot; no file on disk is involved.
    Open(id, "FileFromString", BufferedFile_FromMemory(text, strlen(text)), kTextReading, result);
}

void F_FileTextOpenRead(ScriptValue* result, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    ScriptValue_SetReal(result, -1.0);
    const char* name = Arg_GetString(args, 0);
    const int32_t id = TakeSlot();
    if (id < 0) return;
    char path[kLoadSavePathCapacity] = "";
    // A file in the save area hides one of the same name in the bundle.
    if (LoadSave_SaveFileExists(name)) LoadSave_ResolveSavePath(path, sizeof path, name);
    else if (LoadSave_BundleFileExists(name)) LoadSave_ResolveBundlePath(path, sizeof path, name);
    // The path is still empty when neither place has the file or when resolving left it empty.
    if (path[0] == '\0') {
        TraceConsole->Output("ERROR!!! :: Failed to open file: %s\n", name != nullptr ? name : "");
        return;
    }
    BufferedFile* file = BufferedFile_Open(path, "rt");
    if (file == nullptr) {
        TraceConsole->Output("ERROR!!! :: Failed to open file: %s\n", path);
        return;
    }
    Open(id, path, file, kTextReading, result);
}

void F_FileTextOpenWrite(ScriptValue* result, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    ScriptValue_SetReal(result, -1.0);
    const char* name = Arg_GetString(args, 0);
    const int32_t id = TakeSlot();
    if (id < 0) return;
    char path[kLoadSavePathCapacity];
    if (!LoadSave_ResolveSavePath(path, sizeof path, name)) return;  // refused: no file that could never be written
    if (!Writable(path)) return;
    Open(id, path, BufferedFile_Open(path, "w"), kTextWriting, result);
}

void F_FileTextOpenAppend(ScriptValue* result, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    ScriptValue_SetReal(result, -1.0);
    const char* name = Arg_GetString(args, 0);
    const int32_t id = TakeSlot();
    if (id < 0) return;
    char path[kLoadSavePathCapacity];
    if (!LoadSave_ResolveSavePath(path, sizeof path, name)) return;
    // Appending to a file that exists only in the bundle first copies it to the save area, so the
    // new text follows the shipped text. The copy has to be made before the file is opened below,
    // because the open reads what is already there.
    if (!LoadSave_SaveFileExists(name) && LoadSave_BundleFileExists(name)) {
        size_t size = 0;
        uint8_t* bytes = LoadSave_ReadBundleFile(name, &size);
        if (bytes != nullptr) LoadSave_WriteFile(path, bytes, size);
        MemoryManager_Free(bytes);
    }
    if (!Writable(path)) return;
    BufferedFile* file = BufferedFile_Open(path, "a+");
    if (file == nullptr) {  // there, but too large to read: not written over
        TraceConsole->Output("ERROR!!! :: Failed to open file: %s\n", path);
        return;
    }
    Open(id, path, file, kTextWriting, result);
}

void F_FileTextClose(ScriptValue*, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    const int32_t id = Arg_GetInt32(args, 0);
    // An id outside the range is an error, while an id in range that is already closed is ignored,
    // so closing twice is harmless.
    if (id < 1 || id >= kFileSlots) {
        Error_Report("Trying to close text file that has not been opened.", false);
        return;
    }
    if (s_textFiles[id].state != kTextClosed) CloseTextSlot(&s_textFiles[id]);
}

void F_FileTextEof(ScriptValue* result, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    TextFileSlot* slot = ReadingSlot(args);
    if (slot != nullptr) ScriptValue_SetReal(result, BufferedFile_Eof(slot->file) ? 1.0 : 0.0);
}

void F_FileTextEoln(ScriptValue* result, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    TextFileSlot* slot = ReadingSlot(args);
    if (slot != nullptr) ScriptValue_SetReal(result, BufferedFile_Eoln(slot->file) ? 1.0 : 0.0);
}

void F_FileTextReadString(ScriptValue* result, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    TextFileSlot* slot = ReadingSlot(args);
    if (slot == nullptr) return;
    BufferedFile* file = slot->file;
    std::string text;
    // Stops in front of the line end and does not consume it. With "12\r\nab" the first call gives
    // "12" and further calls give an empty string until F_FileTextReadln moves to the next line.
    while (file->position >= 0 && file->position < file->size) {
        const uint8_t c = file->data[file->position];
        if (c == '\r' || c == '\n') break;
        // Bytes with the value 255 are left out of the text but still passed over.
        if (c != 255) text += static_cast<char>(c);
        ++file->position;
    }
    ScriptValue_SetString(result, text.c_str());
}

void F_FileTextReadReal(ScriptValue* result, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    TextFileSlot* slot = ReadingSlot(args);
    if (slot == nullptr) return;
    // Stays 0 unless the read below stores a number.
    double value = 0.0;
    BufferedFile_ReadReal(slot->file, &value);
    ScriptValue_SetReal(result, value);
}

void F_FileTextReadln(ScriptValue* result, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    TextFileSlot* slot = ReadingSlot(args);
    if (slot == nullptr) return;
    BufferedFile* file = slot->file;
    // Returns the rest of the current line with its LF and moves past it. With "ab\ncd" and
    // position 1, the LF is at index 2, so end is 3, the result is "b\n" and the next read starts
    // at "c". A last line without LF runs to the end of the file.
    const int32_t start = file->position;
    if (start < 0 || start >= file->size) {
        ScriptValue_SetString(result, "");
        return;
    }
    const void* lineEnd = memchr(file->data + start, '\n', static_cast<size_t>(file->size - start));
    const int32_t end =
        lineEnd != nullptr ? static_cast<int32_t>(static_cast<const uint8_t*>(lineEnd) - file->data) + 1 : file->size;
    SetBytes(result, file->data + start, static_cast<size_t>(end - start));
    file->position = end;
}

void F_FileTextWriteString(ScriptValue*, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    TextFileSlot* slot = WritingSlot(args);
    if (slot == nullptr) return;
    const char* text = Arg_GetString(args, 1);
    if (text != nullptr) BufferedFile_WriteText(slot->file, text);
}

void F_FileTextWriteReal(ScriptValue*, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    TextFileSlot* slot = WritingSlot(args);
    if (slot == nullptr) return;
    char text[64];
    // %g keeps six significant digits, so 3.14159265 becomes "3.14159 ". The trailing space keeps
    // numbers written one after another apart.
    snprintf(text, sizeof text, "%g ", Arg_GetReal(args, 1));
    BufferedFile_WriteText(slot->file, text);
}

void F_FileTextWriteln(ScriptValue*, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    TextFileSlot* slot = WritingSlot(args);
    if (slot != nullptr) BufferedFile_WriteText(slot->file, "\n");
}

// --- the older single file ----------------------------------------------------------

// The old built-ins go through the save area like every other file: reads
// look in the save area, then the bundle; writes land in the save area.
void F_FileOpenRead(ScriptValue*, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    const char* name = Arg_GetString(args, 0);
    // The previous old file is closed even if the new one then fails to open. These functions
    // return no id, so a failed open shows up as an error at the next read.
    CloseOld();
    char path[kLoadSavePathCapacity] = "";
    if (LoadSave_SaveFileExists(name)) LoadSave_ResolveSavePath(path, sizeof path, name);
    else if (LoadSave_BundleFileExists(name)) LoadSave_ResolveBundlePath(path, sizeof path, name);
    if (path[0] == '\0') return;
    FILE* stream = OpenStream(path, O_RDONLY, "r", false);
    if (stream == nullptr) return;
    OldSlot().name = MEM_STRDUP(name);
    OldSlot().stream = stream;
    OldSlot().state = kTextReading;
}

namespace {

// Shared body of the write and append opens. A missing name is reported with the caller's message,
// whereas a refused path or failed open just leaves slot 0 closed.
void OpenOldForWriting(ScriptValue* args, int flags, const char* mode, const char* missingNameError) {
    const char* name = Arg_GetString(args, 0);
    CloseOld();
    if (name == nullptr) {
        Error_Report(missingNameError, false);
        return;
    }
    char path[kLoadSavePathCapacity];
    if (!LoadSave_ResolveSavePath(path, sizeof path, name)) return;
    FILE* stream = OpenStream(path, flags, mode, true);
    if (stream == nullptr) return;
    OldSlot().name = MEM_STRDUP(name);
    OldSlot().stream = stream;
    OldSlot().state = kTextWriting;
}

}  // namespace

void F_FileOpenWrite(ScriptValue*, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    // O_TRUNC is what empties the file: fdopen does not truncate, even with "w+".
    OpenOldForWriting(args, O_RDWR | O_CREAT | O_TRUNC, "w+", "Error opening file for writing.");
}

void F_FileOpenAppend(ScriptValue*, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    // O_APPEND sends each write to the end of the file, and existing content is kept.
    OpenOldForWriting(args, O_RDWR | O_CREAT | O_APPEND, "a+", "Error opening file for appending.");
}

void F_FileClose(ScriptValue*, CInstance*, CInstance*, int32_t, ScriptValue*) { CloseOld(); }

void F_FileEof(ScriptValue* result, CInstance*, CInstance*, int32_t, ScriptValue*) {
    if (OldSlot().state != kTextReading || OldSlot().stream == nullptr) {
        Error_Report("File is not opened for reading.", false);
        return;
    }
    // feof turns true only after a read has run into the end. Having read the last character is
    // not enough, so a loop on this test may make one more read that yields nothing.
    ScriptValue_SetReal(result, feof(OldSlot().stream) != 0 ? 1.0 : 0.0);
}

void F_FileReadString(ScriptValue* result, CInstance*, CInstance*, int32_t, ScriptValue*) {
    if (!OldReadable()) return;
    std::string text;
    // The line break that ends the text is consumed here, unlike in F_FileTextReadString, which
    // leaves it in place.
    for (int c = ReadOldChar(); c != EOF && c != '\r' && c != '\n'; c = ReadOldChar())
        if (text.size() < kOldLineLimit) text += static_cast<char>(c);
    ScriptValue_SetString(result, text.c_str());
}

void F_FileReadReal(ScriptValue* result, CInstance*, CInstance*, int32_t, ScriptValue*) {
    if (!OldReadable()) return;
    double value = 0.0;
    // %lf skips leading white space, line breaks included. Text that is not a number gives 0.
    if (fscanf(OldSlot().stream, "%lf", &value) != 1) value = 0.0;
    ScriptValue_SetReal(result, value);
}

void F_FileReadln(ScriptValue* result, CInstance*, CInstance*, int32_t, ScriptValue*) {
    if (!OldReadable()) return;
    std::string text;
    for (int c = ReadOldChar(); c != EOF && text.size() < kOldLineLimit; c = ReadOldChar()) {
        // The LF is added before the loop ends, so the returned line includes it. At the end of
        // the file the result is an empty string.
        text += static_cast<char>(c);
        if (c == '\n') break;
    }
    ScriptValue_SetString(result, text.c_str());
}

void F_FileWriteString(ScriptValue*, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    if (!OldWritable()) return;
    const char* text = Arg_GetString(args, 0);
    if (text != nullptr) WriteOld(text);
}

void F_FileWriteReal(ScriptValue*, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    if (!OldWritable()) return;
    // Fixed notation writes out the digits of huge values: the largest double takes 309 digits
    // before the point, plus sign, point and four decimals, which still fits.
    char text[400];
    // Pads to at least ten characters: 3.14159 becomes "3.1416" with four spaces in front.
    snprintf(text, sizeof text, "%10.4f", Arg_GetReal(args, 0));
    WriteOld(text);
}

void F_FileWriteln(ScriptValue*, CInstance*, CInstance*, int32_t, ScriptValue*) {
    if (OldWritable()) WriteOld("\n");
}
