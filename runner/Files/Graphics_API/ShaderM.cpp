/*
 * Turns shader records into device programs and routes uniform values to the right program.
 * Compiling stores either a program with a table of its uniforms or an error text on the record,
 * and collecting the uniforms also fills in the record's handles for the engine's own uniforms.
 * Each setter resolves its handle against Shader_Current, so a shader has to be made current
 * before its values are written. The uniform's own base type, not the setter's name, decides
 * whether floats or integers go to the device.
 */
#include "Files/Graphics_API/ShaderM.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Files/Code/Code_Error.h"
#include "Files/Code/Code_Services.h"
#include "Files/Graphics_API/Shader.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"

namespace {

// Stands in wherever there is no better text: no device, an empty message from the device, or a
// record without a program.
constexpr char kCompileFailed[] = "D3DXCompile failed - result\n";

bool Empty(const char* text) { return text == nullptr || text[0] == '\0'; }

// Replaces any earlier text, so the record owns at most one. The text is copied because callers
// pass the buffer of a local string.
void SetError(ShaderRecord* record, const char* text, uint8_t stage) {
    MemoryManager_Free(record->error);
    record->error = MEM_STRDUP(text);
    record->errorStage = stage;
}

// The current shader's entry a handle names, or null: the handle must belong
// to the current shader (see the header) and lie inside its table.
ShaderUniformEntry* Resolve(int32_t handle) {
    ShaderRecord* current = Shader_Current();
    if (current == nullptr || current->compiled == nullptr || handle < 0) return nullptr;
    if (handle / kShaderUniformHandleSpan != current->id) return nullptr;
    // Undoes the packing in ShaderM_FindUniform: 131075 is shader 2, index 3, since 131075 = 2 x
    // 65536 + 3.
    const int32_t index = handle % kShaderUniformHandleSpan;
    return index < current->compiled->uniformCount ? &current->compiled->uniforms[index] : nullptr;
}

// One value (or element) of up to four components, zero-filled beyond n.
template <typename T>
bool SetOne(int32_t handle, int32_t n, const T* values) {
    const ShaderUniformEntry* e = Resolve(handle);
    // Matrices and samplers are refused: a matrix has to go through an array or matrix setter.
    if (e == nullptr || values == nullptr || n < 1 || n > 4 || e->rows > 1 || e->base == GRUNIFORM_SAMPLER) return false;
    float f[4] = {};
    int32_t i[4] = {};
    // Both forms are filled and the uniform's base picks one. A float written to an integer
    // uniform is truncated, so 1.9 arrives as 1.
    for (int32_t c = 0; c < n; ++c) {
        f[c] = static_cast<float>(values[c]);
        i[c] = static_cast<int32_t>(values[c]);
    }
    // The uniform's width decides how much is sent, not n. Two values for a four-wide uniform
    // arrive as x, y, 0, 0; four values for a two-wide one lose the last two.
    const auto columns = static_cast<int32_t>(e->columns);
    if (e->base == GRUNIFORM_FLOAT) g_pGRDevice->SetProgramUniformF(e->location, columns, 1, f);
    else g_pGRDevice->SetProgramUniformI(e->location, columns, 1, i);
    return true;
}

// n values as whole elements: the last one zero-filled, no more elements
// than the uniform has. Matrices take their values row by row.
template <typename T>
bool SetArray(int32_t handle, int32_t n, const T* values) {
    const ShaderUniformEntry* e = Resolve(handle);
    if (e == nullptr || values == nullptr || n < 1 || e->base == GRUNIFORM_SAMPLER) return false;
    const auto perElement = static_cast<int32_t>(e->valuesPerElement);
    const bool matrix = e->rows > 1;
    if (matrix && e->rows != e->columns) return false;  // the device takes square matrices (2, 3 or 4)
    // Rounds up to whole elements: 5 values for a four-wide array of 8 give (5 + 3) / 4 = 2
    // elements.
    int32_t count = std::min((n + perElement - 1) / perElement, static_cast<int32_t>(e->elements));
    // Keeps the upload inside the staging array; for four-wide elements that is 4096 / 4 = 1024 at
    // most.
    count = std::min(count, kShaderMaxStagedValues / perElement);
    const int32_t total = count * perElement;
    // In the example above total is 8 and 5 are copied; the other 3 stay zero from the staging
    // array.
    const int32_t copied = std::min(n, total);
    if (e->base == GRUNIFORM_FLOAT) {
        float staged[kShaderMaxStagedValues] = {};
        for (int32_t k = 0; k < copied; ++k) staged[k] = static_cast<float>(values[k]);
        if (matrix) g_pGRDevice->SetProgramUniformMatrix(e->location, static_cast<int32_t>(e->columns), count, staged);
        else g_pGRDevice->SetProgramUniformF(e->location, static_cast<int32_t>(e->columns), count, staged);
    } else {
        int32_t staged[kShaderMaxStagedValues] = {};
        for (int32_t k = 0; k < copied; ++k) staged[k] = static_cast<int32_t>(values[k]);
        g_pGRDevice->SetProgramUniformI(e->location, static_cast<int32_t>(e->columns), count, staged);
    }
    return true;
}

// Returns an index into the uniform table, not a handle. A failed shader has no table, so its
// lookups give -1.
int32_t FindEntry(ShaderRecord* record, const char* name) {
    if (record == nullptr || record->compiled == nullptr || name == nullptr) return -1;
    const ShaderCompiled* c = record->compiled;
    // A translated program names its uniforms with a leading "_": that spelling wins.
    const std::string translated = std::string("_") + name;
    for (int32_t i = 0; i < c->uniformCount; ++i)
        if (translated == c->uniforms[i].name) return i;
    for (int32_t i = 0; i < c->uniformCount; ++i)
        if (std::strcmp(name, c->uniforms[i].name) == 0) return i;
    return -1;
}

}  // namespace

