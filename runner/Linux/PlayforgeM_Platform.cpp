// The entry's platform routines: paths, unflattening, the headless crash
// handlers, the splash picture and the small switches.

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Files/Function/Function_Data_Structures.h"
#include "Files/IO/Linux/LoadSave.h"
#include "Files/Run/Run_Services.h"
#include "Files/Runner/GameHeader.h"
#include "Files/Support/Linux/Support_FileM.h"
#include "Linux/PlayforgeM.h"
#include "Platform/MemoryManager.h"

// Answers where the executable lives, moves files whose names spell a path with '@' into real
// subfolders, ends a headless run on a crash or reported error, and draws the splash picture. The
// executable's path is read once into shared strings, which the path getters and the unflattening
// pass both use. Unflattening lists a folder first, then turns each name into a relative path,
// checks the file and renames it through folder descriptors. The splash keeps its file bytes and
// its texture id between frames, and a negative frame number releases the bytes.
bool g_RangeChecking = true;

namespace {

constexpr size_t kFlattenedNameSize = 2048;
constexpr char kSplashFile[] = "splash.png";
constexpr char kCrashLine[] = "Exception detected during the unit tests!\n";

std::string s_exePath;
std::string s_exeFolder;

// Fills both strings on the first successful call. A failed readlink leaves s_exePath empty, so
// the next call tries again, and the folder falls back to "./".
void ComputeExePath() {
    if (!s_exePath.empty()) return;
    char path[PATH_MAX + 1];
    const ssize_t length = readlink("/proc/self/exe", path, PATH_MAX);
    // readlink writes no terminating NUL, so the returned length alone bounds the text; -1 becomes
    // an empty path.
    s_exePath.assign(path, length > 0 ? static_cast<size_t>(length) : 0);
    const size_t cut = s_exePath.rfind('/');
    // The slash is kept: "/opt/game/runner" gives "/opt/game/". The comparison and the substr in
    // Win32_UnflattenFiles rely on it.
    s_exeFolder = cut != std::string::npos ? s_exePath.substr(0, cut + 1) : std::string("./");
}

// --- unflattening ----------------------------------------------------------------------

// The relative path a flattened name spells, or "" when it must stay: every
// part must be a real name (not empty, ".", or ".."), so the result can only
// name a place below the folder.
std::string UnflattenedPath(const char* name) {
    if (std::strchr(name, '@') == nullptr || std::strlen(name) >= kFlattenedNameSize) return "";
    std::string path;
    std::string part;
    for (const char* c = name;; ++c) {
        // The terminating NUL closes the last part just as '@' closes the others, so the final
        // name passes the same check before the path is returned.
        if (*c == '@' || *c == '\0') {
            if (part.empty() || part == "." || part == "..") return "";
            path += part;
            if (*c == '\0') return path;
            path += '/';
            part.clear();
        } else {
            part += *c;
        }
    }
}

// A plain file that is neither read-only nor hidden (a link is not followed and never moved).
bool IsMovableFile(int folderFd, const char* name) {
    if (name[0] == '.') return false;
    struct stat info;
    if (fstatat(folderFd, name, &info, AT_SYMLINK_NOFOLLOW) != 0) return false;
    // Tests the owner's write bit in the file's mode, not whether this process may write to it.
    return S_ISREG(info.st_mode) && (info.st_mode & S_IWUSR) != 0;
}

// --- headless crash handlers ---------------------------------------------------------------

alignas(16) char s_alternateStack[64 * 1024];

// Installed for the fatal signals of a headless run. _exit skips exit handlers and static
// destructors, which could fault again on damaged state.
void OnCrashSignal(int) {
    // Only async-signal-safe calls here.
    ssize_t written = write(STDOUT_FILENO, kCrashLine, sizeof kCrashLine - 1);
    (void)written;
    _exit(1);
}

// --- splash --------------------------------------------------------------------------------

uint8_t* s_splashBytes = nullptr;
size_t s_splashSize = 0;
int32_t s_splashTexture = -1;

// Starts from the global window size, which stands unless the windowSize service is installed and
// overwrites it.
void WindowSize(int32_t* width, int32_t* height) {
    *width = g_WindowWidth;
    *height = g_WindowHeight;
    if (g_RunServices.windowSize != nullptr) g_RunServices.windowSize(width, height);
}

}  // namespace

// --- paths ---------------------------------------------------------------------------------

const char* Win32_GetExePath() {
    ComputeExePath();
    return s_exePath.c_str();
}

const char* Win32_GetExeFolder() {
    ComputeExePath();
    return s_exeFolder.c_str();
}

const char* Win32_GetBundleFolder() { return LoadSave_GetBundleFolder(); }

const char* Win32_GetSavePrePend() { return LoadSave_GetSavePrePend(); }

// --- unflattening --------------------------------------------------------------------------

void Win32_UnflattenFiles(const char* folder) {
    if (folder == nullptr || folder[0] == '\0') return;
    DIR* listing = opendir(folder);
    if (listing == nullptr) return;
    // Collect first: moving while listing could show a moved entry again.
    std::string names;
    while (const dirent* entry = readdir(listing)) {
        if (std::strchr(entry->d_name, '@') == nullptr) continue;
        // The names share one buffer, each ended by a NUL: "a@b" and "c@d" start at offsets 0 and
        // 4, and the loop below steps by length plus one.
        names.append(entry->d_name).push_back('\0');
    }
    closedir(listing);
    // The running executable stays where it is.
    ComputeExePath();
    char* real = realpath(folder, nullptr);
    const bool exeFolder = real != nullptr && std::string(real) + "/" == s_exeFolder;
    std::free(real);
    // Holds the executable's bare file name only when the folder is its own; otherwise it is empty
    // and equals no listed name.
    const std::string self = exeFolder ? s_exePath.substr(s_exeFolder.size()) : std::string();
    for (size_t at = 0; at < names.size(); at += std::strlen(names.c_str() + at) + 1) {
        const char* name = names.c_str() + at;
        if (self != name) Win32_MoveFlattenedFile(folder, name);
    }
}

