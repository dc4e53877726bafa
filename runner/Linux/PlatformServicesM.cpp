/*
 * Gives the runner its clipboard, joysticks, locale, machine id, process priority, child programs
 * and file dialogs on Linux, through SDL and POSIX calls. Joystick reads, spawning and file
 * dialogs each first consult a replaceable function pointer, and use the built-in way when it is
 * null. In a headless run the built-in paths leave the desktop clipboard, joystick devices and
 * file dialogs alone. Detached children are remembered until Platform_ReapChildren collects them,
 * while a file dialog's program is waited for on the spot. Text handed out as char* is a fresh
 * MEM_ALLOC block made by CopyText.
 */
#include "Linux/PlatformServicesM.h"

#include <SDL.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Linux/Graphics_DisplayM.h"
#include "Linux/MessageBoxM.h"
#include "Linux/QuitRequestM.h"
#include "Platform/MemoryManager.h"
#include "Platform/Switches.h"

extern char** environ;

namespace {

constexpr const char* kNoMachineId = "NOT SUPPORTED";
constexpr uint32_t kJoystickCentre = 32767;
constexpr uint32_t kHatCentred = 65535;

// Copies the terminator too, hence length + 1. The new block is independent of the source, so the
// source may be freed or changed afterwards.
char* CopyText(const char* text) {
    const size_t length = std::strlen(text);
    auto* copy = static_cast<char*>(MEM_ALLOC(length + 1));
    std::memcpy(copy, text, length + 1);
    return copy;
}

// --- the clipboard ---

// Headless, or without a display, the desktop's clipboard is out of reach:
// the run keeps one of its own, so what a script puts there it can read back.
// A headless run never touches the desktop's, even when video is running.
std::string s_ownClipboard;

// The headless test comes first, so such a run does not even try to start video for the clipboard.
bool DesktopClipboard() { return !g_isHeadless && GR_Display_StartVideo(); }

// --- joysticks through SDL ---

bool (*s_joystickReader)(int32_t, JoystickSnapshot*) = nullptr;
bool s_joystickStarted = false;
// Remembers a failed start so that later queries do not repeat it; Joystick_Shutdown clears it and
// allows another try.
bool s_joystickFailed = false;

// Starts SDL's joystick subsystems on the first query rather than at startup; later calls return
// the remembered outcome.
bool JoystickReady() {
    if (s_joystickStarted) return true;
    if (s_joystickFailed) return false;
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER) != 0) {
        s_joystickFailed = true;
        return false;
    }
    s_joystickStarted = true;
    return true;
}

// Shifts SDL's signed axis range to 0..65535: -32768 becomes 0, 0 becomes 32768 and 32767 becomes
// 65535. The sum is done in 32 bits, so it cannot overflow.
uint32_t AxisToRange(int16_t value) { return static_cast<uint32_t>(static_cast<int32_t>(value) + 32768) & 0xFFFFu; }

// Directions are hundredths of a degree clockwise from up, so right is 9000 (90 degrees) and left
// 27000. A centred hat, or a combination not listed, gives kHatCentred, which lies outside the
// range of angles.
uint32_t HatToHundredths(uint8_t hat) {
    switch (hat) {
        case SDL_HAT_UP: return 0;
        case SDL_HAT_RIGHTUP: return 4500;
        case SDL_HAT_RIGHT: return 9000;
        case SDL_HAT_RIGHTDOWN: return 13500;
        case SDL_HAT_DOWN: return 18000;
        case SDL_HAT_LEFTDOWN: return 22500;
        case SDL_HAT_LEFT: return 27000;
        case SDL_HAT_LEFTUP: return 31500;
        default: return kHatCentred;
    }
}

SDL_Joystick* s_sticks[2] = {nullptr, nullptr};  // kept open between queries

