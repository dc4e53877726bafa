// Cloud files, file shares and the publishing of cloud files as workshop items.

#include "Files/Steam/Steam_RemoteStorage.h"

#include <cstring>

#include "Files/IO/Linux/LoadSave.h"
#include "Files/Steam/Steam_Callbacks.h"
#include "Files/Steam/Steam_Main.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"

namespace {

// Reads, writes, shares and deletes files in the service's cloud store, and turns a cloud file
// into a workshop item in two stages. The interface is fetched again for each call, and without it
// the answer is 0 or null. Publishing first shares the file and an optional preview; the share
// handlers report to ContinuePublication, which makes the publish call after the last share has
// answered, and OnPublished ends the run. s_publication carries the texts, the share count and the
// busy flag between those callbacks, so one publication runs at a time. SteamWorkshop_Init must
// run first to supply the object that receives the publish result.
constexpr int32_t kAllPlatforms = -1;

ISteamRemoteStorage* Cloud() {
    const SteamInterfaces* interfaces = Steam_GetInterfaces();
    return interfaces != nullptr ? interfaces->RemoteStorage() : nullptr;
}

// A null interface or a null name counts as not in the cloud, so a caller that gets true may use
// both without testing them again.
bool InCloud(ISteamRemoteStorage* cloud, const char* name) {
    return cloud != nullptr && name != nullptr && cloud->FileExists(name);
}

// Forget, write, sync everywhere: 1, or 0 when the write is refused.
double CloudWrite(const char* name, const void* data, int32_t size) {
    ISteamRemoteStorage* cloud = Cloud();
    if (cloud == nullptr || name == nullptr) return 0.0;
    cloud->FileForget(name);
    // A refused write returns with the forget already done. The sync setting follows an accepted
    // write, and its own answer does not change the result.
    if (!cloud->FileWrite(name, data, size)) return 0.0;
    cloud->SetSyncPlatforms(name, kAllPlatforms);
    return 1.0;
}

// --- the publication under way ---

void ContinuePublication(bool shared);
void OnPublished(RemoteStoragePublishFileResult_t* result, bool ioFailure);

// The module's one publish result, kept for its life.
class RemoteStorageCallbacks {
public:
    void Published(RemoteStoragePublishFileResult_t* result, bool ioFailure) { OnPublished(result, ioFailure); }
    CCallResult<RemoteStorageCallbacks, RemoteStoragePublishFileResult_t> publishResult;
};

// Outlives the call that starts a publication. `publishing` is set before the shares start and
// cleared by whichever step ends the run; `pendingShares` counts the shares that have not answered
// yet.
struct Publication {
    RemoteStorageCallbacks* callbacks = nullptr;
    bool publishing = false;
    bool shareFailed = false;
    int32_t pendingShares = 0;
    char* file = nullptr;  // the four kept texts, memory-manager copies
    char* preview = nullptr;
    char* title = nullptr;
    char* description = nullptr;
};
Publication s_publication;

// Runs before new copies are taken and at shutdown. Setting each pointer to null lets it run twice
// in a row without freeing a block again; a text that was never set, such as an absent preview, is
// passed on as null.
void FreeKeptTexts() {
    for (char** text : {&s_publication.file, &s_publication.preview, &s_publication.title, &s_publication.description}) {
        MemoryManager_Free(*text);
        *text = nullptr;
    }
}

// A one-shot share: only logged, or a step of the publication under way.
class CFileShareResultHandler final : public SteamPendingHandler {
public:
    // Binds the call's result to this object, so it has to be created with new: OnResult ends by
    // deleting it.
    CFileShareResultHandler(SteamAPICall_t call, bool forPublication) : forPublication_(forPublication) {
        result_.Set(call, this, &CFileShareResultHandler::OnResult);
    }
    void OnResult(RemoteStorageFileShareResult_t* result, bool ioFailure) {
        // The two kinds word the I/O failure apart.
        if (ioFailure) TraceConsole->Output(forPublication_ ? "File share failed: IO Failure\n" : "File share failed : IO Failure\n");
        else if (result->result != kSteamResultOK) TraceConsole->Output("File share failed with error: %d\n", result->result);
        else TraceConsole->Output("File share success\n");
        // Must stay ahead of the delete, because `forPublication_` is a member. The result code is
        // read here only when there was no I/O failure.
        if (forPublication_) ContinuePublication(!ioFailure && result->result == kSteamResultOK);
        delete this;
    }

private:
    bool forPublication_;
    CCallResult<CFileShareResultHandler, RemoteStorageFileShareResult_t> result_;
};

// Starts a share; false when the service gives no call for it.
bool StartShare(const char* name, bool forPublication) {
    ISteamRemoteStorage* cloud = Cloud();
    const SteamAPICall_t call = cloud != nullptr ? cloud->FileShare(name) : kSteamCallInvalid;
    if (call == kSteamCallInvalid) return false;
    // The pointer is not kept, since the handler deletes itself when its result arrives.
    new CFileShareResultHandler(call, forPublication);
    return true;
}

// Runs once per share: from the share's handler, or straight from SteamWorkshop_Publish when the
// share did not start. One failure spoils the whole publication, yet the run ends only when the
// count reaches 0, so `publishing` stays set while a share is still open. With a preview the count
// goes from 2 to 1, where the first call returns, and then to 0, where the second goes on.
void ContinuePublication(bool shared) {
    if (!shared) s_publication.shareFailed = true;
    if (--s_publication.pendingShares > 0) return;
    ISteamRemoteStorage* cloud = Cloud();
    const SteamInterfaces* interfaces = Steam_GetInterfaces();
    ISteamUtils* utils = interfaces != nullptr ? interfaces->Utils() : nullptr;
    // `callbacks` is null after SteamWorkshop_Free, so a share that answers after shutdown stops
    // here instead of publishing.
    if (s_publication.shareFailed || cloud == nullptr || utils == nullptr || s_publication.callbacks == nullptr) {
        s_publication.publishing = false;
        return;
    }
    const SteamAPICall_t call = cloud->PublishWorkshopFile(
        s_publication.file, s_publication.preview != nullptr ? s_publication.preview : "", utils->GetAppID(),
        s_publication.title, s_publication.description, 0, nullptr, 0);
    s_publication.callbacks->publishResult.Set(call, s_publication.callbacks, &RemoteStorageCallbacks::Published);
    // A call that was not started brings no result to OnPublished, so the busy flag has to be
    // cleared here or later publications would be turned away.
    if (call == kSteamCallInvalid) s_publication.publishing = false;
}

void OnPublished(RemoteStoragePublishFileResult_t* result, bool ioFailure) {
    if (ioFailure || result->result != kSteamResultOK)
        TraceConsole->Output("Error publishing to workshop - error code %d\n", result->result);
    else TraceConsole->Output("workshop publish success\n");
    s_publication.publishing = false;
}

}  // namespace

