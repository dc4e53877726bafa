/*
 * Lets scripts describe vertex layouts element by element and turns the result into device vertex
 * declarations. One format at a time is under construction: begin creates it, the add calls append
 * elements, and end moves it into the table, builds its declaration and returns its id. Until then
 * it is held only by s_building, so freeing the table does not touch it and VertexFormat_Reset has
 * to. Deleted formats leave an empty slot that a later format can take over. The rest gives other
 * code lookup by id and byte swapping of whole vertices.
 */
#include "Files/Graphics_API/VertexFormat.h"

#include <utility>

#include "Files/Code/Code_Arguments.h"
#include "Files/Code/Code_Error.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Value.h"
#include "Platform/MemoryManager.h"

namespace {

// Owns the finished formats. Null slots are left by deletion so that the ids of the others stay
// valid.
VertexFormat** s_table = nullptr;
// Counts slots, emptied ones included, not live formats.
int32_t s_formatCount = 0;
VertexFormat* s_building = nullptr;  // the format under construction
uint32_t s_nextBit = 0;              // 1 after begin, doubled per element, 0 after 32

// Declaration type and usage of a format type and usage.
uint8_t DeclType(int32_t type) {
    // The default branch covers the four-byte type as well as a type outside the known range.
    switch (type) {
        case kVertexFloat1: return GRDECLTYPE_FLOAT1;
        case kVertexFloat2: return GRDECLTYPE_FLOAT2;
        case kVertexFloat3: return GRDECLTYPE_FLOAT3;
        case kVertexFloat4: return GRDECLTYPE_FLOAT4;
        case kVertexColour: return GRDECLTYPE_D3DCOLOR;
        default: return GRDECLTYPE_UBYTE4;
    }
}

uint8_t DeclUsage(int32_t usage) {
    static constexpr uint8_t kUsages[15] = {
        GRDECLUSAGE_POSITION,   GRDECLUSAGE_POSITION,   GRDECLUSAGE_COLOR,    GRDECLUSAGE_NORMAL,
        GRDECLUSAGE_TEXCOORD,   GRDECLUSAGE_BLENDWEIGHT, GRDECLUSAGE_BLENDWEIGHT, GRDECLUSAGE_TANGENT,
        GRDECLUSAGE_TANGENT,    GRDECLUSAGE_BINORMAL,   GRDECLUSAGE_TESSFACTOR, GRDECLUSAGE_POSITIONT,
        GRDECLUSAGE_FOG,        GRDECLUSAGE_DEPTH,      GRDECLUSAGE_SAMPLE,
    };
    // Usages are numbered from 1, so entry 0 is only filler, and a number outside 1 to 14 is
    // treated as a position.
    return usage >= 1 && usage <= 14 ? kUsages[usage] : static_cast<uint8_t>(GRDECLUSAGE_POSITION);
}

VertexFormat* NewFormat() { return static_cast<VertexFormat*>(MEM_ALLOC(sizeof(VertexFormat))); }

// --- built-ins ---

void Report(const char* text) { Error_Report(text, false); }

// The add calls share their checks; `name` prefixes the messages.
void AddElement(ScriptValue* result, int32_t argc, const char* countError, const char* notStarted,
                const char* tooMany, int32_t type, int32_t usage) {
    *result = ScriptValue_Real(-1.0);
    // The checks come before any change, so a refused call uses up no element bit. The result
    // stays -1 even when the element is added.
    if (argc != 0) return Report(countError);
    if (s_building == nullptr) return Report(notStarted);
    if (s_nextBit == 0) return Report(tooMany);
    VertexFormat_AddElement(s_building, type, usage, s_nextBit);
    // The bit runs from 1 to 0x80000000, which is 32 elements. The next shift drops it out of the
    // 32-bit word, and the resulting 0 makes the 33rd call report too many elements.
    s_nextBit <<= 1;
}

// The name has to be a string literal, because the messages are joined to it at compile time.
#define VERTEX_FORMAT_ADD(function, name, type, usage)                                                          \
    void function(ScriptValue* result, CInstance*, CInstance*, int32_t argc, ScriptValue*) {                    \
        AddElement(result, argc, name "(): Illegal argument count", name "(): haven't started a new format.", \
                   name "(): Too many elements", type, usage);                                                 \
    }

VERTEX_FORMAT_ADD(F_VertexFormatAddPosition, "vertex_format_add_position", kVertexFloat2, kUsagePosition)
VERTEX_FORMAT_ADD(F_VertexFormatAddPosition3D, "vertex_format_add_position_3d", kVertexFloat3, kUsagePosition)
VERTEX_FORMAT_ADD(F_VertexFormatAddNormal, "vertex_format_add_normal", kVertexFloat3, kUsageNormal)
VERTEX_FORMAT_ADD(F_VertexFormatAddColour, "vertex_format_add_colour", kVertexColour, kUsageColour)
VERTEX_FORMAT_ADD(F_VertexFormatAddTextcoord, "vertex_format_add_textcoord", kVertexFloat2, kUsageTextureCoord)
#undef VERTEX_FORMAT_ADD

void F_VertexFormatAddCustom(ScriptValue* result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    *result = ScriptValue_Real(-1.0);
    if (argc != 2) return Report("vertex_format_add_custom(): Illegal argument count");
    if (!Arg_IsNumber(args[0]) || !Arg_IsNumber(args[1])) Report("vertex_format_add_custom(): incorrect formats.");
    const int32_t type = Arg_GetInt32(args, 0);
    const int32_t usage = Arg_GetInt32(args, 1);
    if (s_building == nullptr) return Report("vertex_format_add_custom(): haven't started a new format.");
    if (s_nextBit == 0) return Report("vertex_format_add_custom(): Too many elements");
    // Both ranges are tested before adding, because the size and declaration lookups would
    // otherwise quietly fall back to a default.
    if (type < kVertexFloat1 || type > kVertexUByte4) return Report("vertex_format_add_custom(): illegal types");
    if (usage < 1 || usage > 14) return Report("vertex_format_add_custom(): illegal usage");
    VertexFormat_AddElement(s_building, type, usage, s_nextBit);
    s_nextBit <<= 1;
}

void F_VertexFormatBegin(ScriptValue* result, CInstance*, CInstance*, int32_t argc, ScriptValue*) {
    *result = ScriptValue_Real(-1.0);
    if (argc != 0) return Report("vertex_format_begin(): Illegal argument count");
    // There is a single construction slot, so a second begin is refused and the unfinished format
    // is kept.
    if (s_building != nullptr)
        return Report("vertex_format_begin(): Can't start a new format, still creating another one.");
    s_building = NewFormat();
    s_nextBit = 1;
}

void F_VertexFormatEnd(ScriptValue* result, CInstance*, CInstance*, int32_t argc, ScriptValue*) {
    *result = ScriptValue_Real(-1.0);
    if (argc != 0) return Report("vertex_format_end(): Illegal argument count");
    if (s_building == nullptr)
        return Report("vertex_format_end(): Can't end format, you haven't started one yet.");
    // The table owns the format from here, which is why s_building is cleared below without
    // freeing anything.
    VertexFormat* format = VertexFormat_Register(s_building);
    VertexFormat_BuildDeclaration(format);
    *result = ScriptValue_Real(format->id);
    s_building = nullptr;
    // Stays 0 until the next begin sets it to 1.
    s_nextBit = 0;
}

void F_VertexFormatDelete(ScriptValue* result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    *result = ScriptValue_Real(-1.0);
    // Unlike the begin, add and end calls, wrong arguments here raise a fatal report. An id that
    // matches nothing is ignored, and the result is -1 either way.
    if (argc != 1) return Error_Report("vertex_format_delete(): Illegal argument count", true);
    if (!Arg_IsNumber(args[0])) return Error_Report("vertex_format_delete(): Illegal argument type", true);
    const int32_t id = Arg_GetInt32(args, 0);
    for (int32_t i = 0; i < s_formatCount; ++i) {
        VertexFormat* format = s_table[i];
        if (format == nullptr || format->id != id) continue;
        // The declaration is released first, because its handle is stored in the format that the
        // next call frees.
        VertexFormat_Release(format);
        VertexFormat_Destroy(format);
        return;
    }
}

}  // namespace