// Returns true only when the rename succeeded. Each early return comes before a descriptor is
// open, and later paths close what they opened.
bool Win32_MoveFlattenedFile(const char* folder, const char* name) {
    if (folder == nullptr || name == nullptr) return false;
    const std::string target = UnflattenedPath(name);
    if (target.empty()) return false;
    const int folderFd = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0) return false;
    bool moved = false;
    if (IsMovableFile(folderFd, name)) {
        // The folders are made outermost first, below the folder only, never through a link.
        const char* leaf = nullptr;
        const int parentFd = Support_OpenParentBeneath(folder, target.c_str(), true, &leaf);
        if (parentFd >= 0) {
            moved = Support_RenameNoReplaceAt(folderFd, name, parentFd, leaf);
            close(parentFd);
        }
    }
    close(folderFd);
    return moved;
}

// --- headless crash handlers -------------------------------------------------------------------

void Win32_InstallHeadlessHandlers() {
    // The alternate stack must be registered for SA_ONSTACK to have effect. SA_RESETHAND restores
    // the default action on entry, so the same signal raised again ends the process instead of
    // re-entering the handler.
    stack_t stack{};
    stack.ss_sp = s_alternateStack;
    stack.ss_size = sizeof s_alternateStack;
    sigaltstack(&stack, nullptr);  // a stack overflow still reaches the handler
    struct sigaction action{};
    action.sa_handler = OnCrashSignal;
    action.sa_flags = SA_ONSTACK | SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) sigaction(signal, &action, nullptr);
}

void Win32_HeadlessErrorHandler(int32_t errorType, const char* file, int32_t line, const char* text) {
    std::printf("Error type %d at %s line %d in %s", errorType, file != nullptr ? file : "", line,
                text != nullptr ? text : "");
    // _exit does not flush stdio buffers, so without this the message could be lost when stdout is
    // a pipe or file.
    std::fflush(stdout);
    _exit(1);
}

// --- splash ----------------------------------------------------------------------------------

bool Splash_IsAvailable() { return LoadSave_BundleFileExists(kSplashFile); }

// Gives the picture's edges as fractions of the window, centred with its aspect kept. A size of
// zero or less, or equal aspects, leaves the full rectangle 0 to 1.
void Splash_FitRect(int32_t width, int32_t height, int32_t w, int32_t h, float* left, float* top, float* right,
                    float* bottom) {
    *left = *top = 0.0f;
    *right = *bottom = 1.0f;
    if (width <= 0 || height <= 0 || w <= 0 || h <= 0) return;
    const float windowAspect = static_cast<float>(width) / static_cast<float>(height);
    const float pictureAspect = static_cast<float>(w) / static_cast<float>(h);
    if (windowAspect > pictureAspect) {  // spans the height
        // An 800x600 picture in a 1600x900 window: 1.333 / 1.778 = 0.75, so the margin is 0.125
        // and the picture runs from 0.125 to 0.875.
        const float margin = (1.0f - pictureAspect / windowAspect) / 2.0f;
        *left = margin;
        *right = 1.0f - margin;
    } else if (windowAspect < pictureAspect) {  // spans the width
        const float margin = (1.0f - windowAspect / pictureAspect) / 2.0f;
        *top = margin;
        *bottom = 1.0f - margin;
    }
}

void Splash_DrawFrame(int32_t n) {
    if (n < 0) {
        MemoryManager_Free(s_splashBytes);
        s_splashBytes = nullptr;
        s_splashSize = 0;
        return;
    }
    if (!Splash_IsAvailable()) return;
    if (s_splashBytes == nullptr) s_splashBytes = LoadSave_ReadBundleFile(kSplashFile, &s_splashSize);
    if (s_splashBytes == nullptr) return;
    // Created once and reused on later frames; while the id stays negative, each frame tries
    // again.
    if (s_splashTexture < 0 && g_RunServices.textureCreateFromData != nullptr)
        s_splashTexture = g_RunServices.textureCreateFromData(s_splashBytes, s_splashSize);
    if (s_splashTexture < 0) return;
    int32_t w = 0;
    int32_t h = 0;
    if (g_RunServices.textureSize == nullptr || !g_RunServices.textureSize(s_splashTexture, &w, &h)) return;
    int32_t width = 0;
    int32_t height = 0;
    WindowSize(&width, &height);
    float left, top, right, bottom;
    Splash_FitRect(width, height, w, h, &left, &top, &right, &bottom);
    RunServices_Call(g_RunServices.drawSplashQuad, s_splashTexture, left, top, right, bottom, width, height);
}

// --- small routines ----------------------------------------------------------------------------

void Runner_SetCheckedMode(bool checked) {
    g_RangeChecking = checked;
    DsGrid_SelectAccessors(checked);
    RunServices_Call(g_RunServices.selectVertexBuiltins, checked);
}

// The result takes the sign of a: -7 and 3 give -1. A zero b gives NaN.
float Math_FloatMod(float a, float b) {
    return static_cast<float>(std::fmod(static_cast<double>(a), static_cast<double>(b)));
}
