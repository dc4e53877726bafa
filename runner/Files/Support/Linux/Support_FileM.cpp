#include "Files/Support/Linux/Support_FileM.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Files/Function/Function_Utf8.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"

namespace {

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// The last separator of the text, or null.
const char* LastSeparator(const char* path) {
    const char* slash = Support_FindLastCodePoint(path, '/');
    const char* backslash = Support_FindLastCodePoint(path, '\\');
    if (slash == nullptr) return backslash;
    if (backslash == nullptr) return slash;
    return slash > backslash ? slash : backslash;
}

char* CopyRange(const char* begin, size_t length) {
    char* text = static_cast<char*>(MEM_ALLOC(length + 1));
    if (length > 0) memcpy(text, begin, length);
    text[length] = '\0';
    return text;
}

}  // namespace

// --- current folder and existence --------------------------------------------

char* Support_GetCurrentFolder() {
    char* folder = getcwd(nullptr, 0);
    if (folder == nullptr) return CopyRange("", 0);
    char* copy = MEM_STRDUP(folder);
    free(folder);
    return copy;
}

bool Support_FileExists(const char* path) {
    struct stat info;
    if (path == nullptr || path[0] == '\0' || stat(path, &info) != 0) return false;
    // Folders and devices are not files; nor are FIFOs and sockets, which
    // would hold whoever opens them to read.
    return S_ISREG(info.st_mode);
}

bool Support_DirectoryExists(const char* path) {
    struct stat info;
    if (path == nullptr || path[0] == '\0' || stat(path, &info) != 0) return false;
    return S_ISDIR(info.st_mode);
}

// --- names --------------------------------------------------------------------

const char* Support_FindLastCodePoint(const char* text, uint16_t codePoint) {
    if (text == nullptr) return nullptr;
    const char* found = nullptr;
    const char* cursor = text;
    while (*cursor != '\0') {
        const char* at = cursor;
        if (Utf8_Decode(&cursor) == codePoint) found = at;
    }
    return found;
}

char* Support_FileDirectory(const char* path) {
    const char* separator = LastSeparator(path);
    if (separator == nullptr || separator == path) return CopyRange("", 0);
    return CopyRange(path, static_cast<size_t>(separator - path));
}

char* Support_FileName(const char* path) {
    if (path == nullptr) return CopyRange("", 0);
    const char* separator = LastSeparator(path);
    return MEM_STRDUP(separator != nullptr ? separator + 1 : path);
}

char* Support_FileExtension(const char* path) {
    if (path == nullptr) return CopyRange("", 0);
    const char* separator = LastSeparator(path);
    const char* name = separator != nullptr ? separator + 1 : path;
    const char* dot = strrchr(name, '.');
    return MEM_STRDUP(dot != nullptr ? dot : "");
}

char* Support_FileDrive(const char* path) {
    if (path != nullptr && ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')) &&
        path[1] == ':')
        return CopyRange(path, 2);
    return CopyRange("", 0);
}

char* Support_StripTrailingBackslash(char* text) {
    if (text == nullptr) return text;
    const size_t length = strlen(text);
    if (length >= 2 && IsSeparator(text[length - 1])) text[length - 1] = '\0';
    return text;
}

// --- folders ------------------------------------------------------------------

bool Support_CreateDirectory(const char* path) {
    return path != nullptr && path[0] != '\0' && mkdir(path, 0777) == 0;
}

bool Support_CreateDirectoryTree(char* path) {
    if (path == nullptr || path[0] == '\0') return false;
    Support_StripTrailingBackslash(path);
    if (Support_DirectoryExists(path)) return true;
    char* parent = Support_FileDirectory(path);
    // An absolute path's first folder has the root as its parent.
    if (parent[0] == '\0' && path[0] == '/') {
        MemoryManager_Free(parent);
        return Support_CreateDirectory(path) || Support_DirectoryExists(path);
    }
    const bool sameAsParent = strcmp(parent, path) == 0;
    const bool parentMade = sameAsParent || Support_CreateDirectoryTree(parent);
    MemoryManager_Free(parent);
    if (sameAsParent) return true;
    if (!parentMade) return false;
    // Another writer may have made it in between: existing afterwards is what counts.
    return Support_CreateDirectory(path) || Support_DirectoryExists(path);
}

