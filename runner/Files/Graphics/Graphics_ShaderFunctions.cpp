/*
 * Implements the script functions that select shaders, look up and set uniforms, and put textures
 * on stages. Each handler first stores its default result, then checks its arguments, and touches
 * shader or device state only once they pass. Uniform setters that take values copy them into a
 * local buffer, then flush the batch and apply a pending selection before uploading. Texture
 * functions share one resolver, which accepts both slot numbers and pointers into the loaded
 * container. The registration function at the end makes the handlers callable by name.
 */
#include "Files/Graphics/Graphics_ShaderFunctions.h"

#include <cstdint>

#include "Files/Code/Code_Arguments.h"
#include "Files/Code/Code_Error.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Value.h"
#include "Files/Graphics/Graphics_Texture.h"
#include "Files/Graphics_API/GR_Texture.h"
#include "Files/Graphics_API/Graphics_Flush.h"
#include "Files/Graphics_API/Graphics_Transform.h"
#include "Files/Graphics_API/Shader.h"
#include "Files/Graphics_API/ShaderM.h"
#include "Files/Runner/GameData_Chunks.h"
#include "Files/Runner/TexturePage.h"

namespace {

constexpr char kBadType[] = "Illegal argument type";
constexpr char kBadShader[] = "Illegal shader handle";
constexpr char kBadArrayCount[] = "Illegal array count";
constexpr char kSetCount[] = "shader_set: Illegal argument count";

// Returns void, so a handler can report and leave with a single return statement.
void Report(const char* text) { Error_Report(text, false); }

bool IsTextureValue(const ScriptValue& value) { return Arg_IsNumber(value) || value.Kind() == VALUE_PTR; }

// The first row of an array argument, or null when the argument is not an array.
const ScriptArrayRow* FirstRow(const ScriptValue& value) {
    if (value.Kind() != VALUE_ARRAY || value.arr == nullptr) return nullptr;
    // An array without rows is still an array, so it yields this row of length 0 and the callers
    // report a bad count, not a bad type. It is static because its address is returned.
    static const ScriptArrayRow kEmpty{0, nullptr};
    return value.arr->rows != nullptr && value.arr->rowCount > 0 ? &value.arr->rows[0] : &kEmpty;
}

// Before a uniform is set: what was batched draws first, and a selection not
// yet applied is applied, so the handle meets the shader that will draw.
void PrepareUniformSet() {
    // Applying first would draw the waiting batch with the newly selected shader.
    GraphicsFlush();
    if (Shader_Dirty()) Shader_Apply();
}

// The texture a script value names: a used texture slot, or a texture page
// entry of the container (as the texture getters return them) whose page is
// a used slot. A pointer is taken only when a whole entry of the container
// lies there, so no script number is ever read as an address elsewhere.
// `named`: the value names a texture at all (-1 and unused slots do not).
GRTexture* ResolveTexture(const ScriptValue* args, int32_t n, bool* named) {
    const int64_t value = Arg_GetNumberOrPointer(args, n);
    *named = false;
    // Slot numbers are tried before a pointer is considered, so a value in the slot range never
    // reaches the container lookup.
    if (value >= 0 && value < GR_Texture_SlotCount()) {
        // An unused slot leaves named false, which lets texture_set_stage treat it like -1 and
        // unbind.
        TextureSlot* slot = GR_Texture_GetSlot(static_cast<int32_t>(value));
        *named = slot != nullptr;
        return slot != nullptr ? slot->texture : nullptr;
    }
    const ByteView container = GameData_Container();
    const auto base = reinterpret_cast<uintptr_t>(container.data);
    const auto at = static_cast<uintptr_t>(value);
    // Offsets must be above 0 and fit the 32 bits that TexturePage_GetEntry is given: with the
    // container at 0x10000, 0x10400 becomes offset 0x400, while 0x10000 itself is refused.
    // Comparing with the base first keeps the subtraction from wrapping.
    if (container.data == nullptr || value <= 0 || at <= base || at - base > UINT32_MAX) return nullptr;
    const TexturePageEntry* entry = TexturePage_GetEntry(static_cast<uint32_t>(at - base));
    if (entry == nullptr) return nullptr;
    *named = true;
    // The entry has been found, so named stays true even if its page has no texture; the caller
    // can then tell this null from a value that names nothing.
    TextureSlot* slot = GR_Texture_GetSlot(entry->page);
    return slot != nullptr ? slot->texture : nullptr;
}

void F_ShaderSet(ScriptValue* result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    *result = ScriptValue_Real(-1.0);
    if (argc != 1) return Report(kSetCount);
    if (!Arg_IsNumber(args[0])) return Report(kBadType);
    const int32_t id = Arg_GetInt32(args, 0);
    ShaderRecord* record = Shader_Get(id);
    // With no record, -1 selects null, just as shader_reset does; any other id without one is an
    // error.
    if (id != -1 && record == nullptr) return Report(kBadShader);
    Shader_Select(record);
    if (Shader_Dirty()) Shader_Apply();
}

void F_ShaderReset(ScriptValue* result, CInstance*, CInstance*, int32_t argc, ScriptValue*) {
    *result = ScriptValue_Real(-1.0);
    if (argc != 0) return Report(kSetCount);
    // Flushed before the selection changes, so that what is batched is still drawn with the shader
    // it was issued under.
    GraphicsFlush();
    Shader_Select(nullptr);
    if (Shader_Dirty()) Shader_Apply();
}

// shader_get_uniform and shader_get_sampler_index.
void Lookup(ScriptValue* result, int32_t argc, ScriptValue* args, const char* countError,
            int32_t (*find)(ShaderRecord*, const char*)) {
    *result = ScriptValue_Real(-1.0);
    // Each caller supplies its own count message and search function, while the type and handle
    // checks are shared. Unlike shader_set, -1 gets no exemption here: an id without a record is
    // reported.
    if (argc != 2) return Report(countError);
    if (!Arg_IsNumber(args[0]) || args[1].Kind() != VALUE_STRING) return Report(kBadType);
    ShaderRecord* record = Shader_Get(Arg_GetInt32(args, 0));
    if (record == nullptr) return Report(kBadShader);
    *result = ScriptValue_Real(find(record, Arg_GetString(args, 1)));
}

void F_ShaderGetUniform(ScriptValue* result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    Lookup(result, argc, args, "shader_get_uniform: Illegal argument count", ShaderM_FindUniform);
}

void F_ShaderGetSamplerIndex(ScriptValue* result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    Lookup(result, argc, args, "shader_get_sampler_index: Illegal argument count", ShaderM_FindSampler);
}

void F_ShaderSetUniformI(ScriptValue* result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    *result = ScriptValue_Real(-1.0);
    if (argc < 2 || argc > 5) return Report("shader_set_uniform_i: Illegal argument count");
    // The arguments are all checked before the first is used, so a bad last component leaves the
    // uniform and the batch untouched.
    for (int32_t i = 0; i < argc; ++i)
        if (!Arg_IsNumber(args[i])) return Report(kBadType);
    int32_t values[4] = {};
    // Fractions are cut towards zero, 2.9 to 2 and -2.9 to -2. A call with the handle, 3 and 7
    // stages {3, 7, 0, 0} and uploads a count of 2.
    for (int32_t i = 1; i < argc; ++i) values[i - 1] = static_cast<int32_t>(Arg_GetReal(args, i));
    PrepareUniformSet();
    ShaderM_SetUniformI(Arg_GetInt32(args, 0), argc - 1, values);
}

void F_ShaderSetUniformF(ScriptValue* result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    *result = ScriptValue_Real(-1.0);
    if (argc < 2 || argc > 5) return Report("shader_set_uniform_f: Illegal argument count");
    for (int32_t i = 0; i < argc; ++i)
        if (!Arg_IsNumber(args[i])) return Report(kBadType);
    float values[4] = {};
    for (int32_t i = 1; i < argc; ++i) values[i - 1] = static_cast<float>(Arg_GetReal(args, i));
    PrepareUniformSet();
    ShaderM_SetUniformF(Arg_GetInt32(args, 0), argc - 1, values);
}

// The array setters stage the row's values in the element type; a row longer
// than one upload can carry is cut (the uniform cannot hold more anyway).
template <typename T>
int32_t StageRow(const ScriptArrayRow* row, T* out) {
    const int32_t n = row->length < kShaderMaxStagedValues ? row->length : kShaderMaxStagedValues;
    // A non-number becomes 0 instead of being skipped, so later values keep their places: 1, a
    // string, 3 is staged as 1, 0, 3.
    for (int32_t i = 0; i < n; ++i) out[i] = static_cast<T>(Arg_IsNumber(row->items[i]) ? Arg_GetReal(row->items, i) : 0.0);
    return n;
}

// shader_set_uniform_i_array and shader_set_uniform_f_array.
template <typename T>
void SetArray(ScriptValue* result, int32_t argc, ScriptValue* args, bool (*set)(int32_t, int32_t, const T*)) {
    *result = ScriptValue_Real(-1.0);
    if (argc != 2 || !Arg_IsNumber(args[0])) return Report(kBadType);
    const ScriptArrayRow* row = FirstRow(args[1]);
    if (row == nullptr) return Report(kBadType);
    if (row->length <= 0 || row->items == nullptr) return Report(kBadArrayCount);
    // Only the first n elements are written, and n is the count passed on; the rest stay
    // uninitialised and must not be read.
    T values[kShaderMaxStagedValues];
    const int32_t n = StageRow(row, values);
    PrepareUniformSet();
    set(Arg_GetInt32(args, 0), n, values);
}

void F_ShaderSetUniformIArray(ScriptValue* result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    SetArray<int32_t>(result, argc, args, ShaderM_SetUniformIArray);
}

void F_ShaderSetUniformFArray(ScriptValue* result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    SetArray<float>(result, argc, args, ShaderM_SetUniformFArray);
}

void F_ShaderSetUniformMatrix(ScriptValue* result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    *result = ScriptValue_Real(-1.0);
    if (argc != 1 || !Arg_IsNumber(args[0])) return Report(kBadType);
    PrepareUniformSet();
    // Uploads the current world matrix as one matrix, reading its 16 floats in storage order from
    // the first element.
    ShaderM_SetUniformMatrix(Arg_GetInt32(args, 0), 1, &g_GRTransform.matrices[kMatrixWorld].m[0][0]);
}

void F_ShaderSetUniformMatrixArray(ScriptValue* result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    *result = ScriptValue_Real(-1.0);
    if (argc != 2) return Report("shader_set_uniform_matrix: Illegal argument count");
    if (!Arg_IsNumber(args[0])) return Report(kBadType);
    const ScriptArrayRow* row = FirstRow(args[1]);
    if (row == nullptr) return Report(kBadType);
    if (row->length < 16 || row->items == nullptr) return Report(kBadArrayCount);
    float values[kShaderMaxStagedValues];
    const int32_t n = StageRow(row, values);
    PrepareUniformSet();
    // Integer division counts whole matrices only: 40 staged values give 2, and the last 8 are
    // left out.
    ShaderM_SetUniformMatrix(Arg_GetInt32(args, 0), n / 16, values);
}

void F_ShaderIsCompiled(ScriptValue* result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    *result = ScriptValue_Real(0.0);
    if (argc != 1) return Report(kSetCount);
    if (!Arg_IsNumber(args[0])) return Report(kBadType);
    const ShaderRecord* record = Shader_Get(Arg_GetInt32(args, 0));
    // A missing record is reported and leaves the result at 0, the same number a shader with a
    // recorded error gets.
    if (record == nullptr) return Report(kBadShader);
    *result = ScriptValue_Real(record->error == nullptr ? 1.0 : 0.0);
}

void F_ShadersAreSupported(ScriptValue* result, CInstance*, CInstance*, int32_t argc, ScriptValue*) {
    *result = ScriptValue_Real(0.0);
    if (argc != 0) return Report("shaders_are_supported: Illegal argument count");
    *result = ScriptValue_Real(g_pGRDevice != nullptr && g_pGRDevice->Caps().shaderModel2 ? 1.0 : 0.0);
}

void F_TextureSetStage(ScriptValue* result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    *result = ScriptValue_Real(-1.0);
    if (argc != 2) return Report("texture_set_stage: Illegal argument count");
    if (!Arg_IsNumber(args[0]) || !IsTextureValue(args[1])) return Report(kBadType);
    const double stage = Arg_GetReal(args, 0);
    // A stage outside the range is ignored without a report. The test runs on the double, so -0.5
    // is refused and not truncated to stage 0.
    if (stage < 0.0 || stage > 8.0) return;
    // What is batched still needs the texture now on the stage, so it is drawn before the binding
    // changes.
    GraphicsFlush();
    bool named = false;
    GRTexture* texture = ResolveTexture(args, 1, &named);
    // A page entry whose page is not a texture changes nothing; naming no texture unbinds.
    if (named && texture == nullptr) return;
    GRTexture_Bind(static_cast<int32_t>(stage), texture);
}

// texture_get_texel_width and texture_get_texel_height: 1 / the texture object's size.
void TexelSize(ScriptValue* result, int32_t argc, ScriptValue* args, bool width) {
    *result = ScriptValue_Real(1.0);
    // Bad arguments are not reported here; the script simply gets 1.
    if (argc != 1 || !IsTextureValue(args[0])) return;
    bool named = false;
    const GRTexture* texture = ResolveTexture(args, 0, &named);
    // For a page entry this is the size of its whole page, not of the region the entry covers.
    const int32_t size = texture == nullptr ? 0 : width ? texture->width : texture->height;
    // A 256 pixel side gives 0.00390625. A missing texture counts as size 0 and keeps the result
    // of 1, which also avoids a division by zero.
    if (size > 0) *result = ScriptValue_Real(1.0 / size);
}

void F_TextureGetTexelWidth(ScriptValue* result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    TexelSize(result, argc, args, true);
}

void F_TextureGetTexelHeight(ScriptValue* result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    TexelSize(result, argc, args, false);
}

}  // namespace

