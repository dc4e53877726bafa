#include "Files/Function/Function_Graphics.h"

// Empty until the surface built-ins are written.
void Function_Graphics_RegisterSurfaces() {}
