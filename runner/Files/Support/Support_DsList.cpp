#include "Files/Support/Support_DsList.h"

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "Files/Code/Code_Numbers.h"
#include "Files/Code/Code_Operators.h"
#include "Files/Support/Support_DsTables.h"
#include "Files/Support/Support_DsValues.h"
#include "Platform/Random.h"

namespace {

// Highest index a store may extend the list to (keeps count + 16 in range).
constexpr int32_t kListMaxIndex = INT32_MAX - 2 * kDsTableGrowth;

}  // namespace

namespace {

// Whether any of the n values is marked or holds a reference: a branch-free
// pass, so a list of plain numbers is dropped at the cost of one read of it.
bool DsValues_AnyToRelease(const ScriptValue* values, int32_t n) {
    uint32_t any = 0;
    for (int32_t i = 0; i < n; ++i) {
        any |= (values[i].kind & kDsNestMarks) | static_cast<uint32_t>(DsValue_HoldsReference(&values[i]));
    }
    return any != 0;
}

}  // namespace

CDS_List::~CDS_List() {
    if (!DsValues_AnyToRelease(m_values, m_count)) {
        MemoryManager_Free(m_values);
        return;
    }
    // Clear without writing slots that are about to be freed.
    DsNest_BeginClear(this);
    for (int32_t i = 0; i < m_count; ++i) {
        ScriptValue* v = &m_values[i];
        if ((v->kind & kDsNestMarks) != 0) DsNest_DestroyMarked(v);
        v->kind &= 0x0000FFFFu;
        if (DsValue_HoldsReference(v)) ScriptValue_Free(v);
    }
    DsNest_EndClear(this);
    MemoryManager_Free(m_values);
}

void CDS_List::Reserve(int32_t slots) {
    if (slots <= m_slots) return;
    constexpr int64_t kMostSlots = INT32_MAX / sizeof(ScriptValue);  // the block size stays a 32-bit size
    slots = static_cast<int32_t>(std::max<int64_t>(slots, std::min<int64_t>(2 * static_cast<int64_t>(m_slots), kMostSlots)));
    DsValues_Grow(&m_values, slots);
    m_slots = slots;
}

void CDS_List::GrowTo(int32_t capacity) {
    Reserve(capacity);
    m_capacity = capacity;
}

void CDS_List::AddSlow(const ScriptValue* value) {
    DsStableValue held(value, m_values, m_capacity);
    if (m_count >= m_capacity) {
        if (m_count > kListMaxIndex) return;
        GrowTo(m_count + std::max(kDsTableGrowth, m_capacity / 8));
    }
    DsValue_Store(&m_values[m_count], held.Get());
    ++m_count;
}

void CDS_List::Insert(int32_t index, const ScriptValue* value) {
    if (index < 0 || index > m_count || m_count > kListMaxIndex) return;
    DsStableValue held(value, m_values, m_capacity);
    if (m_count >= m_capacity) GrowTo(m_count + kDsTableGrowth);
    std::memmove(static_cast<void*>(&m_values[index + 1]), &m_values[index],
                 sizeof(ScriptValue) * static_cast<size_t>(m_count - index));
    m_values[index] = ScriptValue_Real(0.0);  // the moved element's old bytes: not released
    DsValue_Store(&m_values[index], held.Get());
    ++m_count;
}

ScriptValue* CDS_List::Set(int32_t index, const ScriptValue* value, ScriptValue* previous) {
    if (index < 0 || index > kListMaxIndex) return previous;
    DsStableValue held(value, m_values, m_capacity);
    if (index >= m_count) m_count = index + 1;
    if (m_count >= m_capacity) GrowTo(m_count + kDsTableGrowth);
    if (previous != nullptr) DsValue_Store(previous, &m_values[index]);
    DsValue_Store(&m_values[index], held.Get());
    return previous;
}

void CDS_List::Replace(int32_t index, const ScriptValue* value) {
    if (index < 0 || index >= m_count) return;
    DsValue_Store(&m_values[index], value);
}

