// The profiler's file report: the call tree flattened by key, sorted by total
// time, written as text over the dump file (a new file renamed over the old,
// so a reader never sees half a report).

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Main.h"
#include "Files/Debug/Profiler.h"
#include "Files/Extension/Vexa_OsQueries.h"
#include "Files/IO/Linux/LoadSave.h"
#include "Files/Support/Linux/Support_FileM.h"
#include "Files/Variable/Variable_RunState.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"

namespace {

// Includes the terminator, so a formatted line keeps at most 1023 characters.
constexpr size_t kLineCapacity = 1024;

// Indexed directly by the os_type code, so the order is fixed: code 0 is "Win32" and code 6 is
// "Linux".
constexpr const char* kPlatformNames[] = {
    "Win32", "MacOSX", "PSP",    "iOS", "Android", "Symbian", "Linux",    "WindowsPhone", "Tizen",       "Windows8Native",
    "WiiU",  "3DS",    "PSVita", "BB10", "PS4",    "XboxOne", "PS3",      "Xbox360",      "Windows UWP", "Amazon",
};

// One row of the report: the sums of all tree nodes that share a key.
struct FlatEntry {
    uint32_t key;
    uint64_t calls;
    uint64_t totalTime;
};

// Appends one formatted line (cut to the line buffer) and its line break.
__attribute__((format(printf, 2, 3))) void AppendLine(std::string* out, const char* format, ...) {
    char line[kLineCapacity];
    va_list args;
    va_start(args, format);
    // vsnprintf cuts an overlong line but still terminates it. The line break is added afterwards,
    // so a cut line ends in one too.
    vsnprintf(line, sizeof line, format, args);
    va_end(args);
    out->append(line);
    out->push_back('\n');
}

// Fills the name table from the linked list of code entries. The flag makes every later call
// return at once, so both the report and single name lookups can call this freely.
void BuildCodeNames() {
    if (g_Profiler.codeNamesBuilt) return;
    g_Profiler.codeNamesBuilt = true;
    // The block count is only a starting size. The loop below raises it to fit the highest index:
    // with 3 blocks and an entry of index 7 the table gets 8 places.
    int32_t size = g_TotalCodeBlocks > 0 ? g_TotalCodeBlocks : 0;
    for (const CCode* code = g_pFirstCode; code != nullptr; code = code->m_pNext)
        if (code->m_Index >= size) size = code->m_Index + 1;
    g_Profiler.codeNames.assign(static_cast<size_t>(size), std::string());
    // A negative index is skipped, and a null name leaves its place empty, which
    // Profiler_EntryName shows as "<?>".
    for (const CCode* code = g_pFirstCode; code != nullptr; code = code->m_pNext)
        if (code->m_Index >= 0 && code->m_pName != nullptr)
            g_Profiler.codeNames[static_cast<size_t>(code->m_Index)] = code->m_pName;
}

std::vector<FlatEntry> Flatten() {
    std::vector<FlatEntry> flat;
    // Starts at 1 because node 0 is the root, not a measured entry.
    for (size_t i = 1; i < g_Profiler.nodes.size(); ++i) {
        const ProfilerNode& node = g_Profiler.nodes[i];
        // The same entry reached by two paths has two nodes. With 2 calls of 30 microseconds in
        // total and 1 call of 15, the row holds 3 calls and 45 microseconds.
        auto same = std::find_if(flat.begin(), flat.end(), [&](const FlatEntry& e) { return e.key == node.key; });
        if (same == flat.end()) {
            flat.push_back(FlatEntry{node.key, node.calls, node.totalTime});
        } else {
            same->calls += node.calls;
            same->totalTime += node.totalTime;
        }
    }
    // Stable, so rows with equal times stay in the order the tree first gave them.
    std::stable_sort(flat.begin(), flat.end(),
                     [](const FlatEntry& a, const FlatEntry& b) { return a.totalTime > b.totalTime; });
    return flat;
}

// The directory part of a path ("." for none) and its last part.
void SplitPath(const std::string& path, std::string* folder, std::string* leaf) {
    // "/a.txt" gives "/" and "a.txt"; a path ending in a slash gives an empty leaf, which
    // WriteReport refuses.
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        *folder = ".";
        *leaf = path;
    } else {
        *folder = slash == 0 ? "/" : path.substr(0, slash);
        *leaf = path.substr(slash + 1);
    }
}

