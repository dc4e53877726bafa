#pragma once
// SVG art to RGBA pixels with librsvg. A sprite's source is one SVG whose
// frames stand side by side, each as wide as the sprite.

#include <string>
#include <vector>

#include "ContainerWriter/Writer_Image.h"

// Renders the SVG file at its own size in pixels into a straight-alpha RGBA
// image. False with a message naming the file.
bool Svg_Render(const std::string& path, WriterImage* out, std::string* error);

// Cuts a strip into frames of frameWidth. False when the strip is not a whole
// number of frames of that width, or holds another count than frameCount.
bool Svg_SplitFrames(const WriterImage& strip, int32_t frameWidth, int32_t frameCount,
                     std::vector<WriterImage>* frames, std::string* error);

// Gives every fully transparent pixel beside a visible one the alpha-weighted
// mean colour of its visible neighbours (alpha stays 0), so a frame drawn
// scaled or between pixels blends its edges with their own colour, not black.
void Svg_BleedEdges(WriterImage* image);

// Converts a Cairo ARGB32 surface (premultiplied, native-endian words) to RGBA.
WriterImage Svg_FromCairo(const unsigned char* data, int32_t width, int32_t height, int32_t stride);
