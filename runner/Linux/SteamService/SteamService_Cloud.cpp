// Remote storage: cloud files in the store, their quota, shared content and
// its download.

#include "SteamService_Cloud.h"

#include <dirent.h>

#include <algorithm>
#include <cstring>

#include "SteamService_Main.h"
#include "SteamService_Store.h"

namespace {

// Content handles start above 32 bits: a caller that keeps them in 32 bits loses them.
constexpr UGCHandle_t kFirstContentHandle = (1ull << 32) + 1;

std::string CloudFolder() { return g_service->store + "cloud/"; }
std::string ContentIndex() { return g_service->store + "content.txt"; }

bool NameAllowed(const char* name) {
    if (name == nullptr || name[0] == '\0' || name[0] == '/' || std::strlen(name) >= kSteamFileNameMax ||
        std::strchr(name, '\\') != nullptr)
        return false;
    const std::string text = name;
    size_t start = 0;
    while (start <= text.size()) {
        size_t slash = text.find('/', start);
        if (slash == std::string::npos) slash = text.size();
        if (text.compare(start, slash - start, "..") == 0 && slash - start == 2) return false;
        start = slash + 1;
    }
    return true;
}

std::string Encoded(const char* name) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (size_t i = 0; name[i] != '\0'; ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                           c == '-' || (c == '.' && i > 0);
        if (plain) out += static_cast<char>(c);
        else out += std::string("%") + kHex[c >> 4] + kHex[c & 15];
    }
    return out;
}

// The bytes of every cloud file.
int64_t CloudBytes() {
    int64_t total = 0;
    DIR* folder = opendir(CloudFolder().c_str());
    if (folder == nullptr) return 0;
    while (const dirent* entry = readdir(folder)) {
        const int64_t size = Store_FileSize(CloudFolder() + entry->d_name);
        if (size > 0) total += size;
    }
    closedir(folder);
    return total;
}

}  // namespace

std::string ServiceRemoteStorage::CloudPath(const char* name) {
    if (!NameAllowed(name)) {
        Service_Log("cloud file name refused: \"%s\" (empty, too long, absolute, or with \"..\" or \"\\\")\n",
                    name != nullptr ? name : "");
        return {};
    }
    return CloudFolder() + Encoded(name);
}

bool ServiceRemoteStorage::FileWrite(const char* name, const void* data, int32_t size) {
    const std::string path = CloudPath(name);
    if (path.empty() || size < 0 || (data == nullptr && size > 0)) return false;
    const int64_t old = std::max<int64_t>(Store_FileSize(path), 0);
    if (CloudBytes() - old + size > kCloudQuotaBytes) {
        Service_Log("cloud quota exceeded: %s (%d bytes) not written\n", name, size);
        return false;
    }
    if (!Store_WriteFile(path, data, static_cast<size_t>(size))) {
        Service_Log("cloud file %s cannot be written\n", path.c_str());
        return false;
    }
    forgotten_.erase(path);
    return true;
}

int32_t ServiceRemoteStorage::FileRead(const char* name, void* data, int32_t size) {
    const std::string path = CloudPath(name);
    std::string bytes;
    if (path.empty() || data == nullptr || size <= 0 || !Store_ReadFile(path, &bytes, kCloudQuotaBytes)) return 0;
    const size_t count = std::min(bytes.size(), static_cast<size_t>(size));
    std::memcpy(data, bytes.data(), count);
    return static_cast<int32_t>(count);
}

bool ServiceRemoteStorage::FileForget(const char* name) {
    if (!FileExists(name)) return false;
    forgotten_.insert(CloudPath(name));
    return true;
}

bool ServiceRemoteStorage::FileDelete(const char* name) {
    const std::string path = CloudPath(name);
    if (path.empty() || Store_FileSize(path) < 0) return false;
    forgotten_.erase(path);
    return std::remove(path.c_str()) == 0;
}

bool ServiceRemoteStorage::SetSyncPlatforms(const char* name, int32_t) { return FileExists(name); }

bool ServiceRemoteStorage::FileExists(const char* name) {
    const std::string path = CloudPath(name);
    return !path.empty() && Store_FileSize(path) >= 0;
}

bool ServiceRemoteStorage::FilePersisted(const char* name) {
    return FileExists(name) && forgotten_.count(CloudPath(name)) == 0;
}

