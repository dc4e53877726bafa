#include "Files/Base/IniFile.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <ctime>

#include <sys/stat.h>

#include "Files/Code/Code_Error.h"
#include "Files/IO/BufferedFile.h"
#include "Files/IO/Linux/LoadSave.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"

IniFile* ScriptIni = nullptr;

namespace {

bool IsBlank(char c) { return c == '\t' || c == '\n' || c == '\r' || c == ' ' || c == '#' || c == ';'; }

char* CopyRange(const char* begin, size_t length) {
    char* text = static_cast<char*>(MEM_ALLOC(length + 1));
    if (length > 0) memcpy(text, begin, length);
    text[length] = '\0';
    return text;
}

// The quote a value is written with: '"' normally, '\'' when the value holds
// '"', 0 (unquoted) when it holds both and can stand as a plain value.
char QuoteFor(const char* value) {
    const bool hasDouble = strchr(value, '"') != nullptr;
    if (!hasDouble) return '"';
    if (strchr(value, '\'') == nullptr) return '\'';
    return 0;
}

// A plain value must not start with a blank or a quote, nor hold a comment mark.
bool CanStandPlain(const char* value) {
    return value[0] != '\0' && !IsBlank(value[0]) && value[0] != '"' && value[0] != '\'' &&
           strpbrk(value, "#;\r\n") == nullptr;
}

size_t SerialisedValueSize(const char* value) {
    return strlen(value) + (QuoteFor(value) != 0 ? 2 : 0);
}

void FreeKey(IniKey* key) {
    MemoryManager_Free(key->name);
    MemoryManager_Free(key->value);
    MemoryManager_Free(key);
}

void FreeSection(IniSection* section) {
    while (section->keys != nullptr) {
        IniKey* next = section->keys->next;
        FreeKey(section->keys);
        section->keys = next;
    }
    MemoryManager_Free(section->name);
    MemoryManager_Free(section);
}

}  // namespace

bool IniFile_CanStore(const char* section, const char* key, const char* value) {
    if (section == nullptr || key == nullptr) return false;
    if (strchr(section, ']') != nullptr) return false;
    const size_t keyLength = strlen(key);
    if (strchr(key, '=') != nullptr) return false;
    if (keyLength > 0 && (IsBlank(key[0]) || key[0] == '[' || IsBlank(key[keyLength - 1]))) return false;
    if (value == nullptr) return true;
    if (strpbrk(value, "\r\n") != nullptr) return false;
    // The reader drops spaces and tabs at the end of a value, even inside its
    // quotes, so such a value can never read back the same.
    const size_t valueLength = strlen(value);
    if (valueLength > 0 && (value[valueLength - 1] == ' ' || value[valueLength - 1] == '\t')) return false;
    return QuoteFor(value) != 0 || CanStandPlain(value);
}

// --- life ---------------------------------------------------------------------

IniFile::IniFile(const char* name, bool loadNow) {
    InitEmpty();
    m_pFileName = name != nullptr ? MEM_STRDUP(name) : nullptr;
    if (loadNow) {
        if (LoadText()) TraceConsole->Output("%s file contents: %s\n", m_pFileName, m_pText);
        Parse();
    }
}

void IniFile::InitEmpty() {
    m_pFileName = nullptr;
    m_TextLength = 0;
    m_pSections = nullptr;
    m_Cursor = 0;
    m_pText = nullptr;
    m_LineCounter = 0;
    m_Changed = 0;
    m_WriteFailed = 0;
    m_Unread = 0;
}

void IniFile::FreeAll() {
    while (m_pSections != nullptr) {
        IniSection* next = m_pSections->next;
        FreeSection(m_pSections);
        m_pSections = next;
    }
    MemoryManager_Free(m_pFileName);
    m_pFileName = nullptr;
    MemoryManager_Free(m_pText);
    m_pText = nullptr;
    m_TextLength = 0;
}

void IniFile::OpenFromString(const char* text) {
    MemoryManager_Free(m_pText);
    if (text == nullptr) text = "";
    m_TextLength = strlen(text);
    m_pText = CopyRange(text, m_TextLength);
    Parse();
}

