#include "Files/Function/Function_Graphics.h"

// Empty until the colour, blend and shape built-ins are written.
void Function_Graphics_RegisterColourAndShapes() {}
