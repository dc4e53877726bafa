#pragma once

#include <string>
// The save area and the file sandbox.
//
// Every file a script names goes through here before it is touched. Reads look
// in the save area first and in the bundle (the game's folder) second; writes
// always land in the save area. Paths outside both places are refused unless a
// whitelist allows them. Paths are UTF-8, separators '/'.

#include <cstddef>
#include <cstdint>
#include <climits>

// ---- Path resolution ---------------------------------------------------------
// Both write a terminated result into out (capacity bytes). The empty result
// means there is no such place (refused, null path, or too long). Return true
// when the result is not empty.

// The one limit on a resolved path, for every kind of file: at most this many
// bytes with the terminator. A longer result is refused with the trace line
// "Error! path too long ..."; so is one that does not fit the caller's out.
// Callers size their buffers with it.
constexpr size_t kLoadSavePathCapacity = 2048;

// Where a file that a script names is to be read from in the bundle.
bool LoadSave_ResolveBundlePath(char* out, size_t capacity, const char* path);
// Where a file that a script names is to be read from or written to in the save area.
bool LoadSave_ResolveSavePath(char* out, size_t capacity, const char* path);
// A file's "either path": its save path when the file is in the save area,
// else its bundle path when it is in the bundle, else (a new file) its save path.
bool LoadSave_ResolveEitherPath(char* out, size_t capacity, const char* path);

// ---- Whole-file operations ------------------------------------------------------

// The most bytes a whole-file read takes unless its caller holds less: every
// reader keeps a file's size in 32 bits.
constexpr uint64_t kLoadSaveReadLimit = INT32_MAX;

// New memory-manager block holding the file's bytes followed by a zero byte
// (not counted in the size), or null when the file cannot be opened. An empty
// file gives a one-byte block and size 0.
// outSize may be null. The path is used as given (already resolved). Only a
// regular file is read: a FIFO, a device or a socket is refused at once,
// without waiting for a writer. A file of more than `limit` bytes is refused
// before anything is allocated, with the trace line "Error! file too large to
// read ..."; the read itself stops one byte past the limit whatever the size
// said, so a file that grows while it is read (or one under /proc, whose size
// reads 0) is refused the same way when it passes the limit.
uint8_t* LoadSave_ReadWholeFile(const char* fullPath, size_t* outSize, uint64_t limit = kLoadSaveReadLimit);
// True when the path names a regular file that can be opened for reading (path as given).
bool LoadSave_FileExists(const char* fullPath);
// Opens a regular file for reading as LoadSave_ReadWholeFile does (path as
// given) and tells its size, so a caller can refuse a file before reading a
// byte of it. -1 when it cannot be opened.
int LoadSave_OpenRegularFile(const char* fullPath, uint64_t* outSize);
// Reads up to `capacity` bytes from fd into `into`, going on after short
// reads; the count read (below capacity at the end of the file), -1 on error.
int64_t LoadSave_ReadUpTo(int fd, uint8_t* into, size_t capacity);

// Resolve with the save (or bundle) resolver, then LoadSave_ReadWholeFile.
uint8_t* LoadSave_ReadSaveFile(const char* path, size_t* outSize, uint64_t limit = kLoadSaveReadLimit);
uint8_t* LoadSave_ReadBundleFile(const char* path, size_t* outSize, uint64_t limit = kLoadSaveReadLimit);
// Resolve, then LoadSave_FileExists.
bool LoadSave_SaveFileExists(const char* path);
bool LoadSave_BundleFileExists(const char* path);

// Resolves path on the save side, creates the missing folders, writes size
// bytes (replacing the file). False when it cannot be written completely.
bool LoadSave_WriteFile(const char* path, const void* data, size_t size);
// The same with the bytes an open file has left, read in blocks, so that a
// copy of any size takes a block's memory.
bool LoadSave_WriteFileFrom(const char* path, int sourceFd);
// Whether LoadSave_WriteFile could write the path: it resolves on the save
// side, its folder exists (made when missing), its name is no folder's and
// not too long, and a file can be created in that folder (the writer's
// temporary file, made and removed again). Nothing else changes.
bool LoadSave_CanWriteFile(const char* path);
// True when the file at the save-side resolution was deleted.
bool LoadSave_DeleteFile(const char* path);

