// Sprites and backgrounds from a web address: the slot is there (empty) at
// once, the image is downloaded by the HTTP client and decoded on the main
// thread when the request is delivered, as the image-loaded event (60) with
// the map {"filename", "id", "http_status", "status"}.
//
// "status" is 0 when data arrived and the transfer did not fail, else -1.
// Only an answer with status 200 is decoded (JPEG, GIF or PNG, told by its
// first bytes); a sprite whose data does not decode says so in one line, and
// an answer of any other status says nothing and leaves the slot empty.

#include <cstring>

#include "Files/Background/Background_Class.h"
#include "Files/Background/Background_Main.h"
#include "Files/Function/Function_Resource_Internal.h"
#include "Files/Graphics_API/Graphics_Image.h"
#include "Files/IO/Linux/Http_Client.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Files/Support/Support_DsMap.h"
#include "Platform/Console.h"

namespace {

// The user record of a sprite download.
struct SpriteUrlRequest {
    int32_t index;
    SpriteImageOptions options;
};

// The user record of a background download.
struct BackgroundUrlRequest {
    int32_t id;
    bool removeBackground, smooth, preload;
};

int32_t Received(const HTTP_REQ_CONTEXT* record) {
    const int32_t received = record->m_received.load();
    if (record->m_pBuffer == nullptr || received < 0) return 0;
    return received < record->m_bufferSize ? received : record->m_bufferSize;
}

const char* UrlOf(const HTTP_REQ_CONTEXT* record) { return record->m_pUrl != nullptr ? record->m_pUrl : ""; }

bool Arrived(const HTTP_REQ_CONTEXT* record) { return Received(record) > 0 && !Http_RequestFailed(record); }

int32_t ResultMap(const HTTP_REQ_CONTEXT* record, int32_t id) {
    return DsMap_CreateFromPairs(4, "filename", 0.0, UrlOf(record),  //
                                 "id", static_cast<double>(id), nullptr,
                                 "http_status", static_cast<double>(record->m_status.load()), nullptr,
                                 "status", Arrived(record) ? 0.0 : -1.0, nullptr);
}

// The answer decoded, when it is one to decode (status 200, data arrived).
bool DecodeAnswer(const HTTP_REQ_CONTEXT* record, bool* wanted, std::vector<uint32_t>* pixels, int32_t* width,
                  int32_t* height) {
    *wanted = record->m_status.load() == 200 && Arrived(record);
    return *wanted && Image_Decode(record->m_pBuffer, static_cast<size_t>(Received(record)), pixels, width, height);
}

int32_t SpriteDone(HTTP_REQ_CONTEXT* record, void* userData, int32_t* resultMap) {
    const auto* request = static_cast<const SpriteUrlRequest*>(userData);
    *resultMap = ResultMap(record, request->index);
    CSprite* sprite = Sprite_Get(request->index);
    if (sprite == nullptr) return ASYNC_EVENT_IMAGE_LOADED;  // deleted while it downloaded
    bool wanted = false;
    std::vector<uint32_t> pixels;
    int32_t width = 0, height = 0;
    if (DecodeAnswer(record, &wanted, &pixels, &width, &height) &&
        sprite->LoadFromPixels(pixels.data(), width, height, request->options)) {
        Sprite_SetSlot(request->index, sprite);  // the load cleared its index and name
    } else if (wanted) {
        TraceConsole->Output("Failed to decode data in Sprite_Add %s\n", UrlOf(record));
    }
    return ASYNC_EVENT_IMAGE_LOADED;
}

void SpriteRelease(HTTP_REQ_CONTEXT* record) {
    delete static_cast<SpriteUrlRequest*>(record->m_pUserData);
    record->m_pUserData = nullptr;
}

int32_t BackgroundDone(HTTP_REQ_CONTEXT* record, void* userData, int32_t* resultMap) {
    const auto* request = static_cast<const BackgroundUrlRequest*>(userData);
    *resultMap = ResultMap(record, request->id);
    CBackground* background = Background_Get(request->id);
    bool wanted = false;
    std::vector<uint32_t> pixels;
    int32_t width = 0, height = 0;
    if (background != nullptr && DecodeAnswer(record, &wanted, &pixels, &width, &height))
        background->LoadFromPixels(pixels.data(), width, height, request->removeBackground, request->smooth,
                                   request->preload, !request->removeBackground);
    return ASYNC_EVENT_IMAGE_LOADED;
}

void BackgroundRelease(HTTP_REQ_CONTEXT* record) {
    delete static_cast<BackgroundUrlRequest*>(record->m_pUserData);
    record->m_pUserData = nullptr;
}

}  // namespace

bool Resource_IsUrl(const char* location) {
    return location != nullptr &&
           (std::strncmp(location, "http://", 7) == 0 || std::strncmp(location, "https://", 8) == 0);
}

void Resource_DownloadSprite(const char* url, int32_t index, const SpriteImageOptions& options) {
    auto* request = new SpriteUrlRequest{index, options};
    if (!Http_Get(url, 0, SpriteDone, SpriteRelease, request)) delete request;
}

void Resource_DownloadBackground(const char* url, int32_t id, bool removeBackground, bool smooth, bool preload) {
    auto* request = new BackgroundUrlRequest{id, removeBackground, smooth, preload};
    if (!Http_Get(url, 0, BackgroundDone, BackgroundRelease, request)) delete request;
}
