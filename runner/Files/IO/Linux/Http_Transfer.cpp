/*
 * Runs one HTTP request from its URL to its last body byte on the calling worker thread.
 * Http_Worker reads the URL, sets up an easy handle and drives it in Perform; libcurl calls
 * OnHeader and OnBody from inside curl_multi_perform, on that same thread, so the Response they
 * share needs no lock. A completed head stores status and length and resets the received count,
 * after which body bytes are appended to the record's buffer. A callback refuses data by returning
 * 0 and leaving its reason in the Response, which then becomes the record's error text.
 */
#include "Files/IO/Linux/Http_Transfer.h"

#include <pthread.h>
#include <strings.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Files/IO/Linux/Http_Url.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"

namespace {

constexpr long kConnectTimeoutSeconds = 60;
constexpr long kStallSeconds = 60;  // a transfer that moves no byte for this long ends
constexpr long kMaxRedirects = 10;
// The longest single wait in Perform; socket activity or a wakeup from the main thread ends it
// earlier.
constexpr int kWaitMilliseconds = 1000;

// What the callbacks of one transfer share (worker thread only).
struct Response {
    HTTP_REQ_CONTEXT_WIN32* record = nullptr;
    std::string head;       // the raw head of the latest response
    bool headDone = false;  // a final head arrived: body bytes follow
    // Set to string literals only, so it is never freed. Null means no callback refused, and
    // libcurl's own message is used.
    const char* refusal = nullptr;  // why a callback ended the transfer
};

// libcurl hands over one whole header line per call, line ending included, so a line that is only
// an ending closes the head.
bool IsBlankLine(const char* data, size_t n) {
    return (n == 2 && data[0] == '\r' && data[1] == '\n') || (n == 1 && data[0] == '\n');
}

// The three-digit status of a head's first line ("HTTP/1.1 200 OK"), 0 when unreadable.
int32_t HeadStatus(const std::string& head) {
    const size_t space = head.find(' ');
    // All three digits must be present: in "HTTP/1.1 200 OK" the space is at 8 and the digits at 9
    // to 11, so the head needs at least 12 characters. "HTTP/1.1 20" has 11 and gives 0.
    if (space == std::string::npos || space + 4 > head.size()) return 0;
    int32_t status = 0;
    for (size_t i = space + 1; i < space + 4; ++i) {
        if (head[i] < '0' || head[i] > '9') return 0;
        status = status * 10 + (head[i] - '0');
    }
    return status;
}

// Makes room for `needed` bytes in total, not that many more. On false the buffer and its size are
// unchanged. The buffer may move, so pointers into it must be taken again afterwards.
bool GrowBuffer(HTTP_REQ_CONTEXT_WIN32* record, int64_t needed) {
    if (needed <= record->m_bufferSize) return true;
    const int64_t size = Http_GrownSize(record->m_bufferSize, needed);
    if (size < 0) return false;
    MemoryManager_ReallocHolder(&record->m_pBuffer, static_cast<size_t>(size), __FILE__, __LINE__);
    record->m_bufferSize = static_cast<int32_t>(size);
    return true;
}

// A final head: its status, headers (as text, for the main thread) and length.
void FinishHead(Response* r) {
    HTTP_REQ_CONTEXT_WIN32* record = r->record;
    const int32_t status = HeadStatus(r->head);
    // A 103 head, for example, leaves the record untouched, and the next "HTTP/" line clears it.
    // An unreadable status is 0 and is stored like a final one.
    if (status >= 100 && status < 200) return;  // an interim answer: the real head follows
    record->m_status = status;
    record->SetPendingHeaders(r->head.c_str());
    const int32_t length = Http_HeadContentLength(r->head.data(), r->head.size());
    record->m_contentLength = length;
    record->m_received = 0;  // a redirect's own body is not kept
    // A length of 200000 with the initial 131072-byte buffer gives 200001 bytes at once. An
    // unknown length (-1) or one above the presize limit is left to GrowBuffer.
    if (length >= 0 && length <= kHttpPresizeLimit && record->m_bufferSize < length) {
        MemoryManager_ReallocHolder(&record->m_pBuffer, static_cast<size_t>(length) + 1, __FILE__, __LINE__);
        record->m_bufferSize = length + 1;  // room for a terminator after the body
    }
    // Stored after the status, length and count, so a progress report that sees this state finds
    // the values of the same head.
    record->m_state = HTTP_STATE_TRANSFERRING;
    r->headDone = true;
}

size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    auto* r = static_cast<Response*>(user);
    const size_t n = size * count;
    // The data is not null-terminated, hence the length test before the comparison.
    if (n >= 5 && std::memcmp(data, "HTTP/", 5) == 0) {
        r->head.clear();  // each response of a redirect chain starts its own head
        r->headDone = false;
    }
    // Tested before the append, so the stored head never passes the limit. The count starts afresh
    // with each response.
    if (r->head.size() + n > static_cast<size_t>(kHttpHeaderLimit)) {
        r->refusal = "the response head is too large";
        // libcurl treats any return other than the size it offered as a write error and ends the
        // transfer.
        return 0;
    }
    r->head.append(data, n);
    if (IsBlankLine(data, n)) FinishHead(r);
    return n;
}

