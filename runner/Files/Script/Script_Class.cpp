/*
 * Binds one script record to what runs it: an index into compiled code or bytecode, or a private
 * copy of its source text. Load empties the object and stores the index or the text; Prepare then
 * turns the index into m_pNative or a new m_pCode, and sets the code error text when it cannot.
 * GetText stands apart from that path and hands out the source text whichever way it is kept. The
 * name is borrowed from the container, so the container must outlive the script.
 */
#include "Files/Script/Script_Class.h"

#include <cstdio>
#include <cstring>

#include "Files/Code/Code_Main.h"
#include "Files/Code/Code_Services.h"
#include "Files/Support/Support_Stream.h"
#include "Platform/MemoryManager.h"

CScript::~CScript() { Clear(); }

// Frees what the script owns. m_pNative and m_pName are just dropped: they point into the code
// table and the container.
void CScript::Clear() {
    delete m_pText;
    m_pText = nullptr;
    delete m_pCode;
    m_pCode = nullptr;
    MemoryManager_Free(m_pSource);
    m_pSource = nullptr;
    m_pNative = nullptr;
    m_CodeIndex = -1;
    m_pName = nullptr;
}

bool CScript::Load(const ScriptRecord& record) {
    Clear();
    m_pName = record.name;
    if (g_CodeMode == CodeMode::Native || Code_HasCodeChunk())
        m_CodeIndex = static_cast<int32_t>(record.codeIndex);
    else
        m_pSource = MEM_STRDUP(record.sourceText);
    return true;
}

bool CScript::Prepare() {
    char text[256];
    if (g_CodeMode == CodeMode::Native) {
        m_pNative = GameLink_GetCodeEntry(m_CodeIndex);
        // The script's own entry whose function is not written yet (a null
        // entry of a game still being written) is prepared as no code: a call
        // runs nothing.
        if (m_pNative != nullptr && m_pNative->function == nullptr && m_pName != nullptr &&
            std::strncmp(m_pNative->name, "pfl_Script_", 11) == 0 && std::strcmp(m_pNative->name + 11, m_pName) == 0)
            return true;
        if (m_pNative == nullptr || m_pNative->function == nullptr) {
            // A bad index from the container must not select a function.
            m_pNative = nullptr;
            std::snprintf(text, sizeof text, "code index %d does not name a compiled script (the game has %d)",
                          m_CodeIndex, GameLink_CodeEntryCount());
            Code_SetErrorText(text);
            return false;
        }
        return true;
    }
    if (!Code_HasCodeChunk()) {
        Code_SetErrorText("the game has no compiled code");
        return false;
    }
    delete m_pCode;
    m_pCode = new CCode(m_CodeIndex, 0);
    return true;
}

char* CScript::GetText() const {
    if (m_pSource != nullptr) return MEM_STRDUP(m_pSource);
    if (m_pText == nullptr || m_pText->GetData() == nullptr || m_pText->GetSize() <= 0) return MEM_STRDUP("");

    uint8_t table[256];
    uint8_t inverse[256];
    // The table leads from plain to stored bytes, so decoding needs the inverse: were table[65]
    // 200, inverse[200] would be 65.
    CStream_BuildSubstitution(kScriptTextSeed, table);
    CStream_InvertSubstitution(table, inverse);
    const int32_t size = m_pText->GetSize();
    char* text = static_cast<char*>(MEM_ALLOC(static_cast<size_t>(size) + 1));
    const uint8_t* data = m_pText->GetData();
    for (int32_t i = 0; i < size; ++i) text[i] = static_cast<char>(inverse[data[i]]);
    text[size] = '\0';
    return text;
}
