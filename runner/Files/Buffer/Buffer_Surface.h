#pragma once
// What the buffer surface transfers need of the surface table. The surface
// subsystem installs its access at start-up; until then no surface exists, so
// the transfers do nothing and the built-ins report "surface does not exist".

#include <cstdint>

struct BufferSurfaceAccess {
    // The size of an existing surface; false when the surface does not exist.
    bool (*getSize)(int32_t surface, int32_t* width, int32_t* height);
    // A new memory-manager block of width * height 32-bit pixels read back
    // from the surface (the caller frees it), or null.
    uint8_t* (*readPixels)(int32_t surface);
    // Writes width * height tightly packed 32-bit pixels into the surface.
    void (*writePixels)(int32_t surface, const uint8_t* pixels);
};

// Installs the access (copied); null removes it.
void Buffer_SetSurfaceAccess(const BufferSurfaceAccess* access);
bool Buffer_SurfaceExists(int32_t surface);
