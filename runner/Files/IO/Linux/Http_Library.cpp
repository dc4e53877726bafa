// Made by scripts/lazy_library.py curl: the functions of libcurl.so.4 the runner calls,
// each opening the library on its first call (LazyLibrary.h).

#define CURL_DISABLE_TYPECHECK
#include <curl/curl.h>

#include <cstdarg>

#include "Platform/LazyLibrary.h"

// Each wrapper below keeps the function it looked up in a function-local static. C++ runs that
// initialisation once even when several threads arrive together, so workers and the main thread
// can share these wrappers. A null result is kept too: a function that was not found gives its
// fallback for the rest of the process.
static LazyLibrary s_curlLibrary{"libcurl.so.4", "HTTP requests"};

void curl_easy_cleanup(CURL *curl) {
    static const auto call = LAZY_LIBRARY_FUNCTION(s_curlLibrary, curl_easy_cleanup);
    // `void()` gives the conditional a second operand of type void, so both branches agree and a
    // missing library turns the call into nothing.
    call != nullptr ? call(curl) : void();
}

CURL * curl_easy_init(void) {
    static const auto call = LAZY_LIBRARY_FUNCTION(s_curlLibrary, curl_easy_init);
    // Null is also what libcurl returns when it cannot make a handle, so Http_Worker's one null
    // check covers a missing library as well.
    return call != nullptr ? call() : static_cast<CURL *>(0);
}

const char * curl_easy_strerror(CURLcode a0) {
    static const auto call = LAZY_LIBRARY_FUNCTION(s_curlLibrary, curl_easy_strerror);
    // The fallback is a string literal: callers can print it without a null check and must not
    // free it.
    return call != nullptr ? call(a0) : static_cast<const char *>("libcurl could not be loaded");
}

void curl_free(void *p) {
    static const auto call = LAZY_LIBRARY_FUNCTION(s_curlLibrary, curl_free);
    call != nullptr ? call(p) : void();
}

CURLcode curl_global_init(long flags) {
    static const auto call = LAZY_LIBRARY_FUNCTION(s_curlLibrary, curl_global_init);
    return call != nullptr ? call(flags) : static_cast<CURLcode>(CURLE_FAILED_INIT);
}

CURLMcode curl_multi_add_handle(CURLM *multi_handle, CURL *curl_handle) {
    static const auto call = LAZY_LIBRARY_FUNCTION(s_curlLibrary, curl_multi_add_handle);
    // Any code but CURLM_OK makes Perform give up with CURLE_FAILED_INIT before its loop starts.
    return call != nullptr ? call(multi_handle, curl_handle) : static_cast<CURLMcode>(CURLM_INTERNAL_ERROR);
}

CURLMcode curl_multi_cleanup(CURLM *multi_handle) {
    static const auto call = LAZY_LIBRARY_FUNCTION(s_curlLibrary, curl_multi_cleanup);
    return call != nullptr ? call(multi_handle) : static_cast<CURLMcode>(CURLM_INTERNAL_ERROR);
}

CURLMsg * curl_multi_info_read(CURLM *multi_handle, int *msgs_in_queue) {
    static const auto call = LAZY_LIBRARY_FUNCTION(s_curlLibrary, curl_multi_info_read);
    // Null also means an empty message queue, so a loop that drains messages simply ends.
    return call != nullptr ? call(multi_handle, msgs_in_queue) : static_cast<CURLMsg *>(0);
}

CURLM * curl_multi_init(void) {
    static const auto call = LAZY_LIBRARY_FUNCTION(s_curlLibrary, curl_multi_init);
    return call != nullptr ? call() : static_cast<CURLM *>(0);
}

CURLMcode curl_multi_perform(CURLM *multi_handle, int *running_handles) {
    static const auto call = LAZY_LIBRARY_FUNCTION(s_curlLibrary, curl_multi_perform);
    return call != nullptr ? call(multi_handle, running_handles) : static_cast<CURLMcode>(CURLM_INTERNAL_ERROR);
}

CURLMcode curl_multi_poll(CURLM *multi_handle, struct curl_waitfd extra_fds[], unsigned int extra_nfds, int timeout_ms, int *ret) {
    static const auto call = LAZY_LIBRARY_FUNCTION(s_curlLibrary, curl_multi_poll);
    return call != nullptr ? call(multi_handle, extra_fds, extra_nfds, timeout_ms, ret) : static_cast<CURLMcode>(CURLM_INTERNAL_ERROR);
}