void CDS_List::Delete(int32_t index) {
    if (index < 0 || index >= m_count) return;
    DsValue_Release(&m_values[index]);
    std::memmove(static_cast<void*>(&m_values[index]), &m_values[index + 1],
                 sizeof(ScriptValue) * static_cast<size_t>(m_count - index - 1));
    m_values[m_count - 1] = ScriptValue_Real(0.0);
    --m_count;
}

int32_t CDS_List::FindIndex(const ScriptValue* value) const {
    for (int32_t i = 0; i < m_count; ++i)
        if (ScriptValue_Compare(&m_values[i], value, g_DsPrecision) == 0) return i;
    return -1;
}

namespace {

// Sort classes in ascending order.
enum SortClass { kSortNumber = 0, kSortNaN = 1, kSortText = 2, kSortMissingText = 3, kSortOther = 4 };

SortClass ClassOf(const ScriptValue* v, long double* number) {
    switch (v->Kind()) {
        case VALUE_REAL:
        case VALUE_BOOL: {
            const float f = Number_ToSingle(v->real);
            if (std::isnan(f)) return kSortNaN;
            *number = f;
            return kSortNumber;
        }
        case VALUE_INT32: *number = v->v32; return kSortNumber;
        case VALUE_INT64: *number = static_cast<long double>(v->v64); return kSortNumber;
        case VALUE_STRING: return v->str != nullptr ? kSortText : kSortMissingText;
        default: return kSortOther;
    }
}

}  // namespace

bool DsList_SortLess(const ScriptValue* a, const ScriptValue* b) {
    long double na = 0, nb = 0;
    const SortClass ca = ClassOf(a, &na);
    const SortClass cb = ClassOf(b, &nb);
    if (ca != cb) return ca < cb;
    switch (ca) {
        case kSortNumber: return na < nb;
        case kSortText: {
            const char* ta = a->str->text != nullptr ? a->str->text : "";
            const char* tb = b->str->text != nullptr ? b->str->text : "";
            return std::strcmp(ta, tb) < 0;  // strcmp compares unsigned bytes
        }
        case kSortOther:
            if (a->Kind() != b->Kind()) return a->Kind() < b->Kind();
            if (a->Kind() == VALUE_PTR) return std::less<const void*>()(a->ptr, b->ptr);
            return false;
        default: return false;  // NaNs and missing texts are all equal
    }
}

int32_t DsList_SortCompare(const ScriptValue* a, const ScriptValue* b) {
    long double na = 0, nb = 0;
    const bool realA = (a->Kind() == VALUE_REAL || a->Kind() == VALUE_BOOL) && ClassOf(a, &na) == kSortNumber;
    const bool realB = (b->Kind() == VALUE_REAL || b->Kind() == VALUE_BOOL) && ClassOf(b, &nb) == kSortNumber;
    if (realA && realB) return ScriptValue_Compare(a, b, g_DsPrecision);
    if (DsList_SortLess(a, b)) return -1;
    return DsList_SortLess(b, a) ? 1 : 0;
}

