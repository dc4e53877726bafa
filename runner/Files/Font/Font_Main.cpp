/*
 * Keeps the fonts in a table addressed by index, filled from the FONT chunk or by the add and
 * replace calls. Font_LoadChunk runs two passes over the entries, one that only checks and one
 * that builds, and the table is emptied between them. The add and replace functions build a
 * complete font first and then hand it to Append or Store, which own it from then on. The debug
 * font stands outside the table with its own pointer and texture slot, so it has its own make and
 * destroy calls.
 */
#include "Files/Font/Font_Main.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Files/Code/Code_Constant.h"
#include "Files/Font/Font_Class.h"
#include "Files/Font/Font_DebugFont.h"
#include "Files/Font/Font_TrueType.h"
#include "Files/Graphics/Graphics_Text.h"
#include "Files/Graphics/Graphics_Texture.h"
#include "Files/Run/Run_Room.h"
#include "Files/Run/Run_Services.h"
#include "Files/Runner/GameData_Budget.h"
#include "Files/Runner/GameData_Chunks.h"
#include "Files/Runner/GameData_Services.h"
#include "Files/Runner/GameData_View.h"
#include "Files/Runner/TexturePage.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Platform/Console.h"

namespace {

// The fixed part of an entry: eleven 4-byte fields at offsets 0 to 40, the last being the glyph
// count. The glyph record offsets, four bytes each, start at 44.
constexpr uint64_t kFontEntrySize = 44;
// 256 characters of two bytes. In a chunk with 10 entries the table is taken only when the length
// is at least 4 + 40 + 512 = 556 bytes.
constexpr uint32_t kFontCodeTableBytes = 512;
constexpr int32_t kFontTableGrowth = 5;

// Both vectors are as long as `capacity`, and slots from `count` on hold null. The table owns the
// fonts and the names. `codeTable` is borrowed from the chunk body, so that memory has to outlive
// the table's use of it.
struct FontTable {
    std::vector<CFontPF*> fonts;
    std::vector<std::string*> names;
    int32_t count = 0;
    int32_t capacity = 0;
    const uint8_t* codeTable = nullptr;  // 256 u16 in the container, or none
};

FontTable s_table;
CFontPF* s_debugFont = nullptr;
int32_t s_debugTexture = -1;

// The value starts at 0, so a read that stores nothing yields 0 and not an indeterminate number.
uint32_t U32(const ByteView& view, uint64_t offset) {
    uint32_t value = 0;
    view.ReadU32(offset, &value);
    return value;
}

// Copied byte by byte because a container offset need not be aligned for a float; an offset
// outside the view gives 0.
float F32(const ByteView& view, uint64_t offset) {
    float value = 0.0f;
    if (view.Contains(offset, 4)) std::memcpy(&value, view.data + offset, 4);
    return value;
}

// Empty slots hold null, which delete accepts. Assigning a fresh table also resets the capacity
// and drops the code table pointer, so sprite fonts added afterwards use plain byte values until a
// chunk supplies a new table.
void Clear() {
    for (int32_t i = 0; i < s_table.count; ++i) {
        delete s_table.fonts[static_cast<size_t>(i)];
        delete s_table.names[static_cast<size_t>(i)];
    }
    s_table = FontTable{};
}

// A new slot at the end; the table grows by five slots when full.
int32_t Append(CFontPF* font) {
    // A chunk with 3 fonts leaves count and capacity at 3, so the first add grows the table to 8
    // slots, takes index 3 and is named "__newfont3".
    if (s_table.count == s_table.capacity) {
        s_table.capacity += kFontTableGrowth;
        s_table.fonts.resize(static_cast<size_t>(s_table.capacity), nullptr);
        s_table.names.resize(static_cast<size_t>(s_table.capacity), nullptr);
    }
    const int32_t index = s_table.count++;
    char name[40];
    std::snprintf(name, sizeof name, "__newfont%d", index);
    s_table.fonts[static_cast<size_t>(index)] = font;
    s_table.names[static_cast<size_t>(index)] = new std::string(name);
    return index;
}

// Puts a new font into a slot inside the table (the old one goes; a slot
// without a name gets one).
bool Store(int32_t index, CFontPF* font) {
    // Store owns the font from the call on, even when it refuses the index, so the caller must not
    // delete it after a false.
    if (index < 0 || index >= s_table.count) {
        delete font;
        return false;
    }
    const auto i = static_cast<size_t>(index);
    delete s_table.fonts[i];
    s_table.fonts[i] = font;
    // An existing name is kept, so scripts that look the font up by name still find the slot. The
    // name is null after Font_Delete or where the chunk had an empty entry.
    if (s_table.names[i] == nullptr) {
        char name[40];
        std::snprintf(name, sizeof name, "__newfont%d", index);
        s_table.names[i] = new std::string(name);
    }
    return true;
}

// The characters of frames 0 .. count-1 from byte first on: through the
// chunk's table where it covers the byte, the byte's own value otherwise
// (no FONT chunk, or a byte past 255).
std::vector<uint16_t> CodesFromTable(int32_t first, int32_t count, bool throughTable) {
    std::vector<uint16_t> codes;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t byte = first + i;
        uint16_t code = static_cast<uint16_t>(byte);
        // `first` is the caller's number, so both ends are tested before indexing. The entry is
        // copied out because the table may lie at an odd address. Without a table, first 65 and
        // count 3 give 65, 66 and 67.
        if (throughTable && s_table.codeTable != nullptr && byte >= 0 && byte < 256)
            std::memcpy(&code, s_table.codeTable + 2 * byte, 2);
        codes.push_back(code);
    }
    return codes;
}

