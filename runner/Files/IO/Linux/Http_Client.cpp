// The HTTP client's main-thread side: records, the thread table of eight
// workers, the waiting requests, the per-step poll and shutdown.

#include "Files/IO/Linux/Http_Client.h"

#include <cstdlib>
#include <cstring>

#include "Files/Code/Code_Value.h"
#include "Files/IO/Linux/Http_Transfer.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"

namespace {

// Runs HTTP transfers on a limited set of worker threads while the main thread keeps the request
// list and the slot table. A request call starts libcurl if needed, builds a record and launches
// it; with all slots taken, the record waits in the list. The poll retires ended workers, marks
// their records complete and gives the freed slots to the oldest waiting requests. Shutdown stops
// and joins the workers before it removes the records. A slot owns its thread, its job and the
// job's multi handle, but not the record the job points to.
struct ThreadSlot {
    WorkerThread* thread = nullptr;
    HttpJob* job = nullptr;
};

// Entries 0 to s_count - 1 are in use without gaps; the rest are empty.
ThreadSlot s_slots[kHttpMaxThreads];
int32_t s_count = 0;
bool s_libraryOpen = false;

// The library is started on the first request (main thread) and kept.
bool OpenLibrary() {
    if (s_libraryOpen) return true;
    // The flag is set only on success, so after a failure the next request tries again.
    const CURLcode started = curl_global_init(CURL_GLOBAL_DEFAULT);
    if (started != CURLE_OK) {
        Http_LogError("InternetOpen", curl_easy_strerror(started));
        return false;
    }
    s_libraryOpen = true;
    return true;
}

char* CertificateFile() {
    const char* file = std::getenv("SSL_CERT_FILE");
    // The text is copied because a later change of the environment may invalidate what getenv
    // returned; the record frees the copy.
    return file != nullptr && file[0] != '\0' ? MEM_STRDUP(file) : nullptr;
}

int32_t BufferSizeFor(int32_t bodyLength) {
    // The larger of the two: the constant is a floor that only a longer body raises.
    return bodyLength > kHttpRequestBufferSize ? bodyLength : kHttpRequestBufferSize;
}

bool IsWaiting(int32_t state) {
    return state == HTTP_STATE_POST_WAITING || state == HTTP_STATE_GET_WAITING ||
           state == HTTP_STATE_REQUEST_WAITING;
}

// The state a request takes while it waits for a worker.
int32_t WaitingState(const HTTP_REQ_CONTEXT_WIN32* record) {
    // This test has to come first: a full request is also an HTTP_REQ_CONTEXT_WIN32 and would
    // otherwise pass for a plain GET or POST.
    if (dynamic_cast<const HTTP_REQ_CONTEXT_FULL*>(record) != nullptr) return HTTP_STATE_REQUEST_WAITING;
    return record->m_hasBody ? HTTP_STATE_POST_WAITING : HTTP_STATE_GET_WAITING;
}

// Pushes the record and starts it, or leaves it waiting.
void Launch(HTTP_REQ_CONTEXT_WIN32* record) {
    const int32_t waiting = WaitingState(record);
    // False means the table was full and the record is untouched, so its state may be set. True
    // may also mean that the start failed and the record was deleted, so it is not touched then.
    if (!Http_StartThread(record)) record->m_state = waiting;
}

// Joins the slot's ended (or stopped) worker and frees what the slot held;
// the record stays.
HTTP_REQ_CONTEXT_WIN32* Retire(ThreadSlot* slot) {
    // Joining comes first because the worker uses the job and its multi handle until it ends. The
    // record pointer is taken out before the job is deleted.
    slot->thread->Join();
    delete slot->thread;
    HTTP_REQ_CONTEXT_WIN32* record = slot->job->record;
    curl_multi_cleanup(slot->job->multi);
    delete slot->job;
    *slot = ThreadSlot{};
    return record;
}

}  // namespace

// --- records -----------------------------------------------------------------------------

HTTP_REQ_CONTEXT_WIN32::HTTP_REQ_CONTEXT_WIN32(const char* url, const void* body, int32_t bodyLength,
                                               AsyncCompletion completion, AsyncCleanup cleanup, void* userData)
    : HTTP_REQ_CONTEXT(url, BufferSizeFor(body != nullptr ? bodyLength : 0), completion, cleanup, userData, false) {
    // Kept apart from the length, so that a body of zero bytes still counts as a body and the
    // request stays a POST.
    m_hasBody = body != nullptr;
    if (m_hasBody && bodyLength > 0) {
        // The record holds its own copy, so the caller's buffer need not outlive the call.
        m_pBody = static_cast<uint8_t*>(MEM_ALLOC(static_cast<size_t>(bodyLength)));
        std::memcpy(m_pBody, body, static_cast<size_t>(bodyLength));
        m_bodyLength = bodyLength;
    }
    m_pCaFile = CertificateFile();
}

