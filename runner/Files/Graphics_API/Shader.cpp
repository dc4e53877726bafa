/*
 * Keeps the table of shader records and moves a selected shader to the device in two steps. A load
 * checks the whole chunk first, then frees the old table, adds a record per entry and compiles it
 * through ShaderM. Selecting only changes the pending record; Shader_Apply makes it current, and
 * uniforms can be uploaded only after that, because ShaderM's setters work on Shader_Current.
 * Records point at texts inside the game container, so the container must outlive them. Freeing
 * the table also drops the selection, since both selection pointers refer to its records.
 */
#include "Files/Graphics_API/Shader.h"

#include <cstring>

#include "Files/Code/Code_Constant.h"
#include "Files/Graphics_API/GR_Batch.h"
#include "Files/Graphics_API/Graphics_Flush.h"
#include "Files/Graphics_API/Graphics_Transform.h"
#include "Files/Graphics_API/ShaderM.h"
#include "Files/Runner/GameData_Budget.h"
#include "Files/Runner/GameData_Chunks.h"
#include "Files/Runner/GameData_Services.h"
#include "Files/Runner/GameData_View.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"

// Starts with white ambient light, each light disabled and lighting off.
ShaderLightState g_ShaderLights = {0xFFFFFFFFu, {}, {}, {}, {}, false};

namespace {

// A record's id is its index here. The table holds pointers, so growing it leaves the records
// where they are.
ShaderRecord** s_records = nullptr;
int32_t s_count = 0;
ShaderRecord* s_pending = nullptr;
ShaderRecord* s_current = nullptr;
// True while the pending shader differs from the one on the device.
bool s_dirty = false;

constexpr uint64_t kEntryFixedSize = 44;  // name, type, eight sources, attribute count
constexpr uint64_t kBlobPairsSize = 32;
constexpr uint64_t kExtraPairsSize = 16;

uint32_t U32(const ByteView& view, uint64_t offset) { return view.U32Or0(offset); }

// One SHDR entry read in place: its texts point into the container.
struct EntryView {
    const char* name = nullptr;
    uint32_t typeWord = 0;
    const char* sources[kShaderSources] = {};
    uint32_t attributeCount = 0;
    uint64_t attributesAt = 0;  // container offset of the attribute offsets
    ShaderBlob blobs[kShaderBlobPairs] = {};
    const uint8_t* extra[2] = {};
};

// False when the entry, one of its texts or one of its blobs lies outside the container.
bool ReadEntry(const ByteView& container, uint32_t at, EntryView* out) {
    // The fixed part must fit before the attribute count at +40 is read, because that count
    // decides how far the next check reaches.
    if (!GameData_RecordFits(container, at, kEntryFixedSize)) return false;
    if (!GameData_ReadString(container, U32(container, at), &out->name)) return false;
    out->typeWord = U32(container, at + 4ull);
    for (int32_t i = 0; i < kShaderSources; ++i)
        if (!GameData_ReadString(container, U32(container, at + 8ull + 4ull * i), &out->sources[i])) return false;
    out->attributeCount = U32(container, at + 40ull);
    out->attributesAt = at + kEntryFixedSize;
    // The sum is 64-bit so that a huge attribute count cannot wrap round to a small end and pass
    // the check. With two attributes the list ends at +52.
    uint64_t end = out->attributesAt + 4ull * out->attributeCount;
    if (!GameData_RecordFits(container, at, end - at)) return false;
    // The attribute texts are only checked here; Shader_LoadChunk reads them again once it has an
    // array to hold them.
    for (uint32_t i = 0; i < out->attributeCount; ++i) {
        const char* attribute = nullptr;
        if (!GameData_ReadString(container, U32(container, out->attributesAt + 4ull * i), &attribute)) return false;
    }
    if ((out->typeWord & kShaderExtendedBit) == 0) return true;
    if (!GameData_RecordFits(container, at, end + 4 - at)) return false;
    // With two attributes the version word is at +52, the blob pairs at +56 and the extra pairs at
    // +88. Version 1 stops after the blobs, and version 0 has neither.
    const uint32_t version = U32(container, end);
    end += 4;
    if (version >= 1) {
        if (!GameData_RecordFits(container, at, end + kBlobPairsSize - at)) return false;
        for (int32_t i = 0; i < kShaderBlobPairs; ++i) {
            // A zero offset means the blob is absent, and its size is then stored as 0 whatever
            // the size word says.
            const uint32_t offset = U32(container, end + 8ull * i), size = U32(container, end + 8ull * i + 4);
            if (offset != 0 && !GameData_RecordFits(container, offset, size)) return false;
            out->blobs[i] = ShaderBlob{offset != 0 ? container.data + offset : nullptr, offset != 0 ? size : 0};
        }
        end += kBlobPairsSize;
    }
    if (version >= 2) {
        if (!GameData_RecordFits(container, at, end + kExtraPairsSize - at)) return false;
        for (int32_t i = 0; i < 2; ++i) {
            // Pairs are 8 bytes apart, but only the offset word of each is read, so no length is
            // kept.
            const uint32_t offset = U32(container, end + 8ull * i);
            if (offset != 0 && !GameData_RecordFits(container, offset, 1)) return false;
            out->extra[i] = offset != 0 ? container.data + offset : nullptr;
        }
    }
    return true;
}

// Frees only what the record owns. The name, sources, blobs and attribute texts belong to the
// container.
void FreeRecord(ShaderRecord* record) {
    ShaderM_Release(record->compiled);
    MemoryManager_Free(record->error);
    MemoryManager_Free(const_cast<char**>(record->attributeNames));
    MemoryManager_Free(record);
}

// While a shader is current it gets every change of the engine's matrices.
void UploadMatrices(const GRMatrix* matrices) {
    // A shader without the matrices uniform has handle -1, which the setter rejects, so no test is
    // needed here.
    if (s_current != nullptr) ShaderM_SetUniformMatrix(s_current->matricesHandle, kMatrixCount, &matrices[0].m[0][0]);
}

}  // namespace

