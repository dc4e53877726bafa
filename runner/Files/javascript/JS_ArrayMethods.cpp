// The Array standard object. Sections: helpers; generic methods; store
// methods; sort; callback walks; constructor and set-up.
//
// Script code runs inside "sort" and the callback walks, and it may change
// the Array meanwhile: the walks look up the element store again before each
// element and stop at its current end, and "sort" orders a copy of the
// elements, so nothing ever reads past the live store or freed storage.

#include "Files/javascript/JS_ArrayMethods.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "Files/Code/VM_Exec.h"
#include "Files/javascript/JS_Array.h"
#include "Files/javascript/JS_ArrayPlain.h"
#include "Files/javascript/JS_Call.h"
#include "Files/javascript/JS_Convert.h"
#include "Files/javascript/JS_Exception.h"
#include "Files/javascript/JS_Global.h"
#include "Files/javascript/JS_Property.h"
#include "Platform/MemoryManager.h"

namespace {

// --- helpers ---

struct IndexName {
    char text[16];
    explicit IndexName(int64_t k) { std::snprintf(text, sizeof text, "%u", static_cast<uint32_t>(k)); }
};

using Local = JSLocalValue;

// ToUint32 / ToInt32 of a value as a number; false when an exception is pending.
bool Uint32Of(const ScriptValue* value, uint32_t* out) {
    Local n;
    const int32_t rc = JS_ToUint32(&n.v, value);
    *out = rc == JS_DONE && n.v.Kind() == VALUE_REAL ? static_cast<uint32_t>(n.v.real) : 0;
    return rc != JS_THROWN;
}

bool Int32Of(const ScriptValue* value, int32_t* out) {
    Local n;
    const int32_t rc = JS_ToInt32(&n.v, value);
    *out = rc == JS_DONE && n.v.Kind() == VALUE_REAL ? static_cast<int32_t>(n.v.real) : 0;
    return rc != JS_THROWN;
}

// "length" of this as an unsigned 32-bit number; false when an exception is pending.
bool LengthOf(VxObjectBase* o, int64_t* len) {
    Local v;
    JS_Get(o, &v.v, "length");
    uint32_t n = 0;
    const bool ok = !g_JSException.pending && (v.v.Kind() == VALUE_UNSET || Uint32Of(&v.v, &n));
    *len = n;
    return ok;
}

// The generic methods that walk a length from script data spend it from the
// run's step budget first (false when that cannot pay), and every pass of
// their loops looks for a quit request (Pass; false: stop).
bool Spend(int64_t passes) { return VM_NativeSteps(passes); }
bool Pass() { return VM_NativeSteps(0); }

void Get(VxObjectBase* o, int64_t k, ScriptValue* out) { JS_Get(o, out, IndexName(k).text); }
bool Present(VxObjectBase* o, int64_t k) {
    Local v;
    JS_GetProperty(o, &v.v, IndexName(k).text);
    return v.v.Kind() != VALUE_UNSET;
}
void Put(VxObjectBase* o, int64_t k, const ScriptValue* value) { JS_Put(o, value, IndexName(k).text, false); }
void DeleteElement(VxObjectBase* o, int64_t k) {
    Local answer;
    JS_DeleteDefault(o, &answer.v, IndexName(k).text, true);
}
void PutLength(VxObjectBase* o, int64_t n) {
    const ScriptValue v = ScriptValue_Real(static_cast<double>(n));
    JS_Put(o, &v, "length", false);
}

// Moves element `from` to `to` (a hole moves as a delete).
void Move(VxObjectBase* o, int64_t from, int64_t to) {
    if (Present(o, from)) {
        Local v;
        Get(o, from, &v.v);
        Put(o, to, &v.v);
    } else {
        DeleteElement(o, to);
    }
}

// Defines element n of a new Array with the value's flags or-ed with 7.
void DefineElement(VxObjectBase* array, int64_t n, const ScriptValue* value) {
    ScriptValue d = *value;
    d.flags |= PROPERTY_ALL;
    JS_DefineOwnProperty(array, IndexName(n).text, &d, false);
}

VxObjectBase* NewArrayObject(ScriptValue* result, int32_t n) {
    JS_CreateArrayObject(result, nullptr, nullptr, n, nullptr);
    return result->obj;
}

// A relative index of slice and splice.
bool Relative(const ScriptValue* value, int64_t len, int64_t* out) {
    int32_t x = 0;
    if (!Int32Of(value, &x)) return false;
    *out = x < 0 ? (len + x > 0 ? len + x : 0) : (x < len ? x : len);
    return true;
}

VxObjectBase* ArrayThis(CInstance* self) { return JS_ThisObject(self); }
// The element store of an Array this, or null (the store methods then see no elements).
VxObjectBase* StoreOf(VxObjectBase* o) { return o != nullptr && JS_HasClass(o, "Array") ? JS_ElementStore(o) : nullptr; }
int32_t StoreCount(VxObjectBase* o) {
    const VxObjectBase* store = StoreOf(o);
    return store != nullptr ? store->m_SlotCount : 0;
}

// Element i of the live store as a read gives it (unset past its end): a
// copy with references, or an accessor's getter result. The getter may
// change the store; callers look it up again afterwards.
bool ElementAt(VxObjectBase* o, int64_t i, ScriptValue* out) {
    const VxObjectBase* store = StoreOf(o);
    JS_SetUnset(out);
    if (store == nullptr || i < 0 || i >= store->m_SlotCount) return false;
    JS_Assign(out, store->m_pSlots[i]);
    JS_ReadThroughAccessor(o, out);
    return out->Kind() != VALUE_UNSET;
}

// The store methods that rewrite elements in place leave an Array alone
// when [[Put]] would refuse to rewrite one of them: a read-only element
// (every element of a frozen Array) or, when `moving`, one that may not be
// taken from its index (not configurable) or an Array that takes no new
// element.
bool Rewritable(VxObjectBase* o, const VxObjectBase* store, bool moving) {
    if (moving && !JS_IsExtensible(o)) return false;
    for (int32_t i = 0; i < store->m_SlotCount; ++i) {
        const ScriptValue& e = store->m_pSlots[i];
        if (e.Kind() == VALUE_UNSET || e.Kind() == VALUE_UNDEFINED || JS_IsAccessorPair(&e)) continue;
        if ((e.flags & PROPERTY_WRITABLE) == 0 || (moving && (e.flags & PROPERTY_CONFIGURABLE) == 0)) return false;
    }
    return true;
}

// A generic method about to make an Array this `n` elements long: past the
// element bound it raises the RangeError before any element is written or
// moved; else the store is grown once to n, when "length" is its own count.
bool GrowTo(VxObjectBase* o, int64_t len, int64_t n) {
    VxObjectBase* store = StoreOf(o);
    if (store == nullptr) return true;
    if (!JS_ElementCountAllowed(n)) return false;
    if (len == store->m_SlotCount) JS_ArrayStoreGrow(store, static_cast<int32_t>(n));
    return true;
}

// --- generic methods ---

// Join's walk over the elements of o.
void JoinElements(ScriptValue* result, VxObjectBase* o, int64_t len, const char* sep, bool locale) {
    std::string text;
    bool previousUnset = false;
    for (int64_t k = 0; k < len; ++k) {
        if (!Pass()) return;
        if (k > 0 && !previousUnset) text += sep;
        if (static_cast<int64_t>(text.size()) > kJSMaxTextBytes) return JS_ThrowRangeError(kJSInvalidTextLengthText);
        Local v;
        Get(o, k, &v.v);
        if (g_JSException.pending) return;
        const ScriptValueKind kind = v.v.Kind();
        previousUnset = kind == VALUE_UNSET;
        if (kind == VALUE_UNSET || kind == VALUE_UNDEFINED || kind == VALUE_NULL) continue;
        Local piece;
        if (!locale) {
            const int32_t rc = JS_ToString(&piece.v, &v.v);
            if (rc == JS_NOT_CONVERTED) JS_ThrowTypeError("Array.join : toString on element caused exception");
            if (rc != JS_DONE) return;
        } else {
            Local object, f;
            if (F_JS_ToObject(&object.v, &v.v) != 0 || object.v.obj == nullptr)
                return JS_ThrowTypeError("Array.toLocaleString : toString on element caused exception");
            JS_Get(object.v.obj, &f.v, "toLocaleString");
            if (!JS_IsCallable(&f.v)) continue;
            Local r;
            r.v = ScriptValue_Undefined();
            if (JS_CallFunction(object.v.obj, &r.v, f.v.obj, 0, nullptr) == JS_THROWN) return;
            if (JS_ToString(&piece.v, &r.v) != JS_DONE) continue;
        }
        text += JS_TextOf(&piece.v);
    }
    ScriptValue_SetString(result, text.c_str());
}

// The objects whose joins are running, innermost last (as deep as the native depth bound lets them be).
std::vector<const VxObjectBase*> s_Joining;

// join and toLocaleString: elements' texts between separators; a hole drops
// the separator after it. An object met again while it is being joined (an
// Array that holds itself) gives the empty text.
void Join(ScriptValue* result, VxObjectBase* o, const char* sep, bool locale) {
    if (o != nullptr && std::find(s_Joining.begin(), s_Joining.end(), o) != s_Joining.end()) {
        ScriptValue_SetString(result, "");
        return;
    }
    int64_t len = 0;
    if (o == nullptr || !LengthOf(o, &len) || !Spend(len)) return;
    s_Joining.push_back(o);
    JoinElements(result, o, len, sep, locale);
    s_Joining.pop_back();
}

void ArrayJoin(ScriptValue* result, CInstance* self, CInstance*, int32_t argc, ScriptValue* args) {
    Local sep;
    if (argc < 1) {
        ScriptValue_SetString(&sep.v, ",");
    } else {
        const int32_t rc = JS_ToString(&sep.v, &args[0]);
        if (rc == JS_NOT_CONVERTED) JS_ThrowTypeError("Array.join : toString on seperator caused exception");
        if (rc != JS_DONE) return;
    }
    Join(result, ArrayThis(self), JS_TextOf(&sep.v), false);
}

void ArrayToLocaleString(ScriptValue* result, CInstance* self, CInstance*, int32_t, ScriptValue*) {
    Join(result, ArrayThis(self), ",", true);
}

void ArrayPop(ScriptValue* result, CInstance* self, CInstance*, int32_t, ScriptValue*) {
    VxObjectBase* o = ArrayThis(self);
    int64_t len = 0;
    if (o == nullptr || !LengthOf(o, &len) || len == 0) return;
    Get(o, len - 1, result);
    DeleteElement(o, len - 1);
    PutLength(o, len - 1);
}

// push on a plain Array: the steps below without their lookups, when they
// would read the element count as "length", write each element to the store
// and write the count back. Not taken while an exception is pending (the
// generic length read gives up then).
bool PushPlain(ScriptValue* result, VxObjectBase* o, int32_t argc, ScriptValue* args) {
    VxObjectBase* store = g_JSException.pending ? nullptr : JS_PlainArrayStore(o);
    if (store == nullptr || !JS_ArrayHasPlainLength(o)) return false;
    const int64_t n = store->m_SlotCount, count = argc > 0 ? argc : 0;
    if (!JS_ElementCountAllowed(n + count)) return true;
    JS_ArrayStoreGrow(store, static_cast<int32_t>(n + count));
    for (int64_t i = 0; i < count; ++i) JS_PlainArrayPut(store, n + i, &args[i]);
    ScriptValue_SetReal(result, static_cast<double>(n + count));
    return true;
}

void ArrayPush(ScriptValue* result, CInstance* self, CInstance*, int32_t argc, ScriptValue* args) {
    VxObjectBase* o = ArrayThis(self);
    if (PushPlain(result, o, argc, args)) return;
    int64_t n = 0;
    if (o == nullptr || !LengthOf(o, &n) || !GrowTo(o, n, n + (argc > 0 ? argc : 0))) return;
    for (int32_t i = 0; i < argc; ++i, ++n) Put(o, n, &args[i]);
    ScriptValue_SetReal(result, static_cast<double>(n));
    PutLength(o, n);
}

void ArrayReverse(ScriptValue* result, CInstance* self, CInstance*, int32_t, ScriptValue*) {
    VxObjectBase* o = ArrayThis(self);
    int64_t len = 0;
    if (o == nullptr || !LengthOf(o, &len) || !Spend(len / 2)) return;
    for (int64_t lower = 0; lower < len / 2 && Pass(); ++lower) {
        const int64_t upper = len - lower - 1;
        Local lowerValue, upperValue;
        Get(o, lower, &lowerValue.v);
        Get(o, upper, &upperValue.v);
        const bool lowerPresent = Present(o, lower), upperPresent = Present(o, upper);
        if (lowerPresent) {
            Put(o, upper, &lowerValue.v);
            if (!upperPresent)
                DeleteElement(o, lower);
            else
                Put(o, lower, &upperValue.v);
        } else if (upperPresent) {
            Put(o, lower, &upperValue.v);
            DeleteElement(o, upper);
        }
    }
    JS_SetObject(result, o);
}

void ArrayShift(ScriptValue* result, CInstance* self, CInstance*, int32_t, ScriptValue*) {
    VxObjectBase* o = ArrayThis(self);
    int64_t len = 0;
    if (o == nullptr || !LengthOf(o, &len) || !Spend(len)) return;
    if (len == 0) return PutLength(o, 0);
    Get(o, 0, result);
    for (int64_t k = 1; k < len; ++k) {
        if (!Pass()) return;
        Move(o, k, k - 1);
    }
    DeleteElement(o, len - 1);
    PutLength(o, len - 1);
}

void ArraySlice(ScriptValue* result, CInstance* self, CInstance*, int32_t argc, ScriptValue* args) {
    VxObjectBase* o = ArrayThis(self);
    int64_t len = 0, s = 0, e = 0;
    if (o == nullptr || !LengthOf(o, &len) || !Relative(JS_Arg(argc, args, 0), len, &s)) return;
    e = len;
    if (argc >= 2 && !Relative(&args[1], len, &e)) return;
    // Made with a hole per index in range, so a hole inside it stays one.
    if (!JS_ElementCountAllowed(e - s) || !Spend(e - s)) return;
    Local a;
    VxObjectBase* array = NewArrayObject(&a.v, e > s ? static_cast<int32_t>(e - s) : 0);
    for (int64_t k = s, n = 0; k < e && Pass(); ++k, ++n) {
        if (!Present(o, k)) continue;
        Local v;
        Get(o, k, &v.v);
        DefineElement(array, n, &v.v);
    }
    JS_Assign(result, a.v);
}

void ArraySplice(ScriptValue* result, CInstance* self, CInstance*, int32_t argc, ScriptValue* args) {
    VxObjectBase* o = ArrayThis(self);
    int64_t len = 0, s = 0;
    int32_t count = 0;
    if (o == nullptr || !LengthOf(o, &len) || !Relative(JS_Arg(argc, args, 0), len, &s) ||
        !Int32Of(JS_Arg(argc, args, 1), &count))
        return;
    const int64_t d = count < 0 ? 0 : (count < len - s ? count : len - s);
    const int64_t m = argc > 2 ? argc - 2 : 0;
    if (!JS_ElementCountAllowed(d) || !GrowTo(o, len, len - d + m) || !Spend(len)) return;
    Local a;
    VxObjectBase* removed = NewArrayObject(&a.v, static_cast<int32_t>(d));
    for (int64_t i = 0; i < d && Pass(); ++i) {
        if (!Present(o, s + i)) continue;
        Local v;
        Get(o, s + i, &v.v);
        DefineElement(removed, i, &v.v);
    }
    if (m < d) {
        for (int64_t k = s; k < len - d && Pass(); ++k) Move(o, k + d, k + m);
        for (int64_t k = len; k > len - d + m && Pass(); --k) DeleteElement(o, k - 1);
    } else if (m > d) {
        for (int64_t k = len - d; k > s && Pass(); --k) Move(o, k + d - 1, k + m - 1);
    }
    for (int64_t i = 0; i < m; ++i) Put(o, s + i, &args[2 + i]);
    PutLength(o, len - d + m);
    JS_Assign(result, a.v);
}

// --- store methods ---

// The elements a store adds to a concatenation: those present.
int64_t PresentCount(const VxObjectBase* store) {
    int64_t n = 0;
    for (int32_t k = 0; store != nullptr && k < store->m_SlotCount; ++k) n += store->m_pSlots[k].Kind() != VALUE_UNSET;
    return n;
}

// The result is sized once, from what the items hold, and one past the
// element bound is refused before anything is made. Only an object that is
// no Array can run script code (its toString) that changes the items after
// it: with one of those, a result that would be too long as things stand is
// not made at that size but grows as the copy goes.
void ArrayConcat(ScriptValue* result, CInstance* self, CInstance*, int32_t argc, ScriptValue* args) {
    const ScriptValue thisValue = JS_ObjectValue(ArrayThis(self));
    int64_t total = 0;
    bool scripted = false;
    for (int32_t i = -1; i < argc; ++i) {
        VxObjectBase* object = JS_AsObject(i < 0 ? thisValue : args[i]);
        const bool array = object != nullptr && JS_HasClass(object, "Array");
        total += array ? PresentCount(JS_ElementStore(object)) : 1;
        scripted = scripted || (object != nullptr && !array);
    }
    if (!scripted && !JS_ElementCountAllowed(total)) return;
    Local a;
    VxObjectBase* array = NewArrayObject(&a.v, 0);
    VxObjectBase* target = JS_ElementStore(array);
    if (total <= g_JSMaxElements) JS_ArrayStoreReserve(target, static_cast<int32_t>(total));
    int32_t next = 0;
    for (int32_t i = -1; i < argc; ++i) {
        const ScriptValue* item = i < 0 ? &thisValue : &args[i];
        VxObjectBase* object = JS_AsObject(*item);
        if (object != nullptr && JS_HasClass(object, "Array")) {
            const VxObjectBase* store = JS_ElementStore(object);
            for (int32_t k = 0; store != nullptr && k < store->m_SlotCount; ++k) {
                if (store->m_pSlots[k].Kind() == VALUE_UNSET) continue;
                if (!JS_ArrayStoreSet(target, next++, &store->m_pSlots[k])) return;  // past the element bound
            }
            continue;
        }
        Local text;
        const int32_t rc = JS_ToString(&text.v, item);
        if (rc == JS_NOT_CONVERTED) JS_ThrowTypeError("Array.concat : toString on element caused exception");
        if (rc != JS_DONE) return;
        if (!JS_ArrayStoreSet(target, next++, &text.v)) return;
    }
    JS_Assign(result, a.v);
}

void ArrayUnshift(ScriptValue* result, CInstance* self, CInstance*, int32_t argc, ScriptValue* args) {
    VxObjectBase* o = ArrayThis(self);
    VxObjectBase* store = StoreOf(o);
    if (store == nullptr) return;
    const int64_t n = static_cast<int64_t>(store->m_SlotCount) + (argc > 0 ? argc : 0);
    if (!JS_ElementCountAllowed(n)) return;
    ScriptValue_SetReal(result, static_cast<double>(n));
    if (argc <= 0 || !Rewritable(o, store, true)) return;
    const int32_t old = store->m_SlotCount;
    JS_ArrayStoreGrow(store, static_cast<int32_t>(n));
    std::memmove(&store->m_pSlots[argc], &store->m_pSlots[0], sizeof(ScriptValue) * static_cast<size_t>(old));
    for (int32_t i = 0; i < argc; ++i) {
        store->m_pSlots[i] = JS_UnsetValue();
        JS_Assign(&store->m_pSlots[i], args[i]);
        store->m_pSlots[i].flags = PROPERTY_CONFIGURABLE | PROPERTY_WRITABLE;  // as every stored element
    }
    store->m_SlotCount = static_cast<int32_t>(n);
}

void ArrayIndexOf(ScriptValue* result, CInstance* self, CInstance*, int32_t argc, ScriptValue* args) {
    ScriptValue_SetReal(result, -1);
    const VxObjectBase* store = StoreOf(ArrayThis(self));
    if (store == nullptr) return;
    const int32_t count = store->m_SlotCount;
    int32_t start = 0;
    if (argc > 1 && !Int32Of(&args[1], &start)) return;
    int64_t k = start < 0 ? (static_cast<int64_t>(count) + start > 0 ? count + start : 0) : start;
    for (; k < store->m_SlotCount; ++k)
        if (JS_StrictEquals(&store->m_pSlots[k], JS_Arg(argc, args, 0)))
            return ScriptValue_SetReal(result, static_cast<double>(k));
}

void ArrayLastIndexOf(ScriptValue* result, CInstance* self, CInstance*, int32_t argc, ScriptValue* args) {
    ScriptValue_SetReal(result, -1);
    const VxObjectBase* store = StoreOf(ArrayThis(self));
    if (store == nullptr) return;
    const int64_t count = store->m_SlotCount;
    int32_t start = static_cast<int32_t>(count - 1);
    if (argc > 1 && !Int32Of(&args[1], &start)) return;
    int64_t k = start >= count ? count - 1 : start < 0 ? count + start : start;
    for (; k >= 0; --k)
        if (JS_StrictEquals(&store->m_pSlots[k], JS_Arg(argc, args, 0)))
            return ScriptValue_SetReal(result, static_cast<double>(k));
}

// --- sort ---

int32_t CompareUser(const void* context, const ScriptValue* a, const ScriptValue* b) {
    return JS_SortCompareUser(static_cast<const ScriptValue*>(context), a, b);
}

void ArraySort(ScriptValue* result, CInstance* self, CInstance*, int32_t argc, ScriptValue* args) {
    VxObjectBase* o = ArrayThis(self);
    JSSortComparator comparator = JS_SortCompareDefault;
    if (argc > 0) {
        if (!JS_IsCallable(&args[0]))
            return JS_ThrowTypeError("Could not call comparison function from Array.prototype.sort");
        comparator = CompareUser;
    }
    const VxObjectBase* store = StoreOf(o);
    if (store != nullptr && !Rewritable(o, store, false)) return JS_SetObject(result, o);
    const int32_t n = store != nullptr ? store->m_SlotCount : 0;
    // A copy holding its own references: the comparator (and a getter) may change or free the store.
    auto* values = static_cast<ScriptValue*>(
        MemoryManager_Alloc(sizeof(ScriptValue) * static_cast<size_t>(n > 0 ? n : 1), __FILE__, __LINE__, true));
    for (int32_t i = 0; i < n; ++i) {
        values[i] = JS_UnsetValue();
        ElementAt(o, i, &values[i]);
    }
    const int32_t rc = JS_QuickSort(values, 0, n - 1, argc > 0 ? &args[0] : nullptr, comparator);
    if (rc == 0) {
        // Each value goes back as [[Put]] would write it: an accessor's setter
        // takes it, an element keeps its attributes, a missing one gets those
        // of every stored element.
        for (int32_t i = 0; i < n; ++i) {
            VxObjectBase* live = StoreOf(o);
            if (live == nullptr || i >= live->m_SlotCount) break;
            ScriptValue& element = live->m_pSlots[i];
            if (JS_IsAccessorPair(&element)) {
                const ScriptValue pair = element;  // held by the element
                JS_CallSetter(o, &values[i], &pair);
                continue;
            }
            const bool missing = element.Kind() == VALUE_UNSET || element.Kind() == VALUE_UNDEFINED;
            const uint32_t attributes =
                missing ? PROPERTY_CONFIGURABLE | PROPERTY_WRITABLE : element.flags & kValueFlagAttributes;
            JS_Assign(&element, values[i]);
            element.flags = (element.flags & ~kValueFlagAttributes) | attributes;
        }
        JS_SetObject(result, o);
    } else if (rc == -5) {
        JS_ThrowTypeError("Could not convert array entry to string in call to Array.prototype.sort.");
    }
    for (int32_t i = 0; i < n; ++i) ScriptValue_Free(&values[i]);
    MemoryManager_Free(values);
}

// --- callback walks ---

enum class Walk { Every, Some, ForEach, Map, Filter, Reduce, ReduceRight };

struct WalkTexts {
    const char* notCallable;
    const char* callFailure;
};

const WalkTexts kWalkTexts[] = {
    {"Could not call comparison function from Array.prototype.every",
     "Type error occurred in function called by Array.prototype.every"},
    {"Could not call comparison function from Array.prototype.some",
     "Type error occurred in function called by Array.prototype.some"},
    {"Could not call comparison function from Array.prototype.forEach",
     "Type error occurred in function called by Array.prototype.forEach"},
    {"Could not call comparison function from Array.prototype.map",
     "Type error occurred in function called by Array.prototype.map"},
    {"Could not call comparison function from Array.prototype.filter",
     "Type error occurred in function called by Array.prototype.filter"},
    {"Could not call comparison function from Array.prototype.reduce",
     "Type error occurred in function called by Array.prototype.reduce"},
    {"Could not call comparison function from Array.prototype.reduceRight",
     "Type error occurred in function called by Array.prototype.reduceRight"},
};

const WalkTexts& TextsOf(Walk w) { return kWalkTexts[static_cast<int>(w)]; }

// Calls the callback; JS_DONE, or JS_THROWN with the exception pending (a code 1 throws the call-failure text).
int32_t CallBack(Walk w, VxObjectBase* thisArg, ScriptValue* r, VxObjectBase* callback, int32_t argc,
                 ScriptValue* argv) {
    const int32_t rc = JS_CallFunction(thisArg, r, callback, argc, argv);
    if (rc == JS_NOT_CONVERTED) JS_ThrowTypeError(TextsOf(w).callFailure);
    return rc == JS_DONE ? JS_DONE : JS_THROWN;
}

void Walker(Walk w, ScriptValue* result, CInstance* self, int32_t argc, ScriptValue* args) {
    if (argc < 1 || !JS_IsCallable(&args[0])) return JS_ThrowTypeError(TextsOf(w).notCallable);
    VxObjectBase* o = ArrayThis(self);
    VxObjectBase* callback = args[0].obj;
    VxObjectBase* thisArg = argc > 1 ? JS_AsObject(args[1]) : nullptr;
    const int64_t n = StoreCount(o);
    Local out;
    VxObjectBase* made = nullptr;
    if (w == Walk::Map || w == Walk::Filter) made = NewArrayObject(&out.v, 0);
    if (w == Walk::Map) JS_ArrayStoreReserve(JS_ElementStore(made), static_cast<int32_t>(n));  // one element per index
    if (w == Walk::Every) out.v = ScriptValue_Bool(true);
    if (w == Walk::Some) out.v = ScriptValue_Bool(false);
    if (w == Walk::ForEach) out.v = ScriptValue_Undefined();
    for (int64_t i = 0; i < n; ++i) {
        Local element;
        if (!ElementAt(o, i, &element.v)) {
            if (w == Walk::Map && i < StoreCount(o)) JS_ArrayPut(made, &element.v, IndexName(i).text);
            continue;
        }
        ScriptValue argv[3] = {element.v, ScriptValue_Real(static_cast<double>(i)),
                               JS_ObjectValue(StoreOf(o))};
        Local r;
        r.v = ScriptValue_Undefined();
        if (CallBack(w, thisArg, &r.v, callback, 3, argv) != JS_DONE) return;
        const bool truth = JS_ToBoolean(&r.v);
        if (w == Walk::Every && !truth) return JS_SetBool(result, false);
        if (w == Walk::Some && truth) return JS_SetBool(result, true);
        if (w == Walk::Map) JS_ArrayPut(made, &r.v, IndexName(i).text);
        if (w == Walk::Filter && truth) {
            const VxObjectBase* store = JS_ElementStore(made);
            JS_ArrayPut(made, &element.v, IndexName(store != nullptr ? store->m_SlotCount : 0).text);
        }
    }
    JS_Assign(result, out.v);
}

void Reducer(Walk w, ScriptValue* result, CInstance* self, int32_t argc, ScriptValue* args) {
    if (argc < 1 || !JS_IsCallable(&args[0])) return JS_ThrowTypeError(TextsOf(w).notCallable);
    VxObjectBase* o = ArrayThis(self);
    VxObjectBase* callback = args[0].obj;
    const int64_t n = StoreCount(o);
    const bool right = w == Walk::ReduceRight;
    Local acc;
    int64_t k = right ? n - 1 : 0;
    if (argc >= 2) {
        JS_Assign(&acc.v, args[1]);
    } else {
        // Nothing to start from: ES5 raises a TypeError here rather than read a missing element.
        if (n == 0) return JS_ThrowTypeError("Reduce of empty array with no initial value");
        ElementAt(o, k, &acc.v);
        k += right ? -1 : 1;
    }
    for (; right ? k >= 0 : k < n; k += right ? -1 : 1) {
        Local element;
        if (!ElementAt(o, k, &element.v)) continue;
        ScriptValue argv[4] = {acc.v, element.v, ScriptValue_Real(static_cast<double>(k)),
                               JS_ObjectValue(StoreOf(o))};
        Local r;
        r.v = ScriptValue_Undefined();
        if (CallBack(w, nullptr, &r.v, callback, 4, argv) != JS_DONE) return;
        ScriptValue_Free(&acc.v);
        acc.v = r.v;
        r.v = JS_UnsetValue();
    }
    JS_Assign(result, acc.v);
}

void ArrayEvery(ScriptValue* r, CInstance* s, CInstance*, int32_t c, ScriptValue* a) { Walker(Walk::Every, r, s, c, a); }
void ArraySome(ScriptValue* r, CInstance* s, CInstance*, int32_t c, ScriptValue* a) { Walker(Walk::Some, r, s, c, a); }
void ArrayForEach(ScriptValue* r, CInstance* s, CInstance*, int32_t c, ScriptValue* a) {
    Walker(Walk::ForEach, r, s, c, a);
}
void ArrayMap(ScriptValue* r, CInstance* s, CInstance*, int32_t c, ScriptValue* a) { Walker(Walk::Map, r, s, c, a); }
void ArrayFilter(ScriptValue* r, CInstance* s, CInstance*, int32_t c, ScriptValue* a) {
    Walker(Walk::Filter, r, s, c, a);
}
void ArrayReduce(ScriptValue* r, CInstance* s, CInstance*, int32_t c, ScriptValue* a) {
    Reducer(Walk::Reduce, r, s, c, a);
}
void ArrayReduceRight(ScriptValue* r, CInstance* s, CInstance*, int32_t c, ScriptValue* a) {
    Reducer(Walk::ReduceRight, r, s, c, a);
}

const JSMethodEntry kArrayMethods[] = {
    {"toString", JS_Array_toString, 0},               // ()
    {"toLocaleString", ArrayToLocaleString, 0},       // ()
    {"concat", ArrayConcat, 1},                       // (items ...)
    {"join", ArrayJoin, 0},                           // (separator)
    {"pop", ArrayPop, 0},                             // ()
    {"push", ArrayPush, 1},                           // (items ...)
    {"reverse", ArrayReverse, 0},                     // ()
    {"shift", ArrayShift, 0},                         // ()
    {"slice", ArraySlice, 2},                         // (start, end)
    {"sort", ArraySort, 1},                           // (comparefn)
    {"splice", ArraySplice, 2},                       // (start, deleteCount, items ...)
    {"unshift", ArrayUnshift, 1},                     // (items ...)
    {"indexOf", ArrayIndexOf, 1},                     // (search, start)
    {"lastIndexOf", ArrayLastIndexOf, 1},             // (search, start)
    {"every", ArrayEvery, 1},                         // (callback, thisArg)
    {"some", ArraySome, 1},                           // (callback, thisArg)
    {"forEach", ArrayForEach, 1},                     // (callback, thisArg)
    {"map", ArrayMap, 1},                             // (callback, thisArg)
    {"filter", ArrayFilter, 1},                       // (callback, thisArg)
    {"reduce", ArrayReduce, 1},                       // (callback, initialValue)
    {"reduceRight", ArrayReduceRight, 1},             // (callback, initialValue)
};
static_assert(sizeof kArrayMethods / sizeof kArrayMethods[0] == 21);

void Swap(ScriptValue* values, int32_t a, int32_t b) {
    const ScriptValue t = values[a];
    values[a] = values[b];
    values[b] = t;
}

}  // namespace

