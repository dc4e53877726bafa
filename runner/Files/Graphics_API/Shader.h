#pragma once
// Shaders: the game container's SHDR chunk as a table of shader records, the
// selection that scripts change (shader_set) and that reaches the device when
// applied, and the engine's own uniforms (the five matrices, the lights, the
// ambient colour and the lighting switch) uploaded to the shader on apply.
//
// Each shader carries the same program in several shading languages; this
// runner compiles the desktop GLSL pair (sources 2 and 3) through the graphics
// device (ShaderM). A shader that cannot be used keeps the reason as its
// error text and ends the game with a fatal report when it is selected.
// No shader is current at start: drawing uses the built-in program.
// Main thread only.

#include <cstdint>

struct ShaderCompiled;

constexpr int32_t kShaderSources = 8;
constexpr int32_t kShaderSourceVertex = 2;    // desktop GLSL vertex program
constexpr int32_t kShaderSourceFragment = 3;  // desktop GLSL fragment program
constexpr uint32_t kShaderExtendedBit = 0x80000000u;
constexpr int32_t kShaderBlobPairs = 4;
constexpr int32_t kShaderLights = 8;

struct ShaderBlob {
    const uint8_t* data;  // in the container; null when absent
    uint32_t size;
};

struct ShaderRecord {
    int32_t id;
    const char* name;                      // in the container
    int32_t type;                          // the type word without the extended bit
    const char* sources[kShaderSources];   // in the container; null where absent
    ShaderBlob blobs[kShaderBlobPairs];    // kept, not used on this platform
    const uint8_t* extra[2];               // kept, not used on this platform
    char* error;                           // owned; null while the shader is usable
    uint8_t errorStage;                    // 0: the vertex program failed, 1: the fragment program
    int32_t attributeCount;
    const char** attributeNames;           // owned array of texts in the container
    ShaderCompiled* compiled;              // null until compiled
    int32_t baseTextureSampler;            // stage of pf_BaseTexture, -1 when none
    // Uniform handles of the engine's uniforms, -1 when the shader has none.
    int32_t matricesHandle, lightsDirectionHandle, lightsPosRangeHandle, lightsColourHandle;
    int32_t ambientColourHandle, lightingEnabledHandle;
};

// What the light built-ins write and an applied shader receives.
struct ShaderLightState {
    uint32_t ambient;  // 0xAABBGGRR as the colour word, lowest byte first
    float colour[kShaderLights][4];
    float direction[kShaderLights][4];
    float posRange[kShaderLights][4];
    float enable[kShaderLights];  // 0 or 1
    bool lighting;
};
extern ShaderLightState g_ShaderLights;

// --- the table ---
// The SHDR reader: replaces the table with one record per non-zero entry and
// compiles each. False (the load is refused, the table left as it was) when
// an entry, a text or a blob lies outside the container.
bool Shader_LoadChunk(uint8_t* body, uint32_t length, uint8_t* containerBase);
ShaderRecord* Shader_Add(const char* name, int32_t type, const char* const* sources, const ShaderBlob* blobs,
                         const uint8_t* const* extra, int32_t attributeCount, const char* const* attributeNames);
ShaderRecord* Shader_Get(int32_t id);
bool Shader_Exists(int32_t id);
int32_t Shader_Count();
int32_t Shader_FindByName(const char* name);
// Frees every record and forgets the selection (a new load, shutdown, tests).
void Shader_FreeAll();

// --- the selection ---
void Shader_Select(ShaderRecord* record);
// Flushes, makes the pending shader current on the device and uploads the engine's uniforms.
void Shader_Apply();
ShaderRecord* Shader_Pending();
ShaderRecord* Shader_Current();
bool Shader_Dirty();

// The SHDR reader, the table's reset before a container's full pass, shader
// names as asset names, and the matrix hook (the graphics services call it once).
void Shader_Install();