HTTP_REQ_CONTEXT_WIN32::~HTTP_REQ_CONTEXT_WIN32() {
    MemoryManager_Free(m_pBody);
    MemoryManager_Free(m_pErrorText);
    MemoryManager_Free(m_pCaFile);
}

HTTP_REQ_CONTEXT_FULL::HTTP_REQ_CONTEXT_FULL(const char* url, const char* verb, const char* headers,
                                             const void* body, int32_t bodyLength, AsyncCompletion completion,
                                             AsyncCleanup cleanup, void* userData)
    : HTTP_REQ_CONTEXT_WIN32(url, body, bodyLength, completion, cleanup, userData) {
    // Null arguments become "GET" and an empty header text.
    m_pVerb = VM_DuplicateText(verb != nullptr ? verb : "GET");
    m_pHeaders = VM_DuplicateText(headers != nullptr ? headers : "");
}

HTTP_REQ_CONTEXT_FULL::~HTTP_REQ_CONTEXT_FULL() {
    MemoryManager_Free(m_pVerb);
    MemoryManager_Free(m_pHeaders);
}

// --- starting requests -------------------------------------------------------------------

bool Http_Get(const char* url, int32_t, AsyncCompletion completion, AsyncCleanup cleanup, void* userData) {
    // False means that no record was made, so neither callback will run. True says only that the
    // request was accepted, not that it started or will succeed.
    if (!OpenLibrary()) return false;
    Launch(new HTTP_REQ_CONTEXT_WIN32(url, nullptr, 0, completion, cleanup, userData));
    return true;
}

bool Http_Post(const char* url, const char* body, AsyncCompletion completion, AsyncCleanup cleanup, void* userData) {
    if (!OpenLibrary()) return false;
    // A null body becomes an empty text, not a null pointer, which would turn the request into a
    // GET.
    const char* text = body != nullptr ? body : "";
    Launch(new HTTP_REQ_CONTEXT_WIN32(url, text, static_cast<int32_t>(std::strlen(text)), completion, cleanup,
                                      userData));
    return true;
}

