#include "Files/Runner/GameData_Chunks.h"

#include "Files/Option/Option.h"
#include "Files/Runner/GameHeader.h"
#include "Files/Runner/TexturePage.h"
#include "Platform/Console.h"

namespace {

// How a keeper checks a body before keeping it.
enum class Framing {
    RecordList,  // u32 count, then count u32 offsets into the container
    Raw,         // nothing more than its place in the container (VARI, FUNC, DAFL)
};

enum class Owner {
    Loader,  // the loader reads it itself
    Reader,  // an installable reader (keeper until installed)
    Skip,    // passed over in the full pass
};

struct ChunkKind {
    uint32_t tag;
    Owner owner;
    Framing framing;
    bool audioChoice;       // SOND, AGRP, AUDO: the new-audio option picks the reader
    bool legacyReads;       // with audioChoice: whether the legacy layer reads it at all
    ChunkReader reader;     // Default kind
    ChunkReader newAudio;   // NewAudio kind
    uint8_t* keptBody;
    uint32_t keptLength;
    bool kept;
};

ChunkKind s_kinds[] = {
    {GameData_Tag("GEN8"), Owner::Loader, Framing::Raw, false, false, nullptr, nullptr, nullptr, 0, false},
    {GameData_Tag("GEN7"), Owner::Loader, Framing::Raw, false, false, nullptr, nullptr, nullptr, 0, false},
    {GameData_Tag("GENL"), Owner::Loader, Framing::Raw, false, false, nullptr, nullptr, nullptr, 0, false},
    {GameData_Tag("OPTN"), Owner::Loader, Framing::Raw, false, false, nullptr, nullptr, nullptr, 0, false},
    {GameData_Tag("EXTN"), Owner::Reader, Framing::RecordList, false, false, nullptr, nullptr, nullptr, 0, false},
    {GameData_Tag("SOND"), Owner::Reader, Framing::RecordList, true, true, nullptr, nullptr, nullptr, 0, false},
    {GameData_Tag("AGRP"), Owner::Reader, Framing::RecordList, true, false, nullptr, nullptr, nullptr, 0, false},
    {GameData_Tag("SPRT"), Owner::Reader, Framing::RecordList, false, false, nullptr, nullptr, nullptr, 0, false},
    {GameData_Tag("BGND"), Owner::Reader, Framing::RecordList, false, false, nullptr, nullptr, nullptr, 0, false},
    {GameData_Tag("PATH"), Owner::Reader, Framing::RecordList, false, false, nullptr, nullptr, nullptr, 0, false},
    {GameData_Tag("SCPT"), Owner::Reader, Framing::RecordList, false, false, nullptr, nullptr, nullptr, 0, false},
    {GameData_Tag("SHDR"), Owner::Reader, Framing::RecordList, false, false, nullptr, nullptr, nullptr, 0, false},
    {GameData_Tag("FONT"), Owner::Reader, Framing::RecordList, false, false, nullptr, nullptr, nullptr, 0, false},
    {GameData_Tag("TMLN"), Owner::Reader, Framing::RecordList, false, false, nullptr, nullptr, nullptr, 0, false},
    {GameData_Tag("OBJT"), Owner::Reader, Framing::RecordList, false, false, nullptr, nullptr, nullptr, 0, false},
    {GameData_Tag("ROOM"), Owner::Reader, Framing::RecordList, false, false, nullptr, nullptr, nullptr, 0, false},
    {GameData_Tag("DAFL"), Owner::Reader, Framing::Raw, false, false, nullptr, nullptr, nullptr, 0, false},
    {GameData_Tag("TPAG"), Owner::Loader, Framing::RecordList, false, false, nullptr, nullptr, nullptr, 0, false},
    {GameData_Tag("CODE"), Owner::Reader, Framing::RecordList, false, false, nullptr, nullptr, nullptr, 0, false},
    {GameData_Tag("VARI"), Owner::Reader, Framing::Raw, false, false, nullptr, nullptr, nullptr, 0, false},
    {GameData_Tag("FUNC"), Owner::Reader, Framing::Raw, false, false, nullptr, nullptr, nullptr, 0, false},
    {GameData_Tag("STRG"), Owner::Reader, Framing::RecordList, false, false, nullptr, nullptr, nullptr, 0, false},
    {GameData_Tag("TXTR"), Owner::Loader, Framing::RecordList, false, false, nullptr, nullptr, nullptr, 0, false},
    {GameData_Tag("AUDO"), Owner::Reader, Framing::RecordList, true, true, nullptr, nullptr, nullptr, 0, false},
    {GameData_Tag("HELP"), Owner::Skip, Framing::Raw, false, false, nullptr, nullptr, nullptr, 0, false},
    {GameData_Tag("STAT"), Owner::Skip, Framing::Raw, false, false, nullptr, nullptr, nullptr, 0, false},
};

ChunkReader s_firstPassVari = nullptr;

constexpr size_t kKindCount = sizeof s_kinds / sizeof s_kinds[0];

// Orders the readers rely on: when both chunks hold something, `first` comes
// ahead of `then`. "GEN8" stands for any header tag.
struct ChunkOrder {
    const char* first;
    const char* then;
};
constexpr ChunkOrder kChunkOrders[] = {
    {"GEN8", "OPTN"},  // the options reader tests the header's version
    {"OPTN", "SOND"},  // the new-audio option chooses these three readers
    {"OPTN", "AGRP"},
    {"OPTN", "AUDO"},
    {"TPAG", "TXTR"},  // the pages are handed the entries TPAG holds
    {"GEN8", "VARI"},  // the header's version tells the variables' record layout
    {"SCPT", "FUNC"},  // the functions' names are looked up among the scripts
    {"EXTN", "FUNC"},  // and the extension functions
};

ChunkKind* FindKind(uint32_t tag) {
    for (ChunkKind& kind : s_kinds)
        if (kind.tag == tag) return &kind;
    return nullptr;
}

// The stand-in reader: checks the framing, keeps the body.
bool Keep(ChunkKind& kind, const ChunkInfo& chunk) {
    if (kind.framing == Framing::RecordList &&
        !GameData_CheckOffsetTable(GameData_Container(), chunk.body, 1, nullptr)) {
        TraceConsole->Output("Bad game data: chunk %s has a record table outside its bounds\n",
                             GameData_TagText(chunk.tag).text);
        return false;
    }
    kind.keptBody = chunk.body.data;
    kind.keptLength = static_cast<uint32_t>(chunk.body.size);
    kind.kept = true;
    return true;
}

bool RunReader(ChunkKind& kind, ChunkReader reader, const ChunkInfo& chunk) {
    if (reader == nullptr) return Keep(kind, chunk);
    return reader(chunk.body.data, static_cast<uint32_t>(chunk.body.size), GameData_Container().data);
}

}  // namespace

