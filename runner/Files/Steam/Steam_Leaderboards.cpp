// Leaderboards: a leaderboard's handle must be found by name before scores
// can be uploaded or downloaded, so requests made before it is known wait in
// a queue (newest first) and are sent when the find answers.
//
// Sections: slots; requests and their queue; the handlers; uploads;
// downloads; the entries text; set-up.

#include <cstdio>
#include <cstring>

#include "Files/Buffer/Buffer_Base64.h"
#include "Files/Buffer/Buffer_Table.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Code/Code_TextBuilder.h"
#include "Files/Networking/Async_Requests.h"
#include "Files/Steam/Steam_Callbacks.h"
#include "Files/Steam/Steam_Main.h"
#include "Files/Steam/Steam_UserStats.h"
#include "Files/Support/Support_DsMap.h"
#include "Platform/MemoryManager.h"
#include "Platform/cARRAY.h"
#include "Platform/Console.h"

namespace {

// Names are compared and copied as at most this many bytes.
constexpr int32_t kNameBytes = 128;
// Room is added 64 slots at a time: the 65th name makes Leaderboard_AddSlot grow the array from 64
// to 128.
constexpr int32_t kSlotGrowth = 64;
constexpr int32_t kDetailBytes = 256;
constexpr int32_t kDownloadEntriesMax = 100;

// A leaderboard name cut to its bytes, always terminated.
struct LeaderboardName {
    // The array starts as zeros and at most 128 of its 129 bytes are written, so the terminator is
    // there for a name of any length. A null name becomes the empty text. Two names that differ
    // only after byte 128 count as the same leaderboard.
    char text[kNameBytes + 1] = {};
    explicit LeaderboardName(const char* name) {
        if (name != nullptr) std::memcpy(text, name, strnlen(name, kNameBytes));
    }
    bool operator==(const char* other) const { return std::strncmp(text, other, kNameBytes + 1) == 0; }
};

// A slot is added when a find starts, with found false and handle 0. Success fills in the handle
// and sets found; failure removes the slot, so that a later request for the name starts afresh.
// Two requests for a name still being found share its slot.
struct LeaderboardSlot {
    SteamLeaderboard_t handle;
    char name[kNameBytes + 1];
    bool found;
    bool createRequested;
};

// Plain data, allocated as raw zeroed memory without a constructor, so a member that needs
// constructing must not be added. An upload uses score, postId and the details; a download uses
// downloadKind, the range and the record.
struct LeaderboardRequest {
    char name[kNameBytes + 1];
    bool isUpload;
    int32_t downloadKind;  // SteamLeaderboardRequest
    int32_t score;
    int32_t rangeStart;
    int32_t rangeEnd;
    // Held here only while the request waits. StartDownload takes it over when the request is
    // sent, and FreeRequest leaves it alone.
    HTTP_REQ_CONTEXT* record;  // a download's, or null
    LeaderboardRequest* next;
    int32_t postId;
    int32_t* details;  // owned, or null
    int32_t detailCount;
};

// What a download's record holds once its result came, in its buffer.
struct LeaderboardDownloadResult {
    // The record's buffer is cast to this type and cleared with memset, so it too must stay plain
    // data.
    SteamLeaderboard_t handle;
    char name[kNameBytes];
    int32_t count;
    LeaderboardEntry_t entries[kDownloadEntriesMax];
    int32_t details[kDownloadEntriesMax][kLeaderboardDetailsMax + 1];  // the count kept, then the details
};
static_assert(sizeof(LeaderboardDownloadResult) == 29344, "the record's buffer holds the download result");

struct LeaderboardModule {
    cARRAY_STRUCTURE<LeaderboardSlot> slots;  // length is the room, count the slots in use
    int32_t slotCount = 0;
    LeaderboardRequest* queue = nullptr;
};
LeaderboardModule s_boards;
// Neither Leaderboard_Init nor Leaderboard_Free resets it, so a post id is not given out again
// when the service restarts.
int32_t s_nextPostId = 1;  // from program start

// Asked for at each use instead of being kept, because the interfaces are deleted at shutdown. On
// null the callers use kSteamCallInvalid or take their failure path.
ISteamUserStats* Stats() {
    const SteamInterfaces* interfaces = Steam_GetInterfaces();
    return interfaces != nullptr ? interfaces->UserStats() : nullptr;
}

// --- slots ---

LeaderboardSlot* Leaderboard_LookupSlot(const LeaderboardName& name) {
    // Goes through the slots in use only. The pointer it returns must not be kept across
    // Leaderboard_AddSlot, which may grow the array, or Leaderboard_RemoveSlot, which overwrites a
    // slot.
    for (int32_t i = 0; i < s_boards.slotCount; ++i)
        if (name == s_boards.slots[i].name) return &s_boards.slots[i];
    return nullptr;
}

// The caller has checked that the name has no slot yet; nothing here looks for a duplicate.
void Leaderboard_AddSlot(const LeaderboardName& name, bool createRequested) {
    if (s_boards.slotCount == s_boards.slots.length) s_boards.slots.SetLength(s_boards.slots.length + kSlotGrowth);
    LeaderboardSlot& slot = s_boards.slots[s_boards.slotCount++];
    slot = LeaderboardSlot{0, {}, false, createRequested};
    std::memcpy(slot.name, name.text, sizeof slot.name);
}

// The last slot moves into the removed one's place.
void Leaderboard_RemoveSlot(LeaderboardSlot* slot) {
    *slot = s_boards.slots[--s_boards.slotCount];
}

// A name whose find is still running counts as not found, and the handle is then left as it was.
bool Leaderboard_LookupFound(const LeaderboardName& name, SteamLeaderboard_t* handle) {
    const LeaderboardSlot* slot = Leaderboard_LookupSlot(name);
    if (slot == nullptr || !slot->found) return false;
    *handle = slot->handle;
    return true;
}

// --- requests and their queue ---

void FreeRequest(LeaderboardRequest* request) {
    // The details are null for a download and for an upload without a buffer. The record is not
    // released here: by now it has been sent, failed or deleted by the caller.
    MemoryManager_Free(request->details);
    MemoryManager_Free(request);
}

// The caller fills in the rest. What it leaves alone stays zero or null, which is how a download
// gets isUpload false and an upload gets a null record. As requests go in at the head, scores
// queued as 10 and then 20 are sent as 20 and then 10.
LeaderboardRequest* PushRequest(const LeaderboardName& name) {
    auto* request = static_cast<LeaderboardRequest*>(MEM_ALLOC(sizeof(LeaderboardRequest)));
    std::memcpy(request->name, name.text, sizeof request->name);
    request->next = s_boards.queue;
    s_boards.queue = request;
    return request;
}

// A download that will never be answered: its event reports the failure.
void FailDownload(HTTP_REQ_CONTEXT* record) {
    // The status is written before the state, so that whoever sees the record complete also finds
    // its final status.
    record->m_status = -1;
    record->m_state = HTTP_STATE_COMPLETE;
}

void Leaderboard_DropRequests(const LeaderboardName& name) {
    // The link points at the pointer that leads to the current request, so the head and the middle
    // of the queue are unlinked in the same way. After a removal the link stays put, as it already
    // leads to the next request.
    for (LeaderboardRequest** link = &s_boards.queue; *link != nullptr;) {
        LeaderboardRequest* request = *link;
        if (!(name == request->name)) {
            link = &request->next;
            continue;
        }
        *link = request->next;
        // The script already holds this download's id, so the record is completed as failed
        // instead of being deleted.
        if (request->record != nullptr) FailDownload(request->record);
        FreeRequest(request);
    }
}

// --- the handlers ---

class CLeaderboardFindHandler;
// Called by the handlers below and defined after the code they need. The find's result returns
// true when its handler is finished and may be deleted, false when the same handler has started
// again.
bool Leaderboard_FindResult(CLeaderboardFindHandler* handler, LeaderboardFindResult_t* result, bool ioFailure);
void Leaderboard_UploadResult(int32_t postId, LeaderboardScoreUploaded_t* result, bool ioFailure);
void Leaderboard_DownloadResult(int32_t requestId, LeaderboardScoresDownloaded_t* result, bool ioFailure);

// Nobody keeps a pointer to a handler: it deletes itself once answered, or
// SteamPendingHandler::DeleteAll deletes it at shutdown. It must therefore be made with new. It
// has its own copy of the name, because the caller's is a local that is gone when the answer
// comes.
class CLeaderboardFindHandler final : public SteamPendingHandler {
public:
    CLeaderboardFindHandler(const LeaderboardName& name, bool create, int32_t sort, int32_t display)
        : name(name), create(create), sortMethod(sort), displayType(display) {}
    // Starts the find (or find-or-create) and waits for it; again after an I/O failure.
    void Start() {
        ISteamUserStats* stats = Stats();
        const SteamAPICall_t call = stats == nullptr       ? kSteamCallInvalid
                                    : create ? stats->FindOrCreateLeaderboard(name.text, sortMethod, displayType)
                                             : stats->FindLeaderboard(name.text);
        result.Set(call, this, &CLeaderboardFindHandler::OnResult);
    }
    void OnResult(LeaderboardFindResult_t* r, bool ioFailure) {
        // The delete must be the last thing done, since the handler's members are gone after it.
        if (Leaderboard_FindResult(this, r, ioFailure)) delete this;
    }

