// The vector data reader (layout in Sprite_Vector.h): plain parsing and
// checking, with nothing to draw with; gradient colours.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "Files/Sprite/Sprite_Vector.h"

namespace {

// The largest side of a mask.
constexpr int32_t kMaxImageSide = 16384;
// A run-length byte covers at most this many mask pixels.
constexpr uint64_t kPixelsPerRunByte = 128;

// Slots read one after another; every take is checked against the end.
class SlotReader {
public:
    // Only whole slots count: 11 bytes give 2 slots, and the last 3 bytes are never read. The
    // reader does not own the data, which must outlive it.
    SlotReader(const uint8_t* data, uint64_t length) : data_(data), slots_(length / 4) {}

    bool Take(uint32_t* out) {
        if (at_ >= slots_) return false;
        // memcpy reads the slot without needing the data to be aligned to 4 bytes. The bytes are
        // taken in the machine's own order, so this matches the stored format on a little-endian
        // machine.
        std::memcpy(out, data_ + at_ * 4, 4);
        ++at_;
        return true;
    }
    // Like Take, this leaves `out` untouched when no slot remains.
    bool TakeInt(int32_t* out) {
        uint32_t v;
        if (!Take(&v)) return false;
        *out = static_cast<int32_t>(v);
        return true;
    }
    bool TakeFloat(float* out) {
        uint32_t v;
        if (!Take(&v)) return false;
        // The slot's bits are the float, so they are copied and not converted as a number.
        std::memcpy(out, &v, 4);
        return true;
    }
    bool TakeColour(uint32_t* out) {
        uint32_t v;
        if (!Take(&v)) return false;
        // Read as a little-endian word, R is the lowest byte and A the highest. The slot
        // 0x80332211 has r = 0x11, g = 0x22, b = 0x33 and a = 0x80, and becomes 0x80112233.
        const uint32_t r = v & 0xFF, g = (v >> 8) & 0xFF, b = (v >> 16) & 0xFF, a = v >> 24;
        *out = a << 24 | r << 16 | g << 8 | b;
        return true;
    }
    bool Skip(uint64_t slots) {
        // Comparing with what remains avoids the sum at_ + slots, which could overflow for a large
        // request.
        if (slots > slots_ - at_) return false;
        at_ += slots;
        return true;
    }
    // Whether `count` elements of `slotsEach` slots remain.
    bool Holds(uint64_t count, uint64_t slotsEach) const { return count <= (slots_ - at_) / slotsEach; }
    // The bytes of the next `bytes` (padded to whole slots), which are skipped.
    const uint8_t* TakeBytes(uint64_t bytes) {
        // The length is rounded up to whole slots, so 5 bytes use 2 slots. The result points into
        // the caller's data. Null means too little data; a request for 0 bytes still gives a
        // pointer, even at the end.
        const uint64_t slots = (bytes + 3) / 4;
        if (slots > slots_ - at_) return nullptr;
        const uint8_t* p = data_ + at_ * 4;
        at_ += slots;
        return p;
    }

private:
    const uint8_t* data_;
    uint64_t slots_;
    // The next slot to read. It never passes slots_, which keeps the subtraction slots_ - at_ from
    // wrapping.
    uint64_t at_ = 0;
};

// A count slot that must be non-negative and hold `slotsEach` slots per element.
bool TakeCount(SlotReader& r, uint64_t slotsEach, uint32_t* out) {
    // Testing the count against the remaining slots before anyone resizes a vector keeps a few
    // bytes of input from asking for a huge allocation. slotsEach is the smallest size one element
    // can have, so passing does not mean that the elements are complete.
    int32_t n;
    if (!r.TakeInt(&n) || n < 0 || !r.Holds(static_cast<uint64_t>(n), slotsEach)) return false;
    *out = static_cast<uint32_t>(n);
    return true;
}

// Takes two floats for each pair, so `out` ends up with twice `pairs` elements.
bool TakeFloats(SlotReader& r, uint32_t pairs, std::vector<float>* out) {
    if (!r.Holds(pairs, 2)) return false;
    out->resize(static_cast<size_t>(pairs) * 2);
    for (float& f : *out)
        if (!r.TakeFloat(&f)) return false;
    return true;
}

// `count` groups of `each` indices, every one below `limit`.
bool TakeIndices(SlotReader& r, uint32_t count, uint32_t each, uint32_t limit, std::vector<uint16_t>* out) {
    if (!r.Holds(count, each)) return false;
    out->resize(static_cast<size_t>(count) * each);
    for (uint16_t& index : *out) {
        uint32_t v;
        if (!r.Take(&v)) return false;
        // Only the low half of the slot is the index, and the limit applies to that half:
        // 0x00010002 is read as 2 and passes a limit of 3.
        index = static_cast<uint16_t>(v & 0xFFFF);
        if (index >= limit) return false;
    }
    return true;
}

// The slots come row by row as a, c, tx, then b, d, ty. The && chain keeps that order and stops at
// the first slot that is missing.
bool TakeMatrix(SlotReader& r, VectorMatrix* m) {
    return r.TakeFloat(&m->a) && r.TakeFloat(&m->c) && r.TakeFloat(&m->tx) && r.TakeFloat(&m->b) &&
           r.TakeFloat(&m->d) && r.TakeFloat(&m->ty);
}

bool TakeBounds(SlotReader& r, SpriteBoundsF* b) {
    // The stored order is left, right, top, bottom, while SpriteBoundsF holds left, top, right,
    // bottom, so the values go through named locals. A stored 400 twips becomes 20 pixels.
    float left, right, top, bottom;
    if (!r.TakeFloat(&left) || !r.TakeFloat(&right) || !r.TakeFloat(&top) || !r.TakeFloat(&bottom)) return false;
    *b = SpriteBoundsF{left * 0.05f, top * 0.05f, right * 0.05f, bottom * 0.05f};
    return true;
}

// --- fills ---

const char* ReadFill(SlotReader& r, const std::vector<VectorItem>& earlier, VectorFill* fill) {
    // These values stand for a fill without content. A kind that is not known below keeps them and
    // uses up no slot beyond its kind; a known kind is stored only once all its slots were read.
    fill->kind = VECTOR_FILL_NONE;
    fill->bitmapItem = -1;
    fill->textureSlot = -1;
    fill->matrix = VectorMatrix{1, 0, 0, 0, 1, 0};
    int32_t kind;
    if (!r.TakeInt(&kind)) return "a fill style runs past the end";
    if (kind == VECTOR_FILL_SOLID) {
        if (!r.TakeColour(&fill->colour)) return "a fill style runs past the end";
        fill->kind = kind;
    } else if (kind == VECTOR_FILL_GRADIENT) {
        uint32_t stops;
        if (!r.TakeInt(&fill->gradientKind) || !TakeMatrix(r, &fill->matrix) || !r.Skip(3) ||
            !TakeCount(r, 2, &stops))
            return "a gradient runs past the end";
        // TakeCount has already checked two slots for each stop, so this size is backed by data.
        fill->stops.resize(stops);
        for (VectorGradientStop& stop : fill->stops) {
            if (!r.TakeInt(&stop.ratio) || !r.TakeColour(&stop.colour)) return "a gradient runs past the end";
            if (stop.ratio < 0 || stop.ratio > 255) return "a gradient stop's ratio is outside 0-255";
        }
        fill->kind = kind;
    } else if (kind == VECTOR_FILL_BITMAP) {
        int32_t id;
        if (!r.TakeInt(&fill->repeatMode) || !r.TakeInt(&id) || !TakeMatrix(r, &fill->matrix) || !r.Skip(3))
            return "a bitmap fill runs past the end";
        // The stored id is turned into a position in the item list. Only items before this shape
        // can match, and when several bitmaps share an id the last of them wins, because the loop
        // does not stop at a match.
        for (size_t i = 0; i < earlier.size(); ++i)
            if (earlier[i].kind == VECTOR_ITEM_BITMAP && earlier[i].id == id) fill->bitmapItem = static_cast<int32_t>(i);
        if (fill->bitmapItem < 0) return "a bitmap fill names no bitmap read before it";
        fill->kind = kind;
    }
    return nullptr;
}

// --- batches ---

const char* ReadBatch(SlotReader& r, uint32_t version, uint32_t fillCount, uint32_t lineCount, VectorBatch* batch) {
    int32_t header[8] = {};
    for (int32_t& v : header)
        if (!r.TakeInt(&v)) return "a batch header runs past the end";
    // Data of an older version has no slots for these counts. They stay 0, and the matching arrays
    // below then take nothing.
    int32_t fillEdges = 0, fillOffsets = 0, lineEdges = 0, lineOffsets = 0;
    if (version >= 5 && (!r.TakeInt(&fillEdges) || !r.TakeInt(&fillOffsets))) return "a batch header runs past the end";
    if (version >= 6 && (!r.TakeInt(&lineEdges) || !r.TakeInt(&lineOffsets))) return "a batch header runs past the end";
    batch->fillStyle = header[1];
    batch->lineStyle = header[2];
    // -1 means that the batch has no such style. Anything lower is refused, and other values must
    // be positions in the sub-shape's own lists.
    if (batch->fillStyle < -1 || (batch->fillStyle >= 0 && static_cast<uint32_t>(batch->fillStyle) >= fillCount))
        return "a batch names a fill style its sub-shape lacks";
    if (batch->lineStyle < -1 || (batch->lineStyle >= 0 && static_cast<uint32_t>(batch->lineStyle) >= lineCount))
        return "a batch names a line style its sub-shape lacks";
    // All counts are tested for a negative sign before the casts below, where -1 would turn into
    // 4294967295.
    const int32_t counts[] = {header[3], header[4], header[5], header[6], header[7],
                              fillEdges, fillOffsets, lineEdges, lineOffsets};
    for (const int32_t c : counts)
        if (c < 0) return "a batch has a negative count";
    const uint32_t fillVertices = static_cast<uint32_t>(header[3]), lineVertices = static_cast<uint32_t>(header[6]);
    // These pairs are not kept in the batch, but must be taken to bring the reader to the
    // triangles. The limit 0x10000 lets every 16-bit index through, so only the length is checked.
    std::vector<uint16_t> keptPairs;
    if (!TakeFloats(r, fillVertices, &batch->fillVertices) ||
        !TakeIndices(r, static_cast<uint32_t>(header[4]), 2, 0x10000, &keptPairs))
        return "a batch's arrays run past the end";
    // Every index is held below the batch's own vertex count, so code that walks the triangles can
    // look up their vertices directly. With 4 vertices the indices 0 to 3 pass and 4 is refused.
    if (!TakeIndices(r, static_cast<uint32_t>(header[5]), 3, fillVertices, &batch->fillTriangles))
        return "a fill triangle runs past the end or past its vertices";
    if (!TakeFloats(r, lineVertices, &batch->lineVertices)) return "a batch's arrays run past the end";
    if (!TakeIndices(r, static_cast<uint32_t>(header[7]), 3, lineVertices, &batch->lineTriangles))
        return "a line triangle runs past the end or past its vertices";
    // The edges index the vertex lists read above, so they have the same limits as the triangles.
    // For data without edge counts these four takes leave empty vectors.
    if (!TakeIndices(r, static_cast<uint32_t>(fillEdges), 2, fillVertices, &batch->fillEdges))
        return "a fill edge runs past the end or past its vertices";
    if (!TakeFloats(r, static_cast<uint32_t>(fillOffsets), &batch->fillEdgeOffsets))
        return "a batch's arrays run past the end";
    if (!TakeIndices(r, static_cast<uint32_t>(lineEdges), 2, lineVertices, &batch->lineEdges))
        return "a line edge runs past the end or past its vertices";
    if (!TakeFloats(r, static_cast<uint32_t>(lineOffsets), &batch->lineEdgeOffsets))
        return "a batch's arrays run past the end";
    return nullptr;
}

// `earlier` holds the items read before this one, which are the only ones a bitmap fill may name.
// A failure returns at once and leaves the item half filled; SpriteVector_Read discards it.
const char* ReadShape(SlotReader& r, uint32_t version, const std::vector<VectorItem>& earlier, VectorItem* item) {
    uint32_t subShapes;
    for (int32_t& v : item->kept)
        if (!r.TakeInt(&v)) return "a shape runs past the end";
    // A sub-shape takes at least three slots, its fill, line and batch counts.
    if (!TakeCount(r, 3, &subShapes)) return "a shape's sub-shape count is larger than its data";
    item->subShapes.resize(subShapes);
    for (VectorSubShape& sub : item->subShapes) {
        uint32_t fills, lines, batches;
        if (!TakeCount(r, 1, &fills) || !TakeCount(r, 1, &lines) || !TakeCount(r, 8, &batches))
            return "a sub-shape's counts are larger than its data";
        // All three counts have now been taken, so the fills and lines are measured against what
        // is left. Two slots for each fill is the size of a solid one, its kind and colour.
        if (!r.Holds(fills, 2) || !r.Holds(lines, 1)) return "a sub-shape's counts are larger than its data";
        sub.fills.resize(fills);
        for (VectorFill& fill : sub.fills)
            if (const char* why = ReadFill(r, earlier, &fill)) return why;
        sub.lineColours.resize(lines);
        for (uint32_t& colour : sub.lineColours)
            if (!r.TakeColour(&colour)) return "a line style runs past the end";
        // The fills and lines have used up slots since the batch count was first checked, so it is
        // checked again before the vector grows.
        if (!r.Holds(batches, 8)) return "a sub-shape's batch count is larger than its data";
        sub.batches.resize(batches);
        for (VectorBatch& batch : sub.batches)
            if (const char* why = ReadBatch(r, version, fills, lines, &batch)) return why;
    }
    return nullptr;
}

const char* ReadBitmap(SlotReader& r, VectorItem* item) {
    uint32_t lengths[3];
    if (!r.TakeInt(&item->imageKind) || !r.TakeInt(&item->width) || !r.TakeInt(&item->height) ||
        !r.Take(&lengths[0]) || !r.Take(&lengths[1]) || !r.Take(&lengths[2]))
        return "a bitmap item runs past the end";
    // The sum is made in 64 bits. In 32 bits, lengths of 0xFFFFFFFF and 2 would add up to 1 and
    // pass as a tiny block.
    const uint64_t total = uint64_t{lengths[0]} + lengths[1] + lengths[2];
    // The three parts lie back to back and are padded once at their end, not one by one. Once the
    // whole block is known to be there, the offsets below stay inside it.
    const uint8_t* bytes = r.TakeBytes(total);
    if (bytes == nullptr) return "a bitmap item's data runs past the end";
    // Decoded when its texture is made: data that does not decode leaves the item without one.
    item->imageData.assign(bytes, bytes + lengths[0]);
    item->alphaData.assign(bytes + lengths[0], bytes + lengths[0] + lengths[1]);
    item->paletteData.assign(bytes + lengths[0] + lengths[1], bytes + total);
    return nullptr;
}

// --- frames and masks ---

const char* ReadFrames(SlotReader& r, uint32_t itemCount, VectorData* out) {
    uint32_t frames;
    // A frame takes at least five slots: its placement count and its four bounds.
    if (!TakeCount(r, 5, &frames)) return "the frame count is larger than the data";
    if (!TakeBounds(r, &out->frames.bounds)) return "the bounds run past the end";
    uint32_t masks;
    // The mask count and size come before the frames, but the masks themselves follow after them,
    // so the count is kept until the frames are done.
    if (!TakeCount(r, 1, &masks) || !r.TakeInt(&out->maskWidth) || !r.TakeInt(&out->maskHeight))
        return "the mask counts run past the end";
    // The bounds and mask slots have been taken since the frame count was checked, so it is
    // checked again before the resize.
    if (!r.Holds(frames, 5)) return "the frame count is larger than the data";
    out->frames.frameCount = static_cast<int32_t>(frames);
    out->frames.frames.resize(frames);
    for (VectorFrame& frame : out->frames.frames) {
        int32_t placements;
        if (!r.TakeInt(&placements) || !TakeBounds(r, &frame.bounds)) return "a frame runs past the end";
        // Each placement has a fixed size of 25 slots, so this test covers all the placements of
        // the frame before memory is set aside for them.
        if (placements < 0 || !r.Holds(static_cast<uint64_t>(placements), 25)) return "a frame's placement count is larger than its data";
        frame.placements.resize(static_cast<size_t>(placements));
        for (VectorPlacement& p : frame.placements) {
            int32_t present;
            if (!r.TakeInt(&present) || !r.TakeInt(&p.item) || !r.TakeInt(&p.depth) || !r.TakeInt(&p.clipDepth))
                return "a placement runs past the end";
            p.present = present != 0;
            // From here on p.item can be used as a position in the item list without another
            // check. That holds even for a placement whose present flag is 0.
            if (p.item < 0 || static_cast<uint32_t>(p.item) >= itemCount) return "a placement names an item that does not exist";
            // `whole` remembers a failed take through both loops; once it is false, && stops
            // further takes, and the test below reports the failure.
            bool whole = true;
            for (int32_t& v : p.multiply) whole = whole && r.TakeInt(&v);
            for (int32_t& v : p.add) whole = whole && r.TakeInt(&v);
            SpriteBoundsF bounds{};
            VectorMatrix m{};
            if (!whole || !TakeBounds(r, &bounds) || !TakeMatrix(r, &m) || !r.Skip(3)) return "a placement runs past the end";
            p.bounds = bounds;
            // The six stored values fill a 4 x 4 matrix for row vectors: (x, y, 0, 1) times it
            // gives x' = a*x + c*y + tx and y' = b*x + d*y + ty.
            const float matrix[16] = {m.a, m.b, 0, 0, m.c, m.d, 0, 0, 0, 0, 1, 0, m.tx, m.ty, 0, 1};
            std::memcpy(p.matrix, matrix, sizeof matrix);
        }
    }
    if (masks > 0) {
        // The size is tested only when there are masks. Without them it stays as stored and may
        // hold any value, so it must not be used unless `masks` is filled.
        if (out->maskWidth <= 0 || out->maskHeight <= 0 || out->maskWidth > kMaxImageSide ||
            out->maskHeight > kMaxImageSide)
            return "the mask size is outside 1-16384";
        // A 64 x 64 mask has 4096 pixels, so at 128 pixels a byte it needs at least 32 bytes to
        // pass the length test below.
        const uint64_t pixels = static_cast<uint64_t>(out->maskWidth) * static_cast<uint64_t>(out->maskHeight);
        if (!r.Holds(masks, 1)) return "the mask count is larger than the data";
        out->masks.resize(masks);
        for (std::vector<uint8_t>& mask : out->masks) {
            uint32_t length;
            if (!r.Take(&length)) return "a mask runs past the end";
            // Masks must cover their frame, so they never grow beyond what the data pays for.
            if (uint64_t{length} * kPixelsPerRunByte < pixels) return "a mask is too short for its frame";
            const uint8_t* bytes = r.TakeBytes(length);
            if (bytes == nullptr) return "a mask runs past the end";
            // The bytes are copied because the caller may free its buffer as soon as the read is
            // over.
            mask.assign(bytes, bytes + length);
        }
    }
    return nullptr;
}

// Parses in the stored order, since each part starts where the one before it ended. Returns null
// or the reason for refusal, and `out` may be partly filled after a refusal.
const char* ReadAll(const uint8_t* data, uint64_t length, VectorData* out) {
    if (data == nullptr) return "there is no data";
    SlotReader r(data, length);
    uint32_t h;
    if (!r.Take(&h)) return "the header runs past the end";
    // Version 4 holds when bit 31 of the header slot is clear. A header of 0x80000010 means that a
    // version slot comes next, then 16 bytes of shared tables.
    out->version = 4;
    if ((h & 0x80000000u) != 0 && !r.Take(&out->version)) return "the header runs past the end";
    const uint32_t sharedLength = h & 0x7FFFFFFFu;
    const uint8_t* shared = r.TakeBytes(sharedLength);
    if (shared == nullptr) return "the shared image tables run past the end";
    out->sharedTables.assign(shared, shared + sharedLength);

    uint32_t items;
    // Every item takes at least two slots, its kind and id, which also bounds the reserve below.
    if (!TakeCount(r, 2, &items)) return "the item count is larger than the data";
    out->items.reserve(items);
    for (uint32_t i = 0; i < items; ++i) {
        VectorItem item;
        if (!r.TakeInt(&item.kind) || !r.TakeInt(&item.id)) return "an item runs past the end";
        const char* why = nullptr;
        if (item.kind == VECTOR_ITEM_SHAPE) {
            why = ReadShape(r, out->version, out->items, &item);
        } else if (item.kind == VECTOR_ITEM_BITMAP) {
            why = ReadBitmap(r, &item);
        } else {
            // An item of any other kind still takes its place in the list. Leaving it out would
            // shift the positions that the placements use.
            item.kind = VECTOR_ITEM_EMPTY;
        }
        // The item joins the list only after it was read, so a shape sees just the items before it
        // as `earlier`. It is added even after a failure, as the whole result is then thrown away.
        out->items.push_back(std::move(item));
        if (why != nullptr) return why;
    }
    if (!r.TakeInt(&out->keptValue)) return "the frame record runs past the end";
    // The list holds exactly `items` entries by now, so that number is the limit for the
    // placements' item positions.
    return ReadFrames(r, items, out);
}

}  // namespace

