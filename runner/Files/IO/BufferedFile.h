#pragma once
// A script's open file: the whole file held in memory, written back (through
// the save area) when it is closed.
//
// The bytes behave as a growing binary buffer with alignment 1: size is the
// file's length, position where the next read or write happens (it may lie
// past the end), used the high-water mark of bytes that hold data.

#include <cstddef>
#include <cstdint>

struct BufferedFile {
    uint8_t* data;      // memory-manager block of capacity bytes (null when empty)
    int32_t capacity;
    int32_t size;
    int32_t position;
    int32_t used;
    uint8_t text;       // opened with "t"
    uint8_t written;    // opened with a write letter: written back at close
    char* path;         // where it is written back, or null
};

// Opens a file by a resolved path. Mode letters, anywhere in the text: "t"
// text, "r" read, "w" write, "a" append (read and write, position at the end),
// "+" write. Reading takes the bytes from the bundle, else the save area; a
// text file skips a leading UTF-8 byte-order mark. Null when reading was
// asked, the file was found nowhere and writing was not asked; and when
// reading was asked of a file that is there but cannot be read whole (over
// 2 GiB), whatever the mode: an empty file in its place would replace it.
BufferedFile* BufferedFile_Open(const char* path, const char* mode);
// A read-only file over a copy of the bytes (no path, never written).
BufferedFile* BufferedFile_FromMemory(const void* bytes, size_t size);
// Writes back when needed, then frees everything. False when the write-back failed.
bool BufferedFile_Close(BufferedFile* file);

int32_t BufferedFile_Tell(const BufferedFile* file);
// base 0 start, 1 current position, 2 end; any other base leaves the position.
int32_t BufferedFile_Seek(BufferedFile* file, int32_t offset, int32_t base);
bool BufferedFile_Eof(const BufferedFile* file);
bool BufferedFile_Eoln(const BufferedFile* file);
// The byte at the position (advances); past the end 255, and the position still advances.
int32_t BufferedFile_ReadByte(BufferedFile* file);
// Skips white space, then converts the longest decimal number there. Bytes consumed.
int32_t BufferedFile_ReadReal(BufferedFile* file, double* outValue);
// size x count bytes at the position; results are the bytes moved.
int32_t BufferedFile_Read(BufferedFile* file, void* destination, int32_t size, int32_t count);
int32_t BufferedFile_Write(BufferedFile* file, const void* source, int32_t size, int32_t count);
// Writes the text with every LF that has no CR before it as CR LF. Bytes written.
int32_t BufferedFile_WriteText(BufferedFile* file, const char* text);

// Length of the longest decimal number (sign, digits with an optional point,
// optional exponent) at the start of the bytes, at most length; its value goes
// to *outValue (0 when there is none).
int32_t Text_ReadDecimal(const char* bytes, size_t length, double* outValue);
