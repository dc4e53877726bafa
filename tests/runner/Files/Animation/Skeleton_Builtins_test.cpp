// The skeleton built-ins called by name as compiled code calls them: their
// answers for an instance without a skeleton state, for one with it, and the
// reports of the list built-ins.

#include "../Code/ErrorCapture.h"
#include "ConsoleLines.h"
#include "../Function/BuiltinByName.h"
#include "../Object/WorldFixture.h"
#include "Files/Animation/Skeleton_Scramble.h"
#include "Files/Animation/Skeleton_Services.h"
#include "Files/Animation/Skeleton_Sprite.h"
#include "Files/Function/Function_Graphics.h"
#include "Files/Graphics/Graphics_Texture.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Files/Support/Support_DsList.h"
#include "Files/Support/Support_DsMap.h"
#include "Files/Support/Support_DsTables.h"
#include "SkeletonTestData.h"

namespace {

// Calls the skeleton built-ins by name and compares their answers, reports and side effects. The
// fixture fills the sprite table with one skeleton sprite and one empty plain sprite, then spawns
// an instance of each, so the same call can be tried with and without a skeleton state. These
// constants are the table indices that the appends in SetUp must yield, so the order there
// matters. A map and a list made for each test receive what the built-ins write.
constexpr int32_t kSkeletonSprite = 0, kBitmapSprite = 1;

// Holds the sprites, instances, map and list for one test. Whatever a test adds beyond these, such
// as the maps made by skeleton_slot_data, it has to release itself.
class SkeletonBuiltins : public WorldTest {
protected:
    static void SetUpTestSuite() {
        RegisterOnce("skeleton_animation_set", Function_Graphics_Register);
        // The map and list tables exist before the fixture counts memory blocks.
        DsTable_Destroy(&g_DsMaps, DsTable_New(&g_DsMaps));
        DsTable_Destroy(&g_DsLists, DsTable_New(&g_DsLists));
    }
    void SetUp() override {
        WorldTest::SetUp();
        // The hooks must be in place before the sprites are built, because
        // SkeletonTestData_NewSprite loads through g_SpriteServices.
        Skeleton_Install();
        Sprite_InstallInstanceServices();
        ASSERT_EQ(Sprite_Append(SkeletonTestData_NewSprite(&embedded)), 0);
        ASSERT_EQ(Sprite_Append(new CSprite()), kBitmapSprite);
        const CObject* object = AddObject();
        plain = Spawn(object->m_Index, kBitmapSprite);
        skeletal = Spawn(object->m_Index, kSkeletonSprite);
        map = DsTable_New(&g_DsMaps);
        list = DsTable_New(&g_DsLists);
    }
    void TearDown() override {
        DsTable_Destroy(&g_DsMaps, map);
        DsList_Get(list)->Clear();
        DsTable_Destroy(&g_DsLists, list);
        // Instances go before the sprites they show, and the service hooks are reset after the
        // sprites have been torn down.
        CInstance_DeleteAll();
        Sprite_Reset();
        GR_Texture_FreeAll();
        Sprite_ResetServices();
        WorldTest::TearDown();
    }

    // Enters the instance in the id hash and then gives it its sprite; with the skeleton sprite
    // that is what provides its skeleton state. Ids count up from 100001, so no two instances in a
    // test share one.
    CInstance* Spawn(int32_t object, int32_t sprite) {
        auto* inst = new CInstance(0, 0, nextId++, object, true);
        Instance_AddToIdHash(inst);
        inst->SetSprite(sprite);
        return inst;
    }

