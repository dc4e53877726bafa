/*
 * Holds the hook table, whose hooks are null until installed.
 */
#include "Files/Run/Run_Services.h"

RunServices g_RunServices = {};

void RunServices_Reset() { g_RunServices = RunServices{}; }
