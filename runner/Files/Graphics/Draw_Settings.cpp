/*
 * Holds the one instance of the vector-sprite antialiasing switches scripts set.
 */
#include "Files/Graphics/Draw_Settings.h"

DrawVectorSpriteAA g_DrawVectorSpriteAA;
