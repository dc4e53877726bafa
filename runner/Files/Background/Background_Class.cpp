#include "Files/Background/Background_Class.h"

#include <algorithm>
#include <vector>

#include "Files/Runner/TexturePage.h"
#include "Files/Sprite/Sprite_Services.h"

namespace {

// 0x00BBGGRR to an opaque 0xAARRGGBB pixel.
uint32_t OpaquePixel(uint32_t colour) {
    return 0xFF000000u | ((colour & 0xFFu) << 16) | (colour & 0xFF00u) | ((colour >> 16) & 0xFFu);
}

}  // namespace

CBackground::~CBackground() { Clear(); }

void CBackground::Clear() {
    if (m_pBitmap != nullptr && g_SpriteServices.bitmapFree != nullptr) g_SpriteServices.bitmapFree(m_pBitmap);
    if (m_Texture >= 0 && g_SpriteServices.textureFree != nullptr) g_SpriteServices.textureFree(m_Texture);
    m_Width = m_Height = 0;
    m_Transparent = m_Smooth = m_Preload = false;
    m_Texture = -1;
    m_pBitmap = nullptr;
    m_pEntry = nullptr;
}

void CBackground::LoadFromRecord(bool transparent, bool smooth, bool preload, TexturePageEntry* entry) {
    Clear();
    m_pEntry = entry;
    m_Width = entry != nullptr ? entry->fullWidth : 0;
    m_Height = entry != nullptr ? entry->fullHeight : 0;
    m_Transparent = transparent;
    m_Smooth = smooth;
    m_Preload = preload;
}

void CBackground::CreateColour(int32_t width, int32_t height, uint32_t colour, bool preload) {
    Clear();
    m_Preload = preload;
    m_Width = std::clamp(width, 1, kBackgroundMaxSide);
    m_Height = std::clamp(height, 1, kBackgroundMaxSide);
    if (g_SpriteServices.bitmapCreate != nullptr) {
        const std::vector<uint32_t> pixels(static_cast<size_t>(m_Width) * static_cast<size_t>(m_Height),
                                           OpaquePixel(colour));
        m_pBitmap = g_SpriteServices.bitmapCreate(m_Width, m_Height, pixels.data());
    }
    CreateTexture();
}

void CBackground::Assign(const CBackground& other) {
    if (&other == this) return;
    Clear();
    m_Width = other.m_Width;
    m_Height = other.m_Height;
    m_Transparent = other.m_Transparent;
    m_Smooth = other.m_Smooth;
    m_Preload = other.m_Preload;
    m_pEntry = other.m_pEntry;
    if (other.m_pBitmap != nullptr && g_SpriteServices.bitmapCopy != nullptr)
        m_pBitmap = g_SpriteServices.bitmapCopy(other.m_pBitmap);
    CreateTexture();
}

void CBackground::CreateTexture() {
    if (m_Texture >= 0 && g_SpriteServices.textureFree != nullptr) g_SpriteServices.textureFree(m_Texture);
    m_Texture = -1;
    if (m_pBitmap != nullptr && g_SpriteServices.textureCreateFromBitmap != nullptr)
        m_Texture = g_SpriteServices.textureCreateFromBitmap(m_pBitmap);
    if (m_Texture >= 0 && m_Preload && g_SpriteServices.texturePreload != nullptr)
        g_SpriteServices.texturePreload(m_Texture);
}