size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto* r = static_cast<Response*>(user);
    HTTP_REQ_CONTEXT_WIN32* record = r->record;
    const size_t n = size * count;
    // Kept in 64 bits so that adding the new bytes cannot overflow before the sum is compared with
    // the body limit.
    const int64_t received = record->m_received.load();
    if (!GrowBuffer(record, received + static_cast<int64_t>(n))) {
        r->refusal = "the response body is too large";
        return 0;
    }
    // The buffer pointer is read only now, because GrowBuffer may have moved it.
    std::memcpy(record->m_pBuffer + received, data, n);
    // Raised after the copy, so the count covers only bytes already in the buffer.
    record->m_received = static_cast<int32_t>(received + static_cast<int64_t>(n));
    return n;
}

bool StartsWithName(const char* line, const char* name) {
    const size_t length = std::strlen(name);
    // The colon must follow directly, so "Accept" does not match "Accept-Language: en". After a
    // match of `length` characters, `line[length]` is at worst the terminator.
    return strncasecmp(line, name, length) == 0 && line[length] == ':';
}

// The caller's header lines (CR LF separated) as a list, without any
// Content-Length: the length sent is always that of the body sent.
curl_slist* HeaderLines(const char* text, bool* hasAccept, bool* hasContentType) {
    curl_slist* list = nullptr;
    std::string line;
    for (const char* c = text != nullptr ? text : "";; ++c) {
        // The terminator is handled as a line end too, so a last line without CR LF is kept. In
        // "A: 1\r\nB: 2" the CR ends the first line, the LF finds an empty one and is skipped, and
        // the terminator ends the second.
        if (*c != '\r' && *c != '\n' && *c != '\0') {
            line += *c;
            continue;
        }
        if (!line.empty() && !StartsWithName(line.c_str(), "Content-Length")) {
            if (StartsWithName(line.c_str(), "Accept")) *hasAccept = true;
            if (StartsWithName(line.c_str(), "Content-Type")) *hasContentType = true;
            // libcurl copies the string, so `line` can be reused for the next header.
            list = curl_slist_append(list, line.c_str());
        }
        line.clear();
        if (*c == '\0') break;
    }
    return list;
}