CURLMcode curl_multi_remove_handle(CURLM *multi_handle, CURL *curl_handle) {
    static const auto call = LAZY_LIBRARY_FUNCTION(s_curlLibrary, curl_multi_remove_handle);
    return call != nullptr ? call(multi_handle, curl_handle) : static_cast<CURLMcode>(CURLM_INTERNAL_ERROR);
}

CURLMcode curl_multi_wakeup(CURLM *multi_handle) {
    static const auto call = LAZY_LIBRARY_FUNCTION(s_curlLibrary, curl_multi_wakeup);
    return call != nullptr ? call(multi_handle) : static_cast<CURLMcode>(CURLM_INTERNAL_ERROR);
}

struct curl_slist * curl_slist_append(struct curl_slist *list, const char *data) {
    static const auto call = LAZY_LIBRARY_FUNCTION(s_curlLibrary, curl_slist_append);
    // Null is libcurl's own sign of a failed append; the list passed in is left as it was.
    return call != nullptr ? call(list, data) : static_cast<struct curl_slist *>(0);
}

void curl_slist_free_all(struct curl_slist *list) {
    static const auto call = LAZY_LIBRARY_FUNCTION(s_curlLibrary, curl_slist_free_all);
    call != nullptr ? call(list) : void();
}

CURLU * curl_url(void) {
    static const auto call = LAZY_LIBRARY_FUNCTION(s_curlLibrary, curl_url);
    return call != nullptr ? call() : static_cast<CURLU *>(0);
}

void curl_url_cleanup(CURLU *handle) {
    static const auto call = LAZY_LIBRARY_FUNCTION(s_curlLibrary, curl_url_cleanup);
    call != nullptr ? call(handle) : void();
}

CURLUcode curl_url_get(CURLU *handle, CURLUPart what, char **part, unsigned int flags) {
    static const auto call = LAZY_LIBRARY_FUNCTION(s_curlLibrary, curl_url_get);
    // The fallback writes nothing through `part`, so a caller must go by the returned code and not
    // by the pointer.
    return call != nullptr ? call(handle, what, part, flags) : static_cast<CURLUcode>(CURLUE_OUT_OF_MEMORY);
}

CURLUcode curl_url_set(CURLU *handle, CURLUPart what, const char *part, unsigned int flags) {
    static const auto call = LAZY_LIBRARY_FUNCTION(s_curlLibrary, curl_url_set);
    return call != nullptr ? call(handle, what, part, flags) : static_cast<CURLUcode>(CURLUE_OUT_OF_MEMORY);
}

const char * curl_url_strerror(CURLUcode a0) {
    static const auto call = LAZY_LIBRARY_FUNCTION(s_curlLibrary, curl_url_strerror);
    return call != nullptr ? call(a0) : static_cast<const char *>("libcurl could not be loaded");
}

// Variadic: the value's type follows from the option's number, as in
// libcurl's own (a long, an object or function pointer, or a curl_off_t).
CURLcode curl_easy_setopt(CURL* curl, CURLoption option, ...) {
    static const auto call = LAZY_LIBRARY_FUNCTION(s_curlLibrary, curl_easy_setopt);
    // Returning before va_start leaves no argument list to close.
    if (call == nullptr) return CURLE_FAILED_INIT;
    va_list values;
    // CURLoption is an enum of int values: passed as an int, as va_start
    // needs of the last named parameter (libcurl's own setopt does the same).
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wvarargs"
#endif
    va_start(values, option);
#if defined(__clang__)
#pragma clang diagnostic pop
#endif
    CURLcode result = CURLE_OK;
    // libcurl numbers its options by value type: longs below 10000, objects from 10000, functions
    // from 20000, curl_off_t from 30000, blobs from 40000. CURLOPT_NOBODY is 44 and takes this
    // branch.
    if (option < CURLOPTTYPE_OBJECTPOINT) {
        // The argument must really be a long: callers write `1L`, since reading a plain int as a
        // long here is undefined.
        result = call(curl, option, va_arg(values, long));
    } else if (option >= CURLOPTTYPE_OFF_T && option < CURLOPTTYPE_BLOB) {
        // CURLOPT_POSTFIELDSIZE_LARGE is 30120, so its value is read as a curl_off_t.
        result = call(curl, option, va_arg(values, curl_off_t));
    } else {
        // Takes object pointers (CURLOPT_URL, 10002), function pointers (CURLOPT_WRITEFUNCTION,
        // 20011) and blobs. Reading a function pointer as `void*` relies on the platform passing
        // both kinds the same way, as Linux does.
        result = call(curl, option, va_arg(values, void*));
    }
    va_end(values);
    return result;
}