bool IniFile::LoadText() {
    if (m_pFileName == nullptr) return false;
    size_t size = 0;
    const bool inSaveArea = LoadSave_SaveFileExists(m_pFileName);
    uint8_t* bytes = inSaveArea ? LoadSave_ReadSaveFile(m_pFileName, &size, kIniFileReadLimit)
                                : LoadSave_ReadBundleFile(m_pFileName, &size, kIniFileReadLimit);
    if (bytes == nullptr) {
        m_Unread = inSaveArea || LoadSave_BundleFileExists(m_pFileName) ? 1 : 0;
        return false;
    }
    MemoryManager_Free(m_pText);
    m_pText = reinterpret_cast<char*>(bytes);  // the read block is terminated: no copy
    m_TextLength = size;
    return true;
}

// --- parsing ------------------------------------------------------------------

void IniFile::SkipBlanks() {
    while (m_Cursor < m_TextLength && IsBlank(m_pText[m_Cursor])) {
        const char c = m_pText[m_Cursor];
        if (c == '#' || c == ';') {
            while (m_Cursor < m_TextLength && m_pText[m_Cursor] != '\r' && m_pText[m_Cursor] != '\n') ++m_Cursor;
            if (m_Cursor + 1 < m_TextLength && m_pText[m_Cursor] == '\r' && m_pText[m_Cursor + 1] == '\n')
                m_Cursor += 2;
            else if (m_Cursor < m_TextLength && m_pText[m_Cursor] == '\n')
                ++m_Cursor;
            ++m_LineCounter;
        } else {
            if (c == '\n') ++m_LineCounter;
            ++m_Cursor;
        }
    }
}

bool IniFile::ReadSection() {
    const char* text = m_pText;
    if (m_Cursor >= m_TextLength) return false;
    if (text[m_Cursor] != '[') {
        const void* open = memchr(text + m_Cursor, '[', m_TextLength - m_Cursor);
        if (open == nullptr) return false;
        m_Cursor = static_cast<size_t>(static_cast<const char*>(open) - text);
    }
    const size_t nameStart = m_Cursor + 1;
    const void* close = memchr(text + nameStart, ']', m_TextLength - nameStart);
    if (close == nullptr) return false;
    const size_t nameEnd = static_cast<size_t>(static_cast<const char*>(close) - text);
    auto* section = static_cast<IniSection*>(MEM_ALLOC(sizeof(IniSection)));
    section->name = CopyRange(text + nameStart, nameEnd - nameStart);
    section->keys = nullptr;
    section->next = nullptr;
    *m_pSectionEnd = section;
    m_pSectionEnd = &section->next;
    m_pKeyEnd = &section->keys;
    m_Cursor = nameEnd + 1;
    return true;
}

bool IniFile::ReadKey() {
    SkipBlanks();
    const char* text = m_pText;
    if (m_Cursor >= m_TextLength || text[m_Cursor] == '[') return false;
    const size_t nameStart = m_Cursor;
    const void* equals = memchr(text + nameStart, '=', m_TextLength - nameStart);
    if (equals == nullptr) {
        m_Cursor = m_TextLength;
        return false;
    }
    const size_t equalsAt = static_cast<size_t>(static_cast<const char*>(equals) - text);
    size_t nameEnd = equalsAt;
    while (nameEnd > nameStart && IsBlank(text[nameEnd - 1])) --nameEnd;
    const int32_t line = m_LineCounter;
    m_Cursor = equalsAt + 1;
    SkipBlanks();
    if (m_LineCounter != line) return false;  // nothing after "=" on its line

    size_t valueStart;
    size_t valueEnd;
    bool closedQuote = false;
    if (m_Cursor < m_TextLength && (text[m_Cursor] == '"' || text[m_Cursor] == '\'')) {
        const char quote = text[m_Cursor++];
        valueStart = m_Cursor;
        while (m_Cursor < m_TextLength && text[m_Cursor] != '\r' && text[m_Cursor] != '\n' && text[m_Cursor] != quote)
            ++m_Cursor;
        valueEnd = m_Cursor;
        closedQuote = m_Cursor < m_TextLength && text[m_Cursor] == quote;
    } else {
        valueStart = m_Cursor;
        while (m_Cursor < m_TextLength && strchr("\r\n#;", text[m_Cursor]) == nullptr) ++m_Cursor;
        valueEnd = m_Cursor;
    }
    while (valueEnd > valueStart && (text[valueEnd - 1] == ' ' || text[valueEnd - 1] == '\t')) --valueEnd;
    if (closedQuote)  // the rest of the line after the closing quote is ignored
        while (m_Cursor < m_TextLength && text[m_Cursor] != '\r' && text[m_Cursor] != '\n') ++m_Cursor;

    auto* key = static_cast<IniKey*>(MEM_ALLOC(sizeof(IniKey)));
    key->name = CopyRange(text + nameStart, nameEnd - nameStart);
    key->value = CopyRange(text + valueStart, valueEnd - valueStart);
    key->next = nullptr;
    *m_pKeyEnd = key;
    m_pKeyEnd = &key->next;
    return true;
}

