/*
 * Loads an event's code entry from the container and runs it. LoadFromRecord must succeed before
 * IsLoaded reports true; Execute then passes m_pCode to Code_Execute, even when it is null.
 */
#include "Files/Object/Event_Class.h"

#include "Files/Code/Code_Main.h"
#include "Files/Runner/GameData_View.h"
#include "Files/Variable/Variable_RunState.h"

namespace {

constexpr uint32_t kActionCodeIndexAt = 32;

}  // namespace

CEvent::~CEvent() {
    delete m_pCode;
    m_pCode = nullptr;
}

bool CEvent::LoadFromRecord(const ByteView& container, uint32_t offset) {
    uint32_t actionCount = 0;
    // Offset 0 stands for no event record.
    if (offset == 0 || !container.ReadU32(offset, &actionCount)) return false;
    bool haveCode = false;
    int32_t codeIndex = -1;
    if (actionCount > 0) {
        uint32_t action = 0;
        if (!container.ReadU32(static_cast<uint64_t>(offset) + 4, &action) || action == 0 ||
            !container.ReadI32(static_cast<uint64_t>(action) + kActionCodeIndexAt, &codeIndex))
            return false;
        haveCode = true;
    }
    // The old code is deleted only after every read has succeeded, so a failed load changes
    // nothing.
    delete m_pCode;
    m_pCode = haveCode ? new CCode(codeIndex, 0) : nullptr;
    m_pName = "";
    return true;
}

bool CEvent::Execute(CInstance* self, CInstance* other) {
    // Saved and put back, so an event started from inside an action leaves that action's flag
    // intact.
    const uint8_t relative = g_RunState.actionRelative;
    g_RunState.actionRelative = 0;
    ScriptValue scratch = ScriptValue_Undefined();
    const bool ran = Code_Execute(self, other, m_pCode, &scratch, self != nullptr ? 1 : 0);
    if (scratch.Kind() != VALUE_UNDEFINED) ScriptValue_Free(&scratch);  // an event mostly leaves nothing
    g_RunState.actionRelative = relative;
    return ran;
}
