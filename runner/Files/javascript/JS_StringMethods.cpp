// The String standard object. Sections: helpers; constructor and
// fromCharCode; unit-counted methods; byte-counted methods; case and trim;
// set-up. Results are built in growing buffers sized by what they hold: no
// method cuts its text.

#include "Files/javascript/JS_StringMethods.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>

#include <utf8proc.h>

#include "Files/javascript/JS_Array.h"
#include "Files/javascript/JS_ArrayPlain.h"
#include "Files/javascript/JS_Call.h"
#include "Files/javascript/JS_Convert.h"
#include "Files/javascript/JS_Exception.h"
#include "Files/javascript/JS_Global.h"
#include "Files/javascript/JS_Property.h"
#include "Files/javascript/JS_Utf16.h"
#include "Files/javascript/JS_Utf8Cursor.h"
#include "Files/javascript/JS_Wrappers.h"

namespace {

// --- helpers ---

using Local = JSLocalValue;

// The text of a value; a value that does not convert raises TypeError "NoMessage". False when it failed.
bool TextOf(const ScriptValue* value, Local* out) {
    // Only a value that does not convert gets its TypeError raised here; any other result short of
    // JS_DONE just returns false, and callers then return at once.
    const int32_t rc = JS_ToString(&out->v, value);
    if (rc == JS_NOT_CONVERTED) JS_ThrowTypeError(kJSNoMessage);
    return rc == JS_DONE;
}

// S: the text of this taken as an object value.
bool ThisText(CInstance* self, Local* out) {
    VxObjectBase* object = JS_ThisObject(self);
    if (object == nullptr) {
        JS_ThrowTypeError(kJSNoMessage);
        return false;
    }
    const ScriptValue value = JS_ObjectValue(object);
    return TextOf(&value, out);
}

// ToInteger as an int32, saturating at the int32 range (NaN is 0).
int32_t IntegerArg(int32_t argc, const ScriptValue* args, int32_t n) {
    // The range is tested while the number is still a double, because casting an out-of-range
    // double to int32 is undefined. For example 1e10 becomes INT32_MAX.
    const double d = JS_ToInteger(JS_Arg(argc, args, n));
    if (d <= -2147483648.0) return INT32_MIN;
    if (d >= 2147483647.0) return INT32_MAX;
    return static_cast<int32_t>(d);
}

// Replaces *result, releasing its old content before the new text is set, so the text must not
// live inside *result; the std::string gives it storage of its own. It is passed as a C string and
// so ends at its first NUL.
void SetText(ScriptValue* result, const std::string& text) {
    ScriptValue_Free(result);
    *result = ScriptValue_Undefined();
    ScriptValue_SetString(result, text.c_str());
}

// Four bytes are the longest form JS_PutUtf8 writes, and it adds no NUL. For a value it cannot
// encode it returns 0, so nothing is appended.
void AppendCodePoint(std::string* out, uint32_t c) {
    char bytes[4];
    out->append(bytes, static_cast<size_t>(JS_PutUtf8(bytes, c)));
}

// The first half of a UTF-16 pair carries the upper ten bits and the second half, tested below,
// the lower ten. Together they name a code point from U+10000 up.
bool IsHighSurrogate(uint32_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLowSurrogate(uint32_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// The text of code units joined as fromCharCode joins them.
std::string TextOfUnits(const uint16_t* units, int32_t count) {
    std::string out;
    // Three bytes per unit is an upper bound: a single unit needs at most three, and a pair needs
    // four for its two units.
    out.reserve(static_cast<size_t>(count) * 3);
    for (int32_t i = 0; i < count; ++i) {
        uint32_t u = units[i];
        // Runs on while the pending unit is a high surrogate with a unit after it. 0xD83D, 0xDE00
        // joins to 0x10000 + 0xF400 + 0x200 = 0x1F600, while 0xD800, 0x41 leaves only "A". A high
        // surrogate in last place skips the loop and is written by itself.
        while (IsHighSurrogate(u) && i + 1 < count) {
            const uint32_t next = units[++i];
            if (IsLowSurrogate(next)) {
                u = 0x10000 + ((u - 0xD800) << 10) + (next - 0xDC00);
                break;
            }
            u = next;  // the pending high surrogate is dropped (or replaced by the next one)
        }
        // A zero unit is left out, since a NUL would end the text early in SetText. charAt relies
        // on this: a position outside S reads as unit 0 and so gives the empty string.
        if (u != 0) AppendCodePoint(&out, u);
    }
    return out;
}

// The one-unit text at p of S, as charAt gives it; sets *unit to that unit.
bool UnitAt(CInstance* self, int32_t argc, ScriptValue* args, int32_t* unit) {
    // Converts this before the position argument, so when the first fails the argument is never
    // converted.
    Local s;
    if (!ThisText(self, &s)) return false;
    *unit = JS_CharCodeAt(&s.v, IntegerArg(argc, args, 0));
    return true;
}

// Maps every code point of S by a simple case map; false when S failed.
bool MapCase(CInstance* self, ScriptValue* result, utf8proc_int32_t (*map)(utf8proc_int32_t)) {
    Local s;
    if (!ThisText(self, &s)) return false;
    JSUtf8Cursor cursor;
    cursor.Init(s.Text());
    std::string out;
    out.reserve(static_cast<size_t>(cursor.length));
    while (!cursor.AtEnd()) {
        const int32_t c = cursor.Next();
        // Values outside the Unicode range bypass the map. The mapped code point may take a
        // different number of UTF-8 bytes, so the reserve above is only a starting size.
        AppendCodePoint(&out, static_cast<uint32_t>(c >= 0 && c <= 0x10FFFF ? map(c) : c));
    }
    SetText(result, out);
    return true;
}

// The simple case maps of the Unicode Character Database, from utf8proc
// (2.8 carries Unicode 15.0). utf8proc upper-cases U+00DF to U+1E9E, which
// the database's simple mapping does not: ß stays as it is.
utf8proc_int32_t SimpleLower(utf8proc_int32_t c) { return utf8proc_tolower(c); }
utf8proc_int32_t SimpleUpper(utf8proc_int32_t c) { return c == 0xDF ? c : utf8proc_toupper(c); }

// The code points trim removes: tab, line feed, form feed, carriage return, space, no-break space,
// and the line and paragraph separators.
bool IsTrimmed(int32_t c) {
    return c == 9 || c == 10 || c == 12 || c == 13 || c == 32 || c == 0xA0 || c == 0x2028 || c == 0x2029;
}

// rep with its "$" patterns expanded for a match of pat at m in s.
void ExpandReplacement(const char* rep, const std::string& s, const std::string& pat, size_t m, std::string* out) {
    // Scanning bytes is enough, because "$" never occurs inside a multi-byte UTF-8 sequence. With
    // s "abcd", pat "bc" and m 1, "$&" gives "bc", "$`" gives "a" and "$'" gives "d".
    for (const char* p = rep; *p != '\0'; ++p) {
        // A "$" that ends the replacement has nothing to select a pattern with and is copied as it
        // stands.
        if (*p != '$' || p[1] == '\0') {
            out->push_back(*p);
            continue;
        }
        switch (p[1]) {
            case '$': out->push_back('$'); break;
            case '&': out->append(pat); break;
            case '`': out->append(s, 0, m); break;
            case '\'': out->append(s, m + pat.size(), std::string::npos); break;
            // An unknown pattern such as "$1" stays in the text with both its bytes.
            default: out->append(p, 2); break;
        }
        // Steps over the selector byte; without this the second "$" of "$$" would start a pattern
        // of its own.
        ++p;
    }
}

// Appends a string element at the Array's current length; false with the
// RangeError raised when the Array is at the element bound.
bool AppendElement(VxObjectBase* array, const std::string& text) {
    // Held in a Local, as is the length below, so the early returns need no release code of their
    // own.
    Local element;
    element.v = ScriptValue_Undefined();
    ScriptValue_SetString(&element.v, text.c_str());
    // Both conditions must hold for the short way: the Array has a plain store and its length is
    // plain too. Otherwise the length is read and the element stored by name.
    if (VxObjectBase* store = JS_PlainArrayStore(array); store != nullptr && JS_ArrayHasPlainLength(array)) {
        // What the steps below do to a plain Array, without their lookups.
        if (!JS_ElementCountAllowed(int64_t{store->m_SlotCount} + 1)) return false;
        JS_PlainArrayPut(store, store->m_SlotCount, &element.v);
        return true;
    }
    Local length;
    JS_Get(array, &length.v, "length");
    // A length that is not a real number counts as 0, so the element then goes to index "0".
    const double n = length.v.Kind() == VALUE_REAL ? length.v.real : 0;
    if (!JS_ElementCountAllowed(static_cast<int64_t>(n) + 1)) return false;
    // Sixteen bytes hold the ten digits of the largest uint32 and the NUL.
    char name[16];
    std::snprintf(name, sizeof name, "%u", static_cast<uint32_t>(n));
    JS_Put(array, &element.v, name, false);
    return true;
}

}  // namespace

// --- constructor and fromCharCode ---

uint16_t JS_ToUint16(const ScriptValue* value) {
    Local n;
    JS_ToNumber(&n.v, value);
    const double d = n.v.Kind() == VALUE_REAL ? n.v.real : 0;
    if (d == 0 || !std::isfinite(d)) return 0;
    // fmod keeps the sign of its first operand, so a negative remainder is moved up by 65536: -1
    // becomes 65535, and 65601 becomes 65.
    const double m = std::fmod(std::trunc(d), 65536.0);
    return static_cast<uint16_t>(m < 0 ? m + 65536.0 : m);
}

void JS_String_call(ScriptValue* result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    // A call without an argument gives the empty string, which is kept apart from an argument that
    // is undefined: that one goes through TextOf like any other value.
    if (argc < 1 || args == nullptr || args[0].Kind() == VALUE_UNSET) {
        SetText(result, "");
        return;
    }
    Local s;
    if (TextOf(&args[0], &s)) SetText(result, s.Text());
}

void JS_String_fromCharCode(ScriptValue* result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    std::basic_string<uint16_t> list;
    for (int32_t i = 0; i < argc; ++i) {
        list.push_back(JS_ToUint16(&args[i]));
        // JS_ToUint16 returns no status, so the pending exception is the only sign that a
        // conversion failed. Stopping here keeps later arguments from being converted after it.
        if (g_JSException.pending) return;
    }
    // Joining waits until the whole list is known, because two neighbouring arguments may form one
    // surrogate pair.
    SetText(result, TextOfUnits(list.data(), static_cast<int32_t>(list.size())));
}

// --- unit-counted methods ---

void JS_String_valueOf(ScriptValue* result, CInstance* self, CInstance*, int32_t, ScriptValue*) {
    VxObjectBase* object = JS_ThisObject(self);
    // Serves both toString and valueOf. Unlike the methods that start with ThisText it converts
    // nothing: this must be an object whose class member reads "String", otherwise a TypeError is
    // raised.
    const VariableListEntry* own = object != nullptr ? JS_FindMember(object, kJSNameClass) : nullptr;
    if (own == nullptr || std::strcmp(JS_TextOf(&own->value), "String") != 0) {
        JS_ThrowTypeError(kJSNoMessage);
        return;
    }
    const VariableListEntry* value = JS_FindMember(object, kJSNamePrimitiveValue);
    SetText(result, value != nullptr ? JS_TextOf(&value->value) : "");
}

void JS_String_charAt(ScriptValue* result, CInstance* self, CInstance*, int32_t argc, ScriptValue* args) {
    int32_t unit = 0;
    if (!UnitAt(self, argc, args, &unit)) return;
    const uint16_t one = static_cast<uint16_t>(unit);
    // One half of a surrogate pair comes out as a text of its own, three bytes long, since
    // TextOfUnits has no second unit to join it with.
    SetText(result, TextOfUnits(&one, 1));
}

void JS_String_charCodeAt(ScriptValue* result, CInstance* self, CInstance*, int32_t argc, ScriptValue* args) {
    int32_t unit = 0;
    if (UnitAt(self, argc, args, &unit)) ScriptValue_SetReal(result, unit);
}

void JS_String_concat(ScriptValue* result, CInstance* self, CInstance*, int32_t argc, ScriptValue* args) {
    Local s;
    if (!ThisText(self, &s)) return;
    std::string out = s.Text();
    // Arguments are converted from left to right; the first failure returns before *result is
    // touched, so no partial text gets out.
    for (int32_t i = 0; i < argc; ++i) {
        Local t;
        if (!TextOf(&args[i], &t)) return;
        out += t.Text();
    }
    SetText(result, out);
}

void JS_String_indexOf(ScriptValue* result, CInstance* self, CInstance*, int32_t argc, ScriptValue* args) {
    Local s, t;
    // The short-circuit keeps the search text from being converted once this has failed, so one
    // exception is raised, not two.
    if (!ThisText(self, &s) || !TextOf(JS_Arg(argc, args, 0), &t)) return;
    const C_UTF16String units(s.Text()), search(t.Text());
    int32_t start = argc >= 2 ? IntegerArg(argc, args, 1) : 0;
    if (start < 0) start = 0;
    // Clamping to the count rather than giving up lets an empty search text succeed past the end:
    // "abc".indexOf("", 9) is 3.
    if (start > units.m_Count) start = units.m_Count;
    ScriptValue_SetReal(result, units.IndexOf(search, start));
}

void JS_String_lastIndexOf(ScriptValue* result, CInstance* self, CInstance*, int32_t argc, ScriptValue* args) {
    // Set first as the answer for each path that finds nothing; it also stays in place when a
    // conversion fails.
    ScriptValue_SetReal(result, -1);
    Local s, t;
    if (!ThisText(self, &s) || !TextOf(JS_Arg(argc, args, 0), &t)) return;
    const C_UTF16String units(s.Text()), search(t.Text());
    int32_t pos = units.m_Count;
    if (argc >= 2) {
        const double d = JS_ToInteger(&args[1]);
        pos = d >= -2147483648.0 && d <= 2147483647.0 ? static_cast<int32_t>(d) : INT32_MIN;
    }
    // The last position where the search text still fits. "abcabc" and "abc" start at min(6, 3) =
    // 3 and match there. A search text longer than S makes k negative, so the loop is skipped.
    int64_t k = std::min<int64_t>(pos, static_cast<int64_t>(units.m_Count) - search.m_Count);
    for (; k >= 0; --k) {
        // An empty search text matches at once at k. Testing it first keeps memcmp away from the
        // null unit pointer of an empty C_UTF16String.
        if (search.m_Count == 0 || std::memcmp(units.m_pUnits + k, search.m_pUnits,
                                               sizeof(uint16_t) * static_cast<size_t>(search.m_Count)) == 0) {
            ScriptValue_SetReal(result, static_cast<double>(k));
            return;
        }
    }
}

void JS_String_localeCompare(ScriptValue* result, CInstance* self, CInstance*, int32_t argc, ScriptValue* args) {
    Local s, t;
    if (!ThisText(self, &s) || !TextOf(JS_Arg(argc, args, 0), &t)) return;
    // Byte order of UTF-8 is code point order, so no locale rules apply: "Z" (0x5A) sorts before
    // "a" (0x61). Only the sign of strcmp is defined, hence the mapping to -1, 0 and 1.
    const int c = std::strcmp(s.Text(), t.Text());  // strcmp compares unsigned bytes
    ScriptValue_SetReal(result, c < 0 ? -1 : (c > 0 ? 1 : 0));
}

void JS_String_slice(ScriptValue* result, CInstance* self, CInstance*, int32_t argc, ScriptValue* args) {
    Local s;
    if (!ThisText(self, &s)) return;
    const C_UTF16String units(s.Text());
    const int32_t n = units.m_Count;
    // A negative position counts from the end and stops at 0. For "hello", slice(-3) gives a = 5 -
    // 3 = 2 and b = 5, so "llo". The sum cannot overflow, as n is not negative.
    auto clamp = [n](int32_t x) { return x < 0 ? std::max(n + x, 0) : std::min(x, n); };
    const int32_t a = clamp(IntegerArg(argc, args, 0));
    const int32_t b = JS_Arg(argc, args, 1)->Kind() == VALUE_UNDEFINED ? n : clamp(IntegerArg(argc, args, 1));
    // An end before the start gives a count of 0 and so the empty string; the ends are not swapped
    // as in substring.
    JS_Utf16ToString(&units, result, a, std::max(b - a, 0));
}

void JS_String_substring(ScriptValue* result, CInstance* self, CInstance*, int32_t argc, ScriptValue* args) {
    Local s;
    if (!ThisText(self, &s)) return;
    const C_UTF16String units(s.Text());
    const int32_t n = units.m_Count;
    // Negative positions become 0 here instead of counting from the end.
    auto clamp = [n](int32_t x) { return std::min(std::max(x, 0), n); };
    int32_t a = clamp(IntegerArg(argc, args, 0));
    int32_t b = JS_Arg(argc, args, 1)->Kind() == VALUE_UNDEFINED ? n : clamp(IntegerArg(argc, args, 1));
    // The ends may come in either order: "hello".substring(4, 1) becomes units 1 to 4, "ell".
    if (a > b) std::swap(a, b);
    JS_Utf16ToString(&units, result, a, b - a);
}

// --- byte-counted methods ---

void JS_String_split(ScriptValue* result, CInstance* self, CInstance*, int32_t argc, ScriptValue* args) {
    Local s;
    if (!ThisText(self, &s)) return;
    Local array;
    JS_CreateArrayObject(&array.v, nullptr, nullptr, 0, nullptr);
    VxObjectBase* a = JS_AsObject(array.v);
    // -1 stands for no limit, since the count of appended pieces never equals it. The limit is
    // converted before the separator, so a failure there ends the call first.
    int64_t limit = -1;
    if (argc >= 2) {
        Local n;
        if (JS_ToUint32(&n.v, &args[1]) == JS_THROWN) return;
        limit = static_cast<int32_t>(n.v.Kind() == VALUE_REAL ? static_cast<uint32_t>(n.v.real) : 0u);
    }
    Local sep;
    if (!TextOf(JS_Arg(argc, args, 0), &sep)) return;
    const std::string text = s.Text(), separator = sep.Text();
    // A limit of 0 skips all splitting and returns the empty Array.
    if (limit != 0) {
        if (argc == 0) {
            AppendElement(a, text);
        } else if (text.empty()) {
            // Empty text split by an empty separator gives no elements; any other separator gives
            // one empty element.
            if (!separator.empty()) AppendElement(a, text);
        } else {
            // p is where the current piece starts and q where the separator is tried. "a,b," gives
            // "a", "b" and, from the tail after the loop, "".
            size_t p = 0, q = 0;
            int64_t appended = 0;
            bool full = false;
            while (q != text.size() && !full) {
                const size_t e = q + separator.size();
                // e != p stops an empty separator from matching at the start of a piece, which
                // would append empty pieces without advancing. "abc" then yields "a" at q = 1, "b"
                // at q = 2, and "c" as the tail.
                if (text.compare(q, separator.size(), separator) == 0 && e <= text.size() && e != p) {
                    // A text of more pieces than an Array holds stops at the first refused.
                    if (!AppendElement(a, text.substr(p, q - p))) return;
                    if (++appended == limit) full = true;
                    p = q = e;
                } else {
                    ++q;
                }
            }
            // The tail is one more piece, so it is left out once the limit is reached: "a,b,c"
            // with limit 2 gives "a" and "b".
            if (!full && !AppendElement(a, text.substr(p))) return;
        }
    }
    JS_Assign(result, array.v);
}

void JS_String_replace(ScriptValue* result, CInstance* self, CInstance*, int32_t argc, ScriptValue* args) {
    Local s, p;
    if (!ThisText(self, &s) || !TextOf(JS_Arg(argc, args, 0), &p)) return;
    const std::string text = s.Text(), pat = p.Text();
    // Only the first occurrence is replaced. An empty pattern is found at 0, which puts the
    // replacement in front of the text.
    const size_t m = text.find(pat);
    if (m == std::string::npos) {  // no occurrence: S as it is
        SetText(result, text);
        return;
    }
    std::string out(text, 0, m);
    const ScriptValue* replacement = JS_Arg(argc, args, 1);
    if (replacement->Kind() == VALUE_OBJECT && JS_IsCallable(replacement)) {
        // The function receives the matched text, its byte offset and the whole text. Its returned
        // text is inserted as it is, without "$" expansion.
        ScriptValue call[3] = {ScriptValue_Undefined(), ScriptValue_Real(static_cast<double>(m)),
                               ScriptValue_Undefined()};
        ScriptValue_SetString(&call[0], pat.c_str());
        ScriptValue_SetString(&call[2], text.c_str());
        Local r, rText;
        const int32_t rc = JS_CallFunction(JS_ThisObject(self), &r.v, replacement->obj, 3, call);
        // The arguments are released before the outcome is tested, so the return on failure cannot
        // leak them.
        for (ScriptValue& v : call) ScriptValue_Free(&v);
        if (rc == JS_THROWN || !TextOf(&r.v, &rText)) return;
        out += rText.Text();
    } else {
        Local rep;
        if (!TextOf(replacement, &rep)) return;
        ExpandReplacement(rep.Text(), text, pat, m, &out);
    }
    out.append(text, m + pat.size(), std::string::npos);
    SetText(result, out);
}

// --- case and trim ---

void JS_String_toLowerCase(ScriptValue* result, CInstance* self, CInstance*, int32_t, ScriptValue*) {
    MapCase(self, result, SimpleLower);
}

void JS_String_toUpperCase(ScriptValue* result, CInstance* self, CInstance*, int32_t, ScriptValue*) {
    MapCase(self, result, SimpleUpper);
}

void JS_String_trim(ScriptValue* result, CInstance* self, CInstance*, int32_t, ScriptValue*) {
    Local s;
    if (!ThisText(self, &s)) return;
    JSUtf8Cursor cursor;
    cursor.Init(s.Text());
    std::string out;
    size_t keep = 0;  // the length up to the last kept code point
    while (!cursor.AtEnd()) {
        const int32_t c = cursor.Next();
        // While out is empty no kept code point has been seen, so this drops leading blanks only.
        // Later blanks are added for now, as they may stand between words.
        if (out.empty() && IsTrimmed(c)) continue;
        AppendCodePoint(&out, static_cast<uint32_t>(c));
        if (!IsTrimmed(c)) keep = out.size();
    }
    // Cuts the trailing blanks: " a b  " builds "a b  " with keep at 3 and ends as "a b". Text of
    // blanks alone leaves keep at 0.
    out.resize(keep);
    SetText(result, out);
}

// --- set-up ---

namespace {

// toString and valueOf share one function. The set-up below takes the row count from the array
// itself, so a new row needs no other change.
constexpr JSMethodEntry kStringMethods[] = {
    {"toString", JS_String_valueOf, 0},        {"valueOf", JS_String_valueOf, 0},
    {"charAt", JS_String_charAt, 1},           {"charCodeAt", JS_String_charCodeAt, 1},
    {"concat", JS_String_concat, 1},           {"indexOf", JS_String_indexOf, 1},
    {"lastIndexOf", JS_String_lastIndexOf, 1}, {"localeCompare", JS_String_localeCompare, 1},
    {"match", JS_Unimplemented, 1},            {"replace", JS_String_replace, 1},
    {"search", JS_Unimplemented, 1},           {"slice", JS_String_slice, 2},
    {"split", JS_String_split, 2},             {"substring", JS_String_substring, 2},
    {"toLowerCase", JS_String_toLowerCase, 0}, {"toLocaleLowerCase", JS_Unimplemented, 0},
    {"toUpperCase", JS_String_toUpperCase, 0}, {"toLocaleUpperCase", JS_Unimplemented, 0},
    {"trim", JS_String_trim, 0},
};

}  // namespace

void JS_InitString() {
    VxObjectBase* prototype =
        JS_NewStandardPrototype("[[String]]", kStringMethods, static_cast<int32_t>(std::size(kStringMethods)));
    // The prototype carries a length of 0 and an empty primitive value, like a String object
    // holding "".
    prototype->AddRealProperty("length", 0, 0);
    prototype->AddStringProperty("[[PrimitiveValue]]", "", 0);
    g_JSPrototypes.string = prototype;

    // A plain call runs JS_String_call, which returns a text; the entry under "[[Construct]]"
    // names a separate function. The prototype has to be complete by now, because publishing the
    // constructor takes both.
    VxObjectBase* constructor = JS_NewFunctionObject(JS_String_call, 1, false);
    JS_DefineMethod(constructor, "fromCharCode", JS_String_fromCharCode, 1, 0);
    constructor->AddFunctionProperty("[[Construct]]", reinterpret_cast<void*>(&JS_String_construct), 0);
    JS_PublishConstructor(constructor, prototype, 0, "String");
}