int32_t VertexFormat_TypeSize(int32_t type) {
    static constexpr int32_t kSizes[7] = {0, 4, 8, 12, 16, 4, 4};
    // An unknown type has size 0 and so adds nothing to offsets or stride.
    return type >= 1 && type <= 6 ? kSizes[type] : 0;
}

int32_t VertexFormat_AddElement(VertexFormat* format, int32_t type, int32_t usage, uint32_t bit) {
    int32_t offset = 0;
    // The offset is the sum of the earlier sizes, without padding. A 3D position, a colour and a
    // texture coordinate land at 0, 12 and 16, and the stride becomes 24.
    for (int32_t i = 0; i < format->elementCount; ++i) offset += VertexFormat_TypeSize(format->elements[i].type);
    format->elements = static_cast<VertexFormatElement*>(
        MEM_REALLOC(format->elements, sizeof(VertexFormatElement) * static_cast<size_t>(format->elementCount + 1)));
    format->elements[format->elementCount++] = VertexFormatElement{offset, type, usage, bit};
    // Each element has its own bit, so the mask records the elements that are present.
    format->usageMask |= bit;
    format->stride = offset + VertexFormat_TypeSize(type);
    return format->stride;
}

VertexFormat* VertexFormat_Register(VertexFormat* format) {
    int32_t index = 0;
    while (index < s_formatCount && s_table[index] != nullptr) ++index;
    // Grows the table only when no empty slot was found; otherwise the first one is reused, and
    // the new format gets the id of the one deleted there.
    if (index == s_formatCount) {
        s_table = static_cast<VertexFormat**>(
            MEM_REALLOC(s_table, sizeof(VertexFormat*) * static_cast<size_t>(s_formatCount + 1)));
        ++s_formatCount;
    }
    s_table[index] = format;
    // The marker bit keeps format ids apart from small plain numbers; VertexFormat_Get strips it
    // to recover the slot.
    format->id = kVertexFormatIdBit | index;
    return format;
}