void Function_Shader_Register() {
    // Each handler checks its own argument count: they are registered as taking any.
    Code_Function_Add("shader_set", F_ShaderSet, -1, false);
    Code_Function_Add("shader_reset", F_ShaderReset, -1, false);
    Code_Function_Add("shader_get_uniform", F_ShaderGetUniform, -1, false);
    Code_Function_Add("shader_get_sampler_index", F_ShaderGetSamplerIndex, -1, false);
    Code_Function_Add("shader_set_uniform_i", F_ShaderSetUniformI, -1, false);
    Code_Function_Add("shader_set_uniform_i_array", F_ShaderSetUniformIArray, -1, false);
    Code_Function_Add("shader_set_uniform_f", F_ShaderSetUniformF, -1, false);
    Code_Function_Add("shader_set_uniform_f_array", F_ShaderSetUniformFArray, -1, false);
    Code_Function_Add("shader_set_uniform_matrix", F_ShaderSetUniformMatrix, -1, false);
    Code_Function_Add("shader_set_uniform_matrix_array", F_ShaderSetUniformMatrixArray, -1, false);
    Code_Function_Add("shader_is_compiled", F_ShaderIsCompiled, -1, false);
    Code_Function_Add("shaders_are_supported", F_ShadersAreSupported, -1, false);
    Code_Function_Add("texture_set_stage", F_TextureSetStage, -1, false);
    Code_Function_Add("texture_get_texel_width", F_TextureGetTexelWidth, -1, false);
    Code_Function_Add("texture_get_texel_height", F_TextureGetTexelHeight, -1, false);
}
