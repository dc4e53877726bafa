/*
 * Checks how data structures are saved as text and read back. Lists, stacks, queues, grids and
 * priority queues become hex records that start with a type tag and sizes, while a map becomes
 * comma-separated entries with no length in front. The tests pin exact texts first, then compare a
 * structure's text before and after a round trip. The rest feed Read cut, damaged or impossible
 * input, where a refusal must return false and leave the target as it was.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "DsTestSupport.h"
#include "Files/Code/Code_Array.h"
#include "Files/Support/Support_Stream.h"

namespace {

using TextTest = DsTest;
using Strings = std::vector<std::string>;

// Works for any structure with a Write that sets a char pointer, the maps with their own format
// included.
template <typename T>
std::string TextOf(const T& structure) {
    char* text = nullptr;
    structure.Write(&text);
    return Take(text);
}

// Gives the eight hex digits of a 32-bit word as a record holds it, lowest byte first: 301 is
// 0x12D and becomes 2D010000.
std::string Hex32(int32_t v) {
    CStream s(0);
    s.WriteInteger(v);
    char* t = nullptr;
    s.ToHexText(&t);
    return Take(t);
}

// Gives the sixteen hex digits of a real, lowest byte first: 1.0 becomes 000000000000F03F.
std::string HexReal(double d) {
    CStream s(0);
    s.WriteReal(d);
    char* t = nullptr;
    s.ToHexText(&t);
    return Take(t);
}

TEST_F(TextTest, ExactRecords) {
    CDS_List list;
    list.Add(Val(1).p());
    // The parts are the tag 301, a count of 1, the kind 0 for a real, and the eight bytes of 1.0.
    EXPECT_EQ(TextOf(list), "2D0100000100000000000000000000000000F03F");

    CDS_Stack stack;
    stack.Push(Val("a").p());
    // A text value is kind 1, then its length, then its bytes: here length 1 and 61 for the letter
    // a.
    EXPECT_EQ(TextOf(stack), "6500000001000000010000000100000061");

    CDS_Queue queue;
    EXPECT_EQ(TextOf(queue), "C9000000000000000000000000000000");
    queue.Enqueue(Val(1).p());
    // After the tag come the tail, the head and the capacity. One value gives tail 1, head 0 and
    // capacity 16, and all 16 slots are written, the 15 unused ones as real zeros.
    std::string expected = "C9000000" + Hex32(1) + Hex32(0) + Hex32(16) + "00000000" + HexReal(1);
    for (int i = 1; i < 16; ++i) expected += "00000000" + HexReal(0);
    EXPECT_EQ(TextOf(queue), expected);

    CDS_Grid grid(2, 1);
    grid.SetCell(0, 0, Val(1).p());
    grid.SetCell(1, 0, Val(2).p());
    EXPECT_EQ(TextOf(grid), "59020000020000000100000000000000000000000000F03F000000000000000000000040");

    CDS_Priority pq;
    pq.Add(Val("x").p(), Val(5).p());
    // The priority, 5, is written before the value it belongs to.
    EXPECT_EQ(TextOf(pq), "F501000001000000000000000000000000001440010000000100000078");
}

TEST_F(TextTest, MapText) {
    CDS_Map a;
    a.Add(Val("a").p(), Val(1).p());
    // The leading digit gives the kinds: 1 is added for a text key and 2 for a text value. Reals
    // are written highest byte first without their trailing zero bytes, so 1.0, which is
    // 3FF0000000000000, shrinks to 3FF0.
    EXPECT_EQ(TextOf(a), "1:61:3FF0");
    CDS_Map b;
    b.Add(Val(2).p(), Val("x").p());
    EXPECT_EQ(TextOf(b), "2:40:78");
    CDS_Map empty;
    EXPECT_EQ(TextOf(empty), "");
    CDS_Map both;
    both.Add(Val("k").p(), Val("v").p());
    both.Add(Val(0).p(), Val(-0.5).p());
    // The real 0 has only zero bytes, so its field is empty. It was added second but comes out
    // first, because a map is written in its iteration order and not in the order of adding.
    EXPECT_EQ(TextOf(both), "0::BFE0,3:6B:76");
}

// A heap copy of exactly the text and its terminator, so a read past the end is caught.
class ExactText {
public:
    explicit ExactText(const std::string& text) : m_bytes(new char[text.size() + 1]) {
        std::memcpy(m_bytes.get(), text.c_str(), text.size() + 1);
    }
    // The pointer lasts only as long as the object. A temporary passed straight to Read lives
    // until that full expression ends, which is long enough.
    const char* c_str() const { return m_bytes.get(); }

private:
    std::unique_ptr<char[]> m_bytes;
};

TEST_F(TextTest, ExactStringsRoundTrip) {
    const std::string list = "2D0100000100000000000000000000000000F03F";
    const std::string stack = "6500000001000000010000000100000061";
    CDS_List l;
    // The second argument picks the layout: false is the current one, true the older one. A map
    // has a single format, so its Read takes the text alone.
    ASSERT_TRUE(l.Read(ExactText(list).c_str(), false));
    EXPECT_EQ(Show(l.GetItem(0)), "1");
    EXPECT_EQ(TextOf(l), list);
    CDS_Stack st;
    ASSERT_TRUE(st.Read(ExactText(stack).c_str(), false));
    EXPECT_EQ(Show(st.Top()), "a");
    EXPECT_EQ(TextOf(st), stack);
    for (const std::string text : {"1:61:3FF0", "2:40:78"}) {
        CDS_Map m;
        ASSERT_TRUE(m.Read(ExactText(text).c_str()));
        EXPECT_EQ(TextOf(m), text);
    }
    CDS_Map m;
    ASSERT_TRUE(m.Read("2:40:78"));
    EXPECT_EQ(Show(&m.Find(Val(2).p())->value), "x");
}

// A map text has no length: a cut at a field boundary can still be a whole
// text. Every cut is either refused (the map unchanged) or read cleanly, and
// nothing is read past the end.
TEST_F(TextTest, CutMapTextsNeverReadPastTheEnd) {
    // The four entries use each leading digit once, and the last has an empty key and an empty
    // value, so cuts fall in every kind of field.
    const std::string text = "1:61:3FF0,3:6B6579:76616C7565,0:4059:BFF8,2::";
    CDS_Map map;
    map.Add(Val("before").p(), Val(1).p());
    // A cut of 0 is the empty text, which reads as an empty map. A cut of 8 leaves 3FF, an odd
    // number of digits, and is refused, while a cut of 9 ends after the first entry and is a whole
    // text.
    for (size_t cut = 0; cut < text.size(); ++cut) {
        const bool read = map.Read(ExactText(text.substr(0, cut)).c_str());
        if (!read) {
            ASSERT_EQ(map.GetCount(), 1) << cut;
            EXPECT_NE(map.Find(Val("before").p()), nullptr) << cut;
        } else {
            // A successful read has replaced the contents, so the original entry is put back for
            // the next cut.
            map.RemoveAll();
            map.Add(Val("before").p(), Val(1).p());
        }
    }
    ASSERT_TRUE(map.Read(ExactText(text).c_str()));
    EXPECT_EQ(map.GetCount(), 4);
}

TEST_F(TextTest, MapTextReads) {
    CDS_Map map;
    // Missing bytes of a real count as zero: 40 is read as 2.0, and the empty value field as 0.
    ASSERT_TRUE(map.Read("1:61:3FF0,0:40:"));
    EXPECT_EQ(map.GetCount(), 2);
    EXPECT_EQ(Show(&map.Find(Val("a").p())->value), "1");
    EXPECT_EQ(Show(&map.Find(Val(2).p())->value), "0");

    ASSERT_TRUE(map.Read("1:61:3FF0,1:61:40"));  // a repeated key stays twice; lookups find the first
    EXPECT_EQ(map.GetCount(), 2);
    EXPECT_EQ(Show(&map.Find(Val("a").p())->value), "1");

    ASSERT_TRUE(map.Read("3:6b:76"));  // lower-case digits decode too
    EXPECT_EQ(Show(&map.Find(Val("k").p())->value), "v");

    // An empty text is a valid empty map, so it succeeds and drops what was there. A null pointer
    // is refused instead, as the next test shows.
    ASSERT_TRUE(map.Read(""));
    EXPECT_TRUE(map.Empty());
}

TEST_F(TextTest, MalformedMapTextIsRefusedAndChangesNothing) {
    CDS_Map map;
    map.Add(Val("keep").p(), Val(1).p());
    // The texts cover missing fields, stray separators, unknown leading digits, odd digit counts,
    // a digit that is not hex, and trailing characters. One real key has nine bytes, one more than
    // a real can hold.
    for (const char* bad : {"1", "1:", "1:61", "1:61:3FF0,", "4:61:40", "x:61:40", "1:6:40", "1:61:3F0",
                            "0:0102030405060708FF:40", "1:61:3FF0:", "1:61:3FG0", "1;61:40", ",1:61:40",
                            "1:61:40,,1:62:40", "0:40:40 "}) {
        EXPECT_FALSE(map.Read(bad)) << bad;
        EXPECT_EQ(map.GetCount(), 1) << bad;
        EXPECT_EQ(Show(&map.Find(Val("keep").p())->value), "1") << bad;
    }
    EXPECT_FALSE(map.Read(nullptr));
}

// Read drops the old entries the way RemoveAll does, not the way Clear does, so a marked child
// list stays alive.
TEST_F(TextTest, ReadingReplacesTheMapWithoutDestroyingNested) {
    const int32_t child = DsTable_New(&g_DsLists);
    CDS_Map map;
    map.Add(Val("child").p(), Val::Marked(child, kDsNestList).p());
    ASSERT_TRUE(map.Read("1:61:40"));
    EXPECT_NE(DsList_Get(child), nullptr);
    EXPECT_EQ(map.GetCount(), 1);
}

// Writes, reads back into a fresh structure and writes again.
template <typename T>
void ExpectRoundTrip(const T& original, const std::function<T*()>& make) {
    // Comparing texts also checks what the values alone would not show, such as a queue's head and
    // capacity.
    const std::string text = TextOf(original);
    // The caller supplies the construction because a grid needs a size. The new structure belongs
    // to this function, which deletes it at the end.
    T* copy = make();
    ASSERT_TRUE(copy->Read(text.c_str(), false)) << text;
    EXPECT_EQ(TextOf(*copy), text);
    delete copy;
}

TEST_F(TextTest, RoundTrips) {
    CDS_List list;
    list.Add(Val(1.5).p());
    list.Add(Val("text").p());
    list.Add(Val("").p());
    Val array;
    ScriptArray_SetElement(array.get(), Val("in array").p(), 0);
    // An index one row stride further on puts this element in a second row, so the array is saved
    // with more than one row.
    ScriptArray_SetElement(array.get(), Val(7).p(), kArrayRowStride + 2);
    list.Add(array.p());
    ExpectRoundTrip<CDS_List>(list, [] { return new CDS_List(); });

    CDS_Stack stack;
    stack.Push(Val("bottom").p());
    stack.Push(Val(2).p());
    ExpectRoundTrip<CDS_Stack>(stack, [] { return new CDS_Stack(); });

    CDS_Queue queue;
    // Twenty values outgrow the 16 slots a queue starts with, and the dequeue makes the saved
    // state more than a plain run of additions.
    for (int i = 0; i < 20; ++i) queue.Enqueue(Val(i).p());
    queue.Dequeue();
    ExpectRoundTrip<CDS_Queue>(queue, [] { return new CDS_Queue(); });

    CDS_Priority pq;
    pq.Add(Val("low").p(), Val(1).p());
    pq.Add(Val("high").p(), Val(9).p());
    ExpectRoundTrip<CDS_Priority>(pq, [] { return new CDS_Priority(); });

    CDS_Grid grid(3, 2);
    grid.SetCell(2, 1, Val("corner").p());
    grid.SetCell(1, 0, Val(-4).p());
    // The target starts at 1 by 1, so Read has to take the size of 3 by 2 from the text.
    ExpectRoundTrip<CDS_Grid>(grid, [] { return new CDS_Grid(1, 1); });
    CDS_Grid read(1, 1);
    ASSERT_TRUE(read.Read(TextOf(grid).c_str(), false));
    EXPECT_EQ(Show(read.GetCell(2, 1)), "corner");
    EXPECT_EQ(Show(read.GetCell(1, 0)), "-4");

    CDS_Map map;
    map.Add(Val("a").p(), Val(1).p());
    map.Add(Val(2.25).p(), Val("two").p());
    // An empty text key and a real key of 0 both give an empty field, and only the leading digit
    // tells them apart. The value has non-zero low bytes, so little or nothing of it can be
    // trimmed.
    map.Add(Val("").p(), Val(-1e300).p());
    CDS_Map back;
    ASSERT_TRUE(back.Read(TextOf(map).c_str()));
    EXPECT_EQ(TextOf(back), TextOf(map));
    EXPECT_EQ(back.Find(Val("").p())->value.real, -1e300);
}

// Reals, texts and arrays come back with their contents. Other kinds keep at most their kind: the
// integer 99 returns as an integer 0, and an object, which needs a payload, returns as undefined.
TEST_F(TextTest, OtherKindsComeBackWithoutPayload) {
    CDS_List list;
    list.Add(Val(ScriptValue_Int64(99)).p());
    list.Add(Val(ScriptValue_Bool(true)).p());
    list.Add(Val().p());
    list.Add(Val::Marked(3, kDsNestMap).p());
    Val object;
    object.v.kind = VALUE_OBJECT;  // cannot stand with a zero payload
    list.Add(object.p());
    const std::string text = TextOf(list);
    // The mark comes off only after the text is made, so the text still holds the marked kind.
    list.m_values[3].kind = VALUE_REAL;

    CDS_List back;
    ASSERT_TRUE(back.Read(text.c_str(), false));
    ASSERT_EQ(back.GetCount(), 5);
    EXPECT_EQ(back.GetItem(0)->kind, VALUE_INT64);
    EXPECT_EQ(back.GetItem(0)->v64, 0);
    EXPECT_EQ(back.GetItem(1)->kind, VALUE_BOOL);
    EXPECT_EQ(back.GetItem(1)->v64, 0);
    EXPECT_EQ(back.GetItem(2)->kind, VALUE_UNDEFINED);
    EXPECT_EQ(back.GetItem(3)->kind, VALUE_REAL);  // the mark is gone
    EXPECT_EQ(back.GetItem(3)->real, 0.0);
    EXPECT_EQ(back.GetItem(4)->kind, VALUE_UNDEFINED);
}

TEST_F(TextTest, WrongTagLeavesTheStructure) {
    CDS_List list;
    list.Add(Val(1).p());
    CDS_Stack stack;
    stack.Push(Val("a").p());
    // A list's text starts with 301 and a stack expects 101, so it is refused before anything in
    // the stack changes.
    EXPECT_FALSE(stack.Read(TextOf(list).c_str(), false));
    EXPECT_EQ(TextOf(stack), "6500000001000000010000000100000061");
}

TEST_F(TextTest, LegacyLayout) {
    // The older layout: every value is a kind word, a real and a text.
    CStream old(0);
    old.WriteInteger(kDsTagList);
    old.WriteInteger(2);
    // The kind word is 0 and the real is 5, yet the value is expected back as the text that
    // follows them.
    old.WriteInteger(0);
    old.WriteReal(5);
    old.WriteString("hi");
    old.WriteInteger(1);
    old.WriteReal(0);
    old.WriteString(nullptr);
    char* text = nullptr;
    old.ToHexText(&text);
    const std::string legacy = Take(text);

    CDS_List list;
    ASSERT_TRUE(list.Read(legacy.c_str(), true));
    ASSERT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.GetItem(0)->kind, VALUE_STRING);
    EXPECT_EQ(Show(list.GetItem(0)), "hi");
    EXPECT_EQ(Show(list.GetItem(1)), "");

    CDS_List current;
    current.Add(Val(1).p());
    // The record has 12 bytes after its tag and count. The older layout spends them on the kind
    // word and the real, which leaves nothing for the text.
    EXPECT_FALSE(list.Read(TextOf(current).c_str(), true));  // misread: runs out of bytes
    EXPECT_EQ(list.GetCount(), 2);
}

// Every structure with a known text: cutting the text anywhere, or damaging
// any one character, is refused and leaves the structure as it was.
TEST_F(TextTest, CutOrDamagedRecordsAreRefused) {
    CDS_List list;
    list.Add(Val(1).p());
    list.Add(Val("ab").p());
    Val array;
    ScriptArray_SetElement(array.get(), Val("x").p(), 1);
    list.Add(array.p());
    CDS_Stack stack;
    stack.Push(Val("a").p());
    CDS_Queue queue;
    queue.Enqueue(Val(1).p());
    CDS_Priority pq;
    pq.Add(Val("x").p(), Val(5).p());
    CDS_Grid grid(2, 1);
    grid.SetCell(1, 0, Val("g").p());

    struct Subject {
        std::string text;
        std::function<bool(const char*)> read;  // reads into a structure holding "before"
        std::function<std::string()> now;
        std::string before;
    };
    // Each target holds something other than the text it will be given, so a partial read would
    // show up in its own text.
    CDS_List targetList;
    targetList.Add(Val("before").p());
    CDS_Stack targetStack;
    targetStack.Push(Val("before").p());
    CDS_Queue targetQueue;
    targetQueue.Enqueue(Val("before").p());
    CDS_Priority targetPq;
    targetPq.Add(Val("before").p(), Val(0).p());
    CDS_Grid targetGrid(1, 2);
    std::vector<Subject> subjects = {
        {TextOf(list), [&](const char* t) { return targetList.Read(t, false); }, [&] { return TextOf(targetList); }, ""},
        {TextOf(stack), [&](const char* t) { return targetStack.Read(t, false); }, [&] { return TextOf(targetStack); }, ""},
        {TextOf(queue), [&](const char* t) { return targetQueue.Read(t, false); }, [&] { return TextOf(targetQueue); }, ""},
        {TextOf(pq), [&](const char* t) { return targetPq.Read(t, false); }, [&] { return TextOf(targetPq); }, ""},
        {TextOf(grid), [&](const char* t) { return targetGrid.Read(t, false); }, [&] { return TextOf(targetGrid); }, ""},
    };
    for (Subject& s : subjects) {
        // The empty strings above are only placeholders. The real starting text is taken here, and
        // later also serves to restore the target.
        s.before = s.now();
        // The sizes at the front say how much must follow, so a cut between two whole values is
        // refused too, unlike in a map text.
        for (size_t cut = 0; cut < s.text.size(); ++cut) {
            const ExactText prefix(s.text.substr(0, cut));
            EXPECT_FALSE(s.read(prefix.c_str())) << s.text << " cut at " << cut;
            EXPECT_EQ(s.now(), s.before) << s.text << " cut at " << cut;
        }
        for (size_t at = 0; at < s.text.size(); ++at) {
            std::string damaged = s.text;
            // G is not a hex digit, so one anywhere in the record must make the read fail.
            damaged[at] = 'G';
            EXPECT_FALSE(s.read(damaged.c_str())) << damaged;
            EXPECT_EQ(s.now(), s.before);
            // Any digit in any place: either a clean read or a clean refusal.
            for (const char digit : std::string("0F8")) {
                damaged[at] = digit;
                if (!s.read(damaged.c_str())) { EXPECT_EQ(s.now(), s.before); }
                // A changed digit can still give a valid record, which replaces the contents.
                // Reading the starting text again resets the target for the next digit.
                s.read(s.before.c_str());
            }
        }
        // The undamaged text must still be accepted, which shows that the refusals came from the
        // cuts and the damage.
        EXPECT_TRUE(s.read(s.text.c_str()));
        EXPECT_EQ(s.now(), s.text);
    }
}

TEST_F(TextTest, ImpossibleSizesAreRefused) {
    auto record = [](std::initializer_list<int32_t> words) {
        std::string text;
        for (int32_t w : words) text += Hex32(w);
        return text;
    };
    CDS_Queue queue;
    // The words after the tag 201 are the tail, the head and the capacity, in that order, so the
    // first record has tail 1 and head 2.
    for (const std::string& bad : {record({201, 1, 2, 2, 0, 0, 0, 0}),    // head past tail
                                   record({201, 3, 0, 2, 5, 0, 5, 0}),    // tail past capacity
                                   record({201, 0, -1, 0}),               // negative head
                                   record({201, 0, 0, 0x7FFFFFFF})}) {    // capacity beyond the text
        EXPECT_FALSE(queue.Read(bad.c_str(), false)) << bad;
    }
    // Equal head and tail mean an empty queue, and this is allowed even at the very end of the
    // slots.
    EXPECT_TRUE(queue.Read(record({201, 1, 1, 1, 5, 0, 0}).c_str(), false));  // head == tail == capacity
    EXPECT_TRUE(queue.Empty());

    CDS_Grid grid(1, 1);
    EXPECT_FALSE(grid.Read(record({601, -1, 1}).c_str(), false));
    // 65536 times 65536 is 2 to the power 32, which wraps to 0 in 32 bits. The size must still be
    // seen as far more cells than the text holds.
    EXPECT_FALSE(grid.Read(record({601, 65536, 65536, 5}).c_str(), false));
    // A grid of 2 by 1 needs two cells, but only one word follows the sizes.
    EXPECT_FALSE(grid.Read(record({601, 2, 1, 5}).c_str(), false));
    EXPECT_EQ(grid.m_width, 1);
    // A width of 0 is valid: the height of 7 is kept, and no cells are allocated.
    EXPECT_TRUE(grid.Read(record({601, 0, 7}).c_str(), false));
    EXPECT_EQ(grid.m_height, 7);
    EXPECT_EQ(grid.m_cells, nullptr);

    CDS_List list;
    EXPECT_FALSE(list.Read(record({301, -1}).c_str(), false));
    // The count is checked against what the text can hold, so a huge count followed by a single
    // word is refused.
    EXPECT_FALSE(list.Read(record({301, 0x7FFFFFFF, 5}).c_str(), false));
    EXPECT_FALSE(list.Read(record({301, 1, 1, 0x7FFFFFFF}).c_str(), false));  // a text longer than the record
    EXPECT_FALSE(list.Read(record({301, 1, 2, 0x7FFFFFFF}).c_str(), false));  // an array with too many rows
    // Kind 2 is an array, followed by its number of rows and then the length of each row, here one
    // row of length -1.
    EXPECT_FALSE(list.Read(record({301, 1, 2, 1, -1}).c_str(), false));
    EXPECT_FALSE(list.Read("", false));
    EXPECT_FALSE(list.Read(nullptr, false));
    EXPECT_TRUE(list.Read((record({301, 1, 0}) + HexReal(3) + "ABCDEF").c_str(), false));  // extra bytes ignored
    EXPECT_EQ(Show(list.GetItem(0)), "3");

    // An array nested deeper than the saved limit is refused, not followed down.
    std::string deep = record({301, 1});
    // Each group of three words is an array with one row of one element, and that element is the
    // next group, which makes 600 levels.
    for (int i = 0; i < 600; ++i) deep += record({2, 1, 1});
    deep += record({5});
    EXPECT_FALSE(list.Read(deep.c_str(), false));
    // The one value is the 3 read above, so the refused text left the list alone.
    EXPECT_EQ(list.GetCount(), 1);
}

TEST_F(TextTest, ArrayHoldingItselfIsWrittenToALimitedDepth) {
    Val array;
    ScriptArray_SetElement(array.get(), Val(1).p(), 0);
    ScriptValue* slot = ScriptValue_ArrayElementForWrite(array.get(), 1);
    ASSERT_NE(slot, nullptr);
    slot->Assign(array.v);  // the array now holds itself
    CDS_List list;
    list.Add(array.p());
    const std::string text = TextOf(list);
    // One level takes 48 characters: three words for the array, then a kind and a real for element
    // 0. More than 1000 characters therefore means about twenty levels or more were written before
    // the writer stopped.
    EXPECT_GT(text.size(), 1000u);
    CDS_List back;
    // The depth at which writing stops must lie within what Read accepts, or a structure could
    // save a text that it cannot load.
    EXPECT_TRUE(back.Read(text.c_str(), false));
    // Break the cycle so the test leaves nothing behind.
    ScriptValue_SetReal(slot, 0);
}

}  // namespace
