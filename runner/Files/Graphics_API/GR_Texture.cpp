/*
 * Keeps a list of texture objects and pairs each with a device texture, made at once or, in
 * on-demand mode, at first use. Creation turns "RAW " or PNG data into 32-bit pixels for the
 * device. In on-demand mode an object instead remembers its source bytes or a copy of its pixels,
 * from which GRTexture_EnsureDevice can build the device texture again after an unload. The module
 * state also holds the current render targets and a stack of saved sets. The batch and those
 * target arrays refer to the objects by pointer, so unload and free take an object out of them
 * before its device texture is released.
 */
#include "Files/Graphics_API/GR_Texture.h"

#include <cstring>
#include <vector>

#include "Files/Graphics_API/GR_Batch.h"
#include "Files/Graphics_API/Graphics_Flush.h"
#include "Files/Graphics_API/Graphics_PageDecode.h"
#include "Files/Graphics_API/Graphics_Png.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"

namespace {

// One saved set of targets. Null means the back buffer at index 0 and no target at the other
// indices.
struct StackEntry {
    GRTexture* targets[kRenderTargetCount];
};

// The list `all` owns the objects until GRTexture_Free; `current` and `stack` only borrow them.
// `depth` counts the saved entries and is also the index of the next free one.
struct TextureModule {
    GRTexture* all = nullptr;
    GRTexture* current[kRenderTargetCount] = {};
    StackEntry stack[kRenderTargetStackSize] = {};
    int32_t depth = 0;
    // One handle for all stages together. Binding no texture leaves it alone, so binding A,
    // nothing and A again counts as one change.
    GRHandle lastBound = 0;
    int64_t changes = 0;
    bool onDemand = false;
};
TextureModule s_textures;

// Clamped to 1..kRenderTargetCount, so that loops and index checks built on it stay inside the
// target arrays whatever the device reports.
int32_t SimultaneousTargets() {
    if (g_pGRDevice == nullptr) return 1;
    const int32_t n = g_pGRDevice->Caps().simultaneousRenderTargets;
    return n < 1 ? 1 : n > kRenderTargetCount ? kRenderTargetCount : n;
}

// Forgotten by the batch, the current targets and the stack's saved targets.
void Forget(GRTexture* texture) {
    // The batch comes first, while the device texture still exists, because a batch may be open on
    // it.
    GR_Batch_ForgetTexture(texture);
    for (GRTexture*& t : s_textures.current)
        if (t == texture) t = nullptr;
    // A saved target that goes away becomes null, so a later pop selects the back buffer for index
    // 0 and not a deleted object.
    for (StackEntry& entry : s_textures.stack)
        for (GRTexture*& t : entry.targets)
            if (t == texture) t = nullptr;
}

// Put together byte by byte, lowest byte first, so the address needs no alignment and the host's
// byte order does not matter.
uint32_t ReadU32(const uint8_t* at) {
    return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 | static_cast<uint32_t>(at[2]) << 16 |
           static_cast<uint32_t>(at[3]) << 24;
}

// Checks "RAW " data and converts its pixels in place to the device's byte
// order; false for a bad header or data shorter than the size says.
bool ConvertRaw(uint8_t* data, size_t size, TextureImageInfo* info) {
    // The length has to be checked before the header fields are read.
    if (size < kRawHeaderSize) return false;
    const uint32_t width = ReadU32(data + 4), height = ReadU32(data + 8), kind = ReadU32(data + 12);
    if (width == 0 || height == 0 || width > kGRMaxTextureSize || height > kGRMaxTextureSize || kind > 1)
        return false;
    const size_t count = static_cast<size_t>(width) * height;
    // A 64 x 64 picture needs 16384 bytes after the header for kind 0 and 8192 for kind 1. With
    // both sides capped at 8192 the largest product is 268435456 bytes, which fits even a 32-bit
    // size_t.
    if (count * (kind == 0 ? 4 : 2) > size - kRawHeaderSize) {
        TraceConsole->Output("RAW texture data is shorter than its size\n");
        return false;
    }
    uint8_t* pixels = data + kRawHeaderSize;
    // The conversion is its own inverse: running it twice over the same bytes brings the old order
    // back, so data must pass through here once only.
    for (size_t i = 0; i < count; ++i) {
        if (kind == 0) {  // R, G, B, A becomes B, G, R, A (0xAARRGGBB)
            uint8_t* p = pixels + i * 4;
            const uint8_t r = p[0];
            p[0] = p[2];
            p[2] = r;
        } else {  // the four 4-bit fields in reverse order: A4R4G4B4
            uint8_t* p = pixels + i * 2;
            const uint16_t v = static_cast<uint16_t>(p[0] | p[1] << 8);
            // 0x1234 becomes 0x4321: each four-bit field moves to the mirrored place.
            const uint16_t reversed =
                static_cast<uint16_t>((v & 0xF) << 12 | (v & 0xF0) << 4 | (v & 0xF00) >> 4 | (v & 0xF000) >> 12);
            p[0] = static_cast<uint8_t>(reversed & 0xFF);
            p[1] = static_cast<uint8_t>(reversed >> 8);
        }
    }
    *info = TextureImageInfo{static_cast<int32_t>(width), static_cast<int32_t>(height), kind == 0 ? 32 : 16,
                             kind == 0 ? kGRFormatARGB : kGRFormatARGB4444};
    return true;
}

// The device pixels of converted "RAW " data or of PNG data handed to `use`
// (width, height, pixels); false when unreadable. Converted 32-bit "RAW "
// pixels are used where they lie and PNG pixels where the decoder put them:
// nothing is copied before the device takes them.
template <typename Use>
bool WithSourcePixels(const uint8_t* data, size_t size, Use use) {
    // The header is not checked again here, so "RAW " data must have passed ConvertRaw first.
    if (size >= kRawHeaderSize && ReadU32(data) == kRawTag) {
        const auto width = static_cast<int32_t>(ReadU32(data + 4));
        const auto height = static_cast<int32_t>(ReadU32(data + 8));
        const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
        if (ReadU32(data + 12) == 0) {
            const uint8_t* at = data + kRawHeaderSize;
            // Reading through a uint32_t pointer needs a suitably aligned address; other data go
            // through the copy below.
            if (reinterpret_cast<uintptr_t>(at) % alignof(uint32_t) == 0) {
                use(width, height, reinterpret_cast<const uint32_t*>(at));
                return true;
            }
            std::vector<uint32_t> aligned(count);  // data at an odd place in the container
            std::memcpy(aligned.data(), at, count * 4);
            use(width, height, aligned.data());
            return true;
        }
        // A4R4G4B4 widened to eight bits a channel (the device holds A8R8G8B8 only).
        std::vector<uint32_t> pixels(count);
        for (size_t i = 0; i < count; ++i) {
            const uint32_t v = static_cast<uint32_t>(data[kRawHeaderSize + i * 2] | data[kRawHeaderSize + i * 2 + 1] << 8);
            uint32_t wide = 0;
            // Multiplying a four-bit value by 0x11 repeats it, so 0 stays 0 and 0xF becomes the
            // full 0xFF. Doubling the shift moves it to its eight-bit place: 0xF08A becomes
            // 0xFF0088AA.
            for (uint32_t shift = 0; shift < 16; shift += 4) wide |= ((v >> shift) & 0xFu) * 0x11u << (shift * 2);
            pixels[i] = wide;
        }
        use(width, height, pixels.data());
        return true;
    }
    int32_t width = 0, height = 0;
    // A texture page decoded ahead while the window and device were made.
    if (uint32_t* ahead = PageDecode_Take(data, &width, &height)) {
        // The pixels taken belong to this function and are freed right after the call, so `use`
        // must not keep the pointer.
        use(width, height, ahead);
        MemoryManager_Free(ahead);
        return true;
    }
    const uint32_t* pixels = Png_Load(data, size, &width, &height);
    if (pixels != nullptr) use(width, height, pixels);
    // Runs whether or not the decoding worked. The pixels are the decoder's and may not be read
    // after this; the pointer is only compared with null.
    Png_Free();
    return pixels != nullptr;
}

// Puts the object at the head of the list, which makes GRTexture_Free responsible for it from here
// on.
GRTexture* Link(GRTexture* texture) {
    texture->next = s_textures.all;
    s_textures.all = texture;
    return texture;
}

}  // namespace

