#pragma once
// The steam built-ins: their registrar, the third part of the shader family's
// registration. It starts the Steam module first, then registers the 80
// built-ins in their fixed order (flag byte 0). Each answers as the service
// not being initialised, which on this platform it never is: -1 in general,
// 0 for steam_initialised and the overlay and persona requests, a string
// without text for the text queries, 64-bit -1 for the user id and the new
// workshop queries, nothing for the statistics resets and a new item update.

#include <cstdint>

void Function_Steam_Register();
// How many built-ins the registrar adds.
int32_t Function_Steam_Count();
