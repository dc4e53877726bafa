#pragma once
// The four functions of the runner a library receives through its
// "RegisterCallbacks" export, in this order: post a map as an asynchronous
// event, make a map from pairs, add a real, add a text. A library calls them
// from inside a call the runner made into it.
//
// Each checks what it is given: a map index that names no map does nothing,
// and a call from any thread other than the main thread (the one that handed
// the callbacks over) is refused with a log line, since the request list and
// the map table belong to the main thread.

#include <cstdint>

// The C signatures, as an extension library declares them.
using ExtensionPostMapEvent = void (*)(int32_t map, int32_t eventNumber);
using ExtensionCreateMap = int32_t (*)(int32_t count, ...);  // count x {const char* key, double, const char* or null}
using ExtensionAddReal = void (*)(int32_t map, const char* key, double value);
using ExtensionAddText = void (*)(int32_t map, const char* key, const char* value);
using ExtensionRegisterCallbacks = void (*)(void* post, void* createMap, void* addReal, void* addText);

// Calls a library's RegisterCallbacks entry with the four callbacks; the
// calling thread becomes the one they accept calls from.
void ExtensionCallbacks_HandTo(void* registerEntry);

// The callbacks themselves.
// The map becomes async_load of that event in the next asynchronous phase,
// then is destroyed.
void ExtensionCallback_PostMapEvent(int32_t map, int32_t eventNumber);
// A new map holding the pairs (the text when not null, else the real); its
// index, or -1 when refused.
int32_t ExtensionCallback_CreateMap(int32_t count, ...);
// Adds the pair when the key is new.
void ExtensionCallback_AddReal(int32_t map, const char* key, double value);
void ExtensionCallback_AddText(int32_t map, const char* key, const char* value);