bool IniFile::Parse() {
    if (m_pText == nullptr && !LoadText()) return false;
    m_Cursor = 0;
    m_LineCounter = 0;
    if (m_TextLength >= 3 && static_cast<uint8_t>(m_pText[0]) == 0xEF && static_cast<uint8_t>(m_pText[1]) == 0xBB &&
        static_cast<uint8_t>(m_pText[2]) == 0xBF)
        m_Cursor = 3;
    SkipBlanks();
    m_pSectionEnd = &m_pSections;
    while (*m_pSectionEnd != nullptr) m_pSectionEnd = &(*m_pSectionEnd)->next;
    if (ReadSection()) {
        while (m_Cursor < m_TextLength) {
            if (ReadKey()) continue;
            if (m_Cursor < m_TextLength && m_pText[m_Cursor] == '[' && !ReadSection()) break;
        }
    }
    MemoryManager_Free(m_pText);
    m_pText = nullptr;
    m_TextLength = 0;
    m_Cursor = 0;
    return true;
}

// --- lookups ------------------------------------------------------------------

// Of equal names the last one counts, as the file's reader sees them.
IniSection* IniFile::FindSection(const char* name) const {
    if (name == nullptr) return nullptr;
    IniSection* found = nullptr;
    for (IniSection* section = m_pSections; section != nullptr; section = section->next)
        if (strcmp(section->name, name) == 0) found = section;
    return found;
}

IniKey* IniFile::FindKey(const char* section, const char* key) const {
    const IniSection* inside = FindSection(section);
    if (inside == nullptr || key == nullptr) return nullptr;
    IniKey* found = nullptr;
    for (IniKey* entry = inside->keys; entry != nullptr; entry = entry->next)
        if (strcmp(entry->name, key) == 0) found = entry;
    return found;
}

const char* IniFile::ReadString(const char* section, const char* key, const char* defaultValue) const {
    const IniKey* found = FindKey(section, key);
    return found != nullptr ? found->value : defaultValue;
}

int32_t IniFile::ReadInt(const char* section, const char* key, int32_t defaultValue) const {
    const IniKey* found = FindKey(section, key);
    if (found == nullptr) return defaultValue;
    errno = 0;
    const long value = strtol(found->value, nullptr, 10);
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(value);
}

// --- changes ------------------------------------------------------------------

bool IniFile::WriteString(const char* section, const char* key, const char* value) {
    m_Changed = 1;
    if (section != nullptr && strcmp(section, "SYSTEM_COMMAND") == 0) {
        if (key != nullptr && strcmp(key, "INI_FILE_FLUSH") == 0 && value != nullptr && strcmp(value, "NOW") == 0)
            MemoryManager_Free(Serialise());
        return true;
    }
    if (section == nullptr || key == nullptr) return false;
    if (!IniFile_CanStore(section, key, value)) {
        TraceConsole->Output("Error! ini value not stored: [%s] %s would not read back the same\n", section, key);
        return false;
    }
    IniKey* entry = FindKey(section, key);
    if (entry == nullptr) {  // new sections and keys go after the ones there are
        IniSection* found = FindSection(section);
        if (found == nullptr) {
            found = static_cast<IniSection*>(MEM_ALLOC(sizeof(IniSection)));
            found->name = MEM_STRDUP(section);
            found->keys = nullptr;
            found->next = nullptr;
            IniSection** end = &m_pSections;
            while (*end != nullptr) end = &(*end)->next;
            *end = found;
        }
        entry = static_cast<IniKey*>(MEM_ALLOC(sizeof(IniKey)));
        entry->name = MEM_STRDUP(key);
        entry->next = nullptr;
        IniKey** end = &found->keys;
        while (*end != nullptr) end = &(*end)->next;
        *end = entry;
    }
    MemoryManager_Free(entry->value);
    entry->value = MEM_STRDUP(value != nullptr ? value : "");
    if (entry->value == nullptr) entry->value = CopyRange("", 0);
    return true;
}