// The opened device for joystick slot 0 or 1, reopened after it was unplugged.
SDL_Joystick* OpenStick(int index) {
    // A reference into s_sticks, so the assignment below also updates the kept handle. When no
    // device has this index the slot becomes null, and the next query tries again.
    SDL_Joystick*& stick = s_sticks[index];
    if (stick != nullptr && SDL_JoystickGetAttached(stick) == SDL_TRUE) return stick;
    if (stick != nullptr) SDL_JoystickClose(stick);
    stick = index < SDL_NumJoysticks() ? SDL_JoystickOpen(index) : nullptr;
    return stick;
}

bool SdlJoystickRead(int32_t number, JoystickSnapshot* out) {
    // A headless run takes no input from devices: the same run gives the same game.
    if (g_isHeadless || !JoystickReady()) return false;
    // Refreshes the device state here, so the values read below do not depend on the event loop
    // having run.
    SDL_JoystickUpdate();
    // Only number 2 selects the second slot; any other number reads the first.
    const int index = number == 2 ? 1 : 0;
    SDL_Joystick* stick = OpenStick(index);
    if (stick == nullptr) return false;
    *out = JoystickSnapshot{};
    const char* name = SDL_IsGameController(index) ? SDL_GameControllerNameForIndex(index) : SDL_JoystickName(stick);
    std::snprintf(out->name, sizeof out->name, "%s", name != nullptr ? name : "");
    const int axes = SDL_JoystickNumAxes(stick);
    const int buttons = SDL_JoystickNumButtons(stick);
    const int hats = SDL_JoystickNumHats(stick);
    out->axisCount = axes > 0 ? axes : 0;
    out->buttonCount = buttons > 0 ? buttons : 0;
    out->capabilities = (hats > 0 || axes > 2) ? 1u : 0u;
    // All six entries are filled: a stick with two axes gives real values in 0 and 1 and the
    // centre value in 2 to 5.
    for (int a = 0; a < 6; ++a) out->axes[a] = a < axes ? AxisToRange(SDL_JoystickGetAxis(stick, a)) : kJoystickCentre;
    // The mask has 32 bits, so buttons past the first 32 are counted in buttonCount but not
    // reported here. Button 3 sets the value 8.
    for (int b = 0; b < buttons && b < 32; ++b)
        if (SDL_JoystickGetButton(stick, b) != 0) out->buttons |= 1u << b;
    // Only the first hat is reported.
    out->pov = hats > 0 ? HatToHundredths(SDL_JoystickGetHat(stick, 0)) : kHatCentred;
    return true;
}

// --- child programs ---

bool (*s_spawner)(const char* const*) = nullptr;
FileDialogRunner s_dialogRunner = nullptr;
std::vector<pid_t> s_children;

// Starts argv[0], looked up on PATH, with this process's environment. Standard input is /dev/null,
// so the child cannot take the terminal's input. A stdoutFd of -1 leaves its output where the
// runner's goes. outPid is written only on success.
bool SpawnProcess(const char* const* argv, int stdoutFd, pid_t* outPid) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // The duplicate on standard output does not inherit close-on-exec, so it stays open in the
    // child while the original pipe descriptors close.
    if (stdoutFd >= 0) posix_spawn_file_actions_adddup2(&actions, stdoutFd, STDOUT_FILENO);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, const_cast<char* const*>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawnp returns the error number itself instead of setting errno; 0 means started.
    if (rc != 0) return false;
    *outPid = pid;
    return true;
}

bool SpawnDetached(const char* const* argv) {
    pid_t pid = 0;
    if (!SpawnProcess(argv, -1, &pid)) return false;
    // Kept so that Platform_ReapChildren can collect the exit status; an ended child would
    // otherwise stay a zombie.
    s_children.push_back(pid);
    return true;
}

// The program's path when an executable of that name is on PATH.
bool OnPath(const char* program) {
    // Splits PATH at the colons: for "/usr/bin:/bin" and zenity it tests /usr/bin/zenity, then
    // /bin/zenity. Empty entries are skipped. After the last entry start is one past the length,
    // which ends the loop.
    const char* path = std::getenv("PATH");
    if (path == nullptr) return false;
    std::string dirs = path;
    size_t start = 0;
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        const std::string candidate = dirs.substr(start, end - start) + "/" + program;
        if (end > start && access(candidate.c_str(), X_OK) == 0) return true;
        start = end + 1;
    }
    return false;
}

