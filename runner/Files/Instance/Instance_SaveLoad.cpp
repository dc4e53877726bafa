// The instance record of saved games.
//
// A fixed run of typed fields (s32, u32 and f32, little-endian), then the
// named members, then, for instances with value slots, the slot count and the
// slot values. Save files come from outside: a record is read whole into
// staging first and only then put into the instance, so a short or damaged
// record leaves the instance as it was; every stored count is held to what
// the remaining bytes can describe.

#include <algorithm>
#include <cstdint>

#include "Files/Buffer/IBuffer.h"
#include "Files/Code/Code_Array.h"
#include "Files/Code/Code_Numbers.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/Code_VariableList.h"
#include "Files/Instance/Instance_Class.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"

namespace {

// One field of the fixed part: its data type and how it maps onto the instance.
struct RecordField {
    int32_t type;
    double (*get)(const CInstance* inst);
    void (*set)(CInstance* inst, double value);
};

template <float CInstance::*F>
constexpr RecordField Real() {
    return {eBuffer_F32, [](const CInstance* i) { return static_cast<double>(i->*F); },
            [](CInstance* i, double v) { i->*F = Number_ToSingle(v); }};
}

template <int32_t CInstance::*F>
constexpr RecordField Int() {
    return {eBuffer_S32, [](const CInstance* i) { return static_cast<double>(i->*F); },
            [](CInstance* i, double v) { i->*F = Number_TruncateToInt32(v); }};
}

template <bool CInstance::*F>
constexpr RecordField Flag() {
    return {eBuffer_S32, [](const CInstance* i) { return i->*F ? 1.0 : 0.0; },
            [](CInstance* i, double v) { i->*F = v != 0.0; }};
}

template <int32_t A>
constexpr RecordField Alarm() {
    return {eBuffer_S32, [](const CInstance* i) { return static_cast<double>(i->alarm[A]); },
            [](CInstance* i, double v) { i->alarm[A] = Number_TruncateToInt32(v); }};
}

// image_blend travels as u32: its bit pattern, through a 64-bit integer on the way in.
constexpr RecordField Blend() {
    return {eBuffer_U32, [](const CInstance* i) { return static_cast<double>(static_cast<uint32_t>(i->image_blend)); },
            [](CInstance* i, double v) {
                i->image_blend = static_cast<int32_t>(static_cast<uint32_t>(Number_TruncateToInt64(v)));
            }};
}

// id, deactivated and object_index lead the record; loading treats them apart.
constexpr int32_t kLeadFields = 3;

// Fields 4 onward, in record order. Note the box order: left, right, top, bottom.
const RecordField kBodyFields[] = {
    Int<&CInstance::sprite_index>(),
    Real<&CInstance::image_index>(),
    Real<&CInstance::image_speed>(),
    Real<&CInstance::image_xscale>(),
    Real<&CInstance::image_yscale>(),
    Real<&CInstance::image_angle>(),
    Real<&CInstance::image_alpha>(),
    Blend(),
    Int<&CInstance::mask_index>(),
    Real<&CInstance::depth>(),
    Flag<&CInstance::m_Precise>(),
    Real<&CInstance::x>(),
    Real<&CInstance::y>(),
    Real<&CInstance::xstart>(),
    Real<&CInstance::ystart>(),
    Real<&CInstance::xprevious>(),
    Real<&CInstance::yprevious>(),
    Real<&CInstance::direction>(),
    Real<&CInstance::speed>(),
    Real<&CInstance::friction>(),
    Real<&CInstance::gravity_direction>(),
    Real<&CInstance::gravity>(),
    Real<&CInstance::hspeed>(),
    Real<&CInstance::vspeed>(),
    Int<&CInstance::bbox_left>(),
    Int<&CInstance::bbox_right>(),
    Int<&CInstance::bbox_top>(),
    Int<&CInstance::bbox_bottom>(),
    Flag<&CInstance::visible>(),
    Flag<&CInstance::solid>(),
    Flag<&CInstance::persistent>(),
    Alarm<0>(),
    Alarm<1>(),
    Alarm<2>(),
    Alarm<3>(),
    Alarm<4>(),
    Alarm<5>(),
    Alarm<6>(),
    Alarm<7>(),
    Alarm<8>(),
    Alarm<9>(),
    Alarm<10>(),
    Alarm<11>(),
    Flag<&CInstance::m_Marked>(),
    Int<&CInstance::path_index>(),
    Real<&CInstance::path_position>(),
    Real<&CInstance::path_positionprevious>(),
    Real<&CInstance::path_speed>(),
    Real<&CInstance::path_scale>(),
    Real<&CInstance::path_orientation>(),
    Int<&CInstance::path_endaction>(),
    Real<&CInstance::m_PathStartX>(),
    Real<&CInstance::m_PathStartY>(),
    Int<&CInstance::timeline_index>(),
    Real<&CInstance::m_TimelinePrevious>(),
    Real<&CInstance::timeline_position>(),
    Real<&CInstance::timeline_speed>(),
    Flag<&CInstance::timeline_running>(),
    Flag<&CInstance::timeline_loop>(),
    Flag<&CInstance::m_OutsideRoom>(),
};
constexpr int32_t kBodyFieldCount = static_cast<int32_t>(sizeof kBodyFields / sizeof kBodyFields[0]);
static_assert(kLeadFields + kBodyFieldCount == 63, "the fixed part of the record has 63 fields");

// Every saved value starts with its 4-byte kind word.
constexpr int32_t kMinSavedValueBytes = 4;

bool WriteNumber(IBuffer* buffer, int32_t type, double number) {
    ScriptValue v = ScriptValue_Real(number);
    return buffer->Write(type, &v) == 0;
}

bool ReadNumber(IBuffer* buffer, int32_t type, double* number) {
    ScriptValue v = ScriptValue_Undefined();
    bool ok = buffer->Read(type, &v) == 0 && v.Kind() == VALUE_REAL;
    if (ok) *number = v.real;
    ScriptValue_SetUndefined(&v);
    return ok;
}

// What a record holds beyond the fixed fields, until it is put into the instance.
struct StagedRecord {
    double lead[kLeadFields] = {};
    double body[kBodyFieldCount] = {};
    CVariableList members;
    ScriptValue* values = nullptr;  // count values, each owning what it holds
    int32_t count = 0;

