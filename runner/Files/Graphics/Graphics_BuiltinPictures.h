#pragma once
// The runner's own pictures: the particle shapes, the debug overlay's
// picture and the splash picture used when a game has none. They are drawn
// by the runner itself (no artwork is shipped), each when it is first used
// (a run that never shows one does not draw it), as "RAW " images; a table
// registered instead is laid out like a table embedded in the executable:
// the picture count n, then n pairs {size in bytes, offset from the start of
// the table}, little-endian. Main thread only.

#include <cstdint>

struct GRTexture;

constexpr int32_t kBuiltinPictureCount = 17;
constexpr int32_t kBuiltinParticleFirst = 1;   // pictures 1 to 14: the particle shapes in shape order
constexpr int32_t kBuiltinParticleShapes = 14;
constexpr int32_t kBuiltinOverlayPicture = 15;  // 256 x 128
constexpr int32_t kBuiltinSplashPicture = 16;
constexpr int32_t kBuiltinPictureSize = 64;     // pictures 0 to 14

// Remembers a picture table (null: the runner's own pictures).
void GR_BuiltinPictures_Register(const uint8_t* table);
// A texture object of picture n; none when n is not below the count.
GRTexture* GRTexture_LoadEmbeddedPage(int32_t n);

// The particle pictures as texture slots: the fourteen shapes, then one
// 64 x 64 all-white picture ("Part Create Textures"). The slots (and their
// textures) are made here, each picture's pixels when the slot is first
// asked for. -1 where creation failed.
void GR_BuiltinPictures_CreateParticleTextures();
int32_t GR_BuiltinPictures_ParticleSlot(int32_t index);  // 0 to 14
void GR_BuiltinPictures_FreeParticleTextures();
// The slot table was emptied: the ids name nothing any more.
void GR_BuiltinPictures_ForgetParticleTextures();