// The save area wins when the name exists in both places. Once a file is found there, the answer
// of its path resolution is final: if that fails, the game's folder is not tried. `out` is emptied
// first, so it holds a terminated string even for a null name.
bool Steam_ResolveLocalFile(const char* name, char* out, size_t capacity) {
    if (out != nullptr && capacity > 0) out[0] = '\0';
    if (name == nullptr) return false;
    if (LoadSave_SaveFileExists(name)) return LoadSave_ResolveSavePath(out, capacity, name);
    if (LoadSave_BundleFileExists(name)) return LoadSave_ResolveBundlePath(out, capacity, name);
    return false;
}

// --- cloud files ---

double SteamCloud_IsEnabledForApp() {
    ISteamRemoteStorage* cloud = Cloud();
    return Steam_Answer(cloud != nullptr && cloud->IsCloudEnabledForApp());
}

double SteamCloud_IsEnabledForAccount() {
    ISteamRemoteStorage* cloud = Cloud();
    return Steam_Answer(cloud != nullptr && cloud->IsCloudEnabledForAccount());
}

double SteamCloud_FilePersisted(const char* name) {
    ISteamRemoteStorage* cloud = Cloud();
    return Steam_Answer(cloud != nullptr && name != nullptr && cloud->FilePersisted(name));
}

double SteamCloud_FileExists(const char* name) { return Steam_Answer(InCloud(Cloud(), name)); }

double SteamCloud_FileDelete(const char* name) {
    ISteamRemoteStorage* cloud = Cloud();
    return Steam_Answer(cloud != nullptr && name != nullptr && cloud->FileDelete(name));
}

double SteamCloud_FileSize(const char* name) {
    ISteamRemoteStorage* cloud = Cloud();
    return cloud != nullptr && name != nullptr ? cloud->GetFileSize(name) : 0.0;
}

double SteamCloud_GetQuotaTotal() {
    ISteamRemoteStorage* cloud = Cloud();
    int32_t total = 0, available = 0;
    return cloud != nullptr && cloud->GetQuota(&total, &available) ? total : 0.0;
}

double SteamCloud_GetQuotaFree() {
    ISteamRemoteStorage* cloud = Cloud();
    int32_t total = 0, available = 0;
    return cloud != nullptr && cloud->GetQuota(&total, &available) ? available : 0.0;
}

double SteamCloud_FileWrite(const char* name, const char* data, int32_t length) {
    const size_t text = data != nullptr ? std::strlen(data) : 0;
    // Keeps the size within the text. For "hello", a length of 10 gives 5, 3 gives 3 and -2 gives
    // 0; null data counts as an empty text, so its size is 0.
    const int32_t size = length < 0 ? 0 : static_cast<size_t>(length) > text ? static_cast<int32_t>(text) : length;
    return CloudWrite(name, data != nullptr ? data : "", size);
}

