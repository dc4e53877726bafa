// The play rooms' creation codes: each board, deck, score and name panel gets
// its player, and boards, decks and score panels enter the per-player arrays
// through which the rules find them.

#include "../scripts/Rules_Common.h"

using namespace Compiled;
using namespace Rules;

namespace {

// The instance's player and, for a registered kind, its id in the global array.
void Register(CInstance* self, int32_t player, int32_t arraySlot) {
    Slot(self, I::_Player) = player;
    if (arraySlot >= 0) SetElement(Global(arraySlot), player, BuiltinGet(self, V::id));
}

constexpr int32_t kNotRegistered = -1;

}  // namespace

// ObjDeck of player 0.
void pfl_RoomCC_RoomGame_452_Create(CInstance* self, CInstance*) { Register(self, 0, G::DeckInstArr); }
// ObjDeck of player 1.
void pfl_RoomCC_RoomGame_453_Create(CInstance* self, CInstance*) { Register(self, 1, G::DeckInstArr); }
// ObjBoard of player 0.
void pfl_RoomCC_RoomGame_454_Create(CInstance* self, CInstance*) { Register(self, 0, G::BoardInstArr); }
// ObjBoard of player 1.
void pfl_RoomCC_RoomGame_455_Create(CInstance* self, CInstance*) { Register(self, 1, G::BoardInstArr); }
// ObjPlayerScore of player 0.
void pfl_RoomCC_RoomGame_456_Create(CInstance* self, CInstance*) { Register(self, 0, G::ScoreInstArr); }
// ObjPlayerScore of player 1.
void pfl_RoomCC_RoomGame_457_Create(CInstance* self, CInstance*) { Register(self, 1, G::ScoreInstArr); }
// ObjPlayerName of player 0.
void pfl_RoomCC_RoomGame_458_Create(CInstance* self, CInstance*) { Register(self, 0, kNotRegistered); }
// ObjPlayerName of player 1.
void pfl_RoomCC_RoomGame_459_Create(CInstance* self, CInstance*) { Register(self, 1, kNotRegistered); }
// ObjBoard of player 0.
void pfl_RoomCC_RoomGameP_460_Create(CInstance* self, CInstance*) { Register(self, 0, G::BoardInstArr); }
// ObjBoard of player 1.
void pfl_RoomCC_RoomGameP_461_Create(CInstance* self, CInstance*) { Register(self, 1, G::BoardInstArr); }
// ObjDeck of player 0.
void pfl_RoomCC_RoomGameP_462_Create(CInstance* self, CInstance*) { Register(self, 0, G::DeckInstArr); }
// ObjDeck of player 1.
void pfl_RoomCC_RoomGameP_463_Create(CInstance* self, CInstance*) { Register(self, 1, G::DeckInstArr); }
// ObjPlayerScore of player 0.
void pfl_RoomCC_RoomGameP_464_Create(CInstance* self, CInstance*) { Register(self, 0, G::ScoreInstArr); }
// ObjPlayerScore of player 1.
void pfl_RoomCC_RoomGameP_465_Create(CInstance* self, CInstance*) { Register(self, 1, G::ScoreInstArr); }
// ObjPlayerName of player 1.
void pfl_RoomCC_RoomGameP_466_Create(CInstance* self, CInstance*) { Register(self, 1, kNotRegistered); }
// ObjPlayerName of player 0.
void pfl_RoomCC_RoomGameP_467_Create(CInstance* self, CInstance*) { Register(self, 0, kNotRegistered); }