const char* SpriteVector_Read(const uint8_t* data, uint64_t length, VectorData* out) {
    *out = VectorData{};
    const char* why = ReadAll(data, length, out);
    // Whatever was read before the failure is dropped, so a caller never sees half-read data.
    if (why != nullptr) *out = VectorData{};
    return why;
}

// --- gradients ---

uint32_t SpriteVector_GradientColourAt(const std::vector<VectorGradientStop>& stops, int32_t ratio) {
    if (stops.empty()) return 0;
    ratio = std::clamp(ratio, 0, 255);
    // Ratios before the first stop take its colour, and ratios after the last stop take that
    // one's.
    if (ratio < stops.front().ratio) return stops.front().colour;
    // The loop finds the first stop at or above the ratio, so the ratio lies between the stops i -
    // 1 and i. The stops are expected in rising order, which the reader does not check.
    size_t i = 0;
    while (i < stops.size() && stops[i].ratio < ratio) ++i;
    if (i == stops.size()) return stops.back().colour;
    // Reached when the ratio equals that of the first stop, where there is no stop before it to
    // blend with.
    if (i == 0) return stops.front().colour;
    const VectorGradientStop& lo = stops[i - 1];
    const VectorGradientStop& hi = stops[i];
    const int32_t span = hi.ratio - lo.ratio;
    // t is the weight of the upper stop in 256ths. With stops at 0 and 200, ratio 50 gives 50 *
    // 256 / 200 = 64, a quarter of the way.
    const int32_t t = span <= 0 ? 0 : std::clamp((ratio - lo.ratio) * 256 / span, 0, 256);
    uint32_t colour = 0;
    // Each of the four bytes is blended on its own, alpha included. With t = 64, a byte going from
    // 0 to 255 becomes 64 * 255 / 256 = 63; at t = 256 it is exactly the upper stop's value.
    for (int shift = 0; shift < 32; shift += 8) {
        const int32_t a = static_cast<int32_t>((lo.colour >> shift) & 0xFF);
        const int32_t b = static_cast<int32_t>((hi.colour >> shift) & 0xFF);
        const int32_t c = std::min(255, ((a * (256 - t)) >> 8) + t * b / 256);
        colour |= static_cast<uint32_t>(c) << shift;
    }
    return colour;
}

