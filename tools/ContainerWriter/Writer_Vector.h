#pragma once
// Vector sprites (kind 1) for the container: a ".vxs" file read and checked
// with the runner's own vector reader, and the check of embedded vector data.

#include <cstdint>
#include <string>

#include "ContainerWriter/Writer_Manifest.h"
#include "ContainerWriter/Writer_Model.h"

// The sprite's vector file as a frame-less record's data. The size is the
// masks' size when the data has masks, else its bounds' right and bottom (at
// least 1); the box is its bounds. False with a message naming the sprite
// when the file is missing or the runner's reader would refuse it.
bool Writer_LoadVector(const ManifestSprite& s, LoadedSprite* out, std::string* error);

// Whether the runner's vector reader takes the data.
bool Writer_CheckVector(const uint8_t* data, uint64_t length, std::string* error);
