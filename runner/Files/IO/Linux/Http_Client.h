#pragma once
// The HTTP client: GET, POST and general requests over http and https,
// answered later through the asynchronous request list (Async_Requests.h).
//
// Each request is an `HTTP_REQ_CONTEXT_WIN32` record (general requests an
// `HTTP_REQ_CONTEXT_FULL`) pushed at the head of the list. At most eight
// transfers run at once, each on a worker thread of its own with one libcurl
// easy handle; a request that finds every worker busy waits in the list
// (state 8 POST, 9 GET, 10 general) and the oldest waiter starts when a
// worker ends.
//
//   int32_t id = Async_PeekNextId();            // the id the script gets
//   Http_Get(url, 0, MyCompletion, MyCleanup, data);
//   ... every step: Http_PollThreads(), then the list is walked
//
// Threads. While its worker runs, a record is written only by that worker:
// its atomic state, status, received count and content length, its buffer
// and buffer size, its error text and its raw response headers (as text).
// The main thread reads the atomic fields for progress reports and nothing
// else. `Http_PollThreads` joins each worker that has ended, then (main
// thread) turns the raw headers into the header map, logs the error text and
// marks the record complete (7); the next walk of the list delivers it.
// `Http_Shutdown` tells every worker to stop, wakes it, joins it, and only
// then deletes the client's records.
//
// Failures are never thrown: a failing step leaves "<Operation>: <message>"
// in the record's error text, the record still completes, and the poll logs
// "HttpError:<text>". The operation words name the step that failed:
// "InternetOpen" (the library could not start), "InternetCanonicalizeUrl"
// (a URL that cannot be read), "InternetConnect" (no transfer handle),
// "HttpOpenRequest" (the request could not be set up), "HttpSendRequest"
// (connecting, TLS, sending, or a response whose head is unusable),
// "InternetReadFile" (the body failed after the head arrived) and
// "Create Http Thread". Logs never show request bodies, header values or the
// user and password of a URL.

#include <cstdint>

#include "Files/Networking/Async_Requests.h"

constexpr int32_t kHttpMaxThreads = 8;
constexpr int32_t kHttpRequestBufferSize = 131072;  // every record's buffer at construction
constexpr int32_t kHttpReadChunk = 32768;
constexpr const char* kHttpAgent = "Playforge HTTP";
// An announced Content-Length sizes the buffer ahead only up to this many
// bytes; a larger one leaves the buffer to grow with the data that arrives.
constexpr int32_t kHttpPresizeLimit = 16 * 1024 * 1024;
// A response body larger than this ends its transfer as a read error.
constexpr int32_t kHttpBodyLimit = 1024 * 1024 * 1024;
// A response head (status line and headers) larger than this ends its transfer.
constexpr int32_t kHttpHeaderLimit = 256 * 1024;
constexpr int32_t kHttpErrorTextSize = 512;

// A GET or POST request.
class HTTP_REQ_CONTEXT_WIN32 : public HTTP_REQ_CONTEXT {
public:
    // Pushes the record at the head of the list with a 128 KB buffer, or one
    // of exactly the body's length when the body is longer. A null body is a
    // GET; a body (even an empty one) is sent, `bodyLength` bytes of it.
    HTTP_REQ_CONTEXT_WIN32(const char* url, const void* body, int32_t bodyLength, AsyncCompletion completion,
                           AsyncCleanup cleanup, void* userData);
    ~HTTP_REQ_CONTEXT_WIN32() override;

    int32_t m_reserved = 0;
    bool m_hasBody = false;
    uint8_t* m_pBody = nullptr;  // the request body (owned), apart from the response buffer
    int32_t m_bodyLength = 0;
    char* m_pErrorText = nullptr;  // kHttpErrorTextSize bytes, null until the first error
    char* m_pCaFile = nullptr;     // SSL_CERT_FILE when the request was made: the trusted certificates
};

// A general request: its own verb and header lines.
class HTTP_REQ_CONTEXT_FULL : public HTTP_REQ_CONTEXT_WIN32 {
public:
    HTTP_REQ_CONTEXT_FULL(const char* url, const char* verb, const char* headers, const void* body,
                          int32_t bodyLength, AsyncCompletion completion, AsyncCleanup cleanup, void* userData);
    ~HTTP_REQ_CONTEXT_FULL() override;

    char* m_pVerb = nullptr;
    char* m_pHeaders = nullptr;  // "Name: value\r\n" lines
};

// Start a request. False only when no record could be made (the library did
// not start: "InternetOpen" is logged and the next request tries again); the
// caller still owns its user data then. Otherwise the record exists, runs
// or waits, and the cleanup is called once it is delivered or dropped.
bool Http_Get(const char* url, int32_t unused, AsyncCompletion completion, AsyncCleanup cleanup, void* userData);
bool Http_Post(const char* url, const char* body, AsyncCompletion completion, AsyncCleanup cleanup, void* userData);
// A body length below 0 sends the text length of the body. A verb that is
// not an HTTP token (letters, digits and !#$%&'*+-.^_`|~) is refused: false
// and a log line, nothing started.
bool Http_Request(const char* url, const char* verb, const char* headers, const void* body,
                  AsyncCompletion completion, AsyncCleanup cleanup, void* userData, int32_t bodyLength);

// Starts a worker for the record; false when eight run already. A worker that
// cannot be created logs "Create Http Thread" and drops the request (true).
bool Http_StartThread(HTTP_REQ_CONTEXT_WIN32* record);
// Unlinks the record (when listed), calls its cleanup and deletes it.
void Http_RemoveRequest(HTTP_REQ_CONTEXT* record);
// The asynchronous phase's producer poll: joins ended workers and completes
// their records, then starts the oldest waiting requests in the freed slots.
void Http_PollThreads();
// Starts the oldest waiting request; false when none waits or none could start.
bool Http_StartWaiting();
// Shutdown: stops and joins every worker, then deletes every record the
// client made (running, waiting or undelivered). The client can start again.
void Http_Shutdown();

// One or more of the characters an HTTP method or header name may hold.
bool Http_IsToken(const char* text);

// Workers running now.
int32_t Http_RunningCount();
// True when the record's transfer failed (it has an error text).
bool Http_RequestFailed(const HTTP_REQ_CONTEXT* record);
