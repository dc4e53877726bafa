#pragma once
// Where a player's hand goes on the play room: the centre of a board cell and
// of a token, in room pixels, from the board's cell corners and the token's
// position (shared by the headless games and the windowed tour).

#include <cstdint>

#include "Files/Code/Compiled.h"
#include "Files/Instance/Instance_Class.h"
#include "Files/Instance/Instance_Services.h"
#include "TessarinAssets.h"

namespace PlayGeometry {

struct Point {
    int32_t x, y;
};

// The centre of a cell of the board instance.
inline Point CellCentre(double board, int32_t cell) {
    const int32_t b = static_cast<int32_t>(board);
    return {static_cast<int32_t>(Compiled::Num(Compiled::TargetSlot(b, Tessarin::InstanceSlot::_GridX1, cell))) + 46,
            static_cast<int32_t>(Compiled::Num(Compiled::TargetSlot(b, Tessarin::InstanceSlot::_GridY1, cell))) + 45};
}

// The centre of a token instance's face.
inline Point TokenCentre(double token) {
    const CInstance* t = Instance_FindById(static_cast<int32_t>(token));
    return {static_cast<int32_t>(t->x) + 44, static_cast<int32_t>(t->y) + 64};
}

}  // namespace PlayGeometry