int32_t ServiceRemoteStorage::GetFileSize(const char* name) {
    const std::string path = CloudPath(name);
    return path.empty() ? 0 : static_cast<int32_t>(std::clamp<int64_t>(Store_FileSize(path), 0, kCloudQuotaBytes));
}

bool ServiceRemoteStorage::GetQuota(int32_t* totalBytes, int32_t* availableBytes) {
    if (totalBytes == nullptr || availableBytes == nullptr) return false;
    *totalBytes = kCloudQuotaBytes;
    *availableBytes = static_cast<int32_t>(std::max<int64_t>(kCloudQuotaBytes - CloudBytes(), 0));
    return true;
}

UGCHandle_t ServiceRemoteStorage::AddContent(const std::string& file, const std::string& name) {
    std::vector<StoreRecord> records = Store_ReadRecords(ContentIndex());
    UGCHandle_t handle = kFirstContentHandle;
    for (const StoreRecord& r : records) {
        uint64_t seen = 0;
        if (r.size() == 4 && Store_ParseU64(r[1], &seen) && seen >= handle) handle = seen + 1;
    }
    const std::string copy = g_service->store + "content/" + std::to_string(handle);
    records.push_back({"content", std::to_string(handle), name, std::to_string(g_service->user)});
    if (!Store_CopyFile(file, copy) || !Store_WriteRecords(ContentIndex(), records)) {
        Service_Log("%s cannot be shared: the store cannot be written\n", name.c_str());
        return 0;
    }
    return handle;
}

bool ServiceRemoteStorage::FindContent(UGCHandle_t content, std::string* path, std::string* name) {
    for (const StoreRecord& r : Store_ReadRecords(ContentIndex())) {
        uint64_t handle = 0;
        if (r.size() == 4 && Store_ParseU64(r[1], &handle) && handle == content) {
            *path = g_service->store + "content/" + r[1];
            *name = r[2];
            return true;
        }
    }
    return false;
}

SteamAPICall_t ServiceRemoteStorage::FileShare(const char* name) {
    RemoteStorageFileShareResult_t result{kSteamResultFileNotFound, 0, {}};
    if (name != nullptr) std::strncpy(result.fileName, name, sizeof result.fileName - 1);
    if (g_service->controls.shareFails) {
        result.result = kSteamResultFail;
        Service_Log("file share of %s fails, as the controls ask\n", result.fileName);
    } else if (FileExists(name)) {
        result.content = AddContent(CloudPath(name), name);
        result.result = result.content != 0 ? kSteamResultOK : kSteamResultFail;
    }
    return g_service->results.Answer(result, "file_share");
}

SteamAPICall_t ServiceRemoteStorage::UGCDownloadToLocation(UGCHandle_t content, const char* location, uint32_t) {
    RemoteStorageDownloadUGCResult_t result{kSteamResultFileNotFound, content, g_service->appId, 0, {}, g_service->user};
    std::string path, name;
    if (FindContent(content, &path, &name)) {
        name.copy(result.fileName, sizeof result.fileName - 1);
        std::string bytes;
        const bool copied = location != nullptr && location[0] == '/' && Store_ReadFile(path, &bytes, SIZE_MAX) &&
                            Store_WriteFile(location, bytes.data(), bytes.size());
        if (!copied) Service_Log("content %llu cannot be written to %s\n", static_cast<unsigned long long>(content), location != nullptr ? location : "");
        result.result = copied ? kSteamResultOK : kSteamResultFail;
        result.size = copied ? static_cast<int32_t>(std::min<size_t>(bytes.size(), INT32_MAX)) : 0;
    }
    return g_service->results.Answer(result, "ugc_download");
}

SteamAPICall_t ServiceRemoteStorage::PublishWorkshopFile(const char* file, const char* previewFile, AppId_t consumerApp,
                                                         const char* title, const char* description, int32_t visibility,
                                                         const SteamParamStringArray_t* tags, int32_t fileType) {
    RemoteStoragePublishFileResult_t result{kSteamResultFileNotFound, 0, false};
    const bool hasPreview = previewFile != nullptr && previewFile[0] != '\0';
    if (FileExists(file) && (!hasPreview || FileExists(previewFile))) {
        result.item = g_service->ugc.PublishLegacy(file, hasPreview ? previewFile : "", consumerApp, title, description,
                                                   visibility, tags, fileType);
        result.result = result.item != 0 ? kSteamResultOK : kSteamResultFail;
    }
    return g_service->results.Answer(result, "publish");
}
