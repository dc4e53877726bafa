/*
 * Lists the property names of an object one at a time, for for-in loops and for JSON.stringify.
 * Next draws candidates from Step, drops those that should not show, and goes on with a nested
 * iterator for the prototype once the object itself is exhausted. Step moves through the phases
 * forwards only, and every way into phase 2 takes the key snapshot that phase reads. All
 * iterators, nested ones included, sit in one linked list that serves both the pointer lookup and
 * the collector, so they must be made and freed through the two functions here.
 */
#include "Files/javascript/JS_Iterator.h"

#include <cstdio>
#include <cstring>

#include "Files/Code/Code_Variable.h"
#include "Platform/MemoryManager.h"
#include "Files/javascript/JS_Convert.h"
#include "Files/javascript/JS_Property.h"

namespace {

JSPropertyIterator* s_pLive = nullptr;

void Enter(JSPropertyIterator* it) {
    it->liveNext = s_pLive;
    it->livePrevious = nullptr;
    if (s_pLive != nullptr) s_pLive->livePrevious = it;
    s_pLive = it;
}

// An iterator without a predecessor is either the head or not in the list at all; the comparison
// with s_pLive keeps the second case from replacing the head.
void Leave(JSPropertyIterator* it) {
    if (it->livePrevious != nullptr) it->livePrevious->liveNext = it->liveNext;
    else if (s_pLive == it) s_pLive = it->liveNext;
    if (it->liveNext != nullptr) it->liveNext->livePrevious = it->livePrevious;
    it->liveNext = it->livePrevious = nullptr;
}

// Leaves an empty key list behind, because it runs more than once in an iterator's life: before a
// snapshot, at the end of phase 2 and when the iterator is freed.
void ReleaseKeys(JSPropertyIterator* it) {
    for (int32_t i = 0; i < it->keyCount; ++i) ScriptValue_Free(&it->keys[i]);
    MemoryManager_Free(it->keys);
    it->keys = nullptr;
    it->keyCount = it->keyCursor = 0;
}

// Copies the keys of the object's members in walk order (bucket by bucket, each bucket's chain).
void TakeSnapshot(JSPropertyIterator* it) {
    ReleaseKeys(it);
    const CVariableList* list = it->object->m_pMembers;
    if (list->m_Count <= 0) return;
    it->keys = static_cast<ScriptValue*>(MEM_ALLOC(sizeof(ScriptValue) * static_cast<size_t>(list->m_Count)));
    for (CVariableListIterator m = CVariableListIterator_Begin(list);;) {
        CVariableListIterator_Next(&m);
        // The buffer was sized from m_Count, so the walk also stops there, even if the chains held
        // more entries.
        if (m.current == nullptr || it->keyCount >= list->m_Count) break;
        // The new memory holds no value yet, so each element becomes an unset value before
        // JS_Assign uses it as a target.
        it->keys[it->keyCount] = JS_UnsetValue();
        JS_Assign(&it->keys[it->keyCount++], m.current->key);
    }
}

// The member a key names while it is still in the list, or null.
VariableListEntry* FindKey(const VxObjectBase* object, const ScriptValue& key) {
    if (key.Kind() == VALUE_STRING) return object->m_pMembers->FindByName(JS_TextOf(&key));
    return object->m_pMembers->FindByValue(&key);
}

// The text a key lists under: a string as it is, a number as its text; false for other keys.
bool KeyName(const ScriptValue& key, ScriptValue* name) {
    const ScriptValueKind k = key.Kind();
    if (k != VALUE_STRING && k != VALUE_REAL && k != VALUE_INT32 && k != VALUE_INT64) return false;
    return JS_ToString(name, &key) == JS_DONE;
}

}  // namespace

void JSPropertyIterator::Init(VxObjectBase* target, uint32_t mask) {
    object = target;
    filterMask = mask;
    // An object without value slots starts at the named members, skipping the element phase too.
    // Starting position at 2 keeps slots 0 and 1 out of the listing.
    phase = target->m_pSlots != nullptr && target->m_SlotCount > 0 ? 0 : 2;
    position = 2;
    includeInternal = 0;
    walkPrototypes = 0;
    startingObject = nullptr;
    prototypeIterator = nullptr;
    if (phase == 2) TakeSnapshot(this);
}

