#pragma once
// The sub-records of a room in a saved game, in the order the buffer holds
// their values: a background (13 values), a view (16; the view rectangle
// truncated to integers) and a runtime tile (14). Each returns false when a
// write or read failed; a failed read leaves the record partly read.

#include "Files/Room/Room_Class.h"

class IBuffer;

bool RoomBackground_Serialise(const RoomBackground* background, IBuffer* buffer);
bool RoomBackground_Deserialise(RoomBackground* background, IBuffer* buffer);
bool RoomView_Serialise(const RoomView* view, IBuffer* buffer);
bool RoomView_Deserialise(RoomView* view, IBuffer* buffer);
bool RoomTile_Serialise(const RoomTile* tile, IBuffer* buffer);
bool RoomTile_Deserialise(RoomTile* tile, IBuffer* buffer);
