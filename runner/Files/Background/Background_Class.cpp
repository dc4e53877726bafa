/*
 * Fills, copies and frees a background's pixels and texture slot. Solid colours, gradients and
 * decoded images end in TakeBitmap, which clears the old contents, stores a bitmap and has
 * CreateTexture make the slot. A container record stores just a page entry, until CopyFromPage
 * trades it for a bitmap. The object owns its bitmap and slot; the entry is borrowed and is
 * dropped without being freed.
 */
#include "Files/Background/Background_Class.h"

#include <algorithm>
#include <memory>

#include "Files/Graphics/Graphics_Bitmap32.h"
#include "Files/Runner/TexturePage.h"
#include "Files/Sprite/Sprite_Services.h"
#include "Platform/Console.h"
#include "Platform/TBitmap.h"

namespace {

using Bitmap = std::unique_ptr<CBitmap32>;

}  // namespace

CBackground::~CBackground() { Clear(); }

// Slot 0 is a real texture and is freed too; -1 means none. The flags are reset as well, so
// callers set theirs after this call.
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

void CBackground::TakeBitmap(const CBitmap32& bitmap, bool preload) {
    Clear();
    m_Preload = preload;
    m_Width = bitmap.GetWidth();
    m_Height = bitmap.GetHeight();
    // The caller still owns the bitmap it passed and frees it afterwards. A null result here
    // leaves a background with a size but no texture.
    m_pBitmap = SpriteBitmap_FromBitmap(bitmap);
    CreateTexture();
}

void CBackground::CreateColour(int32_t width, int32_t height, uint32_t colour, bool preload) {
    // A width of 0 becomes 1 and one of 10000 becomes 8192.
    const Bitmap solid(CBitmap32::CreateSolid(std::clamp(width, 1, kBackgroundMaxSide),
                                              std::clamp(height, 1, kBackgroundMaxSide), colour));
    TakeBitmap(*solid, preload);
}

void CBackground::CreateGradient(int32_t width, int32_t height, uint32_t colour1, uint32_t colour2, int32_t kind,
                                 bool preload) {
    const Bitmap gradient(CBitmap32::CreateGradient(std::clamp(width, 1, kBackgroundMaxSide),
                                                    std::clamp(height, 1, kBackgroundMaxSide), colour1, colour2, kind));
    TakeBitmap(*gradient, preload);
}

bool CBackground::LoadFromPixels(const uint32_t* pixels, int32_t width, int32_t height, bool removeBackground,
                                 bool smooth, bool preload, bool plain) {
    const BitmapLoader loader(pixels, width, height);
    const std::unique_ptr<TBitmap> image(loader.GetFrame(0));
    return CreateFromImage(image.get(), removeBackground, smooth, preload, plain);
}

bool CBackground::CreateFromImage(const TBitmap* image, bool removeBackground, bool smooth, bool preload, bool plain) {
    const Bitmap bitmap(plain ? CBitmap32::CreateFromImage32(image, removeBackground, smooth)
                              : CBitmap32::CreateFromAnyImage(image, removeBackground, smooth));
    if (!bitmap->IsValid()) return false;
    TakeBitmap(*bitmap, preload);
    // Set after TakeBitmap, because its Clear has just reset both flags to false.
    m_Transparent = removeBackground;
    m_Smooth = smooth;
    return m_pBitmap != nullptr;
}

void CBackground::SetAlphaFrom(const CBackground& other) {
    if (m_pBitmap == nullptr || other.m_pBitmap == nullptr) {
        TraceConsole->Output("Both bitmaps need to be duplicated first\n");
        return;
    }
    // The result is built from temporary copies before the old bitmap is freed, so a null result
    // leaves the background unchanged.
    const Bitmap own(SpriteBitmap_ReadCopy(m_pBitmap));
    own->ApplyAlphaFrom(*Bitmap(SpriteBitmap_ReadCopy(other.m_pBitmap)));
    CBitmap32* changed = SpriteBitmap_FromBitmap(*own);
    if (changed == nullptr) return;
    SpriteBitmap_Free(m_pBitmap);
    m_pBitmap = changed;
    CreateTexture();
}

void CBackground::Assign(const CBackground& other) {
    // Clear would free the very bitmap that is to be copied.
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
    // The copy gets a slot of its own, since two objects holding one slot would both free it.
    CreateTexture();
}

bool CBackground::CopyFromPage() {
    if (m_pBitmap != nullptr || m_pEntry == nullptr) return false;
    CBitmap32* bitmap = SpriteTexture_ReadEntry(m_pEntry);
    if (bitmap == nullptr) return false;
    m_pBitmap = bitmap;
    // Dropped once the read has succeeded; the size fields already hold the entry's full size.
    m_pEntry = nullptr;
    CreateTexture();
    return true;
}

void CBackground::CreateTexture() {
    // The old slot goes first, so this can be called again whenever the bitmap changes, as
    // SetAlphaFrom does.
    if (m_Texture >= 0 && g_SpriteServices.textureFree != nullptr) g_SpriteServices.textureFree(m_Texture);
    m_Texture = -1;
    if (m_pBitmap != nullptr && g_SpriteServices.textureCreateFromBitmap != nullptr)
        m_Texture = g_SpriteServices.textureCreateFromBitmap(m_pBitmap);
    if (m_Texture >= 0 && m_Preload && g_SpriteServices.texturePreload != nullptr)
        g_SpriteServices.texturePreload(m_Texture);
}
