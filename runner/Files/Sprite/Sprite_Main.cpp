/*
 * Keeps the table of sprites that the rest of the runner addresses by index, and fills it from the
 * SPRT chunk. Loading makes two passes: the first parses each record and charges its cost, the
 * second builds the sprites, so the old table is dropped only once the new chunk is known to fit.
 * Sprites added later go through AppendSlot, which grows the arrays, and then Place, which ties
 * sprite, index and name together. A name must be in its slot before Place runs, because the
 * sprite borrows that pointer.
 */
#include "Files/Sprite/Sprite_Main.h"

#include <cstdio>
#include <cstring>

#include "Files/Code/Code_Constant.h"
#include "Files/Runner/GameData_Budget.h"
#include "Files/Runner/GameData_Chunks.h"
#include "Files/Runner/GameData_Services.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Record.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"

namespace {

// Entry i of both arrays describes one slot, and both have s_count entries. A null sprite marks an
// empty slot; code that changes one array or the count must keep the other in step.
CSprite** s_sprites = nullptr;
char** s_names = nullptr;
int32_t s_count = 0;

constexpr const char* kUndefinedName = "<undefined>";

// Returns false so that a caller can report and refuse in one return statement.
bool Bad(uint32_t record, const char* why) {
    TraceConsole->Output("Bad game data: SPRT record %u: %s\n", record, why);
    return false;
}

// Relies on s_count still covering the array, so it has to run before the count is set to 0. The
// null test lets it be called again after the names are gone.
void FreeNames() {
    for (int32_t i = 0; i < s_count && s_names != nullptr; ++i) MemoryManager_Free(s_names[i]);
    MemoryManager_Free(s_names);
    s_names = nullptr;
}

// "__newsprite<index>", a new string.
char* NewName(int32_t index) {
    // The prefix takes 11 characters and an int32_t at most 11 more, so 32 bytes hold the name and
    // its terminator.
    char name[32];
    std::snprintf(name, sizeof name, "__newsprite%d", index);
    return MEM_STRDUP(name);
}

// Grows both arrays by one slot named "__newsprite<index>"; the new index.
int32_t AppendSlot() {
    const int32_t index = s_count;
    const size_t slots = static_cast<size_t>(index) + 1;
    // Either array may move here, so a pointer into the arrays doesn't survive an append. The
    // CSprite objects themselves stay where they are.
    s_sprites = static_cast<CSprite**>(MEM_REALLOC(s_sprites, slots * sizeof(CSprite*)));
    s_names = static_cast<char**>(MEM_REALLOC(s_names, slots * sizeof(char*)));
    // The new slot must read as empty until Place fills it, since raising s_count exposes it to
    // the loops over the table.
    s_sprites[index] = nullptr;
    s_names[index] = NewName(index);
    s_count = index + 1;
    return index;
}

// Overwrites the slot without deleting what it held; that is up to the caller. The sprite must not
// be null, and m_pName stays owned by s_names.
void Place(int32_t index, CSprite* sprite) {
    s_sprites[index] = sprite;
    sprite->m_Index = index;
    sprite->m_pName = s_names[index];
}

// What building a sprite from its record takes: the sprite, its name, its
// frame list and its masks unpacked to a byte a pixel (records may share their
// frames and masks, each sprite unpacks its own). Vector and skeleton data is
// charged at its length: the services that read it build at least that much.
uint64_t BuildCost(const SpriteRecord& record) {
    uint64_t cost = sizeof(CSprite) + (record.name != nullptr ? std::strlen(record.name) : 0) + 1;
    if (record.kind == kSpriteKindBitmap) {
        cost += static_cast<uint64_t>(record.frameCount) * sizeof(TexturePageEntry*);
        // The product is used only when there are masks, and ParseBitmap has then already required
        // a positive width and height. A 32 x 16 sprite with two masks adds 2 x 512 bytes plus two
        // CollisionMask headers.
        const uint64_t pixels = static_cast<uint64_t>(record.width) * static_cast<uint64_t>(record.height);
        if (record.maskCount > 0) cost += uint64_t{record.maskCount} * (sizeof(CollisionMask) + pixels);
    } else {
        cost += record.kindLength;
    }
    return cost;
}

// Skips the count: entry 3 is read at byte 4 + 3 * 4 = 16. Sprite_Load checks the whole table's
// extent before the first call.
uint32_t RecordOffset(const ByteView& chunk, uint32_t i) {
    uint32_t offset = 0;
    chunk.ReadU32(4 + static_cast<uint64_t>(i) * 4, &offset);
    return offset;
}

}  // namespace