double SteamCloud_FileWriteFile(const char* cloudName, const char* localName) {
    char path[kSteamLocalPathBytes];
    if (!Steam_ResolveLocalFile(localName, path, sizeof path)) {
        TraceConsole->Output("Failed to find local file %s\n", localName != nullptr ? localName : "");
        return 0.0;
    }
    size_t size = 0;
    uint8_t* bytes = LoadSave_ReadWholeFile(path, &size);
    // The cloud write takes a signed 32-bit size, so a larger file is refused before the cast
    // below could change its value. The same branch handles an unread file, which is why the free
    // may receive null.
    if (bytes == nullptr || size > INT32_MAX) {
        TraceConsole->Output("ERROR!!! :: Failed to open file: %s\n", path);
        MemoryManager_Free(bytes);
        return 0.0;
    }
    const double written = CloudWrite(cloudName, bytes, static_cast<int32_t>(size));
    MemoryManager_Free(bytes);
    return written;
}

char* SteamCloud_FileRead(const char* name) {
    ISteamRemoteStorage* cloud = Cloud();
    if (!InCloud(cloud, name)) {
        TraceConsole->Output("File read failed: file does not exist\n");
        return nullptr;
    }
    const int32_t size = cloud->GetFileSize(name);
    if (size <= 0) return nullptr;
    // One byte more than the file for the terminator: a 5-byte file gets a 6-byte block with the
    // zero at index 5.
    auto* block = static_cast<char*>(MEM_ALLOC(static_cast<size_t>(size) + 1));
    // A short read is treated as a failure, so the caller gets the whole file or null.
    if (cloud->FileRead(name, block, size) < size) {
        MemoryManager_Free(block);
        return nullptr;
    }
    block[size] = '\0';
    return block;
}

double SteamCloud_FileShare(const char* name) {
    ISteamRemoteStorage* cloud = Cloud();
    if (!Steam_LoggedOn()) {
        TraceConsole->Output("File share failed: must be logged on\n");
        return 0.0;
    }
    // Also catches a null interface and a null name, so the log line and the share below can use
    // the name directly.
    if (!InCloud(cloud, name)) {
        TraceConsole->Output("File share failed: \"%s\" does not exist, must write first\n", name != nullptr ? name : "");
        return 0.0;
    }
    TraceConsole->Output("Uploading %s to cloud...\n", name);
    return Steam_Answer(StartShare(name, false));
}

// --- workshop publishing ---

double SteamWorkshop_Publish(const char* file, const char* previewFile, const char* title, const char* description) {
    if (s_publication.publishing) {
        TraceConsole->Output("Workshop publish already in progress...\n");
        return 0.0;
    }
    ISteamRemoteStorage* cloud = Cloud();
    const bool hasPreview = previewFile != nullptr && previewFile[0] != '\0';
    const bool fileThere = InCloud(cloud, file);
    // The preview is looked up only when one is named, and a missing main file is reported ahead
    // of a missing preview. A null interface ends here too, as InCloud is then false.
    if (!fileThere || (hasPreview && !InCloud(cloud, previewFile))) {
        const char* missing = !fileThere ? file : previewFile;
        TraceConsole->Output("Write file \"%s\" to remote storage first\n", missing != nullptr ? missing : "");
        return 0.0;
    }
    if (!Steam_LoggedOn()) {
        TraceConsole->Output("Workshop publish error - user must be logged on\n");
        return 0.0;
    }
    TraceConsole->Output("workshop publish - uploading to cloud...\n");
    FreeKeptTexts();
    // Copies are needed because the publish call is made later, from a share's result, when the
    // caller's strings may be gone.
    s_publication.file = MEM_STRDUP(file);
    s_publication.preview = hasPreview ? MEM_STRDUP(previewFile) : nullptr;
    s_publication.title = MEM_STRDUP(title != nullptr ? title : "");
    s_publication.description = MEM_STRDUP(description != nullptr ? description : "");
    s_publication.publishing = true;
    s_publication.shareFailed = false;
    // The full count must be set before the first share starts. If it were raised share by share,
    // a first share failing at once would bring it to 0 and end the run before the preview's share
    // had begun.
    s_publication.pendingShares = hasPreview ? 2 : 1;
    if (!StartShare(file, true)) ContinuePublication(false);
    if (hasPreview && !StartShare(previewFile, true)) ContinuePublication(false);
    return 1.0;
}

// --- set-up ---

void SteamWorkshop_Init() {
    s_publication.callbacks = new RemoteStorageCallbacks();
    s_publication.publishing = false;
}

void SteamWorkshop_Free() {
    // Deleting the receiver before the flag is cleared means no publish result can reach
    // OnPublished after shutdown.
    delete s_publication.callbacks;  // unregisters its pending result
    s_publication.callbacks = nullptr;
    FreeKeptTexts();
    s_publication.publishing = false;
}
