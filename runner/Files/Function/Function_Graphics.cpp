/*
 * Builds the family's table by running its part registrars in sequence.
 */
#include "Files/Function/Function_Graphics.h"

void Function_Graphics_Register() {
    // Moving a call changes the indices of built-ins in the parts it passes.
    Function_Graphics_RegisterColourAndShapes();
    Function_Graphics_RegisterDisplay();
    Function_Graphics_RegisterSpriteAndText();
    Function_Graphics_RegisterTextures();
    Function_Graphics_RegisterSurfaces();
    Function_Graphics_RegisterTiles();
    Function_Graphics_RegisterSkeleton();
}
