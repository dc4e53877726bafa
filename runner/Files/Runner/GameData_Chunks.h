#pragma once
// The chunk readers of the full pass (and the VARI reader of the first pass).
//
// Every tag a container may hold has a reader from the start: the subsystems
// that parse a chunk install theirs with GameData_SetChunkReader; until then a
// keeper stands in, which checks the chunk's framing (for record lists: the
// count, the offset table inside the body, every offset inside the container)
// and keeps the body for the subsystem that will parse it.
//
// A reader gets the body, its length and the container's first byte; it finds
// the container's size through GameData_Container(). It charges what it
// builds to the container's budget first (GameData_Charge). It returns false
// only when the chunk is malformed or would pass that budget: the load is then
// refused. Softer failures are the reader's own to report; it returns true for them.

#include <cstdint>

#include "Files/Runner/GameData_View.h"

using ChunkReader = bool (*)(uint8_t* body, uint32_t length, uint8_t* containerBase);

// Which reader a tag uses: SOND, AGRP and AUDO have a second reader for the
// new audio engine (option bit 2). AGRP has none for the legacy layer.
enum class ChunkReaderKind : int32_t { Default = 0, NewAudio = 1 };

// Installs a reader for a tag of the dispatch table; null puts the keeper back.
// False for a tag the dispatcher does not know, a tag whose reader is the
// loader's own (GEN8, GEN7, GENL, OPTN, TPAG, TXTR), and VARI and STRG, which
// the full pass only keeps: VARI is read in the first pass (its reader is
// installed with GameData_SetFirstPassVariReader; the keeper stands in), and
// the first pass keeps the STRG offset table itself.
bool GameData_SetChunkReader(uint32_t tag, ChunkReader reader, ChunkReaderKind kind = ChunkReaderKind::Default);
void GameData_SetFirstPassVariReader(ChunkReader reader);

// The body of the last chunk of this tag that a keeper accepted, in this load.
bool GameData_GetKeptChunk(uint32_t tag, uint8_t** outBody, uint32_t* outLength);

// The container being loaded (the whole block), for readers' bounds checks.
ByteView GameData_Container();

// --- used by the passes -------------------------------------------------------------

enum class ChunkDispatch {
    Read,       // a reader took the chunk
    Ignored,    // a tag the full pass passes over (HELP, STAT, DAFL ...)
    Unknown,    // not a tag of the container
    Malformed,  // the reader refused the chunk
};

// GEN8, GEN7 or GENL: the three tags of the header chunk.
bool GameData_IsHeaderTag(uint32_t tag);
// The container's chunks as a whole, checked before either pass acts on any:
// every chunk inside the block, no tag twice (the three header tags count as
// one), a non-empty header chunk, and the orders the readers rely on (the
// header before OPTN and VARI, OPTN before SOND, AGRP and AUDO, TPAG before
// TXTR, SCPT and EXTN before FUNC).
// A refusal is logged ("Bad game data: ...").
bool GameData_CheckChunkLayout(const ByteView& container);
// Hands one non-empty chunk of the full pass to its reader.
ChunkDispatch GameData_DispatchChunk(const ChunkInfo& chunk);
// The first pass's VARI reader.
bool GameData_ReadFirstPassVari(const ChunkInfo& chunk);
// Forgets the kept chunks (start of each pass over a container).
void GameData_ForgetKeptChunks();
// Every installed reader back to its keeper (tests).
void GameData_ResetChunkReaders();