// The request's method, body and header lines. False when an option was refused.
bool SetMethod(CURL* easy, HTTP_REQ_CONTEXT_WIN32* record, curl_slist** headers) {
    const auto* full = dynamic_cast<HTTP_REQ_CONTEXT_FULL*>(record);
    const char* verb = full != nullptr ? full->m_pVerb : (record->m_hasBody ? "POST" : "GET");
    const bool isGet = std::strcmp(verb, "GET") == 0;
    bool ok = true;
    bool hasAccept = false;
    bool hasContentType = false;
    if (full != nullptr) {
        *headers = HeaderLines(full->m_pHeaders, &hasAccept, &hasContentType);
    } else if (record->m_hasBody) {
        *headers = curl_slist_append(nullptr, "Content-Type: application/x-www-form-urlencoded");
    }
    // Tested first, so a HEAD request never sends a body, even when the record has one. NOBODY
    // also tells libcurl not to wait for a response body.
    if (std::strcmp(verb, "HEAD") == 0) {
        ok = curl_easy_setopt(easy, CURLOPT_NOBODY, 1L) == CURLE_OK;
    } else if (record->m_hasBody && (record->m_bodyLength > 0 || !isGet)) {
        // The explicit size lets a body contain zero bytes. libcurl does not copy POSTFIELDS, so
        // the record's body must live until the transfer ends; "" stands in for a null pointer,
        // which would make libcurl ask a read callback for data. An empty body on a GET does not
        // come here and is sent as a plain GET.
        ok = curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(record->m_bodyLength)) ==
                 CURLE_OK &&
             curl_easy_setopt(easy, CURLOPT_POSTFIELDS,
                              record->m_pBody != nullptr ? static_cast<const void*>(record->m_pBody) : "") == CURLE_OK;
        // POSTFIELDS switches the handle to POST; for PUT, or a GET with a body, only the method
        // word is replaced.
        if (ok && std::strcmp(verb, "POST") != 0) ok = curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, verb) == CURLE_OK;
        // A general request sends only the caller's headers: no form type of libcurl's own.
        if (full != nullptr && !hasContentType) *headers = curl_slist_append(*headers, "Content-Type:");
    } else if (isGet) {
        ok = curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L) == CURLE_OK;
    } else {
        // A verb without a body, such as DELETE, changes only the method word of an otherwise
        // plain request.
        ok = curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, verb) == CURLE_OK;
    }
    // A GET sends no accept types; everything else accepts any type.
    if (!hasAccept) *headers = curl_slist_append(*headers, isGet ? "Accept:" : "Accept: */*");
    *headers = curl_slist_append(*headers, "Expect:");  // the body goes at once, without a 100-continue round
    // libcurl keeps the pointer to the list, so Http_Worker frees it only after the transfer. A
    // line with nothing after its colon, such as "Expect:", removes the header libcurl would add
    // itself.
    if (ok) ok = curl_easy_setopt(easy, CURLOPT_HTTPHEADER, *headers) == CURLE_OK;
    // Sent: 5 for GET and POST; a general request only for those two exact verbs.
    if (full == nullptr) {
        record->m_state = HTTP_STATE_GET_SENT;
    } else if (std::strcmp(verb, "POST") == 0) {
        record->m_state = HTTP_STATE_POST_SENT;
    } else if (isGet) {
        record->m_state = HTTP_STATE_GET_SENT;
    }
    return ok;
}

