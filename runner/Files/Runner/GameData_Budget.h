#pragma once
// What one container may make the loader allocate.
//
// Records inside a container may share their parts: a thousand object records
// can name one event list, a thousand sprite records one masked frame, and
// every record that names a part gets its own copy of what is built from it.
// A container of a few kilobytes could so make the loader build gigabytes.
// Every reader charges what it is about to build against the budget of the
// container being loaded, before it builds it; a charge past the budget
// refuses the container with a "Bad game data" line.
//
// The budget grows with the container's size (kLoadBudgetPerByte for each of
// its bytes, on top of kLoadBudgetFloor) and never passes kLoadBudgetHardCap.
// A real game builds a few bytes per byte of its container (collision masks
// unpack eight pixels from each byte); the room above that is headroom.

#include <cstdint>

constexpr uint64_t kLoadBudgetFloor = 32ull << 20;    // every container, however small
constexpr uint64_t kLoadBudgetPerByte = 16;           // on top, for each byte of the container
constexpr uint64_t kLoadBudgetHardCap = 1ull << 30;   // never more, however large

struct LoadBudget {
    uint64_t limit = 0;
    uint64_t spent = 0;
};

// Inline: the image decoders bound what one image file may make by the same rule.
inline LoadBudget LoadBudget_ForContainer(uint64_t containerSize) {
    LoadBudget budget;
    const uint64_t room = (kLoadBudgetHardCap - kLoadBudgetFloor) / kLoadBudgetPerByte;
    budget.limit = containerSize >= room ? kLoadBudgetHardCap : kLoadBudgetFloor + containerSize * kLoadBudgetPerByte;
    return budget;
}
// Charges `count` items of `size` bytes each. False, with nothing charged,
// when that would pass the limit.
bool LoadBudget_Charge(LoadBudget* budget, uint64_t count, uint64_t size);

// --- the load in progress ---------------------------------------------------------

// The full pass opens a budget for its container before the first reader runs,
// names the chunk each reader is handed, and closes the budget after the last.
void GameData_OpenBudget(uint64_t containerSize);
void GameData_BudgetChunk(uint32_t tag);
void GameData_CloseBudget();

// Charges `count` items of `size` bytes to the load in progress. Past its
// budget it logs "Bad game data: chunk <tag> would take more memory than a
// container of <n> bytes may" and returns false: the reader refuses its
// chunk. Outside a load (a reader called on its own) nothing is charged.
bool GameData_Charge(uint64_t count, uint64_t size);