bool Shader_LoadChunk(uint8_t* body, uint32_t length, uint8_t*) {
    const ByteView container = GameData_Container();
    const ByteView chunk{body, length};
    uint32_t count = 0;
    if (!GameData_CheckOffsetTable(container, chunk, kEntryFixedSize, &count)) {
        TraceConsole->Output("Bad game data: SHDR has an entry outside the game data\n");
        return false;
    }
    if (!GameData_Charge(count, sizeof(ShaderRecord))) return false;
    // This pass changes nothing, so a bad entry returns while the old table and selection are
    // still whole.
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t offset = U32(chunk, 4 + uint64_t{i} * 4);
        EntryView entry;
        if (offset != 0 && !ReadEntry(container, offset, &entry)) {
            TraceConsole->Output("Bad game data: SHDR entry %u reaches past the end of the game data\n", i);
            return false;
        }
    }
    Shader_FreeAll();
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t offset = U32(chunk, 4 + uint64_t{i} * 4);
        // Offsets A, 0, B therefore give shader ids 0 and 1.
        if (offset == 0) continue;  // no record: the next shader takes this id
        EntryView entry;
        ReadEntry(container, offset, &entry);
        const char* attributes[1] = {};
        // Temporary array: Shader_Add copies the pointers into one the record owns, so this one is
        // freed right after.
        const char** names = entry.attributeCount > 0
                                 ? static_cast<const char**>(MEM_ALLOC(sizeof(char*) * entry.attributeCount))
                                 : attributes;
        for (uint32_t a = 0; a < entry.attributeCount; ++a)
            GameData_ReadString(container, U32(container, entry.attributesAt + 4ull * a), &names[a]);
        ShaderRecord* record = Shader_Add(entry.name, static_cast<int32_t>(entry.typeWord & ~kShaderExtendedBit),
                                          entry.sources, entry.blobs, entry.extra,
                                          static_cast<int32_t>(entry.attributeCount), names);
        if (names != attributes) MemoryManager_Free(names);
        // A failed compile does not refuse the load; the record stays, so later ids do not shift.
        // The error is still null here when a source was missing or empty, and needs a text of its
        // own.
        if (!ShaderM_Compile(record) && record->error == nullptr) {
            TraceConsole->Output("Invalid shader (is it marked as incompatible type for this target?) \"%s\":\n",
                                 record->name != nullptr ? record->name : "");
            record->error = MEM_STRDUP("Invalid shader");
        }
    }
    return true;
}

ShaderRecord* Shader_Add(const char* name, int32_t type, const char* const* sources, const ShaderBlob* blobs,
                         const uint8_t* const* extra, int32_t attributeCount, const char* const* attributeNames) {
    auto* record = static_cast<ShaderRecord*>(MEM_ALLOC(sizeof(ShaderRecord)));
    std::memset(record, 0, sizeof *record);
    record->id = s_count;
    record->name = name;
    record->type = type;
    for (int32_t i = 0; i < kShaderSources; ++i) record->sources[i] = sources != nullptr ? sources[i] : nullptr;
    for (int32_t i = 0; i < kShaderBlobPairs; ++i) record->blobs[i] = blobs != nullptr ? blobs[i] : ShaderBlob{};
    for (int32_t i = 0; i < 2; ++i) record->extra[i] = extra != nullptr ? extra[i] : nullptr;
    record->attributeCount = attributeCount > 0 ? attributeCount : 0;
    if (record->attributeCount > 0) {
        record->attributeNames =
            static_cast<const char**>(MEM_ALLOC(sizeof(char*) * static_cast<size_t>(record->attributeCount)));
        for (int32_t i = 0; i < record->attributeCount; ++i) record->attributeNames[i] = attributeNames[i];
    }
    record->baseTextureSampler = -1;
    // Zero from the memset would be a valid handle, uniform 0 of shader 0, so "none" has to be set
    // as -1.
    record->matricesHandle = record->lightsDirectionHandle = record->lightsPosRangeHandle = -1;
    record->lightsColourHandle = record->ambientColourHandle = record->lightingEnabledHandle = -1;
    s_records = static_cast<ShaderRecord**>(MEM_REALLOC(s_records, sizeof(ShaderRecord*) * static_cast<size_t>(s_count + 1)));
    s_records[s_count++] = record;
    return record;
}

