#pragma once
// The asynchronous request list: every result that reaches scripts later
// than the call that asked for it (HTTP transfers, dialogs, save and load,
// cloud and store services, audio groups, audio recording, posted maps)
// travels through one process-wide singly linked list of request records.
//
// A producer constructs a record (which links it), fills it in and finally
// sets state 7 (complete). The asynchronous phase of every step
// (`Async_ProcessRequests`) reports progress of transferring records and turns
// each complete record into its event: the completion stores the result map
// that becomes `async_load` and names the "other" event to run; the map is
// destroyed right after the event, the cleanup runs, the record is deleted.
//
// Threads: the list is linked, unlinked, delivered and deleted only on the
// main thread. A worker thread (HTTP) writes only its own record's state,
// status, counters and buffer, and never touches the script map table: raw
// response headers are handed over as text (`SetPendingHeaders`) and turned
// into the header map on the main thread when the record is delivered.

#include <atomic>
#include <cstdint>

// The "other" event numbers of asynchronous results.
enum AsyncEventKind : int32_t {
    ASYNC_EVENT_IMAGE_LOADED = 60,
    ASYNC_EVENT_SOUND_LOADED = 61,
    ASYNC_EVENT_HTTP = 62,
    ASYNC_EVENT_DIALOG = 63,
    ASYNC_EVENT_CLOUD = 67,
    ASYNC_EVENT_NETWORKING = 68,
    ASYNC_EVENT_STEAM = 69,
    ASYNC_EVENT_SAVE_LOAD = 72,  // also the audio group loaded event
    ASYNC_EVENT_AUDIO_RECORDING = 73,
    ASYNC_EVENT_AUDIO_PLAYBACK = 74,
    ASYNC_EVENT_SYSTEM = 75,  // game controllers discovered and lost
};
// A completion's answer below this runs no event.
constexpr int32_t kAsyncFirstEvent = 60;

enum HttpRequestState : int32_t {
    HTTP_STATE_CREATED = 1,        // or handed to a worker thread
    HTTP_STATE_TRANSFERRING = 3,   // result data arriving: progress every step
    HTTP_STATE_GET_SENT = 5,
    HTTP_STATE_POST_SENT = 6,
    HTTP_STATE_COMPLETE = 7,       // delivered and deleted by the next asynchronous phase
    HTTP_STATE_POST_WAITING = 8,   // waiting for a worker thread
    HTTP_STATE_GET_WAITING = 9,
    HTTP_STATE_REQUEST_WAITING = 10,
};

class HTTP_REQ_CONTEXT;
// Stores the id of the result map through `resultMap` and returns the event to run.
using AsyncCompletion = int32_t (*)(HTTP_REQ_CONTEXT* record, void* userData, int32_t* resultMap);
using AsyncCleanup = void (*)(HTTP_REQ_CONTEXT* record);
using AsyncPoll = void (*)(HTTP_REQ_CONTEXT* record);

class HTTP_REQ_CONTEXT {
public:
    // Copies the url (may be null), allocates `bufferSize` bytes of 0xFF when
    // above 0, takes the next request id and links the record: at the tail
    // when `appendAtTail` and the list is not empty, else at the head.
    HTTP_REQ_CONTEXT(const char* url, int32_t bufferSize, AsyncCompletion completion, AsyncCleanup cleanup,
                     void* userData, bool appendAtTail);
    // Frees the buffer, the url, pending header text and the header map. Does
    // not unlink: whoever deletes a record unlinks it first.
    virtual ~HTTP_REQ_CONTEXT();
    HTTP_REQ_CONTEXT(const HTTP_REQ_CONTEXT&) = delete;
    HTTP_REQ_CONTEXT& operator=(const HTTP_REQ_CONTEXT&) = delete;

    // Main thread: builds the header map from a raw header block (CR LF lines;
    // changed in place). Each "name: value" line adds name -> value; lines
    // without ": " are skipped; a repeated name keeps its first value.
    void ParseResponseHeaders(char* rawHeaders);
    // Worker side: keeps a copy of the raw header block for the main thread.
    void SetPendingHeaders(const char* rawHeaders);
    // Main thread: turns pending header text into the header map (delivery does it).
    void AdoptPendingHeaders();

    HTTP_REQ_CONTEXT* m_pNext = nullptr;
    bool m_active = true;  // the asynchronous phase skips records whose flag is clear
    std::atomic<int32_t> m_state{HTTP_STATE_CREATED};
    AsyncCompletion m_completion = nullptr;
    AsyncCleanup m_cleanup = nullptr;
    AsyncPoll m_poll = nullptr;
    void* m_pUserData = nullptr;  // not owned
    char* m_pUrl = nullptr;
    int32_t m_id = 0;
    std::atomic<int32_t> m_status{200};
    int32_t m_headerMap = -1;  // owned map id, -1 for none
    int32_t m_ownerFlag = 0;
    uint8_t* m_pBuffer = nullptr;
    int32_t m_bufferSize = 0;
    std::atomic<int32_t> m_received{0};
    std::atomic<int32_t> m_contentLength{-1};
    std::atomic<char*> m_pPendingHeaders{nullptr};
};

// The user data of a posted map event.
struct AsyncMapEventRecord {
    int32_t mapId;
    int32_t eventNumber;
    int32_t bufferId;  // -1 for none
};

// The list head (null when empty) and the id the next record takes.
HTTP_REQ_CONTEXT* Async_GetHead();
// A built-in that starts a request returns this value, then constructs the record.
int32_t Async_PeekNextId();
// The id of a request whose record is not made now (a service answers it
// later by a posted map): the counter's value, which is then advanced.
int32_t Async_TakeId();
// The first record with the id, or null.
HTTP_REQ_CONTEXT* Async_FindRequest(int32_t id);
// Takes the record out of the list (nothing when it is not in it).
void Async_Unlink(HTTP_REQ_CONTEXT* record);

// Posts a ready result map: delivered in posting order as `eventNumber`, the
// map destroyed afterwards.
void Async_PostMapEvent(int32_t mapId, int32_t eventNumber);
// The same, and the buffer of `bufferId` is deleted after delivery.
void Async_PostMapEventWithBuffer(int32_t mapId, int32_t bufferId, int32_t eventNumber);
int32_t Async_MapEventCompletion(HTTP_REQ_CONTEXT* record, void* userData, int32_t* resultMap);
void Async_MapEventCleanup(HTTP_REQ_CONTEXT* record);

// The walk of the asynchronous phase: progress maps (event 62) for
// transferring records, delivery of complete ones, restarting at the head
// after each delivery.
void Async_ProcessRequests();

// Shutdown of the file built-ins: forgets the list without deleting its records.
void Async_ForgetList();
// Tests: deletes every record and sets the id counter back to 0.
void Async_ResetForTests();
