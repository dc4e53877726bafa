// CSkeletonSprite: reading a skeleton from embedded data or from files, the
// textures of its atlas pages, and the lists of its names for scripts.

#include "Files/Animation/Skeleton_Sprite.h"

#include <cstring>

#include "Files/Animation/Skeleton_Scramble.h"
#include "Files/Graphics/Graphics_Texture.h"
#include "Files/Graphics_API/Graphics_Image.h"
#include "Files/IO/Linux/LoadSave.h"
#include "Files/Support/Support_DsList.h"
#include "Files/Support/Support_DsMap.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"

namespace {

// A whole file from the save area when it is there, else from the game's folder.
std::string ReadGameFile(const std::string& path, bool* found) {
    size_t size = 0;
    uint8_t* bytes = LoadSave_SaveFileExists(path.c_str()) ? LoadSave_ReadSaveFile(path.c_str(), &size)
                                                           : LoadSave_ReadBundleFile(path.c_str(), &size);
    *found = bytes != nullptr;
    if (bytes == nullptr) return std::string();
    std::string text(reinterpret_cast<const char*>(bytes), size);
    MemoryManager_Free(bytes);
    return text;
}

// A page texture from decoded pixels; the slot, -1 when none could be made.
int32_t CreatePageTexture(std::vector<uint32_t>* pixels, int32_t width, int32_t height) {
    return GR_Texture_CreateFromPixels(width, height, reinterpret_cast<uint8_t*>(pixels->data()),
                                       pixels->size() * sizeof(uint32_t));
}

// The embedded page image: every page takes it, with the record's page size.
bool EmbeddedPages(SkeletonAtlas* atlas, const uint8_t* png, uint32_t length, uint32_t width, uint32_t height,
                   std::string* error) {
    std::vector<uint32_t> pixels;
    int32_t w = 0, h = 0;
    if (!Image_Decode(png, length, &pixels, &w, &h)) {
        *error = "the embedded page image does not decode";
        return false;
    }
    for (SkeletonAtlasPage& page : atlas->pages) {
        page.width = static_cast<int32_t>(width);
        page.height = static_cast<int32_t>(height);
        page.textureSlot = CreatePageTexture(&pixels, w, h);
    }
    return true;
}

// The page's texture from the image file at path; a page whose image is
// missing keeps the size its atlas text gives and has no texture.
void SkeletonAtlas_CreatePageTexture(SkeletonAtlasPage* page, const std::string& path) {
    std::vector<uint32_t> pixels;
    int32_t w = 0, h = 0;
    if (Image_LoadFile(path.c_str(), &pixels, &w, &h) != IMAGE_LOADED) return;
    page->width = w;
    page->height = h;
    page->textureSlot = CreatePageTexture(&pixels, w, h);
}

// Each page from the file its name gives in the folder.
void FilePages(SkeletonAtlas* atlas, const std::string& folder) {
    for (SkeletonAtlasPage& page : atlas->pages) SkeletonAtlas_CreatePageTexture(&page, folder + page.name);
}

void LogFirstNames(const SkeletonAtlas& atlas) {
    if (!atlas.regions.empty()) {
        const SkeletonAtlasRegion& r = atlas.regions.front();
        TraceConsole->Output("First region name: %s, x: %d, y: %d\n", r.name.c_str(), r.x, r.y);
    }
    const SkeletonAtlasPage& p = atlas.pages.front();
    TraceConsole->Output("First page name: %s, size: %d, %d\n", p.name.c_str(), p.width, p.height);
}

// The JSON read over a finished atlas; the shared skeleton on success.
std::shared_ptr<SkeletonShared> Finish(std::shared_ptr<SkeletonShared> shared, const char* json, uint64_t length,
                                       std::string* error) {
    if (!SkeletonAtlas_Finish(&shared->atlas, error)) return nullptr;
    if (!SkeletonData_ReadJson(json, length, &shared->atlas, &shared->data, error)) return nullptr;
    return shared;
}

std::shared_ptr<SkeletonShared> Fail(const std::string& error) {
    TraceConsole->Output("Error: %s\n", error.c_str());
    return nullptr;
}

// "<folder><name>.atlas" with its page images, then "<folder><name>.json".
bool SkeletonSprite_LoadFiles(CSkeletonSprite* sprite, const std::string& name, const std::string& folder) {
    bool found = false;
    const std::string atlasText = ReadGameFile(folder + name + ".atlas", &found);
    if (!found) {
        Fail("cannot read " + folder + name + ".atlas");
        return false;
    }
    auto made = std::make_shared<SkeletonShared>();
    std::string error;
    if (!SkeletonAtlas_Read(atlasText.data(), atlasText.size(), &made->atlas, &error)) {
        Fail(error);
        return false;
    }
    FilePages(&made->atlas, folder);
    LogFirstNames(made->atlas);
    const std::string json = ReadGameFile(folder + name + ".json", &found);
    if (!found) {
        Fail("cannot read " + folder + name + ".json");
        return false;
    }
    sprite->shared = Finish(std::move(made), json.data(), json.size(), &error);
    if (sprite->shared == nullptr) {
        Fail(error);
        return false;
    }
    const int32_t skin = sprite->shared->data.defaultSkin;
    TraceConsole->Output("Default skin name: %s\n",
                         skin >= 0 ? sprite->shared->data.skins[static_cast<size_t>(skin)].name.c_str() : "");
    return true;
}

}  // namespace

