#pragma once
// File-system helpers of the platform layer: the current folder, existence
// tests, path splitting, folder trees, the run's temporary folder, the
// wildcard search, attributes and zip extraction.
//
// Texts are UTF-8 and passed to the system unchanged. A new text is a
// memory-manager block that the caller frees. Both '/' and '\' count as
// separators when splitting names (games written for other systems use '\').
//
// The *Beneath helpers walk a relative path one component at a time from a
// trusted root folder and never follow a symbolic link below it; the save area
// writes through them.

#include <cstddef>
#include <cstdint>
#include <string>
#include <sys/types.h>

// --- current folder and existence --------------------------------------------

// New text: the current directory without a trailing separator ("" on failure).
char* Support_GetCurrentFolder();
// True when the path names a regular file (not a folder, a device, a FIFO or a socket).
bool Support_FileExists(const char* path);
// True when the path exists and is a folder.
bool Support_DirectoryExists(const char* path);

// --- names --------------------------------------------------------------------

// The last occurrence of the code point in the text (searched by code points), or null.
const char* Support_FindLastCodePoint(const char* text, uint16_t codePoint);
// New text: everything before the last separator; "" when there is none or it is the first character.
char* Support_FileDirectory(const char* path);
// New text: everything after the last separator, or the whole text.
char* Support_FileName(const char* path);
// New text: the extension of the last name with its dot ("" when none).
char* Support_FileExtension(const char* path);
// New text: a leading drive such as "C:" when the text starts with one, else "".
char* Support_FileDrive(const char* path);
// Removes one trailing separator in place when the text has at least two characters; returns text.
char* Support_StripTrailingBackslash(char* text);

// --- folders ------------------------------------------------------------------

// Creates one folder; true when it was made.
bool Support_CreateDirectory(const char* path);
// Creates the folder and its missing parents; true when the folder exists
// afterwards. Strips one trailing separator from the caller's text in place.
// A bare name without any separator gives false.
bool Support_CreateDirectoryTree(char* path);
// Creates the folder tree of the path's parent (the part before its last separator).
void File_MakeParentDirectory(const char* path);
// Deletes a folder and everything in it. Symbolic links are removed, never
// followed; a path that is itself a link, "/", or empty is refused. True when done.
bool Support_DeleteFolderTree(const char* path);

// --- walking beneath a trusted root ------------------------------------------------

// Opens root/relative with open(2) flags, mode 0666. The relative path is
// split at '/'; empty and "." parts are skipped, ".." is refused, and no
// folder on the way may be a symbolic link; a last part that is a link to a
// file is followed to that file, wherever it lives (the player's own link).
// With createFolders the missing folders on the way (and the root itself) are
// made. -1 on failure.
int Support_OpenBeneath(const char* root, const char* relative, int flags, bool createFolders);
// Opens the folder that holds root/relative's last part (creating missing
// folders when asked) and points *outLeaf into relative at that last part.
// -1 on failure (also when relative names no part).
int Support_OpenParentBeneath(const char* root, const char* relative, bool createFolders, const char** outLeaf);
// Creates every folder of root/relative; true when the last one exists afterwards.
bool Support_MakeDirectoriesBeneath(const char* root, const char* relative);
// Writes size bytes as the whole file `leaf` in the open folder: into a new
// temporary file beside it, synced, then renamed over the target, so the
// target is either the old file or the whole new one, with the old one's
// permissions. A link at the target is followed to the file it names, which
// is replaced where it lives (the link stays). A target that is read-only (no
// owner write permission) or not a regular file is left alone. False when any
// step failed (nothing left behind).
bool Support_WriteFileAtomicAt(int folder, const char* leaf, const void* data, size_t size);
// The same with what the open file `sourceFd` has left, read in blocks (a copy of any size).
bool Support_WriteFileAtomicFromAt(int folder, const char* leaf, int sourceFd);

// The same in steps, for data that arrives in pieces: Begin makes the
// temporary file beside `leaf` in the open folder (the folder must stay open
// until Commit or Abort), Write appends, Commit syncs and renames it over the
// target and syncs the folder, Abort removes it. After a false Begin or
// Write, call Abort.
struct AtomicFileAt {
    int folder = -1;
    int fd = -1;
    char temporary[300] = "";
    const char* leaf = nullptr;
};
bool Support_AtomicBeginAt(AtomicFileAt* file, int folder, const char* leaf);
bool Support_AtomicWrite(AtomicFileAt* file, const void* data, size_t size);
bool Support_AtomicCommit(AtomicFileAt* file);
void Support_AtomicAbort(AtomicFileAt* file);
// A start's sweep of what interrupted writes left: removes, below root (never
// through a folder link), the temporaries of the writes above whose process
// is no longer running, and those beside the file each file link there leads
// to (for that file only). Run before this process writes anything: its own
// process number on a temporary is an earlier process's.
void Support_SweepStaleTemporaries(const char* root);
// Renames inside/between open folders; fails when the target exists.
bool Support_RenameNoReplaceAt(int oldFolder, const char* oldLeaf, int newFolder, const char* newLeaf);
// The same for a file that may be the player's own link: a leaf that is a
// link is followed to the file it names, and that file moves (the link stays,
// naming nothing until its file is written again, through it). Fails across
// file systems.
bool Support_MoveFileNoReplaceAt(int oldFolder, const char* oldLeaf, int newFolder, const char* newLeaf);
// Deletes the folder `leaf` of the open folder with everything in it, never following links.
bool Support_DeleteFolderTreeAt(int folder, const char* leaf);

