#include "Files/Function/Function_Graphics.h"

// Empty until the texture built-ins are written.
void Function_Graphics_RegisterTextures() {}