bool SetOptions(CURL* easy, HTTP_REQ_CONTEXT_WIN32* record, const HttpUrlParts& parts, Response* response,
                char* errorBuffer) {
    // Once an option is refused the rest are skipped, and Http_Worker reports the failure without
    // starting a transfer.
    bool ok = curl_easy_setopt(easy, CURLOPT_URL, parts.url.c_str()) == CURLE_OK;
    ok = ok && curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK;
    // Redirects have their own protocol list, so a server cannot send the client on to another
    // scheme.
    ok = ok && curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https") == CURLE_OK;
    ok = ok && curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L) == CURLE_OK;
    ok = ok && curl_easy_setopt(easy, CURLOPT_MAXREDIRS, kMaxRedirects) == CURLE_OK;
    ok = ok && curl_easy_setopt(easy, CURLOPT_USERAGENT, kHttpAgent) == CURLE_OK;
    // Keeps libcurl from using signals for its timeouts, which is needed in a process with several
    // threads.
    ok = ok && curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L) == CURLE_OK;
    ok = ok && curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1)) == CURLE_OK;
    ok = ok && curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, static_cast<long>(kHttpReadChunk)) == CURLE_OK;
    ok = ok && curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, OnHeader) == CURLE_OK;
    ok = ok && curl_easy_setopt(easy, CURLOPT_HEADERDATA, response) == CURLE_OK;
    ok = ok && curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, OnBody) == CURLE_OK;
    ok = ok && curl_easy_setopt(easy, CURLOPT_WRITEDATA, response) == CURLE_OK;
    // The buffer belongs to Http_Worker's stack frame and must outlive the easy handle's use of
    // it.
    ok = ok && curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorBuffer) == CURLE_OK;
    ok = ok && curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds) == CURLE_OK;
    // Together with the next option: below 1 byte per second for 60 seconds ends the transfer.
    ok = ok && curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L) == CURLE_OK;
    ok = ok && curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, kStallSeconds) == CURLE_OK;
    // Certificates are always checked; SSL_CERT_FILE names the trusted ones.
    ok = ok && curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L) == CURLE_OK;
    // The value 2 requires the certificate to name the host that was asked for.
    ok = ok && curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L) == CURLE_OK;
    if (ok && record->m_pCaFile != nullptr) ok = curl_easy_setopt(easy, CURLOPT_CAINFO, record->m_pCaFile) == CURLE_OK;
    // A user name without its password: credentials only when the server asks.
    if (ok && !parts.user.empty()) ok = curl_easy_setopt(easy, CURLOPT_HTTPAUTH, CURLAUTH_ANY) == CURLE_OK;
    return ok;
}

// Drives the transfer to its end, or until the owner asks the thread to stop.
CURLcode Perform(WorkerThread* thread, CURLM* multi, CURL* easy, bool* stopped) {
    if (curl_multi_add_handle(multi, easy) != CURLM_OK) return CURLE_FAILED_INIT;
    CURLcode result = CURLE_OK;
    for (bool finished = false; !finished;) {
        // Checked before each round, so a stop request that ended the wait below is seen before
        // more data moves.
        if (thread->StopRequested()) {
            *stopped = true;
            break;
        }
        int running = 0;
        if (curl_multi_perform(multi, &running) != CURLM_OK) {
            result = CURLE_FAILED_INIT;
            break;
        }
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
            if (message->msg != CURLMSG_DONE) continue;
            // Copied at once, because the message is no longer valid after the handle is removed.
            result = message->data.result;
            finished = true;
        }
        // With nothing running and no message there is nothing left to wait for; without this the
        // loop would never end.
        if (!finished && running == 0) finished = true;
        // A wakeup sent while the thread is not waiting is remembered and makes the next poll
        // return at once, so a stop request cannot slip in between check and wait.
        if (!finished) curl_multi_poll(multi, nullptr, 0, kWaitMilliseconds, nullptr);
    }
    // Every exit from the loop passes here: the easy handle must leave the multi handle before
    // Http_Worker destroys it. For a stopped transfer this also abandons what is unfinished.
    curl_multi_remove_handle(multi, easy);
    return result;
}

// A write to a connection the server closed fails with EPIPE instead of
// raising SIGPIPE, which would end the process.
void BlockBrokenPipeSignal() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGPIPE);
    // The mask belongs to the calling thread alone, which is enough: SIGPIPE goes to the thread
    // that made the write.
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

}  // namespace

int64_t Http_GrownSize(int64_t size, int64_t needed) {
    if (needed > kHttpBodyLimit) return -1;
    // Starts from at least 2, because 1 * 3 / 2 is 1 again and the loop would never end. From
    // 131072 with 200000 needed, the size goes to 196608 and then 294912.
    int64_t grown = std::max<int64_t>(size, 2);
    while (grown < needed) grown = grown * 3 / 2;
    // The last step may overshoot the limit; the cut size still holds `needed`, which was checked
    // against it above.
    return std::min<int64_t>(grown, kHttpBodyLimit);
}

