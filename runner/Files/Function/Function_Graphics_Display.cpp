#include "Files/Function/Function_Graphics.h"

// Empty until the display, window and screen built-ins are written.
void Function_Graphics_RegisterDisplay() {}