bool ShaderM_Compile(ShaderRecord* record) {
    const char* vertex = record->sources[kShaderSourceVertex];
    const char* fragment = record->sources[kShaderSourceFragment];
    // The one failure that leaves the error null; Shader_LoadChunk then adds its own text.
    if (Empty(vertex) || Empty(fragment)) return false;
    if (g_pGRDevice == nullptr) {
        SetError(record, kCompileFailed, 0);
        return false;
    }
    std::string message;
    int32_t stage = 0;
    const GRHandle program = g_pGRDevice->CreateShaderProgram(vertex, fragment, record->attributeNames,
                                                              record->attributeCount, &message, &stage);
    if (program == 0) {
        // Stage 0 is the vertex program; other values count as the fragment program. ShaderM_Set
        // reads this for its report.
        const auto errorStage = static_cast<uint8_t>(stage == 0 ? 0 : 1);
        if (message.empty()) {
            SetError(record, kCompileFailed, errorStage);
            return false;
        }
        SetError(record, message.c_str(), errorStage);
        TraceConsole->Output(errorStage == 0 ? "Error in vertex shader \"%s\":\n\n %s\n"
                                             : "Error in fragment shader \"%s\"\n\n %s\n",
                             record->name != nullptr ? record->name : "", message.c_str());
        return false;
    }
    auto* compiled = static_cast<ShaderCompiled*>(MEM_ALLOC(sizeof(ShaderCompiled)));
    *compiled = ShaderCompiled{program, nullptr, 0};
    // Has to be stored before the uniforms are collected, since that step and its lookups read the
    // table through the record.
    record->compiled = compiled;
    ShaderM_CollectUniforms(record);
    return true;
}

void ShaderM_CollectUniforms(ShaderRecord* record) {
    ShaderCompiled* c = record->compiled;
    if (c == nullptr || g_pGRDevice == nullptr) return;
    // The list is a local copy, so each name is duplicated into the table and later freed by
    // ShaderM_Release.
    const std::vector<GRProgramUniform> uniforms = g_pGRDevice->ProgramUniforms(c->program);
    c->uniformCount = static_cast<int32_t>(uniforms.size());
    c->uniforms = c->uniformCount > 0 ? static_cast<ShaderUniformEntry*>(
                                            MEM_ALLOC(sizeof(ShaderUniformEntry) * uniforms.size()))
                                      : nullptr;
    for (int32_t i = 0; i < c->uniformCount; ++i) {
        const GRProgramUniform& u = uniforms[static_cast<size_t>(i)];
        const bool sampler = u.base == GRUNIFORM_SAMPLER;
        // An element count of at least 1 matters to the setters, which cap uploads by it; 0 would
        // send nothing.
        c->uniforms[i] = ShaderUniformEntry{
            MEM_STRDUP(u.name.c_str()),
            u.location,
            u.base,
            static_cast<uint32_t>(sampler ? u.samplerStage : u.location),
            static_cast<uint32_t>(u.columns),
            static_cast<uint32_t>(u.rows),
            static_cast<uint32_t>(u.columns * u.rows),
            static_cast<uint32_t>(u.elements > 0 ? u.elements : 1),
        };
    }
    // This one is a texture stage, used directly for batching; the lines below store handles. A
    // name the program lacks gives -1.
    record->baseTextureSampler = ShaderM_FindSampler(record, "pf_BaseTexture");
    record->matricesHandle = ShaderM_FindUniform(record, "pf_Matrices");
    record->lightsDirectionHandle = ShaderM_FindUniform(record, "pf_Lights_Direction");
    record->lightsPosRangeHandle = ShaderM_FindUniform(record, "pf_Lights_PosRange");
    record->lightsColourHandle = ShaderM_FindUniform(record, "pf_Lights_Colour");
    record->ambientColourHandle = ShaderM_FindUniform(record, "pf_AmbientColour");
    record->lightingEnabledHandle = ShaderM_FindUniform(record, "pf_LightingEnabled");
}

