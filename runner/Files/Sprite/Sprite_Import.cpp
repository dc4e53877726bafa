// Sprites from image files, and the edits that work on frame bitmaps:
// merging two sprites and taking alpha from another sprite's grey levels.
//
// Frames are read through the sprite services (Sprite_Services.h) into
// 32-bit bitmaps of our own, changed there, and handed back as new frame
// bitmaps. Every load builds the new frames before it touches the sprite, so
// a file that does not decode leaves the sprite as it was.

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <strings.h>
#include <vector>

#include "Files/Code/Code_Error.h"
#include "Files/Graphics/Graphics_Bitmap32.h"
#include "Files/Graphics_API/Graphics_Image.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Files/Sprite/Sprite_Vector.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"
#include "Platform/TBitmap.h"

namespace {

using Bitmap = std::unique_ptr<CBitmap32>;

// The caller owns the copy, so resizing or changing it leaves the sprite's own frame alone.
Bitmap ReadFrame(const CBitmap32* frame) { return Bitmap(SpriteBitmap_ReadCopy(frame)); }

// For the failure paths: frees frames that were made but not yet handed to a sprite, which the
// vector of raw pointers would not do by itself.
void FreeFrames(const std::vector<CBitmap32*>& frames) {
    for (CBitmap32* frame : frames) SpriteBitmap_Free(frame);
}

// The image as frame pixels: with its own alpha the pixels are taken as they
// are; otherwise they are made opaque, keyed and softened as asked.
Bitmap ConvertImage(const TBitmap* image, bool removeBackground, bool smooth, bool keepAlpha) {
    // Keeping the alpha overrides the keying, and softening applies only to keyed pixels. With all
    // three flags set, both keying and softening are therefore off.
    const bool keyed = removeBackground && !keepAlpha;
    return Bitmap(CBitmap32::CreateFromBitmapOptions(image, keyed, keyed && smooth, keepAlpha));
}

bool HasExtension(const char* path, const char* extension) {
    const size_t length = std::strlen(path), extensionLength = std::strlen(extension);
    // The length test comes first so that a path shorter than the extension never yields a pointer
    // before its start. Case is ignored.
    return length >= extensionLength && strcasecmp(path + length - extensionLength, extension) == 0;
}

}  // namespace

// --- loading ---

bool CSprite::LoadFromPixels(const uint32_t* pixels, int32_t width, int32_t height, const SpriteImageOptions& options) {
    const BitmapLoader loader(pixels, width, height);
    const std::unique_ptr<TBitmap> image(loader.GetFrame(0));
    const int32_t frameCount = std::max(1, options.frameCount);
    // A remainder at the right is dropped; an image narrower than its frame count gives no frames.
    const int32_t frameWidth = image != nullptr ? width / frameCount : 0;
    // An image 100 wide with 3 frames gives frames of 33; one 2 wide gives 0 and stops here. A
    // null image also ends up with 0, so it is not dereferenced below.
    if (frameWidth < 1) {
        TraceConsole->Output("CSprite::LoadStrip :: Unable to load sprite data\n");
        return false;
    }
    const Bitmap strip = ConvertImage(image.get(), options.removeBackground, options.smooth, options.keepAlpha);
    std::vector<CBitmap32*> frames;
    for (int32_t i = 0; i < frameCount; ++i) {
        // Cuts frame i from the strip at x = i * frameWidth, over the full height. The region is
        // temporary; the frame made from it is what the sprite will hold.
        const Bitmap region(CBitmap32::CreateRegion(*strip, i * frameWidth, 0, frameWidth, height));
        CBitmap32* frame = SpriteBitmap_FromBitmap(*region);
        // One failed frame gives up the whole load. The sprite has not been touched yet, so only
        // the frames made so far need freeing.
        if (frame == nullptr) {
            FreeFrames(frames);
            TraceConsole->Output("CSprite::LoadStrip :: Unable to load sprite data\n");
            return false;
        }
        frames.push_back(frame);
    }

    // The sprite owns the frames from here on, so they must not be freed after this call.
    TakeFrames(frames, frameWidth, height, options, true);  // imported sprites always preload
    return true;
}

void CSprite::TakeFrames(const std::vector<CBitmap32*>& frames, int32_t width, int32_t height,
                         const SpriteImageOptions& options, bool preload) {
    // Has to come first, since it drops the old contents and would undo the settings below. The
    // frames passed in must therefore not belong to this sprite.
    Clear();
    m_Transparent = options.removeBackground;
    m_Smooth = options.smooth;
    m_Preload = preload;
    m_Width = width;
    m_Height = height;
    m_OriginX = options.originX;
    m_OriginY = options.originY;
    // The size, origin, box mode and precise flag are all set before AppendFrames, which works out
    // the bounds and masks at its end.
    m_BBoxMode = SPRITE_BBOX_AUTOMATIC;
    m_Precise = options.precise;
    AppendFrames(frames);
}