namespace {

// --- the sort: every element classified once, then merged by its key ---

// ScriptValue_Compare(a, b, precision) > 0 for two reals or bools (no NaN),
// from their single-precision values.
bool RealGreater(float l, float r, double precision) {
    if (std::isinf(l) && l == r) return false;
    const float d = l - r;
    if (d == 0.0f || precision > static_cast<double>(std::fabs(d))) return false;
    return !(d < 0.0f);
}

// An element as the sort sees it, for lists of every kind.
struct SortKey {
    long double number;   // kSortNumber: the value the order takes
    const char* text;     // kSortText
    const void* pointer;  // VALUE_PTR
    float single;         // reals and bools: the single-precision value
    int32_t index;        // the element's position before the sort
    ScriptValueKind kind;
    SortClass sortClass;
    bool real;  // a real or bool (no NaN): compared with the precision
};

SortKey KeyOf(const ScriptValue* v, int32_t index) {
    SortKey k{};
    k.index = index;
    k.kind = v->Kind();
    k.sortClass = ClassOf(v, &k.number);
    k.real = (k.kind == VALUE_REAL || k.kind == VALUE_BOOL) && k.sortClass == kSortNumber;
    if (k.real) k.single = static_cast<float>(k.number);
    if (k.sortClass == kSortText) k.text = v->str->text != nullptr ? v->str->text : "";
    if (k.kind == VALUE_PTR) k.pointer = v->ptr;
    return k;
}

// DsList_SortLess on keys.
bool KeyLess(const SortKey& a, const SortKey& b) {
    if (a.sortClass != b.sortClass) return a.sortClass < b.sortClass;
    switch (a.sortClass) {
        case kSortNumber: return a.number < b.number;
        case kSortText: return std::strcmp(a.text, b.text) < 0;
        case kSortOther:
            if (a.kind != b.kind) return a.kind < b.kind;
            if (a.kind == VALUE_PTR) return std::less<const void*>()(a.pointer, b.pointer);
            return false;
        default: return false;
    }
}

// DsList_SortCompare(a, b) > 0 on keys (the order is strict weak outside
// pairs of reals, so "b before a" is all there is to test there).
bool KeyGreater(const SortKey& a, const SortKey& b, double precision) {
    if (a.real && b.real) return RealGreater(a.single, b.single, precision);
    return KeyLess(b, a);
}

// A list of reals and bools alone (no NaN).
struct RealKey {
    float single;
    int32_t index;
};

// A single-precision value (no NaN) as an unsigned number that orders as
// the value does; both zeros give the same number. SingleOf undoes it.
uint32_t OrderedBits(float f) {
    const uint32_t bits = std::bit_cast<uint32_t>(f == 0.0f ? 0.0f : f);
    return (bits & 0x80000000u) != 0 ? ~bits : bits | 0x80000000u;
}
float SingleOf(uint32_t ordered) {
    return std::bit_cast<float>((ordered & 0x80000000u) != 0 ? ordered & 0x7FFFFFFFu : ~ordered);
}

// One LSD radix sort of keys by their top 32 bits in digits of kDigitBits
// (a digit all keys share takes no pass); keys of equal top bits keep their order.
template <int32_t kDigitBits>
void RadixSortByHigh32(std::vector<uint64_t>* keys, std::vector<uint64_t>* scratch) {
    constexpr int32_t kDigits = (32 + kDigitBits - 1) / kDigitBits;
    constexpr uint32_t kBuckets = 1u << kDigitBits;
    const size_t n = keys->size();
    std::vector<std::array<uint32_t, kBuckets>> counts(kDigits);
    for (const uint64_t key : *keys) {
        const auto high = static_cast<uint32_t>(key >> 32);
        for (int32_t d = 0; d < kDigits; ++d) ++counts[static_cast<size_t>(d)][(high >> (kDigitBits * d)) & (kBuckets - 1)];
    }
    if (scratch->size() < n) scratch->resize(n);
    uint64_t* in = keys->data();
    uint64_t* out = scratch->data();
    for (int32_t d = 0; d < kDigits; ++d) {
        const int32_t shift = 32 + kDigitBits * d;
        std::array<uint32_t, kBuckets>& next = counts[static_cast<size_t>(d)];
        if (next[(in[0] >> shift) & (kBuckets - 1)] == n) continue;
        uint32_t sum = 0;
        for (uint32_t& c : next) sum += std::exchange(c, sum);
        for (size_t i = 0; i < n; ++i) out[next[(in[i] >> shift) & (kBuckets - 1)]++] = in[i];
        std::swap(in, out);
    }
    if (in != keys->data()) std::memcpy(keys->data(), in, sizeof(uint64_t) * n);
}

// Sorts keys by their top 32 bits, keys of equal top bits keeping their
// order: short lists by a plain sort, which gives the same when the low 32
// bits rise with the position, as the callers' do; longer ones by radix, in
// digits whose count tables stay small beside the list.
void SortByHigh32(std::vector<uint64_t>* keys, std::vector<uint64_t>* scratch) {
    constexpr size_t kPlainSortBelow = 64, kWideDigitsFrom = 8192;
    if (keys->size() < kPlainSortBelow) {
        std::sort(keys->begin(), keys->end());
    } else if (keys->size() < kWideDigitsFrom) {
        RadixSortByHigh32<8>(keys, scratch);
    } else {
        RadixSortByHigh32<11>(keys, scratch);
    }
}

// The ascending order of a list of reals alone, as positions in the low 32
// bits of `order`. When every two neighbours of the values in plain order
// are equal or lie at least the precision apart, so do any two values (a
// wider gap rounds to no smaller a difference): RealGreater is then the
// plain > and a strict weak order, under which the merge's order is the one
// stable order there is, and a sort by value and then position gives it.
// Otherwise the merge itself decides.
void RealOrder(const ScriptValue* values, int32_t count, double precision, std::vector<uint64_t>* order,
               std::vector<uint64_t>* scratch) {
    const auto n = static_cast<size_t>(count);
    std::vector<uint64_t>& keys = *order;
    keys.resize(n);
    for (int32_t i = 0; i < count; ++i)
        keys[static_cast<size_t>(i)] =
            static_cast<uint64_t>(OrderedBits(Number_ToSingle(values[i].real))) << 32 | static_cast<uint32_t>(i);
    SortByHigh32(&keys, scratch);
    bool apart = true;
    for (size_t i = 1; i < n && apart; ++i) {
        const float d = SingleOf(static_cast<uint32_t>(keys[i] >> 32)) - SingleOf(static_cast<uint32_t>(keys[i - 1] >> 32));
        apart = d == 0.0f || !(precision > static_cast<double>(std::fabs(d)));
    }
    if (apart) return;
    std::vector<RealKey> merged(n);
    for (int32_t i = 0; i < count; ++i) merged[static_cast<size_t>(i)] = {Number_ToSingle(values[i].real), i};
    DsValues_StableMerge(&merged, [precision](const RealKey& a, const RealKey& b) {
        return RealGreater(a.single, b.single, precision);
    });
    for (size_t i = 0; i < n; ++i) keys[i] = static_cast<uint32_t>(merged[i].index);
}

// A list of texts alone: the first 8 bytes (up to the terminator, zero
// filled) as a big-endian number order as strcmp orders them.
struct TextKey {
    uint64_t prefix;
    const char* text;
    int32_t index;
    bool ends;  // the text ends within the prefix
};

TextKey TextKeyOf(const char* text, int32_t index) {
    TextKey k{0, text, index, false};
    int32_t n = 0;
    while (n < 8 && text[n] != '\0') {
        k.prefix |= static_cast<uint64_t>(static_cast<unsigned char>(text[n])) << (56 - 8 * n);
        ++n;
    }
    k.ends = n < 8;
    return k;
}

// The ascending order of a list of texts alone, as positions. Byte order is a strict weak
// order, so the merge's order is the one stable order: texts by their bytes,
// equal texts by position.
void TextOrder(const ScriptValue* values, int32_t count, std::vector<uint64_t>* order, std::vector<TextKey>* scratch) {
    std::vector<TextKey>& keys = *scratch;
    keys.resize(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        const char* text = values[i].str->text;
        keys[static_cast<size_t>(i)] = TextKeyOf(text != nullptr ? text : "", i);
    }
    std::sort(keys.begin(), keys.end(), [](const TextKey& a, const TextKey& b) {
        if (a.prefix != b.prefix) return a.prefix < b.prefix;
        if (!a.ends) {
            const int c = std::strcmp(a.text + 8, b.text + 8);
            if (c != 0) return c < 0;
        }
        return a.index < b.index;
    });
    order->resize(keys.size());
    for (size_t i = 0; i < keys.size(); ++i) (*order)[i] = static_cast<uint32_t>(keys[i].index);
}

// The sort's working space, kept from one sort to the next: sorting a long
// list again takes no fresh pages (which cost more than the sort itself).
struct ListSortScratch {
    std::vector<uint64_t> order;  // the ascending order as positions (in the low 32 bits)
    std::vector<uint64_t> radix;
    std::vector<TextKey> texts;
    std::vector<ScriptValue> moved;
};

ListSortScratch& SortScratch() {
    thread_local ListSortScratch scratch;
    return scratch;
}

}  // namespace