bool Http_IsToken(const char* text) {
    if (text == nullptr || *text == '\0') return false;
    // Accepts ASCII letters, digits and the listed marks: "GET" passes, "GET /" fails at the
    // space. The loop stops before the terminator, which strchr would otherwise find in the list.
    for (const char* c = text; *c != '\0'; ++c) {
        const bool alphanumeric = (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9');
        if (!alphanumeric && std::strchr("!#$%&'*+-.^_`|~", *c) == nullptr) return false;
    }
    return true;
}

bool Http_Request(const char* url, const char* verb, const char* headers, const void* body,
                  AsyncCompletion completion, AsyncCleanup cleanup, void* userData, int32_t bodyLength) {
    if (!Http_IsToken(verb)) {  // a line break in it would write request lines of its own
        TraceConsole->Output("HttpError:the request method is not a token, the request is not sent\n");
        return false;
    }
    if (!OpenLibrary()) return false;
    // A negative length means zero-terminated text. A length of 0 or more is taken as given, so
    // such a body may contain zero bytes.
    if (body != nullptr && bodyLength < 0) bodyLength = static_cast<int32_t>(std::strlen(static_cast<const char*>(body)));
    Launch(new HTTP_REQ_CONTEXT_FULL(url, verb, headers, body, bodyLength, completion, cleanup, userData));
    return true;
}

bool Http_StartThread(HTTP_REQ_CONTEXT_WIN32* record) {
    // A full table is the only case that returns false, and it leaves the record as it was.
    if (s_count >= kHttpMaxThreads) return false;
    // Set before the thread starts, because from then on the worker shares the record.
    record->m_state = HTTP_STATE_CREATED;
    auto* job = new HttpJob{record, curl_multi_init()};
    auto* thread = new WorkerThread();
    // Without a multi handle the thread is not started at all, so the thread's error code is
    // consulted only when its own start failed.
    if (job->multi == nullptr || !thread->Start(Http_Worker, job)) {
        Http_LogError("Create Http Thread", job->multi == nullptr ? "no transfer handle" : std::strerror(thread->m_errorCode));
        delete thread;
        curl_multi_cleanup(job->multi);
        delete job;
        // The record is gone after this. Returning true keeps the callers from writing a waiting
        // state into it.
        Http_RemoveRequest(record);  // dropped without an event
        return true;
    }
    s_slots[s_count++] = ThreadSlot{thread, job};
    return true;
}

void Http_RemoveRequest(HTTP_REQ_CONTEXT* record) {
    // Searching by address first means that a record no longer in the list is neither cleaned up
    // nor deleted a second time.
    for (HTTP_REQ_CONTEXT* r = Async_GetHead(); r != nullptr; r = r->m_pNext) {
        if (r != record) continue;
        // Unlinked before the cleanup runs, so that a cleanup walking the list does not meet this
        // record; deleted last, because the cleanup still needs it.
        Async_Unlink(record);
        if (record->m_cleanup != nullptr) record->m_cleanup(record);  // the owner's data goes with it
        delete record;
        return;
    }
}

// --- the per-step poll -------------------------------------------------------------------

void Http_PollThreads() {
    for (int32_t i = 0; i < s_count;) {
        if (s_slots[i].thread->m_running.load()) {
            ++i;
            continue;
        }
        HTTP_REQ_CONTEXT_WIN32* record = Retire(&s_slots[i]);
        // The last slot fills the gap and i stays put, so the moved worker is checked next. With 3
        // slots and slot 0 ended, slot 2 moves to 0 and the count becomes 2.
        s_slots[i] = s_slots[--s_count];
        s_slots[s_count] = ThreadSlot{};
        // The worker has ended: its record is the main thread's again.
        record->AdoptPendingHeaders();
        if (record->m_pErrorText != nullptr) TraceConsole->Output("HttpError:%s\n", record->m_pErrorText);
        // Set after the headers and error text are in place. Failed transfers end in this state
        // too; Http_RequestFailed tells them apart.
        record->m_state = HTTP_STATE_COMPLETE;
    }
    // A request dropped because its start failed also returns true, so the loop goes on to the
    // next one. Each turn takes one record out of waiting, so the loop ends.
    while (s_count < kHttpMaxThreads && Http_StartWaiting()) {
    }
}

// Call this only while a slot is free: the record leaves its waiting state before Http_StartThread
// checks for room.
bool Http_StartWaiting() {
    // Records are pushed at the head, so the last waiting one is the oldest.
    HTTP_REQ_CONTEXT_WIN32* oldest = nullptr;
    for (HTTP_REQ_CONTEXT* r = Async_GetHead(); r != nullptr; r = r->m_pNext) {
        if (!r->m_active || !IsWaiting(r->m_state.load())) continue;
        // The list is shared with other kinds of request, which the cast filters out.
        if (auto* request = dynamic_cast<HTTP_REQ_CONTEXT_WIN32*>(r)) oldest = request;
    }
    if (oldest == nullptr) return false;
    oldest->m_state = HTTP_STATE_CREATED;
    return Http_StartThread(oldest);
}

// --- shutdown ----------------------------------------------------------------------------

void Http_Shutdown() {
    // Every worker is told to stop (and woken) before any is joined.
    for (int32_t i = 0; i < s_count; ++i) {
        // Signalling all workers first lets them wind down side by side, instead of each join
        // waiting out a worker that was only just told to stop.
        s_slots[i].thread->RequestStop();
        curl_multi_wakeup(s_slots[i].job->multi);
    }
    for (int32_t i = 0; i < s_count; ++i) Retire(&s_slots[i]);
    s_count = 0;
    // No worker runs now: the records can go.
    for (HTTP_REQ_CONTEXT* r = Async_GetHead(); r != nullptr;) {
        // Requests of other kinds are not this client's to delete and stay in the list.
        if (dynamic_cast<HTTP_REQ_CONTEXT_WIN32*>(r) == nullptr) {
            r = r->m_pNext;
            continue;
        }
        Http_RemoveRequest(r);
        r = Async_GetHead();  // a cleanup may change the list: look again from the head
    }
}

int32_t Http_RunningCount() { return s_count; }

bool Http_RequestFailed(const HTTP_REQ_CONTEXT* record) {
    const auto* request = dynamic_cast<const HTTP_REQ_CONTEXT_WIN32*>(record);
    // The error text is the only mark of failure. A null record or one of another kind gives
    // false.
    return request != nullptr && request->m_pErrorText != nullptr;
}
