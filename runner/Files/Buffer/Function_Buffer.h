#pragma once
// The buffer built-ins (the Buffers family of the built-in registry).
//
// Every numeric argument must be a real and every text a string; an id is
// the argument truncated toward zero. Failures are non-fatal run-time error
// reports and leave each built-in's initial result.

#include <cstdint>

#include "Files/Code/Code_Function.h"

// Registers the 34 built-ins in their fixed order. The five asynchronous
// save/load built-ins are registered with stand-ins that give their initial
// results; the asynchronous save-load module replaces their handlers
// (Code_Function_ReplaceHandler) when it starts.
void Function_Buffer_Register();

#define BUFFER_BUILTIN(name) \
    void name(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args)

BUFFER_BUILTIN(F_BUFFER_Create);
BUFFER_BUILTIN(F_BUFFER_Delete);
BUFFER_BUILTIN(F_BUFFER_Write);
BUFFER_BUILTIN(F_BUFFER_Read);
BUFFER_BUILTIN(F_BUFFER_Poke);
BUFFER_BUILTIN(F_BUFFER_Peek);
BUFFER_BUILTIN(F_BUFFER_Seek);
BUFFER_BUILTIN(F_BUFFER_Save);
BUFFER_BUILTIN(F_BUFFER_Save_Ext);
BUFFER_BUILTIN(F_BUFFER_Load);
BUFFER_BUILTIN(F_BUFFER_Load_Ext);
BUFFER_BUILTIN(F_BUFFER_Load_Partial);
BUFFER_BUILTIN(F_BUFFER_Save_Async);
BUFFER_BUILTIN(F_BUFFER_Load_Async);
BUFFER_BUILTIN(F_BUFFER_Async_Group_Begin);
BUFFER_BUILTIN(F_BUFFER_Async_Group_End);
BUFFER_BUILTIN(F_BUFFER_Async_Group_Option);
BUFFER_BUILTIN(F_BUFFER_Copy);
BUFFER_BUILTIN(F_BUFFER_Fill);
BUFFER_BUILTIN(F_BUFFER_Get_Size);
BUFFER_BUILTIN(F_BUFFER_Tell);
BUFFER_BUILTIN(F_BUFFER_Resize);
BUFFER_BUILTIN(F_BUFFER_MD5);
BUFFER_BUILTIN(F_BUFFER_SHA1);
BUFFER_BUILTIN(F_BUFFER_Base64_Encode);
BUFFER_BUILTIN(F_BUFFER_Base64_Decode);
BUFFER_BUILTIN(F_BUFFER_Base64_Decode_Ext);
BUFFER_BUILTIN(F_BUFFER_Sizeof);
BUFFER_BUILTIN(F_BUFFER_Get_Address);
BUFFER_BUILTIN(F_BUFFER_Get_Surface);
BUFFER_BUILTIN(F_BUFFER_Set_Surface);
BUFFER_BUILTIN(F_BUFFER_Create_From_Vertex_Buffer);
BUFFER_BUILTIN(F_BUFFER_Create_From_Vertex_Buffer_Ext);
BUFFER_BUILTIN(F_BUFFER_Copy_From_Vertex_Buffer);

#undef BUFFER_BUILTIN
