#pragma once
// Remote storage: the cloud files of the store's "cloud" folder, under a
// fixed quota, and shared content. A cloud name is a relative path of at most
// 259 bytes without "..", "\" or a leading "/"; each is one flat file in the
// folder, its bytes outside [A-Za-z0-9_.-] (and a leading dot) written as %XX.
// Forgetting a file and its synchronisation platforms are accepted and
// change nothing on disk; writing a file makes it persisted again.
//
// Shared content (a shared cloud file, a workshop item's file or preview) is
// a copy in the store's "content" folder under a handle; "content.txt" lists
// the handles with the names they were shared under and their owners.

#include <cstdint>
#include <set>
#include <string>

#include "Files/Steam/SteamService.h"

constexpr int32_t kCloudQuotaBytes = 100 << 20;

class ServiceRemoteStorage final : public ISteamRemoteStorage {
public:
    bool FileWrite(const char* name, const void* data, int32_t size) override;
    int32_t FileRead(const char* name, void* data, int32_t size) override;
    bool FileForget(const char* name) override;
    bool FileDelete(const char* name) override;
    SteamAPICall_t FileShare(const char* name) override;
    bool SetSyncPlatforms(const char* name, int32_t platforms) override;
    bool FileExists(const char* name) override;
    bool FilePersisted(const char* name) override;
    int32_t GetFileSize(const char* name) override;
    bool GetQuota(int32_t* totalBytes, int32_t* availableBytes) override;
    bool IsCloudEnabledForAccount() override { return true; }
    bool IsCloudEnabledForApp() override { return true; }
    SteamAPICall_t UGCDownloadToLocation(UGCHandle_t content, const char* location, uint32_t priority) override;
    SteamAPICall_t PublishWorkshopFile(const char* file, const char* previewFile, AppId_t consumerApp, const char* title,
                                       const char* description, int32_t visibility, const SteamParamStringArray_t* tags,
                                       int32_t fileType) override;

    // The path of a cloud file in the store, "" for a refused name (logged).
    static std::string CloudPath(const char* name);
    // Copies a file into the content folder under a new handle shared as
    // `name`; 0 when it cannot.
    static UGCHandle_t AddContent(const std::string& file, const std::string& name);
    // The stored copy and shared name of a handle; false when there is none.
    static bool FindContent(UGCHandle_t content, std::string* path, std::string* name);

private:
    std::set<std::string> forgotten_;
};
