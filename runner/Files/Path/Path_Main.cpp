/*
 * Holds the game's paths in a table indexed by id, fills it from the PATH chunk of the game data
 * and connects it to the services through which other modules reach paths. Loading checks and
 * budgets the whole chunk before it replaces the table. At run time new paths are appended, while
 * deleting one empties its slot in place, so the other ids keep their meaning. The table owns the
 * CPath objects, and pointers handed out last until the path is deleted or the table is reset.
 */
#include "Files/Path/Path_Main.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Files/Code/Code_Constant.h"
#include "Files/Code/Code_Error.h"
#include "Files/Instance/Instance_Services.h"
#include "Files/Path/Path_Class.h"
#include "Files/Runner/GameData_Budget.h"
#include "Files/Runner/GameData_Chunks.h"
#include "Files/Runner/GameData_Services.h"
#include "Files/Runner/GameData_View.h"
#include "Platform/Console.h"

namespace {

// Five 32-bit fields: name offset, kind, closed flag, precision and point count. The points
// follow, each an x, y and speed float.
constexpr uint64_t kPathRecordHeader = 20;
constexpr uint64_t kPathPointSize = 12;
// What smoothing may make of one control point at the highest precision.
constexpr uint64_t kComputedPerPoint = (1u << kPathPrecisionMax) + 1;

// A null path marks an empty slot, left by a deletion or by a zero offset in the chunk.
struct PathSlot {
    CPath* path = nullptr;
    std::string name;
};

std::vector<PathSlot> s_paths;

// Takes ownership of the path and appends even when earlier slots are empty; the new id also forms
// the default name, such as __newpath7 for id 7.
int32_t AppendSlot(CPath* path) {
    const int32_t id = static_cast<int32_t>(s_paths.size());
    char name[32];
    std::snprintf(name, sizeof name, "__newpath%d", id);
    s_paths.push_back({path, name});
    return id;
}

// Returns false so that a check can report and fail in one statement.
bool Bad(uint32_t record, const char* why) {
    TraceConsole->Output("Bad game data: PATH record %u %s\n", record, why);
    return false;
}

// The result of the read is dropped, so the range has to be checked beforehand, as Path_Load does.
uint32_t U32(const ByteView& view, uint64_t offset) {
    uint32_t value = 0;
    view.ReadU32(offset, &value);
    return value;
}

float F32(const ByteView& view, uint64_t offset) {
    const uint32_t bits = U32(view, offset);
    float value;
    static_assert(sizeof value == sizeof bits);
    // Copies the bits as they are; a plain conversion would turn the integer's value into a float.
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

}  // namespace

bool Path_Load(uint8_t* body, uint32_t length, uint8_t*) {
    const ByteView container = GameData_Container();
    const ByteView chunk{body, length};
    uint32_t count = 0;
    if (!GameData_CheckOffsetTable(container, chunk, kPathRecordHeader, &count)) {
        TraceConsole->Output("Bad game data: PATH has a record outside the game data\n");
        return false;
    }
    if (!GameData_Charge(count, sizeof(PathSlot))) return false;
    // First pass: checks and charges without touching the table, so a bad record leaves the
    // current paths in place.
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t offset = U32(chunk, 4 + uint64_t{i} * 4);
        // A zero offset is an empty slot; it still takes up an id, which keeps the later ones in
        // step with the game data.
        if (offset == 0) continue;
        const uint32_t points = U32(container, offset + 16ull);
        // Worked out in 64 bits so that a huge point count cannot wrap round to a small size: 3
        // points need 20 + 3 * 12 = 56 bytes.
        if (!GameData_RecordFits(container, offset, kPathRecordHeader + uint64_t{points} * kPathPointSize))
            return Bad(i, "has points past the end of the game data");
        const char* name = nullptr;
        if (!GameData_ReadString(container, U32(container, offset), &name))
            return Bad(i, "has a name past the end of the game data");
        // Charges for the worst smoothing: at precision 8 a corner makes at most 255 points, and
        // the extra ones at the ends fit in the 257 allowed per point.
        if (!GameData_Charge(points, sizeof(PathPoint) + kComputedPerPoint * sizeof(PathComputedPoint)))
            return false;
    }

