#pragma once
// The File family of built-ins: text and binary files by id, the older
// single-file built-ins, files and folders, file names, parameters, the ini
// built-ins, the HTTP front ends and zip extraction.
//
// Binary and text files live in two tables of 32 slots; ids 1 to 31 are
// handed out, the lowest free first. Text slot 0 belongs to the older file_*
// built-ins. A file object holds the whole file and writes it back (into the
// save area) when it is closed, or at shutdown.

#include <cstdint>

#include "Files/Code/Code_Function.h"

struct BufferedFile;

constexpr int32_t kFileSlots = 32;

// Clears both tables (at registration).
void BinaryFiles_Reset();
void TextFiles_Reset();

// Close every open file of one table (written back when written).
void BinaryFiles_CloseAll();
void TextFiles_CloseAll();

// Registers the family's built-ins in their fixed order (clears the tables first).
void Function_File_Register();
// The files-and-folders, file-name, program, parameter and environment part
// of the order (Function_File_System.cpp).
void Function_FileSystem_Register();
// Ends the directory search and frees its names.
void FileFind_Reset();

// Shutdown: closes every open binary and text file and the older single file,
// writing back what scripts wrote, writes and closes the script ini, and
// stops the HTTP client (its workers are joined before its records go).
void File_CloseAllOnExit();

// --- binary files ---
void F_FileBinOpen(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void F_FileBinRewrite(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void F_FileBinClose(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void F_FileBinPosition(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void F_FileBinSize(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void F_FileBinSeek(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void F_FileBinReadByte(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void F_FileBinWriteByte(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);

// --- text files ---
void F_FileTextOpenFromString(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void F_FileTextOpenRead(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void F_FileTextOpenWrite(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void F_FileTextOpenAppend(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void F_FileTextClose(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void F_FileTextReadString(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void F_FileTextReadReal(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void F_FileTextReadln(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void F_FileTextEof(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void F_FileTextEoln(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void F_FileTextWriteString(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void F_FileTextWriteReal(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void F_FileTextWriteln(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);

// --- the older single file (text slot 0) ---
void F_FileOpenRead(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void F_FileOpenWrite(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void F_FileOpenAppend(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void F_FileClose(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void F_FileReadString(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void F_FileReadReal(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void F_FileReadln(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void F_FileEof(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void F_FileWriteString(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void F_FileWriteReal(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void F_FileWriteln(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);

// --- ini files ---
void F_IniOpenFromString(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void F_IniOpen(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void F_IniClose(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void F_IniReadString(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void F_IniReadReal(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void F_IniWriteString(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void F_IniWriteReal(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void F_IniKeyExists(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void F_IniSectionExists(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void F_IniKeyDelete(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void F_IniSectionDelete(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);

// --- HTTP (Function_File_Http.cpp): the request id, or -1 when nothing started ---
void F_HttpGet(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void F_HttpPostString(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void F_HttpGetFile(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void F_HttpRequest(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);

// --- zip archives ---
void F_ZipUnzip(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);

// For tests and the shutdown: the file object behind an open id, or null.
BufferedFile* BinaryFiles_Get(int32_t id);
BufferedFile* TextFiles_Get(int32_t id);