void CSprite::AppendFrames(const std::vector<CBitmap32*>& frames) {
    const size_t total = static_cast<size_t>(m_BitmapCount) + frames.size();
    auto** bitmaps = static_cast<CBitmap32**>(MEM_ALLOC(total * sizeof(CBitmap32*)));
    // Skipped for a sprite without bitmaps, whose array may be null.
    if (m_BitmapCount > 0) std::memcpy(bitmaps, m_ppBitmaps, static_cast<size_t>(m_BitmapCount) * sizeof(CBitmap32*));
    std::copy(frames.begin(), frames.end(), bitmaps + m_BitmapCount);
    // Frees only the old pointer array; the bitmaps it pointed to live on through the new one.
    MemoryManager_Free(m_ppBitmaps);
    m_ppBitmaps = bitmaps;
    // Both counts move together, since EditableFrames requires at least as many bitmaps as frames.
    m_BitmapCount = m_FrameCount = static_cast<int32_t>(total);
    // Run after the array and the counts are in place, so that the textures, entries, bounds and
    // masks cover the old frames as well as the new.
    CreateTextures();
    BuildTexturePageEntries();
    ComputeBounds();
    BuildDefaultMasks();
}

bool CSprite::CreateFromImage(const TBitmap* image, const SpriteImageOptions& options) {
    const Bitmap bitmap = ConvertImage(image, options.removeBackground, options.smooth, options.keepAlpha);
    // Made before TakeFrames clears the sprite, so a failure here changes nothing.
    CBitmap32* frame = SpriteBitmap_FromBitmap(*bitmap);
    if (frame == nullptr) return false;
    TakeFrames({frame}, bitmap->GetWidth(), bitmap->GetHeight(), options, options.preload);
    return true;
}

bool CSprite::AddFrameFromImage(const TBitmap* image, bool removeBackground, bool smooth, bool keepAlpha,
                                const char* builtin) {
    // Frames on the container's pages are read back into bitmaps of the sprite's own first.
    if (UsesContainerEntries() && m_BitmapCount == 0 && m_Kind == SPRITE_KIND_BITMAP) {
        // The shared entries are dropped only once the read-back has succeeded, because until then
        // they are the sprite's only source of pixels.
        if (ReadBackFrames()) {
            DropSharedEntries();
        } else {
            // A failed read-back may have made some bitmaps. They are freed and the count set to
            // 0, so the sprite keeps drawing from its entries and the check below refuses the
            // edit.
            for (int32_t i = 0; i < m_BitmapCount; ++i) SpriteBitmap_Free(m_ppBitmaps[i]);
            m_BitmapCount = 0;
        }
    }
    if (!EditableFrames()) {
        Error_Report((std::string(builtin) + "() requires the destination sprite to have been duplicated").c_str(),
                     false);
        return false;
    }
    const Bitmap bitmap = ConvertImage(image, removeBackground, smooth, keepAlpha);
    // A sprite without frames has no size to keep to, so the first image sets it.
    if (m_FrameCount == 0 && bitmap->IsValid()) {
        m_Width = bitmap->GetWidth();
        m_Height = bitmap->GetHeight();
    }
    bitmap->ResizeNearest(m_Width, m_Height);
    // Every frame must have the sprite's size, so a bitmap that did not reach it in the resize is
    // refused.
    const bool sized = bitmap->GetWidth() == m_Width && bitmap->GetHeight() == m_Height;
    CBitmap32* frame = sized ? SpriteBitmap_FromBitmap(*bitmap) : nullptr;
    if (frame == nullptr) return false;
    AppendFrames({frame});
    return true;
}

bool CSprite::LoadFromFile(const char* path, const SpriteImageOptions& options) {
    // A ".json" file (any case) is tried as a skeleton first, then as an image.
    if (std::strlen(path) >= 5 && HasExtension(path, ".json") && g_SpriteServices.skeletonLoadFile != nullptr) {
        // The skeleton is loaded before the sprite is cleared. A null result leaves the sprite
        // alone and falls through to the image loader.
        if (CSkeletonSprite* skeleton = g_SpriteServices.skeletonLoadFile(path)) {
            // The skeleton takes the sprite's place whole: earlier frames, masks and textures go.
            Clear();
            m_pSkeleton = skeleton;
            m_Kind = SPRITE_KIND_SKELETON;
            // With no bitmaps behind so large a count, EditableFrames is false and the editing
            // methods refuse the sprite.
            m_FrameCount = kSkeletonFrameCount;
            m_OriginX = options.originX;
            m_OriginY = options.originY;
            return true;
        }
    }
    std::vector<uint32_t> pixels;
    int32_t width = 0, height = 0;
    // Undecodable data is traced to the console, while a missing file returns false silently.
    switch (Image_LoadFile(path, &pixels, &width, &height)) {
        case IMAGE_LOADED: return LoadFromPixels(pixels.data(), width, height, options);
        case IMAGE_UNDECODABLE: TraceConsole->Output("Failed to decode sprite data in %s\n", path); return false;
        case IMAGE_MISSING: break;
    }
    return false;
}

