#include "Files/Extension/Vexa_Achievements.h"

#include <cstring>
#include <deque>
#include <utility>

#include "Files/Code/Code_Arguments.h"
#include "Files/IO/Linux/LoadSave.h"
#include "Files/Networking/Async_Requests.h"
#include "Files/Extension/Vexa_Unsupported.h"
#include "Files/Support/Support_DsMap.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"
#include "Platform/Thread.h"

namespace {

// --- the cache ---

struct AchievementCache {
    std::deque<AchievementPostRecord> queue;  // oldest first
    bool dirty = false;
    AchievementCacheState state = ACHIEVEMENT_CACHE_IDLE;
    bool hasCurrent = false;  // the head post was handed to the service
    int32_t waitSteps = 0;
    bool serviceAvailable = false;
    Mutex* lock = nullptr;
};
AchievementCache s_cache;

// Holds the cache's lock (when it exists) for a scope.
class CacheLock {
public:
    CacheLock() {
        if (s_cache.lock != nullptr) s_cache.lock->Lock();
    }
    ~CacheLock() {
        if (s_cache.lock != nullptr) s_cache.lock->Unlock();
    }
    CacheLock(const CacheLock&) = delete;
    CacheLock& operator=(const CacheLock&) = delete;
};

// Links the post at the tail without saving; false when the queue is full.
bool AchievementCache_Append(AchievementPostRecord post) {
    if (static_cast<int32_t>(s_cache.queue.size()) > kAchievementCacheLimit) return false;
    s_cache.queue.push_back(std::move(post));
    s_cache.dirty = true;
    return true;
}

// The post in flight leaves the queue and the file is written.
void RemoveCurrent() {
    if (!s_cache.queue.empty()) s_cache.queue.pop_front();
    s_cache.hasCurrent = false;
    s_cache.dirty = true;
    AchievementCache_Save();
}

void StartWait() {
    s_cache.waitSteps = kAchievementCacheWaitSteps;
    s_cache.state = ACHIEVEMENT_CACHE_WAITING;
}

void PutLittleEndian32(std::vector<uint8_t>* out, uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8) out->push_back(static_cast<uint8_t>(v >> shift));
}

uint32_t GetLittleEndian32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

// --- argument checks of the built-ins ---

// The checks of the calls without arguments: false (reported) when any came.
bool NoArguments(int32_t argc) {
    if (argc == 0) return true;
    Error_Report(kIllegalArgumentCount, false);
    return false;
}

// The checks of the calls taking a text and a real (or a second text):
// false (reported) when the arguments do not fit.
bool TextAnd(int32_t argc, const ScriptValue* args, bool secondIsText) {
    if (argc != 2) {
        Error_Report(kIllegalArgumentCount, false);
        return false;
    }
    if (!Vexa_IsString(&args[0]) || !(secondIsText ? Vexa_IsString(&args[1]) : Vexa_IsReal(&args[1]))) {
        Error_Report(kIllegalArgumentType, false);
        return false;
    }
    return true;
}

}  // namespace

// --- the cache ---

void AchievementCache_Init() {
    if (s_cache.lock == nullptr) s_cache.lock = (new Mutex())->Init("comsachievementcache");
    {
        CacheLock hold;
        s_cache.queue.clear();
        s_cache.hasCurrent = false;
        s_cache.state = ACHIEVEMENT_CACHE_IDLE;
        s_cache.waitSteps = 0;
        s_cache.dirty = false;
    }
    AchievementCache_Load();
}

void AchievementCache_Shutdown() {
    s_cache.queue.clear();
    s_cache.hasCurrent = false;
    s_cache.state = ACHIEVEMENT_CACHE_IDLE;
    s_cache.serviceAvailable = false;
    if (s_cache.lock == nullptr) return;
    s_cache.lock->Destroy();
    delete s_cache.lock;
    s_cache.lock = nullptr;
}

void AchievementCache_Add(int32_t kind, const char* name, float value) {
    CacheLock hold;
    if (AchievementCache_Append(AchievementPostRecord{kind, name != nullptr ? name : "", value})) AchievementCache_Save();
}

std::vector<uint8_t> AchievementCache_Encode(const std::vector<AchievementPostRecord>& posts) {
    std::vector<uint8_t> bytes;
    for (const AchievementPostRecord& post : posts) {
        PutLittleEndian32(&bytes, static_cast<uint32_t>(post.kind));
        bytes.insert(bytes.end(), post.name.begin(), post.name.end());
        bytes.push_back(0);
        uint32_t bits = 0;
        std::memcpy(&bits, &post.value, sizeof bits);
        PutLittleEndian32(&bytes, bits);
    }
    return bytes;
}