// A skeleton sprite counts its poses as frames without end: a font takes at
// most one frame per 16-bit code point.
constexpr int32_t kSpriteFontMaxFrames = 0x10000;

// A sprite that does not exist counts as 0 frames, which leads to a font without characters and
// not to an error.
int32_t FrameCount(int32_t sprite) {
    const CSprite* s = Sprite_Get(sprite);
    return s != nullptr ? std::min(s->m_FrameCount, kSpriteFontMaxFrames) : 0;
}

// Checks one entry: its record, names, page entry and glyph records all inside the container.
bool CheckEntry(const ByteView& container, uint32_t offset, uint32_t slot) {
    // Offsets are added in 64 bits, so one near the 32-bit limit cannot wrap round to a small
    // valid one. An entry with 3 glyphs needs 44 + 4 x 3 = 56 bytes.
    const uint32_t glyphs = U32(container, offset + 40ull);
    if (!GameData_RecordFits(container, offset, kFontEntrySize + 4ull * glyphs)) {
        TraceConsole->Output("Bad game data: FONT entry %u has glyphs past the end of the game data\n", slot);
        return false;
    }
    const char* text = nullptr;
    // Only the return value counts here; the strings are read again when the font is built.
    if (!GameData_ReadString(container, U32(container, offset), &text) ||
        !GameData_ReadString(container, U32(container, offset + 4ull), &text)) {
        TraceConsole->Output("Bad game data: FONT entry %u has a name past the end of the game data\n", slot);
        return false;
    }
    // Offset 0 means the font has no page entry and is accepted; another offset must resolve to an
    // entry.
    const uint32_t entry = U32(container, offset + 28ull);
    if (entry != 0 && TexturePage_GetEntry(entry) == nullptr) {
        TraceConsole->Output("Bad game data: FONT entry %u names a texture page entry outside the game data\n", slot);
        return false;
    }
    // The order of the tests matters: the pair count at byte 14 can be read only once the 16 fixed
    // bytes are known to fit. A record with 2 kerning pairs must then fit 16 + 4 x 2 = 24 bytes.
    for (uint32_t k = 0; k < glyphs; ++k) {
        const uint32_t g = U32(container, offset + kFontEntrySize + 4ull * k);
        uint16_t pairs = 0;
        // Records are read in place as 16-bit fields: they must be aligned.
        if (g % 2 != 0 || !GameData_RecordFits(container, g, sizeof(GlyphInfo)) ||
            !container.ReadU16(g + 14ull, &pairs) || !GameData_RecordFits(container, g, sizeof(GlyphInfo) + 4ull * pairs)) {
            TraceConsole->Output("Bad game data: FONT entry %u has a glyph record outside the game data\n", slot);
            return false;
        }
    }
    // Charges the font's glyph pointer array; a false here refuses the whole chunk.
    return GameData_Charge(glyphs, sizeof(GlyphInfo*));
}

}  // namespace