// A true return without a name means only that this step had nothing to list; Next then asks
// again. The phase changes as soon as the last slot or element is taken, not on the following
// call.
bool JSPropertyIterator::Step(ScriptValue* name, ScriptValue* value) {
    *value = JS_UnsetValue();
    switch (phase) {
        case 0: {
            // With 4 slots, slots 2 and 3 are listed and the second step already switches to phase
            // 1. With 2 slots the first step lists nothing and switches; with 1 slot it goes
            // straight to phase 2.
            if (position < object->m_SlotCount) {
                const int32_t slot = position++;
                *value = object->m_pSlots[slot];
                ScriptValue_SetString(name, Code_Variable_GetName(nullptr, kVariableScopeInstance,
                                                                  kVariableIdSlotBase + slot));
            }
            if (position >= object->m_SlotCount) {
                phase = object->m_SlotCount < 2 ? 2 : 1;
                position = 0;
                if (phase == 2) TakeSnapshot(this);
            }
            return true;
        }
        case 1: {
            // The store is fetched and measured anew on each step, since the loop's body may have
            // changed it between two names.
            const VxObjectBase* store = JS_ElementStore(object);
            if (store == nullptr || position >= store->m_SlotCount) {
                phase = 2;
                TakeSnapshot(this);
                return true;
            }
            char text[16];
            std::snprintf(text, sizeof text, "%d", position);
            *value = store->m_pSlots[position++];
            ScriptValue_SetString(name, text);
            if (position >= store->m_SlotCount) {
                phase = 2;
                TakeSnapshot(this);
            }
            return true;
        }
        case 2: {
            if (keyCursor >= keyCount) {
                phase = 3;
                ReleaseKeys(this);
                return false;
            }
            const ScriptValue& key = keys[keyCursor++];
            // For a member deleted since the snapshot, name and value stay unset, and Next passes
            // over them.
            if (const VariableListEntry* e = FindKey(object, key)) {
                if (KeyName(key, name)) *value = e->value;
            }
            return true;
        }
        default: return false;
    }
}

bool JSPropertyIterator::Next(ScriptValue* name) {
    ScriptValue candidate = JS_UnsetValue();
    ScriptValue value;
    while (phase != 3) {
        JS_SetUnset(&candidate);
        if (!Step(&candidate, &value)) break;
        // Unset values are skipped along with nameless steps, so holes among the slots or elements
        // are not listed.
        if (candidate.Kind() != VALUE_STRING || value.Kind() == VALUE_UNSET) continue;
        const char* text = JS_TextOf(&candidate);
        // Names such as "[[Class]]" are the runtime's own and stay hidden, while "[x]" is listed.
        if (includeInternal == 0 && std::strlen(text) > 2 && text[0] == '[' && text[1] == '[') continue;
        // The mask filters only when it contains PROPERTY_ENUMERABLE, and sharing one bit with it
        // is enough to pass.
        if (filterMask != 0 && (filterMask & PROPERTY_ENUMERABLE) != 0 && (value.flags & filterMask) == 0) continue;
        // On a prototype, a name counts only if looking it up from the starting object gives the
        // same kind and payload as from here. With x = 1 on the start and x = 2 on the prototype,
        // the prototype's x is skipped.
        if (startingObject != nullptr) {
            ScriptValue a = JS_UnsetValue(), b = JS_UnsetValue();
            JS_GetProperty(startingObject, &a, text);
            JS_GetProperty(object, &b, text);
            const bool same = a.Kind() == b.Kind() && a.v64 == b.v64;
            ScriptValue_Free(&a);
            ScriptValue_Free(&b);
            if (!same) continue;  // shadowed by an object nearer the start
        }
        // Ownership of the string moves to name with the plain copy, so candidate is freed only on
        // the path after the loop.
        JS_SetUnset(name);
        *name = candidate;
        return true;
    }
    ScriptValue_Free(&candidate);
    if (walkPrototypes == 0) return false;
    if (prototypeIterator == nullptr) {
        VxObjectBase* prototype = JS_GetPrototypeObject(object);
        if (prototype == nullptr) return false;
        prototypeIterator = JS_NewPropertyIterator(prototype, filterMask, true);
        // The start is handed down unchanged: for a chain a, b, c the iterators of b and c both
        // compare against a, not against their direct neighbour.
        prototypeIterator->startingObject = startingObject != nullptr ? startingObject : object;
    }
    if (prototypeIterator->Next(name)) return true;
    JS_FreePropertyIterator(prototypeIterator);
    prototypeIterator = nullptr;
    walkPrototypes = 0;  // the chain is done: later calls end at once
    return false;
}

JSPropertyIterator* JS_NewPropertyIterator(VxObjectBase* object, uint32_t filterMask, bool walkPrototypes) {
    auto* it = new JSPropertyIterator;
    it->Init(object, filterMask);
    it->walkPrototypes = walkPrototypes ? 1 : 0;
    Enter(it);
    return it;
}

void JS_FreePropertyIterator(JSPropertyIterator* iterator) {
    while (iterator != nullptr) {
        // The nested iterator is read before the delete, and the loop then frees it in turn, so a
        // long prototype chain needs no recursion.
        JSPropertyIterator* prototype = iterator->prototypeIterator;
        Leave(iterator);
        ReleaseKeys(iterator);
        delete iterator;
        iterator = prototype;
    }
}

JSPropertyIterator* JS_FindLivePropertyIterator(const void* pointer) {
    for (JSPropertyIterator* it = s_pLive; it != nullptr; it = it->liveNext)
        if (it == pointer) return it;
    return nullptr;
}

void JS_MarkPropertyIterators(void*) {
    // Nested iterators are in the list themselves, so there is no need to descend into
    // prototypeIterator.
    for (JSPropertyIterator* it = s_pLive; it != nullptr; it = it->liveNext) {
        VM_MarkObject(it->object);
        VM_MarkObject(it->startingObject);
    }
}
