/*
 * Turns the container's texture pages into texture slots and points the page entries at them.
 * TPAG_Keep validates the entry table and remembers it; TXTR_Load then creates one slot per page
 * and uses the remembered table to overwrite each valid entry's page index with a slot id,
 * directly in the container's memory. TPAG therefore has to be read before TXTR for entries to be
 * rewritten. TexturePage_DecodeAhead uses none of that state: it scans the raw container itself
 * and hands the page images to the decoder. Entry pointers and handles are addresses inside the
 * container, so they last only as long as it stays in place.
 */
#include "Files/Runner/TexturePage.h"
#include "Files/Runner/TexturePage_Ahead.h"

#include <algorithm>
#include <vector>

#include "Files/Graphics_API/Graphics_Image.h"
#include "Files/Graphics_API/Graphics_PageDecode.h"
#include "Files/Runner/GameData_Budget.h"
#include "Files/Runner/GameData_Chunks.h"
#include "Files/Runner/GameData_Services.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"

int32_t* g_pTextureIndex = nullptr;
int32_t g_TextureIndexCount = 0;

namespace {

// The TPAG table kept for TXTR.
ByteView s_entryTable;
uint32_t s_entryCount = 0;

constexpr uint32_t kPageRecordSize = 8;  // {u32 flags, u32 data offset}
// Ten 16-bit fields precede TexturePageEntry::page, hence 20.
constexpr uint32_t kPageFieldAt = 20;

bool Bad(const char* what) {
    TraceConsole->Output("Bad game data: %s\n", what);
    return false;
}

// Entry i lies at 4 + 4 * i, after the count, so entry 3 is at 16. An index outside the table
// gives 0, which callers treat as "no record".
uint32_t TableOffset(const ByteView& table, uint32_t index) {
    uint32_t offset = 0;
    table.ReadU32(4 + static_cast<uint64_t>(index) * 4, &offset);
    return offset;
}

int32_t CreatePage(const uint8_t* data, uint64_t length, bool flag, uint32_t page) {
    if (g_GameDataServices.textureCreateFromData != nullptr)
        return g_GameDataServices.textureCreateFromData(data, length, 0, flag);
    return static_cast<int32_t>(page);  // no texture slots yet: the page stands for itself
}

}  // namespace

// Malformed input is passed over without a message, as this only prepares work; TXTR_Load does the
// reporting. The const_cast is needed because ByteView holds a writable pointer, but nothing here
// writes.
void TexturePage_DecodeAhead(const uint8_t* container, uint64_t size) {
    const ByteView whole{const_cast<uint8_t*>(container), size};
    constexpr uint64_t kFirstChunkAt = 8;  // after "FORM" and the length
    // Each step skips the 8 header bytes and the body: a chunk at 8 with length 100 puts the next
    // at 116.
    uint64_t at = kFirstChunkAt;
    uint32_t tag = 0, length = 0;
    while (whole.ReadU32(at, &tag) && whole.ReadU32(at + 4, &length) && whole.Contains(at + 8, length) &&
           tag != GameData_Tag("TXTR"))
        at += 8 + static_cast<uint64_t>(length);
    // The loop also stops when a header or body does not fit, so both the tag and the body's
    // bounds must be tested again.
    if (tag != GameData_Tag("TXTR") || !whole.Contains(at + 8, length)) return;
    const ByteView pages{whole.data + at + 8, length};
    uint32_t count = 0;
    pages.ReadU32(0, &count);
    std::vector<PageDecodeSource> sources;
    // The table has not been checked as a whole here, so the bounds test ends the loop when count
    // claims more entries than the chunk holds.
    for (uint32_t i = 0; i < count && pages.Contains(4 + static_cast<uint64_t>(i) * 4, 4); ++i) {
        uint32_t dataAt = 0;
        const uint32_t record = TableOffset(pages, i);
        if (record == 0 || !whole.ReadU32(static_cast<uint64_t>(record) + 4, &dataAt) || dataAt == 0 ||
            dataAt >= size)
            continue;
        // The source points into the container, without a copy. Its length is only an upper bound:
        // an image at 600 in a container of 1000 bytes gets 400.
        sources.push_back(PageDecodeSource{container + dataAt, static_cast<size_t>(size - dataAt)});
    }
    PageDecode_Start(sources, LoadBudget_ForContainer(size).limit);
}

void TexturePage_EndDecodeAhead() { PageDecode_Finish(); }

bool TPAG_Keep(uint8_t* body, uint32_t length) {
    const ByteView container = GameData_Container();
    const ByteView table{body, length};
    uint32_t count = 0;
    if (!GameData_CheckOffsetTable(container, table, kTexturePageEntrySize, &count))
        return Bad("TPAG has an entry outside the game data");
    // Entries are used as structs of 16-bit fields, which need even addresses. Offset 0, an absent
    // entry, passes.
    for (uint32_t i = 0; i < count; ++i)
        if ((TableOffset(table, i) & 1) != 0) return Bad("TPAG has an entry at an odd offset");
    // Stored only after every check, so a refused table leaves the earlier one in place. The view
    // refers to the chunk body and does not copy it.
    s_entryTable = table;
    s_entryCount = count;
    return true;
}