    LeaderboardName name;
    CCallResult<CLeaderboardFindHandler, LeaderboardFindResult_t> result;
    bool create;
    int32_t sortMethod, displayType;
};

// Carries the post id from Leaderboard_UploadScore to the event, so that the script can match the
// answer to its call.
class CLeaderboardUploadHandler final : public SteamPendingHandler {
public:
    CLeaderboardUploadHandler(int32_t postId, SteamAPICall_t call) : postId(postId) {
        result.Set(call, this, &CLeaderboardUploadHandler::OnResult);
    }
    void OnResult(LeaderboardScoreUploaded_t* r, bool ioFailure) {
        Leaderboard_UploadResult(postId, r, ioFailure);
        delete this;
    }

    int32_t postId;
    CCallResult<CLeaderboardUploadHandler, LeaderboardScoreUploaded_t> result;
};

// Keeps the request's id, not a pointer to its record, so a record that has gone meanwhile is
// noticed by Async_FindRequest and not touched.
class CLeaderboardDownloadHandler final : public SteamPendingHandler {
public:
    CLeaderboardDownloadHandler(int32_t requestId, SteamAPICall_t call) : requestId(requestId) {
        result.Set(call, this, &CLeaderboardDownloadHandler::OnResult);
    }
    // Deleted unanswered (the service shuts down): the record would wait for ever.
    ~CLeaderboardDownloadHandler() override {
        // After an answer the record must live on, because its completion still has to make the
        // event.
        if (answered) return;
        if (HTTP_REQ_CONTEXT* record = Async_FindRequest(requestId)) {
            // Taken out of the request list before the delete, so that the list does not keep a
            // pointer to freed memory.
            Async_Unlink(record);
            delete record;
        }
    }
    void OnResult(LeaderboardScoresDownloaded_t* r, bool ioFailure) {
        // Set before the delete below runs the destructor, which would otherwise throw away the
        // record that has just been filled.
        answered = true;
        Leaderboard_DownloadResult(requestId, r, ioFailure);
        delete this;
    }

