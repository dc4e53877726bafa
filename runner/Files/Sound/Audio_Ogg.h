#pragma once
// Ogg Vorbis through Tremor (the integer decoder): compressed sounds held in
// memory are read through callbacks over their bytes, and decode-on-load
// sounds are decoded whole into one AL buffer.

#include <cstdint>

#include <tremor/ivorbisfile.h>

#include "Files/Sound/Audio_Main.h"

// A read position over a block of compressed bytes (the data source of the callbacks).
struct OggMemory {
    const uint8_t* bytes = nullptr;
    int64_t size = 0;
    int64_t position = 0;
};

// The callbacks that read an OggMemory.
ov_callbacks Ogg_MemoryCallbacks();

// Opens the bytes of `memory` (position set to 0). Tremor's result: 0 when open.
int32_t Ogg_OpenMemory(OggVorbis_File* file, OggMemory* memory);

// Decodes the whole of a compressed sound's bytes into a new AL buffer: the
// buffer's name, or 0 when nothing could be decoded (logged). The block grows
// with what is decoded, whatever the stream's header claims, and stops at
// what a container of `size` bytes may make the loader build. `name` names
// the sound in the log.
uint32_t Ogg_DecompressSound(const uint8_t* bytes, int32_t size, const char* name);

// Reads the stream's length, rate and channels into the sound record
// (unchanged when the stream does not open).
void Ogg_ReadStreamInfo(AudioAsset* sound);
