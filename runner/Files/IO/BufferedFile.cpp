/*
 * Keeps a whole file in one growing memory block and serves reads, writes and number parsing from
 * it. Opening or copying fills the block, the calls in between move a shared position through it,
 * and closing hands the used bytes to the save area if the file was opened for writing. Reads stop
 * at the size, while a write past the end extends it. Nothing reaches storage before the close, so
 * a handle that is never closed loses its changes.
 */
#include "Files/IO/BufferedFile.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "Files/IO/Linux/LoadSave.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"

namespace {

constexpr int32_t kMaxFileSize = 0x7FFFFFFF;

// Callers read capacity, data and position without setting them first, so the block has to come
// back zeroed.
BufferedFile* NewFile() { return static_cast<BufferedFile*>(MEM_ALLOC(sizeof(BufferedFile))); }

// Makes room for `needed` bytes (capacity doubles; the size is set by the caller).
bool Reserve(BufferedFile* file, int64_t needed) {
    // Sizes and positions are int32_t, so a file can't grow beyond 0x7FFFFFFF bytes; the caller
    // gets false and the buffer is untouched.
    if (needed > kMaxFileSize) return false;
    if (needed <= file->capacity) return true;
    // The doubling runs in 64 bits so that it can't overflow. From an empty file, 200 needed bytes
    // give 64, 128, then 256.
    int64_t capacity = file->capacity > 0 ? file->capacity : 64;
    while (capacity < needed) capacity *= 2;
    // Doubling 0x40000000 gives 0x80000000, one more than the limit, so the last step is cut back
    // to it.
    if (capacity > kMaxFileSize) capacity = kMaxFileSize;
    // The block may move here, so a pointer into data taken before a write must not be used after
    // it.
    file->data = static_cast<uint8_t*>(MEM_REALLOC(file->data, static_cast<size_t>(capacity)));
    file->capacity = static_cast<int32_t>(capacity);
    return true;
}

// A fixed ASCII set: the locale plays no part, and a byte above 127 that is negative as a char
// simply fails to match.
bool IsWhite(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

// Finds the extent of the number by hand and lets strtod convert just that part. "-.5" takes 3
// bytes, "5." takes 2, and "0x10" takes 1 because the scan stops at the x.
int32_t Text_ReadDecimal(const char* bytes, size_t length, double* outValue) {
    *outValue = 0.0;
    size_t i = 0;
    if (i < length && (bytes[i] == '+' || bytes[i] == '-')) ++i;
    size_t digits = 0;
    while (i < length && IsDigit(bytes[i])) ++i, ++digits;
    if (i < length && bytes[i] == '.') {
        ++i;
        while (i < length && IsDigit(bytes[i])) ++i, ++digits;
    }
    // A sign or point without a digit is no number: "-." consumes nothing.
    if (digits == 0) return 0;
    if (i < length && (bytes[i] == 'e' || bytes[i] == 'E')) {
        // The exponent is scanned with a second index and accepted only once a digit follows.
        // "12e+x" therefore consumes 2 bytes and leaves "e+x" unread.
        size_t j = i + 1;
        if (j < length && (bytes[j] == '+' || bytes[j] == '-')) ++j;
        if (j < length && IsDigit(bytes[j])) {
            while (j < length && IsDigit(bytes[j])) ++j;
            i = j;
        }
    }
    // The input need not end in a zero byte, which strtod requires, so the accepted part is copied
    // into a string first.
    const std::string number(bytes, i);
    *outValue = strtod(number.c_str(), nullptr);
    return static_cast<int32_t>(i);
}

BufferedFile* BufferedFile_FromMemory(const void* bytes, size_t size) {
    if (size > static_cast<size_t>(kMaxFileSize)) return nullptr;
    BufferedFile* file = NewFile();
    if (size > 0) {
        // The result can be ignored because the size was checked against the same limit above.
        Reserve(file, static_cast<int64_t>(size));
        memcpy(file->data, bytes, size);
    }
    file->size = static_cast<int32_t>(size);
    file->used = file->size;
    return file;
}

// The letters are searched for anywhere in the mode, so their order doesn't matter. "w" alone
// starts empty, while "rw" loads the old contents and writes over them from the start. A null mode
// acts as no letters and gives null.
BufferedFile* BufferedFile_Open(const char* path, const char* mode) {
    if (mode == nullptr) mode = "";
    const bool text = strchr(mode, 't') != nullptr;
    const bool append = strchr(mode, 'a') != nullptr;
    const bool read = strchr(mode, 'r') != nullptr || append;
    const bool write = strchr(mode, 'w') != nullptr || append || strchr(mode, '+') != nullptr;
    BufferedFile* file = nullptr;
    if (read && path != nullptr) {
        size_t size = 0;
        uint8_t* bytes = LoadSave_ReadBundleFile(path, &size, kMaxFileSize);
        // The bundle comes first, so a saved file of the same name is seen only when the bundle
        // read gives nothing.
        if (bytes == nullptr) bytes = LoadSave_ReadSaveFile(path, &size, kMaxFileSize);
        // A file that is there but could not be read (one too large to hold) opens as nothing: an
        // empty file in its place would be written over it at the close.
        if (bytes == nullptr && (LoadSave_BundleFileExists(path) || LoadSave_SaveFileExists(path))) return nullptr;
        if (bytes != nullptr) {
            // The read's own block becomes the file's memory: a file is held once, not twice.
            file = NewFile();
            file->data = bytes;
            // The block is exactly as large as the file, so the first write that extends it makes
            // Reserve reallocate.
            file->capacity = file->size = file->used = static_cast<int32_t>(size);
            if (file != nullptr && text && file->size > 2 && file->data[0] == 0xEF && file->data[1] == 0xBB &&
                file->data[2] == 0xBF)
                file->position = 3;
        }
    }
    if (write) {
        // Reached without a file when reading wasn't asked for or found nothing; both start empty.
        if (file == nullptr) file = NewFile();
        else if (append) file->position = file->size;
        // The path is kept just for files that may be written. Without one, Close discards the
        // contents.
        file->path = path != nullptr ? MEM_STRDUP(path) : nullptr;
        file->written = 1;
    }
    if (file != nullptr) file->text = text ? 1 : 0;
    return file;
}

bool BufferedFile_Close(BufferedFile* file) {
    if (file == nullptr) return true;
    bool ok = true;
    // A file opened for writing is written back even if no write was made. Changes to one opened
    // with "r" alone stay in memory and are dropped here.
    if (file->written != 0 && file->path != nullptr) {
        ok = LoadSave_WriteFile(file->path, file->data, static_cast<size_t>(file->used));
        if (!ok) TraceConsole->Output("Error! unable to write file '%s'\n", file->path);
    }
    MemoryManager_Free(file->path);
    MemoryManager_Free(file->data);
    MemoryManager_Free(file);
    return ok;
}

int32_t BufferedFile_Tell(const BufferedFile* file) { return file->position; }

// Moves the position without touching the data; it never goes below 0, but bases 0 and 1 may leave
// it past the end.
int32_t BufferedFile_Seek(BufferedFile* file, int32_t offset, int32_t base) {
    switch (base) {
        case 0:
            file->position = offset < 0 ? 0 : offset;
            break;
        case 1: {
            // Added in 64 bits, as position plus offset can exceed int32_t; the result is then
            // clamped to the valid range.
            const int64_t moved = static_cast<int64_t>(file->position) + offset;
            file->position = moved < 0 ? 0 : (moved > kMaxFileSize ? kMaxFileSize : static_cast<int32_t>(moved));
            break;
        }
        case 2: {
            // From the end, the offset counts backwards: with size 100, offset 10 gives 90, 150
            // gives 0, and a negative one gives 100.
            const int32_t back = offset < 0 ? 0 : offset;
            file->position = file->size - (back < file->size ? back : file->size);
            break;
        }
        default:
            break;
    }
    return file->position;
}

bool BufferedFile_Eof(const BufferedFile* file) { return file->position >= file->size; }

bool BufferedFile_Eoln(const BufferedFile* file) {
    // This test must come first: at or past the end there is no byte to look at.
    if (BufferedFile_Eof(file)) return true;
    const uint8_t c = file->data[file->position];
    return c == '\r' || c == '\n';
}

int32_t BufferedFile_ReadByte(BufferedFile* file) {
    int32_t value = 255;
    if (file->position >= 0 && file->position < file->size) value = file->data[file->position];
    // The position stops at the largest int32_t instead of overflowing.
    if (file->position < kMaxFileSize) ++file->position;
    return value;
}

int32_t BufferedFile_ReadReal(BufferedFile* file, double* outValue) {
    *outValue = 0.0;
    const int32_t start = file->position;
    while (file->position < file->size && IsWhite(static_cast<char>(file->data[file->position]))) ++file->position;
    if (file->position < file->size) {
        const auto* at = reinterpret_cast<const char*>(file->data + file->position);
        file->position += Text_ReadDecimal(at, static_cast<size_t>(file->size - file->position), outValue);
    }
    // Skipped white space counts as consumed even when no number follows: "  12" gives 4, and "
    // x" gives 2 with the value 0.
    return file->position > start ? file->position - start : 0;
}

int32_t BufferedFile_Read(BufferedFile* file, void* destination, int32_t size, int32_t count) {
    const int64_t wanted = static_cast<int64_t>(size) * count;
    if (wanted <= 0 || destination == nullptr || file->position < 0 || file->position >= file->size) return 0;
    const int64_t left = file->size - file->position;
    // A short read may end inside an item: 3 items of 4 bytes with 10 bytes left move 10.
    const int32_t moved = static_cast<int32_t>(wanted < left ? wanted : left);
    memcpy(destination, file->data + file->position, static_cast<size_t>(moved));
    file->position += moved;
    return moved;
}

int32_t BufferedFile_Write(BufferedFile* file, const void* source, int32_t size, int32_t count) {
    const int64_t bytes = static_cast<int64_t>(size) * count;
    if (bytes <= 0 || source == nullptr) return 0;
    if (file->position < 0) file->position = 0;
    const int64_t end = static_cast<int64_t>(file->position) + bytes;
    // On failure nothing has changed yet except a negative position set to 0.
    if (!Reserve(file, end)) return 0;
    // A seek past the end leaves a gap of unset bytes, which is zeroed. With size 10 and position
    // 14, a 2-byte write clears bytes 10 to 13 and makes the size 16.
    if (file->position > file->size) memset(file->data + file->size, 0, static_cast<size_t>(file->position - file->size));
    memcpy(file->data + file->position, source, static_cast<size_t>(bytes));
    file->position = static_cast<int32_t>(end);
    if (file->position > file->size) file->size = file->position;
    if (file->position > file->used) file->used = file->position;
    return static_cast<int32_t>(bytes);
}

// Copies the text in runs between bare line feeds: "a\nb" is written as "a", CR LF and "b", 4
// bytes. The conversion doesn't depend on the file's text flag.
int32_t BufferedFile_WriteText(BufferedFile* file, const char* text) {
    if (text == nullptr || text[0] == '\0') return 0;
    int32_t written = 0;
    const char* run = text;
    for (const char* c = text; *c != '\0'; ++c) {
        // A line feed that already follows a CR stays inside the current run, so it isn't given a
        // second CR.
        if (*c != '\n' || (c > text && c[-1] == '\r')) continue;
        written += BufferedFile_Write(file, run, 1, static_cast<int32_t>(c - run));
        written += BufferedFile_Write(file, "\r\n", 1, 2);
        run = c + 1;
    }
    // The rest after the last bare line feed; an empty run writes nothing and adds 0.
    written += BufferedFile_Write(file, run, 1, static_cast<int32_t>(strlen(run)));
    return written;
}
