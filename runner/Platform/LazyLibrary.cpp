/*
 * Opens a library on its first symbol lookup and resolves every name through the stored handle.
 */
#include "Platform/LazyLibrary.h"

#include <dlfcn.h>

#include "Platform/Console.h"

void* LazyLibrary_Symbol(LazyLibrary* library, const char* name) {
    // Concurrent first callers wait here for the single attempt; a failed dlopen is not retried.
    std::call_once(library->opened, [library] {
        library->handle = dlopen(library->file, RTLD_NOW | RTLD_LOCAL);
        if (library->handle.load() == nullptr) {
            const char* why = dlerror();
            TraceConsole->Output("%s need %s, which could not be loaded: %s\n", library->purpose, library->file,
                                 why != nullptr ? why : "not found");
            library->missing = true;
        }
    });
    void* handle = library->handle.load();
    // In glibc a null handle means RTLD_DEFAULT, so dlsym would search the whole process.
    if (handle == nullptr) return nullptr;
    void* symbol = dlsym(handle, name);
    if (symbol == nullptr) TraceConsole->Output("%s lacks %s\n", library->file, name);
    return symbol;
}

bool LazyLibrary_IsOpen(const LazyLibrary* library) { return library->handle.load() != nullptr; }
