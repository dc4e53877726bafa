#pragma once
// Test support: a bitmap sprite in the sprite table whose frames are texture
// slots of widths 10, 20, 30 ... pixels (8 high), so a drawn quad's width
// tells its frame. The slots array belongs to the caller; SlotSprite_Forget
// takes it back before the table is emptied.

#include <cstdint>

#include "Files/Graphics/Graphics_Texture.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Main.h"

inline int32_t SlotSprite_Make(int32_t* slots, int32_t frames) {
    for (int32_t i = 0; i < frames; ++i) slots[i] = GR_Texture_CreateBlank(10 * (i + 1), 8, false);
    const int32_t index = Sprite_AppendEmpty();
    CSprite* s = Sprite_Get(index);
    s->m_Kind = SPRITE_KIND_BITMAP;
    s->m_FrameCount = frames;
    s->m_TextureCount = frames;
    s->m_pTextures = slots;
    s->m_Width = 10 * frames;
    s->m_Height = 8;
    s->m_BoundingRadius = 64;
    return index;
}

// Every sprite lets go of the caller's slot arrays; then the table is emptied.
inline void SlotSprite_DeleteAll() {
    for (int32_t i = 0; i < Sprite_Count(); ++i)
        if (CSprite* s = Sprite_Get(i)) {
            s->m_pTextures = nullptr;
            s->m_TextureCount = 0;
        }
    Sprite_DeleteAll();
}
