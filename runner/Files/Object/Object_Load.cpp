// CObject::LoadFromRecord: one OBJT record.
//
// Record: name, sprite word, visible, solid, depth, persistent, parent, mask
// (+0 .. +28); from version 6 the physics fields (+32 .. +64, then friction,
// awake and kinematic from version 9) and the shape points; then the event
// block: u32 type count, that many offsets of event-type lists, each
// {u32 count, count offsets of entries}, an entry {i32 sub-number, event body}.

#include <cstring>

#include "Files/Object/Event_Class.h"
#include "Files/Object/Object_Class.h"
#include "Files/Object/Object_Main.h"
#include "Files/Code/Code_Main.h"
#include "Files/Runner/GameData_Budget.h"
#include "Files/Runner/GameData_View.h"
#include "Platform/MemoryManager.h"

namespace {

constexpr uint32_t kRecordBaseSize = 32;
// Sub-numbers above this are refused: they would only size an event array from bad data.
constexpr int32_t kMaxEventSubtype = 0xFFFF;

float ReadFloat(const ByteView& c, uint64_t at) {
    uint32_t bits = 0;
    c.ReadU32(at, &bits);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

bool ReadWord(const ByteView& c, uint64_t at) {
    uint32_t v = 0;
    c.ReadU32(at, &v);
    return v != 0;
}

// Grows an event list to hold slot `subtype` (new slots empty). False when
// the container's budget does not stretch that far.
bool GrowList(ObjectEventList* list, int32_t subtype) {
    if (subtype < list->count) return true;
    const int32_t count = subtype + 1;
    if (!GameData_Charge(static_cast<uint64_t>(count - list->count), sizeof(CEvent*))) return false;
    MemoryManager_ReallocHolder(&list->events, sizeof(CEvent*) * static_cast<size_t>(count), __FILE__, __LINE__);
    for (int32_t i = list->count; i < count; ++i) list->events[i] = nullptr;
    list->count = count;
    return true;
}

bool LoadEventList(const ByteView& c, uint32_t listOffset, ObjectEventList* list) {
    if (listOffset == 0) return true;
    uint32_t count = 0;
    if (!c.ReadU32(listOffset, &count) || !c.Contains(static_cast<uint64_t>(listOffset) + 4, 4ull * count))
        return false;
    for (uint32_t k = 0; k < count; ++k) {
        uint32_t entry = 0;
        int32_t subtype = 0;
        c.ReadU32(static_cast<uint64_t>(listOffset) + 4 + 4ull * k, &entry);
        if (entry == 0 || !c.ReadI32(entry, &subtype)) return false;
        if (subtype < 0 || subtype > kMaxEventSubtype) return false;
        if (!GrowList(list, subtype)) return false;
        // A second entry with the same sub-number loads into the same event.
        if (list->events[subtype] == nullptr) {
            if (!GameData_Charge(1, sizeof(CEvent) + sizeof(CCode))) return false;
            list->events[subtype] = new CEvent;
        }
        if (!list->events[subtype]->LoadFromRecord(c, entry + 4)) return false;
    }
    return true;
}

}  // namespace

bool CObject::LoadFromRecord(const ByteView& c, uint32_t offset, int32_t version) {
    Clear();
    if (offset == 0 || !c.Contains(offset, kRecordBaseSize)) return false;
    const uint64_t r = offset;

    uint32_t nameOffset = 0;
    const char* name = nullptr;
    c.ReadU32(r, &nameOffset);
    if (!GameData_ReadString(c, nameOffset, &name)) return false;
    if (name != nullptr && !GameData_Charge(1, std::strlen(name) + 1)) return false;

    // Bit 31 of a sprite word is a marker when bits 28..30 are clear; -1 stays -1.
    uint32_t sprite = 0;
    c.ReadU32(r + 4, &sprite);
    if ((sprite & 0x70000000u) == 0) {
        g_ObjectSpriteMarker |= sprite & 0x80000000u;
        sprite &= 0x7FFFFFFFu;
    }
    m_SpriteIndex = static_cast<int32_t>(sprite);

    m_Flags = (ReadWord(c, r + 12) ? kObjectFlagSolid : 0u) | (ReadWord(c, r + 8) ? kObjectFlagVisible : 0u) |
              (ReadWord(c, r + 20) ? kObjectFlagPersistent : 0u);
    c.ReadI32(r + 16, &m_Depth);
    c.ReadI32(r + 24, &m_ParentIndex);
    c.ReadI32(r + 28, &m_MaskIndex);

    m_UsesPhysics = false;
    SetShapePoints(nullptr, 0);
    uint64_t eventBlock = r + kRecordBaseSize;
    if (version >= 6) {
        const uint64_t fixed = version >= 9 ? 80 : 68;
        if (!c.Contains(r, fixed)) return false;
        m_UsesPhysics = ReadWord(c, r + 32);
        m_Sensor = ReadWord(c, r + 36);
        c.ReadI32(r + 40, &m_PhysicsShape);
        m_Density = ReadFloat(c, r + 44);
        m_Restitution = ReadFloat(c, r + 48);
        c.ReadI32(r + 52, &m_CollisionGroup);
        m_LinearDamping = ReadFloat(c, r + 56);
        m_AngularDamping = ReadFloat(c, r + 60);
        int32_t points = 0;
        c.ReadI32(r + 64, &points);
        if (version >= 9) {
            m_Friction = ReadFloat(c, r + 68);
            m_Awake = ReadWord(c, r + 72);
            m_Kinematic = ReadWord(c, r + 76);
        } else {
            m_Friction = 0.2f;
            m_Awake = true;
            m_Kinematic = false;
        }
        if (points < 0 || !c.Contains(r + fixed, 8ull * static_cast<uint32_t>(points))) return false;
        if (!GameData_Charge(static_cast<uint64_t>(points), sizeof(CObjectShapePoint))) return false;
        SetShapePoints(nullptr, points);
        for (int32_t i = 0; i < points; ++i) {
            m_pShapePoints[i].x = ReadFloat(c, r + fixed + 8ull * static_cast<uint32_t>(i));
            m_pShapePoints[i].y = ReadFloat(c, r + fixed + 8ull * static_cast<uint32_t>(i) + 4);
        }
        eventBlock = r + fixed + 8ull * static_cast<uint32_t>(points);
    }

    uint32_t typeCount = 0;
    if (!c.ReadU32(eventBlock, &typeCount) || !c.Contains(eventBlock + 4, 4ull * typeCount)) return false;
    const uint32_t lists = typeCount < static_cast<uint32_t>(kObjectEventTypeCount) ? typeCount : kObjectEventTypeCount;
    for (uint32_t j = 0; j < lists; ++j) {
        uint32_t listOffset = 0;
        c.ReadU32(eventBlock + 4 + 4ull * j, &listOffset);
        if (!LoadEventList(c, listOffset, &m_Events[j])) return false;
    }

    SetName(name);
    return true;
}
