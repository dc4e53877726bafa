#pragma once
// The steam built-ins: their registrar, the third part of the shader family's
// registration. It starts the Steam module first, then registers the 80
// built-ins in their fixed order (flag byte 0).
//
// While the service is initialised each reads its arguments (texts, 64-bit
// ids and handles, reals where a real is asked for, int32 for the rest) and
// answers what its back end answers: a real, a text (a string without text
// for none), or a 64-bit integer for the user id, new queries and a new item
// update; the statistics resets answer nothing. While it is not, each answers
// at once without reading or calling anything: -1 in general, 0 for
// steam_initialised and the overlay and persona requests, a string without
// text for the text queries, 64-bit -1 for the user id and the new queries,
// nothing for the resets and a new item update.

#include <cstdint>

void Function_Steam_Register();
// How many built-ins the registrar adds.
int32_t Function_Steam_Count();
