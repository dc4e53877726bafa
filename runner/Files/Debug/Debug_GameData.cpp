// The game structure report of the debugger link: the loaded game walked
// section by section into one reply packet.
//
// Sections, in packet order:
//   --- code ---      every code entry of the runner's list with its body
//   --- objects ---   the object table and each object's handled events
//   --- scripts ---   the script table
//   --- names ---     built-ins, variable names and the string table
//   --- rooms ---     rooms with their own and their instances' creation codes
//   --- timelines --- timelines and their moments
//
// Body addresses are the addresses of the code bodies in the loaded game,
// sent whole as u64: the tool hands back addresses inside them as breakpoints.

#include "Files/Debug/Debug_GameData.h"

#include <cstring>

#include "Files/Buffer/IBuffer.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Main.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/VM_Debug.h"
#include "Files/Code/VM_DebugIO.h"
#include "Files/Debug/Debug_Link.h"
#include "Files/Extension/Vexa_OsQueries.h"
#include "Files/Object/Event_Class.h"
#include "Files/Object/Object_Main.h"
#include "Files/Option/DebugData.h"
#include "Files/Room/Room_Class.h"
#include "Files/Room/Room_Main.h"
#include "Files/Runner/GameData_View.h"
#include "Files/Script/Script_Class.h"
#include "Files/Script/Script_Main.h"
#include "Files/timeline/TimeLine_Class.h"
#include "Files/timeline/TimeLine_Main.h"
#include "Platform/Console.h"

namespace {

constexpr uint32_t kPacketMagic = 0xBE11C0DEu;
constexpr uint32_t kGameStructureCommand = 2;
constexpr int32_t kLengthWordAt = 4;

// Section tags: four letters read big-endian, written as little-endian numbers.
constexpr uint32_t kTagVersion = 0x5645525Fu;    // 'VER_'
constexpr uint32_t kTagCode = 0x434F4445u;       // 'CODE'
constexpr uint32_t kTagObjects = 0x4F424A5Fu;    // 'OBJ_'
constexpr uint32_t kTagScripts = 0x53435254u;    // 'SCRT'
constexpr uint32_t kTagNames = 0x46554E43u;      // 'FUNC'
constexpr uint32_t kTagRooms = 0x43434F44u;      // 'CCOD'
constexpr uint32_t kTagTimelines = 0x544D4C4Eu;  // 'TMLN'

constexpr uint32_t kStructureVersion = 4;
constexpr uint32_t kNoCode = 0xFFFFFFFFu;
// Events the report lists per object: create (0) to key release (10).
constexpr int32_t kReportedEventTypes = EVENT_KEYRELEASE + 1;
constexpr int32_t kLocalVariableIdBase = 200000;
// Debug file instance records: {u32 instance id, u32 name offset in the debug file}.
constexpr uint32_t kDebugInstanceRecordSize = 8;

// --- small writers ---

uint64_t AddressOf(const void* p) { return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(p)); }

// The compiled body of a code entry, or null (native code, no entry, nothing loaded).
const VMBuffer* BodyOf(const CCode* code) { return code != nullptr ? code->m_pBuffer : nullptr; }

void WriteBodyAddress(IBuffer* buffer, const CCode* code) {
    const VMBuffer* body = BodyOf(code);
    Debug_WriteU64(buffer, body != nullptr ? AddressOf(body->m_pBuffer) : 0);
}

uint32_t CodeIndexOf(const CCode* code) { return code != nullptr ? static_cast<uint32_t>(code->m_Index) : kNoCode; }

// --- names ---

// The string table entry's text ({u32 length, text} at a container offset), or
// null for an empty slot or one whose text does not end inside the container.
const char* StringTableText(uint32_t index) {
    const CodeChunk& c = g_CodeChunk;
    const ByteView container{c.container, static_cast<uint64_t>(c.containerSize > 0 ? c.containerSize : 0)};
    uint32_t offset = 0;
    std::memcpy(&offset, c.strings + 4 * static_cast<uint64_t>(index), sizeof offset);
    const char* text = nullptr;
    if (offset == 0 || offset > UINT32_MAX - 4 || !GameData_ReadString(container, offset + 4, &text)) return nullptr;
    return text;
}

