#pragma once
// CScript: one of the game's named scripts.
//
// A script reaches its code by the code index of its SCPT record: in native
// mode the compiled function in the link record's code table, in bytecode
// mode a code entry of the CODE chunk. An old container without a CODE chunk
// keeps the script's source text instead. Main thread only.

#include <cstdint>

#include "Files/Code/Code_LinkRecord.h"

class CCode;
class CStream;

// The script text stream holds the text with every byte replaced through the
// stream substitution table of this seed.
constexpr uint32_t kScriptTextSeed = 0x53435054u;

// One SCPT record, as the chunk reader resolved it.
struct ScriptRecord {
    const char* name;        // in the container; null for name offset 0
    uint32_t codeIndex;      // the record's second word (with a CODE chunk or in native mode)
    const char* sourceText;  // old containers: the text at the second word's offset, or null
};

class CScript {
public:
    CScript() = default;
    virtual ~CScript();
    CScript(const CScript&) = delete;
    CScript& operator=(const CScript&) = delete;

    bool Load(const ScriptRecord& record);
    // Native mode: finds the compiled function; bytecode: makes the code entry.
    // False (with the code error text set) when the script cannot run.
    bool Prepare();
    CCode* GetCode() const { return m_pCode; }
    // A new memory-manager text the caller frees: the source text, the decoded
    // text stream, or "".
    char* GetText() const;

    CStream* m_pText = nullptr;                 // encoded source text, or null
    CCode* m_pCode = nullptr;                   // bytecode mode, after Prepare
    const CodeTableEntry* m_pNative = nullptr;  // native mode, after Prepare
    int32_t m_CodeIndex = -1;                   // with a CODE chunk or in native mode
    char* m_pSource = nullptr;                  // old container: memory-manager copy of the source
    const char* m_pName = nullptr;              // in the container

private:
    void Clear();
};
