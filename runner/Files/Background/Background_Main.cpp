/*
 * Keeps the game's backgrounds in one table whose index is the background's id. Background_Install
 * registers the BGND reader, the reset and the lookups, so it has to run before the game data is
 * read. Background_Load then fills the table from the records, and the run-time functions append
 * to it, overwrite a slot or empty one. Slots are not removed one by one, so an id keeps its
 * meaning until Background_Reset drops the whole table.
 */
#include "Files/Background/Background_Main.h"

#include <cstdio>
#include <string>
#include <vector>

#include "Files/Background/Background_Class.h"
#include "Files/Code/Code_Constant.h"
#include "Files/Graphics_API/Graphics_Image.h"
#include "Files/Runner/GameData_Budget.h"
#include "Files/Runner/GameData_Chunks.h"
#include "Files/Runner/GameData_Services.h"
#include "Files/Runner/GameData_View.h"
#include "Files/Runner/TexturePage.h"
#include "Files/Variable/Variable_Services.h"
#include "Platform/Console.h"

namespace {

// Five 32-bit fields: the name's offset at 0, the transparent, smooth and preload flags at 4, 8
// and 12, and the page entry's offset at 16.
constexpr uint64_t kBackgroundRecordSize = 20;

// A null background marks an id without one, from a zero record offset or a deletion. The table
// owns the pointer, but the slot has no destructor to free it, so code that drops or overwrites a
// slot must delete the background itself.
struct BackgroundSlot {
    CBackground* background = nullptr;
    std::string name;
};

std::vector<BackgroundSlot> s_backgrounds;

// Id 12 gives "__newbackground12". The 15 fixed characters, at most 11 for the number and the
// terminator fit in the 40 bytes.
std::string NewName(int32_t id) {
    char name[40];
    std::snprintf(name, sizeof name, "__newbackground%d", id);
    return name;
}

// The read's own result is ignored, so use this for offsets that GameData_CheckOffsetTable has
// already covered.
uint32_t U32(const ByteView& view, uint64_t offset) {
    uint32_t value = 0;
    view.ReadU32(offset, &value);
    return value;
}

// What background_width and background_height read, and what stretches a room's background.
bool BackgroundSize(int32_t index, int32_t* width, int32_t* height) {
    const CBackground* background = Background_Get(index);
    // The outputs are left untouched when there is no such background.
    if (background == nullptr) return false;
    *width = background->GetWidth();
    *height = background->GetHeight();
    return true;
}

}  // namespace

// Works in two passes: the first checks each record and changes nothing, the second builds the
// table. A bad chunk is thus refused with the previous backgrounds still in place. The offset
// table follows the chunk's first four bytes, so record 3's offset is at byte 16; the offsets
// themselves count from the start of the container.
bool Background_Load(uint8_t* body, uint32_t length, uint8_t*) {
    const ByteView container = GameData_Container();
    const ByteView chunk{body, length};
    uint32_t count = 0;
    if (!GameData_CheckOffsetTable(container, chunk, kBackgroundRecordSize, &count)) {
        TraceConsole->Output("Bad game data: BGND has a record outside the game data\n");
        return false;
    }
    // Charged before the table is allocated, and for the full count, empty records included.
    if (!GameData_Charge(count, sizeof(BackgroundSlot) + sizeof(CBackground))) return false;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t offset = U32(chunk, 4 + uint64_t{i} * 4);
        // A zero offset is a gap: its slot stays empty so that later records keep their ids.
        if (offset == 0) continue;
        const char* name = nullptr;
        if (!GameData_ReadString(container, U32(container, offset), &name)) {
            TraceConsole->Output("Bad game data: BGND record %u has a name past the end of the game data\n", i);
            return false;
        }
        const uint32_t entry = U32(container, offset + 16ull);
        // Zero is accepted as a record without a page entry; other values must lead to one.
        if (entry != 0 && TexturePage_GetEntry(entry) == nullptr) {
            TraceConsole->Output("Bad game data: BGND record %u names a texture page entry outside the game data\n", i);
            return false;
        }
    }

    // From here on nothing is refused, so the old table can go.
    Background_Reset();
    s_backgrounds.resize(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t offset = U32(chunk, 4 + uint64_t{i} * 4);
        if (offset == 0) continue;
        const char* name = nullptr;
        GameData_ReadString(container, U32(container, offset), &name);
        auto* background = new CBackground();
        background->LoadFromRecord(U32(container, offset + 4ull) != 0, U32(container, offset + 8ull) != 0,
                                   U32(container, offset + 12ull) != 0,
                                   TexturePage_GetEntry(U32(container, offset + 16ull)));
        // A std::string cannot be made from a null pointer, so a null name is stored as empty.
        s_backgrounds[i] = {background, name != nullptr ? name : ""};
    }
    return true;
}