// A kind that is neither linear nor radial returns no pixels and a size of 0 x 0, which
// TextureFromPixels answers with slot -1.
std::vector<uint32_t> SpriteVector_GradientPixels(const VectorFill& gradient, int32_t* width, int32_t* height) {
    std::vector<uint32_t> pixels;
    *width = *height = 0;
    if (gradient.gradientKind == VECTOR_GRADIENT_LINEAR) {
        *width = 256;
        *height = 1;
        // Pixel i holds the colour at ratio i, so the texture is a direct table of the gradient.
        for (int32_t i = 0; i < 256; ++i) pixels.push_back(SpriteVector_GradientColourAt(gradient.stops, i));
    } else if (gradient.gradientKind == VECTOR_GRADIENT_RADIAL) {
        *width = *height = 64;
        for (int32_t i = 0; i < 64; ++i)
            for (int32_t j = 0; j < 64; ++j) {
                // The centre is pixel (31, 31), and a distance of 31 pixels stands for ratio 255.
                // A corner such as (0, 0) is about 43.8 away and gives a ratio of 360, which the
                // lookup clamps to 255, so the area outside the circle keeps the outermost colour.
                const float d = std::sqrt(static_cast<float>((j - 31) * (j - 31) + (i - 31) * (i - 31)));
                pixels.push_back(SpriteVector_GradientColourAt(gradient.stops, static_cast<int32_t>(d / 31.0f * 255.0f)));
            }
    }
    return pixels;
}