void AchievementCache_Save() {
    CacheLock hold;
    const std::vector<uint8_t> bytes = AchievementCache_Encode(AchievementCache_Queue());
    // An empty queue writes nothing: the file keeps what it held. A failed write keeps the old file.
    if (!bytes.empty()) LoadSave_WriteFile(kAchievementCacheFile, bytes.data(), bytes.size());
    s_cache.dirty = false;
}

void AchievementCache_Load() {
    CacheLock hold;
    if (!s_cache.queue.empty()) return;
    size_t size = 0;
    uint8_t* file = LoadSave_ReadSaveFile(kAchievementCacheFile, &size);
    if (file == nullptr) return;
    size_t at = 0;
    while (at < size) {
        // A record that does not fit inside the file ends the load; the ones before it stay.
        if (size - at < 4) break;
        const auto kind = static_cast<int32_t>(GetLittleEndian32(file + at));
        const uint8_t* name = file + at + 4;
        const auto* end = static_cast<const uint8_t*>(std::memchr(name, 0, size - at - 4));
        if (end == nullptr) break;
        const size_t valueAt = static_cast<size_t>(end - file) + 1;
        if (size - valueAt < 4) break;
        const uint32_t bits = GetLittleEndian32(file + valueAt);
        float value = 0.0f;
        std::memcpy(&value, &bits, sizeof value);
        AchievementCache_Append(AchievementPostRecord{kind, reinterpret_cast<const char*>(name), value});
        at = valueAt + 4;
    }
    MemoryManager_Free(file);
    // Written once for the whole load, with the records it kept.
    if (s_cache.dirty) AchievementCache_Save();
}

void AchievementCache_Tick() {
    CacheLock hold;
    if (!s_cache.serviceAvailable || s_cache.queue.empty()) return;
    switch (s_cache.state) {
        case ACHIEVEMENT_CACHE_IDLE: {
            const AchievementPostRecord& post = s_cache.queue.front();
            s_cache.hasCurrent = true;
            s_cache.state = ACHIEVEMENT_CACHE_POSTING;
            if (post.kind == ACHIEVEMENT_POST_ACHIEVEMENT || post.kind == ACHIEVEMENT_POST_SCORE ||
                post.kind == ACHIEVEMENT_POST_SCORE_OTHER) {
                // Handed to the service's achievement or score operation; this
                // platform has none, so no answer comes back.
                break;
            }
            RemoveCurrent();  // an unknown kind is dropped
            StartWait();
            break;
        }
        case ACHIEVEMENT_CACHE_POSTING: break;  // the service's answer moves the state on
        case ACHIEVEMENT_CACHE_SUCCEEDED:
            RemoveCurrent();
            s_cache.state = ACHIEVEMENT_CACHE_IDLE;
            break;
        case ACHIEVEMENT_CACHE_FAILED:
            StartWait();
            // Tried again after every post queued behind it.
            s_cache.queue.push_back(std::move(s_cache.queue.front()));
            s_cache.queue.pop_front();
            s_cache.hasCurrent = false;
            s_cache.dirty = true;
            AchievementCache_Save();
            break;
        case ACHIEVEMENT_CACHE_WAITING:
            if (s_cache.waitSteps <= 0) s_cache.state = ACHIEVEMENT_CACHE_IDLE;
            else --s_cache.waitSteps;
            break;
    }
}

void AchievementCache_SetAvailable(bool available) {
    CacheLock hold;
    s_cache.serviceAvailable = available;
}

bool AchievementCache_IsAvailable() { return s_cache.serviceAvailable; }

void AchievementCache_ServiceAnswered(bool succeeded) {
    CacheLock hold;
    if (s_cache.state != ACHIEVEMENT_CACHE_POSTING) return;  // no post in flight
    s_cache.state = succeeded ? ACHIEVEMENT_CACHE_SUCCEEDED : ACHIEVEMENT_CACHE_FAILED;
}

std::vector<AchievementPostRecord> AchievementCache_Queue() {
    CacheLock hold;
    return {s_cache.queue.begin(), s_cache.queue.end()};
}

int32_t AchievementCache_Count() {
    CacheLock hold;
    return static_cast<int32_t>(s_cache.queue.size());
}

