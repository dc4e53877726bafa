#include "Files/Function/Function_Graphics.h"

// Empty until the sprite, background and text-drawing built-ins are written.
void Function_Graphics_RegisterSpriteAndText() {}
