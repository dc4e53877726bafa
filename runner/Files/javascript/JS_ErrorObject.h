#pragma once
// The Error family's set-up: Error and its six kinds, each with a prototype
// of its own (name, empty message, its own toString) and a constructor that
// calls and constructs alike.

#include "Files/javascript/JS_Object.h"

// Builds the seven prototypes and constructors and sets their globals.
void JS_InitError();

// Error.prototype.toString: "name: message", or the one of them that is not empty.
void JS_Error_toString(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
