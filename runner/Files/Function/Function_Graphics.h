#pragma once
// The Graphic built-in family: drawing state and shapes, the display and
// window, sprite, background and text drawing, textures, surfaces, tiles and skeletons,
// registered in that order (a built-in's index is its registration place).

#include <cstdint>
#include <initializer_list>

struct ScriptValue;
struct TexturePageEntry;

void Function_Graphics_Register();

// make_colour_rgb for compiled code: red + green * 256 + blue * 65536, the
// components neither clamped nor masked.
inline double Graphics_MakeColourRGB(int32_t red, int32_t green, int32_t blue) {
    return static_cast<double>(static_cast<int64_t>(red) + static_cast<int64_t>(green) * 256 +
                               static_cast<int64_t>(blue) * 65536);
}

// window_set_caption for compiled code: the stored caption and the window title.
void Graphics_WindowSetCaption(const char* caption);

// Makes the result a new one-row array of the reals.
void Graphics_ReturnRealArray(ScriptValue* result, std::initializer_list<double> values);
void Graphics_ReturnRealArray(ScriptValue* result, const double* values, int32_t count);

// The family's parts, each with its own table, in registration order.
void Function_Graphics_RegisterColourAndShapes();  // colour, blend, clears, pixels, shapes, primitives
void Function_Graphics_RegisterDisplay();          // display, window and screen
void Function_Graphics_RegisterSpriteAndText();    // sprite, background and text drawing
void Function_Graphics_RegisterTextures();         // textures
void Function_Graphics_RegisterSurfaces();         // surfaces
void Function_Graphics_RegisterTiles();            // the current room's tiles and tile layers
void Function_Graphics_RegisterSkeleton();         // skeleton animations, attachments, bones and draws