bool GameData_SetChunkReader(uint32_t tag, ChunkReader reader, ChunkReaderKind kind) {
    ChunkKind* entry = FindKind(tag);
    if (entry == nullptr || entry->owner != Owner::Reader) return false;
    // The full pass only keeps these two; their readers belong to the first pass.
    if (tag == GameData_Tag("VARI") || tag == GameData_Tag("STRG")) return false;
    if (kind == ChunkReaderKind::NewAudio) {
        if (!entry->audioChoice) return false;
        entry->newAudio = reader;
    } else {
        if (entry->audioChoice && !entry->legacyReads) return false;
        entry->reader = reader;
    }
    return true;
}

void GameData_SetFirstPassVariReader(ChunkReader reader) { s_firstPassVari = reader; }

bool GameData_GetKeptChunk(uint32_t tag, uint8_t** outBody, uint32_t* outLength) {
    const ChunkKind* kind = FindKind(tag);
    if (kind == nullptr || !kind->kept) return false;
    if (outBody != nullptr) *outBody = kind->keptBody;
    if (outLength != nullptr) *outLength = kind->keptLength;
    return true;
}

void GameData_ForgetKeptChunks() {
    for (ChunkKind& kind : s_kinds) {
        kind.kept = false;
        kind.keptBody = nullptr;
        kind.keptLength = 0;
    }
}

void GameData_ResetChunkReaders() {
    for (ChunkKind& kind : s_kinds) kind.reader = kind.newAudio = nullptr;
    s_firstPassVari = nullptr;
    GameData_ForgetKeptChunks();
}

