#pragma once
// The Graphic built-in family: drawing state and shapes, the display and
// window, sprite, background and text drawing, textures and surfaces,
// registered in that order (a built-in's index is its registration place).

void Function_Graphics_Register();

// The family's parts, each with its own table, in registration order.
void Function_Graphics_RegisterColourAndShapes();  // colour, blend, clears, pixels, shapes, primitives
void Function_Graphics_RegisterDisplay();          // display, window and screen
void Function_Graphics_RegisterSpriteAndText();    // sprite, background and text drawing
void Function_Graphics_RegisterTextures();         // textures
void Function_Graphics_RegisterSurfaces();         // surfaces
