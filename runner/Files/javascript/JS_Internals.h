#pragma once
// The internal built-ins of the object runtime: language constructs without
// an instruction of their own (this, literals, accessors in literals, new,
// instanceof, typeof, delete, for-in, try/catch/finally, throw, function
// values) reach the runner as calls of these "@@"-named built-ins, beside
// three test-report built-ins. Registered in every game, after the platform
// families.

#include "Files/javascript/JS_Object.h"

// Registers the 21 entries, in their fixed order.
void JS_RegisterInternals();

// The current scope object: the running call's activation object, else the global object.
VxObjectBase* JS_CurrentScopeObject();

// Installs the object runtime's hooks: the argument getters' object-to-number
// conversion, the value text of objects, the instances' accessor properties, and the collector roots of
// the exception state, the live for-in iterators and the standard prototypes.
void JS_Install();
