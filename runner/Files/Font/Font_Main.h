#pragma once
// The font table and the FONT chunk reader.
//
// Two parallel growable arrays (fonts, names) with a count and a capacity
// that grows by five slots when an add finds the table full. Slots are never
// removed: deleting a font leaves an empty slot. Added fonts are named
// "__newfont<index>". Also the shared debug font, the fallback for text drawn
// while no valid font is set. Main thread only.

#include <cstdint>

class CFontPF;

// The FONT reader: u32 count, count u32 entry offsets (0 an empty slot), the
// entries, and in the chunk's last 512 bytes the character of each byte value
// for font_add_sprite. Every entry, glyph record and name is checked against
// the container (and charged to the load budget) before anything is built; a
// chunk that does not fit is refused with a "Bad game data: FONT ..." line.
bool Font_LoadChunk(uint8_t* body, uint32_t length, uint8_t* containerBase);
// Installs the reader, the table reset of the full pass, the font-name
// lookup of constants and the run loop's font and text hooks.
void Font_Install();

// Starts FreeType (once; a failure is logged and fonts from files then fail),
// then empties the table.
void Font_Init();
int32_t Font_Count();
int32_t Font_Capacity();
bool Font_Exists(int32_t index);
// "<undefined>" for an invalid or empty slot.
const char* Font_GetName(int32_t index);
// The first slot holding a font whose name equals the text byte for byte, or -1.
int32_t Font_FindByName(const char* name);
// Null outside the table or for an empty slot.
CFontPF* Font_Get(int32_t index);

int32_t Font_AddFile(const char* fileName, int32_t size, bool bold, bool italic, int32_t first, int32_t last);
// Frame i gets the character the chunk's table gives for byte first + i.
int32_t Font_AddSprite(int32_t sprite, int32_t first, bool proportional, int32_t separation);
int32_t Font_AddSpriteChars(int32_t sprite, const char* text, bool proportional, int32_t separation);
// Replacements keep the slot's name (a new one for an empty slot); false outside the table.
bool Font_ReplaceFile(int32_t index, const char* fileName, int32_t size, bool bold, bool italic, int32_t first,
                      int32_t last);
// Frame i gets the character first + i itself.
bool Font_ReplaceSprite(int32_t index, int32_t sprite, int32_t first, bool proportional, int32_t separation);
bool Font_ReplaceSpriteChars(int32_t index, int32_t sprite, const char* text, bool proportional, int32_t separation);
bool Font_Delete(int32_t index);

void Font_CreateAllTextures();
void Font_FreeAllTextures();
// Frees every texture, then every font and the table.
void Font_Shutdown();

// The shared debug font, made on first use (its picture becomes a texture slot once per run).
CFontPF* Font_CreateDebugFont();
// Destroys the debug font and forgets its texture (Text_Shutdown).
void Font_DestroyDebugFont();