// This also turns on-demand mode off, so GRTexture_SetOnDemand has to be called after it.
void GRTexture_ResetState() { s_textures = TextureModule{}; }  // the objects went with their device

int32_t GRTexture_RoundUp(int32_t size) {
    // Doubling from 1, 300 gives 512, 512 stays as it is, 1 or less gives 1, and 9000 stops at
    // 8192.
    int32_t p = 1;
    while (p < size && p < kGRMaxTextureSize) p *= 2;
    return p;
}

// On demand this only records size and format and links the object, so a result that is not null
// does not yet mean that the device can make the texture.
GRTexture* GRTexture_Create(int32_t width, int32_t height, bool renderTarget, int32_t format,
                            const uint32_t* pixels) {
    if (width <= 0 || height <= 0) return nullptr;
    const auto capped = [](int32_t size) { return size < kGRMaxTextureSize ? size : kGRMaxTextureSize; };
    // A 300 x 200 picture gets a 512 x 256 texture only when it is an ordinary one made at once;
    // render targets and on-demand textures stay 300 x 200.
    const bool exact = renderTarget || s_textures.onDemand;
    auto* texture = new GRTexture();
    texture->format = format;
    texture->width = exact ? capped(width) : GRTexture_RoundUp(width);
    texture->height = exact ? capped(height) : GRTexture_RoundUp(height);
    texture->renderTarget = renderTarget;
    if (!s_textures.onDemand) {
        // Pixels that fill the texture go in as it is made; others are uploaded by the caller.
        const bool fills = pixels != nullptr && texture->width == width && texture->height == height;
        texture->device = g_pGRDevice != nullptr ? g_pGRDevice->CreateTexture(texture->width, texture->height,
                                                                              renderTarget, fills ? pixels : nullptr)
                                                 : 0;
        // A missing device also ends here with handle 0, so creation at once fails without one.
        // The object is not linked yet and can simply be deleted.
        if (texture->device == 0) {
            TraceConsole->Output("CreateTexture failed - %08x\n", 0u);  // the device interface gives no error code
            delete texture;
            return nullptr;
        }
    }
    return Link(texture);
}