    StagedRecord() = default;
    StagedRecord(const StagedRecord&) = delete;
    StagedRecord& operator=(const StagedRecord&) = delete;
    ~StagedRecord() {
        for (int32_t i = 0; i < count; ++i) ScriptValue_Free(&values[i]);
        MemoryManager_Free(values);
    }
};

// Reads the slot count and values. The count is held to what the bytes left can hold.
bool ReadSlotValues(IBuffer* buffer, StagedRecord* staged) {
    double stored = 0.0;
    if (!ReadNumber(buffer, eBuffer_S32, &stored)) return false;
    const int32_t n = Number_TruncateToInt32(stored);
    if (n < 0 || n > buffer->ReadableBytes() / kMinSavedValueBytes) return false;
    if (n != g_InstanceVariableCount)
        TraceConsole->Output("%s\n", "WARNING! game_load variable mismatch - unpredictable results!");
    if (n == 0) return true;
    staged->values = static_cast<ScriptValue*>(MEM_ALLOC(static_cast<size_t>(n) * sizeof(ScriptValue)));
    for (int32_t i = 0; i < n; ++i) {
        staged->values[i] = ScriptValue_Undefined();
        staged->count = i + 1;
        if (!ScriptValue_Deserialise(&staged->values[i], buffer)) return false;
    }
    return true;
}

bool ReadRecord(IBuffer* buffer, const CInstance* inst, StagedRecord* staged) {
    for (double& v : staged->lead)
        if (!ReadNumber(buffer, eBuffer_S32, &v)) return false;
    for (int32_t i = 0; i < kBodyFieldCount; ++i)
        if (!ReadNumber(buffer, kBodyFields[i].type, &staged->body[i])) return false;
    if (!staged->members.Deserialise(buffer)) return false;
    if (inst->m_pSlots != nullptr && !ReadSlotValues(buffer, staged)) return false;
    return true;
}

// The loaded variables replace the instance's; its other members (object-runtime
// properties it was built with) stay.
void TakeMembers(CVariableList* target, CVariableList* loaded) {
    CVariableList kept;
    for (VariableListEntry* head : target->m_Buckets)
        for (VariableListEntry* e = head; e != nullptr; e = e->next)
            if (e->key.Kind() != VALUE_INT32) kept.Link(VariableListEntry_Clone(e));
    target->Clear();
    std::swap(target->m_Buckets, loaded->m_Buckets);
    std::swap(target->m_pLast, loaded->m_pLast);
    std::swap(target->m_Count, loaded->m_Count);
    for (VariableListEntry* head : kept.m_Buckets)
        for (VariableListEntry* e = head; e != nullptr; e = e->next) target->Link(VariableListEntry_Clone(e));
}

}  // namespace

bool CInstance::SaveState(IBuffer* buffer) {
    Instance_UpdateBoundingBox(this);
    bool ok = WriteNumber(buffer, eBuffer_S32, id);
    ok &= WriteNumber(buffer, eBuffer_S32, m_Deactivated ? 1.0 : 0.0);
    ok &= WriteNumber(buffer, eBuffer_S32, object_index);
    for (const RecordField& field : kBodyFields) ok &= WriteNumber(buffer, field.type, field.get(this));
    ok &= m_pMembers->Serialise(buffer);
    if (m_pSlots != nullptr) {
        // The game's count, so that a reader can tell a save from another build.
        const int32_t n = g_InstanceVariableCount;
        ok &= WriteNumber(buffer, eBuffer_S32, n);
        const ScriptValue missing = ScriptValue_Undefined();
        for (int32_t i = 0; i < n; ++i) ok &= ScriptValue_Serialise(i < m_SlotCount ? &m_pSlots[i] : &missing, buffer);
    }
    return ok;
}

bool CInstance::LoadState(IBuffer* buffer, bool registerInstance) {
    const int32_t start = buffer->m_Position;
    StagedRecord staged;
    if (!ReadRecord(buffer, this, &staged)) {
        OutputConsole->Output("game_load: damaged or incomplete instance record at offset %d (stopped at %d)\n", start,
                              buffer->m_Position);
        return false;
    }

    id = Number_TruncateToInt32(staged.lead[0]);
    m_Deactivated = staged.lead[1] != 0.0;
    SetObject(Number_TruncateToInt32(staged.lead[2]), registerInstance && !m_Deactivated);
    // Stored as it was: no sprite binding, no new skeleton state.
    for (int32_t i = 0; i < kBodyFieldCount; ++i) kBodyFields[i].set(this, staged.body[i]);
    m_BBoxDirty = true;  // recomputed from the loaded fields at first use
    if (m_Marked) g_InstanceDestroyedWaiting = true;

    TakeMembers(m_pMembers, &staged.members);

    // Slot i takes value i; values beyond the instance's slots are dropped.
    const int32_t n = std::min(staged.count, m_SlotCount);
    for (int32_t i = 0; i < n; ++i) {
        ScriptValue_Free(&m_pSlots[i]);
        ScriptValue_MoveInto(&m_pSlots[i], &staged.values[i]);
    }
    return true;
}