bool IniFile::DeleteKey(const char* section, const char* key) {
    IniSection* found = FindSection(section);
    if (found == nullptr || key == nullptr) return false;
    for (IniKey** link = &found->keys; *link != nullptr; link = &(*link)->next) {
        if (strcmp((*link)->name, key) != 0) continue;
        IniKey* gone = *link;
        *link = gone->next;
        FreeKey(gone);
        m_Changed = 1;
        return true;
    }
    return false;
}

bool IniFile::DeleteSection(const char* section) {
    if (section == nullptr) return false;
    for (IniSection** link = &m_pSections; *link != nullptr; link = &(*link)->next) {
        if (strcmp((*link)->name, section) != 0) continue;
        IniSection* gone = *link;
        *link = gone->next;
        FreeSection(gone);
        m_Changed = 1;
        return true;
    }
    return false;
}

// --- serialising ----------------------------------------------------------------

size_t IniFile::SerialisedSize() const {
    size_t size = 0;
    for (const IniSection* section = m_pSections; section != nullptr; section = section->next) {
        size += strlen(section->name) + 4;
        for (const IniKey* key = section->keys; key != nullptr; key = key->next)
            size += strlen(key->name) + SerialisedValueSize(key->value) + 3;
    }
    return size;
}

char* IniFile::Serialise() {
    const size_t size = SerialisedSize();
    char* text = static_cast<char*>(MEM_ALLOC(size + 1));
    char* out = text;
    auto put = [&out](const char* part, size_t length) {
        memcpy(out, part, length);
        out += length;
    };
    for (const IniSection* section = m_pSections; section != nullptr; section = section->next) {
        put("[", 1);
        put(section->name, strlen(section->name));
        put("]\r\n", 3);
        for (const IniKey* key = section->keys; key != nullptr; key = key->next) {
            const char quote = QuoteFor(key->value);
            put(key->name, strlen(key->name));
            put("=", 1);
            if (quote != 0) put(&quote, 1);
            put(key->value, strlen(key->value));
            if (quote != 0) put(&quote, 1);
            put("\r\n", 2);
        }
    }
    *out = '\0';
    if (m_Changed != 0 && m_pFileName != nullptr && m_Unread != 0) {
        // What the file holds was never seen: the few keys written since would replace it all.
        m_WriteFailed = 1;
        TraceConsole->Output("Error! ini file '%s' could not be read: it is not written over\n", m_pFileName);
    } else if (m_Changed != 0 && m_pFileName != nullptr) {
        // The save area makes the folders; the whole file is replaced in one step.
        if (LoadSave_WriteFile(m_pFileName, text, size)) {
            m_Changed = 0;
            m_WriteFailed = 0;
        } else {
            m_WriteFailed = 1;
            TraceConsole->Output("Error! unable to write ini file '%s'\n", m_pFileName);
        }
    }
    return text;
}

// --- the script ini ---------------------------------------------------------------