GRTexture* GRTexture_FromPixels(const uint32_t* pixels, int32_t width, int32_t height, TextureImageInfo* info) {
    GRTexture* texture = GRTexture_Create(width, height, false, kGRFormatARGB);
    // Reports the size of the texture, not of the picture, and does so even when creation failed,
    // from the size it would have been rounded to.
    if (info != nullptr)
        *info = TextureImageInfo{texture != nullptr ? texture->width : GRTexture_RoundUp(width),
                                 texture != nullptr ? texture->height : GRTexture_RoundUp(height), 32, kGRFormatARGB};
    if (texture != nullptr && pixels != nullptr) GRTexture_Upload(texture, width, height, pixels);
    return texture;
}

// "RAW " data are converted before anything else, so both an immediate upload and a source
// remembered for later see device byte order. PNG data are decoded at once, or on demand only
// measured. The unnamed format argument is ignored: the format follows from the data.
GRTexture* GRTexture_CreateFromData(uint8_t* data, size_t size, TextureImageInfo* info, int32_t, bool dataStays) {
    if (data == nullptr || size < 4) return nullptr;
    TextureImageInfo image{};
    const bool raw = ReadU32(data) == kRawTag;
    if (raw && !ConvertRaw(data, size, &image)) return nullptr;
    if (!raw && s_textures.onDemand) {
        // Only the header is read now; the pixels are decoded on first use.
        if (!Png_ReadSize(data, size, &image.width, &image.height)) {
            TraceConsole->Output("an error occured\n");
            return nullptr;
        }
        image.bitsPerPixel = 32;
        image.format = kGRFormatARGB;
    }
    if (raw || s_textures.onDemand) {
        // Here the info holds the picture's own size, before any rounding up, and it is filled in
        // even if creation then fails.
        if (info != nullptr) *info = image;
        GRTexture* texture = GRTexture_Create(image.width, image.height, false, image.format);
        if (texture == nullptr) return nullptr;
        if (!s_textures.onDemand) {
            WithSourcePixels(data, size, [texture](int32_t width, int32_t height, const uint32_t* pixels) {
                GRTexture_Upload(texture, width, height, pixels);
            });
            return texture;
        }
        if (!dataStays) texture->ownedSource.assign(data, data + size);
        // Without dataStays this points into ownedSource, so that vector must not change while the
        // object lives. The copy was taken after ConvertRaw and needs no second conversion.
        texture->source = dataStays ? data : texture->ownedSource.data();
        texture->sourceSize = size;
        return texture;
    }
    // Stays null when the data cannot be read, because the callback is then not called.
    GRTexture* texture = nullptr;
    WithSourcePixels(data, size, [&texture, info](int32_t width, int32_t height, const uint32_t* pixels) {
        if (info != nullptr) *info = TextureImageInfo{width, height, 32, kGRFormatARGB};
        texture = GRTexture_Create(width, height, false, kGRFormatARGB, pixels);
        // A picture smaller than its (power-of-two) texture goes in afterwards.
        if (texture != nullptr && (texture->width != width || texture->height != height))
            GRTexture_Upload(texture, width, height, pixels);
    });
    return texture;
}

