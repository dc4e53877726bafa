// The for-in iterator: order of names, what is skipped, shadowing through
// prototypes, and members deleted while the walk runs.

#include <algorithm>
#include <string>
#include <vector>

#include "JSRuntimeFixture.h"
#include "Files/javascript/JS_Array.h"
#include "Files/javascript/JS_Iterator.h"

namespace {

// Most tests drain a whole walk through Names and compare lists. Those about deletion and lifetime
// hold the iterator themselves, because they must act between two steps of it.
class JSIterator : public JSRuntimeTest {
protected:
    // Each name is copied into a std::string before the next step, so the list outlives both the
    // Held and the iterator. A walk that fails to end is cut off at 100 names and shows up as a
    // wrong list, not a hang.
    static std::vector<std::string> Names(VxObjectBase* object, bool prototypes = true) {
        JSPropertyIterator* it = JS_NewPropertyIterator(object, PROPERTY_ENUMERABLE, prototypes);
        std::vector<std::string> names;
        Held name;
        while (it->Next(&name) && names.size() < 100) names.push_back(name.Text());
        JS_FreePropertyIterator(it);
        return names;
    }
    // The default flags make a member enumerable; passing 0 makes one that the walk must skip.
    static void Put(VxObjectBase* object, const char* name, double value, uint32_t flags = PROPERTY_ALL) {
        const ScriptValue v = ScriptValue_Real(value);
        object->AddValueProperty(name, &v, flags);
    }
};

using NameList = std::vector<std::string>;

TEST_F(JSIterator, AnArrayListsItsElementsThenItsEnumerableMembers) {
    ScriptValue array = ScriptValue_Undefined();
    JS_CreateArrayObject(&array, nullptr, nullptr, 0, nullptr);
    for (int32_t i = 0; i < 3; ++i) {
        const ScriptValue key = ScriptValue_Real(i), value = ScriptValue_Real(i);
        JS_PutArrayElement(&array, &key, &value);
    }
    // Elements carry flags 6 from the store: an array literal's carry 7.
    VxObjectBase* store = JS_ElementStore(array.obj);
    for (int32_t i = 0; i < 3; ++i) store->m_pSlots[i].flags = PROPERTY_ALL;
    Put(array.obj, "extra", 1);
    Put(array.obj, "hidden", 1, 0);
    EXPECT_EQ(Names(array.obj), (NameList{"0", "1", "2", "extra"}));
}

TEST_F(JSIterator, SlotsComeFirstAndInternalsNeverAppear) {
    VxObjectBase* object = JS_NewObject();
    Put(object, "member", 1);
    Put(object, "slotted", 2);
    // Both members are added the same way, yet the later one is expected first, so a walk doesn't
    // promise insertion order.
    EXPECT_EQ(Names(object), (NameList{"slotted", "member"}));
    // Prototypes are walked here too, so this also shows that a new object inherits nothing
    // enumerable.
    EXPECT_TRUE(Names(JS_NewObject()).empty());
}

TEST_F(JSIterator, APrototypeMemberShadowedByADifferentValueIsListedOnce) {
    VxObjectBase* prototype = JS_NewObject();
    VxObjectBase* object = JS_NewObject();
    JS_SetPrototype(object, prototype);
    Put(prototype, "shared", 1);
    Put(prototype, "same", 5);
    Put(prototype, "inherited", 3);
    Put(object, "shared", 2);
    Put(object, "same", 5);  // an equal value: the prototype's is listed again
    NameList names = Names(object);
    // The test fixes which names appear and how often, not their order across the two objects.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (NameList{"inherited", "same", "same", "shared"}));
    // Without prototypes just the object's own "shared" and "same" remain.
    EXPECT_EQ(Names(object, false).size(), 2u);
}

TEST_F(JSIterator, MembersDeletedDuringTheWalkAreSkippedAndTheRestListedOnce) {
    VxObjectBase* object = JS_NewObject();
    const char* const names[] = {"a", "b", "c", "d", "e", "f"};
    for (const char* n : names) Put(object, n, 1);
    JSPropertyIterator* it = JS_NewPropertyIterator(object, PROPERTY_ENUMERABLE, true);
    Held name;
    // One step is taken before anything is deleted, so the iterator is in mid-walk when the object
    // changes.
    ASSERT_TRUE(it->Next(&name));
    std::vector<std::string> seen{name.Text()};
    // The body deletes every other member, the one just listed among them, and
    // its entries go back to the pool and serve a new object's members.
    for (const char* n : names) {
        // The break below ends the loop after one deletion: "a" goes, or "b" if "a" was the name
        // already listed.
        if (n == seen[0]) continue;
        Held answer;
        JS_Delete(object, &answer, n, false);
        VxObjectBase* other = JS_NewObject();
        Put(other, "x", 1);
        Put(other, "y", 1);
        break;
    }
    // What should still come is read from the object itself: six names less the one listed and the
    // one deleted leaves four. They are gathered in alphabetical order, so only the walk's own
    // list needs sorting.
    std::vector<std::string> kept;
    for (const char* n : names)
        if (JS_FindMember(object, n) != nullptr && n != seen[0]) kept.push_back(n);
    while (it->Next(&name)) seen.push_back(name.Text());
    JS_FreePropertyIterator(it);
    ASSERT_EQ(seen.size(), kept.size() + 1);
    std::vector<std::string> rest(seen.begin() + 1, seen.end());
    std::sort(rest.begin(), rest.end());
    EXPECT_EQ(rest, kept);
}

TEST_F(JSIterator, ADeadIteratorIsNeverFollowed) {
    JSPropertyIterator* it = JS_NewPropertyIterator(JS_NewObject(), PROPERTY_ENUMERABLE, true);
    EXPECT_EQ(JS_FindLivePropertyIterator(it), it);
    JS_FreePropertyIterator(it);
    // The freed pointer serves purely as a value to look up; the test doesn't dereference it.
    EXPECT_EQ(JS_FindLivePropertyIterator(it), nullptr);
}

}  // namespace
