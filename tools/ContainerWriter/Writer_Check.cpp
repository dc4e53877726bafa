// The writer's check of its own output: the finished container is read back
// with the record layouts the runner uses, and anything the runner would
// trip over (an offset outside the container, a code index outside the code
// table, a texture page entry off its page, a mask of the wrong size, a
// repeated instance id, a parent cycle, an invalid constant name, an empty
// room order, a bytecode chain through anything but the instructions that
// name it) stops the build with a message that names the asset.

#include <algorithm>
#include <cstring>
#include <map>
#include <set>

#include "ContainerWriter/Writer_Game.h"
#include "ContainerWriter/Writer_Skeleton.h"
#include "ContainerWriter/Writer_Vector.h"
#include "Files/Animation/Skeleton_Scramble.h"
#include "Files/Code/VM_Bytecode.h"
#include "Files/Code/VM_CodeRecord.h"

namespace {

// A span of bytes given as an absolute offset from the start of the block it belongs to, not
// relative to a chunk. For a chunk it covers the body only, so the 8-byte tag and length header
// lies just before `offset`.
struct Range {
    uint64_t offset = 0, length = 0;
};

// Bounds-checked reader over one block of bytes, with an error that sticks. The reads report a bad
// offset through Fail and hand back 0 or an empty value, so a caller may make several reads in a
// row and test Ok() once. It holds a reference and a pointer, so the block and the message must
// outlive it, and the message must start empty or Ok() is false from the outset.
class Checker {
public:
    Checker(const std::vector<uint8_t>& data, std::string* error) : m_data(data), m_error(error) {}

    // Returns false in every case so that a check can end with `return c.Fail(...)`.
    bool Fail(const std::string& message) {
        // The first message wins. After a failed read the callers go on with zeros, and whatever
        // those zeros trigger must not replace the real cause.
        if (m_error->empty()) *m_error = message;
        return false;
    }
    bool Ok() const { return m_error->empty(); }
    uint64_t Size() const { return m_data.size(); }

    // The offset is tested first, so the subtraction cannot wrap below zero, and no sum is formed
    // that could overflow. With 100 bytes, offset 96 and length 4 fit, while offset 97 and length
    // 4 do not. Offset 100 with length 0 also fits.
    bool Fits(uint64_t offset, uint64_t length) const { return offset <= Size() && length <= Size() - offset; }