AchievementCacheState AchievementCache_GetState() { return s_cache.state; }
int32_t AchievementCache_WaitSteps() { return s_cache.waitSteps; }

// --- cloud results ---

int32_t CloudResult_BuildEvent(HTTP_REQ_CONTEXT* request, void*, int32_t* resultMap) {
    // The data and two terminators: the first text, then the second after the first 0.
    const int32_t received = request->m_received.load();
    size_t n = received > 0 ? static_cast<size_t>(received) : 0;
    if (request->m_pBuffer == nullptr) n = 0;
    else if (n > static_cast<size_t>(request->m_bufferSize > 0 ? request->m_bufferSize : 0))
        n = static_cast<size_t>(request->m_bufferSize);  // never past the buffer
    std::string data = n > 0 ? std::string(reinterpret_cast<const char*>(request->m_pBuffer), n) : std::string();
    data.push_back('\0');
    data.push_back('\0');
    const char* first = data.c_str();
    const char* second = first + std::strlen(first) + 1;
    const int32_t status = request->m_status.load();
    const char* errorString = status < 0 ? first : nullptr;
    const char* resultString = status < 0 ? nullptr : (status == 0 ? second : first);
    const char* description = status == 0 ? first : nullptr;
    *resultMap = DsMap_CreateFromPairs(5, "id", static_cast<double>(request->m_id), nullptr,  //
                                       "errorString", 0.0, errorString,                        //
                                       "resultString", 0.0, resultString,                      //
                                       "status", static_cast<double>(status), nullptr,         //
                                       "description", 0.0, description);
    return ASYNC_EVENT_CLOUD;
}

// --- the built-ins ---

VEXA_BUILTIN(F_AchievementLogin) {
    ScriptValue_SetReal(result, 0.0);
    NoArguments(argc);  // this platform's service has no login
}

VEXA_BUILTIN(F_AchievementLogout) {
    ScriptValue_SetReal(result, 0.0);
    NoArguments(argc);
}

VEXA_BUILTIN(F_AchievementAvailable) {
    ScriptValue_SetReal(result, 0.0);
    if (NoArguments(argc)) ScriptValue_SetReal(result, AchievementCache_IsAvailable() ? 1.0 : 0.0);
}

// With the service available the post goes to it; this platform has none.
VEXA_BUILTIN(F_AchievementPost) {
    ScriptValue_SetReal(result, 0.0);
    TextAnd(argc, args, false);
}

VEXA_BUILTIN(F_AchievementIncrement) {
    ScriptValue_SetReal(result, 0.0);
    TextAnd(argc, args, false);
}

VEXA_BUILTIN(F_AchievementPostScore) {
    ScriptValue_SetReal(result, 0.0);
    TextAnd(argc, args, false);
}

VEXA_BUILTIN(F_AchievementEvent) {
    ScriptValue_SetReal(result, 0.0);
    OutputConsole->Output("Calling F_Vexa_AchievementEvent\n");
    Unsupported_ReadArguments("s", argc, args);
}

// The file is looked for in the save area, then in the game's folder; one
// that cannot be read there is reported and answers 0. This platform's cloud
// service takes nothing, so the file's bytes are not read.
VEXA_BUILTIN(F_CloudFileSave) {
    ScriptValue_SetReal(result, 0.0);
    if (!TextAnd(argc, args, true)) return;
    const char* name = ScriptValue_GetText(&args[0]);
    if (name == nullptr) name = "";
    char path[1024] = {};
    bool resolved = false;
    if (LoadSave_SaveFileExists(name)) resolved = LoadSave_ResolveSavePath(path, sizeof path, name);
    else if (LoadSave_BundleFileExists(name)) resolved = LoadSave_ResolveBundlePath(path, sizeof path, name);
    else {
        TraceConsole->Output("ERROR!!! :: Failed to open file: %s\n", name);
        return;
    }
    if (!resolved || !LoadSave_FileExists(path)) {
        TraceConsole->Output("ERROR!!! :: Failed to open file: %s\n", resolved ? path : name);
        return;
    }
    ScriptValue_SetReal(result, Async_PeekNextId());
}

VEXA_BUILTIN(F_CloudStringSave) {
    ScriptValue_SetReal(result, 0.0);
    if (TextAnd(argc, args, true)) ScriptValue_SetReal(result, Async_PeekNextId());
}

// The request it would start completes through CloudResult_BuildEvent; this platform starts none.
VEXA_BUILTIN(F_CloudSynchronise) { ScriptValue_SetReal(result, Async_PeekNextId()); }
