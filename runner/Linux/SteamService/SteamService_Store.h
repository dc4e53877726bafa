#pragma once
// The service's store on disk: one folder per app id and user under
// SteamService_StoreRoot() ("$XDG_DATA_HOME/steam-service/", default
// ~/.local/share), never inside a game's save area (the runner checks). Files are line records of fields
// separated by tabs (a tab, line end or backslash inside a field is escaped),
// written to a temporary beside them and renamed over, so a file is either
// the old one or the new one. Folder trees (workshop content) are copied the
// same way: into a temporary folder, then renamed into place. Symbolic links
// are never followed into or out of a copied tree.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A record file larger than this is not read (a store never writes one).
constexpr size_t kStoreRecordFileLimit = 64u << 20;

using StoreRecord = std::vector<std::string>;

// The fields of one line, and back.
std::string Store_JoinFields(const StoreRecord& fields);
StoreRecord Store_SplitFields(const std::string& line);
// Every record of a file (none when it is missing, unreadable or too large).
std::vector<StoreRecord> Store_ReadRecords(const std::string& path);
bool Store_WriteRecords(const std::string& path, const std::vector<StoreRecord>& records);

// Whole files: written through a temporary and a rename; read up to a limit.
bool Store_WriteFile(const std::string& path, const void* data, size_t size);
bool Store_ReadFile(const std::string& path, std::string* out, size_t limit);
// A regular file's size, -1 when it is not one.
int64_t Store_FileSize(const std::string& path);
bool Store_IsFolder(const std::string& path);
bool Store_IsFile(const std::string& path);
// Creates the folder and its parents; true when it exists afterwards.
bool Store_MakeFolders(const std::string& path);
// Copies a regular file (through a temporary); false for anything else.
bool Store_CopyFile(const std::string& from, const std::string& to);
// Replaces `to` with a copy of the folder `from`: folders and regular files
// only (links and devices are left out). False, with `to` as it was, when it
// cannot be done.
bool Store_CopyTree(const std::string& from, const std::string& to);
bool Store_RemoveTree(const std::string& path);
// The bytes of the regular files below a folder (or of a file).
uint64_t Store_TreeSize(const std::string& path);

// Numbers in fields: false when the text is not one.
bool Store_ParseU64(const std::string& text, uint64_t* value);
bool Store_ParseI32(const std::string& text, int32_t* value);
