/*
 * Keeps a process-wide linked list of asynchronous records and turns their states into script
 * events. Constructing a record gives it an id and links it; Async_ProcessRequests polls each
 * active record, reports progress while data arrives and delivers a complete one. Delivery unlinks
 * the record, lets its completion name a result map and an event, runs that event with the map in
 * g_RunState.asyncLoad, then cleans up and deletes. Posted maps take the same route with a
 * ready-made completion and cleanup. Header text from a worker crosses over through an atomic
 * pointer and becomes a script map only at delivery.
 */
#include "Files/Networking/Async_Requests.h"

#include <cstring>
#include <new>

#include "Files/Buffer/Buffer_Table.h"
#include "Files/Code/Code_Value.h"
#include "Files/Run/Run_Step.h"
#include "Files/Support/Support_DsMap.h"
#include "Files/Support/Support_DsTables.h"
#include "Files/Variable/Variable_RunState.h"
#include "Platform/MemoryManager.h"

namespace {

constexpr uint8_t kFreshBufferByte = 0xFF;

HTTP_REQ_CONTEXT* s_head = nullptr;
int32_t s_nextId = 0;  // grows by one per record of any kind, never reset in a run

void DestroyMap(int32_t id) {
    if (id >= 0) DsTable_Destroy(&g_DsMaps, id);
}

// Appending to an empty list falls through to the head insert, which gives the same result. A
// record put at the head during a progress event lies behind the walk's position, so it is reached
// only after a restart or in the next walk.
void Link(HTTP_REQ_CONTEXT* record, bool appendAtTail) {
    if (appendAtTail && s_head != nullptr) {
        HTTP_REQ_CONTEXT* last = s_head;
        while (last->m_pNext != nullptr) last = last->m_pNext;
        record->m_pNext = nullptr;
        last->m_pNext = record;
        return;
    }
    record->m_pNext = s_head;
    s_head = record;
}

// The progress report of a record whose data is arriving.
void ReportProgress(HTTP_REQ_CONTEXT* record) {
    // Each entry is a key, a number and a text: the url passes 0.0 with its text, the others a
    // number with a null text.
    const int32_t map = DsMap_CreateFromPairs(5, "id", static_cast<double>(record->m_id), nullptr,  //
                                              "status", 1.0, nullptr,                                //
                                              "url", 0.0, record->m_pUrl != nullptr ? record->m_pUrl : "",
                                              "contentLength", static_cast<double>(record->m_contentLength.load()),
                                              nullptr,  //
                                              "sizeDownloaded", static_cast<double>(record->m_received.load()),
                                              nullptr);
    g_RunState.asyncLoad = map;
    Event_PerformOther(ASYNC_EVENT_HTTP);
    DestroyMap(map);
    g_RunState.asyncLoad = -1;
}

void Deliver(HTTP_REQ_CONTEXT* record) {
    // Unlinked before any event runs, so scripts cannot find this record through Async_FindRequest
    // and a nested walk cannot deliver it twice.
    Async_Unlink(record);
    // Done before the completion is called, so that it already sees the header map of this
    // response.
    record->AdoptPendingHeaders();
    g_RunState.asyncLoad = -1;
    int32_t resultMap = -1;
    const int32_t event =
        record->m_completion != nullptr ? record->m_completion(record, record->m_pUserData, &resultMap) : 0;
    g_RunState.asyncLoad = resultMap;
    // An answer below 60, such as the 0 used when there is no completion, runs no event, but the
    // map is still destroyed and the cleanup still runs.
    if (event >= kAsyncFirstEvent) Event_PerformOther(event);
    DestroyMap(resultMap);
    g_RunState.asyncLoad = -1;
    // The cleanup reads the record's user data, so it must come before the delete.
    if (record->m_cleanup != nullptr) record->m_cleanup(record);
    delete record;
}

}  // namespace

// --- the record ---------------------------------------------------------------------------

HTTP_REQ_CONTEXT::HTTP_REQ_CONTEXT(const char* url, int32_t bufferSize, AsyncCompletion completion,
                                   AsyncCleanup cleanup, void* userData, bool appendAtTail)
    : m_completion(completion), m_cleanup(cleanup), m_pUserData(userData) {
    m_pUrl = VM_DuplicateText(url);
    if (bufferSize > 0) {
        m_pBuffer = static_cast<uint8_t*>(MEM_ALLOC(static_cast<size_t>(bufferSize)));
        std::memset(m_pBuffer, kFreshBufferByte, static_cast<size_t>(bufferSize));
        m_bufferSize = bufferSize;
    }
    m_id = s_nextId++;
    // The state is still HTTP_STATE_CREATED, so the walk passes the record by until something
    // moves it on.
    Link(this, appendAtTail);
}

HTTP_REQ_CONTEXT::~HTTP_REQ_CONTEXT() {
    MemoryManager_Free(m_pBuffer);
    MemoryManager_Free(m_pUrl);
    MemoryManager_Free(m_pPendingHeaders.exchange(nullptr));
    DestroyMap(m_headerMap);
}