void File_MakeParentDirectory(const char* path) {
    if (path == nullptr) return;
    char copy[2048];
    snprintf(copy, sizeof copy, "%s", path);
    char* separator = const_cast<char*>(LastSeparator(copy));
    if (separator == nullptr) return;
    *separator = '\0';
    Support_CreateDirectoryTree(copy);
}

bool Support_DeleteFolderTreeAt(int folder, const char* leaf) {
    const int fd = openat(folder, leaf, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    DIR* dir = fdopendir(fd);
    if (dir == nullptr) {
        close(fd);
        return false;
    }
    bool ok = true;
    for (struct dirent* entry = readdir(dir); ok && entry != nullptr; entry = readdir(dir)) {
        if (strcmp(entry->d_name, ".") == 0 || strcmp(entry->d_name, "..") == 0) continue;
        struct stat info;
        if (fstatat(fd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
            ok = false;
        } else if (S_ISDIR(info.st_mode)) {
            ok = Support_DeleteFolderTreeAt(fd, entry->d_name);
        } else {
            ok = unlinkat(fd, entry->d_name, 0) == 0;  // links are removed, not followed
        }
    }
    closedir(dir);
    return ok && unlinkat(folder, leaf, AT_REMOVEDIR) == 0;
}

bool Support_DeleteFolderTree(const char* path) {
    if (path == nullptr || path[0] == '\0') return false;
    std::string text(path);
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    if (text == "/") return false;
    const size_t separator = text.rfind('/');
    std::string parent = separator == std::string::npos ? "." : (separator == 0 ? "/" : text.substr(0, separator));
    std::string leaf = separator == std::string::npos ? text : text.substr(separator + 1);
    if (leaf == "." || leaf == "..") return false;
    const int folder = open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) return false;
    const bool ok = Support_DeleteFolderTreeAt(folder, leaf.c_str());
    close(folder);
    return ok;
}

// --- walking beneath a trusted root ------------------------------------------------

namespace {

// Opens (creating when asked) the root folder itself; the root is trusted, so
// links in it are followed.
int OpenRoot(const char* root, bool create) {
    if (root == nullptr || root[0] == '\0') return -1;
    int fd = open(root, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT && create) {
        char* copy = MEM_STRDUP(root);
        Support_CreateDirectoryTree(copy);
        MemoryManager_Free(copy);
        fd = open(root, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    }
    return fd;
}

// Opens the folder `name` of the open folder, refusing links; makes it when asked.
int OpenChildFolder(int folder, const char* name, bool create) {
    int fd = openat(folder, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT && create) {
        if (mkdirat(folder, name, 0777) != 0 && errno != EEXIST) return -1;
        fd = openat(folder, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    }
    return fd;
}

// Walks every part of `relative` but the last from the root. The parts are
// written into parts (NUL-separated copy) and *outLeaf points at the last
// one inside `relative`. Returns the folder fd, or -1.
int WalkToParent(const char* root, const char* relative, bool create, const char** outLeaf) {
    *outLeaf = nullptr;
    if (relative == nullptr) return -1;
    int folder = OpenRoot(root, create);
    if (folder < 0) return -1;
    const char* cursor = relative;
    for (;;) {
        while (*cursor == '/') ++cursor;
        if (*cursor == '\0') break;
        const char* end = strchr(cursor, '/');
        const size_t length = end != nullptr ? static_cast<size_t>(end - cursor) : strlen(cursor);
        std::string part(cursor, length);
        const char* next = cursor + length;
        while (*next == '/') ++next;
        if (part == "..") {
            close(folder);
            return -1;
        }
        if (part == ".") {
            cursor = next;
            continue;
        }
        if (*next == '\0') {
            *outLeaf = cursor;
            return folder;
        }
        const int child = OpenChildFolder(folder, part.c_str(), create);
        close(folder);
        if (child < 0) return -1;
        folder = child;
        cursor = next;
    }
    close(folder);
    return -1;  // no last part
}

// The leaf pointed into `relative` runs to the next '/' or the end.
std::string LeafName(const char* leaf) {
    const char* end = strchr(leaf, '/');
    return end != nullptr ? std::string(leaf, static_cast<size_t>(end - leaf)) : std::string(leaf);
}

// A file the player keeps elsewhere and links into the save area is read and
// written where it lives: a leaf that is a symbolic link is followed, link by
// link (at most kMaxLinks), to the name the chain ends at; a link text that
// ends in '/', "." or ".." names a folder and fails (callers also check that
// what they open is a file). Returns a new fd of the folder holding that name
// (the folder itself duplicated when the leaf is no link) and sets *leaf to
// it; -1 on failure.
int FollowFileLinks(int folder, std::string* leaf) {
    constexpr int kMaxLinks = 8;
    int current = dup(folder);
    for (int hops = 0; current >= 0; ++hops) {
        struct stat info;
        if (fstatat(current, leaf->c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISLNK(info.st_mode))
            return current;  // the file itself, or nothing yet: it is made here
        char target[1024];
        const ssize_t length = hops < kMaxLinks ? readlinkat(current, leaf->c_str(), target, sizeof target) : -1;
        if (length <= 0 || length == static_cast<ssize_t>(sizeof target)) break;
        const std::string text(target, static_cast<size_t>(length));
        const size_t separator = text.rfind('/');
        const std::string name = separator == std::string::npos ? text : text.substr(separator + 1);
        if (name.empty() || name == "." || name == "..") break;
        int next;
        if (separator == std::string::npos) next = dup(current);
        else next = openat(current, separator == 0 ? "/" : text.substr(0, separator).c_str(),
                           O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        close(current);
        current = next;
        *leaf = name;
    }
    if (current >= 0) close(current);
    return -1;
}

}  // namespace

int Support_OpenParentBeneath(const char* root, const char* relative, bool createFolders, const char** outLeaf) {
    const char* leaf = nullptr;
    const int folder = WalkToParent(root, relative, createFolders, &leaf);
    if (outLeaf != nullptr) *outLeaf = leaf;
    return folder;
}

int Support_OpenBeneath(const char* root, const char* relative, int flags, bool createFolders) {
    const char* leaf = nullptr;
    const int folder = WalkToParent(root, relative, createFolders, &leaf);
    if (folder < 0) return -1;
    std::string name = LeafName(leaf);
    const int home = FollowFileLinks(folder, &name);
    close(folder);
    if (home < 0) return -1;
    const int fd = openat(home, name.c_str(), flags | O_NOFOLLOW | O_CLOEXEC, 0666);
    close(home);
    return fd;
}

bool Support_MakeDirectoriesBeneath(const char* root, const char* relative) {
    const char* leaf = nullptr;
    const int folder = WalkToParent(root, relative, true, &leaf);
    if (folder < 0) {
        // No part at all names the root itself.
        const int fd = leaf == nullptr && relative != nullptr && strspn(relative, "/.") == strlen(relative) &&
                               strstr(relative, "..") == nullptr
                           ? OpenRoot(root, true)
                           : -1;
        if (fd >= 0) close(fd);
        return fd >= 0;
    }
    const std::string name = LeafName(leaf);
    const int child = OpenChildFolder(folder, name.c_str(), true);
    close(folder);
    if (child < 0) return false;
    close(child);
    return true;
}

namespace {

// A temporary of an atomic write is named ".<leaf>.<pid>.<n>.tmp" beside its
// target, the leaf cut to this many bytes.
constexpr int kTemporaryLeafBytes = 200;

// The name a temporary is for (as cut) and its writer's process; false for any other name.
bool ParseTemporary(const char* name, std::string* leaf, long* pid) {
    const size_t length = strlen(name);
    if (length < 9 || name[0] != '.' || strcmp(name + length - 4, ".tmp") != 0) return false;
    size_t end = length - 4;
    size_t digits[2] = {0, 0};  // where the counter's digits begin, then the process's
    for (size_t& start : digits) {
        start = end;
        while (start > 1 && name[start - 1] >= '0' && name[start - 1] <= '9') --start;
        if (start == end || end - start > 9 || name[start - 1] != '.') return false;
        end = start - 1;
    }
    if (end <= 1) return false;
    leaf->assign(name + 1, end - 1);
    *pid = strtol(name + digits[1], nullptr, 10);
    return true;
}

// A temporary's writer is gone, so its write never ends: no process has its
// number, or it is this one, which sweeps before it writes anything.
bool WriterGone(long pid) {
    return pid > 0 && (pid == getpid() || (kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH));
}

// Removes the stale temporaries among the open folder's files: of any name
// (onlyFor null), or only those written for the file onlyFor. Below the save
// area it goes down into folders (never links, at most kMaxDepth deep), and
// beside the file that each file link leads to, for that file alone.
void SweepFolder(int folder, const char* onlyFor, int depthLeft) {
    const int listing = dup(folder);
    DIR* dir = listing >= 0 ? fdopendir(listing) : nullptr;
    if (dir == nullptr) {
        if (listing >= 0) close(listing);
        return;
    }
    const std::string wanted = onlyFor != nullptr ? std::string(onlyFor).substr(0, kTemporaryLeafBytes) : "";
    for (struct dirent* entry = readdir(dir); entry != nullptr; entry = readdir(dir)) {
        const char* name = entry->d_name;
        struct stat info;
        if (strcmp(name, ".") == 0 || strcmp(name, "..") == 0 || fstatat(folder, name, &info, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        std::string leaf;
        long pid = 0;
        if (S_ISREG(info.st_mode) && ParseTemporary(name, &leaf, &pid) && (onlyFor == nullptr || leaf == wanted) &&
            WriterGone(pid)) {
            unlinkat(folder, name, 0);
        } else if (onlyFor == nullptr && S_ISDIR(info.st_mode) && depthLeft > 0) {
            const int child = openat(folder, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (child >= 0) {
                SweepFolder(child, nullptr, depthLeft - 1);
                close(child);
            }
        } else if (onlyFor == nullptr && S_ISLNK(info.st_mode)) {
            std::string target = name;
            const int home = FollowFileLinks(folder, &target);
            if (home >= 0) {
                SweepFolder(home, target.c_str(), 0);
                close(home);
            }
        }
    }
    closedir(dir);
}

}  // namespace

void Support_SweepStaleTemporaries(const char* root) {
    constexpr int kMaxDepth = 32;
    const int folder = root != nullptr && root[0] != '\0' ? open(root, O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
    if (folder < 0) return;
    SweepFolder(folder, nullptr, kMaxDepth);
    close(folder);
}

bool Support_AtomicBeginAt(AtomicFileAt* file, int folder, const char* leaf) {
    static unsigned counter = 0;
    file->folder = folder;
    file->leaf = leaf;
    file->fd = -1;
    file->temporary[0] = '\0';
    for (int attempt = 0; attempt < 100 && file->fd < 0; ++attempt) {
        snprintf(file->temporary, sizeof file->temporary, ".%.*s.%d.%u.tmp", kTemporaryLeafBytes, leaf,
                 static_cast<int>(getpid()), ++counter);
        file->fd = openat(folder, file->temporary, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (file->fd < 0 && errno != EEXIST) break;
    }
    if (file->fd < 0) file->temporary[0] = '\0';
    return file->fd >= 0;
}

bool Support_AtomicWrite(AtomicFileAt* file, const void* data, size_t size) {
    if (file->fd < 0) return false;
    const auto* bytes = static_cast<const uint8_t*>(data);
    size_t done = 0;
    while (done < size) {
        const ssize_t wrote = write(file->fd, bytes + done, size - done);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) return false;
        done += static_cast<size_t>(wrote);
    }
    return true;
}

bool Support_AtomicCommit(AtomicFileAt* file) {
    if (file->fd < 0) return false;
    bool ok = fsync(file->fd) == 0;
    ok = (close(file->fd) == 0) && ok;
    file->fd = -1;
    ok = ok && renameat(file->folder, file->temporary, file->folder, file->leaf) == 0;
    if (!ok) unlinkat(file->folder, file->temporary, 0);
    // The new name is the folder's: synced too, a write reported done survives a power loss (a
    // file system that cannot sync a folder says EINVAL, and has nothing to sync).
    else if (fsync(file->folder) != 0 && errno != EINVAL) ok = false;
    file->temporary[0] = '\0';
    return ok;
}

void Support_AtomicAbort(AtomicFileAt* file) {
    if (file->fd >= 0) close(file->fd);
    file->fd = -1;
    if (file->temporary[0] != '\0') unlinkat(file->folder, file->temporary, 0);
    file->temporary[0] = '\0';
}

namespace {

// What a whole-file replace writes: a block in memory, or what an open file has left.
struct AtomicSource {
    const void* data = nullptr;
    size_t size = 0;
    int fd = -1;
};

bool WriteSource(AtomicFileAt* file, const AtomicSource& source) {
    if (source.fd < 0) return Support_AtomicWrite(file, source.data, source.size);
    uint8_t block[65536];
    for (;;) {
        const ssize_t got = read(source.fd, block, sizeof block);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return false;
        if (got == 0) return true;
        if (!Support_AtomicWrite(file, block, static_cast<size_t>(got))) return false;
    }
}

bool WriteAtomicAt(int folder, const char* leaf, const AtomicSource& source) {
    std::string name = leaf != nullptr ? leaf : "";
    const int home = FollowFileLinks(folder, &name);
    if (home < 0) return false;
    // A file marked read-only stays as it is, as on systems where the mark
    // binds everyone; the new file keeps the old one's permissions.
    struct stat old;
    const bool exists = fstatat(home, name.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0;
    bool written = false;
    if (!exists || (S_ISREG(old.st_mode) && (old.st_mode & S_IWUSR) != 0)) {
        AtomicFileAt file;
        if (Support_AtomicBeginAt(&file, home, name.c_str()) && WriteSource(&file, source)) {
            if (exists) fchmod(file.fd, old.st_mode & 07777);
            written = Support_AtomicCommit(&file);
        } else {
            Support_AtomicAbort(&file);
        }
    }
    close(home);
    return written;
}

}  // namespace

bool Support_WriteFileAtomicAt(int folder, const char* leaf, const void* data, size_t size) {
    AtomicSource source;
    source.data = data;
    source.size = size;
    return WriteAtomicAt(folder, leaf, source);
}

bool Support_WriteFileAtomicFromAt(int folder, const char* leaf, int sourceFd) {
    if (sourceFd < 0) return false;
    AtomicSource source;
    source.fd = sourceFd;
    return WriteAtomicAt(folder, leaf, source);
}

bool Support_RenameNoReplaceAt(int oldFolder, const char* oldLeaf, int newFolder, const char* newLeaf) {
    if (renameat2(oldFolder, oldLeaf, newFolder, newLeaf, RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    // File systems without the flag: a hard link fails when the target exists.
    if (linkat(oldFolder, oldLeaf, newFolder, newLeaf, 0) != 0) return false;
    if (unlinkat(oldFolder, oldLeaf, 0) != 0) {
        unlinkat(newFolder, newLeaf, 0);
        return false;
    }
    return true;
}

bool Support_MoveFileNoReplaceAt(int oldFolder, const char* oldLeaf, int newFolder, const char* newLeaf) {
    std::string name = oldLeaf != nullptr ? oldLeaf : "";
    const int home = FollowFileLinks(oldFolder, &name);
    if (home < 0) return false;
    const bool moved = Support_RenameNoReplaceAt(home, name.c_str(), newFolder, newLeaf);
    close(home);
    return moved;
}

// --- temporary folder -----------------------------------------------------------

namespace {
char s_tempFolder[1024] = "";
}

void Support_InitTempFolder() {
    const char* base = getenv("TMPDIR");
    if (base == nullptr || base[0] == '\0' || strlen(base) > 256) base = "/tmp";
    char pattern[1024];
    snprintf(pattern, sizeof pattern, "%s/pf_ttt_XXXXXX", base);
    if (mkdtemp(pattern) == nullptr) {
        TraceConsole->Output("Unable to create the temporary folder under %s\n", base);
        s_tempFolder[0] = '\0';
        return;
    }
    snprintf(s_tempFolder, sizeof s_tempFolder, "%s", pattern);
}

void Support_InitFileModule() { Support_InitTempFolder(); }

const char* Support_GetTempFolder() { return s_tempFolder; }

const char* Support_GetTempDirectory() { return s_tempFolder; }

void Support_DeleteTempFolder() {
    if (s_tempFolder[0] == '\0') return;
    Support_DeleteFolderTree(s_tempFolder);
    s_tempFolder[0] = '\0';
}

// --- programs and dialogs -----------------------------------------------------------

bool Support_ShellOpen(const char* file, const char* /*parameters*/, const char* /*folder*/) {
    TraceConsole->Output("Opening documents is not allowed: %s\n", file != nullptr ? file : "");
    return false;
}

bool Support_CreateProcess(const char* program, const char* /*arguments*/, const char* /*folder*/, bool /*wait*/) {
    if (program == nullptr) return false;
    TraceConsole->Output("Starting programs is not allowed: %s\n", program);
    return false;
}

char* Support_AskGameFile() { return nullptr; }

// --- directory search and attributes ------------------------------------------------

void FileFindList_Add(FileFindList* list, const char* name) {
    if (list == nullptr || name == nullptr || strcmp(name, ".") == 0 || strcmp(name, "..") == 0) return;
    for (int32_t i = 0; i < list->count; ++i)
        if (strcmp(list->names[i], name) == 0) return;
    if (list->count == list->capacity) {
        list->capacity = list->capacity == 0 ? 16 : list->capacity * 2;
        MemoryManager_ReallocHolder(&list->names, sizeof(char*) * static_cast<size_t>(list->capacity), __FILE__,
                                    __LINE__);
    }
    list->names[list->count++] = MEM_STRDUP(name);
}

void FileFindList_Clear(FileFindList* list) {
    if (list == nullptr) return;
    for (int32_t i = 0; i < list->count; ++i) MemoryManager_Free(list->names[i]);
    MemoryManager_Free(list->names);
    list->names = nullptr;
    list->count = 0;
    list->capacity = 0;
    list->cursor = 0;
}

namespace {

int32_t AttributesOf(const struct stat& info, const char* name) {
    int32_t bits = 0;
    if (S_ISDIR(info.st_mode)) bits |= kFileAttrDirectory;
    else bits |= kFileAttrArchive;
    if ((info.st_mode & S_IWUSR) == 0) bits |= kFileAttrReadOnly;
    if (name != nullptr && name[0] == '.') bits |= kFileAttrHidden;
    return bits & kFileAttrMask;
}

void FindOne(FileFindList* found, const char* pattern, int32_t wanted) {
    if (pattern == nullptr || pattern[0] == '\0') return;
    const char* separator = LastSeparator(pattern);
    std::string folder = separator == nullptr ? "." : std::string(pattern, static_cast<size_t>(separator - pattern));
    if (folder.empty()) folder = "/";
    std::string mask = separator == nullptr ? pattern : separator + 1;
    if (mask == "*.*") mask = "*";  // every name, with or without a dot
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) return;
    for (struct dirent* entry = readdir(dir); entry != nullptr; entry = readdir(dir)) {
        if (fnmatch(mask.c_str(), entry->d_name, FNM_CASEFOLD) != 0) continue;
        struct stat info;
        if (fstatat(dirfd(dir), entry->d_name, &info, 0) != 0) continue;
        const int32_t bits = AttributesOf(info, entry->d_name);
        bool pass;
        if ((bits & kFileAttrDirectory) != 0) pass = (wanted & kFileAttrDirectory) != 0;
        else pass = (wanted & ~kFileAttrDirectory) == 0 || (wanted & bits & kFileAttrMask) != 0;
        if (pass) FileFindList_Add(found, entry->d_name);
    }
    closedir(dir);
}

}  // namespace

void File_FindMatches(FileFindList* found, const char* firstPattern, const char* secondPattern, double attributes) {
    const int32_t wanted = (attributes > -2147483648.0 && attributes < 2147483648.0) ? static_cast<int32_t>(attributes) : 0;
    FindOne(found, firstPattern, wanted);
    FindOne(found, secondPattern, wanted);
}

int32_t File_GetAttributes(const char* path) {
    struct stat info;
    if (path == nullptr || path[0] == '\0' || stat(path, &info) != 0) return 0;
    const char* separator = LastSeparator(path);
    return AttributesOf(info, separator != nullptr ? separator + 1 : path);
}
