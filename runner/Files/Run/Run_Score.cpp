/*
 * Keeps the high-score table in memory and converts it to and from its file image. Places from
 * callers go through At, which turns them into array slots, while HighScore_Add relies on the
 * scores already being in descending order. An addition sets the changed flag, which
 * HighScore_Save checks before it writes; reading, writing and freeing clear it.
 */
#include "Files/Run/Run_Score.h"

#include <cstring>
#include <string>
#include <vector>

#include "Files/IO/Linux/LoadSave.h"
#include "Platform/MemoryManager.h"

namespace {

struct HighScoreEntry {
    bool named = false;  // false: no name (not even an empty one)
    std::string name;
    int32_t score = 0;
};

HighScoreEntry s_entries[kHighScorePlaces];
bool s_changed = false;
std::string s_nobody = kHighScoreDefaultNobody;

constexpr char kMagic[4] = {'H', 'I', 'S', 'C'};
constexpr uint8_t kPadding = 0xF0;
constexpr size_t kHeaderBytes = 8;

// Place 1 is slot 0 and place 10 is slot 9; null for anything else, which callers treat as no
// entry.
HighScoreEntry* At(int32_t place) {
    return place >= 1 && place <= kHighScorePlaces ? &s_entries[place - 1] : nullptr;
}

void PutU32(std::vector<uint8_t>* out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out->push_back(static_cast<uint8_t>(v >> (8 * i)));
}

uint32_t GetU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

// 5 bytes need 3 more. The outer remainder turns the 4 that a multiple of four would give into 0.
size_t PaddingFor(size_t n) { return (4 - n % 4) % 4; }

// Reads the entries of a taken file, up to `end`; stops at the first record
// that is too long or runs past the end.
void ReadEntries(const uint8_t* data, size_t end) {
    size_t at = kHeaderBytes;
    for (HighScoreEntry& e : s_entries) {
        e.named = false;
        e.name.clear();
        if (at + 4 > end) return;
        const uint32_t n = GetU32(data + at);
        at += 4;
        if (n > static_cast<uint32_t>(kHighScoreMaxNameBytes)) return;
        // What must follow the length field: a 5-byte name takes 5 + 3 + 4 = 12 bytes. Comparing
        // with `end - at` cannot wrap, as the check above keeps `at` within `end`.
        const size_t record = n + PaddingFor(n) + 4;
        if (record > end - at) return;
        if (n > 0) {
            e.named = true;
            e.name.assign(reinterpret_cast<const char*>(data + at), n);
        }
        at += n + PaddingFor(n);
        e.score = static_cast<int32_t>(GetU32(data + at));
        at += 4;
    }
}

}  // namespace

void HighScore_Init() {
    for (int32_t place = 1; place <= kHighScorePlaces; ++place) HighScore_SetEntry(place, s_nobody.c_str(), 0);
}

void HighScore_Clear() { HighScore_Init(); }

void HighScore_SetEntry(int32_t place, const char* name, int32_t score) {
    HighScoreEntry* e = At(place);
    if (e == nullptr) return;
    // A null name becomes an empty but present name here, whereas HighScore_Add records it as no
    // name.
    e->named = true;
    e->name = name != nullptr ? name : "";
    e->score = score;
}

void HighScore_Add(const char* name, int32_t score) {
    // Equal scores keep their lead: adding 50 to 100, 50, 50, 0 stops at slot 3, the fourth place.
    // A 0 added to a table of zeros finds no slot and is dropped.
    int32_t p = 0;
    while (p < kHighScorePlaces && s_entries[p].score >= score) ++p;
    if (p == kHighScorePlaces) return;
    // Runs from the bottom up so that each entry is copied before it is overwritten.
    for (int32_t i = kHighScorePlaces - 1; i > p; --i) s_entries[i] = s_entries[i - 1];
    s_entries[p].named = name != nullptr;
    s_entries[p].name = name != nullptr ? name : "";
    s_entries[p].score = score;
    s_changed = true;
}

int32_t HighScore_GetValue(int32_t place) {
    const HighScoreEntry* e = At(place);
    return e != nullptr ? e->score : 0;
}

// The text belongs to the entry, so the pointer holds only until that entry is changed or freed.
const char* HighScore_GetName(int32_t place) {
    const HighScoreEntry* e = At(place);
    return e != nullptr && e->named ? e->name.c_str() : nullptr;
}

void HighScore_Show() {}

bool HighScore_Changed() { return s_changed; }

// Entries already in the table keep their old text; the new one shows after the next
// HighScore_Init.
void HighScore_SetNobodyText(const char* text) { s_nobody = text != nullptr ? text : ""; }

const char* HighScore_NobodyText() { return s_nobody.c_str(); }

void HighScore_ReadFile(const char* name) {
    s_changed = false;
    size_t size = 0;
    uint8_t* data = LoadSave_ReadSaveFile(name, &size);
    if (data == nullptr) return;
    if (size >= kHeaderBytes && memcmp(data, kMagic, sizeof kMagic) == 0) {
        // Bytes after the stored length are ignored.
        const uint32_t length = GetU32(data + 4);
        if (length <= size) ReadEntries(data, length);
    }
    MemoryManager_Free(data);
}

void HighScore_WriteFile(const char* name) {
    s_changed = false;
    std::vector<uint8_t> out(kMagic, kMagic + sizeof kMagic);
    // Holds the place of the total length, which is known only after the records and is then
    // written over bytes 4 to 7. Ten default entries of 16 bytes each give 168.
    PutU32(&out, 0);
    for (const HighScoreEntry& e : s_entries) {
        const size_t n = e.named ? e.name.size() : 0;
        PutU32(&out, static_cast<uint32_t>(n));
        out.insert(out.end(), e.name.begin(), e.name.begin() + static_cast<std::ptrdiff_t>(n));
        out.insert(out.end(), PaddingFor(n), kPadding);
        PutU32(&out, static_cast<uint32_t>(e.named ? e.score : 0));
    }
    const uint32_t total = static_cast<uint32_t>(out.size());
    for (int i = 0; i < 4; ++i) out[4 + static_cast<size_t>(i)] = static_cast<uint8_t>(total >> (8 * i));
    LoadSave_WriteFile(name, out.data(), out.size());  // a file that cannot be written is skipped
}

void HighScore_Load() { HighScore_ReadFile(kHighScoreFileName); }

void HighScore_Save() {
    if (s_changed) HighScore_WriteFile(kHighScoreFileName);
}

void HighScore_Free() {
    for (HighScoreEntry& e : s_entries) e = HighScoreEntry{};
    s_nobody = kHighScoreDefaultNobody;
    s_changed = false;
}
