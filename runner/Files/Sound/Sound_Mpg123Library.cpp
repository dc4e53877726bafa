// Made by scripts/lazy_library.py mpg123: the functions of libmpg123.so.0 the runner calls,
// each opening the library on its first call (LazyLibrary.h).

#include <mpg123.h>

#include "Platform/LazyLibrary.h"

// Shared by the wrappers below, so they all resolve from the same library. A wrapper whose
// function could not be resolved returns a fixed fallback instead of calling through null.
static LazyLibrary s_mpg123Library{"libmpg123.so.0", "MP3 sounds"};

int mpg123_close(mpg123_handle *mh) {
    // A function-local static is initialised once, even when threads race to the first call, so
    // each function is looked up a single time. A null result is kept as well: there is no second
    // attempt.
    static const auto call = LAZY_LIBRARY_FUNCTION(s_mpg123Library, mpg123_close);
    // The fallback 0 is MPG123_OK: without the library no file can have been opened, so there is
    // nothing left to close.
    return call != nullptr ? call(mh) : static_cast<int>(0);
}

void mpg123_delete(mpg123_handle *mh) {
    static const auto call = LAZY_LIBRARY_FUNCTION(s_mpg123Library, mpg123_delete);
    call != nullptr ? call(mh) : void();
}

int mpg123_format(mpg123_handle *mh, long rate, int channels, int encodings) {
    static const auto call = LAZY_LIBRARY_FUNCTION(s_mpg123Library, mpg123_format);
    return call != nullptr ? call(mh, rate, channels, encodings) : static_cast<int>(MPG123_ERR);
}

int mpg123_format_none(mpg123_handle *mh) {
    static const auto call = LAZY_LIBRARY_FUNCTION(s_mpg123Library, mpg123_format_none);
    return call != nullptr ? call(mh) : static_cast<int>(MPG123_ERR);
}

int mpg123_getformat(mpg123_handle *mh, long *rate, int *channels, int *encoding) {
    static const auto call = LAZY_LIBRARY_FUNCTION(s_mpg123Library, mpg123_getformat);
    // On the fallback none of the three outputs is written; use them only after checking the
    // result.
    return call != nullptr ? call(mh, rate, channels, encoding) : static_cast<int>(MPG123_ERR);
}

int mpg123_init(void) {
    static const auto call = LAZY_LIBRARY_FUNCTION(s_mpg123Library, mpg123_init);
    return call != nullptr ? call() : static_cast<int>(MPG123_ERR);
}

mpg123_handle * mpg123_new(const char* decoder, int *error) {
    static const auto call = LAZY_LIBRARY_FUNCTION(s_mpg123Library, mpg123_new);
    // The fallback is a null handle, and *error is not written then.
    return call != nullptr ? call(decoder, error) : static_cast<mpg123_handle *>(0);
}

int mpg123_open(mpg123_handle *mh, const char *path) {
    static const auto call = LAZY_LIBRARY_FUNCTION(s_mpg123Library, mpg123_open);
    return call != nullptr ? call(mh, path) : static_cast<int>(MPG123_ERR);
}

int mpg123_param(mpg123_handle *mh, int type, long value, double fvalue) {
    static const auto call = LAZY_LIBRARY_FUNCTION(s_mpg123Library, mpg123_param);
    return call != nullptr ? call(mh, type, value, fvalue) : static_cast<int>(MPG123_ERR);
}

const char* mpg123_plain_strerror(int errcode) {
    static const auto call = LAZY_LIBRARY_FUNCTION(s_mpg123Library, mpg123_plain_strerror);
    return call != nullptr ? call(errcode) : static_cast<const char*>("libmpg123 could not be loaded");
}

void mpg123_rates(const long **list, size_t *number) {
    static const auto call = LAZY_LIBRARY_FUNCTION(s_mpg123Library, mpg123_rates);
    // With no result to report failure, the fallback leaves both outputs as they were, so callers
    // must preset them, for example to null and 0.
    call != nullptr ? call(list, number) : void();
}

int mpg123_read(mpg123_handle *mh, void *outmemory, size_t outmemsize, size_t *done) {
    static const auto call = LAZY_LIBRARY_FUNCTION(s_mpg123Library, mpg123_read);
    // *done is not written on the fallback, so the return code has to be checked before the count
    // is used.
    return call != nullptr ? call(mh, outmemory, outmemsize, done) : static_cast<int>(MPG123_ERR);
}

off_t mpg123_seek(mpg123_handle *mh, off_t sampleoff, int whence) {
    static const auto call = LAZY_LIBRARY_FUNCTION(s_mpg123Library, mpg123_seek);
    // MPG123_ERR is -1, so the fallback reads as a negative offset, the usual sign of a failed
    // seek.
    return call != nullptr ? call(mh, sampleoff, whence) : static_cast<off_t>(MPG123_ERR);
}

const char* mpg123_strerror(mpg123_handle *mh) {
    static const auto call = LAZY_LIBRARY_FUNCTION(s_mpg123Library, mpg123_strerror);
    // The fallback text ignores the handle, which is null when mpg123_new fell back too.
    return call != nullptr ? call(mh) : static_cast<const char*>("libmpg123 could not be loaded");
}