bool GameData_IsHeaderTag(uint32_t tag) {
    return tag == GameData_Tag("GEN8") || tag == GameData_Tag("GEN7") || tag == GameData_Tag("GENL");
}

bool GameData_CheckChunkLayout(const ByteView& container) {
    // Where each known tag's chunk lies (by its place in the walk), and whether it holds anything.
    struct Seen {
        int64_t place = -1;
        bool filled = false;
    };
    Seen seen[kKindCount];
    auto find = [&seen](uint32_t tag) -> Seen* {
        if (GameData_IsHeaderTag(tag)) tag = GameData_Tag("GEN8");
        for (size_t i = 0; i < kKindCount; ++i)
            if (s_kinds[i].tag == tag) return &seen[i];
        return nullptr;
    };

    uint64_t position = 8;
    ChunkInfo chunk{};
    for (int64_t place = 0;; ++place) {
        const ChunkWalk step = GameData_NextChunk(container, &position, &chunk, "game data");
        if (step == ChunkWalk::End) break;
        if (step == ChunkWalk::Malformed) return false;
        Seen* entry = find(chunk.tag);
        if (entry == nullptr) continue;  // an unknown tag: the full pass reports it
        // A second chunk of a kind would be read over the first (twice-rewritten records, tables built twice).
        if (entry->place >= 0) {
            if (GameData_IsHeaderTag(chunk.tag)) TraceConsole->Output("Bad game data: a second header chunk\n");
            else TraceConsole->Output("Bad game data: a second %s chunk\n", GameData_TagText(chunk.tag).text);
            return false;
        }
        entry->place = place;
        entry->filled = chunk.body.size > 0;
    }

    const Seen* header = find(GameData_Tag("GEN8"));
    if (!header->filled) {
        TraceConsole->Output("Bad game data: there is no header chunk\n");
        return false;
    }
    for (const ChunkOrder& order : kChunkOrders) {
        const Seen* first = find(GameData_Tag(order.first));
        const Seen* then = find(GameData_Tag(order.then));
        if (first->filled && then->filled && then->place < first->place) {
            TraceConsole->Output("Bad game data: chunk %s comes before %s\n", order.then, order.first);
            return false;
        }
    }
    return true;
}

bool GameData_ReadFirstPassVari(const ChunkInfo& chunk) {
    ChunkKind* kind = FindKind(GameData_Tag("VARI"));
    return RunReader(*kind, s_firstPassVari, chunk);
}

ChunkDispatch GameData_DispatchChunk(const ChunkInfo& chunk) {
    ChunkKind* kind = FindKind(chunk.tag);
    if (kind == nullptr) return ChunkDispatch::Unknown;
    const uint32_t tag = chunk.tag;
    bool ok = true;
    switch (kind->owner) {
        case Owner::Skip:
            return ChunkDispatch::Ignored;
        case Owner::Loader:
            if (GameData_IsHeaderTag(tag)) {
                if (tag != GameData_Tag("GEN8")) g_GameDataVersion = 700;
                ok = GEN8_Load(chunk.body.data, static_cast<uint32_t>(chunk.body.size));
            } else if (tag == GameData_Tag("OPTN")) {
                ok = Option_LoadChunk(chunk.body.data, static_cast<uint32_t>(chunk.body.size));
            } else if (tag == GameData_Tag("TPAG")) {
                ok = TPAG_Keep(chunk.body.data, static_cast<uint32_t>(chunk.body.size));
            } else if (tag == GameData_Tag("TXTR")) {
                ok = TXTR_Load(chunk.body.data, static_cast<uint32_t>(chunk.body.size));
            }
            break;
        case Owner::Reader:
            if (tag == GameData_Tag("VARI") || tag == GameData_Tag("STRG")) {
                // Read by the first pass; the full pass only keeps them (checked) for their owners.
                ok = Keep(*kind, chunk);
            } else if (kind->audioChoice) {
                if (Option_IsSet(kOptionNewAudio))
                    ok = RunReader(*kind, kind->newAudio, chunk);
                else if (kind->legacyReads)
                    ok = RunReader(*kind, kind->reader, chunk);
                else
                    return ChunkDispatch::Ignored;
            } else {
                ok = RunReader(*kind, kind->reader, chunk);
            }
            break;
    }
    return ok ? ChunkDispatch::Read : ChunkDispatch::Malformed;
}