bool WriteReport(const std::string& path, const std::string& text) {
    std::string folderPath;
    std::string leaf;
    SplitPath(path, &folderPath, &leaf);
    if (leaf.empty()) return false;
    int folder = open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The save folder is made on the first write into it, as for any saved file.
    const char* saveArea = LoadSave_GetSavePrePend();
    // Folders are created only for paths that begin with the save area. An empty save area has to
    // be ruled out first, since every path begins with an empty string.
    if (folder < 0 && saveArea[0] != '\0' && path.rfind(saveArea, 0) == 0 &&
        LoadSave_CreateDirectoryTree(folderPath.c_str()))
        folder = open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) return false;
    const bool written = Support_WriteFileAtomicAt(folder, leaf.c_str(), text.data(), text.size());
    close(folder);
    return written;
}

}  // namespace

const char* Profiler_PlatformName(int32_t osType) {
    constexpr int32_t count = static_cast<int32_t>(sizeof kPlatformNames / sizeof kPlatformNames[0]);
    return osType >= 0 && osType < count ? kPlatformNames[osType] : "?";
}

std::string Profiler_EntryName(uint32_t key) {
    // Undoes Profiler_Key: 0x10000007 gives kind 1 and index 7. The mask keeps the index from
    // being negative, so the checks below test only the upper bound.
    const int32_t kind = static_cast<int32_t>(key >> 28);
    const int32_t index = static_cast<int32_t>(key & 0x0FFFFFFFu);
    if (kind == kProfilerSection) {
        const char* label = Profiler_SectionLabel(index);
        if (label == nullptr) return "<?>";
        char name[kLineCapacity];
        snprintf(name, sizeof name, "[%s]", label);
        return name;
    }
    if (kind == kProfilerCode) {
        BuildCodeNames();
        if (static_cast<size_t>(index) < g_Profiler.codeNames.size() &&
            !g_Profiler.codeNames[static_cast<size_t>(index)].empty())
            return g_Profiler.codeNames[static_cast<size_t>(index)];
        return "<?>";
    }
    if (kind == kProfilerBuiltin && index < g_BuiltinFunctionCount && g_pBuiltinFunctions != nullptr)
        return g_pBuiltinFunctions[index].name;
    return "<?>";
}

std::string Profiler_DumpText() {
    BuildCodeNames();
    const std::vector<FlatEntry> flat = Flatten();
    const int32_t n = g_Profiler.frameCount;
    // The accumulated times are in microseconds; dividing by 1000 gives milliseconds.
    const float f = static_cast<float>(g_Profiler.totalFrameTime) / 1000.0f;
    const float s = static_cast<float>(g_Profiler.totalStepTime) / 1000.0f;
    // With no frames the averages are 0, not a division by zero.
    const double perFrame = n > 0 ? 1.0 / n : 0.0;

    std::string out;
    // The format's own line break plus the one AppendLine adds leave an empty line under the
    // title.
    AppendLine(&out, "%s (%s)\n", g_pGameFilePath != nullptr ? g_pGameFilePath : "",
               Profiler_PlatformName(Os_GetType()));
    AppendLine(&out, "%-30s %d", "Frame Count:", n);
    AppendLine(&out, "%-30s %d", "Frame total ms:", static_cast<int32_t>(f));
    AppendLine(&out, "%-30s %.2f", "Average frame time(ms):", static_cast<double>(f) * perFrame);
    AppendLine(&out, "%-30s %.2f", "Average step time(ms):", static_cast<double>(s) * perFrame);
    AppendLine(&out, "%s", "");
    AppendLine(&out, "%-50s %-12s %-12s %s", "CALL", "MS/FRAME", "MS/CALL", "CALLS/FRAME");
    for (const FlatEntry& e : flat) {
        // With 2 frames, 4 calls and 3000 microseconds the row reads 1.500 ms per frame, 0.750 ms
        // per call and 2.000 calls per frame.
        const double total = static_cast<double>(e.totalTime);
        const double perCall = e.calls > 0 ? total / static_cast<double>(e.calls) * 0.001 : 0.0;
        AppendLine(&out, "%-50s %-12.3f %-12.3f %.3f", Profiler_EntryName(e.key).c_str(), total * perFrame * 0.001,
                   perCall, static_cast<double>(e.calls) * perFrame);
    }
    return out;
}

namespace Profiler {

void Dump() {
    TraceConsole->Output("Dumping profile data to %s\n", g_Profiler.dumpPath.c_str());
    const std::string text = Profiler_DumpText();
    // The failure message covers an empty path, a folder that can't be opened and a failed write
    // alike.
    if (g_Profiler.dumpPath.empty() || !WriteReport(g_Profiler.dumpPath, text))
        TraceConsole->Output("...FAILED to open file\n");
}

}  // namespace Profiler
