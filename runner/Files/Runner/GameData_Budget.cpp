/*
 * Holds the budget of the one load in progress in file-level state, so that readers charge it
 * without being handed a budget object.
 */
#include "Files/Runner/GameData_Budget.h"

#include "Files/Runner/GameData_View.h"
#include "Platform/Console.h"

namespace {

LoadBudget s_budget;
uint64_t s_containerSize = 0;
uint32_t s_chunk = 0;
bool s_open = false;

}  // namespace

bool LoadBudget_Charge(LoadBudget* budget, uint64_t count, uint64_t size) {
    // A budget already spent to its limit has 0 left, and only empty charges pass. With 100 left
    // and size 8, 12 items fit (100 / 8) and 13 are refused.
    const uint64_t left = budget->spent < budget->limit ? budget->limit - budget->spent : 0;
    // Divided rather than multiplied: count * size may not fit 64 bits.
    if (size != 0 && count > left / size) return false;
    budget->spent += count * size;
    return true;
}

void GameData_OpenBudget(uint64_t containerSize) {
    s_budget = LoadBudget_ForContainer(containerSize);
    s_containerSize = containerSize;
    s_open = true;
}

void GameData_BudgetChunk(uint32_t tag) { s_chunk = tag; }

void GameData_CloseBudget() {
    s_budget = LoadBudget{};
    s_containerSize = 0;
    s_chunk = 0;
    s_open = false;
}

bool GameData_Charge(uint64_t count, uint64_t size) {
    // The open test comes first because a closed budget has limit 0 and would refuse every
    // non-empty charge.
    if (!s_open || LoadBudget_Charge(&s_budget, count, size)) return true;
    TraceConsole->Output("Bad game data: chunk %s would take more memory than a container of %llu bytes may\n",
                         GameData_TagText(s_chunk).text, static_cast<unsigned long long>(s_containerSize));
    return false;
}
