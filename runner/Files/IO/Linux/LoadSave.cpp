#include "Files/IO/Linux/LoadSave.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Files/Support/Linux/Support_FileM.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"

PathListEntry* ReadPathWhitelist = nullptr;
PathListEntry* WritePathWhitelist = nullptr;

namespace {

std::string Normalise(const char* path, const std::string& base) { return LoadSave_NormalisePath(path, base); }


// --- state ---------------------------------------------------------------------

struct GameFolders {
    std::string projectName;
    std::string gameFilePath;
    bool roaming = false;
    bool gameSet = false;

    bool prefixKnown = false;
    std::string savePrefix;  // with trailing '/', or ""
    bool bundleKnown = false;
    std::string bundleFolder;      // normalised, with trailing '/'
    std::string workingDirectory;  // as spelled, with its final separator
};

GameFolders& Folders() {
    static GameFolders folders;
    return folders;
}

// --- lexical paths ----------------------------------------------------------------

std::string CurrentFolder() {
    char* folder = Support_GetCurrentFolder();
    std::string text(folder);
    MemoryManager_Free(folder);
    return text;
}

// A folder text without its trailing '/' (the root stays "/").
std::string FolderOf(const std::string& folderWithSlash) {
    std::string folder = folderWithSlash;
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
}

// True when the normalised full path is the folder or lies inside it, whole
// components only; *rest receives what follows the folder and its separator.
bool IsUnder(const std::string& full, const std::string& folder, std::string* rest) {
    if (folder.empty() || full.empty()) return false;
    if (folder == "/") {
        if (full[0] != '/') return false;
        if (rest != nullptr) *rest = full.substr(1);
        return true;
    }
    if (full.compare(0, folder.size(), folder) != 0) return false;
    if (full.size() == folder.size()) {
        if (rest != nullptr) rest->clear();
        return true;
    }
    if (full[folder.size()] != '/') return false;
    if (rest != nullptr) *rest = full.substr(folder.size() + 1);
    return true;
}

// Hands out a resolved path; one longer than the limit (or than the caller's
// out) is refused with its own line, so it is not mistaken for a place refused.
bool CopyOut(char* out, size_t capacity, const std::string& text) {
    if (out == nullptr || capacity == 0) return false;
    if (text.size() + 1 > std::min(capacity, kLoadSavePathCapacity)) {
        out[0] = '\0';
        TraceConsole->Output("Error! path too long (%zu bytes, at most %zu): '%.64s...'\n", text.size(),
                             kLoadSavePathCapacity - 1, text.c_str());
        return false;
    }
    memcpy(out, text.c_str(), text.size() + 1);
    return !text.empty();
}

// --- folders ---------------------------------------------------------------------

std::string HomeFolder(const char* variable, const char* fallbackBelowHome) {
    const char* value = getenv(variable);
    if (value != nullptr && value[0] == '/') return value;
    const char* home = getenv("HOME");
    if (home != nullptr && home[0] == '/') return std::string(home) + fallbackBelowHome;
    return "";
}

const std::string& SavePrefix() {
    GameFolders& folders = Folders();
    if (!folders.prefixKnown) {
        folders.prefixKnown = true;
        folders.savePrefix.clear();
        const std::string base = folders.roaming ? HomeFolder("XDG_CONFIG_HOME", "/.config")
                                                 : HomeFolder("XDG_DATA_HOME", "/.local/share");
        if (!folders.projectName.empty() && !base.empty()) {
            const std::string root = Normalise(base.c_str(), "/");
            const std::string prefix = Normalise((root + "/" + folders.projectName).c_str(), "/");
            // A project name must name a folder below the base, not the base or above it.
            std::string rest;
            if (IsUnder(prefix, root, &rest) && !rest.empty()) folders.savePrefix = prefix + "/";
        }
        TraceConsole->Output("SavePrePend = %s\n", folders.savePrefix.c_str());
    }
    return folders.savePrefix;
}

void ComputeBundle() {
    GameFolders& folders = Folders();
    if (folders.bundleKnown) return;
    folders.bundleKnown = true;
    const std::string cwd = CurrentFolder();
    const std::string& game = folders.gameFilePath;
    const size_t separator = game.find_last_of("/\\");
    if (game.empty() || separator == std::string::npos) {
        folders.bundleFolder = FolderOf(cwd) == "/" ? "/" : FolderOf(cwd) + "/";
        folders.workingDirectory = folders.bundleFolder;
        return;
    }
    folders.workingDirectory = game.substr(0, separator + 1);
    const std::string normal = Normalise(folders.workingDirectory.c_str(), cwd);
    folders.bundleFolder = normal == "/" ? "/" : normal + "/";
}

// The save folder without its trailing '/', or "" when there is none.
std::string SaveRoot() { return FolderOf(SavePrefix()); }

// The part of a resolved path below the save folder; false when it lies outside.
bool SaveRelative(const char* resolvedPath, std::string* rest) {
    const std::string root = SaveRoot();
    if (root.empty() || resolvedPath == nullptr || resolvedPath[0] == '\0') return false;
    return IsUnder(Normalise(resolvedPath, CurrentFolder()), root, rest);
}

// Prefix entries may only widen what lies in the save area or the game's folder.
bool PrefixEntryAllowed(const std::string& full) {
    ComputeBundle();
    const std::string root = SaveRoot();
    return (!root.empty() && IsUnder(full, root, nullptr)) || IsUnder(full, FolderOf(Folders().bundleFolder), nullptr);
}

bool EntryMatches(const PathListEntry* entry, const char* path) {
    if (entry->prefix != 0) {
        // The entry's bytes begin the path (so its code points do), and whole
        // components only: the entry ends a folder, or the path ends or continues with one.
        const size_t bytes = strlen(entry->path);
        if (strncmp(path, entry->path, bytes) != 0) return false;
        return bytes == 0 || entry->path[bytes - 1] == '/' || path[bytes] == '\0' || path[bytes] == '/';
    }
    // Exact entries are case-sensitive: names differing in case are other files here.
    return strcmp(path, entry->path) == 0;
}

// The kinds of whitelist entries (PathListEntry::prefix).
constexpr uint8_t kExactEntry = 0;
constexpr uint8_t kScriptPrefix = 1;
constexpr uint8_t kEngineFolder = 2;

void AddEntry(PathListEntry** list, const char* path, uint8_t kind) {
    if (list == nullptr || path == nullptr) return;
    auto* entry = static_cast<PathListEntry*>(MEM_ALLOC(sizeof(PathListEntry)));
    const std::string full = Normalise(path, FolderOf(CurrentFolder()));
    entry->path = MEM_STRDUP(full.c_str());
    entry->prefix = kind;
    entry->next = *list;
    *list = entry;
}

// Does a folder the engine added to the whitelist hold the path?
bool InEngineFolder(const PathListEntry* list, const std::string& full) {
    for (const PathListEntry* entry = list; entry != nullptr; entry = entry->next)
        if (entry->prefix == kEngineFolder && EntryMatches(entry, full.c_str())) return true;
    return false;
}

// Does a whitelist let a path outside the save area and the game through?
bool WhitelistAllows(const PathListEntry* list, const std::string& full) {
    for (const PathListEntry* entry = list; entry != nullptr; entry = entry->next) {
        if (!EntryMatches(entry, full.c_str())) continue;
        if (entry->prefix == kScriptPrefix && !PrefixEntryAllowed(full)) continue;
        return true;
    }
    return false;
}

void FreeList(PathListEntry** list) {
    while (*list != nullptr) {
        PathListEntry* next = (*list)->next;
        MemoryManager_Free((*list)->path);
        MemoryManager_Free(*list);
        *list = next;
    }
}

// Opens the parent folder of a resolved path for an operation on its last part.
// Inside the save area the walk refuses links; elsewhere the system's open is used.
int OpenParent(const char* resolvedPath, bool create, std::string* leaf) {
    std::string rest;
    if (SaveRelative(resolvedPath, &rest)) {
        if (rest.empty()) return -1;  // the save folder itself
        const char* last = nullptr;
        const int fd = Support_OpenParentBeneath(SaveRoot().c_str(), rest.c_str(), create, &last);
        if (fd >= 0) *leaf = last;
        return fd;
    }
    const std::string full = Normalise(resolvedPath, CurrentFolder());
    if (full.empty() || full == "/") return -1;
    const size_t separator = full.rfind('/');
    std::string parent = separator == 0 ? "/" : full.substr(0, separator);
    *leaf = full.substr(separator + 1);
    if (create) {
        std::vector<char> copy(parent.begin(), parent.end());
        copy.push_back('\0');
        Support_CreateDirectoryTree(copy.data());
    }
    return open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

// The open folder and the leaf name of a script's name on the save side; -1
// when the name is refused or its folder cannot be opened (or made).
int OpenSaveParent(const char* path, bool create, std::string* leaf) {
    char resolved[kLoadSavePathCapacity];
    if (!LoadSave_ResolveSavePath(resolved, sizeof resolved, path)) return -1;
    return OpenParent(resolved, create, leaf);
}

int ZipOpenFolder(const char* path, std::string* leaf) { return OpenSaveParent(path, true, leaf); }

// Zip extraction writes through the save area.
const bool s_zipHookInstalled = (Zip_SetOpenFolderHook(ZipOpenFolder), true);

}  // namespace

// The absolute form of path against the folder, by text alone: '\' becomes
// '/', empty and "." parts go, ".." removes the part before it (never above
// the root). No trailing '/' except for the root itself. "" for an empty path.
std::string LoadSave_NormalisePath(const char* path, const std::string& base) {
    if (path == nullptr || path[0] == '\0') return "";
    std::string text(path);
    for (char& c : text)
        if (c == '\\') c = '/';
    if (text[0] != '/') text = base + "/" + text;
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('/', start);
        if (end == std::string::npos) end = text.size();
        const std::string part = text.substr(start, end - start);
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    std::string result;
    for (const std::string& part : parts) result += "/" + part;
    return result.empty() ? "/" : result;
}


// --- folders -----------------------------------------------------------------------

void LoadSave_SetGame(const char* projectName, bool roaming, const char* gameFilePath) {
    GameFolders& folders = Folders();
    folders.projectName = projectName != nullptr ? projectName : "";
    folders.roaming = roaming;
    folders.gameFilePath = gameFilePath != nullptr ? gameFilePath : "";
    folders.gameSet = true;
    folders.prefixKnown = false;
    folders.bundleKnown = false;
    (void)s_zipHookInstalled;
}

const char* LoadSave_GetSavePrePend() { return SavePrefix().c_str(); }

const char* LoadSave_GetBundleFolder() {
    ComputeBundle();
    return Folders().bundleFolder.c_str();
}

bool LoadSave_HasGameFile() {
    const std::string& game = Folders().gameFilePath;
    return game.find_last_of("/\\") != std::string::npos;
}

const char* LoadSave_GetWorkingDirectory() {
    ComputeBundle();
    return Folders().workingDirectory.c_str();
}

void LoadSave_Reset() {
    GameFolders& folders = Folders();
    folders = GameFolders();
    FreeList(&ReadPathWhitelist);
    FreeList(&WritePathWhitelist);
}

// --- resolution ----------------------------------------------------------------------

bool LoadSave_ResolveBundlePath(char* out, size_t capacity, const char* path) {
    if (out != nullptr && capacity > 0) out[0] = '\0';
    if (path == nullptr) return false;
    ComputeBundle();
    const GameFolders& folders = Folders();
    const std::string cwd = FolderOf(CurrentFolder());
    const std::string full = Normalise(path, cwd);
    const std::string bundle = FolderOf(folders.bundleFolder);
    const std::string working = FolderOf(Normalise(folders.workingDirectory.c_str(), cwd));
    std::string rest;
    std::string result;
    if (IsUnder(full, cwd, &rest)) {
        result = IsUnder(full, bundle, nullptr) ? full : folders.bundleFolder + rest;
    } else if (!working.empty() && IsUnder(full, working, &rest)) {
        result = folders.bundleFolder + rest;
    } else if (WhitelistAllows(ReadPathWhitelist, full)) {
        result = full;
    }
    if (!result.empty() && result.size() > 1 && result.back() == '/') result.pop_back();
    return CopyOut(out, capacity, result);
}

bool LoadSave_ResolveSavePath(char* out, size_t capacity, const char* path) {
    if (out != nullptr && capacity > 0) out[0] = '\0';
    if (path == nullptr) return false;
    ComputeBundle();
    const GameFolders& folders = Folders();
    const std::string& prefix = SavePrefix();
    const std::string cwd = FolderOf(CurrentFolder());
    const std::string full = Normalise(path, cwd);
    const std::string working = FolderOf(Normalise(folders.workingDirectory.c_str(), cwd));
    const bool listed = PathList_Matches(WritePathWhitelist, full.c_str());
    std::string rest;
    std::string result;
    bool inside = false;
    if (prefix.empty()) {
        // No save folder: refuse rather than let relative names reach the current folder.
    } else if (InEngineFolder(WritePathWhitelist, full)) {
        // An installed workshop item's folder is written where it is, also when it lies in the game's folder.
        result = full;
    } else if (IsUnder(full, FolderOf(prefix), &rest) || IsUnder(full, cwd, &rest) ||
               (!working.empty() && IsUnder(full, working, &rest))) {
        // The save area is tested first, so a save path resolves to itself even
        // when the current folder holds the save area.
        result = prefix + rest;
        if (result.size() > 1 && result.back() == '/') result.pop_back();
        inside = true;
    }
    if (inside) {
        if (listed) TraceConsole->Output("Warning! Save location - redirected to: '%s'\n", result.c_str());
    } else if (!result.empty() || WhitelistAllows(WritePathWhitelist, full)) {
        result = full;
    } else {
        TraceConsole->Output("Error! not allowing save with filename '%s'\n", full.c_str());
        result.clear();
    }
    return CopyOut(out, capacity, result);
}

bool LoadSave_ResolveEitherPath(char* out, size_t capacity, const char* path) {
    if (LoadSave_SaveFileExists(path)) return LoadSave_ResolveSavePath(out, capacity, path);
    if (LoadSave_BundleFileExists(path)) return LoadSave_ResolveBundlePath(out, capacity, path);
    return LoadSave_ResolveSavePath(out, capacity, path);
}

// --- opening resolved paths ---------------------------------------------------------------

int LoadSave_OpenResolved(const char* resolvedPath, int flags, bool createFolders) {
    if (resolvedPath == nullptr || resolvedPath[0] == '\0') return -1;
    std::string rest;
    if (SaveRelative(resolvedPath, &rest)) {
        if (rest.empty()) return -1;
        return Support_OpenBeneath(SaveRoot().c_str(), rest.c_str(), flags, createFolders);
    }
    if (createFolders) File_MakeParentDirectory(resolvedPath);
    return open(resolvedPath, flags | O_CLOEXEC, 0666);
}

void LoadSave_SweepStaleTemporaries() {
    const std::string root = SaveRoot();
    if (!root.empty()) Support_SweepStaleTemporaries(root.c_str());
}

bool LoadSave_CreateDirectoryTree(const char* resolvedPath) {
    std::string rest;
    if (SaveRelative(resolvedPath, &rest)) return Support_MakeDirectoriesBeneath(SaveRoot().c_str(), rest.c_str());
    if (resolvedPath == nullptr || resolvedPath[0] == '\0') return false;
    std::vector<char> copy(resolvedPath, resolvedPath + strlen(resolvedPath) + 1);
    return Support_CreateDirectoryTree(copy.data());
}

bool LoadSave_DeleteDirectory(const char* path) {
    char resolved[kLoadSavePathCapacity];
    if (!LoadSave_ResolveSavePath(resolved, sizeof resolved, path)) return false;
    std::string rest;
    if (!SaveRelative(resolved, &rest) || rest.empty()) {
        TraceConsole->Output("Error! not allowing folder deletion of '%s'\n", resolved);
        return false;
    }
    std::string leaf;
    const int folder = OpenParent(resolved, false, &leaf);
    if (folder < 0) return false;
    const bool done = Support_DeleteFolderTreeAt(folder, leaf.c_str());
    close(folder);
    return done;
}

bool LoadSave_RenameFile(const char* oldPath, const char* newPath) {
    char oldResolved[kLoadSavePathCapacity];
    char newResolved[kLoadSavePathCapacity];
    if (!LoadSave_ResolveSavePath(oldResolved, sizeof oldResolved, oldPath)) return false;
    if (!LoadSave_ResolveSavePath(newResolved, sizeof newResolved, newPath)) return false;
    std::string oldLeaf;
    std::string newLeaf;
    const int oldFolder = OpenParent(oldResolved, false, &oldLeaf);
    if (oldFolder < 0) return false;
    const int newFolder = OpenParent(newResolved, false, &newLeaf);
    bool done = false;
    if (newFolder >= 0) {
        done = Support_MoveFileNoReplaceAt(oldFolder, oldLeaf.c_str(), newFolder, newLeaf.c_str());
        close(newFolder);
    }
    close(oldFolder);
    return done;
}

// --- whole files ----------------------------------------------------------------------------

namespace {

// Opens a resolved path for reading when it names a regular file. The type is
// tested before the open, which never waits: opening a FIFO blocks until a
// writer comes, and opening a device may act on it. The opened file is tested
// again (it may have been replaced in between). -1 for anything else.
int OpenRegularFile(const char* resolvedPath, struct stat* info) {
    if (resolvedPath == nullptr || stat(resolvedPath, info) != 0 || !S_ISREG(info->st_mode)) return -1;
    const int fd = LoadSave_OpenResolved(resolvedPath, O_RDONLY | O_NONBLOCK, false);
    if (fd < 0) return -1;
    if (fstat(fd, info) != 0 || !S_ISREG(info->st_mode)) {
        close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

int LoadSave_OpenRegularFile(const char* fullPath, uint64_t* outSize) {
    struct stat info;
    const int fd = OpenRegularFile(fullPath, &info);
    *outSize = fd >= 0 ? static_cast<uint64_t>(info.st_size) : 0;
    return fd;
}

int64_t LoadSave_ReadUpTo(int fd, uint8_t* into, size_t capacity) {
    size_t size = 0;
    while (size < capacity) {
        const ssize_t got = read(fd, into + size, capacity - size);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return -1;
        if (got == 0) break;
        size += static_cast<size_t>(got);
    }
    return static_cast<int64_t>(size);
}

uint8_t* LoadSave_ReadWholeFile(const char* fullPath, size_t* outSize, uint64_t limit) {
    if (outSize != nullptr) *outSize = 0;
    struct stat info;
    const int fd = OpenRegularFile(fullPath, &info);
    if (fd < 0) return nullptr;
    limit = std::min<uint64_t>(limit, SIZE_MAX / 4);  // room for the one byte past it
    const auto told = static_cast<uint64_t>(info.st_size);
    if (told > limit) {
        close(fd);
        TraceConsole->Output("Error! file too large to read: '%s' holds %llu bytes, at most %llu are read\n", fullPath,
                             static_cast<unsigned long long>(told), static_cast<unsigned long long>(limit));
        return nullptr;
    }
    // The size only sets the first guess: the file may change while it is read, and one under /proc
    // tells 0. The block grows to one byte past the limit at most; a file that fills it is too large.
    size_t capacity = static_cast<size_t>(told) + 1;
    auto* data = static_cast<uint8_t*>(MEM_ALLOC(capacity));
    size_t size = 0;
    for (;;) {
        if (size == capacity) {
            if (capacity > limit) {
                MemoryManager_Free(data);
                close(fd);
                TraceConsole->Output("Error! file too large to read: '%s' holds more than %llu bytes\n", fullPath,
                                     static_cast<unsigned long long>(limit));
                return nullptr;
            }
            capacity = static_cast<size_t>(std::min<uint64_t>(static_cast<uint64_t>(capacity) * 2, limit + 1));
            data = static_cast<uint8_t*>(MEM_REALLOC(data, capacity));
        }
        const int64_t got = LoadSave_ReadUpTo(fd, data + size, capacity - size);
        if (got < 0) {
            MemoryManager_Free(data);
            close(fd);
            return nullptr;
        }
        size += static_cast<size_t>(got);
        if (size < capacity) break;  // the end of the file
    }
    close(fd);
    data[size] = 0;  // the loop leaves room for it: a text needs no copy to be terminated
    if (outSize != nullptr) *outSize = size;
    return data;
}

bool LoadSave_FileExists(const char* fullPath) {
    struct stat info;
    const int fd = OpenRegularFile(fullPath, &info);
    if (fd < 0) return false;
    close(fd);
    return true;
}

uint8_t* LoadSave_ReadSaveFile(const char* path, size_t* outSize, uint64_t limit) {
    char resolved[kLoadSavePathCapacity];
    if (outSize != nullptr) *outSize = 0;
    if (!LoadSave_ResolveSavePath(resolved, sizeof resolved, path)) return nullptr;
    return LoadSave_ReadWholeFile(resolved, outSize, limit);
}

uint8_t* LoadSave_ReadBundleFile(const char* path, size_t* outSize, uint64_t limit) {
    char resolved[kLoadSavePathCapacity];
    if (outSize != nullptr) *outSize = 0;
    if (!LoadSave_ResolveBundlePath(resolved, sizeof resolved, path)) return nullptr;
    return LoadSave_ReadWholeFile(resolved, outSize, limit);
}

bool LoadSave_SaveFileExists(const char* path) {
    char resolved[kLoadSavePathCapacity];
    return LoadSave_ResolveSavePath(resolved, sizeof resolved, path) && LoadSave_FileExists(resolved);
}

bool LoadSave_BundleFileExists(const char* path) {
    char resolved[kLoadSavePathCapacity];
    return LoadSave_ResolveBundlePath(resolved, sizeof resolved, path) && LoadSave_FileExists(resolved);
}

bool LoadSave_WriteFile(const char* path, const void* data, size_t size) {
    if (data == nullptr && size > 0) return false;
    char resolved[kLoadSavePathCapacity];
    if (!LoadSave_ResolveSavePath(resolved, sizeof resolved, path)) return false;
    std::string leaf;
    const int folder = OpenParent(resolved, true, &leaf);
    if (folder < 0) return false;
    const bool written = Support_WriteFileAtomicAt(folder, leaf.c_str(), data != nullptr ? data : "", size);
    close(folder);
    return written;
}

bool LoadSave_WriteFileFrom(const char* path, int sourceFd) {
    char resolved[kLoadSavePathCapacity];
    if (sourceFd < 0 || !LoadSave_ResolveSavePath(resolved, sizeof resolved, path)) return false;
    std::string leaf;
    const int folder = OpenParent(resolved, true, &leaf);
    if (folder < 0) return false;
    const bool written = Support_WriteFileAtomicFromAt(folder, leaf.c_str(), sourceFd);
    close(folder);
    return written;
}

bool LoadSave_CanWriteFile(const char* path) {
    std::string leaf;
    const int folder = OpenSaveParent(path, true, &leaf);
    if (folder < 0) return false;
    struct stat info;
    const bool folderNamed = fstatat(folder, leaf.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(info.st_mode);
    const long nameMax = fpathconf(folder, _PC_NAME_MAX);
    bool writable = !leaf.empty() && !folderNamed && (nameMax < 0 || leaf.size() <= static_cast<size_t>(nameMax));
    if (writable) {
        AtomicFileAt probe;
        writable = Support_AtomicBeginAt(&probe, folder, leaf.c_str());
        Support_AtomicAbort(&probe);
    }
    close(folder);
    return writable;
}

bool LoadSave_DeleteFile(const char* path) {
    char resolved[kLoadSavePathCapacity];
    if (!LoadSave_ResolveSavePath(resolved, sizeof resolved, path)) return false;
    std::string leaf;
    const int folder = OpenParent(resolved, false, &leaf);
    if (folder < 0) return false;
    struct stat info;
    const bool deleted = fstatat(folder, leaf.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISDIR(info.st_mode) &&
                         unlinkat(folder, leaf.c_str(), 0) == 0;
    close(folder);
    return deleted;
}

// --- whitelists --------------------------------------------------------------------------------

void PathList_Add(PathListEntry** list, const char* path, bool prefix) {
    AddEntry(list, path, prefix ? kScriptPrefix : kExactEntry);
}

void PathList_AddEngineFolder(PathListEntry** list, const char* path) { AddEntry(list, path, kEngineFolder); }

bool PathList_Matches(const PathListEntry* list, const char* path) {
    if (path == nullptr) return false;
    for (const PathListEntry* entry = list; entry != nullptr; entry = entry->next)
        if (EntryMatches(entry, path)) return true;
    return false;
}

bool PathList_MatchesPrefixEntry(const PathListEntry* list, const char* path) {
    if (path == nullptr) return false;
    for (const PathListEntry* entry = list; entry != nullptr; entry = entry->next)
        if (entry->prefix != 0 && EntryMatches(entry, path)) return true;
    return false;
}