// Slots of one variable scope: s32 (idBase + slot) and the name the runner gives it.
void WriteScopeNames(IBuffer* buffer, int32_t count, int32_t scope, int32_t idBase) {
    Debug_WriteU32(buffer, static_cast<uint32_t>(count > 0 ? count : 0));
    for (int32_t slot = 0; slot < count; ++slot) {
        Debug_WriteS32(buffer, idBase + slot);
        Debug_WriteString(buffer, Code_Variable_GetName(nullptr, scope, kVariableIdSlotBase + slot));
    }
}

// Local slots are named per code entry: each slot takes the first name a
// code entry of the list gives it, else the runner's unknown-variable text
// (one constant, so a name from the lookup is told from it by address).
void WriteLocalNames(IBuffer* buffer, int32_t count) {
    Debug_WriteU32(buffer, static_cast<uint32_t>(count > 0 ? count : 0));
    const char* const unknown = Code_Variable_GetName(nullptr, kVariableScopeLocal, kVariableIdSlotBase);
    for (int32_t slot = 0; slot < count; ++slot) {
        const char* name = unknown;
        for (const CCode* code = g_pFirstCode; code != nullptr && name == unknown; code = code->m_pNext)
            if (code->m_pName != nullptr)
                name = Code_Variable_GetName(code->m_pName, kVariableScopeLocal, kVariableIdSlotBase + slot);
        Debug_WriteS32(buffer, kLocalVariableIdBase + slot);
        Debug_WriteString(buffer, name);
    }
}

// --- rooms ---

// The instance's name from the debug file's instance records, or null.
const char* DebugInstanceName(int32_t id) {
    const DebugDataTable& table = g_DebugInstances;
    if (table.entries == nullptr || g_pDebugData == nullptr) return nullptr;
    const ByteView file{g_pDebugData, g_DebugDataSize};
    const uint64_t first = static_cast<uint64_t>(table.entries - g_pDebugData);
    if (first > file.size) return nullptr;
    // Only the records that lie inside the file.
    const uint64_t fits = (file.size - first) / kDebugInstanceRecordSize;
    const uint64_t count = table.count < fits ? table.count : fits;
    for (uint64_t i = 0; i < count; ++i) {
        const uint64_t at = first + i * kDebugInstanceRecordSize;
        if (static_cast<int32_t>(file.U32Or0(at)) != id) continue;
        const char* name = nullptr;
        return GameData_ReadString(file, file.U32Or0(at + 4), &name) ? name : nullptr;
    }
    return nullptr;
}

void WriteRoomInstances(IBuffer* buffer, const CRoom* room) {
    const int32_t at = Debug_BeginCount(buffer);
    uint32_t written = 0;
    const RoomTemplate* t = room != nullptr ? room->m_pTemplate : nullptr;
    for (int32_t i = 0; t != nullptr && t->instances.records != nullptr && i < t->instances.count; ++i) {
        const RoomInstanceRecord record = RoomInstanceRecord_Read(t->instances.records[i]);
        const CCode* code = Code_GetEntry(record.code);
        if (code == nullptr) continue;
        Debug_WriteU32(buffer, CodeIndexOf(code));
        WriteBodyAddress(buffer, code);
        Debug_WriteString(buffer, DebugInstanceName(record.id));
        Debug_WriteU32(buffer, static_cast<uint32_t>(record.id));
        ++written;
    }
    Debug_EndCount(buffer, at, written);
}

// --- timelines ---

// The code a moment runs: its event's, or the script's it was set to.
const CCode* MomentCode(TimeLineMoment moment) {
    if (TimeLineMoment_IsScript(moment)) {
        const CScript* script = Script_Get(TimeLineMoment_Script(moment));
        return script != nullptr ? script->GetCode() : nullptr;
    }
    const CEvent* event = TimeLineMoment_Event(moment);
    return event != nullptr ? event->m_pCode : nullptr;
}

}  // namespace

void Debug_WriteBytes(IBuffer* buffer, const void* bytes, uint32_t length) {
    if (bytes == nullptr) length = 0;
    Debug_WriteU32(buffer, length);
    if (length == 0) return;
    buffer->WriteBlock(bytes, 1, static_cast<int32_t>(length));
    for (uint32_t pad = (4 - length % 4) % 4; pad > 0; --pad) Debug_WriteU8(buffer, 0);
}