namespace {

// The save-area file as it stood when the script ini last read or wrote it:
// while it still stands so, opening it again takes the kept ini instead of
// reading and parsing the whole file anew. File times move in coarse ticks,
// so a change made in the tick of the stamp could leave the times as they
// were: a stamp taken that close to the file's last change is not trusted,
// and the file is read again (a settled file is read once).
struct IniFileStamp {
    bool found = false;
    bool settled = false;  // the file's last change lies well before the stamp
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    timespec changed{};
};

IniFileStamp IniFile_Stamp(const char* name) {
    IniFileStamp stamp;
    char resolved[kLoadSavePathCapacity];
    struct stat info;
    if (name == nullptr || !LoadSave_ResolveSavePath(resolved, sizeof resolved, name) || stat(resolved, &info) != 0 ||
        !S_ISREG(info.st_mode))
        return stamp;
    stamp.found = true;
    stamp.device = info.st_dev;
    stamp.inode = info.st_ino;
    stamp.size = info.st_size;
    stamp.modified = info.st_mtim;
    stamp.changed = info.st_ctim;
    constexpr int64_t kTickNs = 50 * 1000 * 1000;  // well over the file times' coarse tick
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    const auto ns = [](const timespec& t) { return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec; };
    stamp.settled = std::max(ns(info.st_mtim), ns(info.st_ctim)) + kTickNs < ns(now);
    return stamp;
}

// True when `now` shows the file as `kept` saw it, and `kept` can be trusted.
bool IniFile_SameStamp(const IniFileStamp& kept, const IniFileStamp& now) {
    return kept.found && kept.settled && now.found && kept.device == now.device && kept.inode == now.inode &&
           kept.size == now.size && kept.modified.tv_sec == now.modified.tv_sec &&
           kept.modified.tv_nsec == now.modified.tv_nsec && kept.changed.tv_sec == now.changed.tv_sec &&
           kept.changed.tv_nsec == now.changed.tv_nsec;
}

// The last closed script ini, with its file's stamp; null when none is kept.
IniFile* KeptIni = nullptr;
IniFileStamp KeptStamp;
// The stamp of the open script ini's file when it was read.
IniFileStamp OpenStamp;

void ForgetKeptIni() {
    delete KeptIni;
    KeptIni = nullptr;
    KeptStamp = IniFileStamp();
}

// Serialises (writing when changed) and gives up the script ini; the text goes
// to *text when asked for, else it is dropped. A named ini whose file now
// holds exactly what it holds is kept for the next open of that name; one
// whose write failed is not (the file holds something else).
void CloseScriptIni(char** text = nullptr) {
    if (ScriptIni == nullptr) return;
    const bool wrote = ScriptIni->m_Changed != 0;
    char* serialised = ScriptIni->Serialise();
    if (text != nullptr) *text = serialised;
    else MemoryManager_Free(serialised);
    ForgetKeptIni();
    if (ScriptIni->m_pFileName != nullptr && ScriptIni->m_Changed == 0) {
        KeptStamp = wrote ? IniFile_Stamp(ScriptIni->m_pFileName) : OpenStamp;
        if (KeptStamp.found) KeptIni = ScriptIni;
    }
    if (KeptIni != ScriptIni) delete ScriptIni;
    ScriptIni = nullptr;
    OpenStamp = IniFileStamp();
}

}  // namespace

void Ini_Open(const char* name) {
    CloseScriptIni();
    // Stamped before the read: a file changed while it is read is read again next time.
    OpenStamp = IniFile_Stamp(name);
    if (KeptIni != nullptr && strcmp(KeptIni->m_pFileName, name) == 0 && IniFile_SameStamp(KeptStamp, OpenStamp)) {
        ScriptIni = KeptIni;
        KeptIni = nullptr;
        KeptStamp = IniFileStamp();
        return;
    }
    ForgetKeptIni();
    ScriptIni = new IniFile(name, false);
    ScriptIni->Parse();
}

void Ini_ForgetKept() { ForgetKeptIni(); }

void Ini_OpenFromString(const char* text) {
    CloseScriptIni();
    ScriptIni = new IniFile();
    ScriptIni->OpenFromString(text);
}

char* Ini_Close() {
    if (ScriptIni == nullptr) return MEM_STRDUP("");
    char* text = nullptr;
    CloseScriptIni(&text);
    return text;
}

double Ini_ReadReal(const char* section, const char* key, double defaultValue) {
    if (ScriptIni == nullptr) {
        Error_Report("Trying to read from undefined INI file", false);
        return defaultValue;
    }
    const IniKey* found = ScriptIni->FindKey(section, key);
    if (found == nullptr) return defaultValue;
    const char* value = found->value;
    while (*value == ' ' || (*value >= '\t' && *value <= '\r')) ++value;
    double number = 0.0;
    Text_ReadDecimal(value, strlen(value), &number);
    return number;
}

void Ini_WriteReal(const char* section, const char* key, double value) {
    if (ScriptIni == nullptr) {
        Error_Report("Trying to read from undefined INI file", false);
        return;
    }
    char text[512];
    snprintf(text, sizeof text, "%f", value);
    ScriptIni->WriteString(section, key, text);
}