// Returns the result of Sprite_Append, or -1 when the path is null or the load fails. Until
// release() hands the sprite over, the unique_ptr deletes it on every failed return.
int32_t Sprite_Add(const char* path, int32_t frameCount, bool precise, bool removeBackground, bool smooth,
                   bool preload, int32_t originX, int32_t originY) {
    if (path == nullptr) return -1;
    auto sprite = std::make_unique<CSprite>();
    // Vector files take only the path and the origin; the frame count and the flags do not apply
    // to them.
    if (HasExtension(path, ".vxs")) {
        if (!SpriteVector_LoadFile(sprite.get(), path, originX, originY)) return -1;
        return Sprite_Append(sprite.release());
    }
    // The last option is keepAlpha: the image's own alpha is used unless the background is to be
    // removed, as keying works on pixels made opaque.
    const SpriteImageOptions options{frameCount, precise, removeBackground, smooth, preload, originX, originY,
                                     !removeBackground};
    if (!sprite->LoadFromFile(path, options)) return -1;
    return Sprite_Append(sprite.release());
}

bool Sprite_Replace(int32_t index, const char* path, int32_t frameCount, bool precise, bool removeBackground,
                    bool smooth, bool preload, int32_t originX, int32_t originY) {
    if (index < 0 || index >= Sprite_Count() || path == nullptr) return false;
    // Loads into a new sprite, so the one in the slot stays in place and unchanged when the file
    // fails.
    auto sprite = std::make_unique<CSprite>();
    const SpriteImageOptions options{frameCount, precise, removeBackground, smooth, preload, originX, originY,
                                     !removeBackground};
    if (!sprite->LoadFromFile(path, options)) return false;
    return Sprite_SetSlot(index, sprite.release());
}

// --- editing ---

void CSprite::Merge(const CSprite* source) {
    if (source == nullptr) return;
    if (!EditableFrames()) {
        Error_Report("sprite_merge() requires the destination sprite to have been duplicated", false);
        return;
    }
    if (!source->EditableFrames()) {
        Error_Report("sprite_merge() requires the source sprite to have been duplicated", false);
        return;
    }
    // A destination without frames takes the source's size. The size stays in locals until every
    // frame is made, so a failure leaves the sprite's own fields alone.
    const int32_t width = m_FrameCount == 0 ? source->m_Width : m_Width;
    const int32_t height = m_FrameCount == 0 ? source->m_Height : m_Height;
    const int32_t added = source->m_FrameCount;  // read before a sprite merged into itself grows
    std::vector<CBitmap32*> frames;
    for (int32_t i = 0; i < added; ++i) {
        const Bitmap copy = ReadFrame(source->m_ppBitmaps[i]);
        copy->ResizeNearest(width, height);
        const bool sized = copy->GetWidth() == width && copy->GetHeight() == height;
        CBitmap32* frame = sized ? SpriteBitmap_FromBitmap(*copy) : nullptr;
        // All or nothing: a single failed frame frees the copies and leaves the destination as it
        // was.
        if (frame == nullptr) {
            FreeFrames(frames);
            return;
        }
        frames.push_back(frame);
    }
    // An empty source ends here, before the destination's size is set or its textures are rebuilt.
    if (frames.empty()) return;
    m_Width = width;
    m_Height = height;
    AppendFrames(frames);
}

void CSprite::SetAlphaFromSprite(const CSprite* source) {
    // Returning on an empty source also keeps the remainder below from dividing by 0.
    if (source == nullptr || source->m_FrameCount <= 0) return;
    if (!EditableFrames()) {
        Error_Report("sprite_set_alpha_from_sprite() requires the destination sprite to have been duplicated", false);
        return;
    }
    if (!source->EditableFrames()) {
        Error_Report("sprite_set_alpha_from_sprite() requires the source sprite to have been duplicated", false);
        return;
    }
    // Every new frame is made before any old one goes, so the source may be this sprite.
    std::vector<CBitmap32*> frames;
    for (int32_t i = 0; i < m_FrameCount; ++i) {
        const Bitmap frame = ReadFrame(m_ppBitmaps[i]);
        // The source's frames repeat when it has fewer: a source of 2 frames serves 5 as 0, 1, 0,
        // 1, 0.
        frame->ApplyAlphaFrom(*ReadFrame(source->m_ppBitmaps[i % source->m_FrameCount]));
        CBitmap32* made = SpriteBitmap_FromBitmap(*frame);
        if (made == nullptr) {
            FreeFrames(frames);
            return;
        }
        frames.push_back(made);
    }
    // Swaps the bitmaps in place, so the array and the counts stay valid. The textures and entries
    // are then rebuilt from the new pixels, while the bounds and masks are left as they were.
    for (int32_t i = 0; i < m_FrameCount; ++i) {
        SpriteBitmap_Free(m_ppBitmaps[i]);
        m_ppBitmaps[i] = frames[static_cast<size_t>(i)];
    }
    CreateTextures();
    BuildTexturePageEntries();
}
