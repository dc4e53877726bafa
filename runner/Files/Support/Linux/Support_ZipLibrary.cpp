// Made by scripts/lazy_library.py zip: the functions of libzip.so.4 the runner calls,
// each opening the library on its first call (LazyLibrary.h).

#include <zip.h>

#include "Platform/LazyLibrary.h"

// Forwards the runner's libzip calls to a library opened at run time, so the program can start
// without libzip installed. Each wrapper has the name and signature of the real function, looks it
// up through the shared s_zipLibrary and passes its arguments on unchanged. When the lookup gives
// null, the wrapper returns the value its callers already treat as failure.
static LazyLibrary s_zipLibrary{"libzip.so.4", "Zip archives"};

void zip_discard(zip_t * a0) {
    // The static is set once, on the first call, and a null result is kept too: a function that
    // was not found is not looked up again.
    static const auto call = LAZY_LIBRARY_FUNCTION(s_zipLibrary, zip_discard);
    call != nullptr ? call(a0) : void();
}

int zip_fclose(zip_file_t * a0) {
    static const auto call = LAZY_LIBRARY_FUNCTION(s_zipLibrary, zip_fclose);
    return call != nullptr ? call(a0) : static_cast<int>(-1);
}

int zip_file_get_external_attributes(zip_t * a0, zip_uint64_t a1, zip_flags_t a2, zip_uint8_t * a3, zip_uint32_t * a4) {
    static const auto call = LAZY_LIBRARY_FUNCTION(s_zipLibrary, zip_file_get_external_attributes);
    return call != nullptr ? call(a0, a1, a2, a3, a4) : static_cast<int>(-1);
}

zip_file_t * zip_fopen_index(zip_t * a0, zip_uint64_t a1, zip_flags_t a2) {
    static const auto call = LAZY_LIBRARY_FUNCTION(s_zipLibrary, zip_fopen_index);
    return call != nullptr ? call(a0, a1, a2) : static_cast<zip_file_t *>(0);
}

zip_int64_t zip_fread(zip_file_t * a0, void * a1, zip_uint64_t a2) {
    static const auto call = LAZY_LIBRARY_FUNCTION(s_zipLibrary, zip_fread);
    // -1 and not 0, because ExtractEntry takes 0 as the normal end of an entry.
    return call != nullptr ? call(a0, a1, a2) : static_cast<zip_int64_t>(-1);
}

const char * zip_get_name(zip_t * a0, zip_uint64_t a1, zip_flags_t a2) {
    static const auto call = LAZY_LIBRARY_FUNCTION(s_zipLibrary, zip_get_name);
    return call != nullptr ? call(a0, a1, a2) : static_cast<const char *>(0);
}

zip_int64_t zip_get_num_entries(zip_t * a0, zip_flags_t a1) {
    static const auto call = LAZY_LIBRARY_FUNCTION(s_zipLibrary, zip_get_num_entries);
    return call != nullptr ? call(a0, a1) : static_cast<zip_int64_t>(-1);
}

zip_t * zip_open(const char * a0, int a1, int * a2) {
    static const auto call = LAZY_LIBRARY_FUNCTION(s_zipLibrary, zip_open);
    return call != nullptr ? call(a0, a1, a2) : static_cast<zip_t *>(0);
}

int zip_stat_index(zip_t * a0, zip_uint64_t a1, zip_flags_t a2, zip_stat_t * a3) {
    static const auto call = LAZY_LIBRARY_FUNCTION(s_zipLibrary, zip_stat_index);
    return call != nullptr ? call(a0, a1, a2, a3) : static_cast<int>(-1);
}

void zip_stat_init(zip_stat_t * a0) {
    static const auto call = LAZY_LIBRARY_FUNCTION(s_zipLibrary, zip_stat_init);
    // Without the library the struct stays unset; ExtractEntry reads it only after zip_stat_index
    // returned 0.
    call != nullptr ? call(a0) : void();
}