// --- the chunk ---

bool Sprite_Load(uint8_t* body, uint32_t length, uint8_t*) {
    const ByteView container = GameData_Container();
    const ByteView chunk{body, length};
    uint32_t count = 0;
    // The table size is computed in 64 bits, so a huge count can't wrap round to a small size that
    // would pass the check.
    if (!chunk.ReadU32(0, &count) || !chunk.Contains(4, static_cast<uint64_t>(count) * 4)) {
        TraceConsole->Output("Bad game data: SPRT has a record table outside its chunk\n");
        return false;
    }
    if (count > static_cast<uint32_t>(INT32_MAX)) return Bad(0, "too many records");

    // Check everything before anything is built: a refused chunk leaves no half-made table.
    if (!GameData_Charge(count, sizeof(CSprite*) + sizeof(char*))) return false;
    SpriteRecord record{};
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t offset = RecordOffset(chunk, i);
        // Offset 0 is a deliberately empty slot; it still takes up an index, so later sprites keep
        // theirs.
        if (offset == 0) continue;
        if (const char* why = SpriteRecord_Parse(container, chunk, offset, &record)) return Bad(i, why);
        if (!GameData_Charge(1, BuildCost(record))) return false;
    }

    // From here on nothing is refused, so the previous table can go.
    Sprite_Reset();
    if (count > 0) {
        s_sprites = static_cast<CSprite**>(MEM_ALLOC(sizeof(CSprite*) * count));
        s_names = static_cast<char**>(MEM_ALLOC(sizeof(char*) * count));
    }
    // Empty slots are skipped below without a write, so their null sprite and name depend on
    // MEM_ALLOC returning zeroed memory.
    s_count = static_cast<int32_t>(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t offset = RecordOffset(chunk, i);
        if (offset == 0) continue;
        // The result can be ignored because the same bytes passed this parse in the first loop.
        SpriteRecord_Parse(container, chunk, offset, &record);
        auto* sprite = new CSprite();
        sprite->LoadFromChunk(record);
        // The table needs its own copy, since it later releases names with MemoryManager_Free. The
        // name is set before Place, which hands the pointer to the sprite.
        s_names[i] = MEM_STRDUP(record.name != nullptr ? record.name : "");
        Place(static_cast<int32_t>(i), sprite);
    }
    Sprite_InstallInstanceServices();
    return true;
}

// Connects the module to its callers: the loader finds Sprite_Load by chunk tag, the reset pass
// gets Sprite_Reset, and name lookups go to Sprite_Find.
void Sprite_Install() {
    GameData_SetChunkReader(GameData_Tag("SPRT"), Sprite_Load);
    g_GameDataServices.resets[GAMEDATA_RESET_SPRITES] = Sprite_Reset;
    Code_Constant_SetAssetFind(CONSTANT_ASSET_SPRITE, Sprite_Find);
    Sprite_InstallInstanceServices();
}

// --- the table ---

void Sprite_Reset() {
    for (int32_t i = 0; i < s_count && s_sprites != nullptr; ++i) delete s_sprites[i];
    MemoryManager_Free(s_sprites);
    s_sprites = nullptr;
    FreeNames();
    s_count = 0;
}

void Sprite_InitTextures() {
    for (int32_t i = 0; i < s_count; ++i) {
        if (s_sprites[i] == nullptr) continue;
        s_sprites[i]->CreateTextures();
        s_sprites[i]->BuildTexturePageEntries();
    }
}

int32_t Sprite_Count() { return s_count; }