// ---- Whitelists -------------------------------------------------------------------

struct PathListEntry {
    PathListEntry* next;
    char* path;      // private copy
    uint8_t prefix;  // 1: matches any path that begins with it; 2: the same, a folder the engine vouches for
};

// Read whitelist: paths the user picked in an open dialog (bundle side).
extern PathListEntry* ReadPathWhitelist;
// Write whitelist: save-dialog picks and engine-allowed prefixes (save side).
extern PathListEntry* WritePathWhitelist;

void PathList_Add(PathListEntry** list, const char* path, bool prefix);
// A prefix entry may only widen what lies in the save area or the game's
// folder, as scripts can name one; a folder the engine adds itself (an
// installed workshop item's) may lie anywhere.
void PathList_AddEngineFolder(PathListEntry** list, const char* path);
bool PathList_Matches(const PathListEntry* list, const char* path);
bool PathList_MatchesPrefixEntry(const PathListEntry* list, const char* path);

// ---- Folders --------------------------------------------------------------------

// The game's identity, given by the game loader before files are used: the
// project name (names the save folder), the roaming flag (header flag 0x2000:
// $XDG_CONFIG_HOME instead of $XDG_DATA_HOME) and the path of the game file
// (its folder is the bundle and the working directory). Drops cached folders.
void LoadSave_SetGame(const char* projectName, bool roaming, const char* gameFilePath);
// Save prefix: the per-user save folder with a trailing '/', or "" when there
// is none (no project name or no home); with "" every save-side path is refused.
const char* LoadSave_GetSavePrePend();
// Bundle folder: the game file's folder with a trailing '/' (the current folder
// when no game file is set).
const char* LoadSave_GetBundleFolder();
// True when the bundle comes from a game file's folder (not the current folder).
bool LoadSave_HasGameFile();
// working_directory: the game file's folder as spelled, with its final separator.
const char* LoadSave_GetWorkingDirectory();
// Forgets the game, the cached folders and both whitelists (shutdown, tests).
void LoadSave_Reset();
// Once the game is known, before anything is written: the temporary files of
// writes that a killed or cut-off process left in the save area (and beside
// the files it links to) are removed.
void LoadSave_SweepStaleTemporaries();

// ---- Opening resolved paths ---------------------------------------------------
// Opens a path that a resolver produced (open(2) flags, mode 0666 & umask).
// Inside the save area no folder below the save folder may be a symbolic link;
// a file name that is a link (the player's own) is followed to its file. With
// createFolders the missing folders are made on the way. -1 on failure.
int LoadSave_OpenResolved(const char* resolvedPath, int flags, bool createFolders);
// Creates the folder that a resolver produced with its missing parents
// (symlink-safe inside the save area). True when it exists afterwards.
bool LoadSave_CreateDirectoryTree(const char* resolvedPath);
// Renames the file that oldPath names to newPath, both resolved on the save
// side; fails when the target exists or either side is refused. When oldPath
// is a link (the player's own), the file it names is moved, and the link
// stays: what is written to oldPath afterwards lands where the link leads.
bool LoadSave_RenameFile(const char* oldPath, const char* newPath);
// Deletes the folder that the name resolves to on the save side with all it
// holds, never following links; refuses the save folder itself and anything
// outside the save area. True when it was deleted.
bool LoadSave_DeleteDirectory(const char* path);

// The absolute form of path against the folder base, by text alone (no
// realpath): '\' becomes '/', empty and "." parts go, ".." removes the part
// before it (never above the root); no trailing '/' except for the root.
// "" for an empty path.
std::string LoadSave_NormalisePath(const char* path, const std::string& base);