// Runs the argument list and gives its standard output; false when it did
// not start or did not end with status 0 (a cancelled dialog).
bool RunCapture(const std::vector<std::string>& args, std::string* output) {
    int fds[2];
    // Close-on-exec keeps both pipe ends out of other programs the runner starts; a stray copy of
    // the write end would hold back the end of the output.
    if (pipe2(fds, O_CLOEXEC) != 0) return false;
    std::vector<const char*> argv;
    for (const std::string& a : args) argv.push_back(a.c_str());
    // The argument list must end with null. The pointers refer to the strings in args, which
    // outlive the call.
    argv.push_back(nullptr);
    pid_t pid = 0;
    const bool started = SpawnProcess(argv.data(), fds[1], &pid);
    // The parent's write end has to close before reading: while it is open, read would never
    // report the end of the output, even after the child has gone.
    close(fds[1]);
    if (!started) {
        close(fds[0]);
        return false;
    }
    // A dialog program: a quit signal ends it, and so the wait (QuitRequestM.h).
    QuitRequest_BeginDialog();
    // The child is registered before the first blocking read, because that read can last as long
    // as the user leaves the dialog open.
    QuitRequest_AddDialogChild(pid);
    char chunk[512];
    for (;;) {
        // Reads until the end of the output (0) or a real error; a read interrupted by a signal is
        // repeated.
        const ssize_t n = read(fds[0], chunk, sizeof chunk);
        if (n > 0) output->append(chunk, static_cast<size_t>(n));
        else if (n == 0 || errno != EINTR) break;
    }
    close(fds[0]);
    int status = 0;
    // Collects the child here, as its pid is not in s_children. An interrupted wait is repeated.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    QuitRequest_EndDialog();
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// "Text|*.txt;*.text|All|*.*" as (description, patterns) pairs.
std::vector<std::pair<std::string, std::string>> FilterPairs(const char* filter) {
    // The example gives ("Text", "*.txt *.text") and ("All", "*.*"): semicolons become spaces, the
    // separator that both dialog programs receive. A description without patterns at the end is
    // dropped, and a null or empty filter gives no pairs.
    std::vector<std::pair<std::string, std::string>> pairs;
    if (filter == nullptr) return pairs;
    std::vector<std::string> parts;
    std::string part;
    for (const char* c = filter;; ++c) {
        // The terminator ends a part just as a bar does, so the last part is stored before the
        // loop stops.
        if (*c == '|' || *c == '\0') {
            parts.push_back(part);
            part.clear();
            if (*c == '\0') break;
        } else {
            part += *c;
        }
    }
    for (size_t i = 0; i + 1 < parts.size(); i += 2) {
        std::string patterns = parts[i + 1];
        for (char& ch : patterns)
            if (ch == ';') ch = ' ';
        pairs.emplace_back(parts[i], patterns);
    }
    return pairs;
}

}  // namespace

// --- clipboard ---------------------------------------------------------------------------------

bool Clipboard_HasText() {
    if (!DesktopClipboard()) return !s_ownClipboard.empty();
    return SDL_HasClipboardText() == SDL_TRUE;
}

// Returns null for an empty clipboard as well as for a failure, and otherwise a copy that the
// caller owns.
char* Clipboard_GetText() {
    if (!DesktopClipboard()) return s_ownClipboard.empty() ? nullptr : CopyText(s_ownClipboard.c_str());
    if (SDL_HasClipboardText() != SDL_TRUE) return nullptr;
    char* text = SDL_GetClipboardText();
    if (text == nullptr) return nullptr;
    // SDL's string must go back through SDL_free, so the caller gets a MEM_ALLOC copy instead of
    // the string itself.
    char* copy = text[0] != '\0' ? CopyText(text) : nullptr;
    SDL_free(text);
    return copy;
}

