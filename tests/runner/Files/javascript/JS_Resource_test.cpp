// The "resource" object: asset names to indices, a later kind overwriting an
// earlier one, and its place on the global object.

#include <string>

#include "JSRuntimeFixture.h"
#include "Files/Code/Code_Variable.h"
#include "Files/javascript/JS_Resource.h"

namespace {

// Two small tables: sprites "title", "", "hero" (index 1 empty) and rooms "menu", "title".
const char* const kSprites[] = {"title", nullptr, "hero"};
const char* const kRooms[] = {"menu", "title"};

using JSResource = JSRuntimeTest;

TEST_F(JSResource, NamesMapToIndicesAndALaterKindWins) {
    g_pGlobalObject = JS_NewBareObject();
    const JSAssetKind kinds[] = {
        {[] { return 3; }, [](int32_t i) { return kSprites[i] != nullptr; }, [](int32_t i) { return kSprites[i]; }},
        {nullptr, nullptr, nullptr},  // a kind without its table is passed over
        {[] { return 2; }, [](int32_t) { return true; }, [](int32_t i) { return kRooms[i]; }},
    };
    JS_CreateResourceObject(kinds, 3);
    Held resource;
    JS_GetOwnProperty(g_pGlobalObject, &resource.v, "resource");
    ASSERT_NE(JS_AsObject(resource.v), nullptr);
    EXPECT_EQ(resource.v.flags & PROPERTY_ALL, PROPERTY_ENUMERABLE);
    const struct {
        const char* name;
        double index;  // NaN: no member
    } cases[] = {{"title", 1}, {"hero", 2}, {"menu", 0}};
    for (const auto& c : cases) {
        Held member;
        JS_GetOwnProperty(resource.v.obj, &member.v, c.name);
        EXPECT_EQ(RealOf(member.v), c.index) << c.name;
        EXPECT_EQ(member.v.flags & PROPERTY_ALL, PROPERTY_ENUMERABLE) << c.name;
    }
    g_pGlobalObject = nullptr;
}

TEST_F(JSResource, NothingWithoutAGlobalObject) {
    g_pGlobalObject = nullptr;
    const JSAssetKind kinds[] = {{[] { return 1; }, [](int32_t) { return true; }, [](int32_t) { return "x"; }}};
    JS_CreateResourceObject(kinds, 1);
    EXPECT_EQ(g_pGlobalObject, nullptr);
}

}  // namespace