void Background_Install() {
    GameData_SetChunkReader(GameData_Tag("BGND"), Background_Load);
    g_GameDataServices.resets[GAMEDATA_RESET_BACKGROUNDS] = Background_Reset;
    Code_Constant_SetAssetFind(CONSTANT_ASSET_BACKGROUND, Background_Find);
    g_VariableServices.backgroundSize = BackgroundSize;
}

void Background_Reset() {
    // Pointers handed out by Background_Get dangle after this.
    for (BackgroundSlot& slot : s_backgrounds) delete slot.background;
    s_backgrounds.clear();
    s_backgrounds.shrink_to_fit();
}

int32_t Background_Count() { return static_cast<int32_t>(s_backgrounds.size()); }

CBackground* Background_Get(int32_t id) {
    // The table keeps ownership. The pointer survives appends, which may move the slots but not
    // the backgrounds they point to.
    return id >= 0 && id < Background_Count() ? s_backgrounds[static_cast<size_t>(id)].background : nullptr;
}

bool Background_Exists(int32_t id) { return Background_Get(id) != nullptr; }

const char* Background_GetName(int32_t id) {
    // The text lives in the slot, so use or copy it before the table grows or the slot changes.
    return Background_Exists(id) ? s_backgrounds[static_cast<size_t>(id)].name.c_str() : "<undefined>";
}

// The match is exact, and with duplicate names the lowest id wins.
int32_t Background_Find(const char* name) {
    if (name == nullptr) return -1;
    for (int32_t i = 0; i < Background_Count(); ++i) {
        const BackgroundSlot& slot = s_backgrounds[static_cast<size_t>(i)];
        if (slot.background != nullptr && slot.name == name) return i;
    }
    return -1;
}

int32_t Background_AppendEmpty() {
    const int32_t id = Background_Count();
    s_backgrounds.push_back({new CBackground(), NewName(id)});
    return id;
}

int32_t Background_Duplicate(int32_t id) {
    const CBackground* source = Background_Get(id);
    if (source == nullptr) return -1;
    // The append may reallocate the table; source stays valid because it points to the background,
    // not to its slot.
    const int32_t copy = Background_AppendEmpty();
    CBackground* background = s_backgrounds[static_cast<size_t>(copy)].background;
    background->Assign(*source);
    background->CopyFromPage();  // a copy of a container background gets pixels of its own when they can be read
    return copy;
}

bool Background_Assign(int32_t target, int32_t source) {
    const CBackground* from = Background_Get(source);
    if (from == nullptr || target < 0 || target >= Background_Count()) return false;
    BackgroundSlot& slot = s_backgrounds[static_cast<size_t>(target)];
    // An empty slot in range is revived under a generated name, while an occupied one keeps its
    // own. The table is not extended for a target past its end.
    if (slot.background == nullptr) slot = {new CBackground(), NewName(target)};
    slot.background->Assign(*from);
    return true;
}

bool Background_Delete(int32_t id) {
    if (!Background_Exists(id)) return false;
    delete s_backgrounds[static_cast<size_t>(id)].background;
    // The slot is emptied, not erased, so the ids after it do not shift and Background_Count stays
    // the same.
    s_backgrounds[static_cast<size_t>(id)] = {};
    return true;
}

namespace {

// A new background from an image file; null when the file is missing, does
// not decode (which is logged) or gives no bitmap.
CBackground* LoadBackground(const char* path, bool removeBackground, bool smooth, bool preload) {
    if (path == nullptr) return nullptr;
    std::vector<uint32_t> pixels;
    int32_t width = 0, height = 0;
    const ImageLoadResult result = Image_LoadFile(path, &pixels, &width, &height);
    // Other failures return null without a message here.
    if (result == IMAGE_UNDECODABLE) TraceConsole->Output("Failed to decode background data in %s\n", path);
    if (result != IMAGE_LOADED) return nullptr;
    auto* background = new CBackground();
    // Without background removal the image loads as plain, which keeps the file's own alpha.
    if (background->LoadFromPixels(pixels.data(), width, height, removeBackground, smooth, preload, !removeBackground))
        return background;
    delete background;
    return nullptr;
}

}  // namespace

int32_t Background_Add(const char* path, bool removeBackground, bool smooth, bool preload) {
    CBackground* background = LoadBackground(path, removeBackground, smooth, preload);
    // The file is loaded before anything is appended, so a failure uses up no id.
    if (background == nullptr) return -1;
    const int32_t id = Background_Count();
    s_backgrounds.push_back({background, NewName(id)});
    return id;
}

bool Background_Replace(int32_t id, const char* path, bool removeBackground, bool smooth, bool preload) {
    if (id < 0 || id >= Background_Count()) return false;
    CBackground* background = LoadBackground(path, removeBackground, smooth, preload);
    // The old background is still untouched here, so a failed load leaves it in use.
    if (background == nullptr) return false;
    BackgroundSlot& slot = s_backgrounds[static_cast<size_t>(id)];
    delete slot.background;
    slot.background = background;
    if (slot.name.empty()) slot.name = NewName(id);  // a deleted background's slot
    return true;
}