// --- temporary folder -----------------------------------------------------------

// Makes the run's temporary folder under $TMPDIR (else /tmp) with mkdtemp.
void Support_InitTempFolder();
// Start-up entry of the file module: makes the temporary folder.
void Support_InitFileModule();
// The temporary folder (with no trailing separator); "" before it was made.
// The text stays owned by this module.
const char* Support_GetTempFolder();
const char* Support_GetTempDirectory();
// Deletes the temporary folder with its contents (shutdown).
void Support_DeleteTempFolder();

// --- programs and dialogs -----------------------------------------------------------

// Opening documents and starting programs are refused on this platform: the
// game needs neither and scripts must not run commands. Each logs and gives false.
bool Support_ShellOpen(const char* file, const char* parameters, const char* folder);
bool Support_CreateProcess(const char* program, const char* arguments, const char* folder, bool wait);
// There is no game-file dialog: null (the game file comes from the command line).
char* Support_AskGameFile();

// --- directory search and attributes ------------------------------------------------

// Names found by the directory search (file_find_first).
struct FileFindList {
    int32_t cursor;
    int32_t count;
    int32_t capacity;
    char** names;  // private copies
};
// Adds a copy of the name; "." and ".." and exact duplicates are dropped.
void FileFindList_Add(FileFindList* list, const char* name);
// Frees the names; cursor and count 0.
void FileFindList_Clear(FileFindList* list);

constexpr int32_t kFileAttrReadOnly = 1;
constexpr int32_t kFileAttrHidden = 2;
constexpr int32_t kFileAttrSystem = 4;
constexpr int32_t kFileAttrDirectory = 16;
constexpr int32_t kFileAttrArchive = 32;
constexpr int32_t kFileAttrMask = 0x37;

// Runs the wildcard search of each pattern (either may be null) and adds the
// names that pass the attribute filter. '*' and '?' match without regard to case.
void File_FindMatches(FileFindList* found, const char* firstPattern, const char* secondPattern, double attributes);
// Attribute bits (masked 0x37) of the path, 0 when nothing is there. Regular
// files carry the archive bit; names starting with '.' are hidden; a file the
// owner cannot write is read-only.
int32_t File_GetAttributes(const char* path);

// --- zip extraction ----------------------------------------------------------------

// What an extraction did.
struct ZipExtraction {
    int32_t entries = 0;  // entries in the archive (0 when it cannot be opened)
    int32_t written = 0;  // files written whole
    // The archive could not be opened, or an entry was refused, failed, or
    // was cut off by the byte limit: not everything the archive holds arrived.
    bool failed = false;
};

// Extracts the archive into the destination folder through the save area.
// Entries whose names are absolute or climb out of the destination, and
// symbolic-link entries, are refused; folders are skipped; empty files are
// written empty. Each file is written beside its name and moved into place
// only when whole, so a failed entry leaves the old file (if any) as it was.
// The bytes written by one extraction stop at the byte limit: the entry that
// would pass it fails and nothing more is extracted. With names (namesCount
// elements of elementSize bytes), element i receives entry i's destination
// path (cut to fit).
ZipExtraction Zip_Unzip(const char* archivePath, const char* destinationFolder, char* names, int32_t elementSize,
                        int32_t namesCount);

// The most bytes one extraction writes (a guard against archives that
// inflate without end). The default is generous: 1 GiB.
constexpr uint64_t kZipDefaultByteLimit = uint64_t{1} << 30;
void Zip_SetByteLimit(uint64_t bytes);
uint64_t Zip_GetByteLimit();

// The save-side folder Zip_Unzip writes an entry into (installed by the save
// area; without it nothing is written). It resolves `path` on the save side,
// opens the folder that holds it (making the missing folders) and gives that
// folder's descriptor, with *outLeaf set to the file's name in it; -1 when
// the path is refused or the folder cannot be made.
using ZipOpenFolderHook = int (*)(const char* path, std::string* outLeaf);
void Zip_SetOpenFolderHook(ZipOpenFolderHook hook);
