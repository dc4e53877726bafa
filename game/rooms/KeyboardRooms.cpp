// The portrait keyboard room's creation code: the keyboard-screen button
// there needs nothing set.

#include "Files/Code/Compiled.h"

void pfl_RoomCC_RoomUsersKbP_468_Create(CInstance*, CInstance*) { CODE_FRAME("pfl_RoomCC_RoomUsersKbP_468_Create"); }