int32_t ShaderM_FindUniform(ShaderRecord* record, const char* name) {
    const int32_t index = FindEntry(record, name);
    // Shader 2 with index 3 gives 131075. The id must be final by now, because it is baked into
    // the handle.
    return index < 0 ? -1 : record->id * kShaderUniformHandleSpan + index;
}

int32_t ShaderM_FindSampler(ShaderRecord* record, const char* name) {
    const int32_t index = FindEntry(record, name);
    return index < 0 ? -1 : static_cast<int32_t>(record->compiled->uniforms[index].registerIndex);
}

void ShaderM_Set(ShaderRecord* record) {
    if (g_pGRDevice == nullptr) return;
    if (record == nullptr) {
        g_pGRDevice->SetProgram(0);
        return;
    }
    if (record->error != nullptr || record->compiled == nullptr) {
        // The event type, name and stage are set before the report is raised, so they already
        // describe this shader when it runs.
        g_CurrentEventType = kEventTypeShader;
        g_pCurrentShaderName = record->name;
        g_CurrentShaderIsPixel = record->errorStage == 1;
        Error_Report(record->error != nullptr ? record->error : kCompileFailed, true);
        return;
    }
    g_pGRDevice->SetProgram(record->compiled->program);
}

// The boolean setter takes integers and behaves like the integer one.
bool ShaderM_SetUniformF(int32_t handle, int32_t n, const float* values) { return SetOne(handle, n, values); }
bool ShaderM_SetUniformI(int32_t handle, int32_t n, const int32_t* values) { return SetOne(handle, n, values); }
bool ShaderM_SetUniformB(int32_t handle, int32_t n, const int32_t* values) { return SetOne(handle, n, values); }
bool ShaderM_SetUniformFArray(int32_t handle, int32_t n, const float* values) { return SetArray(handle, n, values); }
bool ShaderM_SetUniformIArray(int32_t handle, int32_t n, const int32_t* values) { return SetArray(handle, n, values); }

bool ShaderM_SetUniformMatrix(int32_t handle, int32_t m, const float* values) {
    const ShaderUniformEntry* e = Resolve(handle);
    // Only 4 x 4 float matrices are accepted, unlike the array setter, which also takes 2 x 2 and
    // 3 x 3.
    if (e == nullptr || values == nullptr || m < 1 || e->base != GRUNIFORM_FLOAT || e->rows != 4 || e->columns != 4)
        return false;
    // The values go straight to the device without staging, so the caller must supply 16 floats
    // per matrix. Five matrices for an array of three send the first three.
    g_pGRDevice->SetProgramUniformMatrix(e->location, 4, std::min(m, static_cast<int32_t>(e->elements)), values);
    return true;
}

void ShaderM_Release(ShaderCompiled* compiled) {
    // A shader that failed to compile has no compiled part, and FreeRecord passes that null on.
    if (compiled == nullptr) return;
    if (g_pGRDevice != nullptr && compiled->program != 0) g_pGRDevice->ReleaseProgram(compiled->program);
    // The names go first, because they are reached through the table freed next.
    for (int32_t i = 0; i < compiled->uniformCount; ++i) MemoryManager_Free(compiled->uniforms[i].name);
    MemoryManager_Free(compiled->uniforms);
    MemoryManager_Free(compiled);
}