void HTTP_REQ_CONTEXT::ParseResponseHeaders(char* rawHeaders) {
    CDS_Map* map = new CDS_Map();
    m_headerMap = DsMap_AllocSlot();
    // The empty map is stored before the text is looked at, so a null block still leaves a valid
    // map id.
    DsTable_Store(&g_DsMaps, m_headerMap, map);
    if (rawHeaders == nullptr) return;
    char* cursor = rawHeaders;
    while (*cursor != '\0') {
        while (*cursor == '\r' || *cursor == '\n') ++cursor;
        if (*cursor == '\0') break;
        char* token = cursor;
        while (*cursor != '\0' && *cursor != '\r' && *cursor != '\n') ++cursor;
        // Ends the line in place and steps past one character; the LF of a CR LF pair is skipped
        // by the next round.
        if (*cursor != '\0') *cursor++ = '\0';
        // Splits at the first ": " only: "Location: a: b" gives the name "Location" and the value
        // "a: b", while "Name:x" has no separator and is skipped.
        char* separator = std::strstr(token, ": ");
        if (separator == nullptr) continue;  // the status line, or a line without a value
        *separator = '\0';
        ScriptValue key = ScriptValue_Undefined();
        ScriptValue value = ScriptValue_Undefined();
        ScriptValue_InitString(&key, token);
        ScriptValue_InitString(&value, separator + 2);
        map->Add(&key, &value);  // a repeated name keeps its first value
        ScriptValue_Free(&key);
        ScriptValue_Free(&value);
    }
}

void HTTP_REQ_CONTEXT::SetPendingHeaders(const char* rawHeaders) {
    // A plain heap copy: the worker must not touch the runner's tables.
    char* copy = nullptr;
    if (rawHeaders != nullptr) {
        const size_t length = std::strlen(rawHeaders);
        copy = static_cast<char*>(MEM_ALLOC(length + 1));
        std::memcpy(copy, rawHeaders, length + 1);
    }
    // The exchange hands over the new text and takes back one not yet adopted in a single step, so
    // the two threads can never free the same block.
    MemoryManager_Free(m_pPendingHeaders.exchange(copy));
}

void HTTP_REQ_CONTEXT::AdoptPendingHeaders() {
    char* raw = m_pPendingHeaders.exchange(nullptr);
    if (raw == nullptr) return;
    // ParseResponseHeaders takes a new slot without looking at the old id, so the earlier map has
    // to go first or it would leak.
    DestroyMap(m_headerMap);
    m_headerMap = -1;
    ParseResponseHeaders(raw);
    MemoryManager_Free(raw);
}

// --- the list -------------------------------------------------------------------------------

HTTP_REQ_CONTEXT* Async_GetHead() { return s_head; }

int32_t Async_PeekNextId() { return s_nextId; }

int32_t Async_TakeId() { return s_nextId++; }

HTTP_REQ_CONTEXT* Async_FindRequest(int32_t id) {
    for (HTTP_REQ_CONTEXT* r = s_head; r != nullptr; r = r->m_pNext)
        if (r->m_id == id) return r;
    return nullptr;
}

void Async_Unlink(HTTP_REQ_CONTEXT* record) {
    // Walks the links rather than the records, so removing the head needs no special case.
    for (HTTP_REQ_CONTEXT** link = &s_head; *link != nullptr; link = &(*link)->m_pNext) {
        if (*link != record) continue;
        *link = record->m_pNext;
        record->m_pNext = nullptr;
        return;
    }
}

void Async_PostMapEventWithBuffer(int32_t mapId, int32_t bufferId, int32_t eventNumber) {
    auto* event = new (std::nothrow) AsyncMapEventRecord{mapId, eventNumber, bufferId};
    if (event == nullptr) {
        // Nothing can carry the result: drop it rather than leak the map.
        DestroyMap(mapId);
        if (bufferId >= 0) Buffer_Delete(bufferId);
        return;
    }
    auto* record = new HTTP_REQ_CONTEXT(nullptr, 0, Async_MapEventCompletion, Async_MapEventCleanup, event, true);
    // Complete at once, and at the tail: a map posted from a progress event is still reached in
    // the same walk.
    record->m_state = HTTP_STATE_COMPLETE;
}

void Async_PostMapEvent(int32_t mapId, int32_t eventNumber) { Async_PostMapEventWithBuffer(mapId, -1, eventNumber); }

int32_t Async_MapEventCompletion(HTTP_REQ_CONTEXT*, void* userData, int32_t* resultMap) {
    const auto* event = static_cast<const AsyncMapEventRecord*>(userData);
    *resultMap = event->mapId;
    return event->eventNumber;
}

void Async_MapEventCleanup(HTTP_REQ_CONTEXT* record) {
    auto* event = static_cast<AsyncMapEventRecord*>(record->m_pUserData);
    if (event == nullptr) return;
    DestroyMap(event->mapId);  // a slot already emptied by the delivery is left alone
    if (event->bufferId >= 0) Buffer_Delete(event->bufferId);
    delete event;
    record->m_pUserData = nullptr;
}

void Async_ProcessRequests() {
    HTTP_REQ_CONTEXT* record = s_head;
    while (record != nullptr) {
        if (!record->m_active) {
            record = record->m_pNext;
            continue;
        }
        // Polled before the state is read, so a poll that completes its record gets it delivered
        // in this same walk.
        if (record->m_poll != nullptr) record->m_poll(record);
        // Read once, so both tests below judge the same value even if a worker changes it
        // meanwhile.
        const int32_t state = record->m_state.load();
        if (state == HTTP_STATE_TRANSFERRING && record->m_completion != nullptr) {
            ReportProgress(record);
            record = record->m_pNext;  // the event may have posted behind it
        } else if (state == HTTP_STATE_COMPLETE) {
            Deliver(record);
            record = s_head;  // the events may have changed the list: start again
        } else {
            record = record->m_pNext;
        }
    }
}

void Async_ForgetList() { s_head = nullptr; }

// No completion or event runs here, but the cleanups do, so posted maps and their buffers are
// still released.
void Async_ResetForTests() {
    while (s_head != nullptr) {
        HTTP_REQ_CONTEXT* record = s_head;
        s_head = record->m_pNext;
        if (record->m_cleanup != nullptr) record->m_cleanup(record);
        delete record;
    }
    s_nextId = 0;
}