void Clipboard_SetText(const char* text) {
    // An empty text empties the clipboard.
    if (!DesktopClipboard()) s_ownClipboard = text != nullptr ? text : "";
    else SDL_SetClipboardText(text != nullptr ? text : "");
}

// --- joysticks ---------------------------------------------------------------------------------

bool Joystick_Read(int32_t number, JoystickSnapshot* out) {
    return s_joystickReader != nullptr ? s_joystickReader(number, out) : SdlJoystickRead(number, out);
}

void Joystick_SetReader(bool (*reader)(int32_t, JoystickSnapshot*)) { s_joystickReader = reader; }

// Closes the sticks before the subsystem they belong to, then resets the flags, so a later
// Joystick_Read starts afresh.
void Joystick_Shutdown() {
    for (SDL_Joystick*& stick : s_sticks) {
        if (stick != nullptr) SDL_JoystickClose(stick);
        stick = nullptr;
    }
    if (s_joystickStarted) SDL_QuitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER);
    s_joystickStarted = false;
    s_joystickFailed = false;
}

// --- the window and the screen ----------------------------------------------------------------

bool Window_SdlHasFocus() { return SDL_WasInit(SDL_INIT_VIDEO) != 0 && SDL_GetKeyboardFocus() != nullptr; }

// Reports the horizontal and vertical values of display 0. On failure, or when a value is not
// positive, x and y stay untouched.
bool Display_GetDpi(double* x, double* y) {
    float h = 0.0f, v = 0.0f;
    if (!GR_Display_StartVideo() || SDL_GetDisplayDPI(0, nullptr, &h, &v) != 0 || h <= 0.0f || v <= 0.0f) return false;
    *x = h;
    *y = v;
    return true;
}

// --- keyboard toggles --------------------------------------------------------------------------

bool Keyboard_NumLockOn() { return (SDL_GetModState() & KMOD_NUM) != 0; }

void Keyboard_SetNumLock(bool on) {
    // The runner's own view of the toggle; the system's lamp is the desktop's business.
    const SDL_Keymod mods = SDL_GetModState();
    // Changes only the Num Lock bit; the other modifiers, such as a held Shift, keep their state.
    SDL_SetModState(static_cast<SDL_Keymod>(on ? (mods | KMOD_NUM) : (mods & ~KMOD_NUM)));
}

// --- the machine and the user ------------------------------------------------------------------

char* Os_GetMachineId() {
    for (const char* path : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
        FILE* file = std::fopen(path, "rb");
        if (file == nullptr) continue;
        char line[1024] = {};
        const bool got = std::fgets(line, sizeof line, file) != nullptr;
        std::fclose(file);
        // Cuts at the first line end, or at the terminator when there is none. The zeroed buffer
        // makes this valid even when fgets read nothing.
        line[std::strcspn(line, "\r\n")] = '\0';
        if (got && line[0] != '\0') return CopyText(line);
    }
    return CopyText(kNoMachineId);
}

// Splits a name such as "pt_BR.UTF-8" into "pt" and "BR"; the encoding is ignored. "de" alone
// leaves the country empty. Both buffers hold 8 bytes, so at most 7 letters are taken to leave
// room for the terminator.
void Os_GetLocale(char language[8], char country[8]) {
    language[0] = country[0] = '\0';
    const char* locale = nullptr;
    // The first variable that is set and not empty wins, so LC_ALL overrides the other two.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && value[0] != '\0') {
            locale = value;
            break;
        }
    }
    if (locale == nullptr || std::strcmp(locale, "C") == 0 || std::strncmp(locale, "C.", 2) == 0 ||
        std::strcmp(locale, "POSIX") == 0) {
        std::strcpy(language, "en");  // the language of the default locale's messages
        return;
    }
    int i = 0;
    const char* c = locale;
    for (; std::isalpha(static_cast<unsigned char>(*c)) && i < 7; ++c)
        language[i++] = static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
    language[i] = '\0';
    if (*c != '_') return;
    ++c;
    i = 0;
    for (; std::isalpha(static_cast<unsigned char>(*c)) && i < 7; ++c)
        country[i++] = static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
    country[i] = '\0';
}

