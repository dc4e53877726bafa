#pragma once

// A memory-manager copy of the variable's value (the caller frees it), or null when unset.
char* Environment_GetVariable(const char* name);
