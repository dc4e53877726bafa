#pragma once
// A shared library that only some games use, opened on the first call of one
// of its functions instead of at process start (loading and relocating every
// such library cost each run more than the rest of its start). The modules
// keep calling the library's functions by their own names: definitions of
// the same names (made by scripts/lazy_library.py) look each function up here
// on first call and forward to it. When the library cannot be opened, one log
// line says which library the run lacks and what for, and each function
// returns its failure value, so the module's own error follows.
// Safe from any thread.

#include <atomic>
#include <mutex>

struct LazyLibrary {
    LazyLibrary(const char* fileName, const char* neededFor) : file(fileName), purpose(neededFor) {}
    const char* file;     // the name the dynamic loader finds it by, e.g. "libcurl.so.4"
    const char* purpose;  // what the run needs it for, in the log line when it is missing
    std::atomic<void*> handle{nullptr};
    bool missing = false;
    std::once_flag opened;
};

// The library's function `name`; null (after the log line, the first time)
// when the library or the function is missing.
void* LazyLibrary_Symbol(LazyLibrary* library, const char* name);
// True once the library was opened (for tests: whether a run touched it).
bool LazyLibrary_IsOpen(const LazyLibrary* library);

#define LAZY_LIBRARY_TEXT_(name) #name
#define LAZY_LIBRARY_TEXT(name) LAZY_LIBRARY_TEXT_(name)
// The function `name` of the library as a pointer of its own type.
#define LAZY_LIBRARY_FUNCTION(library, name) \
    reinterpret_cast<decltype(&name)>(LazyLibrary_Symbol(&(library), LAZY_LIBRARY_TEXT(name)))
