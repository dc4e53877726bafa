// Binary files by id: file_bin_*.

#include <cstring>

#include "Files/Code/Code_Arguments.h"
#include "Files/Code/Code_Error.h"
#include "Files/Function/Function_File.h"
#include "Files/IO/BufferedFile.h"
#include "Files/IO/Linux/LoadSave.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"

namespace {

// One open binary file. The slot owns both the name and the file object, and CloseBinarySlot
// releases them together. An id is valid while inUse is not 0.
struct BinaryFileSlot {
    uint8_t inUse;
    char* name;    // the resolved path
    int32_t mode;  // file_bin_open's mode argument as given
    BufferedFile* file;
};

// Indexed by id. Slot 0 is not handed out, so at most 31 binary files are open at once.
BinaryFileSlot s_binaryFiles[kFileSlots];

// Finds the lowest free id, or -1 when all are taken. The slot is not marked as used here; the
// caller does that once its file is open, so a failed open leaves the slot free.
int32_t FreeBinarySlot() {
    for (int32_t id = 1; id < kFileSlots; ++id) {
        if (s_binaryFiles[id].inUse != 0) continue;
        MemoryManager_Free(s_binaryFiles[id].name);
        s_binaryFiles[id].name = nullptr;
        return id;
    }
    return -1;
}

// The slot of a valid id (1 to 31, in use), else null.
BinaryFileSlot* OpenSlot(const ScriptValue* args) {
    const int32_t id = Arg_GetInt32(args, 0);
    if (id < 1 || id >= kFileSlots || s_binaryFiles[id].inUse == 0) return nullptr;
    return &s_binaryFiles[id];
}

// Shared by the position, size, seek and byte built-ins. Rewrite and close call OpenSlot directly
// because they report messages of their own.
BinaryFileSlot* OpenSlotOrReport(const ScriptValue* args) {
    BinaryFileSlot* slot = OpenSlot(args);
    if (slot == nullptr) Error_Report("File is not opened.", false);
    return slot;
}

// Closing writes the file back where needed. The pointers are cleared so that a later use of the
// slot cannot reach released memory.
void CloseBinarySlot(BinaryFileSlot* slot) {
    BufferedFile_Close(slot->file);
    slot->file = nullptr;
    MemoryManager_Free(slot->name);
    slot->name = nullptr;
    slot->inUse = 0;
}

}  // namespace

// Drops the pointers without closing or freeing anything, so it must run while no file is open;
// otherwise unwritten data and memory would be lost.
void BinaryFiles_Reset() {
    for (BinaryFileSlot& slot : s_binaryFiles) {
        slot.inUse = 0;
        slot.name = nullptr;
        slot.mode = 0;
        slot.file = nullptr;
    }
}

BufferedFile* BinaryFiles_Get(int32_t id) {
    if (id < 1 || id >= kFileSlots || s_binaryFiles[id].inUse == 0) return nullptr;
    return s_binaryFiles[id].file;
}

void BinaryFiles_CloseAll() {
    for (BinaryFileSlot& slot : s_binaryFiles)
        if (slot.file != nullptr || slot.inUse != 0) CloseBinarySlot(&slot);
}

