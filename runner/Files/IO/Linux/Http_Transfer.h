#pragma once
// The worker side of the HTTP client: one transfer on its own thread, with
// one libcurl easy handle driven through a multi handle that the main thread
// can wake (so a stop request is seen at once, not after a network timeout).

#include <curl/curl.h>

#include <cstdint>

#include "Files/IO/Linux/Http_Client.h"
#include "Platform/Thread.h"

// What a worker is handed. The main thread makes the multi handle before the
// worker starts and frees it after joining; in between only the worker uses
// it, except curl_multi_wakeup, which the main thread calls to stop it.
struct HttpJob {
    HTTP_REQ_CONTEXT_WIN32* record = nullptr;
    CURLM* multi = nullptr;
};

// The worker's entry (data: an HttpJob). Fills the record; never touches the
// list or the map table.
uint32_t Http_Worker(WorkerThread* thread);

// The buffer size that holds `needed` bytes: the size grown by half until the
// bytes fit, at most kHttpBodyLimit; -1 when `needed` is above the limit.
int64_t Http_GrownSize(int64_t size, int64_t needed);
// The Content-Length of a raw response head (case-insensitive name), or -1
// when it is absent, not a number, or does not fit 32 bits.
int32_t Http_HeadContentLength(const char* head, size_t length);

// "<operation>: <message>\n" into the record's error text (made on the first
// error, reused after), cut to kHttpErrorTextSize bytes.
void Http_SetErrorText(HTTP_REQ_CONTEXT_WIN32* record, const char* operation, const char* message);
// The same line on the trace console.
void Http_LogError(const char* operation, const char* message);
