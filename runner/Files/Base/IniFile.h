#pragma once
// Ini files: sections of keys with text values.
//
// Sections and keys keep the order in which they were read; a write of a new
// section or key puts it after the others, so a file read and written again
// keeps its order. Of equal names, lookups find the last. Serialising writes
// every value quoted, CR LF line ends, nothing else.
// Names and values are byte strings (UTF-8 passes through).

#include <cstddef>
#include <cstdint>

// The largest ini file read: far past any settings a game keeps, and small
// enough that its keys fit in memory (a key costs some fifty times its line).
constexpr uint64_t kIniFileReadLimit = uint64_t{16} << 20;

struct IniKey {
    IniKey* next;
    char* name;   // private copy
    char* value;  // private copy, never null
};

struct IniSection {
    IniSection* next;
    IniKey* keys;
    char* name;  // private copy
};

class IniFile {
public:
    // Copies the name; with loadNow reads the text at once (save area first,
    // then the bundle), logs it, and parses.
    IniFile(const char* name, bool loadNow);
    IniFile() { InitEmpty(); }
    ~IniFile() { FreeAll(); }
    IniFile(const IniFile&) = delete;
    IniFile& operator=(const IniFile&) = delete;

    void InitEmpty();
    // Copies the text up to its terminator and parses it.
    void OpenFromString(const char* text);
    // False when there is no text to parse (none loaded and the file found nowhere).
    bool Parse();

    IniSection* FindSection(const char* name) const;
    IniKey* FindKey(const char* section, const char* key) const;
    const char* ReadString(const char* section, const char* key, const char* defaultValue) const;
    int32_t ReadInt(const char* section, const char* key, int32_t defaultValue) const;

    // Stores a copy of value (null: empty). Section "SYSTEM_COMMAND" stores
    // nothing; its key "INI_FILE_FLUSH" with value "NOW" writes the file now.
    // False for a missing name and for a name or value that would not read
    // back the same (see IniFile_CanStore).
    bool WriteString(const char* section, const char* key, const char* value);
    bool DeleteKey(const char* section, const char* key);
    bool DeleteSection(const char* section);

    size_t SerialisedSize() const;
    // New memory-manager text of the whole file (the caller frees it). When
    // changed and named, also writes it to the save area; a failed write is
    // logged and leaves the file marked changed, and so is the write of an
    // ini whose file could not be read.
    char* Serialise();
    void FreeAll();

    char* m_pFileName = nullptr;
    size_t m_TextLength = 0;
    IniSection* m_pSections = nullptr;
    size_t m_Cursor = 0;
    char* m_pText = nullptr;
    int32_t m_LineCounter = 0;
    uint8_t m_Changed = 0;
    // The last write of the file failed (kept until a write succeeds).
    uint8_t m_WriteFailed = 0;
    // The file is there but could not be read (too large): it is never written over.
    uint8_t m_Unread = 0;

private:
    // Where the parser puts the next section, and the next key of its section.
    IniSection** m_pSectionEnd = &m_pSections;
    IniKey** m_pKeyEnd = nullptr;

    bool LoadText();
    void SkipBlanks();
    bool ReadSection();
    bool ReadKey();
};

// True when section, key and value can be written so that they read back the
// same: no "]" in the section; no "=" in the key, which must not begin with
// "[" or a blank or end with a blank; no CR or LF in the value, no space or
// tab at its end (reading drops them, quoted or not), and not both quote
// characters unless the value can stand unquoted. Leading blanks are kept by
// the quotes.
bool IniFile_CanStore(const char* section, const char* key, const char* value);

// --- the script ini ---------------------------------------------------------------

// The ini file that the ini_* built-ins work on, or null.
extern IniFile* ScriptIni;

// Serialises (writing when changed) and frees the open script ini, then opens
// name (parsed from the save area, else the bundle; a missing file is empty).
// The last closed ini of a save-area file is kept in memory: while the file
// stands as that ini read or wrote it (same file, size and times), opening it
// again takes the kept ini and reads nothing.
void Ini_Open(const char* name);
// Drops the kept ini (the game ends, or starts again).
void Ini_ForgetKept();
// The same with a nameless ini parsed from text (null counts as empty); never written.
void Ini_OpenFromString(const char* text);
// Serialises, frees and forgets the script ini; returns the text (a new
// memory-manager block, "" without an open ini).
char* Ini_Close();
// The key's leading decimal number, or the default when the key is missing.
// Without an open ini: the error "Trying to read from undefined INI file" and the default.
double Ini_ReadReal(const char* section, const char* key, double defaultValue);
// Writes the value formatted "%f".
void Ini_WriteReal(const char* section, const char* key, double value);