void CDS_List::Sort(bool ascending) {
    if (m_count < 2) return;
    // Each element is classified once; lists of reals alone and of texts
    // alone, the common ones, sort on the smaller keys they need.
    bool allReals = true, allTexts = true;
    for (int32_t i = 0; i < m_count && (allReals || allTexts); ++i) {
        const ScriptValue* v = &m_values[i];
        const ScriptValueKind kind = v->Kind();
        allReals = allReals && (kind == VALUE_REAL || kind == VALUE_BOOL) && !std::isnan(v->real);
        allTexts = allTexts && kind == VALUE_STRING && v->str != nullptr;
    }
    const double precision = g_DsPrecision;
    const auto n = static_cast<size_t>(m_count);
    ListSortScratch& scratch = SortScratch();
    std::vector<uint64_t>& order = scratch.order;
    if (allReals) {
        RealOrder(m_values, m_count, precision, &order, &scratch.radix);
    } else if (allTexts) {
        TextOrder(m_values, m_count, &order, &scratch.texts);
    } else {
        std::vector<SortKey> keys(n);
        for (int32_t i = 0; i < m_count; ++i) keys[static_cast<size_t>(i)] = KeyOf(&m_values[i], i);
        DsValues_StableMerge(&keys, [precision](const SortKey& a, const SortKey& b) { return KeyGreater(a, b, precision); });
        order.resize(n);
        for (size_t i = 0; i < n; ++i) order[i] = static_cast<uint32_t>(keys[i].index);
    }
    // The 16-byte values move into place unchanged. Descending is the
    // ascending result reversed: equal elements end reversed.
    std::vector<ScriptValue>& moved = scratch.moved;
    if (moved.size() < n) moved.resize(n);
    for (size_t i = 0; i < n; ++i) moved[ascending ? i : n - 1 - i] = m_values[static_cast<uint32_t>(order[i])];
    std::memcpy(static_cast<void*>(m_values), moved.data(), sizeof(ScriptValue) * n);
}