    int32_t requestId;
    bool answered = false;
    CCallResult<CLeaderboardDownloadHandler, LeaderboardScoresDownloaded_t> result;
};

void StartFind(const LeaderboardName& name, bool create, int32_t sort, int32_t display) {
    (new CLeaderboardFindHandler(name, create, sort, display))->Start();
}

// True gives the handle for immediate use. False means that the caller has to queue its request,
// which Leaderboard_SendQueued sends once the handle is known. The first call for a name also
// starts the find.
bool Leaderboard_Find(const LeaderboardName& name, SteamLeaderboard_t* handle) {
    if (const LeaderboardSlot* slot = Leaderboard_LookupSlot(name)) {
        if (slot->found) *handle = slot->handle;
        return slot->found;  // one not yet found is on its way: nothing more starts
    }
    // The slot must exist before the find starts, because Leaderboard_FindResult looks it up to
    // store the handle.
    Leaderboard_AddSlot(name, false);
    // The two zeros are not used: without create, Start passes on the name alone.
    StartFind(name, false, 0, 0);
    return false;
}

// There are four cases: a found name gives its handle; one with a create under way starts nothing;
// one that is only being looked up is marked and gets a creating find as well; an unknown one gets
// a slot and a creating find. The sort and display values count only in the last two.
bool Leaderboard_FindOrCreate(const LeaderboardName& name, SteamLeaderboard_t* handle, int32_t sort, int32_t display) {
    LeaderboardSlot* slot = Leaderboard_LookupSlot(name);
    if (slot != nullptr && slot->found) {
        *handle = slot->handle;
        return true;
    }
    if (slot != nullptr && slot->createRequested) return false;
    if (slot != nullptr) slot->createRequested = true;
    else Leaderboard_AddSlot(name, true);
    StartFind(name, true, sort, display);
    return false;
}

// --- uploads ---

void StartUpload(const char* name, SteamLeaderboard_t handle, int32_t score, const int32_t* details, int32_t count,
                 int32_t postId) {
    // The name serves only for the trace; the service is given the handle.
    ISteamUserStats* stats = Stats();
    const SteamAPICall_t call =
        stats != nullptr ? stats->UploadLeaderboardScore(handle, kLeaderboardUploadKeepBest, score, details, count)
                         : kSteamCallInvalid;
    if (call != kSteamCallInvalid) {
        // Made only for a valid call. It owns itself from here on and posts the event when the
        // answer comes.
        new CLeaderboardUploadHandler(postId, call);
        return;
    }
    TraceConsole->Output("Failed to upload score %d to \"%s\"\n", score, name);
}

void PostUploadMap(const char* name, bool success, bool updated, int32_t postId, int32_t score) {
    // The 6 is the number of triples that follow: key, number, text. A null text means that the
    // number is the value. Adding a key means raising the count as well.
    const int32_t map = DsMap_CreateFromPairs(6, "event_type", 0.0, "leaderboard_upload",  //
                                              "lb_name", 0.0, name,                        //
                                              "success", success ? 1.0 : 0.0, nullptr,     //
                                              "updated", updated ? 1.0 : 0.0, nullptr,     //
                                              "post_id", static_cast<double>(postId), nullptr,
                                              "score", static_cast<double>(score), nullptr);
    Async_PostMapEvent(map, ASYNC_EVENT_STEAM);
}

// Turns the service's answer into the upload event. Updated implies success: an accepted score
// that did not replace the stored one gives success 1 and updated 0, and an I/O failure gives 0
// for both.
void Leaderboard_UploadResult(int32_t postId, LeaderboardScoreUploaded_t* result, bool ioFailure) {
    ISteamUserStats* stats = Stats();
    const char* name = stats != nullptr ? stats->GetLeaderboardName(result->leaderboard) : "";
    const bool success = !ioFailure && result->success != 0;
    const bool updated = success && result->changed != 0;
    if (ioFailure) TraceConsole->Output("IO Error uploading score %d to \"%s\"\n", result->score, name);
    else if (updated) TraceConsole->Output("uploaded score %d to lb %s - score was updated\n", result->score, name);
    else if (success) TraceConsole->Output("uploaded score %d to lb %s - score was not updated\n", result->score, name);
    else TraceConsole->Output("Failed to upload score %d to \"%s\"\n", result->score, name);
    PostUploadMap(name, success, updated, postId, result->score);
}

// The details of an upload: the buffer's bytes from its start to its
// position, cut to 256 and padded with zeros to whole int32s. Null (count 0)
// without a buffer or bytes.
int32_t* UploadDetails(int32_t bufferId, int32_t* count) {
    *count = 0;
    // A negative id is the way to ask for an upload without details, so it gives no trace line,
    // unlike an id that has no buffer.
    if (bufferId < 0) return nullptr;
    const IBuffer* buffer = Buffer_Get(bufferId);
    if (buffer == nullptr) {
        TraceConsole->Output("buffer index %d does not exist - no data will be uploaded\n", bufferId);
        return nullptr;
    }
    // The position may lie beyond the size, so the smaller of the two bounds the copy.
    int32_t bytes = buffer->m_Position < buffer->m_Size ? buffer->m_Position : buffer->m_Size;
    if (bytes <= 0 || buffer->m_pData == nullptr) return nullptr;
    if (bytes > kDetailBytes) {
        TraceConsole->Output(
            "steam_upload_score_buffer: requested upload of %d bytes was truncated to max of %d bytes\n", bytes,
            kDetailBytes);
        bytes = kDetailBytes;
    }
    // The whole 256 bytes are allocated whatever the length, so rounding up stays inside the
    // block. Ten bytes give (10 + 3) / 4 = 3 numbers, the last two bytes being zeros; 300 bytes
    // are cut to 256 and give 64. The block belongs to the caller.
    auto* details = static_cast<int32_t*>(MEM_ALLOC(kDetailBytes));  // zero-filled
    std::memcpy(details, buffer->m_pData, static_cast<size_t>(bytes));
    *count = (bytes + 3) / 4;
    return details;
}

// --- downloads ---

void StartDownload(SteamLeaderboard_t handle, int32_t kind, int32_t start, int32_t end, HTTP_REQ_CONTEXT* record) {
    ISteamUserStats* stats = Stats();
    const SteamAPICall_t call =
        stats != nullptr ? stats->DownloadLeaderboardEntries(handle, kind, start, end) : kSteamCallInvalid;
    // With a valid call the record waits for the handler, which finds it by id. Otherwise it is
    // completed as failed at once, so the script gets an event either way.
    if (call != kSteamCallInvalid) new CLeaderboardDownloadHandler(record->m_id, call);
    else FailDownload(record);
}

// The request is only read here; Leaderboard_SendQueued frees it afterwards, and with it the
// details passed to the upload.
void Leaderboard_SendRequest(const LeaderboardRequest* request, SteamLeaderboard_t handle) {
    if (request->isUpload) {
        TraceConsole->Output("Sending queued LB post: %s, %d \n", request->name, request->score);
        StartUpload(request->name, handle, request->score, request->details, request->detailCount, request->postId);
        return;
    }
    TraceConsole->Output("Sending queued LB get: %s, %d, %d, %d, %d \n", request->name, request->record->m_id,
                         request->downloadKind, request->rangeStart, request->rangeEnd);
    StartDownload(handle, request->downloadKind, request->rangeStart, request->rangeEnd, request->record);
}

// Goes through the whole queue and sends each request whose leaderboard has been found by now.
// Requests for other names keep their places.
void Leaderboard_SendQueued() {
    for (LeaderboardRequest** link = &s_boards.queue; *link != nullptr;) {
        LeaderboardRequest* request = *link;
        SteamLeaderboard_t handle = 0;
        if (!Leaderboard_LookupFound(LeaderboardName(request->name), &handle)) {
            link = &request->next;
            continue;
        }
        *link = request->next;
        // Already unlinked at this point, so the queue does not lead to the request while it is
        // sent and freed.
        Leaderboard_SendRequest(request, handle);
        FreeRequest(request);
    }
}

// Ends or repeats a find. Success sends the waiting requests, a leaderboard that does not exist
// fails them, and an I/O failure leaves the slot and the queue as they are while the find runs
// again.
bool Leaderboard_FindResult(CLeaderboardFindHandler* handler, LeaderboardFindResult_t* result, bool ioFailure) {
    LeaderboardSlot* slot = Leaderboard_LookupSlot(handler->name);
    if (slot == nullptr) {
        TraceConsole->Output("ERROR: failed to find entry for leaderboard: %s\n", handler->name.text);
        return true;
    }
    if (ioFailure) {
        TraceConsole->Output("IO Error finding leaderboard \"%s\" - retrying\n", handler->name.text);
        handler->Start();
        // Start has just set this handler to wait again, so it must not be deleted.
        return false;
    }
    if (result->found != 0) {
        TraceConsole->Output("found leaderboard: %s\n", handler->name.text);
        // The handle and the flag must both be set before Leaderboard_SendQueued, which skips a
        // name whose slot is not marked found.
        slot->handle = result->leaderboard;
        slot->found = true;
        Leaderboard_SendQueued();
        return true;
    }
    TraceConsole->Output("Failed to find leaderboard \"%s\"\n", handler->name.text);
    // Without the slot, the next request for this name starts a new find instead of waiting for
    // one that has ended.
    Leaderboard_DropRequests(handler->name);
    Leaderboard_RemoveSlot(slot);
    return true;
}

// Copies the downloaded entries into the record's buffer and marks the record complete. The event
// is made later, by Leaderboard_DownloadCompletion, from that buffer alone.
void Leaderboard_DownloadResult(int32_t requestId, LeaderboardScoresDownloaded_t* result, bool ioFailure) {
    HTTP_REQ_CONTEXT* record = Async_FindRequest(requestId);
    if (record == nullptr) {
        TraceConsole->Output("ERROR: failed to identify context for leaderboard download result\n");
        return;
    }
    ISteamUserStats* stats = Stats();
    if (ioFailure || stats == nullptr) {
        record->m_status = -1;
        TraceConsole->Output("Download leaderboard scores: IO Failure\n");
    } else {
        record->m_status = 1;
        auto* download = reinterpret_cast<LeaderboardDownloadResult*>(record->m_pBuffer);
        // An entry that the service does not deliver keeps these zeros, and so a detail count of
        // 0. They also terminate the name, of which at most 127 bytes are copied.
        std::memset(download, 0, sizeof *download);
        // Limits the count to 0 to 100, the room in the arrays: 150 gives 100, 99 stays 99 and -1
        // gives 0.
        download->count = result->entryCount > kDownloadEntriesMax - 1 ? kDownloadEntriesMax
                          : result->entryCount > 0                     ? result->entryCount
                                                                       : 0;
        download->handle = result->leaderboard;
        std::strncpy(download->name, stats->GetLeaderboardName(result->leaderboard), sizeof download->name - 1);
        TraceConsole->Output("got scores for lb:%s %d entries\n", download->name, download->count);
        for (int32_t i = 0; i < download->count; ++i) {
            // Element 0 of the row is the number of details and the details start at element 1,
            // hence the + 1 in the call below.
            int32_t* details = download->details[i];
            if (!stats->GetDownloadedLeaderboardEntry(result->entries, i, &download->entries[i], details + 1,
                                                      kLeaderboardDetailsMax))
                continue;
            const int32_t delivered = download->entries[i].detailCount;
            // AppendEntry sizes its arrays by kLeaderboardDetailsMax and trusts this count, so it
            // is limited here at both ends.
            details[0] = delivered < 0 ? 0 : delivered > kLeaderboardDetailsMax ? kLeaderboardDetailsMax : delivered;
        }
    }
    // Comes last, once the status and the buffer are complete, on the failure path as well.
    record->m_state = HTTP_STATE_COMPLETE;
}

// --- the entries text ---

// A backslash before each double quote and each backslash; nothing else changes.
void Json_EscapeText(TextBuilder* destination, const char* text) {
    if (text == nullptr) return;
    // Room for a backslash, the character and the terminator. A plain character leaves the second
    // byte zero, so Append adds just the one.
    char one[3] = {};
    for (const char* c = text; *c != '\0'; ++c) {
        // For example a"b becomes a\"b, so a quote in a player's name does not end the JSON
        // string.
        const bool escaped = *c == '"' || *c == '\\';
        one[0] = escaped ? '\\' : *c;
        one[1] = escaped ? *c : '\0';
        destination->Append(one);
    }
}

void AppendEntry(TextBuilder* text, const LeaderboardEntry_t& entry, const int32_t* details, ISteamFriends* friends) {
    text->Append("{ \"name\":\"");
    Json_EscapeText(text, friends != nullptr ? friends->GetFriendPersonaName(entry.user) : "");
    char numbers[96];
    // The text begins with the quote that closes the name. With two numbers of 11 characters each
    // it comes to 44, well within the 96.
    std::snprintf(numbers, sizeof numbers, "\" , \"score\":%d , \"rank\":%d", entry.score, entry.globalRank);
    text->Append(numbers);
    const int32_t count = details[0];
    if (count > 0) {
        uint8_t bytes[kLeaderboardDetailsMax * 4];
        // Each detail is written low byte first, whatever the machine's own order: 258 gives the
        // bytes 2, 1, 0, 0. The cast to unsigned keeps the shift clear of the sign.
        for (int32_t i = 0; i < count; ++i)
            for (int32_t b = 0; b < 4; ++b)
                bytes[i * 4 + b] = static_cast<uint8_t>(static_cast<uint32_t>(details[1 + i]) >> (8 * b));
        // Base64 makes four characters of each started group of three bytes, plus the terminator:
        // one detail is 4 bytes and gives 8 characters.
        char encoded[(kLeaderboardDetailsMax * 4 + 2) / 3 * 4 + 1];
        Base64_Encode(bytes, count * 4, encoded);
        text->Append(", \"data\":\"");
        text->Append(encoded);
        text->Append("\"");
    }
    text->Append(" }");
}

// The entries text of a download, in a block that grows as it needs (the
// caller releases it).
void EntriesText(const LeaderboardDownloadResult* download, TextBuilder* text) {
    const SteamInterfaces* interfaces = Steam_GetInterfaces();
    // Without the interface the names come out empty, while scores, ranks and details are still
    // written.
    ISteamFriends* friends = interfaces != nullptr ? interfaces->Friends() : nullptr;
    text->Append("{\n\"entries\": [\n");
    for (int32_t i = 0; i < download->count; ++i) {
        AppendEntry(text, download->entries[i], download->details[i], friends);
        // JSON allows no comma after the last entry. With no entries the loop does not run and the
        // list is empty.
        text->Append(i + 1 < download->count ? ",\n" : "\n");
    }
    text->Append("]}");
}

// Its map: the name, count and entries on success; status -1 and zeros on failure.
int32_t Leaderboard_DownloadCompletion(HTTP_REQ_CONTEXT* record, void*, int32_t* resultMap) {
    // The record's status is 1 or -1, but the event reports 0 for success and -1 for failure.
    const bool success = record->m_status.load() >= 0 && record->m_pBuffer != nullptr;
    const auto* download = success ? reinterpret_cast<const LeaderboardDownloadResult*>(record->m_pBuffer) : nullptr;
    TextBuilder text;
    if (success) EntriesText(download, &text);
    *resultMap = DsMap_CreateFromPairs(6, "event_type", 0.0, "leaderboard_download",  //
                                       "id", static_cast<double>(record->m_id), nullptr,  //
                                       "status", success ? 0.0 : -1.0, nullptr,           //
                                       "lb_name", 0.0, success ? download->name : nullptr,
                                       "num_entries", success ? static_cast<double>(download->count) : 0.0, nullptr,
                                       "entries", 0.0, success ? text.data : nullptr);
    // Released only after the map is made, because text.data is passed to it.
    text.Release();
    return ASYNC_EVENT_STEAM;
}

// A download of any kind: its request id, its record made now.
double StartDownloadRequest(const char* name, int32_t kind, int32_t start, int32_t end) {
    if (!Steam_LoggedOn()) {
        TraceConsole->Output("Download scores failed: must be logged on\n");
        return -1.0;
    }
    // Read before the record is constructed, which takes the next id. The event carries
    // record->m_id, and the script compares it with the id returned here.
    const int32_t id = Async_PeekNextId();
    // The buffer is sized for the whole result, because Leaderboard_DownloadResult writes into it
    // in place.
    auto* record = new HTTP_REQ_CONTEXT(nullptr, static_cast<int32_t>(sizeof(LeaderboardDownloadResult)),
                                        Leaderboard_DownloadCompletion, nullptr, nullptr, false);
    const LeaderboardName board(name);
    SteamLeaderboard_t handle = 0;
    // The record exists before either path, so a call that fails at once has something to report
    // through.
    if (Leaderboard_Find(board, &handle)) {
        StartDownload(handle, kind, start, end, record);
    } else {
        LeaderboardRequest* request = PushRequest(board);
        request->downloadKind = kind;
        request->rangeStart = start;
        request->rangeEnd = end;
        request->record = record;
    }
    return id;
}

}  // namespace

