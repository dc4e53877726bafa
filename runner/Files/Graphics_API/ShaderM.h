#pragma once
// The device side of shaders: compiling a record's desktop GLSL pair into a
// device program, the table of its uniforms, binding it, and uploading
// uniform values to the current shader.
//
// A uniform handle names the shader it was looked up in as well as the
// uniform: handle = shader id x kShaderUniformHandleSpan + index into that
// shader's uniform table. A setter given the handle of another shader than
// the current one does nothing, so a handle can never write into the wrong
// shader's uniform of the same index. Handles of shader 0 are plain indices.
// Main thread only.

#include <cstdint>

#include "Files/Graphics_API/GR_Device.h"

struct ShaderRecord;

constexpr int32_t kShaderUniformHandleSpan = 65536;
// Values staged for one array or matrix upload (on the stack); longer uploads are cut.
constexpr int32_t kShaderMaxStagedValues = 4096;

struct ShaderUniformEntry {
    char* name;               // owned
    int32_t location;         // the device's
    int32_t base;             // GRUniformBase
    uint32_t registerIndex;   // samplers: the stage they read; others: the location
    uint32_t columns, rows;
    uint32_t valuesPerElement;  // columns x rows
    uint32_t elements;          // array length, 1 for a single value
};

struct ShaderCompiled {
    GRHandle program;
    ShaderUniformEntry* uniforms;  // owned
    int32_t uniformCount;
};

// Compiles sources 2 and 3; false (with error and errorStage filled, unless
// a source is missing or empty) when the shader cannot be used.
bool ShaderM_Compile(ShaderRecord* record);
void ShaderM_CollectUniforms(ShaderRecord* record);
// -1 when none, or when the record has no compiled program. A name x finds
// an entry "_x" anywhere in the table before an entry "x".
int32_t ShaderM_FindUniform(ShaderRecord* record, const char* name);
int32_t ShaderM_FindSampler(ShaderRecord* record, const char* name);
// Binds the record's program (null: the built-in program). A record with an
// error ends the game with the fatal shader report and binds nothing.
void ShaderM_Set(ShaderRecord* record);
// On the current shader; false (nothing written) without one, without a
// compiled program, or for a handle that is not one of its uniforms.
bool ShaderM_SetUniformF(int32_t handle, int32_t n, const float* values);
bool ShaderM_SetUniformI(int32_t handle, int32_t n, const int32_t* values);
bool ShaderM_SetUniformB(int32_t handle, int32_t n, const int32_t* values);
bool ShaderM_SetUniformFArray(int32_t handle, int32_t n, const float* values);
bool ShaderM_SetUniformIArray(int32_t handle, int32_t n, const int32_t* values);
bool ShaderM_SetUniformMatrix(int32_t handle, int32_t m, const float* values);
void ShaderM_Release(ShaderCompiled* compiled);
