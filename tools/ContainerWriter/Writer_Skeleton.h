#pragma once
// Skeleton sprites (kind 2) for the container: reading and checking their
// files, and the check of their embedded data.

#include <cstdint>
#include <string>

#include "ContainerWriter/Writer_Manifest.h"
#include "ContainerWriter/Writer_Model.h"

// The sprite's skeleton files as a frame-less record's values and data.
// False with a message naming the sprite when a file is missing or the
// runner's readers would refuse it.
bool Writer_LoadSkeleton(const ManifestSprite& s, LoadedSprite* out, std::string* error);

// Whether the runner's readers take the unscrambled texts with a page of that size.
bool Writer_CheckSkeleton(const uint8_t* json, uint64_t jsonLength, const uint8_t* atlas, uint64_t atlasLength,
                          int32_t pageWidth, int32_t pageHeight, std::string* error);