bool Sprite_Exists(int32_t index) { return index >= 0 && index < s_count && s_sprites[index] != nullptr; }

CSprite* Sprite_Get(int32_t index) { return (index >= 0 && index < s_count) ? s_sprites[index] : nullptr; }

const char* Sprite_GetName(int32_t index) {
    if (!Sprite_Exists(index)) return kUndefinedName;
    return s_names[index] != nullptr ? s_names[index] : "";
}

// A linear scan from slot 0, so with duplicate names the lowest index wins.
int32_t Sprite_Find(const char* name) {
    if (name == nullptr) return -1;
    for (int32_t i = 0; i < s_count; ++i)
        if (s_sprites[i] != nullptr && s_names[i] != nullptr && std::strcmp(s_names[i], name) == 0) return i;
    return -1;
}

bool Sprite_Delete(int32_t index) {
    if (!Sprite_Exists(index)) return false;
    delete s_sprites[index];
    s_sprites[index] = nullptr;
    // The name goes after the sprite, which holds a borrowed pointer to it. The count stays the
    // same, so the other indexes remain valid.
    MemoryManager_Free(s_names[index]);
    s_names[index] = nullptr;
    return true;
}

int32_t Sprite_Duplicate(int32_t index) {
    if (!Sprite_Exists(index)) return -1;
    // Fetched before AppendSlot and still valid after it, because growing the table moves only the
    // pointer array, not the sprite.
    const CSprite* source = s_sprites[index];
    const int32_t copyIndex = AppendSlot();
    auto* copy = new CSprite();
    copy->Assign(source);
    // Frames on texture pages become bitmaps of the copy when they can be read back.
    if (copy->m_BitmapCount == 0 && copy->ReadBackFrames()) {
        // The copy now has bitmaps of its own, so it lets go of the entries shared with the source
        // before it creates its textures and entries.
        copy->DropSharedEntries();
        copy->CreateTextures();
        copy->BuildTexturePageEntries();
    }
    Place(copyIndex, copy);
    return copyIndex;
}

bool Sprite_Assign(int32_t destination, int32_t source) {
    if (!Sprite_Exists(source) || destination < 0 || destination >= s_count) return false;
    if (destination == source) return true;  // copying a sprite over itself would clear it first
    if (s_sprites[destination] == nullptr) s_sprites[destination] = new CSprite();
    s_sprites[destination]->Assign(s_sprites[source]);
    // Place runs after Assign so that the sprite ends up with this slot's index and name, whatever
    // Assign did to those fields.
    Place(destination, s_sprites[destination]);
    return true;
}

int32_t Sprite_AppendEmpty() { return Sprite_Append(new CSprite()); }

int32_t Sprite_Append(CSprite* sprite) {
    const int32_t index = AppendSlot();
    Place(index, sprite);
    return index;
}

bool Sprite_SetSlot(int32_t index, CSprite* sprite) {
    if (index < 0 || index >= s_count) return false;
    // Putting back the sprite the slot already holds must not delete it.
    if (s_sprites[index] != sprite) delete s_sprites[index];
    if (s_names[index] == nullptr) s_names[index] = NewName(index);  // a deleted sprite's slot
    Place(index, sprite);
    return true;
}

void Sprite_Free() {
    FreeNames();
    for (int32_t i = 0; i < s_count; ++i)
        if (s_sprites[i] != nullptr) {
            // The names are already freed, so the borrowed pointer is cleared before any further
            // call on the sprite.
            s_sprites[i]->m_pName = nullptr;
            s_sprites[i]->FreeTextures();
        }
    Sprite_DeleteAll();
}

// Also runs at the end of Sprite_Free, where s_names is already null and the FreeNames loop
// therefore does nothing.
void Sprite_DeleteAll() {
    for (int32_t i = 0; i < s_count && s_sprites != nullptr; ++i) delete s_sprites[i];
    MemoryManager_Free(s_sprites);
    s_sprites = nullptr;
    // Names still held would outlive the count that reaches them.
    FreeNames();
    s_count = 0;
}

void Sprite_Finalise() {}