    // Reads a little-endian word byte by byte, so neither the alignment of the offset nor the byte
    // order of the build machine matters. A failed read gives 0, which makes a loop whose count
    // was read this way run zero times.
    uint32_t U32(uint64_t offset, const std::string& what) {
        if (!Fits(offset, 4)) {
            Fail(what + ": a field lies outside the container");
            return 0;
        }
        const uint8_t* p = m_data.data() + offset;
        return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
               (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
    }
    int32_t I32(uint64_t offset, const std::string& what) { return static_cast<int32_t>(U32(offset, what)); }
    // Sign-extends the 16-bit field. Callers that need an unsigned value, such as a code point,
    // cast the result back to uint16_t.
    int16_t I16(uint64_t offset, const std::string& what) {
        if (!Fits(offset, 2)) {
            Fail(what + ": a field lies outside the container");
            return 0;
        }
        return static_cast<int16_t>(m_data[offset] | (m_data[offset + 1] << 8));
    }

    // A text reference: 0 is none (allowed only when `optional`); otherwise a
    // NUL-terminated text inside the container.
    std::string Text(uint32_t offset, const std::string& what, bool optional = false) {
        // Offset 0 can stand for "none" because the container starts with its FORM header, so no
        // text can begin there.
        if (offset == 0) {
            if (!optional) Fail(what + ": a text reference is missing");
            return "";
        }
        if (offset >= Size()) {
            Fail(what + ": a text offset " + std::to_string(offset) + " lies outside the container");
            return "";
        }
        // The search for the NUL is limited to the bytes left in the block. The string built below
        // stops at the same NUL and so stays inside the block.
        const void* end = std::memchr(m_data.data() + offset, 0, Size() - offset);
        if (end == nullptr) {
            Fail(what + ": a text runs past the end of the container");
            return "";
        }
        return std::string(reinterpret_cast<const char*>(m_data.data() + offset));
    }

    // A record reference that must lie inside the container with `length` bytes.
    bool Record(uint32_t offset, uint64_t length, const std::string& what) {
        // Here 0 is an error, unlike in Table, which keeps zero slots. Callers that allow an empty
        // slot test for 0 before they call this.
        if (offset == 0 || !Fits(offset, length))
            return Fail(what + ": record offset " + std::to_string(offset) + " lies outside the container");
        return true;
    }

    // "u32 count, count offsets" at the start of a body.
    std::vector<uint32_t> Table(const Range& body, const std::string& what) {
        std::vector<uint32_t> offsets;
        if (body.length < 4) {
            Fail(what + ": the chunk has no record count");
            return offsets;
        }
        const uint32_t count = U32(body.offset, what);
        // The product is taken in 64 bits. A count of 0x40000000 times 4 would wrap to 0 in 32
        // bits and pass the test.
        if (4 + static_cast<uint64_t>(count) * 4 > body.length) {
            Fail(what + ": the record table runs past the chunk");
            return offsets;
        }
        for (uint32_t i = 0; i < count; ++i) {
            const uint32_t offset = U32(body.offset + 4 + static_cast<uint64_t>(i) * 4, what);
            if (offset != 0 && offset >= Size()) {
                Fail(what + ": record " + std::to_string(i) + " lies outside the container");
                // The list is dropped as a whole, so a caller that loops over it without testing
                // Ok() visits nothing.
                return {};
            }
            offsets.push_back(offset);
        }
        return offsets;
    }

    const std::vector<uint8_t>& Data() const { return m_data; }

private:
    const std::vector<uint8_t>& m_data;
    std::string* m_error;
};

// What earlier checks learn and later ones look up. The order matters: page sizes must be known
// before the page entries are checked, entries before sprites, backgrounds and fonts, sprites
// before objects, and objects before rooms. A lookup made too early would find an empty table and
// reject valid output.
struct Facts {
    std::map<std::string, Range> chunks;
    int32_t codeCount = 0;
    std::set<uint32_t> pageEntries;     // offsets of the TPAG entries
    int32_t spriteCount = 0, backgroundCount = 0, objectCount = 0, roomCount = 0, groupCount = 0;
    // Indexed by asset index. An index inside the count can still be an empty slot, so a reference
    // is good only if it is in range and marked present here.
    std::vector<bool> spritePresent, objectPresent;
    std::vector<std::pair<int32_t, int32_t>> pageSizes;  // from each page's PNG header
};

// Builds the prefix for messages, such as "sprite spr_wall", from the text reference in the
// record's first word. The caller must have proved the record with Record first. A missing name is
// itself recorded as a failure, so this doubles as the check of the name.
std::string Name(Checker& c, uint32_t record, const std::string& kind) {
    const std::string name = c.Text(c.U32(record, kind), kind);
    return kind + " " + (name.empty() ? "(unnamed)" : name);
}

// Accepts 0 to codeCount - 1, and also -1 where the owner may go without code. Instance and room
// creation code may be absent; scripts, timeline moments and object events may not.
bool CodeIndex(Checker& c, const Facts& f, int32_t code, bool noneAllowed, const std::string& what) {
    if (code == -1 && noneAllowed) return true;
    if (code < 0 || code >= f.codeCount)
        return c.Fail(what + " names code index " + std::to_string(code) + ", but the code table has " +
                      std::to_string(f.codeCount) + " entries");
    return true;
}

// Needs an exact match with the start of an entry that CheckEntries accepted. An offset that
// points into the middle of an entry is refused even though it lies inside the chunk.
bool Entry(Checker& c, const Facts& f, uint32_t offset, const std::string& what) {
    if (f.pageEntries.count(offset) == 0)
        return c.Fail(what + ": texture page entry offset " + std::to_string(offset) + " is not an entry of TPAG");
    return true;
}

// Walks the chunks from the FORM header to the end and records where each body lies. The other
// checks find their data through this map, so it has to run and succeed first.
bool CheckFraming(Checker& c, Facts* f) {
    const std::vector<uint8_t>& d = c.Data();
    if (d.size() < 8 || std::memcmp(d.data(), "FORM", 4) != 0) return c.Fail("container: no FORM header");
    // The stored length leaves out the 8 bytes of tag and length: a container of 1000 bytes must
    // hold 992.
    if (static_cast<uint64_t>(c.U32(4, "container")) + 8 != d.size())
        return c.Fail("container: the FORM length does not match the size");
    uint64_t at = 8;
    std::vector<std::string> tags;
    while (at < d.size()) {
        if (!c.Fits(at, 8)) return c.Fail("container: a chunk header runs past the end");
        const std::string tag(reinterpret_cast<const char*>(d.data() + at), 4);
        const uint32_t length = c.U32(at + 4, "chunk " + tag);
        if (!c.Fits(at + 8, length)) return c.Fail("chunk " + tag + ": its body runs past the end of the container");
        // The map keeps the last range of a repeated tag, while `tags` keeps each occurrence in
        // file order. A missing, extra or misplaced chunk therefore shows up in the comparison
        // after the loop, not here.
        f->chunks[tag] = Range{at + 8, length};
        tags.push_back(tag);
        // The step is at least 8 bytes even for an empty body, so the walk ends. Chunks must touch
        // each other, because any gap would be read as the next header.
        at += 8 + static_cast<uint64_t>(length);
    }
    if (tags != Writer_ChunkOrder()) {
        std::string got;
        for (const std::string& t : tags) got += t + " ";
        return c.Fail("container: the chunks are not in the order the loader requires (" + got + ")");
    }
    return true;
}

// PNG pages: where each lies and how large it is.
bool CheckPages(Checker& c, Facts* f) {
    const Range body = f->chunks["TXTR"];
    const std::vector<uint32_t> pages = c.Table(body, "TXTR");
    for (size_t i = 0; i < pages.size() && c.Ok(); ++i) {
        const std::string what = "texture page " + std::to_string(i);
        // An empty slot is refused here, since Record rejects 0. No page is skipped, so position i
        // in `pageSizes` is page index i, as the entries use it.
        if (!c.Record(pages[i], 8, what)) break;
        const uint32_t data = c.U32(pages[i] + 4, what);
        static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
        // 24 bytes are the shortest prefix that holds the size: 8 of signature, 4 of chunk length,
        // 4 of chunk type, then 4 each for width and height.
        if (!c.Fits(data, 24) || std::memcmp(c.Data().data() + data, kSignature, 8) != 0)
            return c.Fail(what + ": the page data is not a PNG image inside the container");
        if (data % 128 != 0) return c.Fail(what + ": the page data does not start at a multiple of 128");
        // PNG stores its integers with the high byte first, the reverse of the container's own
        // fields, so U32 cannot be used here. Bytes 00 00 04 00 give 1024.
        const auto be32 = [&](uint64_t at) {
            const uint8_t* p = c.Data().data() + at;
            return static_cast<int32_t>((p[0] << 24) | (p[1] << 16) | (p[2] << 8) | p[3]);
        };
        f->pageSizes.emplace_back(be32(data + 16), be32(data + 20));
    }
    return c.Ok();
}

// Checks each entry as eleven 16-bit fields: 0 to 3 are the position and size on the page, 4 to 7
// the position and size inside the full image, 8 and 9 the full image's size, and 10 the page.
// Accepted offsets go into `pageEntries`, which Entry consults later.
bool CheckEntries(Checker& c, Facts* f) {
    const std::vector<uint32_t> entries = c.Table(f->chunks["TPAG"], "TPAG");
    for (size_t i = 0; i < entries.size() && c.Ok(); ++i) {
        const std::string what = "texture page entry " + std::to_string(i);
        if (!c.Record(entries[i], 22, what)) break;
        if (entries[i] % 2 != 0) return c.Fail(what + ": the entry lies at an odd offset");
        int16_t v[11];
        for (int k = 0; k < 11; ++k) v[k] = c.I16(entries[i] + 2 * k, what);
        const int32_t page = v[10];
        if (page < 0 || page >= static_cast<int32_t>(f->pageSizes.size()))
            return c.Fail(what + ": page " + std::to_string(page) + " is not one of the " +
                          std::to_string(f->pageSizes.size()) + " texture pages");
        const auto [pw, ph] = f->pageSizes[page];
        // The sums are computed as int, so two large 16-bit values cannot wrap. On a page 1024
        // wide, x 1000 with width 24 just fits, and width 25 is refused. An empty rectangle is
        // refused as well.
        if (v[0] < 0 || v[1] < 0 || v[2] <= 0 || v[3] <= 0 || v[0] + v[2] > pw || v[1] + v[3] > ph)
            return c.Fail(what + ": its rectangle lies outside page " + std::to_string(page));
        if (v[4] < 0 || v[5] < 0 || v[4] + v[6] > v[8] || v[5] + v[7] > v[9])
            return c.Fail(what + ": its target rectangle lies outside the full image");
        f->pageEntries.insert(entries[i]);
    }
    return c.Ok();
}

// Checks the header's texts and room order, then the option chunk and its constants. It needs
// `roomCount`, which Writer_CheckContainer fills in beforehand because the rooms themselves are
// checked much later.
bool CheckHeaderAndOptions(Checker& c, Facts* f) {
    const Range h = f->chunks["GEN8"];
    // 132 is the fixed part up to and including the room-order count at +128. Once this passes,
    // the fixed fields below are known to lie inside the chunk.
    if (h.length < 132) return c.Fail("GEN8: the header is shorter than its version needs");
    const std::string what = "game header";
    c.Text(c.U32(h.offset + 4, what), what);
    c.Text(c.U32(h.offset + 8, what), what, true);
    c.Text(c.U32(h.offset + 40, what), what);
    c.Text(c.U32(h.offset + 100, what), what, true);
    const uint32_t order = c.U32(h.offset + 128, what);
    if (order == 0) return c.Fail("game header: the room order is empty");
    // The entries follow the count directly, 4 bytes each. An order of 3 rooms needs a body of at
    // least 132 + 12 = 144 bytes.
    if (132 + static_cast<uint64_t>(order) * 4 > h.length) return c.Fail("game header: the room order runs past the chunk");
    for (uint32_t i = 0; i < order; ++i) {
        const int32_t room = c.I32(h.offset + 132 + 4 * static_cast<uint64_t>(i), what);
        if (room < 0 || room >= f->roomCount)
            return c.Fail("game header: room order entry " + std::to_string(i) + " names room " + std::to_string(room) +
                          ", which does not exist");
    }

    const Range o = f->chunks["OPTN"];
    if (o.length < 64 || c.U32(o.offset, "OPTN") != 0x80000000u || c.U32(o.offset + 4, "OPTN") != 2)
        return c.Fail("OPTN: not a version-2 option chunk");
    const uint32_t constants = c.U32(o.offset + 60, "OPTN");
    // Constants are pairs of text references, name then value, so each takes 8 bytes after the 64
    // fixed ones. Two constants need a body of 80 bytes.
    if (64 + static_cast<uint64_t>(constants) * 8 > o.length) return c.Fail("OPTN: the constants run past the chunk");
    for (uint32_t i = 0; i < constants && c.Ok(); ++i) {
        const std::string name = c.Text(c.U32(o.offset + 64 + 8 * i, "constant"), "constant " + std::to_string(i));
        c.Text(c.U32(o.offset + 68 + 8 * i, "constant"), "constant " + name);
        // Ok() is tested first because a failed text read returns an empty name, which would
        // otherwise be judged as an identifier.
        if (c.Ok() && !Writer_IsIdentifier(name))
            return c.Fail("constant \"" + name + "\": a constant name must be a letter or _ followed by letters, "
                          "digits or _");
    }
    return c.Ok();
}

// Counts the sound data in each audio group, then checks that every sound present points at an
// existing group and at data inside that group. Group 0 lives in the container and the others in
// `groupFiles`, indexed by group number, so slot 0 of `groupFiles` is not read.
bool CheckAudio(Checker& c, Facts* f, const std::vector<std::vector<uint8_t>>& groupFiles) {
    const std::vector<uint32_t> groups = c.Table(f->chunks["AGRP"], "AGRP");
    for (uint32_t g : groups)
        if (c.Record(g, 4, "audio group")) c.Text(c.U32(g, "audio group"), "audio group");
    f->groupCount = static_cast<int32_t>(groups.size());

    // Each group's AUDO: the container's for group 0, the group files' for the others.
    std::vector<uint32_t> counts;
    const auto countEntries = [&](const std::vector<uint8_t>& block, uint64_t bodyAt, uint64_t bodyLength,
                                  const std::string& what) {
        std::string local;
        // Offsets in a group file count from the start of that file, so it gets its own Checker
        // with its own message. The message is passed on to the main one afterwards.
        Checker inner(block, &local);
        const std::vector<uint32_t> entries = inner.Table(Range{bodyAt, bodyLength}, what);
        for (size_t i = 0; i < entries.size() && inner.Ok(); ++i) {
            const uint32_t size = inner.U32(entries[i], what);
            // Sound data is a length word followed by that many bytes, hence the 4 bytes added
            // before the length is tested.
            if (!inner.Fits(entries[i] + 4ull, size)) inner.Fail(what + ": sound data " + std::to_string(i) + " runs past the end");
        }
        if (!local.empty()) c.Fail(local);
        return static_cast<uint32_t>(entries.size());
    };
    const Range audo = f->chunks["AUDO"];
    counts.push_back(countEntries(c.Data(), audo.offset, audo.length, "AUDO"));
    for (int32_t g = 1; g < f->groupCount && c.Ok(); ++g) {
        const std::string what = "audiogroup" + std::to_string(g) + ".dat";
        const std::vector<uint8_t>* file = g < static_cast<int32_t>(groupFiles.size()) ? &groupFiles[g] : nullptr;
        // 16 bytes cover the outer header (8), then the AUDO tag at 8 and its length at 12. The
        // body starts at 16, which is the offset handed to `countEntries` below.
        if (file == nullptr || file->size() < 16 || std::memcmp(file->data() + 8, "AUDO", 4) != 0)
            return c.Fail(what + ": the audio group file is missing or has no AUDO chunk");
        uint32_t length = 0;
        std::memcpy(&length, file->data() + 12, 4);
        if (length == 0 || 16 + static_cast<uint64_t>(length) > file->size()) return c.Fail(what + ": bad AUDO length");
        counts.push_back(countEntries(*file, 16, length, what));
    }

    const std::vector<uint32_t> sounds = c.Table(f->chunks["SOND"], "SOND");
    // The loop runs only if nothing has failed so far. In that case `counts` has an element for
    // each group, or a single one when there are no groups, which the indexing below depends on.
    for (size_t i = 0; i < sounds.size() && c.Ok(); ++i) {
        if (sounds[i] == 0 || !c.Record(sounds[i], 36, "sound " + std::to_string(i))) continue;
        const std::string what = Name(c, sounds[i], "sound");
        c.Text(c.U32(sounds[i] + 8, what), what);
        c.Text(c.U32(sounds[i] + 12, what), what);
        const int32_t group = c.I32(sounds[i] + 28, what);
        const int32_t index = c.I32(sounds[i] + 32, what);
        // With no group table all sounds belong to the container's AUDO, whatever their group
        // field says. The range test then has nothing to compare with, and `counts[0]` is used.
        const int32_t effective = f->groupCount == 0 ? 0 : group;
        if (effective < 0 || (f->groupCount > 0 && effective >= f->groupCount))
            return c.Fail(what + ": audio group " + std::to_string(group) + " does not exist");
        // The index counts inside its own group, not across all groups. If group 1 holds 3 sounds,
        // its valid indices are 0 to 2, however many group 0 has.
        if (index < 0 || static_cast<uint32_t>(index) >= counts[effective])
            return c.Fail(what + ": sound data " + std::to_string(index) + " is not in its group's AUDO");
    }
    return c.Ok();
}

// A frame-less sprite's kind and data, from +64 up to `limit` (where the next
// record or the chunk begins). Kind 1: vector data from +72. Kind 2: five u32 (JSON, atlas and PNG lengths,
// page width and height), then the data, which the runner's readers must take.
bool CheckFramelessSprite(Checker& c, uint32_t r, uint64_t limit, const std::string& what) {
    // The values begin at +72 and are five words long, so the data begins at 72 + 5 * 4 = 92.
    constexpr uint64_t kValuesAt = 72, kDataAt = 92;
    const int32_t kind = c.I32(r + 64, what);
    if (kind == 1) {
        // Kind 1: the vector data, up to the next record, which the runner's vector reader must take.
        if (r + kValuesAt > limit) return c.Fail(what + ": its vector data runs into the next record");
        std::string why;
        // The reader is given everything up to the limit, because this layout has no length word
        // of its own to read.
        if (!Writer_CheckVector(c.Data().data() + r + kValuesAt, limit - (r + kValuesAt), &why))
            return c.Fail(what + ": " + why);
        return true;
    }
    if (kind != 2) return c.Fail(what + ": frame-less sprites of kind " + std::to_string(kind) + " are not written by this tool");
    if (r + kDataAt > limit) return c.Fail(what + ": its skeleton values run into the next record");
    uint32_t v[5] = {};
    for (uint64_t i = 0; i < 5; ++i) v[i] = c.U32(r + kValuesAt + 4 * i, what);
    // Widened to 64 bits before adding, so three large lengths cannot wrap round to a small sum
    // that passes the test below.
    const uint64_t data = r + kDataAt, length = uint64_t{v[0]} + v[1] + v[2];
    if (data + length > limit) return c.Fail(what + ": its skeleton data runs into the next record");
    if (v[3] == 0 || v[4] == 0 || v[3] > kSkeletonMaxPageSide || v[4] > kSkeletonMaxPageSide)
        return c.Fail(what + ": its page size is out of range");
    // JSON and atlas are copied out because unscrambling works in place and the container must
    // stay as written. The atlas follows the JSON directly. The PNG's bytes are covered by the
    // length test above but are not handed to the skeleton check.
    std::vector<uint8_t> json(c.Data().begin() + static_cast<int64_t>(data),
                              c.Data().begin() + static_cast<int64_t>(data + v[0]));
    std::vector<uint8_t> atlas(c.Data().begin() + static_cast<int64_t>(data + v[0]),
                               c.Data().begin() + static_cast<int64_t>(data + v[0] + v[1]));
    Skeleton_Unscramble(json.data(), json.size());
    Skeleton_Unscramble(atlas.data(), atlas.size());
    std::string why;
    if (!Writer_CheckSkeleton(json.data(), json.size(), atlas.data(), atlas.size(), static_cast<int32_t>(v[3]),
                              static_cast<int32_t>(v[4]), &why))
        return c.Fail(what + ": " + why);
    return true;
}

// Checks sprites, backgrounds and paths. Marks the usable sprites for CheckObjects and counts the
// backgrounds for CheckRooms.
bool CheckSprites(Checker& c, Facts* f) {
    const Range body = f->chunks["SPRT"];
    const std::vector<uint32_t> sprites = c.Table(body, "SPRT");
    f->spriteCount = static_cast<int32_t>(sprites.size());
    f->spritePresent.assign(sprites.size(), false);
    // Records follow each other: each must end before the next begins.
    std::set<uint32_t> starts(sprites.begin(), sprites.end());
    // Empty slots are not records. After this the set holds the record starts in ascending order,
    // without duplicates, whatever order the table lists them in.
    starts.erase(0);
    for (size_t i = 0; i < sprites.size() && c.Ok(); ++i) {
        const uint32_t r = sprites[i];
        if (r == 0) continue;
        if (!c.Record(r, 60, "sprite " + std::to_string(i))) break;
        const std::string what = Name(c, r, "sprite");
        const int32_t w = c.I32(r + 4, what), h = c.I32(r + 8, what);
        const int32_t frames = c.I32(r + 56, what);
        if (w <= 0 || h <= 0) return c.Fail(what + ": its size is not positive");
        const auto next = starts.upper_bound(r);
        // The limit is the nearest start above this record, not the next table slot. With starts
        // 500, 200 and 900, the record at 200 must end by 500 and the one at 900 by the end of the
        // chunk.
        const uint64_t limit = next == starts.end() ? body.offset + body.length : *next;
        // -1 in the frame count marks a sprite without texture frames, which has a different
        // layout after this field. It must be sorted out before the count is used to compute any
        // offset.
        if (frames == -1) {
            if (!CheckFramelessSprite(c, r, limit, what)) return false;
            f->spritePresent[i] = true;
            continue;
        }
        if (frames < 0) return c.Fail(what + ": its frame count is negative");
        // Entry's result is not needed, since a failure is remembered in the Checker and stops the
        // loop through Ok().
        for (int32_t k = 0; k < frames && c.Ok(); ++k) Entry(c, *f, c.U32(r + 60 + 4ull * k, what), what);
        const uint64_t maskAt = r + 60 + 4ull * frames;
        const uint32_t masks = c.U32(maskAt, what);
        // A sprite has no mask, one shared by all frames, or one per frame. For 4 frames the count
        // may be 0, 1 or 4.
        if (masks != 0 && masks != 1 && masks != static_cast<uint32_t>(frames))
            return c.Fail(what + ": " + std::to_string(masks) + " masks for " + std::to_string(frames) + " frames");
        // Mask rows hold one bit per pixel, rounded up to whole bytes. A mask of 10 x 4 takes 2
        // bytes per row and 8 in all, so 3 of them take 24 bytes after the count word.
        const uint64_t end = maskAt + 4 + static_cast<uint64_t>(masks) * h * ((w + 7) / 8);
        if (end > limit)
            return c.Fail(what + ": its masks (" + std::to_string(masks) + " of " + std::to_string(w) + " x " +
                          std::to_string(h) + ") run into the next record");
        f->spritePresent[i] = true;
    }

    const std::vector<uint32_t> backgrounds = c.Table(f->chunks["BGND"], "BGND");
    f->backgroundCount = static_cast<int32_t>(backgrounds.size());
    for (uint32_t r : backgrounds) {
        if (r == 0 || !c.Record(r, 20, "background")) continue;
        const std::string what = Name(c, r, "background");
        Entry(c, *f, c.U32(r + 16, what), what);
    }

    for (uint32_t r : c.Table(f->chunks["PATH"], "PATH")) {
        if (r == 0 || !c.Record(r, 20, "path")) continue;
        const std::string what = Name(c, r, "path");
        // A path point takes 12 bytes, and the points start right after the count at +16.
        if (!c.Fits(r + 20ull, 12ull * c.U32(r + 16, what))) c.Fail(what + ": its points run past the container");
    }
    return c.Ok();
}

// Checks the records that own code (scripts and timelines) together with shaders and fonts. The
// results of the single checks are not collected, because the first failure stays in the Checker
// and is returned by the last line.
bool CheckCodeOwners(Checker& c, Facts* f) {
    for (uint32_t r : c.Table(f->chunks["SCPT"], "SCPT")) {
        if (r == 0 || !c.Record(r, 8, "script")) continue;
        const std::string what = Name(c, r, "script");
        CodeIndex(c, *f, c.I32(r + 4, what), false, what);
    }

    for (uint32_t r : c.Table(f->chunks["SHDR"], "SHDR")) {
        if (r == 0 || !c.Record(r, 44, "shader")) continue;
        const std::string what = Name(c, r, "shader");
        // The eight references fill +8 to +39, just before the attribute count at +40. Each may be
        // absent, while the attribute names that follow the count may not.
        for (int k = 0; k < 8; ++k) c.Text(c.U32(r + 8 + 4 * k, what), what, true);
        const uint32_t attributes = c.U32(r + 40, what);
        for (uint32_t k = 0; k < attributes && c.Ok(); ++k) c.Text(c.U32(r + 44 + 4ull * k, what), what);
    }

    const Range fonts = f->chunks["FONT"];
    if (fonts.length < 4 + 512) return c.Fail("FONT: the chunk has no character table");
    // The last 512 bytes of the chunk are not records. They are cut off the range so that a count
    // too large by a few entries is caught instead of reading into them.
    for (uint32_t r : c.Table(Range{fonts.offset, fonts.length - 512}, "FONT")) {
        if (r == 0 || !c.Record(r, 44, "font")) continue;
        const std::string what = Name(c, r, "font");
        c.Text(c.U32(r + 4, what), what);
        Entry(c, *f, c.U32(r + 28, what), what);
        const uint32_t glyphs = c.U32(r + 40, what);
        int32_t previous = -1;
        for (uint32_t k = 0; k < glyphs && c.Ok(); ++k) {
            const uint32_t g = c.U32(r + 44 + 4ull * k, what);
            if (!c.Record(g, 16, what + " glyph")) break;
            // The cast keeps code points above 32767 positive: 0x9000 is read as a negative 16-bit
            // number but compared as 36864.
            const int32_t code = static_cast<uint16_t>(c.I16(g, what));
            // Equal code points fail too, so duplicates are refused. Starting `previous` at -1
            // lets code point 0 come first.
            if (code <= previous) return c.Fail(what + ": its glyphs are not in ascending code-point order");
            previous = code;
            const uint16_t pairs = static_cast<uint16_t>(c.I16(g + 14, what));
            // The pair count is the last field of the 16-byte glyph, and its pairs of 4 bytes each
            // follow at once.
            if (!c.Fits(g + 16ull, 4ull * pairs)) return c.Fail(what + ": kerning pairs run past the container");
        }
    }

    for (uint32_t r : c.Table(f->chunks["TMLN"], "TMLN")) {
        if (r == 0 || !c.Record(r, 8, "timeline")) continue;
        const std::string what = Name(c, r, "timeline");
        const uint32_t moments = c.U32(r + 4, what);
        for (uint32_t k = 0; k < moments && c.Ok(); ++k) {
            // Moments are 8 bytes each from +8, and the body's offset is the second word: moment 0
            // has it at +12, moment 1 at +20.
            const uint32_t body = c.U32(r + 12 + 8ull * k, what);
            // If Record fails here its own message stands, because the second Fail does not
            // overwrite it.
            if (!c.Record(body, 8, what) || c.U32(body, what) == 0) return c.Fail(what + ": a moment has no action");
            const uint32_t action = c.U32(body + 4, what);
            if (!c.Record(action, 36, what)) break;
            // The code index is the last word of the 36-byte action. Only the first action of a
            // moment is looked at.
            CodeIndex(c, *f, c.I32(action + 32, what), false, what + " moment " + std::to_string(k));
        }
    }
    return c.Ok();
}

// Checks each object's sprite, mask, parent and events, then that no parent chain loops. It leaves
// behind the object count and presence flags that CheckRooms needs.
bool CheckObjects(Checker& c, Facts* f) {
    const std::vector<uint32_t> objects = c.Table(f->chunks["OBJT"], "OBJT");
    f->objectCount = static_cast<int32_t>(objects.size());
    f->objectPresent.assign(objects.size(), false);
    // Presence is filled in for all objects before any is checked, because a parent or a collision
    // may name an object that comes later in the table.
    for (size_t i = 0; i < objects.size(); ++i) f->objectPresent[i] = objects[i] != 0;
    std::vector<int32_t> parents(objects.size(), -1);
    std::vector<std::string> names(objects.size());
    const auto sprite = [&](int32_t index, const std::string& what) {
        if (index != -1 && (index < 0 || index >= f->spriteCount || !f->spritePresent[index]))
            c.Fail(what + ": sprite " + std::to_string(index) + " does not exist");
    };
    for (size_t i = 0; i < objects.size() && c.Ok(); ++i) {
        const uint32_t r = objects[i];
        if (r == 0) continue;
        if (!c.Record(r, 84, "object " + std::to_string(i))) break;
        const std::string what = Name(c, r, "object");
        names[i] = what;
        sprite(c.I32(r + 4, what), what);
        sprite(c.I32(r + 28, what), what + " mask");
        const int32_t parent = c.I32(r + 24, what);
        // Any negative value means no parent. Only parents that exist are stored, so the walk over
        // `parents` below cannot index outside it.
        if (parent >= 0) {
            if (parent >= f->objectCount || !f->objectPresent[parent])
                return c.Fail(what + ": parent " + std::to_string(parent) + " does not exist");
            parents[i] = parent;
        }
        const uint32_t points = c.U32(r + 64, what);
        // The event table moves with the number of points, 8 bytes each. With none it starts at
        // +80, and its count word then ends at +84, the length required of the record above.
        const uint64_t events = r + 80 + 8ull * points;
        const uint32_t types = c.U32(events, what);
        // Events are reached in three steps: a table with one list per event type, a list of
        // entries per type, and the action each entry names. The position in the first table is
        // the type number.
        for (uint32_t t = 0; t < types && c.Ok(); ++t) {
            const uint32_t list = c.U32(events + 4 + 4ull * t, what);
            if (!c.Record(list, 4, what)) break;
            const uint32_t count = c.U32(list, what);
            for (uint32_t k = 0; k < count && c.Ok(); ++k) {
                const uint32_t entry = c.U32(list + 4 + 4ull * k, what);
                if (!c.Record(entry, 12, what)) break;
                const int32_t number = c.I32(entry, what);
                const std::string event = what + " event " + std::to_string(t) + "/" + std::to_string(number);
                if (number < 0) return c.Fail(event + ": negative event number");
                // In type 4 the event number is the index of the other object, so it must name one
                // that exists. For the other types it is only required not to be negative.
                if (t == 4 && (number >= f->objectCount || !f->objectPresent[number]))
                    return c.Fail(event + ": the collision names an object that does not exist");
                if (c.U32(entry + 4, what) == 0) return c.Fail(event + ": no action");
                const uint32_t action = c.U32(entry + 8, what);
                if (!c.Record(action, 36, event)) break;
                CodeIndex(c, *f, c.I32(action + 32, what), false, event);
            }
        }
    }
    // Parent chains must end.
    for (size_t i = 0; i < parents.size() && c.Ok(); ++i) {
        size_t steps = 0;
        for (int32_t p = parents[i]; p >= 0; p = parents[p])
            if (++steps > parents.size()) return c.Fail(names[i] + ": its parents form a cycle");
    }
    return c.Ok();
}

// Checks a list of tiles, used both for a room's own list and for its tile layers. `tileIds` is
// shared by all rooms, so an id must be unique across the whole game, and a tile listed both in a
// room and in one of its layers counts as a duplicate.
bool CheckTileList(Checker& c, const Facts& f, uint32_t list, const std::string& what, std::set<int32_t>* tileIds) {
    if (!c.Record(list, 4, what)) return false;
    const uint32_t count = c.U32(list, what);
    for (uint32_t k = 0; k < count && c.Ok(); ++k) {
        const uint32_t tile = c.U32(list + 4 + 4ull * k, what);
        if (!c.Record(tile, 48, what + " tile")) break;
        const int32_t background = c.I32(tile + 8, what);
        if (background < 0 || background >= f.backgroundCount)
            return c.Fail(what + ": a tile names background " + std::to_string(background) + ", which does not exist");
        const int32_t id = c.I32(tile + 32, what);
        if (!tileIds->insert(id).second) return c.Fail(what + ": tile id " + std::to_string(id) + " is used twice");
    }
    return c.Ok();
}

// Checks each room's references to code, backgrounds, objects, instances and tiles. Instances must
// come before layers, since a layer is checked against the ids gathered from its own room.
bool CheckRooms(Checker& c, Facts* f, uint32_t lastInstanceId, uint32_t lastTileId) {
    const std::vector<uint32_t> rooms = c.Table(f->chunks["ROOM"], "ROOM");
    // Declared outside the loop so that an id used in two different rooms is also found.
    std::set<int32_t> instanceIds, tileIds;
    const auto object = [&](int32_t index) { return index >= 0 && index < f->objectCount && f->objectPresent[index]; };
    for (size_t i = 0; i < rooms.size() && c.Ok(); ++i) {
        const uint32_t r = rooms[i];
        if (r == 0) continue;
        if (!c.Record(r, 88, "room " + std::to_string(i))) break;
        const std::string what = Name(c, r, "room");
        c.Text(c.U32(r + 4, what), what);
        CodeIndex(c, *f, c.I32(r + 32, what), true, what + " creation code");
        // The format is the upper half of the word at +36: a value of 0x00020001 gives 2. It
        // decides whether the record has a layer field at +88, beyond the 88 bytes proved above.
        const int32_t layerFormat = static_cast<int16_t>(c.U32(r + 36, what) >> 16);

        const uint32_t backgrounds = c.U32(r + 40, what);
        if (!c.Record(backgrounds, 4, what)) break;
        for (uint32_t k = 0; k < c.U32(backgrounds, what) && c.Ok(); ++k) {
            const uint32_t b = c.U32(backgrounds + 4 + 4ull * k, what);
            if (!c.Record(b, 40, what + " background")) break;
            const int32_t index = c.I32(b + 8, what);
            if (index != -1 && (index < 0 || index >= f->backgroundCount))
                c.Fail(what + ": background " + std::to_string(index) + " does not exist");
        }
        const uint32_t views = c.U32(r + 44, what);
        if (!c.Record(views, 4, what)) break;
        for (uint32_t k = 0; k < c.U32(views, what) && c.Ok(); ++k) {
            const uint32_t v = c.U32(views + 4 + 4ull * k, what);
            if (!c.Record(v, 56, what + " view")) break;
            const int32_t follow = c.I32(v + 52, what);
            if (follow != -1 && !object(follow))
                c.Fail(what + ": view " + std::to_string(k) + " follows object " + std::to_string(follow) +
                       ", which does not exist");
        }
        const uint32_t instances = c.U32(r + 48, what);
        if (!c.Record(instances, 4, what)) break;
        // Unlike `instanceIds`, this set starts empty for each room, because a layer may list only
        // instances of the room it belongs to.
        std::set<int32_t> roomInstances;
        for (uint32_t k = 0; k < c.U32(instances, what) && c.Ok(); ++k) {
            const uint32_t inst = c.U32(instances + 4 + 4ull * k, what);
            const std::string instance = what + " instance " + std::to_string(k);
            if (!c.Record(inst, 36, instance)) break;
            const int32_t index = c.I32(inst + 8, what);
            const int32_t id = c.I32(inst + 12, what);
            if (!object(index)) return c.Fail(instance + ": object " + std::to_string(index) + " does not exist");
            if (!instanceIds.insert(id).second)
                return c.Fail(instance + ": instance id " + std::to_string(id) + " is used twice");
            // The unsigned comparison also refuses negative ids: -1 becomes 4294967295, which is
            // above any smaller last id.
            if (static_cast<uint32_t>(id) > lastInstanceId)
                return c.Fail(instance + ": instance id " + std::to_string(id) + " is above the header's last id");
            roomInstances.insert(id);
            CodeIndex(c, *f, c.I32(inst + 16, what), true, instance + " creation code");
        }
        CheckTileList(c, *f, c.U32(r + 52, what), what, &tileIds);
        if (layerFormat >= 2 && c.Ok()) {
            const uint32_t layers = c.U32(r + 88, what);
            // A room may have the newer format and still no layer table.
            if (layers == 0) continue;
            if (!c.Record(layers, 4, what)) break;
            for (uint32_t k = 0; k < c.U32(layers, what) && c.Ok(); ++k) {
                const uint32_t layer = c.U32(layers + 4 + 4ull * k, what);
                const std::string name = what + " layer " + std::to_string(k);
                if (!c.Record(layer, 12, name)) break;
                const int32_t kind = c.I32(layer + 4, what);
                // What follows the 12 bytes proved above depends on the kind, so each branch reads
                // its own fields, and U32 checks their bounds. Layers of other kinds are not
                // examined further.
                if (kind == 1) {
                    const int32_t index = c.I32(layer + 20, what);
                    if (index != -1 && (index < 0 || index >= f->backgroundCount))
                        c.Fail(name + ": background " + std::to_string(index) + " does not exist");
                } else if (kind == 2) {
                    const uint32_t count = c.U32(layer + 12, what);
                    for (uint32_t n = 0; n < count && c.Ok(); ++n) {
                        const int32_t id = c.I32(layer + 16 + 4ull * n, what);
                        if (roomInstances.count(id) == 0)
                            c.Fail(name + ": instance id " + std::to_string(id) + " is not an instance of the room");
                    }
                } else if (kind == 3) {
                    CheckTileList(c, *f, c.U32(layer + 12, what), name, &tileIds);
                }
            }
        }
    }
    // The set is ordered, so its last element is the largest id and a single comparison covers all
    // rooms.
    if (c.Ok() && !tileIds.empty() && static_cast<uint32_t>(*tileIds.rbegin()) > lastTileId)
        c.Fail("room tiles: tile id " + std::to_string(*tileIds.rbegin()) + " is above the header's last tile id");
    return c.Ok();
}

// Checks the extension packages, which nest as package, file, function and argument words, and the
// string table. Empty slots are skipped at the upper three levels.
bool CheckRest(Checker& c, Facts* f) {
    // Extension packages: every text and record inside the container.
    for (uint32_t p : c.Table(f->chunks["EXTN"], "EXTN")) {
        if (p == 0 || !c.Record(p, 16, "extension")) continue;
        const std::string what = Name(c, p, "extension");
        const uint32_t files = c.U32(p + 12, what);
        for (uint32_t k = 0; k < files && c.Ok(); ++k) {
            const uint32_t file = c.U32(p + 16 + 4ull * k, what);
            if (file == 0 || !c.Record(file, 20, what)) continue;
            c.Text(c.U32(file, what), what);
            const uint32_t functions = c.U32(file + 16, what);
            for (uint32_t n = 0; n < functions && c.Ok(); ++n) {
                const uint32_t fn = c.U32(file + 20 + 4ull * n, what);
                if (fn == 0 || !c.Record(fn, 24, what)) continue;
                c.Text(c.U32(fn, what), what);
                c.Text(c.U32(fn + 16, what), what);
                if (!c.Fits(fn + 24ull, 4ull * c.U32(fn + 20, what))) c.Fail(what + ": a function runs past the container");
            }
        }
    }
    // The string table: every entry's text ends inside the container.
    for (uint32_t s : c.Table(f->chunks["STRG"], "STRG")) {
        // 5 bytes are the length word and at least the closing NUL, which is all an empty string
        // needs.
        if (s == 0 || !c.Record(s, 5, "string table")) continue;
        const std::string text = c.Text(s + 4, "string table");
        // Besides a wrong length, this finds a NUL inside a string. Four bytes with a NUL in third
        // place would be read as a text of 2 and not match the stored 4.
        if (c.Ok() && c.U32(s, "string table") != text.size()) c.Fail("string table: a length word does not match its text");
    }
    return c.Ok();
}

// --- bytecode --------------------------------------------------------------------------

// The instructions of every CODE block, by container offset (old numbering
// read as the runner rewrites it).
bool CodeInstructions(Checker& c, const Facts& f, bool current, std::map<int64_t, uint32_t>* out) {
    const Range code = f.chunks.at("CODE");
    std::vector<uint8_t> copy = c.Data();  // the walk rewrites old opcodes in place
    const uint32_t count = code.length >= 4 ? c.U32(code.offset, "CODE") : 0;
    // Owners were checked against the count given by the caller, so the chunk must hold exactly as
    // many entries or those checks would mean nothing.
    if (static_cast<int32_t>(count) != f.codeCount)
        return c.Fail("CODE: " + std::to_string(count) + " entries, but the code table has " +
                      std::to_string(f.codeCount));
    std::set<int64_t> walked;
    for (uint32_t i = 0; i < count; ++i) {
        VMCodeRecord r;
        const char* why = nullptr;
        if (!VM_ReadCodeRecord(copy.data(), static_cast<int64_t>(code.offset), static_cast<int64_t>(code.length), i,
                               current, &r, &why))
            return c.Fail("CODE entry " + std::to_string(i) + ": " + why);
        c.Text(r.nameOffset, "CODE entry " + std::to_string(i));
        // Several entries may share one block. It is walked once, because a second walk over old
        // bytecode would rewrite opcodes that have already been rewritten.
        if (!walked.insert(r.block).second) continue;
        const int64_t end = VM_WalkBlock(copy.data() + r.block, r.length, !current,
                                         [&](int64_t at, uint32_t word) { (*out)[r.block + at] = word; });
        // The walk must stop exactly at the end of the block; any other stopping point means the
        // last instruction does not fit.
        if (end != r.length) return c.Fail("CODE entry " + std::to_string(i) + ": an instruction runs past its block");
    }
    return c.Ok();
}

// A chain from `first`: `count` instructions that take the operand, none twice.
bool CheckChain(Checker& c, const std::map<int64_t, uint32_t>& code, uint32_t first, uint32_t count, VMChain chain,
                const std::string& what) {
    std::set<int64_t> seen;
    int64_t at = first;
    for (uint32_t k = 0; k < count && c.Ok(); ++k) {
        const auto found = code.find(at);
        const bool takes = found != code.end() && (chain == VMChain::Function ? VM_TakesFunction(found->second)
                                                                                : VM_TakesVariable(found->second));
        // `seen` catches a distance that leads back to an earlier occurrence, which would
        // otherwise satisfy the count by going round in circles.
        if (!takes || !seen.insert(at).second)
            return c.Fail(what + ": occurrence " + std::to_string(k) + " at " + std::to_string(at) +
                          " is no instruction that names it");
        // The operand is read from the container itself, not from the rewritten copy. If the
        // distance is 24, an occurrence at 1000 leads to 1024. After the last occurrence the new
        // position is no longer used.
        at += VM_ChainDistance(c.U32(static_cast<uint64_t>(at) + 4, what), chain);
    }
    return c.Ok();
}

// Collects all instructions first, then checks the chains of variables and functions and the
// string constants against them.
bool CheckBytecode(Checker& c, Facts* f) {
    const Range vari = f->chunks["VARI"], func = f->chunks["FUNC"];
    // A container without any bytecode passes. If just one of the three chunks has content, all
    // the checks below apply.
    if (f->chunks["CODE"].length == 0 && vari.length == 0 && func.length == 0) return true;
    const Range header = f->chunks["GEN8"];
    // The version byte is the second byte of the header. It selects the record sizes, whether VARI
    // and FUNC start with a header, and whether opcodes are rewritten.
    const bool current = header.length > 1 && c.Data()[header.offset + 1] >= kVMOldFormatBelow;
    std::map<int64_t, uint32_t> code;
    if (!CodeInstructions(c, *f, current, &code)) return false;

    const uint64_t variHeader = current ? kVMVariHeaderSize : 0;
    const uint64_t variSize = current ? kVMVariRecordSize : kVMVariRecordSizeOld;
    // The header length is tested first so that the subtraction cannot wrap. Whole records only
    // means that each step of the loop below starts at a real record.
    if (vari.length < variHeader || (vari.length - variHeader) % variSize != 0)
        return c.Fail("VARI: not a header and whole records");
    for (uint64_t at = vari.offset + variHeader; at < vari.offset + vari.length && c.Ok(); at += variSize) {
        const std::string what = "VARI variable " + c.Text(c.U32(at, "VARI"), "VARI");
        // Count and first offset are the last two words of a record in both formats, so measuring
        // from its end works for either size.
        const uint64_t chain = at + variSize - 8;
        const VMChain kind = current ? VMChain::Variable : VMChain::VariableOld;
        CheckChain(c, code, c.U32(chain + 4, what), c.U32(chain, what), kind, what);
    }
    const uint32_t functions =
        current ? c.U32(func.offset, "FUNC") : static_cast<uint32_t>(func.length / kVMFuncRecordSize);
    const uint64_t records = func.offset + (current ? 4 : 0);
    if (records + static_cast<uint64_t>(functions) * kVMFuncRecordSize > func.offset + func.length)
        return c.Fail("FUNC: its records run past the chunk");
    for (uint32_t k = 0; k < functions && c.Ok(); ++k) {
        const uint64_t at = records + static_cast<uint64_t>(k) * kVMFuncRecordSize;
        const std::string what = "FUNC function " + c.Text(c.U32(at, "FUNC"), "FUNC");
        CheckChain(c, code, c.U32(at + 8, what), c.U32(at + 4, what), VMChain::Function, what);
    }
    const uint32_t strings = c.U32(f->chunks["STRG"].offset, "STRG");
    // The operand of a string push is an index into the string table, not an offset, so it is
    // compared with the table's count: with 10 strings, 9 is the last valid index.
    for (const auto& [at, word] : code)
        if (VM_Opcode(word) == eVMOp_Push && VM_FirstType(word) == eVMType_String &&
            c.U32(static_cast<uint64_t>(at) + 4, "CODE") >= strings)
            return c.Fail("CODE: a string constant at " + std::to_string(at) + " names no string of the table");
    return c.Ok();
}

}  // namespace

// Runs the checks in the order their shared facts require, stopping at the first that fails.
// Returns true when no message was recorded; otherwise the message is copied out.
bool Writer_CheckContainer(const std::vector<uint8_t>& container, const std::vector<std::vector<uint8_t>>& groupFiles,
                           int32_t codeEntryCount, std::string* error) {
    // Collected in a local string because the Checker needs an empty message to start with. The
    // caller's string may hold something already and is left untouched on success.
    std::string message;
    Checker c(container, &message);
    Facts f;
    f.codeCount = codeEntryCount;
    if (CheckFraming(c, &f)) {
        // Counted ahead of the other checks because the room order in the header is checked long
        // before the rooms. Empty slots count too.
        f.roomCount = static_cast<int32_t>(c.Table(f.chunks["ROOM"], "ROOM").size());
        const Range h = f.chunks["GEN8"];
        // The 0 used for a short header never reaches the room check, because
        // CheckHeaderAndOptions comes first and refuses a header under 132 bytes.
        const uint32_t lastInstance = h.length >= 20 ? c.U32(h.offset + 12, "game header") : 0;
        const uint32_t lastTile = h.length >= 20 ? c.U32(h.offset + 16, "game header") : 0;
        (void)(CheckPages(c, &f) && CheckEntries(c, &f) && CheckHeaderAndOptions(c, &f) &&
               CheckAudio(c, &f, groupFiles) && CheckSprites(c, &f) && CheckCodeOwners(c, &f) &&
               CheckObjects(c, &f) && CheckRooms(c, &f, lastInstance, lastTile) && CheckRest(c, &f) &&
               CheckBytecode(c, &f));
    }
    if (message.empty()) return true;
    *error = message;
    return false;
}

// Checks the debug file against the same code table as the container. An empty file means none was
// made and passes.
bool Writer_CheckDebugFile(const std::vector<uint8_t>& debugFile, int32_t codeEntryCount, std::string* error) {
    if (debugFile.empty()) return true;
    std::string message;
    Checker c(debugFile, &message);
    std::map<std::string, Range> chunks;
    // The chunks are walked first and the FORM header is compared afterwards, so a chunk that
    // overruns is the failure reported when both are wrong. No chunk order is required here.
    for (uint64_t at = 8; c.Ok() && at < debugFile.size();) {
        const uint32_t length = c.U32(at + 4, "debug file");
        if (!c.Fits(at + 8, length)) c.Fail("debug file: a chunk runs past the end");
        chunks[std::string(reinterpret_cast<const char*>(debugFile.data() + at), 4)] = Range{at + 8, length};
        at += 8 + static_cast<uint64_t>(length);
    }
    if (c.Ok() && (std::memcmp(debugFile.data(), "FORM", 4) != 0 || c.U32(4, "debug file") + 8ull != debugFile.size()))
        c.Fail("debug file: no FORM header of its size");
    for (const char* tag : {"DBGI", "SCPT"}) {
        // A tag that was not found yields an empty range, which Table reports as a chunk without a
        // record count. Both chunks are therefore mandatory.
        const std::vector<uint32_t> records = c.Table(chunks[tag], std::string("debug file ") + tag);
        // Zero slots are included in the count, so the tables line up with the code table by
        // index.
        if (c.Ok() && static_cast<int32_t>(records.size()) != codeEntryCount)
            c.Fail(std::string("debug file ") + tag + ": not one record per code entry");
        for (uint32_t r : records) {
            if (r == 0 || !c.Ok()) continue;
            // The first letter tells the two tags apart. A DBGI record is a count word followed by
            // that many words, while a SCPT record starts with a text reference.
            if (tag[0] == 'D' && !c.Fits(r + 4ull, 4ull * c.U32(r, "debug file DBGI")))
                c.Fail("debug file DBGI: a line table runs past the end");
            if (tag[0] == 'S') c.Text(c.U32(r, "debug file SCPT"), "debug file SCPT");
        }
    }
    if (message.empty()) return true;
    *error = message;
    return false;
}