void F_FileBinOpen(ScriptValue* result, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    // Set first so that each early return below gives the script -1.
    ScriptValue_SetReal(result, -1.0);
    const char* name = Arg_GetString(args, 0);
    const int32_t mode = Arg_GetInt32(args, 1);
    const int32_t id = FreeBinarySlot();
    if (id < 0) {
        Error_Report("Cannot open another file (maximum exceeded).", false);
        return;
    }
    char path[kLoadSavePathCapacity];
    LoadSave_ResolveEitherPath(path, sizeof path, name);
    // Mode 0 reads, 1 writes, and any other number opens with rw.
    const char* letters = mode == 0 ? "rb" : (mode == 1 ? "wb" : "rw");
    BufferedFile* file = nullptr;
    // A refused name has no path and opens nothing; one opened for writing must
    // be writable at its close (tested now, where the script tests the id).
    if (path[0] != '\0' && (mode == 0 || LoadSave_CanWriteFile(path))) file = BufferedFile_Open(path, letters);
    // Covers a refused name, a path that cannot be written and a failed open. These go to the
    // console, whereas a full table is an error report.
    if (file == nullptr) {
        TraceConsole->Output("Error opening binary file %s\n", name != nullptr ? name : "");
        return;
    }
    BinaryFileSlot& slot = s_binaryFiles[id];
    // path is a local array, so the slot keeps its own copy; F_FileBinRewrite needs it to open the
    // file again.
    slot.name = MEM_STRDUP(path);
    slot.mode = mode;
    slot.file = file;
    // Marked last, when the other fields are filled in.
    slot.inUse = 1;
    ScriptValue_SetReal(result, id);
}

void F_FileBinRewrite(ScriptValue*, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    BinaryFileSlot* slot = OpenSlot(args);
    if (slot == nullptr) {
        Error_Report("Trying to rewrite unopened file.", false);
        return;
    }
    // The old object is closed before the path is opened again, because closing may write its
    // contents back and would otherwise do so after the new open.
    BufferedFile_Close(slot->file);
    slot->file = BufferedFile_Open(slot->name, "wb+");
    // From now on bytes can be written, even if the file was opened with mode 0, and
    // file_bin_read_byte is refused.
    slot->mode = 1;
}

void F_FileBinClose(ScriptValue*, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    BinaryFileSlot* slot = OpenSlot(args);
    if (slot == nullptr) {
        Error_Report("Trying to close unopened file.", false);
        return;
    }
    CloseBinarySlot(slot);
}

void F_FileBinPosition(ScriptValue* result, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    BinaryFileSlot* slot = OpenSlotOrReport(args);
    if (slot != nullptr) ScriptValue_SetReal(result, BufferedFile_Tell(slot->file));
}

void F_FileBinSize(ScriptValue* result, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    BinaryFileSlot* slot = OpenSlotOrReport(args);
    if (slot == nullptr) return;
    const int32_t position = BufferedFile_Tell(slot->file);
    // Seeking to the end yields the size, and the next line restores the position. At position 4
    // of a 10-byte file this reports 10 and returns to 4.
    ScriptValue_SetReal(result, BufferedFile_Seek(slot->file, 0, 2));
    BufferedFile_Seek(slot->file, position, 0);
}

void F_FileBinSeek(ScriptValue*, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    BinaryFileSlot* slot = OpenSlotOrReport(args);
    // The position counts from the start of the file, not from the current place.
    if (slot != nullptr) BufferedFile_Seek(slot->file, Arg_GetInt32(args, 1), 0);
}

void F_FileBinReadByte(ScriptValue* result, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    ScriptValue_SetReal(result, 0.0);
    BinaryFileSlot* slot = OpenSlotOrReport(args);
    if (slot == nullptr) return;
    uint8_t byte = 0;
    // The mode is tested first, so a file open for writing alone is not touched. Reading at the
    // end of the file gives a count other than 1 and takes the same error, with 0 left as the
    // result.
    if ((slot->mode != 0 && slot->mode != 2) || BufferedFile_Read(slot->file, &byte, 1, 1) != 1) {
        Error_Report("Error reading byte.", false);
        return;
    }
    ScriptValue_SetReal(result, byte);
}

void F_FileBinWriteByte(ScriptValue*, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    BinaryFileSlot* slot = OpenSlotOrReport(args);
    // A mode that does not allow writing is ignored without a report, unlike in the read built-in.
    if (slot == nullptr || (slot->mode != 1 && slot->mode != 2)) return;
    // Keeps the low 8 bits, so 256 is written as 0, 300 as 44 and -1 as 255.
    const auto byte = static_cast<uint8_t>(Arg_GetInt64(args, 1) & 0xFF);
    BufferedFile_Write(slot->file, &byte, 1, 1);
}
