/*
 * Holds the loader's hook table, all null until owners install them.
 */
#include "Files/Runner/GameData_Services.h"

GameDataServices g_GameDataServices = {};

void GameData_ResetServices() { g_GameDataServices = GameDataServices{}; }