void CDS_List::Shuffle() {
    const int64_t swaps = 8 * static_cast<int64_t>(m_count);
    for (int64_t i = 1; i <= swaps; ++i) {
        const uint32_t a = Random_Int(m_count);
        const uint32_t b = Random_Int(m_count);
        std::swap(m_values[a], m_values[b]);
    }
}

void CDS_List::Clear() {
    DsNest_BeginClear(this);
    for (int32_t i = 0; i < m_count; ++i) {
        ScriptValue* v = &m_values[i];
        if ((v->kind & kDsNestMarks) != 0) DsNest_DestroyMarked(v);
        v->kind &= 0x0000FFFFu;
        DsValue_Release(v);
    }
    m_count = 0;
    DsNest_EndClear(this);
}

void CDS_List::Copy(const CDS_List* source) {
    if (source == this) return;
    if (source == nullptr) {
        Clear();
        return;
    }
    // Slots that fall past the new capacity are released, so nothing is left
    // holding references outside the capacity.
    DsValues_Release(m_values, source->m_capacity, m_capacity);
    if (source->m_capacity > 0) Reserve(source->m_capacity);
    m_count = source->m_count;
    m_capacity = source->m_capacity;
    for (int32_t i = 0; i < m_capacity; ++i) DsValue_Store(&m_values[i], &source->m_values[i]);
}