    // A member, not a local of SetUp, so the bytes the sprite was read from last as long as the
    // test.
    SkeletonEmbedded embedded;
    CInstance* plain = nullptr;
    CInstance* skeletal = nullptr;
    int32_t nextId = 100001;
    int32_t map = -1, list = -1;
};

TEST_F(SkeletonBuiltins, AnInstanceWithoutASkeletonGetsTheNoSkeletonAnswers) {
    // A value other than 0, since a successful skeleton_animation_set returns image_index to 0 and
    // a wrong reset would otherwise go unseen.
    plain->image_index = 2;
    struct Case {
        const char* name;
        std::vector<Val> args;
        // Kept as text so that one table covers both the built-ins that answer with a number and
        // those that answer with an empty string.
        const char* answer;
    };
    const Case cases[] = {
        {"skeleton_animation_set", {"wave"}, "0"},
        {"skeleton_animation_get", {}, ""},
        {"skeleton_animation_get_ext", {0}, ""},
        {"skeleton_animation_get_duration", {"wave"}, "0"},
        {"skeleton_animation_clear", {0}, "0"},
        {"skeleton_animation_mix", {"wave", "lift", 0.5}, "-1"},
        {"skeleton_animation_set_ext", {"wave", 1}, "-1"},
        {"skeleton_attachment_set", {"body", "box"}, "-1"},
        {"skeleton_attachment_get", {"body"}, ""},
        {"skeleton_attachment_create", {"made", kBitmapSprite, 0, 0, 0, 1, 1, 0}, "-1"},
        {"skeleton_skin_set", {"default"}, "-1"},
        {"skeleton_skin_get", {}, ""},
        {"skeleton_collision_draw_set", {1}, "-1"},
        {"skeleton_bone_data_get", {"arm", map}, "-1"},
        {"skeleton_bone_data_set", {"arm", map}, "-1"},
        {"skeleton_bone_state_get", {"arm", map}, "-1"},
        {"skeleton_bone_state_set", {"arm", map}, "-1"},
    };
    for (const Case& c : cases) EXPECT_EQ(TextByName(c.name, c.args, plain), c.answer) << c.name;
    EXPECT_EQ(plain->image_index, 2) << "skeleton_animation_set changes nothing without a skeleton";
    // The bone calls above were given a real map, so it must still be empty.
    EXPECT_EQ(DsMap_Get(map)->GetCount(), 0);
}

TEST_F(SkeletonBuiltins, AnInstanceWithASkeletonAnimatesAndAnswers) {
    skeletal->image_index = 7;
    EXPECT_EQ(RealByName("skeleton_animation_set", {"lift"}, skeletal), 1);
    EXPECT_EQ(skeletal->image_index, 0);
    EXPECT_EQ(TextByName("skeleton_animation_get", {}, skeletal), "lift");
    EXPECT_EQ(TextByName("skeleton_animation_get_ext", {0}, skeletal), "lift");
    // Track 1 answers with an empty name afterwards, so the 1 says that the instance has a
    // skeleton, not that the animation was found.
    EXPECT_EQ(RealByName("skeleton_animation_set_ext", {"nope", 1}, skeletal), 1) << "1 even for a name it lacks";
    EXPECT_EQ(TextByName("skeleton_animation_get_ext", {1}, skeletal), "");
    EXPECT_EQ(RealByName("skeleton_animation_set_ext", {"wave", 1}, skeletal), 1);
    EXPECT_EQ(TextByName("skeleton_animation_get_ext", {1}, skeletal), "wave");
    // Tracks are separate: "wave" on track 1 leaves "lift" on track 0, which is the one
    // skeleton_animation_get reads.
    EXPECT_EQ(TextByName("skeleton_animation_get", {}, skeletal), "lift");
    EXPECT_EQ(RealByName("skeleton_animation_get_duration", {"wave"}, skeletal), 1);
    EXPECT_EQ(TextByName("skeleton_skin_get", {}, skeletal), "default");
    EXPECT_EQ(RealByName("skeleton_bone_data_get", {"foot", map}, skeletal), 0);
    EXPECT_EQ(DsMap_Get(map)->GetCount(), 0) << "an unknown bone leaves the map as it was";
    EXPECT_EQ(RealByName("skeleton_bone_data_get", {"arm", map}, skeletal), 1);
    EXPECT_EQ(DsMap_Get(map)->GetCount(), 7);
    // An index that was not handed out, so the bone is found but there is no map to fill.
    EXPECT_EQ(RealByName("skeleton_bone_data_get", {"arm", map + 50}, skeletal), 0) << "no such map";
    // A number names a sprite, whose name is the attachment; none clears the slot.
    EXPECT_EQ(TextByName("skeleton_attachment_get", {"body"}, skeletal), "box");
    EXPECT_EQ(RealByName("skeleton_attachment_set", {"body", 99}, skeletal), 1);
    EXPECT_EQ(TextByName("skeleton_attachment_get", {"body"}, skeletal), "");
    EXPECT_EQ(RealByName("skeleton_attachment_set", {"body", "box"}, skeletal), 1);
    EXPECT_EQ(TextByName("skeleton_attachment_get", {"body"}, skeletal), "box");
    EXPECT_EQ(RealByName("skeleton_attachment_create", {"made", kBitmapSprite, -1, 0, 0, 1, 1, 0}, skeletal), -1)
        << "a negative subimg";
    // A sprite whose frames are not on texture pages cannot lend one: said, and no attachment.
    ConsoleLines output;
    tagIConsole* previous = OutputConsole;
    // The console is swapped for a local object, so the old one has to be put back before this
    // test returns.
    OutputConsole = &output;
    // The name is there for the message alone. It points to a literal, so it is taken away again
    // before the sprite is torn down.
    Sprite_Get(kBitmapSprite)->m_pName = "sprPlain";
    EXPECT_EQ(RealByName("skeleton_attachment_create", {"made", kBitmapSprite, 0, 0, 0, 1, 1, 0}, skeletal), 1);
    Sprite_Get(kBitmapSprite)->m_pName = nullptr;
    OutputConsole = previous;
    EXPECT_EQ(output.text, "ERROR: Sprite 'sprPlain' is not valid for use as an attachment\n");
    // Creation answered 1 although it made nothing, and setting the missing attachment answers 1
    // as well. The empty name read back from the slot is what shows that "made" does not exist.
    EXPECT_EQ(RealByName("skeleton_attachment_set", {"spare", "made"}, skeletal), 1);
    EXPECT_EQ(TextByName("skeleton_attachment_get", {"spare"}, skeletal), "");
    EXPECT_EQ(RealByName("skeleton_collision_draw_set", {1}, skeletal), 1);
    EXPECT_TRUE(skeletal->GetSkeletonInstance()->drawCollision);
}

TEST_F(SkeletonBuiltins, ListBuiltinsReportAMissingListOrANonSkeleton) {
    struct Case {
        const char* name;
        int32_t sprite, list;
        const char* report;  // "" for none
        int32_t added;
    };
    const Case cases[] = {
        {"skeleton_animation_list", kSkeletonSprite, list, "", 2},
        {"skeleton_skin_list", kSkeletonSprite, list, "", 1},
        {"skeleton_animation_list", kBitmapSprite, list, "skeleton_animation_list: Sprite is not a Skeleton", 0},
        {"skeleton_skin_list", kBitmapSprite, list, "skeleton_skin_list: Sprite is not a Skeleton", 0},
        {"skeleton_slot_data", kBitmapSprite, list, "skeleton_slot_map: Sprite is not a Skeleton", 0},
        {"skeleton_animation_list", kSkeletonSprite, list + 50, "Data structure with index does not exist.", 0},
        {"skeleton_slot_data", kSkeletonSprite, list + 50, "Data structure with index does not exist.", 0},
    };
    for (const Case& c : cases) {
        ErrorCapture errors;
        // The list is shared by all the cases and keeps growing, so each is judged by the
        // difference: two animations, then one skin.
        const int32_t before = DsList_Get(list)->GetCount();
        EXPECT_EQ(RealByName(c.name, {c.sprite, c.list}, skeletal), -1) << c.name;
        EXPECT_EQ(errors.Reported(), c.report[0] != '\0') << c.name << " " << c.sprite;
        EXPECT_TRUE(errors.Says(c.report)) << c.name << ": " << errors.Report();
        EXPECT_EQ(DsList_Get(list)->GetCount() - before, c.added) << c.name << " " << c.sprite;
    }
    // Slot maps: one per slot, "(none)" for the slot without an attachment.
    EXPECT_EQ(RealByName("skeleton_slot_data", {kSkeletonSprite, list}, skeletal), -1);
    // The list holds the index of each slot's map as a number; the last one belongs to the slot
    // without an attachment.
    const int32_t last = static_cast<int32_t>(DsList_Get(list)->GetItem(DsList_Get(list)->GetCount() - 1)->real);
    Val key("attachment");
    EXPECT_STREQ(DsMap_Get(last)->Find(key.get())->value.str->text, "(none)");
    // Destroying the list does not destroy the maps it names, so they are released here. Items 0
    // to 2 are the two animation names and the skin name left by the cases above; the maps start
    // at 3.
    for (int32_t i = 3; i < DsList_Get(list)->GetCount(); ++i)
        DsTable_Destroy(&g_DsMaps, static_cast<int32_t>(DsList_Get(list)->GetItem(i)->real));
}

TEST_F(SkeletonBuiltins, DrawsAnswerMinusOneAndSkipOtherSprites) {
    // A skeleton sprite, a plain one and an index outside the table: the answer is -1 for all
    // three, so it does not tell whether anything was drawn.
    for (int32_t sprite : {kSkeletonSprite, kBitmapSprite, 42}) {
        EXPECT_EQ(RealByName("draw_skeleton", {sprite, "wave", "", 3, 10, 10, 1, 1, 0, 0xFFFFFF, 1}, skeletal), -1);
        EXPECT_EQ(RealByName("draw_skeleton_time", {sprite, "", "default", 0.5, 10, 10, 1, 1, 0, 0xFFFFFF, 1}), -1);
        EXPECT_EQ(RealByName("draw_skeleton_collision", {sprite, "lift", 3, 10, 10, 1, 1, 0, 255}), -1);
    }
    // draw_skeleton with the instance poses the instance's own state at that frame.
    EXPECT_EQ(TextByName("skeleton_animation_get", {}, skeletal), "wave");
    EXPECT_EQ(skeletal->GetSkeletonInstance()->frame, 3);
}

}  // namespace