ShaderRecord* Shader_Get(int32_t id) { return id >= 0 && id < s_count ? s_records[id] : nullptr; }

bool Shader_Exists(int32_t id) { return Shader_Get(id) != nullptr; }

int32_t Shader_Count() { return s_count; }

// With duplicate names the lowest id wins.
int32_t Shader_FindByName(const char* name) {
    if (name == nullptr) return -1;
    for (int32_t i = 0; i < s_count; ++i)
        if (s_records[i]->name != nullptr && std::strcmp(s_records[i]->name, name) == 0) return i;
    return -1;
}

void Shader_FreeAll() {
    // A shader being freed must not stay on the device.
    if (s_current != nullptr && g_pGRDevice != nullptr) {
        // Batched drawing still needs the old program, so it is flushed before the program is
        // unbound and released.
        GraphicsFlush();
        g_pGRDevice->SetProgram(0);
    }
    for (int32_t i = 0; i < s_count; ++i) FreeRecord(s_records[i]);
    MemoryManager_Free(s_records);
    s_records = nullptr;
    s_count = 0;
    s_pending = s_current = nullptr;
    s_dirty = false;
    g_BatchTextureStage = 0;
}

void Shader_Select(ShaderRecord* record) {
    if (record == s_pending) return;
    s_pending = record;
    // Choosing B and then going back to the current A clears the flag again, so no device work
    // remains.
    s_dirty = s_pending != s_current;
}

void Shader_Apply() {
    GraphicsFlush();  // what was batched draws with the shader it was batched for
    s_dirty = false;
    // Must come before the uploads below: a handle resolves only against the current shader.
    s_current = s_pending;
    // For a shader with an error this binds nothing, and the uploads below do nothing because it
    // has no compiled program.
    ShaderM_Set(s_current);
    if (s_current == nullptr) {
        g_BatchTextureStage = 0;
        return;
    }
    ShaderRecord* r = s_current;
    GRMatrix matrices[kMatrixCount];
    // The matrices may have changed while another shader was current, and the hook sent those
    // changes elsewhere, so the full set is sent again.
    GR_Transform_DeviceMatrices(matrices);
    ShaderM_SetUniformMatrix(r->matricesHandle, kMatrixCount, &matrices[0].m[0][0]);
    g_BatchTextureStage = r->baseTextureSampler;
    const ShaderLightState& l = g_ShaderLights;
    float colours[kShaderLights][4];
    for (int32_t i = 0; i < kShaderLights; ++i)
        for (int32_t c = 0; c < 4; ++c) colours[i][c] = l.colour[i][c] * l.enable[i];
    float ambient[4];
    // Unpacks from the lowest byte up: 0xFF000080 gives 128/255, about 0.502, then 0, 0 and 1.
    for (int32_t c = 0; c < 4; ++c) ambient[c] = static_cast<float>((l.ambient >> (8 * c)) & 0xFFu) / 255.0f;
    ShaderM_SetUniformFArray(r->ambientColourHandle, 4, ambient);
    ShaderM_SetUniformFArray(r->lightsDirectionHandle, 4 * kShaderLights, &l.direction[0][0]);
    ShaderM_SetUniformFArray(r->lightsColourHandle, 4 * kShaderLights, &colours[0][0]);
    ShaderM_SetUniformFArray(r->lightsPosRangeHandle, 4 * kShaderLights, &l.posRange[0][0]);
    const int32_t lighting = l.lighting ? 1 : 0;
    ShaderM_SetUniformB(r->lightingEnabledHandle, 1, &lighting);
}

ShaderRecord* Shader_Pending() { return s_pending; }
ShaderRecord* Shader_Current() { return s_current; }
bool Shader_Dirty() { return s_dirty; }

void Shader_Install() {
    GameData_SetChunkReader(GameData_Tag("SHDR"), Shader_LoadChunk);
    Code_Constant_SetAssetFind(CONSTANT_ASSET_SHADER, Shader_FindByName);
    g_GameDataServices.resets[GAMEDATA_RESET_SHADERS] = Shader_FreeAll;
    // From here on matrix changes reach the current shader without a new Shader_Apply.
    GR_Transform_SetShaderHook(UploadMatrices);
}