int32_t Http_HeadContentLength(const char* head, size_t length) {
    const std::string text(head, length);
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(at, end - at);
        at = end + 1;
        if (!StartsWithName(line.c_str(), "Content-Length")) continue;
        const char* digits = line.c_str() + std::strlen("Content-Length:");
        while (*digits == ' ' || *digits == '\t') ++digits;
        // Requires a digit first, since strtoll would also accept a sign.
        if (*digits < '0' || *digits > '9') return -1;
        errno = 0;
        char* stop = nullptr;
        const long long value = std::strtoll(digits, &stop, 10);
        while (*stop == ' ' || *stop == '\t' || *stop == '\r') ++stop;
        // Only blanks and the CR may follow the number: "5 \r" gives 5, while "5, 5" gives -1. So
        // does 3000000000, which is above INT32_MAX. The first Content-Length line decides.
        if (errno != 0 || *stop != '\0' || value > INT32_MAX) return -1;
        return static_cast<int32_t>(value);
    }
    return -1;
}

void Http_SetErrorText(HTTP_REQ_CONTEXT_WIN32* record, const char* operation, const char* message) {
    if (record->m_pErrorText == nullptr) record->m_pErrorText = static_cast<char*>(MEM_ALLOC(kHttpErrorTextSize));
    std::snprintf(record->m_pErrorText, kHttpErrorTextSize, "%s: %s\n", operation, message);
}

void Http_LogError(const char* operation, const char* message) {
    TraceConsole->Output("%s: %s\n", operation, message);
}

// Failure is told by the record's error text, not by the return value: 1 means the work ended
// before a handle existed, 0 is returned even after a failed transfer. The multi handle is the
// main thread's and is not freed here.
uint32_t Http_Worker(WorkerThread* thread) {
    BlockBrokenPipeSignal();
    const auto* job = static_cast<const HttpJob*>(thread->m_data);
    HTTP_REQ_CONTEXT_WIN32* record = job->record;
    HttpUrlParts parts;
    std::string why;
    if (!Http_CrackUrl(record->m_pUrl, &parts, &why)) {
        Http_SetErrorText(record, "InternetCanonicalizeUrl", why.c_str());
        return 1;
    }
    CURL* easy = curl_easy_init();
    if (easy == nullptr) {
        Http_SetErrorText(record, "InternetConnect", "no transfer handle");
        return 1;
    }
    Response response;
    response.record = record;
    // Starts empty, so text in it later shows that libcurl wrote a message.
    char errorBuffer[CURL_ERROR_SIZE] = "";
    curl_slist* headers = nullptr;
    if (!SetOptions(easy, record, parts, &response, errorBuffer) || !SetMethod(easy, record, &headers)) {
        Http_SetErrorText(record, "HttpOpenRequest", "the request could not be set up");
    } else {
        bool stopped = false;
        const CURLcode result = Perform(thread, job->multi, easy, &stopped);
        // A requested stop is not an error and leaves no error text. Otherwise the most specific
        // reason wins: the callback's refusal, then libcurl's detailed message, then the general
        // text for the code.
        if (!stopped && result != CURLE_OK) {
            const char* message = response.refusal != nullptr ? response.refusal
                                  : errorBuffer[0] != '\0'    ? errorBuffer
                                                              : curl_easy_strerror(result);
            // An oversized body, for instance, is refused after its head is complete and gives
            // "InternetReadFile: the response body is too large"; an oversized head gives
            // "HttpSendRequest".
            Http_SetErrorText(record, response.headDone ? "InternetReadFile" : "HttpSendRequest", message);
        }
    }
    // Freed after Perform because the easy handle refers to the list; a null list is accepted.
    curl_slist_free_all(headers);
    curl_easy_cleanup(easy);
    return 0;
}