int32_t Debug_WriteGameStructure(IBuffer* buffer) {
    buffer->Seek(eBuffer_SeekStart, 0);
    Debug_WriteU32(buffer, kPacketMagic);
    Debug_WriteU32(buffer, 0);  // the total length, once known
    Debug_WriteU32(buffer, kGameStructureCommand);

    Debug_WriteU32(buffer, kTagVersion);
    Debug_WriteU32(buffer, kStructureVersion);
    Debug_WriteU32(buffer, static_cast<uint32_t>(Os_GetType()));

    Debug_WriteU32(buffer, kTagCode);
    Debug_WriteCode(buffer);
    Debug_WriteU32(buffer, kTagObjects);
    Debug_WriteObjectsStructure(buffer);
    Debug_WriteU32(buffer, kTagScripts);
    Debug_WriteScripts(buffer);
    Debug_WriteU32(buffer, kTagNames);
    Debug_WriteNames(buffer);
    Debug_WriteU32(buffer, kTagRooms);
    Debug_WriteRooms(buffer);
    Debug_WriteU32(buffer, kTagTimelines);
    Debug_WriteTimelines(buffer);

    const int32_t length = buffer->m_Position;
    Debug_EndCount(buffer, kLengthWordAt, static_cast<uint32_t>(length));
    return length;
}

void Debug_SendGameStructure(vxSocket* connection, IBuffer* buffer) {
    const int32_t length = Debug_WriteGameStructure(buffer);
    TraceConsole->Output("Debug_SendGameStructure: packet size %d\n", length);
    DebugLink_SendReply(connection, buffer, length);
}

// --- code ---

void Debug_WriteCode(IBuffer* buffer) {
    const int32_t at = Debug_BeginCount(buffer);
    uint32_t written = 0;
    for (const CCode* code = g_pFirstCode; code != nullptr; code = code->m_pNext) {
        Debug_WriteU32(buffer, static_cast<uint32_t>(code->m_Index));
        Debug_WriteString(buffer, code->m_pName);
        const VMBuffer* body = BodyOf(code);
        const bool hasBytes = body != nullptr && body->m_pBuffer != nullptr && body->m_Length > 0;
        Debug_WriteBytes(buffer, hasBytes ? body->m_pBuffer : nullptr,
                         hasBytes ? static_cast<uint32_t>(body->m_Length) : 0);
        ++written;
    }
    Debug_EndCount(buffer, at, written);
}

// --- objects ---

void Debug_WriteObjectsStructure(IBuffer* buffer) {
    const int32_t at = Debug_BeginCount(buffer);
    uint32_t written = 0;
    PointerHashIterator<CObject> it = ObjectHash_Begin();
    for (const CObject* object = ObjectHashIterator_Next(&it); object != nullptr;
         object = ObjectHashIterator_Next(&it)) {
        Debug_WriteU32(buffer, static_cast<uint32_t>(object->m_Index));
        Debug_WriteU32(buffer, object->m_Flags);
        Debug_WriteU32(buffer, static_cast<uint32_t>(object->m_SpriteIndex));
        Debug_WriteU32(buffer, static_cast<uint32_t>(object->m_MaskIndex));
        Debug_WriteU32(buffer, static_cast<uint32_t>(object->m_Depth));
        Debug_WriteU32(buffer, static_cast<uint32_t>(object->m_ParentIndex));
        Debug_WriteString(buffer, object->m_pName);
        for (int32_t type = 0; type < kReportedEventTypes; ++type) {
            const int32_t countAt = Debug_BeginCount(buffer);
            uint32_t handled = 0;
            for (int32_t sub = 0; sub < object->m_Events[type].count; ++sub) {
                const CEvent* event = object->OwnEvent(type, sub);
                if (event == nullptr) continue;
                const CCode* code = event->m_pCode;
                Debug_WriteU32(buffer, static_cast<uint32_t>(sub));
                Debug_WriteU32(buffer, CodeIndexOf(code));
                WriteBodyAddress(buffer, code);
                Debug_WriteString(buffer, code != nullptr ? code->m_pName : nullptr);
                ++handled;
            }
            Debug_EndCount(buffer, countAt, handled);
        }
        ++written;
    }
    Debug_EndCount(buffer, at, written);
}

// --- scripts ---

