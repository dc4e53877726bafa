/*
 * Resolves a script's texture number to a slot, plus the entry and page size when it names a page
 * entry, and from there to the texture object.
 */
#include "Files/Graphics/Graphics_TextureValue.h"

#include "Files/Graphics/Graphics_Texture.h"
#include "Files/Graphics_API/GR_Texture.h"
#include "Files/Runner/TexturePage.h"

bool GR_TextureValue_Resolve(int64_t value, TextureValueTarget* out) {
    *out = TextureValueTarget{};
    if (value == -1) return true;
    if (value >= 0 && value <= kTextureValueLastSlot && GR_Texture_Exists(static_cast<int32_t>(value))) {
        out->slot = static_cast<int32_t>(value);
        return true;
    }
    // Only numbers above the slot range are looked up as entries; an unused slot id or another
    // negative leaves entry null, so the size test refuses it.
    const TexturePageEntry* entry = value > kTextureValueLastSlot ? TexturePage_EntryFromHandle(value) : nullptr;
    const GRTexture* page = entry != nullptr ? GR_Texture_GetObject(entry->page) : nullptr;
    if (page == nullptr || page->width <= 0 || page->height <= 0) return false;
    out->slot = entry->page;
    out->entry = entry;
    out->pageWidth = static_cast<float>(page->width);
    out->pageHeight = static_cast<float>(page->height);
    return true;
}

GRTexture* GR_TextureValue_Object(const TextureValueTarget& target) {
    return target.slot >= 0 ? GR_Texture_GetObject(target.slot) : nullptr;
}