SkeletonShared::~SkeletonShared() {
    for (const SkeletonAtlasPage& page : atlas.pages)
        if (page.textureSlot >= 0 && !page.textureSpace) GR_Texture_Free(page.textureSlot);
}

bool CSkeletonSprite::LoadFromData(const uint8_t* data, uint32_t jsonLength, uint32_t atlasLength, uint32_t pngLength,
                                   uint32_t pageWidth, uint32_t pageHeight) {
    shared.reset();
    if (data == nullptr) return false;
    if (pageWidth == 0 || pageHeight == 0 || pageWidth > kSkeletonMaxPageSide || pageHeight > kSkeletonMaxPageSide) {
        Fail("the embedded page size is out of range");
        return false;
    }
    // The texts are unscrambled into copies: the container keeps its bytes,
    // so reading the same data again (a second load of the game) reads the same skeleton.
    std::string json(reinterpret_cast<const char*>(data), jsonLength);
    std::string atlasText(reinterpret_cast<const char*>(data) + jsonLength, atlasLength);
    const uint8_t* png = data + uint64_t{jsonLength} + atlasLength;
    Skeleton_Unscramble(reinterpret_cast<uint8_t*>(json.data()), json.size());
    Skeleton_Unscramble(reinterpret_cast<uint8_t*>(atlasText.data()), atlasText.size());
    auto made = std::make_shared<SkeletonShared>();
    std::string error;
    if (!SkeletonAtlas_Read(atlasText.data(), atlasText.size(), &made->atlas, &error) ||
        !EmbeddedPages(&made->atlas, png, pngLength, pageWidth, pageHeight, &error)) {
        Fail(error);
        return false;
    }
    shared = Finish(std::move(made), json.data(), json.size(), &error);
    if (shared == nullptr) Fail(error);
    return IsValid();
}

bool CSkeletonSprite::LoadFromFile(const char* path) {
    shared.reset();
    if (path == nullptr) return false;
    // The folder keeps its separator; the name loses its extension.
    const std::string full = path;
    const size_t slash = full.find_last_of("\\/");
    const std::string folder = slash == std::string::npos ? std::string() : full.substr(0, slash + 1);
    std::string name = slash == std::string::npos ? full : full.substr(slash + 1);
    const size_t dot = name.find_last_of('.');
    if (dot != std::string::npos) name.resize(dot);

    return SkeletonSprite_LoadFiles(this, name, folder);
}

// --- lists ---

namespace {

void AppendText(CDS_List* list, const std::string& text) {
    ScriptValue value = ScriptValue_Undefined();
    ScriptValue_SetString(&value, text.c_str());
    list->Add(&value);
    ScriptValue_Free(&value);
}

}  // namespace

void CSkeletonSprite::ListAnimations(CDS_List* list) const {
    if (!IsValid() || list == nullptr) return;
    for (const SkeletonAnimation& a : shared->data.animations) AppendText(list, a.name);
}

void CSkeletonSprite::ListSkins(CDS_List* list) const {
    if (!IsValid() || list == nullptr) return;
    for (const SkeletonSkin& s : shared->data.skins) AppendText(list, s.name);
}

void CSkeletonSprite::ListSlots(CDS_List* list) const {
    if (!IsValid() || list == nullptr) return;
    const SkeletonData& data = shared->data;
    for (const SkeletonSlotData& slot : data.slots) {
        const char* attachment = slot.attachmentName.empty() ? "(none)" : slot.attachmentName.c_str();
        const int32_t map = DsMap_CreateFromPairs(3, "name", 0.0, slot.name.c_str(), "bone", 0.0,
                                                  data.bones[static_cast<size_t>(slot.bone)].name.c_str(),
                                                  "attachment", 0.0, attachment);
        const ScriptValue id = ScriptValue_Real(map);
        list->Add(&id);
    }
}