// A false return from the checking pass leaves the previous table as it was. The building pass
// ignores the results of its reads because the first pass has already tested the same offsets.
bool Font_LoadChunk(uint8_t* body, uint32_t length, uint8_t*) {
    const ByteView container = GameData_Container();
    const ByteView chunk{body, length};
    uint32_t count = 0;
    if (!GameData_CheckOffsetTable(container, chunk, kFontEntrySize, &count)) {
        TraceConsole->Output("Bad game data: FONT has an entry outside the game data\n");
        return false;
    }
    if (!GameData_Charge(count, sizeof(CFontPF) + sizeof(std::string))) return false;
    for (uint32_t i = 0; i < count; ++i) {
        // Entry offsets follow the 4-byte count, so the one for entry 2 is at byte 12.
        const uint32_t offset = U32(chunk, 4 + uint64_t{i} * 4);
        if (offset != 0 && !CheckEntry(container, offset, i)) return false;
    }

    Clear();
    // Entries with offset 0 keep a null slot, so the indexes of the fonts after them do not shift.
    s_table.fonts.assign(count, nullptr);
    s_table.names.assign(count, nullptr);
    s_table.count = s_table.capacity = static_cast<int32_t>(count);
    // The code table is the chunk's last 512 bytes, when the chunk holds them past its entry offsets.
    if (uint64_t{length} >= 4 + uint64_t{count} * 4 + kFontCodeTableBytes)
        s_table.codeTable = body + length - kFontCodeTableBytes;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t offset = U32(chunk, 4 + uint64_t{i} * 4);
        if (offset == 0) continue;
        const char* name = nullptr;
        const char* family = nullptr;
        GameData_ReadString(container, U32(container, offset), &name);
        GameData_ReadString(container, U32(container, offset + 4ull), &family);
        const uint32_t glyphCount = U32(container, offset + 40ull);
        // The vector lasts only for this iteration, while the records it points at stay in the
        // container; LoadFromChunk has to take the pointers over before it returns.
        std::vector<GlyphInfo*> glyphs(glyphCount);
        for (uint32_t k = 0; k < glyphCount; ++k)
            glyphs[k] = reinterpret_cast<GlyphInfo*>(container.data + U32(container, offset + kFontEntrySize + 4ull * k));
        auto* font = new CFontPF();
        font->LoadFromChunk(family, static_cast<int32_t>(U32(container, offset + 8ull)),
                            U32(container, offset + 12ull) != 0, U32(container, offset + 16ull) != 0,
                            U32(container, offset + 20ull), static_cast<int32_t>(U32(container, offset + 24ull)),
                            TexturePage_GetEntry(U32(container, offset + 28ull)), F32(container, offset + 32ull),
                            F32(container, offset + 36ull), glyphs.data(), glyphCount);
        s_table.fonts[i] = font;
        // A null name becomes an empty string, so a slot with a font has a name and Font_GetName
        // returns "" for it, not "<undefined>".
        s_table.names[i] = new std::string(name != nullptr ? name : "");
    }
    return true;
}

void Font_Install() {
    GameData_SetChunkReader(GameData_Tag("FONT"), Font_LoadChunk);
    g_GameDataServices.resets[GAMEDATA_RESET_FONTS] = Font_Init;
    Code_Constant_SetAssetFind(CONSTANT_ASSET_FONT, Font_FindByName);
    g_RunServices.fontCreateAllTextures = Font_CreateAllTextures;
    g_RunServices.fontsFree = Font_Shutdown;
    g_RunServices.textShutdown = Text_Shutdown;
    g_RoomRunServices.textReset = Text_ResetState;
}

// May run repeatedly, as it is also the table's reset hook: FreeType is started only while there
// is no library, and the table is emptied each time.
void Font_Init() {
    Font_InitFreeType();
    Clear();
}

int32_t Font_Count() { return s_table.count; }
int32_t Font_Capacity() { return s_table.capacity; }

CFontPF* Font_Get(int32_t index) {
    return index >= 0 && index < s_table.count ? s_table.fonts[static_cast<size_t>(index)] : nullptr;
}

bool Font_Exists(int32_t index) { return Font_Get(index) != nullptr; }

// Font_Exists comes first because it also does the bounds check for the names array. The returned
// text belongs to the slot and dies with Font_Delete or Clear; replacing the font leaves it valid.
const char* Font_GetName(int32_t index) {
    if (!Font_Exists(index) || s_table.names[static_cast<size_t>(index)] == nullptr) return "<undefined>";
    return s_table.names[static_cast<size_t>(index)]->c_str();
}

int32_t Font_FindByName(const char* name) {
    if (name == nullptr) return -1;
    for (int32_t i = 0; i < s_table.count; ++i) {
        const auto n = static_cast<size_t>(i);
        if (s_table.fonts[n] != nullptr && s_table.names[n] != nullptr && *s_table.names[n] == name) return i;
    }
    return -1;
}