    // Past this point nothing fails, so the old paths can go.
    Path_Init();
    s_paths.resize(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t offset = U32(chunk, 4 + uint64_t{i} * 4);
        if (offset == 0) continue;
        const char* name = nullptr;
        GameData_ReadString(container, U32(container, offset), &name);
        auto* path = new CPath();
        // Points first, then the settings: each setter recomputes, so the
        // polyline is computed once the record is complete.
        const uint32_t points = U32(container, offset + 16ull);
        // A new path is straight, so these recomputes do no smoothing; that runs once, when
        // SetKind comes last.
        for (uint32_t p = 0; p < points; ++p) {
            const uint64_t at = offset + kPathRecordHeader + uint64_t{p} * kPathPointSize;
            path->AddPoint(F32(container, at), F32(container, at + 4), F32(container, at + 8));
        }
        path->SetClosed(U32(container, offset + 8ull) != 0);
        // Limited while still unsigned: cast first, 0xFFFFFFFF would be -1 and clamp to 0 instead
        // of 8.
        path->SetPrecision(static_cast<int32_t>(std::min<uint32_t>(U32(container, offset + 12ull), kPathPrecisionMax)));
        path->SetKind(static_cast<int32_t>(U32(container, offset + 4ull)));
        s_paths[i] = {path, name != nullptr ? name : ""};
    }
    return true;
}

void Path_Install() {
    GameData_SetChunkReader(GameData_Tag("PATH"), Path_Load);
    g_GameDataServices.resets[GAMEDATA_RESET_PATHS] = Path_Init;
    g_GameDataServices.pathFreeAll = Path_Init;  // unloading the game frees the table too
    Code_Constant_SetAssetFind(CONSTANT_ASSET_PATH, Path_Find);
    // Instances follow paths through these.
    g_InstanceServices.pathGet = Path_Get;
    // These adapters do not test for null, so callers must pass a path that pathGet found.
    g_InstanceServices.pathGetLength = [](CPath* path) { return static_cast<double>(path->GetLength()); };
    g_InstanceServices.pathGetPosition = [](CPath* path, double fraction, double* x, double* y, double* speed) {
        const PathPoint point = path->GetPosition(fraction);
        *x = point.x;
        *y = point.y;
        *speed = point.speed;
    };
}

// Also invalidates the pointers that Path_Get and Path_GetName gave out. Shrinking gives the slot
// storage back as well, which clear alone would keep.
void Path_Init() {
    for (PathSlot& slot : s_paths) delete slot.path;
    s_paths.clear();
    s_paths.shrink_to_fit();
}

int32_t Path_Count() { return static_cast<int32_t>(s_paths.size()); }

CPath* Path_Get(int32_t id) {
    return id >= 0 && id < Path_Count() ? s_paths[static_cast<size_t>(id)].path : nullptr;
}

bool Path_Exists(int32_t id) { return Path_Get(id) != nullptr; }

// The text belongs to the slot, so use or copy it before the table changes; growth can move it.
const char* Path_GetName(int32_t id) {
    return Path_Exists(id) ? s_paths[static_cast<size_t>(id)].name.c_str() : "<undefined>";
}

// Exact, case-sensitive match; with duplicate names the lowest id wins. Empty slots are skipped,
// so an empty name does not find a deleted path.
int32_t Path_Find(const char* name) {
    if (name == nullptr) return -1;
    for (int32_t i = 0; i < Path_Count(); ++i)
        if (s_paths[static_cast<size_t>(i)].path != nullptr && s_paths[static_cast<size_t>(i)].name == name) return i;
    return -1;
}

int32_t Path_Add() { return AppendSlot(new CPath()); }

int32_t Path_Duplicate(int32_t id) {
    const CPath* source = Path_Get(id);
    if (source == nullptr) return -1;
    auto* copy = new CPath();
    copy->Assign(*source);
    // The copy gets a default name of its own, not the source's, so a lookup by name still finds
    // the source.
    return AppendSlot(copy);
}

bool Path_Assign(int32_t target, int32_t source) {
    const CPath* from = Path_Get(source);
    // The target may be an empty slot, but it must lie inside the table; assigning does not extend
    // it.
    if (from == nullptr || target < 0 || target >= Path_Count()) return false;
    if (target == source) {
        Error_Report("ERROR: Can not assign a path to itself!", false);
        return false;
    }
    PathSlot& slot = s_paths[static_cast<size_t>(target)];
    // An empty slot is revived under a default name. An existing target keeps its name and its
    // CPath object, so pointers to it stay valid and see the new points.
    if (slot.path == nullptr) {
        slot.path = new CPath();
        char name[32];
        std::snprintf(name, sizeof name, "__newpath%d", target);
        slot.name = name;
    }
    slot.path->Assign(*from);
    return true;
}

bool Path_Delete(int32_t id) {
    CPath* path = Path_Get(id);
    if (path == nullptr) return false;
    delete path;
    // Clears the pointer and the name but keeps the slot, as erasing it would shift the ids after
    // it.
    s_paths[static_cast<size_t>(id)] = {};
    return true;
}