// The output needs room for one entry more than the format has, for the end marker, and the
// returned count includes it.
int32_t VertexFormat_DeclarationElements(const VertexFormat* format, GRVertexElement* out) {
    for (int32_t i = 0; i < format->elementCount; ++i) {
        const VertexFormatElement& e = format->elements[i];
        const uint8_t usage = DeclUsage(e.usage);
        uint8_t index = 0;
        // Numbers repeated usages by counting earlier elements with the same one: two texture
        // coordinates get index 0 and 1.
        for (int32_t j = 0; j < i; ++j) index += format->elements[j].usage == e.usage ? 1 : 0;
        out[i] = GRVertexElement{0, static_cast<uint16_t>(e.offset), DeclType(e.type), 0, usage, index};
    }
    out[format->elementCount] = kGRDeclEnd;
    return format->elementCount + 1;
}

void VertexFormat_BuildDeclaration(VertexFormat* format) {
    // Zero means no declaration, and it stays that way without a device; the format is still
    // usable for its layout.
    format->declaration = 0;
    if (g_pGRDevice == nullptr) return;
    GRVertexElement elements[kVertexFormatMaxElements + 1];
    VertexFormat_DeclarationElements(format, elements);
    format->declaration = g_pGRDevice->CreateVertexDeclaration(elements);
}

VertexFormat* VertexFormat_Get(int32_t id) {
    // Rejects negative ids and numbers without the marker bit, which would otherwise be taken for
    // slots.
    if (id < kVertexFormatIdBit) return nullptr;
    const int32_t index = id & ~kVertexFormatIdBit;
    // A deleted format gives null as well, since its slot was emptied.
    return index < s_formatCount ? s_table[index] : nullptr;
}

void VertexFormat_Release(VertexFormat* format) {
    if (format->declaration != 0 && g_pGRDevice != nullptr) g_pGRDevice->ReleaseVertexDeclaration(format->declaration);
    // Cleared so that releasing twice does nothing the second time.
    format->declaration = 0;
}