// CreateFromFile returns nothing, so a file that cannot be loaded still takes a slot and gets an
// index.
int32_t Font_AddFile(const char* fileName, int32_t size, bool bold, bool italic, int32_t first, int32_t last) {
    auto* font = new CFontPF();
    font->CreateFromFile(fileName, size, bold, italic, first, last);
    return Append(font);
}

int32_t Font_AddSprite(int32_t sprite, int32_t first, bool proportional, int32_t separation) {
    auto* font = new CFontPF();
    font->CreateFromSpriteCodes(sprite, CodesFromTable(first, FrameCount(sprite), true), proportional, separation);
    return Append(font);
}

int32_t Font_AddSpriteChars(int32_t sprite, const char* text, bool proportional, int32_t separation) {
    auto* font = new CFontPF();
    font->CreateFromSprite(sprite, text, proportional, separation);
    return Append(font);
}

bool Font_ReplaceFile(int32_t index, const char* fileName, int32_t size, bool bold, bool italic, int32_t first,
                      int32_t last) {
    // Tested before the font is built, which saves reading and measuring a file that Store would
    // then throw away.
    if (index < 0 || index >= s_table.count) return false;
    auto* font = new CFontPF();
    font->CreateFromFile(fileName, size, bold, italic, first, last);
    return Store(index, font);
}

bool Font_ReplaceSprite(int32_t index, int32_t sprite, int32_t first, bool proportional, int32_t separation) {
    if (index < 0 || index >= s_table.count) return false;
    auto* font = new CFontPF();
    // False bypasses the chunk's table: frame 0 with first 128 gets character 128 here, but entry
    // 128 of the table in Font_AddSprite.
    font->CreateFromSpriteCodes(sprite, CodesFromTable(first, FrameCount(sprite), false), proportional, separation);
    return Store(index, font);
}

bool Font_ReplaceSpriteChars(int32_t index, int32_t sprite, const char* text, bool proportional, int32_t separation) {
    if (index < 0 || index >= s_table.count) return false;
    auto* font = new CFontPF();
    font->CreateFromSprite(sprite, text, proportional, separation);
    return Store(index, font);
}

// The count stays the same, so other fonts keep their indexes and Append does not reuse the slot.
// A later replace at index 2 fills it again under the name "__newfont2".
bool Font_Delete(int32_t index) {
    if (!Font_Exists(index)) return false;
    const auto i = static_cast<size_t>(index);
    delete s_table.fonts[i];
    delete s_table.names[i];
    s_table.fonts[i] = nullptr;
    s_table.names[i] = nullptr;
    return true;
}

void Font_CreateAllTextures() {
    for (int32_t i = 0; i < s_table.count; ++i)
        if (CFontPF* font = s_table.fonts[static_cast<size_t>(i)]) font->CreateTexture();
}

void Font_FreeAllTextures() {
    for (int32_t i = 0; i < s_table.count; ++i)
        if (CFontPF* font = s_table.fonts[static_cast<size_t>(i)]) font->FreeTexture();
}

// Textures go first, while the fonts that hold their slot numbers still exist.
void Font_Shutdown() {
    Font_FreeAllTextures();
    Clear();
    Font_DestroyDebugFont();
}

// Each caller gets the same font and must not delete it; the pointer is good until
// Font_DestroyDebugFont.
CFontPF* Font_CreateDebugFont() {
    if (s_debugFont != nullptr) return s_debugFont;
    if (s_debugTexture < 0 || !GR_Texture_Exists(s_debugTexture)) {
        const std::vector<uint32_t>& picture = Font_DebugFontPicture();
        std::vector<uint32_t> copy = picture;  // the slot maker takes its own bytes
        // Four bytes a pixel: 256 x 128 x 4 = 131072 bytes.
        s_debugTexture = GR_Texture_CreateFromPixels(kDebugFontWidth, kDebugFontHeight,
                                                     reinterpret_cast<uint8_t*>(copy.data()), copy.size() * 4);
    }
    s_debugFont = new CFontPF();
    s_debugFont->CreateDebugFont(Font_DebugFontGlyphTable(), kDebugFontFirst, kDebugFontLast, s_debugTexture);
    return s_debugFont;
}

void Font_DestroyDebugFont() {
    delete s_debugFont;
    s_debugFont = nullptr;
    // The slot table goes with the device: its id is only forgotten here.
    s_debugTexture = -1;
}