bool GRTexture_Upload(GRTexture* texture, int32_t width, int32_t height, const uint32_t* pixels) {
    if (texture == nullptr || pixels == nullptr || width <= 0 || height <= 0 || g_pGRDevice == nullptr) return false;
    // Only the part that fits is written. Source rows stay `width` pixels apart, which is why the
    // full width is still passed as the row distance.
    const int32_t w = width < texture->width ? width : texture->width;
    const int32_t h = height < texture->height ? height : texture->height;
    if (s_textures.onDemand) {
        // Kept so that the texture can be made again after an unload.
        texture->kept.assign(static_cast<size_t>(texture->width) * static_cast<size_t>(texture->height), 0u);
        // Copied row by row because the row lengths can differ: row 1 of a 100-wide picture starts
        // at pixel 100, but at pixel 128 in a 128-wide texture. What the picture does not cover
        // stays 0.
        for (int32_t y = 0; y < h; ++y)
            std::memcpy(texture->kept.data() + static_cast<size_t>(y) * static_cast<size_t>(texture->width),
                        pixels + static_cast<size_t>(y) * static_cast<size_t>(width), static_cast<size_t>(w) * 4);
        if (texture->device != 0) return g_pGRDevice->UpdateTexture(texture->device, 0, 0, w, h, pixels, width);
        // No separate update is needed: for an object without `source`, making the device texture
        // also fills it from the kept pixels.
        return GRTexture_EnsureDevice(texture);
    }
    return g_pGRDevice->UpdateTexture(texture->device, 0, 0, w, h, pixels, width);
}

void GRTexture_SetOnDemand(bool on) { s_textures.onDemand = on; }

bool GRTexture_OnDemand() { return s_textures.onDemand; }

// Returns at once when the handle exists, so it can be called before each use. True says that the
// device texture exists, not that its contents could be read.
bool GRTexture_EnsureDevice(GRTexture* texture) {
    if (texture == nullptr || g_pGRDevice == nullptr) return false;
    if (texture->device != 0) return true;
    texture->device = g_pGRDevice->CreateTexture(texture->width, texture->height, texture->renderTarget);
    if (texture->device == 0) {
        TraceConsole->Output("SetupD3DTexture failed - %08x\n", 0u);
        return false;
    }
    if (texture->source != nullptr) {
        // Unreadable data leave the texture blank.
        WithSourcePixels(texture->source, texture->sourceSize,
                         [texture](int32_t width, int32_t height, const uint32_t* pixels) {
                             // On-demand textures are exact but capped at 8192, so a larger
                             // picture is cut to the texture here.
                             const int32_t w = width < texture->width ? width : texture->width;
                             const int32_t h = height < texture->height ? height : texture->height;
                             g_pGRDevice->UpdateTexture(texture->device, 0, 0, w, h, pixels, width);
                         });
    } else if (!texture->kept.empty()) {
        g_pGRDevice->UpdateTexture(texture->device, 0, 0, texture->width, texture->height, texture->kept.data(),
                                   texture->width);
    }
    return true;
}

void GRTexture_Prefetch(GRTexture* texture) {
    if (s_textures.onDemand) GRTexture_EnsureDevice(texture);
}

void GRTexture_Unload(GRTexture* texture) {
    if (!s_textures.onDemand || texture == nullptr || texture->device == 0) return;
    // Render targets and objects without kept pixels could not be made again
    // with their contents: they keep their device texture.
    if (texture->source == nullptr && texture->kept.empty()) return;
    // Has to come before the release, so that neither the batch nor a target slot is left with a
    // texture whose handle is gone.
    Forget(texture);
    if (g_pGRDevice != nullptr) g_pGRDevice->ReleaseTexture(texture->device);
    // Cleared so that a later texture given the same handle value still counts as a change.
    if (s_textures.lastBound == texture->device) s_textures.lastBound = 0;
    texture->device = 0;
}

void GR_TextureFlushAll() {
    // Unloading leaves objects in the list, so `next` can be followed after the call.
    for (GRTexture* t = s_textures.all; t != nullptr; t = t->next) GRTexture_Unload(t);
}