bool TXTR_Load(uint8_t* body, uint32_t length) {
    const ByteView container = GameData_Container();
    const ByteView pages{body, length};
    uint32_t count = 0;
    if (!GameData_CheckOffsetTable(container, pages, kPageRecordSize, &count))
        return Bad("TXTR has a page record outside the game data");
    // Each page decodes its image into a texture of its own: pages sharing one
    // image would decode it once per page, so a small container could name one
    // large image for every page.
    std::vector<uint32_t> images;
    // Pages without a record or without data are left out, so several empty pages do not count as
    // sharing an image.
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t record = TableOffset(pages, i);
        uint32_t dataAt = 0;
        if (record == 0 || !container.ReadU32(static_cast<uint64_t>(record) + 4, &dataAt) || dataAt == 0) continue;
        if (dataAt >= container.size) return Bad("TXTR has page data outside the game data");
        images.push_back(dataAt);
    }
    // Sorting brings equal offsets together: 900, 400, 900 becomes 400, 900, 900, and one pass
    // over neighbours finds the pair.
    std::sort(images.begin(), images.end());
    if (std::adjacent_find(images.begin(), images.end()) != images.end())
        return Bad("TXTR names one image for two pages");

    MemoryManager_Free(g_pTextureIndex);
    g_pTextureIndex =
        count > 0 ? static_cast<int32_t*>(MEM_ALLOC(static_cast<size_t>(count) * sizeof(int32_t))) : nullptr;
    g_TextureIndexCount = static_cast<int32_t>(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t record = TableOffset(pages, i);
        uint32_t flags = 0, dataAt = 0;
        if (record != 0) {
            container.ReadU32(record, &flags);
            container.ReadU32(static_cast<uint64_t>(record) + 4, &dataAt);
        }
        // The image's length is not stored: it can reach at most the end of the container.
        const uint8_t* data = dataAt != 0 ? container.data + dataAt : nullptr;
        const uint64_t dataLength = dataAt != 0 ? container.size - dataAt : 0;
        // The decoded picture is what the page costs, whatever its data weigh:
        // charged before anything is decoded.
        uint32_t width = 0, height = 0;
        // A 2048 x 2048 page is charged 16,777,216 bytes. When no size can be read from the data,
        // nothing is charged and the page still goes to CreatePage.
        if (data != nullptr && Image_DeclaredSize(data, dataLength, &width, &height) &&
            !GameData_Charge(static_cast<uint64_t>(width) * height, 4))
            return false;
        // Called even for a page with no data, so that index i in g_pTextureIndex keeps matching
        // page i.
        g_pTextureIndex[i] = CreatePage(data, dataLength, (flags & 1) != 0, i);
    }

    for (uint32_t i = 0; i < s_entryCount; ++i) {
        const uint32_t entry = TableOffset(s_entryTable, i);
        if (entry == 0) continue;
        int16_t page = 0;
        container.ReadI16(static_cast<uint64_t>(entry) + kPageFieldAt, &page);
        // The sign is tested before the cast. With three pages, 0 to 2 are accepted.
        if (page < 0 || static_cast<uint32_t>(page) >= count) {
            TraceConsole->Output("what!!!!\n");
            continue;
        }
        // An entry on page 2 whose slot id is 7 now holds 7. The field is no longer a page index,
        // so running this loop again over the same bytes would look slot ids up as pages.
        container.WriteI16(static_cast<uint64_t>(entry) + kPageFieldAt,
                           static_cast<int16_t>(static_cast<uint16_t>(g_pTextureIndex[page] & 0xFFFF)));
    }
    return true;
}

TexturePageEntry* TexturePage_GetEntry(uint32_t containerOffset) {
    if (containerOffset == 0) return nullptr;
    uint8_t* at = GameData_Container().At(containerOffset, kTexturePageEntrySize);
    // Alignment is tested on the real address, not the offset, because the struct is read in
    // place.
    if (at == nullptr || reinterpret_cast<uintptr_t>(at) % alignof(TexturePageEntry) != 0) return nullptr;
    return reinterpret_cast<TexturePageEntry*>(at);
}

int64_t TexturePage_Handle(const TexturePageEntry* entry) {
    return static_cast<int64_t>(reinterpret_cast<uintptr_t>(entry));
}

TexturePageEntry* TexturePage_EntryFromHandle(int64_t handle) {
    const ByteView container = GameData_Container();
    const uintptr_t address = static_cast<uintptr_t>(handle);
    const uintptr_t start = reinterpret_cast<uintptr_t>(container.data);
    // An address equal to the start would be offset 0, which means "no entry", so it is refused as
    // well. With the container at 0x10000, handle 0x10040 gives offset 64, and
    // TexturePage_GetEntry then checks that 22 bytes fit there and are aligned.
    if (container.data == nullptr || handle <= 0 || address <= start || address - start >= container.size) return nullptr;
    return TexturePage_GetEntry(static_cast<uint32_t>(address - start));
}

void TexturePage_Reset() {
    MemoryManager_Free(g_pTextureIndex);
    g_pTextureIndex = nullptr;
    g_TextureIndexCount = 0;
    // The view points into the container, so it must not outlive it; a zero count also makes the
    // rewriting loop in TXTR_Load do nothing.
    s_entryTable = ByteView{};
    s_entryCount = 0;
}
