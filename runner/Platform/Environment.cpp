/*
 * Copies environment values into memory that later environment changes cannot overwrite.
 */
#include "Platform/Environment.h"

#include <cstdlib>

#include "Platform/MemoryManager.h"

char* Environment_GetVariable(const char* name) {
    if (name == nullptr) return nullptr;
    return MEM_STRDUP(std::getenv(name));
}