void Debug_WriteScripts(IBuffer* buffer) {
    const int32_t at = Debug_BeginCount(buffer);
    uint32_t written = 0;
    for (int32_t i = 0; i < Script_Count(); ++i) {
        const CScript* script = Script_Get(i);
        if (script == nullptr) continue;
        Debug_WriteU32(buffer, static_cast<uint32_t>(script->m_CodeIndex));
        if (script->m_CodeIndex >= 0) WriteBodyAddress(buffer, script->GetCode());
        Debug_WriteString(buffer, script->m_pName);
        ++written;
    }
    Debug_EndCount(buffer, at, written);
}

// --- names ---

void Debug_WriteNames(IBuffer* buffer) {
    const int32_t functions = g_pBuiltinFunctions != nullptr ? g_BuiltinFunctionCount : 0;
    Debug_WriteU32(buffer, static_cast<uint32_t>(functions));
    for (int32_t i = 0; i < functions; ++i) Debug_WriteString(buffer, g_pBuiltinFunctions[i].name);

    const int32_t variablesAt = Debug_BeginCount(buffer);
    uint32_t named = 0;
    for (int32_t i = 0; i < g_BuiltinVariableCount && i < kBuiltinVariableMax; ++i) {
        if (g_BuiltinVariables[i].name == nullptr) continue;
        Debug_WriteString(buffer, g_BuiltinVariables[i].name);
        ++named;
    }
    Debug_EndCount(buffer, variablesAt, named);

    if (Code_Variable_UsesScopeTables()) {
        WriteScopeNames(buffer, g_GlobalVariableCount, kVariableScopeGlobal, 0);
        WriteScopeNames(buffer, g_InstanceVariableCount, kVariableScopeInstance, kVariableIdSlotBase);
        WriteLocalNames(buffer, g_LocalVariableCount);
    } else {
        // One table names every variable: they are listed as instance variables.
        WriteScopeNames(buffer, 0, kVariableScopeGlobal, 0);
        WriteScopeNames(buffer, Code_Variable_SingleCount(), kVariableScopeInstance, kVariableIdSlotBase);
        WriteLocalNames(buffer, 0);
    }

    const uint32_t strings = g_CodeChunk.strings != nullptr ? g_CodeChunk.stringCount : 0;
    Debug_WriteU64(buffer, AddressOf(g_CodeChunk.strings));
    Debug_WriteU32(buffer, strings);
    for (uint32_t i = 0; i < strings; ++i) Debug_WriteString(buffer, StringTableText(i));
}

// --- rooms ---

void Debug_WriteRooms(IBuffer* buffer) {
    const int32_t rooms = Room_Count();
    Debug_WriteU32(buffer, static_cast<uint32_t>(rooms > 0 ? rooms : 0));
    for (int32_t i = 0; i < rooms; ++i) {
        const CRoom* room = Room_Get(i);
        Debug_WriteString(buffer, Room_GetName(i));
        const CCode* code = room != nullptr ? room->m_pCode : nullptr;
        if (code != nullptr) {
            Debug_WriteU32(buffer, CodeIndexOf(code));
            WriteBodyAddress(buffer, code);
        } else {
            Debug_WriteU32(buffer, kNoCode);
        }
        WriteRoomInstances(buffer, room);
    }
}

// --- timelines ---

void Debug_WriteTimelines(IBuffer* buffer) {
    const int32_t lines = TimeLine_Count();
    Debug_WriteU32(buffer, static_cast<uint32_t>(lines > 0 ? lines : 0));
    for (int32_t i = 0; i < lines; ++i) {
        const CTimeLine* line = TimeLine_Get(i);
        const char* name = TimeLine_NameOrNull(i);
        Debug_WriteString(buffer, line != nullptr && name != nullptr ? name : "<undefined>");
        const int32_t moments = line != nullptr ? line->GetMomentCount() : 0;
        Debug_WriteU32(buffer, static_cast<uint32_t>(moments));
        for (int32_t m = 0; m < moments; ++m) {
            const CCode* code = MomentCode(line->GetMomentEvent(m));
            Debug_WriteU32(buffer, static_cast<uint32_t>(line->GetMomentTime(m)));
            Debug_WriteU32(buffer, CodeIndexOf(code));
            WriteBodyAddress(buffer, code);
        }
    }
}