// Empties the slot without shrinking the table. It does not release the device declaration, so
// VertexFormat_Release has to come first.
void VertexFormat_Destroy(VertexFormat* format) {
    for (int32_t i = 0; i < s_formatCount; ++i)
        if (s_table[i] == format) s_table[i] = nullptr;
    MemoryManager_Free(format->elements);
    MemoryManager_Free(format);
}

// Ids handed out before this call no longer hold: numbering starts again at slot 0.
void VertexFormat_FreeAll() {
    for (int32_t i = 0; i < s_formatCount; ++i) {
        if (s_table[i] == nullptr) continue;
        VertexFormat_Release(s_table[i]);
        VertexFormat_Destroy(s_table[i]);
    }
    MemoryManager_Free(s_table);
    s_table = nullptr;
    s_formatCount = 0;
}

void VertexFormat_Reset() {
    VertexFormat_FreeAll();
    if (s_building != nullptr) {
        // The unfinished format has no slot and no declaration yet, so only its memory is freed.
        MemoryManager_Free(s_building->elements);
        MemoryManager_Free(s_building);
    }
    s_building = nullptr;
    s_nextBit = 0;
}

int32_t VertexFormat_Count() { return s_formatCount; }

void VertexFormat_ByteSwapVertices(const VertexFormat* format, uint8_t* buffer, int32_t count, int32_t offset,
                                   int32_t bufferSize, bool wrap) {
    // Besides the null tests, this keeps the division by the stride and the remainder by the
    // buffer size below from having a zero divisor.
    if (format == nullptr || buffer == nullptr || format->stride <= 0 || bufferSize <= 0 || offset < 0) return;
    if (!wrap) {
        // Only whole vertices count: 100 bytes from offset 8 with stride 24 leave room for 92 / 24
        // = 3.
        const int32_t fits = offset >= bufferSize ? 0 : (bufferSize - offset) / format->stride;
        if (count > fits) count = fits;
    }
    // Treats the buffer as a ring: in 96 bytes, position 98 is byte 2. Without wrap the clamp
    // above keeps positions inside, so the remainder changes nothing.
    const auto at = [&](int64_t position) -> uint8_t& { return buffer[position % bufferSize]; };
    for (int32_t v = 0; v < count; ++v) {
        // Computed in 64 bits so that a large vertex index times the stride does not overflow.
        const int64_t base = static_cast<int64_t>(offset) + static_cast<int64_t>(v) * format->stride;
        for (int32_t e = 0; e < format->elementCount; ++e) {
            const VertexFormatElement& element = format->elements[e];
            if (element.type == kVertexUByte4) continue;  // single bytes: nothing to swap
            // For float types the type number doubles as the component count, so type 3 swaps
            // three words.
            const int32_t components = element.type == kVertexColour ? 1 : element.type;  // a colour is one 32-bit word
            for (int32_t c = 0; c < components; ++c) {
                const int64_t p = base + element.offset + c * 4;
                // Reverses one word: 11 22 33 44 becomes 44 33 22 11. Each byte is located
                // separately, so a word that straddles the end of the ring is still swapped
                // correctly.
                std::swap(at(p), at(p + 3));
                std::swap(at(p + 1), at(p + 2));
            }
        }
    }
}

// The number after each handler is the argument count that the handler also checks itself; the two
// must be changed together.
void Function_VertexFormat_Register() {
    Code_Function_Add("vertex_format_begin", F_VertexFormatBegin, 0, false);
    Code_Function_Add("vertex_format_delete", F_VertexFormatDelete, 1, false);
    Code_Function_Add("vertex_format_end", F_VertexFormatEnd, 0, false);
    Code_Function_Add("vertex_format_add_position", F_VertexFormatAddPosition, 0, false);
    Code_Function_Add("vertex_format_add_position_3d", F_VertexFormatAddPosition3D, 0, false);
    Code_Function_Add("vertex_format_add_colour", F_VertexFormatAddColour, 0, false);
    Code_Function_Add("vertex_format_add_normal", F_VertexFormatAddNormal, 0, false);
    Code_Function_Add("vertex_format_add_textcoord", F_VertexFormatAddTextcoord, 0, false);
    Code_Function_Add("vertex_format_add_custom", F_VertexFormatAddCustom, 2, false);
}