// Maps levels -3..3 to nice values, where lower means more processor time: 3 gives -20, -3 gives
// 19. Level 0 and any unlisted level give 0.
void Os_SetProgramPriority(int32_t level) {
    int nice = 0;
    switch (level) {
        case 3: nice = -20; break;
        case 2: nice = -10; break;
        case 1: nice = -5; break;
        case -1: nice = 5; break;
        case -2: nice = 10; break;
        case -3: nice = 19; break;
        default: nice = 0; break;
    }
    // Raising the priority needs privileges; a refusal leaves it as it is.
    setpriority(PRIO_PROCESS, 0, nice);
}

// --- child programs ----------------------------------------------------------------------------

bool Platform_Spawn(const char* const* argv) {
    if (argv == nullptr || argv[0] == nullptr) return false;
    return s_spawner != nullptr ? s_spawner(argv) : SpawnDetached(argv);
}

void Platform_SetSpawner(bool (*spawner)(const char* const*)) { s_spawner = spawner; }

void Platform_ReapChildren() {
    for (size_t i = 0; i < s_children.size();) {
        int status = 0;
        // With WNOHANG the call returns 0 while the child still runs. An ended child gives its
        // pid, and one that can no longer be waited for gives -1; both are removed. The erase
        // moves the next pid to index i, so i advances only when nothing was removed.
        if (waitpid(s_children[i], &status, WNOHANG) != 0) s_children.erase(s_children.begin() + static_cast<long>(i));
        else ++i;
    }
}

// --- file dialogs ------------------------------------------------------------------------------

void FileDialog_SetRunner(FileDialogRunner runner) { s_dialogRunner = runner; }

// Prefers zenity and falls back to kdialog, blocking until the program ends. Null means that no
// file was chosen, whether through cancelling, failure or the lack of a display. The path returned
// is a new block.
char* FileDialog_Run(bool save, const char* filter, const char* defaultName, const char* folder, const char* title) {
    if (s_dialogRunner != nullptr) return s_dialogRunner(save, filter, defaultName, folder, title);
    if (g_isHeadless || !Platform_HasDisplay()) return nullptr;
    std::string start;
    if (folder != nullptr && folder[0] != '\0') start = std::string(folder) + "/";
    if (defaultName != nullptr) start += defaultName;
    const auto pairs = FilterPairs(filter);
    std::vector<std::string> args;
    if (OnPath("zenity")) {
        // Each argument reaches the program as it is, with no shell between, so spaces and quotes
        // in titles or paths need no escaping.
        args = {"zenity", "--file-selection"};
        if (save) {
            args.emplace_back("--save");
            args.emplace_back("--confirm-overwrite");
        }
        if (title != nullptr && title[0] != '\0') args.push_back(std::string("--title=") + title);
        if (!start.empty()) args.push_back("--filename=" + start);
        for (const auto& [description, patterns] : pairs)
            args.push_back("--file-filter=" + description + " | " + patterns);
    } else if (OnPath("kdialog")) {
        // The filter follows as a positional argument, so an empty start is passed as "." to keep
        // it in its place.
        args = {"kdialog", save ? "--getsavefilename" : "--getopenfilename", start.empty() ? "." : start};
        std::string kfilter;
        for (const auto& [description, patterns] : pairs)
            kfilter += (kfilter.empty() ? "" : "\n") + patterns + "|" + description;
        if (!kfilter.empty()) args.push_back(kfilter);
        if (title != nullptr && title[0] != '\0') {
            args.emplace_back("--title");
            args.emplace_back(title);
        }
    } else {
        return nullptr;  // no desktop dialog tool: the same as a cancelled dialog
    }
    std::string output;
    if (!RunCapture(args, &output)) return nullptr;
    // Removes the line end printed after the path. If only line ends came, find_last_not_of gives
    // npos, npos + 1 wraps to 0 and the whole string is erased, which then counts as no choice.
    output.erase(output.find_last_not_of("\r\n") + 1);
    return output.empty() ? nullptr : CopyText(output.c_str());
}
