// The Array standard object: the constructor, the generic and the
// element-store methods, sort, the callback walks, and what they do when the
// callback changes the Array under them.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "JSStandardFixture.h"
#include "Files/javascript/JS_ArrayMethods.h"

namespace {

using JSArrayMethods = JSStandardTest;

// A hole is an unset value in the element store. MakeArray leaves its flags clear, while an
// undefined element is a stored value with flags of its own.
ScriptValue Hole() { return JS_UnsetValue(); }

// Reads "length" as a script would and not the store's slot count, so a test that also checks
// Elements notices when the two disagree.
std::string LengthText(VxObjectBase* array) {
    Held length;
    JS_Get(array, &length.v, "length");
    return length.v.Kind() == VALUE_REAL ? std::to_string(static_cast<int64_t>(length.v.real)) : "<none>";
}

// a = a.concat(a) until it throws (at most `most` times); the doublings done.
int Doublings(ScriptValue* a, int most) {
    int doublings = 0;
    // Starting from one element, k turns give 2^k elements, so the number returned also tells the
    // length reached.
    for (; doublings < most; ++doublings) {
        Held next, concat;
        JS_Get(a->obj, &concat.v, "concat");
        ScriptValue args[1] = {*a};
        JS_CallFunction(a->obj, &next.v, concat.v.obj, 1, args);
        // Leaves before the assignment, so `a` keeps the last Array that fitted and the refused
        // turn is not counted.
        if (g_JSException.active) break;
        JS_Assign(a, next.v);
    }
    return doublings;
}

// A hole gives neither text nor separator, so a, hole, c joins to "a-c". Undefined and null give
// empty text but keep their separator, hence "a--c". An undefined passed as separator is turned
// into text, while a missing one means a comma.
TEST_F(JSArrayMethods, JoinDropsTheSeparatorAfterAHoleNotAfterUndefined) {
    const struct {
        VxObjectBase* array;
        ScriptValue separator;  // unset: no argument
        const char* expected;
    } cases[] = {
        {MakeArray({Str("a"), Hole(), Str("c")}), Str("-"), "a-c"},
        {MakeArray({Str("a"), ScriptValue_Undefined(), Str("c")}), Str("-"), "a--c"},
        {MakeArray({Str("a"), JS_NullValue(), Str("c")}), Str("-"), "a--c"},
        {MakeArray({R(1), R(2)}), JS_UnsetValue(), "1,2"},
        {MakeArray({R(1), R(2)}), ScriptValue_Undefined(), "1undefined2"},
        {MakeArray({}), Str("-"), ""},
    };
    for (const auto& c : cases) {
        Held text;
        // An unset value in the list would still count as one argument, so the case without a
        // separator needs a call of its own.
        if (c.separator.Kind() == VALUE_UNSET)
            Invoke(c.array, "join", &text.v);
        else
            Invoke(c.array, "join", &text.v, {c.separator});
        EXPECT_EQ(TextOf(text.v), c.expected);
    }
}

TEST_F(JSArrayMethods, ConcatClosesHolesAndTurnsOtherItemsIntoText) {
    Held result;
    // The hole in the argument is closed up, so one element plus three places plus one item make
    // four elements, not five.
    Invoke(MakeArray({R(1)}), "concat", &result.v, {JS_ObjectValue(MakeArray({R(2), Hole(), R(3)})), R(4)});
    EXPECT_EQ(Elements(result.v), "1|2|3|4");
    VxObjectBase* store = JS_ElementStore(result.v.obj);
    // Elements shows the number 4 and the text "4" alike, so the kind is checked separately.
    EXPECT_EQ(store->m_pSlots[3].Kind(), VALUE_STRING);
}

TEST_F(JSArrayMethods, TheConstructorMakesHolesOrNonEnumerableElements) {
    VxObjectBase* array = GlobalObject("Array");
    Held holes, two, same;
    Get(g_JSPrototypes.array, "constructor", &same.v);
    EXPECT_EQ(JS_AsObject(same.v), array);
    // A single number is taken as the length and gives three holes, while two arguments become the
    // elements themselves.
    ScriptValue three[1] = {R(3)};
    JS_Array_construct(&holes.v, nullptr, nullptr, 1, three);
    EXPECT_EQ(Elements(holes.v), "_|_|_");
    ScriptValue pair[2] = {R(3), R(4)};
    JS_Array_construct(&two.v, nullptr, nullptr, 2, pair);
    EXPECT_EQ(Elements(two.v), "3|4");
    EXPECT_EQ(JS_ElementStore(two.v.obj)->m_pSlots[0].flags & PROPERTY_ENUMERABLE, 0u);
    Held literal;
    ScriptValue one[1] = {R(9)};
    int32_t id = -1;
    // The literal's built-in must make enumerable elements, the opposite of what the constructor
    // does.
    ASSERT_TRUE(Code_Function_FindId("@@NewArray@@", &id));
    g_pBuiltinFunctions[id].handler(&literal.v, nullptr, nullptr, 1, one);
    EXPECT_NE(JS_ElementStore(literal.v.obj)->m_pSlots[0].flags & PROPERTY_ENUMERABLE, 0u);
}

TEST_F(JSArrayMethods, NewArrayPastTheBoundRaisesARangeError) {
    for (double n : {4294967295.0, -1.0, static_cast<double>(kJSDefaultMaxElements) + 1}) {
        // Thrown reports the last exception until it is reset; without this, a length that raised
        // nothing would pass on the error of the one before.
        JS_ResetExceptionState();
        Held result;
        ScriptValue args[1] = {R(n)};
        JS_Array_construct(&result.v, nullptr, nullptr, 1, args);
        EXPECT_EQ(Thrown(), kJSInvalidLengthText) << n;
        // A refused length must leave the result alone, not hand back a half-made Array.
        EXPECT_EQ(result.v.Kind(), VALUE_UNSET) << n;
    }
}

TEST_F(JSArrayMethods, NewArrayBelowTheBoundIsMadePast65536Elements) {
    Held result;
    ScriptValue args[1] = {R(65537)};
    JS_Array_construct(&result.v, nullptr, nullptr, 1, args);
    EXPECT_EQ(Thrown(), "");
    ASSERT_EQ(result.v.Kind(), VALUE_OBJECT);
    EXPECT_EQ(LengthText(result.v.obj), "65537");
}

// Under a lowered bound: each way an Array grows stops at it with a
// RangeError, and one refused leaves the Array as it was.
TEST_F(JSArrayMethods, EveryWayAnArrayGrowsStopsAtOneBound) {
    // The bound is a global that other tests share. The checks below are EXPECTs, which do not
    // leave the test early, so the line that puts it back is reached.
    const int64_t bound = g_JSMaxElements;
    g_JSMaxElements = 8;
    Held a(JS_ObjectValue(MakeArray({R(1)})));
    // The lengths go 1, 2, 4, 8; the fourth doubling would need 16 and is refused.
    EXPECT_EQ(Doublings(&a, 10), 3);
    EXPECT_EQ(Thrown(), kJSInvalidLengthText);
    EXPECT_EQ(LengthText(a.v.obj), "8");
    const struct {
        const char* method;
        std::initializer_list<ScriptValue> args;  // two elements more than the bound takes after seven
    } growths[] = {{"push", {R(8), R(9)}}, {"unshift", {R(8), R(9)}}, {"splice", {R(0), R(0), R(8), R(9)}}};
    // Seven elements leave room for one more and each method brings two, so storing the first
    // before noticing that the second does not fit would show up in the elements or the length.
    // The splice removes nothing and inserts at 0.
    for (const auto& g : growths) {
        JS_ResetExceptionState();
        VxObjectBase* seven = MakeArray({R(0), R(1), R(2), R(3), R(4), R(5), R(6)});
        Held result;
        Invoke(seven, g.method, &result.v, g.args);
        EXPECT_EQ(Thrown(), kJSInvalidLengthText) << g.method;
        EXPECT_EQ(Elements(JS_ObjectValue(seven)), "0|1|2|3|4|5|6") << g.method;
        EXPECT_EQ(LengthText(seven), "7") << g.method;
    }
    JS_ResetExceptionState();
    // `a` still has its eight elements, so a length of 9 is the smallest that must be refused.
    const ScriptValue nine = R(9);
    JS_Put(a.v.obj, &nine, "length", false);
    EXPECT_EQ(Thrown(), kJSInvalidLengthText);
    JS_ResetExceptionState();
    g_JSMaxElements = bound;
}

// The address space the process has mapped (the first field of
// /proc/self/statm, in pages).
uint64_t MappedBytes() {
    std::ifstream statm("/proc/self/statm");
    uint64_t pages = 0;
    statm >> pages;
    // Stays 0 when the file cannot be read, because pages keeps its initial value.
    return pages * static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
}

// a = a.concat(a) to the bound, in a child process whose address space may
// grow by three times the bytes of an Array at the bound. Every Array it
// made stays until the next collection, so the last one made comes with as
// many bytes again in the ones before it: twice. Results grown by halves,
// and the refused one built up to the bound, took twice that.
TEST_F(JSArrayMethods, DoublingByConcatMeetsItsRangeErrorWithinTwiceTheLastArraysBytes) {
    const int64_t bound = g_JSMaxElements;
    // 2^22 elements are reached after 22 doublings of a single one, the count the child checks
    // for.
    g_JSMaxElements = int64_t{1} << 22;  // 64 MiB of elements
    const uint64_t lastBytes = sizeof(ScriptValue) * static_cast<uint64_t>(g_JSMaxElements);
    // The limit holds for a whole process, and an unprivileged one cannot raise its hard limit
    // again, so it is set in a child and the tests after this one run without it.
    const pid_t child = fork();
    if (child == 0) {
        rlimit limit{};
        // Measured in the child just before the limit is set, so what the process has already
        // mapped does not use up the allowance. That is 3 * 64 = 192 MiB, while the last Array
        // takes 64 and the ones before it, 32 + 16 + 8 and so on, nearly another 64.
        limit.rlim_cur = limit.rlim_max = MappedBytes() + 3 * lastBytes;
        if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(2);
        Held a(JS_ObjectValue(MakeArray({R(1)})));
        // Doublings has to be evaluated first, since the other conditions look at the exception
        // and the Array it leaves behind.
        const bool caught = Doublings(&a, 30) == 22 && Thrown() == kJSInvalidLengthText &&
                            ThrownKind() == "RangeError" && LengthText(a.v.obj) == std::to_string(g_JSMaxElements);
        _exit(caught ? 0 : 3);  // no destructors, no leak check: the parent's test goes on
    }
    // Put back before the first ASSERT, which would leave the test on a failure. The child has its
    // own copy of the global and never gets here.
    g_JSMaxElements = bound;
    ASSERT_GT(child, 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the child ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "0: the RangeError at the bound; 3: something else; other: out of memory";
}

TEST_F(JSArrayMethods, AnArrayInsideItsOwnJoinIsTheEmptyText) {
    VxObjectBase* a = MakeArray({R(1), R(2)});
    const ScriptValue self = JS_ObjectValue(a);
    // The Array becomes [itself, 2]. The inner join has to give empty text, or it would recurse
    // without end; what remains is the separator and the 2.
    JS_Put(a, &self, "0", false);
    Held text;
    Invoke(a, "join", &text.v, {Str("-")});
    EXPECT_EQ(TextOf(text.v), "-2");
}

TEST_F(JSArrayMethods, PopShiftSliceSpliceAndFriends) {
    // A negative start counts from the end: slice(-2) of five elements starts at 3, and indexOf(2,
    // -2) therefore finds the 2 at 4 and not the one at 1. A start past the end, as in
    // lastIndexOf(2, 10), begins at the last element. indexOf does not convert, so "1" is not
    // found among numbers. Sort without a comparator compares text, which puts 10 before 9, and
    // moves undefined to the end.
    const struct {
        std::initializer_list<ScriptValue> elements;
        const char* method;
        std::initializer_list<ScriptValue> args;
        const char* result;   // text of the result ("<none>" for a result left unset)
        const char* after;    // the elements afterwards
        const char* length;   // "length" afterwards
    } cases[] = {
        {{}, "pop", {}, "undefined", "", "0"},
        {{}, "shift", {}, "undefined", "", "0"},
        {{R(1), R(2), R(3)}, "pop", {}, "3", "1|2", "2"},
        {{R(1), R(2), R(3)}, "shift", {}, "1", "2|3", "2"},
        {{R(1)}, "push", {R(2), R(3)}, "3", "1|2|3", "3"},
        {{R(1), Hole(), R(3)}, "reverse", {}, "3,1", "3|_|1", "3"},
        {{R(1), R(2), R(3), R(4), R(5)}, "slice", {R(-2)}, "4,5", "1|2|3|4|5", "5"},
        {{R(1), R(2), Hole(), R(4), R(5)}, "slice", {R(1), R(4)}, "2,4", "1|2|_|4|5", "5"},
        {{Str("a"), Str("b"), Str("c"), Str("d")}, "splice", {R(1), R(2), Str("x")}, "b,c", "a|x|d", "3"},
        {{Str("a"), Str("b")}, "splice", {R(1), R(0), Str("x"), Str("y")}, "", "a|x|y|b", "4"},
        {{R(1), R(2)}, "unshift", {Str("a"), Str("b")}, "4", "a|b|1|2", "4"},
        {{R(1), R(2), R(3), R(1), R(2)}, "indexOf", {R(2), R(-2)}, "4", "1|2|3|1|2", "5"},
        {{R(1), R(2), R(3), R(1), R(2)}, "lastIndexOf", {R(2), R(10)}, "4", "1|2|3|1|2", "5"},
        {{R(1), R(2)}, "indexOf", {Str("1")}, "-1", "1|2", "2"},
        {{Str("b"), ScriptValue_Undefined(), Str("a")}, "sort", {}, "a,b,", "a|b|undefined", "3"},
        {{R(10), R(9), R(1)}, "sort", {}, "1,10,9", "1|10|9", "3"},
    };
    for (const auto& c : cases) {
        JS_ResetExceptionState();
        VxObjectBase* array = MakeArray(c.elements);
        Held result;
        result.v = ScriptValue_Undefined();
        Invoke(array, c.method, &result.v, c.args);
        EXPECT_EQ(Thrown(), "") << c.method;
        // A result that is an Array shows as its join, which drops holes: the slice "2,4" has a
        // hole between its two values. The Array itself is checked with Elements, which shows
        // holes as "_".
        EXPECT_EQ(TextOf(result.v), c.result) << c.method;
        EXPECT_EQ(Elements(JS_ObjectValue(array)), c.after) << c.method;
        EXPECT_EQ(LengthText(array), c.length) << c.method;
    }
}

TEST_F(JSArrayMethods, SettingLengthDropsOrAddsUndefinedElements) {
    VxObjectBase* array = MakeArray({R(1), R(2), R(3), R(4), R(5)});
    const ScriptValue two = R(2), eight = R(8);
    JS_Put(array, &two, "length", false);
    EXPECT_EQ(Elements(JS_ObjectValue(array)), "1|2");
    // Growing from 2 to 8 adds six undefined elements and not holes, which Elements would show as
    // "_".
    JS_Put(array, &eight, "length", false);
    EXPECT_EQ(Elements(JS_ObjectValue(array)), "1|2|undefined|undefined|undefined|undefined|undefined|undefined");
}

TEST_F(JSArrayMethods, SortWithAnUndefinedComparatorRaises) {
    Held result;
    // An undefined that is passed counts as a comparator that cannot be called; only a call
    // without arguments gets the default order.
    Invoke(MakeArray({R(2), R(1)}), "sort", &result.v, {ScriptValue_Undefined()});
    EXPECT_EQ(Thrown(), "Could not call comparison function from Array.prototype.sort");
}

// Callbacks: each records its arguments' count in s_log and answers by its name.
std::string s_log;
// Adds one digit to s_log for each call, so "33" means two calls with three arguments each.
void Double(ScriptValue* result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    s_log += std::to_string(argc);
    ScriptValue_SetReal(result, args[0].real * 2);
}
void IsOdd(ScriptValue* result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    s_log += std::to_string(argc);
    // Compares with 0 and not with 1, because the remainder of a negative odd number is -1.
    JS_SetBool(result, static_cast<int64_t>(args[0].real) % 2 != 0);
}
std::string Text(const ScriptValue& v) {
    Held text;
    if (JS_ToString(&text.v, &v) != JS_DONE) return "?";
    return text.Text();
}
// Joins texts instead of adding numbers, so the result shows the order of the walk: "i+1+2" from
// the left, "i+2+1" from the right.
void Sum(ScriptValue* result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    s_log += std::to_string(argc);
    ScriptValue_SetString(result, (Text(args[0]) + "+" + Text(args[1])).c_str());
}

TEST_F(JSArrayMethods, CallbackWalks) {
    // The arity column also shows where a walk ends. Over 1, 2, 3, every stops at the 2, the first
    // even number, after two calls, and some over 2, 3, 4 stops at the 3. Map skips the hole, so
    // three places give two calls. Without an initial value reduce starts from the first element,
    // so three elements also give two calls.
    const struct {
        std::initializer_list<ScriptValue> elements;
        const char* method;
        JSNative callback;
        bool initial;  // reduce: an initial value "i"
        const char* result;
        const char* arity;  // argument counts the callback saw
    } cases[] = {
        {{}, "every", IsOdd, false, "true", ""},
        {{}, "some", IsOdd, false, "false", ""},
        {{R(1), R(3)}, "every", IsOdd, false, "true", "33"},
        {{R(1), R(2), R(3)}, "every", IsOdd, false, "false", "33"},
        {{R(2), R(3), R(4)}, "some", IsOdd, false, "true", "33"},
        {{R(1), Hole(), R(3)}, "map", Double, false, "2|_|6", "33"},
        {{R(1), R(2), R(3)}, "filter", IsOdd, false, "1,3", "333"},
        {{R(1), R(2)}, "forEach", Double, false, "undefined", "33"},
        {{R(1), R(2)}, "reduce", Sum, true, "i+1+2", "44"},
        {{R(1), R(2)}, "reduceRight", Sum, true, "i+2+1", "44"},
        {{R(1), R(2), R(3)}, "reduce", Sum, false, "1+2+3", "44"},
        {{Hole(), R(2), R(3)}, "reduce", Sum, false, "[[unknown]]+2+3", "44"},  // the hole's unset value starts
    };
    for (const auto& c : cases) {
        JS_ResetExceptionState();
        s_log.clear();
        VxObjectBase* array = MakeArray(c.elements);
        VxObjectBase* callback = JS_NewFunctionObject(c.callback, 1, false);
        Held result;
        if (c.initial)
            Invoke(array, c.method, &result.v, {JS_ObjectValue(callback), Str("i")});
        else
            Invoke(array, c.method, &result.v, {JS_ObjectValue(callback)});
        EXPECT_EQ(Thrown(), "") << c.method;
        const bool map = std::string(c.method) == "map";  // its holes show as "_"
        // TextOf would join the mapped Array and lose its hole, so map goes through Elements.
        EXPECT_EQ(map ? Elements(result.v) : TextOf(result.v), c.result) << c.method;
        EXPECT_EQ(s_log, c.arity) << c.method;
        if (map) {
            EXPECT_EQ(LengthText(result.v.obj), "3");
        }
    }
}

// An element defined as an accessor (its getter gives 10, its setter logs):
// the walks hand on what its getter gives, and sort writes back through its setter.
void Ten(ScriptValue* result, CInstance*, CInstance*, int32_t, ScriptValue*) { ScriptValue_SetReal(result, 10); }
void LogSet(ScriptValue*, CInstance*, CInstance*, int32_t, ScriptValue* args) { s_log += "set " + Text(args[0]); }

TEST_F(JSArrayMethods, AnAccessorElementIsReadThroughItsGetter) {
    const auto make = [] {
        VxObjectBase* a = MakeArray({R(5), R(0)});
        // The Array is a plain 5 followed by an accessor that always reads 10, whatever was last
        // written to it.
        const ScriptValue pair = JS_ObjectValue(JS_NewAccessorPair(Ten, LogSet));
        JS_DefineOwnProperty(a, "1", &pair, false);
        return a;
    };
    // Map doubles 5 and 10 to "10|20", filter drops the even 10, and reduce strings both behind
    // its "i". Sort puts 10 into element 0 and hands the 5 to the setter of element 1, which logs
    // "set 5".
    const struct {
        const char* method;
        JSNative callback;  // null: none
        const char* result;
        const char* log;
    } cases[] = {
        {"map", Double, "10|20", "33"},
        {"filter", IsOdd, "5", "33"},
        {"reduce", Sum, "i+5+10", "44"},
        {"sort", nullptr, "10|10, then 1", "set 5"},  // "10" sorts before "5"; element 0 stays writable
    };
    for (const auto& c : cases) {
        s_log.clear();
        VxObjectBase* a = make();
        Held result;
        if (c.callback == nullptr)
            Invoke(a, c.method, &result.v);
        else
            Invoke(a, c.method, &result.v, {JS_ObjectValue(JS_NewFunctionObject(c.callback, 1, false)), Str("i")});
        std::string text = TextOf(result.v);
        if (std::string(c.method) == "sort") {
            Held first, second, again;  // as reads give them
            JS_Get(a, &first.v, "0");
            JS_Get(a, &second.v, "1");
            // Element 1 still reads 10 through its getter after the sort, so both places look the
            // same. Writing 1 to element 0 and reading it back shows that a plain value was stored
            // there and the accessor did not move.
            const ScriptValue one = R(1);
            JS_Put(a, &one, "0", false);
            JS_Get(a, &again.v, "0");
            text = TextOf(first.v) + "|" + TextOf(second.v) + ", then " + TextOf(again.v);
        } else if (std::string(c.method) == "map") {
            text = Elements(result.v);
        }
        EXPECT_EQ(text, c.result) << c.method;
        EXPECT_EQ(s_log, c.log) << c.method;
    }
}

// unshift stores its elements as every element is stored: writable and configurable.
TEST_F(JSArrayMethods, UnshiftedElementsCanBeWrittenAndRemoved) {
    // Unshift gives 8, 9, 1 and the write turns the 8 into 7. The two pops remove the 1 and then
    // the 9, an unshifted element, so only the 7 is left.
    VxObjectBase* a = MakeArray({R(1)});
    Held ignored, popped;
    Invoke(a, "unshift", &ignored.v, {R(8), R(9)});
    const ScriptValue seven = R(7);
    JS_Put(a, &seven, "0", false);
    Invoke(a, "pop", &popped.v);
    Invoke(a, "pop", &popped.v);
    EXPECT_EQ(Thrown(), "");
    EXPECT_EQ(TextOf(popped.v), "9");
    EXPECT_EQ(Elements(JS_ObjectValue(a)), "7");
}

// Pushes one at a time up to the bound, and a map of what they made: the
// memory each takes beyond its elements' own bytes (64 KiB elements, 1 MiB).
TEST_F(JSArrayMethods, ArraysGrownAnElementAtATimeHoldNoSpareHalf) {
    constexpr int32_t n = 1 << 16;
    constexpr int32_t elementBytes = sizeof(ScriptValue) * n;
    const int64_t bound = g_JSMaxElements;
    g_JSMaxElements = n;
    int32_t before = MemoryManager_BytesInUse();
    VxObjectBase* pushed = MakeArray({});
    // The push with i equal to n is the one that must be refused. Thrown then ends the loop, and
    // the upper limit on i ends it even if no error comes.
    for (int32_t i = 0; i <= n && Thrown().empty(); ++i) {
        Held length;
        Invoke(pushed, "push", &length.v, {R(i)});
    }
    EXPECT_EQ(Thrown(), kJSInvalidLengthText);
    EXPECT_EQ(LengthText(pushed), std::to_string(n));
    // A tenth, about 102 KiB, is allowed for the object itself and for rounding. Storage left
    // behind by earlier growth would count as in use as well, so it has to be released along the
    // way.
    EXPECT_LE(MemoryManager_BytesInUse() - before, elementBytes + elementBytes / 10) << "push";
    g_JSMaxElements = bound;
    JS_ResetExceptionState();

    // Taken again so that the pushed Array, which stays alive, is not counted against map.
    before = MemoryManager_BytesInUse();
    Held doubled;
    Invoke(pushed, "map", &doubled.v, {JS_ObjectValue(JS_NewFunctionObject(Double, 1, false))});
    EXPECT_EQ(LengthText(doubled.v.obj), std::to_string(n));
    EXPECT_LE(MemoryManager_BytesInUse() - before, elementBytes + elementBytes / 10) << "map";
}

TEST_F(JSArrayMethods, ANonCallableCallbackRaisesTheMethodsText) {
    // The message ends in the method's own name but speaks of a comparison function for all seven,
    // not just for sort.
    for (const char* method : {"every", "some", "forEach", "map", "filter", "reduce", "reduceRight"}) {
        JS_ResetExceptionState();
        Held result;
        Invoke(MakeArray({R(1)}), method, &result.v, {R(5)});
        EXPECT_EQ(Thrown(), std::string("Could not call comparison function from Array.prototype.") + method);
    }
}

TEST_F(JSArrayMethods, ReduceOfNothingWithoutAnInitialValueRaisesATypeError) {
    VxObjectBase* callback = JS_NewFunctionObject(Sum, 2, false);
    for (const char* method : {"reduce", "reduceRight"}) {
        for (VxObjectBase* on : {MakeArray({}), JS_NewObject()}) {
            JS_ResetExceptionState();
            Held result, f;
            // Taken from the Array prototype and called with `on` as this, because a plain object
            // does not find these methods along its own chain.
            Get(g_JSPrototypes.array, method, &f.v);
            ScriptValue args[1] = {JS_ObjectValue(callback)};
            JS_CallFunction(on, &result.v, f.v.obj, 1, args);
            EXPECT_EQ(Thrown(), "Reduce of empty array with no initial value") << method;
            EXPECT_EQ(ThrownKind(), "TypeError");
        }
    }
}

TEST_F(JSArrayMethods, StoreMethodsOnAnObjectWithoutElementsActAsOnAnEmptyArray) {
    VxObjectBase* callback = JS_NewFunctionObject(IsOdd, 1, false);
    // Sort returns its this, so its text is that of the plain object, while map and filter return
    // a new empty Array, whose text is "".
    const struct {
        const char* method;
        const char* result;
    } cases[] = {{"every", "true"}, {"some", "false"}, {"map", ""}, {"filter", ""}, {"indexOf", "-1"}, {"sort", "[object Object]"}};
    for (const auto& c : cases) {
        JS_ResetExceptionState();
        VxObjectBase* plain = JS_NewObject();
        Held result, f;
        Get(g_JSPrototypes.array, c.method, &f.v);
        ScriptValue args[1] = {JS_ObjectValue(callback)};
        // Sort is called without arguments because IsOdd is no comparator.
        JS_CallFunction(plain, &result.v, f.v.obj, std::string(c.method) == "sort" ? 0 : 1, args);
        EXPECT_EQ(Thrown(), "") << c.method;
        EXPECT_EQ(TextOf(result.v), c.result) << c.method;
    }
}

// A callback that empties the Array it walks (the array is its this).
VxObjectBase* s_victim = nullptr;
// Answers true so that every and filter would go on if elements were left; the walk then ends
// because the Array is empty and not because of the answer.
void Shrink(ScriptValue* result, CInstance*, CInstance*, int32_t, ScriptValue*) {
    const ScriptValue zero = ScriptValue_Real(0);
    JS_Put(s_victim, &zero, "length", false);
    JS_SetBool(result, true);
    s_log += "x";
}
// Comparators that empty the Array being sorted, or grow it (moving its
// storage), then compare numbers.
void ShrinkingCompare(ScriptValue* result, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    // The Array is emptied before the arguments are read, so the comparison only works if they do
    // not live in the Array's own storage.
    const ScriptValue zero = ScriptValue_Real(0);
    JS_Put(s_victim, &zero, "length", false);
    ScriptValue_SetReal(result, args[0].real - args[1].real);
}
void GrowingCompare(ScriptValue* result, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    Held length;
    JS_Get(s_victim, &length.v, "length");
    // Each comparison adds another 1000 undefined elements: 3 becomes 1003, then 2003.
    const ScriptValue longer = ScriptValue_Real(length.v.real + 1000);
    JS_Put(s_victim, &longer, "length", false);
    ScriptValue_SetReal(result, args[0].real - args[1].real);
}

TEST_F(JSArrayMethods, ACallbackThatEmptiesTheArrayNeverMakesTheWalkReadPastIt) {
    for (const char* method : {"every", "some", "forEach", "map", "filter", "reduce", "reduceRight"}) {
        JS_ResetExceptionState();
        s_log.clear();
        s_victim = MakeArray({R(1), R(2), R(3), R(4)});
        VxObjectBase* callback = JS_NewFunctionObject(Shrink, 1, false);
        Held result;
        Invoke(s_victim, method, &result.v, {JS_ObjectValue(callback)});
        const bool stopsAtFirst = std::string(method) == "some";
        // The first call drops all the elements, so no second call may follow. Reduce and
        // reduceRight take their first element as the start value and call back once for the next
        // one. Some would stop after one call anyway.
        EXPECT_EQ(s_log, "x") << method << (stopsAtFirst ? " (ends at its first true)" : "");
    }
    s_victim = MakeArray({R(3), R(1), R(2)});
    Held sorted;
    Invoke(s_victim, "sort", &sorted.v, {JS_ObjectValue(JS_NewFunctionObject(ShrinkingCompare, 2, false))});
    // The sort must not bring elements back into an Array that its comparator has emptied.
    EXPECT_EQ(Elements(JS_ObjectValue(s_victim)), "");
    s_victim = MakeArray({R(3), R(1), R(2)});
    Invoke(s_victim, "sort", &sorted.v, {JS_ObjectValue(JS_NewFunctionObject(GrowingCompare, 2, false))});
    // The first 16 characters are the three sorted values and one undefined; the thousands of
    // elements added by the comparator follow.
    EXPECT_EQ(Elements(JS_ObjectValue(s_victim)).substr(0, 16), "1|2|3|undefined|");
    // The collection in TearDown frees the Array, so the pointer must not outlive the test.
    s_victim = nullptr;
}

TEST_F(JSArrayMethods, QuickSortAndTheDefaultComparator) {
    // Undefined comes after every other value, and numbers compare as text, so 10 against 9 gives
    // -1.
    const struct {
        ScriptValue a, b;
        int32_t expected;
    } compares[] = {
        {ScriptValue_Undefined(), R(1), 1}, {R(1), ScriptValue_Undefined(), -1}, {R(10), R(9), -1},
        {Str("b"), Str("a"), 1},            {Str("a"), Str("a"), 0},
    };
    for (const auto& c : compares) {
        EXPECT_EQ(JS_SortCompareDefault(nullptr, &c.a, &c.b), c.expected);
        // The table is const, so its strings are released through copies that hold the same
        // values; the entry must not be used afterwards.
        ScriptValue a = c.a, b = c.b;
        ScriptValue_Free(&a);
        ScriptValue_Free(&b);
    }
    // A long descending run sorts without deep recursion.
    constexpr int32_t n = 20000;
    std::vector<ScriptValue> values(n);
    // Fills in 20000 down to 1, so after the sort element i must hold i + 1. On such a run a
    // quicksort with badly placed pivots could nest thousands of calls deep.
    for (int32_t i = 0; i < n; ++i) values[i] = R(n - i);
    const auto numeric = [](const void*, const ScriptValue* a, const ScriptValue* b) -> int32_t {
        return a->real < b->real ? -1 : a->real > b->real ? 1 : 0;
    };
    EXPECT_EQ(JS_QuickSort(values.data(), 0, n - 1, nullptr, numeric), 0);
    // ASSERT stops at the first wrong element instead of reporting up to 20000 of them.
    for (int32_t i = 0; i < n; ++i) ASSERT_EQ(values[i].real, i + 1);
    // A -5 from the comparator ends the sort and comes back as its result, while the -1 of
    // `numeric` only means less. A comparator must therefore not return a plain difference: 1
    // against 6 would look like this failure.
    const auto failing = [](const void*, const ScriptValue*, const ScriptValue*) -> int32_t { return -5; };
    EXPECT_EQ(JS_QuickSort(values.data(), 0, n - 1, nullptr, failing), -5);
}

}  // namespace