// --- the operations ---

double Leaderboard_Create(const char* name, int32_t sortMethod, int32_t displayType) {
    if (!Steam_LoggedOn()) {
        TraceConsole->Output("Create leaderboard failed: must be logged on\n");
        return 0.0;
    }
    SteamLeaderboard_t handle = 0;
    Leaderboard_FindOrCreate(LeaderboardName(name), &handle, sortMethod, displayType);
    return 1.0;
}

// Returns the post id that the upload event will carry, or -1 when not logged on, which uses up no
// id.
double Leaderboard_UploadScore(const char* name, int32_t score, int32_t bufferId) {
    if (!Steam_LoggedOn()) {
        TraceConsole->Output("Upload score failed: must be logged on\n");
        return -1.0;
    }
    int32_t count = 0;
    // The bytes are taken now, so a queued upload keeps them even if the script changes or deletes
    // the buffer before it is sent.
    int32_t* details = UploadDetails(bufferId, &count);
    const LeaderboardName board(name);
    SteamLeaderboard_t handle = 0;
    if (Leaderboard_Find(board, &handle)) {
        StartUpload(board.text, handle, score, details, count, s_nextPostId);
        MemoryManager_Free(details);
    } else {
        LeaderboardRequest* request = PushRequest(board);
        request->isUpload = true;
        request->score = score;
        request->postId = s_nextPostId;
        // The request now owns the details and FreeRequest releases them; on the immediate path
        // above they are released right after the call.
        request->details = details;
        request->detailCount = count;
    }
    return s_nextPostId++;
}

double Leaderboard_DownloadGlobal(const char* name, int32_t firstRank, int32_t lastRank) {
    return StartDownloadRequest(name, kLeaderboardRequestGlobal, firstRank, lastRank);
}

double Leaderboard_DownloadAroundUser(const char* name, int32_t firstOffset, int32_t lastOffset) {
    return StartDownloadRequest(name, kLeaderboardRequestAroundUser, firstOffset, lastOffset);
}

double Leaderboard_DownloadFriends(const char* name) {
    return StartDownloadRequest(name, kLeaderboardRequestFriends, 0, 0);
}

// --- set-up ---

void Leaderboard_Init() {
    s_boards.slots.SetLength(kSlotGrowth);
    s_boards.slotCount = 0;
}

void Leaderboard_Free() {
    s_boards.slots.SetLength(0);
    s_boards.slotCount = 0;
    // Queued requests have no handler yet, so no handler's destructor cleans up their records;
    // this loop has to.
    while (LeaderboardRequest* request = s_boards.queue) {
        s_boards.queue = request->next;
        if (request->record != nullptr) {  // it would wait for ever
            Async_Unlink(request->record);
            delete request->record;
        }
        FreeRequest(request);
    }
}