// --- sort ---

int32_t JS_SortCompareDefault(const void*, const ScriptValue* a, const ScriptValue* b) {
    if (a->Kind() == VALUE_UNDEFINED) return 1;
    if (b->Kind() == VALUE_UNDEFINED) return -1;
    Local x, y;
    int32_t rc = JS_ToString(&x.v, a);
    if (rc == JS_DONE) rc = JS_ToString(&y.v, b);
    if (rc == JS_NOT_CONVERTED) return -5;
    if (rc == JS_THROWN) return -4;
    const int c = std::strcmp(JS_TextOf(&x.v), JS_TextOf(&y.v));
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

int32_t JS_QuickSort(ScriptValue* values, int32_t low, int32_t high, const void* context, JSSortComparator comparator) {
    // The smaller part recurses and the larger one loops, so the depth stays logarithmic.
    while (low < high) {
        Swap(values, low, low + (high - low) / 2);
        int32_t last = low;
        for (int32_t i = low + 1; i <= high; ++i) {
            const int32_t rc = comparator(context, &values[i], &values[low]);
            if (rc == -4 || rc == -5) return rc;
            if (rc < 0) Swap(values, ++last, i);
        }
        Swap(values, low, last);
        int32_t rc = 0;
        if (last - low < high - last) {
            rc = JS_QuickSort(values, low, last - 1, context, comparator);
            low = last + 1;
        } else {
            rc = JS_QuickSort(values, last + 1, high, context, comparator);
            high = last - 1;
        }
        if (rc != 0) return rc;
    }
    return 0;
}

// --- constructor and set-up ---

void JS_Array_isArray(ScriptValue* result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    const VxObjectBase* o = argc > 0 ? JS_AsObject(args[0]) : nullptr;
    JS_SetBool(result, o != nullptr && JS_HasClass(o, "Array"));
}

void JS_Array_construct(ScriptValue* result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    if (argc == 1) {
        uint32_t n = 0;
        if (!Uint32Of(&args[0], &n)) return;
        if (!JS_ElementCountAllowed(n)) return;
        NewArrayObject(result, static_cast<int32_t>(n));
        return;
    }
    const int32_t count = argc > 0 ? argc : 0;
    VxObjectBase* store = JS_ElementStore(NewArrayObject(result, count));
    for (int32_t i = 0; store != nullptr && i < count && i < store->m_SlotCount; ++i) {
        JS_Assign(&store->m_pSlots[i], args[i]);
        store->m_pSlots[i].flags = kJSMethodFlags;
    }
}

void JS_InitArray() {
    JS_ResetIndexProperties();
    VxObjectBase* prototype =
        JS_NewStandardPrototype("[[Array]]", kArrayMethods, static_cast<int32_t>(std::size(kArrayMethods)));
    g_JSPrototypes.array = prototype;

    VxObjectBase* constructor = JS_NewFunctionObject(JS_Array_construct, 0, false);
    JS_DefineMethod(constructor, "isArray", JS_Array_isArray, 0, 0);
    constructor->AddFunctionProperty("[[Construct]]", reinterpret_cast<void*>(&JS_Array_construct), 0);
    JS_PublishConstructor(constructor, prototype, 0, "Array");
}
