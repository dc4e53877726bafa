#pragma once
// What an image decoder may make of the data it is given. A header can claim
// any size: the pixels are only made when the data could hold them and the
// decoded bytes stay within the load budget of data that size (the rule the
// game container's readers follow, Runner/GameData_Budget.h). A refused size
// costs nothing: no pixel memory is taken before the check.

#include <cstddef>
#include <cstdint>

// The largest side accepted, as for textures.
constexpr uint32_t kImageMaxSide = 8192;

// Whether width x height 32-bit pixels may be decoded from `dataSize` bytes:
// both sides 1 to kImageMaxSide and width x height x 4 within the budget. A
// refusal logs "<decoder> :: image of <w>x<h> refused for <n> bytes of data"
// on the trace console.
bool Image_SizeAccepted(const char* decoder, uint64_t width, uint64_t height, uint64_t dataSize);

// The same when the decoder also knows how many bytes of compressed data the
// image needs at the least (its raw stream over the format's best ratio).
bool Image_DataHolds(const char* decoder, uint64_t width, uint64_t height, uint64_t dataSize, uint64_t leastDataSize);
// The same test without the line (safe on any thread).
bool Image_DataFits(uint64_t width, uint64_t height, uint64_t dataSize, uint64_t leastDataSize);

// Pixel memory for a decoder: width x height words and `extraBytes` more, not
// cleared (the decoder writes every one), from the memory manager. The caller
// frees it.
uint32_t* Image_AllocPixels(uint64_t width, uint64_t height, uint64_t extraBytes = 0);