void GRTexture_Free(GRTexture* texture) {
    if (texture == nullptr) return;
    Forget(texture);
    if (g_pGRDevice != nullptr && texture->device != 0) g_pGRDevice->ReleaseTexture(texture->device);
    if (s_textures.lastBound == texture->device) s_textures.lastBound = 0;
    // Walks the links rather than the objects, so removing the head needs no case of its own.
    for (GRTexture** link = &s_textures.all; *link != nullptr; link = &(*link)->next)
        if (*link == texture) {
            *link = texture->next;
            break;
        }
    delete texture;
}

// Starts from the head each time, as GRTexture_Free unlinks and deletes the object it is given.
void GRTexture_FreeAll() {
    while (s_textures.all != nullptr) GRTexture_Free(s_textures.all);
}

void GRTexture_Bind(int32_t stage, GRTexture* texture) {
    if (stage < 0 || stage > 8 || g_pGRDevice == nullptr) return;
    if (s_textures.onDemand && texture != nullptr) GRTexture_EnsureDevice(texture);
    // Stays 0 when the device texture could not be made; the stage then gets no texture.
    const GRHandle device = texture != nullptr ? texture->device : 0;
    g_pGRDevice->SetTexture(stage, device);
    if (device != 0 && device != s_textures.lastBound) {
        s_textures.lastBound = device;
        ++s_textures.changes;
    }
}

int64_t GRTexture_ChangeCount() { return s_textures.changes; }

// Only copies the current set: the targets stay bound, and drawing goes on into them until
// GR_RenderTarget_Set. False when all the stack's entries are in use.
bool GR_RenderTarget_Push() {
    if (s_textures.depth >= kRenderTargetStackSize) return false;
    StackEntry& entry = s_textures.stack[s_textures.depth++];
    for (int32_t i = 0; i < kRenderTargetCount; ++i) entry.targets[i] = s_textures.current[i];
    return true;
}

bool GR_RenderTarget_Pop() {
    if (g_pGRDevice == nullptr || s_textures.depth == 0) return false;
    // What is still in the batch was meant for the targets bound now, so it is drawn before they
    // change.
    GraphicsFlush();
    const StackEntry entry = s_textures.stack[--s_textures.depth];
    // Emptied so that no pointer to a texture stays behind in an unused entry.
    s_textures.stack[s_textures.depth] = StackEntry{};
    // The device call stands left of `&& ok` below, so the remaining targets are still set after
    // one has failed.
    bool ok = true;
    // Extra targets first: they are only bindable beside a render target at 0.
    for (int32_t i = SimultaneousTargets() - 1; i >= 1; --i)
        if (s_textures.current[i] != nullptr) ok = g_pGRDevice->SetRenderTarget(i, 0) && ok;
    for (int32_t i = 0; i < SimultaneousTargets(); ++i) {
        GRTexture* t = entry.targets[i];
        // The extra targets were already taken off above; only index 0 needs a call for null,
        // which selects the back buffer.
        if (i > 0 && t == nullptr) continue;
        ok = g_pGRDevice->SetRenderTarget(i, t != nullptr ? t->device : 0) && ok;
    }
    for (int32_t i = 0; i < kRenderTargetCount; ++i) s_textures.current[i] = entry.targets[i];
    return ok;
}

// With a device each pop lowers the depth even when it returns false. Without one a pop changes
// nothing, so the depth is zeroed here or the loop would not end.
void GR_RenderTarget_PopAll() {
    while (s_textures.depth > 0)
        if (!GR_RenderTarget_Pop() && g_pGRDevice == nullptr) s_textures.depth = 0;
}

bool GR_RenderTarget_Set(int32_t index, GRTexture* texture) {
    if (g_pGRDevice == nullptr) return false;
    GraphicsFlush();
    if (index < 0 || index >= SimultaneousTargets()) return false;
    // Making the device texture first ensures that a non-null object does not pass handle 0, which
    // would mean the back buffer.
    if (texture != nullptr && (!texture->renderTarget || !GRTexture_EnsureDevice(texture))) return false;
    const bool ok = g_pGRDevice->SetRenderTarget(index, texture != nullptr ? texture->device : 0);
    if (ok) {
        s_textures.current[index] = texture;
        // A new target 0 clears the record of the others, so extra targets have to be set after
        // it.
        if (index == 0)
            for (int32_t i = 1; i < kRenderTargetCount; ++i) s_textures.current[i] = nullptr;
    }
    return ok;
}

int32_t GR_RenderTarget_Depth() { return s_textures.depth; }

GRTexture* GR_RenderTarget_Current(int32_t index) {
    return index >= 0 && index < kRenderTargetCount ? s_textures.current[index] : nullptr;
}
