// The instance record: defaults, object and sprite binding, skeleton frame
// counts, depth-ordered lists, object changes, copying, physics fixtures, the
// id table, and creating and destroying many instances without leaks.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "../Code/ErrorCapture.h"
#include "InstanceFixture.h"

// Stand-ins for the records of the sprite and physics modules.
struct CSkeletonInstance {
    // Animation length, which the frame-count test changes directly.
    double seconds;
};
struct PhysicsWorld {
    float scale;
};
struct PhysicsBody {
    // Keeps what the fixture callback was given, so tests can inspect it later.
    PhysicsFixtureDef def;
    float offsetX, offsetY;
};

namespace {

using InstanceRecordTest = InstanceTest;

std::vector<float> Depths(const InstanceList& list) {
    std::vector<float> out;
    // Reads the depth used for sorting, which can differ from the instance's current depth until
    // it is inserted again.
    for (CInstance* i = list.first; i != nullptr; i = i->m_pNext) out.push_back(i->m_SortedDepth);
    return out;
}

bool InList(const SLinkedList<CInstance>& list, const CInstance* inst) {
    // Walks nodes, not instances, because one instance can sit in several of these lists at once.
    for (SLinkedListNode<CInstance>* n = list.first; n != nullptr; n = n->next)
        if (n->value == inst) return true;
    return false;
}

bool InQueue(const PointerList<CInstance>& queue, const CInstance* inst) {
    // Compares pointers without following them, so empty queue slots do no harm.
    for (int32_t i = 0; i < queue.count; ++i)
        if (queue.items[i] == inst) return true;
    return false;
}

TEST_F(InstanceRecordTest, NewInstanceTakesItsObjectAndTheDefaults) {
    // The object must be set up before Spawn, because the constructor copies these values into the
    // instance.
    objects_[kObjectOther].m_Flags = kObjectFlagSolid | kObjectFlagPersistent;
    objects_[kObjectOther].m_Depth = -7;
    objects_[kObjectOther].m_MaskIndex = 1;
    g_EventSerial = 42;
    CInstance* inst = Spawn(kObjectOther, 10.0f, 20.0f);

    EXPECT_EQ(inst->object_index, kObjectOther);
    EXPECT_EQ(inst->m_pObject, &objects_[kObjectOther]);
    EXPECT_TRUE(inst->solid);
    // The visible flag was left out of the object's flags above.
    EXPECT_FALSE(inst->visible);
    EXPECT_TRUE(inst->persistent);
    EXPECT_EQ(inst->depth, -7.0f);
    EXPECT_EQ(inst->mask_index, 1);
    EXPECT_EQ(inst->sprite_index, 0);
    EXPECT_EQ(inst->m_CreationSerial, 42u);
    EXPECT_EQ(inst->xstart, 10.0f);
    EXPECT_EQ(inst->yprevious, 20.0f);
    EXPECT_EQ(inst->gravity_direction, 270.0f);
    EXPECT_EQ(inst->image_blend, 0xFFFFFF);
    EXPECT_EQ(inst->image_xscale, 1.0f);
    for (int32_t a : inst->alarm) EXPECT_EQ(a, -1);
    EXPECT_EQ(inst->path_index, -1);
    EXPECT_EQ(inst->timeline_index, -1);
    EXPECT_EQ(inst->path_scale, 1.0f);
    EXPECT_EQ(inst->timeline_speed, 1.0f);
    EXPECT_EQ(inst->m_MouseState, 2);
    EXPECT_EQ(inst->m_LayerId, -1);
    EXPECT_TRUE(inst->m_BBoxDirty);
    EXPECT_EQ(inst->m_Kind, VXOBJECT_INSTANCE);
    // The slot count comes from the fixture's four instance variables; slot 3 is the last and
    // starts out unset.
    EXPECT_EQ(inst->m_SlotCount, 4);
    EXPECT_EQ(inst->m_pSlots[3].kind, VALUE_UNSET);
    // The instance remembers its place in the object table, so the two must agree.
    EXPECT_EQ(g_ObjectTable.items[inst->m_TableIndex], inst);
    EXPECT_TRUE(InList(objects_[kObjectOther].m_Instances, inst));
}

TEST_F(InstanceRecordTest, UnknownObjectIndexLeavesTheInstanceUnbound) {
    CInstance* inst = Spawn(kObjectOther);
    inst->mask_index = 1;
    inst->SetObject(-1, true);
    // The index reads 0, which is also a real object's index here, so the null object pointer is
    // what shows that the instance is unbound.
    EXPECT_EQ(inst->object_index, 0);
    EXPECT_EQ(inst->m_pObject, nullptr);
    // Without an object to take them from, mask and sprite stay as they were.
    EXPECT_EQ(inst->mask_index, 1);
    EXPECT_EQ(inst->sprite_index, 0);
    EXPECT_FALSE(InList(objects_[kObjectOther].m_Instances, inst));
    inst->SetObject(77, true);
    // An unregistered positive index is kept as given; -1 is the one turned into 0 here.
    EXPECT_EQ(inst->object_index, 77);
}

TEST_F(InstanceRecordTest, ASpriteWithFewerFramesResetsTheImageIndex) {
    CInstance* inst = Spawn(kObjectOther);
    struct Case {
        float before, after;
    } cases[] = {{4.0f, 0.0f}, {7.5f, 0.0f}, {3.9f, 3.9f}, {-1.0f, -1.0f}};
    // The index returns to 0 once it reaches the frame count. With 4 frames, 4.0 and 7.5 reset,
    // while 3.9 keeps its fraction and -1 is left alone.
    for (const Case& c : cases) {
        inst->image_index = c.before;
        inst->SetSprite(0);  // 4 frames
        EXPECT_EQ(inst->image_index, c.after) << c.before;
    }
    inst->image_index = 2.0f;
    inst->SetSprite(99);  // no such sprite: 0 frames
    // With 0 frames even 2.0 is too large.
    EXPECT_EQ(inst->image_index, 0.0f);
    EXPECT_EQ(inst->GetFrameCount(), 0);
}

TEST_F(InstanceRecordTest, SkeletonFrameCountFollowsAnimationLengthAndRoomSpeed) {
    // Static because the fake sprite table still holds its address after the test body ends.
    static double seconds = 2.0;
    InstanceSpriteInfo skeleton = Sprite16(1);
    skeleton.kind = kSpriteKindSkeleton;
    skeleton.skeletonData = &seconds;
    FakeSprites()[5] = skeleton;
    // The callback receives the sprite's skeletonData pointer, here the address of the seconds
    // value.
    g_InstanceServices.skeletonCreate = [](void* data) {
        return new CSkeletonInstance{*static_cast<double*>(data)};
    };
    g_InstanceServices.skeletonFree = [](CSkeletonInstance* s) { delete s; };
    // Allocates a new record, so that two instances never free the same one.
    g_InstanceServices.skeletonCopy = [](const CSkeletonInstance* s) { return new CSkeletonInstance{*s}; };
    g_InstanceServices.skeletonAnimationDuration = [](CSkeletonInstance* s) { return s->seconds; };

    CInstance* inst = Spawn(kObjectOther);
    inst->SetSprite(5);
    ASSERT_NE(inst->GetSkeletonInstance(), nullptr);
    EXPECT_EQ(inst->GetFrameCount(), 60);  // 2 s at 30 steps a second
    inst->m_pSkeleton->seconds = 1.25;
    EXPECT_EQ(inst->GetFrameCount(), 38);  // 37.5 + 0.5
    room_.m_Speed = 60;
    // 1.25 s at 60 steps is 75; adding 0.5 and cutting the fraction leaves it at 75.
    EXPECT_EQ(inst->GetFrameCount(), 75);
    g_pRunRoom = nullptr;
    EXPECT_EQ(inst->GetFrameCount(), 38) << "30 without a room";
    // Put back before more instances are made and before TearDown runs.
    g_pRunRoom = &room_;

    CInstance* copy = Spawn(kObjectOther);
    // CopyFrom also overwrites the id, so the copy's own is kept aside.
    int32_t ownId = copy->id;
    copy->CopyFrom(inst, false);
    copy->id = ownId;  // the id table holds it under its own id
    ASSERT_NE(copy->m_pSkeleton, nullptr);
    EXPECT_NE(copy->m_pSkeleton, inst->m_pSkeleton) << "the copy has its own state";
}

TEST_F(InstanceRecordTest, DepthListKeepsEqualDepthsInInsertionOrder) {
    InstanceList list;
    std::vector<CInstance*> made;
    for (float d : {5.0f, 3.0f, 5.0f, 1.0f}) {
        // Made outside Spawn and with no entry in the id table, so the test has to delete these
        // itself.
        auto* inst = new CInstance(0, 0, 0, kObjectOther, false);
        // The depth must be set first, since insertion picks the place from it.
        inst->depth = d;
        InstanceList_InsertByDepth(&list, inst);
        made.push_back(inst);
    }
    EXPECT_EQ(Depths(list), (std::vector<float>{1, 3, 5, 5}));
    // The third place belongs to made[0], the depth 5 that was inserted first; made[2] follows it.
    EXPECT_EQ(list.first->m_pNext->m_pNext, made[0]);
    EXPECT_EQ(list.last, made[2]);
    EXPECT_EQ(list.count, 4);
    // Takes one instance from the middle and then the head, so both kinds of relinking are
    // covered.
    InstanceList_Remove(&list, made[1]);
    InstanceList_Remove(&list, made[3]);
    EXPECT_EQ(list.first, made[0]);
    EXPECT_EQ(list.first->m_pPrev, nullptr);
    EXPECT_EQ(list.count, 2);
    for (CInstance* inst : made) delete inst;
}

TEST_F(InstanceRecordTest, InstancesJoinTheirAncestorsLists) {
    CInstance* child = Spawn(kObjectChild);
    EXPECT_TRUE(InList(objects_[kObjectChild].m_Instances, child));
    // The parent's recursive list holds instances of its descendants, while its direct list does
    // not.
    EXPECT_TRUE(InList(objects_[kObjectParent].m_InstancesRecursive, child));
    EXPECT_FALSE(InList(objects_[kObjectParent].m_Instances, child));
    Destroy(child);
    EXPECT_EQ(objects_[kObjectParent].m_InstancesRecursive.count, 0);

    // A parent cycle does not hang the list walk.
    objects_[kObjectParent].m_ParentIndex = kObjectChild;
    // Objects 0 and 1 now name each other as parent, so a walk up the ancestors would not end
    // without a stop.
    CInstance* looped = Spawn(kObjectChild);
    EXPECT_TRUE(InList(objects_[kObjectParent].m_InstancesRecursive, looped));
    Destroy(looped);
    // Leaving must undo exactly the joins made during the looped walk, in both objects.
    EXPECT_EQ(objects_[kObjectParent].m_InstancesRecursive.count, 0);
    EXPECT_EQ(objects_[kObjectChild].m_InstancesRecursive.count, 0);
}

std::vector<CInstance*> Order(const InstanceList& list) {
    std::vector<CInstance*> out;
    // Follows the forward links alone; the stored count is compared separately.
    for (CInstance* i = list.first; i != nullptr; i = i->m_pNext) out.push_back(i);
    return out;
}

// Re-inserting a batch at once gives the order of inserting its members one
// by one: equal depths after those already listed and in batch order, a NaN
// depth wherever the one-by-one walk puts it.
TEST_F(InstanceRecordTest, BatchDepthInsertMatchesOneByOne) {
    // A fixed seed makes a failure repeatable.
    std::mt19937 random(11);
    for (bool withNaN : {false, true}) {
        SCOPED_TRACE(withNaN);
        std::vector<CInstance*> made;
        for (int i = 0; i < 40; ++i) {
            CInstance* inst = Spawn(kObjectChild);
            // Spawn has already inserted the instance at its object's depth, so it is taken out,
            // given a new depth and inserted again.
            InstanceList_Remove(&room_.m_Active, inst);
            // Five possible depths for 40 instances force many ties, which is where the two ways
            // of inserting could differ.
            inst->depth = static_cast<float>(random() % 5);
            InstanceList_InsertByDepth(&room_.m_Active, inst);
            made.push_back(inst);
        }
        // The other 20 stay listed, so the batch is merged into existing entries and not into an
        // empty list.
        std::vector<CInstance*> batch(made.begin(), made.begin() + 20);
        std::shuffle(batch.begin(), batch.end(), random);
        // Gives -1 to 3, so some members belong before everything already listed.
        for (CInstance* inst : batch) inst->depth = static_cast<float>(random() % 5) - 1.0f;
        // Set before the null is inserted, which then moves this member from index 7 to 8.
        if (withNaN) batch[7]->depth = std::nanf("");
        batch.insert(batch.begin() + 3, nullptr);  // a dropped queue entry

        // The whole batch leaves before any member returns; otherwise members still waiting would
        // affect the order.
        for (CInstance* inst : batch)
            if (inst != nullptr) InstanceList_Remove(&room_.m_Active, inst);
        // This one-by-one pass produces the expected order.
        for (CInstance* inst : batch)
            if (inst != nullptr) InstanceList_InsertByDepth(&room_.m_Active, inst);
        const std::vector<CInstance*> oneByOne = Order(room_.m_Active);
        // Removal leaves the other instances in order, so the batch call starts from the same list
        // as the loop did.
        for (CInstance* inst : batch)
            if (inst != nullptr) InstanceList_Remove(&room_.m_Active, inst);
        // The size includes the null, making 21 slots for 20 instances.
        InstanceList_InsertAllByDepth(&room_.m_Active, batch.data(), static_cast<int32_t>(batch.size()));
        EXPECT_EQ(Order(room_.m_Active), oneByOne);
        // All 40 are back, so the null slot must not be counted.
        EXPECT_EQ(room_.m_Active.count, static_cast<int32_t>(oneByOne.size()));
        for (CInstance* inst : made) Destroy(inst);
    }
}

std::vector<CInstance*> Listed(const SLinkedList<CInstance>& list) {
    std::vector<CInstance*> out;
    for (SLinkedListNode<CInstance>* n = list.first; n != nullptr; n = n->next) out.push_back(n->value);
    return out;
}

// Instances leave their object's lists in any order, also after a parent
// change moved them between ancestors' lists; the rest keep their order.
TEST_F(InstanceRecordTest, LeavingInShuffledOrderKeepsTheOthersInOrder) {
    std::vector<CInstance*> made;
    // Every third one is a parent: 14 parents and 26 children, mixed in creation order.
    for (int i = 0; i < 40; ++i) made.push_back(Spawn(i % 3 == 0 ? kObjectParent : kObjectChild));
    // Away and back again: the children leave the parent's recursive list, then rejoin it behind
    // the parent's own instances.
    objects_[kObjectChild].SetParent(kObjectOther);
    objects_[kObjectChild].SetParent(kObjectParent);
    std::vector<CInstance*> order = made;
    std::shuffle(order.begin(), order.end(), std::mt19937(7));
    // 25 instances are destroyed in shuffled order and 15 remain.
    order.resize(25);
    for (CInstance* inst : order) Destroy(inst);
    std::vector<CInstance*> own, children, all;
    for (CInstance* inst : made) {
        // Destroyed instances are skipped by pointer value before the next line reads from inst;
        // swapping the two would read freed memory.
        if (std::find(order.begin(), order.end(), inst) != order.end()) continue;
        (inst->m_pObject == &objects_[kObjectParent] ? own : children).push_back(inst);
    }
    all = own;  // the children rejoined the parent's list by the parent change
    all.insert(all.end(), children.begin(), children.end());
    EXPECT_EQ(Listed(objects_[kObjectParent].m_Instances), own);
    EXPECT_EQ(Listed(objects_[kObjectChild].m_Instances), children);
    EXPECT_EQ(Listed(objects_[kObjectChild].m_InstancesRecursive), children);
    EXPECT_EQ(Listed(objects_[kObjectParent].m_InstancesRecursive), all);
    // The second parent change must take the children out of this list again.
    EXPECT_EQ(objects_[kObjectOther].m_InstancesRecursive.count, 0);
}

// More lists than the instance keeps links for inline: the links move to a
// block of their own and every list is still left in one step.
TEST_F(InstanceRecordTest, ManyListMembershipsAreLeftCleanly) {
    CInstance* inst = Spawn(kObjectOther);
    // Seven more lists on top of the two of its object.
    std::vector<SLinkedList<CInstance>> lists(7);
    for (auto& list : lists) ObjectList_Join(&list, inst);
    ObjectList_Join(&lists[2], inst);  // twice in one list: the older node leaves first
    // Two object lists, seven joins and the repeated one: 10 links.
    EXPECT_EQ(inst->m_ListLinkCount, 2 + 8);
    const SLinkedListNode<CInstance>* newer = lists[2].last;
    // Takes one membership at a time, so the list still holds the newer node.
    ObjectList_Leave(&lists[2], inst);
    EXPECT_EQ(lists[2].first, newer);
    // A mixed order makes the remaining links move about. List 2 loses its second node here, and
    // all must be left because the lists go away before the instance does.
    for (int i : {6, 0, 3, 2, 5, 1, 4}) ObjectList_Leave(&lists[static_cast<size_t>(i)], inst);
    for (const auto& list : lists) EXPECT_EQ(list.count, 0);
    EXPECT_EQ(inst->m_ListLinkCount, 2);  // its object's two lists
    EXPECT_TRUE(InList(objects_[kObjectOther].m_Instances, inst));
}

// Emptying an object's lists leaves no instance holding a freed node.
TEST_F(InstanceRecordTest, ClearedListsLeaveNoStaleNodes) {
    CInstance* child = Spawn(kObjectChild);
    CInstance* parent = Spawn(kObjectParent);
    // Clears both lists of the parent, and the child was in the recursive one.
    objects_[kObjectParent].ClearInstanceLists();
    EXPECT_EQ(child->m_ListLinkCount, 2);  // the child's own two lists remain
    EXPECT_EQ(parent->m_ListLinkCount, 0);
    // Destroying now has to work with the links that are left and must not touch the nodes freed
    // above.
    Destroy(child);
    Destroy(parent);
    EXPECT_EQ(objects_[kObjectChild].m_InstancesRecursive.count, 0);
}

TEST_F(InstanceRecordTest, ObjectChangeMovesListsOnlyWhenCommitted) {
    objects_[kObjectChild].m_Depth = -5;
    CInstance* a = Spawn(kObjectOther);
    CInstance* b = Spawn(kObjectOther);
    // Index and depth change at once, while list membership and draw order wait in the two queues.
    b->ChangeObject(kObjectChild);
    EXPECT_EQ(b->object_index, kObjectChild);
    EXPECT_EQ(b->depth, -5.0f);
    EXPECT_TRUE(InQueue(g_ObjectChangeQueue, b));
    EXPECT_TRUE(InQueue(g_DepthResortQueue, b));
    EXPECT_TRUE(InList(objects_[kObjectOther].m_Instances, b)) << "not moved before the commit";
    EXPECT_FALSE(InList(objects_[kObjectChild].m_Instances, b));

    // Performs both waiting steps: the object lists first checked below, then the place in the
    // room.
    b->CommitObjectChange();
    EXPECT_FALSE(InList(objects_[kObjectOther].m_Instances, b));
    EXPECT_TRUE(InList(objects_[kObjectChild].m_Instances, b));
    EXPECT_TRUE(InList(objects_[kObjectParent].m_InstancesRecursive, b));
    // b was behind a at equal depth; -5 now puts it in front.
    EXPECT_EQ(room_.m_Active.first, b) << "re-sorted by its new depth";
    EXPECT_EQ(room_.m_Active.last, a);
}

TEST_F(InstanceRecordTest, DestroyingDuringAPendingChangeLeavesNoDanglingPointers) {
    CInstance* inst = Spawn(kObjectOther);
    inst->ChangeObject(kObjectChild);
    // A second change before the first is committed, so the lists still name the original object
    // while object_index is already two changes on.
    inst->ChangeObject(kObjectParent);
    Destroy(inst);
    EXPECT_EQ(objects_[kObjectOther].m_Instances.count, 0);
    EXPECT_EQ(objects_[kObjectOther].m_InstancesRecursive.count, 0);
    // A queue entry that outlived its instance would be followed at the next commit.
    EXPECT_EQ(g_ObjectChangeQueue.count, 0);
    EXPECT_EQ(g_DepthResortQueue.count, 0);
    // Written as a number because inst is gone; each test's first spawned id is 100001.
    EXPECT_EQ(Instance_FindById(100001), nullptr);
}

TEST_F(InstanceRecordTest, CopyTakesStateVariablesAndObject) {
    CInstance* source = Spawn(kObjectOther, 3.0f, 4.0f);
    source->hspeed = 2.0f;
    source->SetAlarm(3, 9);
    source->path_index = 2;
    source->m_PathStartX = 11.0f;
    source->timeline_position = 6.0f;
    ScriptValue text = MakeString("hello");
    // The slot takes its own reference to the string, next to the one the test holds.
    source->m_pSlots[1].Assign(text);
    ScriptValue seven = ScriptValue_Real(7);
    source->m_pMembers->SetValue(100009, kArrayNoIndex, &seven);

    // Made from a different object, so the object change in the copy shows.
    CInstance* copy = Spawn(kObjectChild);
    int32_t ownId = copy->id;
    copy->CopyFrom(source, true);
    EXPECT_EQ(copy->id, source->id);
    copy->id = ownId;  // instance_copy puts its own id back
    EXPECT_EQ(copy->x, 3.0f);
    EXPECT_EQ(copy->hspeed, 2.0f);
    // Alarms and the path and timeline fields are checked because they are state beyond position
    // and speed.
    EXPECT_EQ(copy->GetAlarm(3), 9);
    EXPECT_EQ(copy->path_index, 2);
    EXPECT_EQ(copy->m_PathStartX, 11.0f);
    EXPECT_EQ(copy->timeline_position, 6.0f);
    EXPECT_EQ(copy->object_index, kObjectOther);
    EXPECT_STREQ(ScriptValue_GetText(&copy->m_pSlots[1]), "hello");
    // One reference each for the test, the source's slot and the copy's slot.
    EXPECT_EQ(text.str->refCount, 3);
    EXPECT_EQ(copy->m_pMembers->FindById(100009)->value.real, 7.0);
    // Copying moves the lists at once; no commit is needed as after ChangeObject.
    EXPECT_TRUE(InList(objects_[kObjectOther].m_Instances, copy));
    EXPECT_FALSE(InList(objects_[kObjectChild].m_Instances, copy));
    ScriptValue_Free(&text);
}

// --- physics ---

class PhysicsFixtureTest : public InstanceTest {
protected:
    void SetUp() override {
        // The base must run first: it sets up the objects, and the physics settings are added on
        // top.
        InstanceTest::SetUp();
        // World units per pixel, so 10 pixels become 1.0.
        world_.scale = 0.1f;
        room_.m_pPhysicsWorld = &world_;
        g_InstanceServices.physicsWorldScale = [](PhysicsWorld* w) { return w->scale; };
        // Records its arguments in a new body instead of simulating anything.
        g_InstanceServices.physicsAddInstanceFixture = [](PhysicsWorld*, const PhysicsFixtureDef* def, CInstance*,
                                                          float ox, float oy) {
            return new PhysicsBody{*def, ox, oy};
        };
        // Still installed while the base TearDown destroys the spawned instances, since the
        // services are reset after that.
        g_InstanceServices.physicsFreeBody = [](PhysicsBody* body) { delete body; };
        CObject& o = objects_[kObjectOther];
        o.m_UsesPhysics = true;
        o.m_Density = 0.8f;
        o.m_Kinematic = true;
    }
    void Shape(int32_t kind, std::vector<CObjectShapePoint> points) {
        // The object keeps a raw pointer to the points, so the vector is a member that outlives
        // the call. Each call replaces it and sets pointer and count again.
        points_ = std::move(points);
        objects_[kObjectOther].m_PhysicsShape = kind;
        objects_[kObjectOther].m_ShapePointCount = static_cast<int32_t>(points_.size());
        objects_[kObjectOther].m_pShapePoints = points_.empty() ? nullptr : points_.data();
    }
    PhysicsWorld world_{};
    std::vector<CObjectShapePoint> points_;
};

TEST_F(PhysicsFixtureTest, CircleAtUnequalScalesReportsAndUsesScaleOne) {
    ErrorCapture errors;
    // Point 0 is the centre and the x of point 1 is the radius, 10 pixels.
    Shape(kPhysicsShapeCircle, {{8.0f, 6.0f}, {10.0f, 0.0f}});
    CInstance* inst = Spawn(kObjectOther);
    inst->image_xscale = 1.0f;
    inst->image_yscale = 2.0f;
    // With scales 1 and 2 there is no single radius factor, so the problem is reported and 1 is
    // used.
    inst->RecreatePhysicsFixture(&room_);
    EXPECT_TRUE(errors.Says("Image scale for physics object using circle collision should not vary across axes: "
                            "objOther"));
    ASSERT_NE(inst->m_pPhysicsBody, nullptr);
    EXPECT_EQ(inst->m_pPhysicsBody->def.shape, PhysicsFixtureDef::Circle);
    EXPECT_FLOAT_EQ(inst->m_pPhysicsBody->def.radius, 1.0f);  // 10 px * 0.1 * 1
    // The offset is the centre negated, in pixels, without world scale.
    EXPECT_EQ(inst->m_pPhysicsBody->offsetX, -8.0f);
    EXPECT_EQ(inst->m_pPhysicsBody->offsetY, -6.0f);
    EXPECT_EQ(inst->m_pPhysicsBody->def.density, 0.8f);
    EXPECT_TRUE(inst->m_pPhysicsBody->def.kinematic);

    // Forgets the first report, so the check below concerns the second call alone.
    errors.Reset();
    inst->image_yscale = 2.0f;
    inst->image_xscale = 2.0f;
    inst->RecreatePhysicsFixture(&room_);
    EXPECT_FALSE(errors.Reported());
    // Equal scales are applied: 10 * 0.1 * 2.
    EXPECT_FLOAT_EQ(inst->m_pPhysicsBody->def.radius, 2.0f);
}

TEST_F(PhysicsFixtureTest, CircleWithTooFewPointsReportsAndReadsNothingMissing) {
    ErrorCapture errors;
    Shape(kPhysicsShapeCircle, {{8.0f, 6.0f}});  // the point array ends after point 0
    CInstance* inst = Spawn(kObjectOther);
    inst->RecreatePhysicsFixture(&room_);
    EXPECT_TRUE(errors.Says("Corrupt shape data for objOther"));
    ASSERT_NE(inst->m_pPhysicsBody, nullptr);
    // A fixture is still made; the missing radius counts as 0 while the offset comes from the
    // point that exists.
    EXPECT_EQ(inst->m_pPhysicsBody->def.radius, 0.0f);
    EXPECT_EQ(inst->m_pPhysicsBody->offsetX, -8.0f);

    // Now the centre is missing as well, so the offset falls back to 0.
    Shape(kPhysicsShapeCircle, {});
    errors.Reset();
    inst->RecreatePhysicsFixture(&room_);
    EXPECT_TRUE(errors.Says("Corrupt shape data"));
    EXPECT_EQ(inst->m_pPhysicsBody->offsetX, 0.0f);
}

TEST_F(PhysicsFixtureTest, PolygonPointsScaleAndReverseUnderAMirror) {
    Shape(kPhysicsShapePolygon, {{0, 0}, {10, 0}, {10, 20}});
    CInstance* inst = Spawn(kObjectOther);
    // Mirroring one axis flips the winding of the polygon; taking the points in reverse order
    // restores it.
    inst->image_xscale = -1.0f;
    inst->RecreatePhysicsFixture(&room_);
    // Refers into the current body, so it must not be used after the second RecreatePhysicsFixture
    // below.
    const PhysicsFixtureDef& def = inst->m_pPhysicsBody->def;
    ASSERT_EQ(def.pointCount, 3);
    // The last point (10, 20) becomes 10 * -1 * 0.1 = -1 and 20 * 0.1 = 2.
    EXPECT_FLOAT_EQ(def.points[0].x, -1.0f);  // last point first
    EXPECT_FLOAT_EQ(def.points[0].y, 2.0f);
    EXPECT_FLOAT_EQ(def.points[2].x, 0.0f);

    Shape(kPhysicsShapePolygon, std::vector<CObjectShapePoint>(12, CObjectShapePoint{1, 1}));
    inst->RecreatePhysicsFixture(&room_);
    // Twelve points are cut down to what the definition can hold.
    EXPECT_EQ(inst->m_pPhysicsBody->def.pointCount, kPhysicsFixtureMaxPoints);
}

TEST_F(PhysicsFixtureTest, NoFixtureWithoutSpriteWorldOrPhysics) {
    Shape(kPhysicsShapeCircle, {{0, 0}, {4, 0}});
    CInstance* inst = Spawn(kObjectOther);
    // Sprite 99 does not exist, which is the first of three reasons to create nothing.
    inst->SetSprite(99);
    inst->CreatePhysicsFixture(&room_);
    EXPECT_EQ(inst->m_pPhysicsBody, nullptr);
    // A valid sprite again, so that the null room is the sole reason in the next call.
    inst->SetSprite(0);
    inst->CreatePhysicsFixture(nullptr);
    EXPECT_EQ(inst->m_pPhysicsBody, nullptr);
    objects_[kObjectOther].m_UsesPhysics = false;
    inst->CreatePhysicsFixture(&room_);
    EXPECT_EQ(inst->m_pPhysicsBody, nullptr);
}

// --- the id table and lifetime ---

// Leaving the id table takes the instance's oldest node, whatever shares its
// bucket: an instance added twice stays findable until it left twice, and a
// copy with the same id keeps its own node.
TEST_F(InstanceRecordTest, IdTableRemovalTakesTheInstancesOwnOldestNode) {
    CInstance* a = Spawn(kObjectOther);
    CInstance* sameBucket = Spawn(kObjectOther);
    // Has to leave under its old id first, because the id decides where the table looks.
    Instance_RemoveFromIdHash(sameBucket);
    // Ids 512 apart share a bucket, so this node sits between the two nodes of a.
    sameBucket->id = a->id + 512;
    Instance_AddToIdHash(sameBucket);
    Instance_AddToIdHash(a);  // a second node, behind sameBucket's
    CInstance* copy = Spawn(kObjectOther);
    Instance_RemoveFromIdHash(copy);
    copy->id = a->id;
    Instance_AddToIdHash(copy);
    // Four nodes at this point: a twice, sameBucket and copy.
    const int32_t nodes = Instance_IdHash()->count;

    Instance_RemoveFromIdHash(a);
    EXPECT_EQ(Instance_IdHash()->count, nodes - 1);
    EXPECT_EQ(Instance_FindById(a->id), a) << "its later node still answers for the key";
    Instance_RemoveFromIdHash(a);
    // Both nodes of a are gone, so the search reaches the copy with the same id.
    EXPECT_EQ(Instance_FindById(a->id), copy);
    EXPECT_EQ(Instance_FindById(sameBucket->id), sameBucket);
    Instance_RemoveFromIdHash(a);  // nothing left to take
    // The third removal changes nothing; in particular it does not take the copy's node, although
    // the id matches.
    EXPECT_EQ(Instance_IdHash()->count, nodes - 2);
    Instance_AddToIdHash(a);  // as Destroy expects
}

TEST_F(InstanceRecordTest, IdTableFindsLiveInstancesOnly) {
    EXPECT_EQ(Instance_FindById(-5), nullptr);
    CInstance* a = Spawn(kObjectOther);
    CInstance* b = Spawn(kObjectOther);
    EXPECT_EQ(Instance_FindById(a->id), a);
    // Sharing a bucket is not enough; the whole id is compared.
    EXPECT_EQ(Instance_FindById(b->id + 512), nullptr) << "same bucket, other key";
    Destroy(a);
    EXPECT_EQ(Instance_FindById(100001), nullptr);

    // Shutdown deletes whatever the table still holds.
    spawned_.clear();
    // The room list is emptied by hand so that no pointer to b remains in the fixture after the
    // table deletes it.
    room_.m_Active = InstanceList{};
    CInstance_DeleteAll();
    EXPECT_EQ(Instance_IdHash()->count, 0);
    EXPECT_EQ(g_ObjectTable.count, 0);
}

TEST_F(InstanceRecordTest, CreatingAndDestroyingManyInstancesLeaksNothing) {
    constexpr int32_t kCount = 100000;
    std::vector<CInstance*> made;
    made.reserve(kCount);
    auto round = [&]() {
        for (int32_t i = 0; i < kCount; ++i) {
            // Bypasses Spawn, because Destroy searches the list of spawned instances and would be
            // slow for this many.
            auto* inst = new CInstance(static_cast<float>(i), 0.0f, 100001 + i, kObjectChild, true);
            InstanceList_InsertByDepth(&room_.m_Active, inst);
            Instance_AddToIdHash(inst);
            ScriptValue text = MakeString("per instance");
            inst->m_pSlots[0].Assign(text);
            // Leaves the slot as the sole owner, so a leak in the instance would show as a lost
            // string.
            ScriptValue_Free(&text);
            ScriptValue n = ScriptValue_Real(i);
            inst->m_pMembers->SetValue(100010, kArrayNoIndex, &n);
            made.push_back(inst);
        }
        // Id 150001 belongs to index 50000.
        EXPECT_EQ(Instance_FindById(100001 + kCount / 2), made[kCount / 2]);
        for (CInstance* inst : made) {
            // The room list is left by hand, while deletion takes the instance out of the object
            // lists and the id table, as the counts at the end confirm.
            InstanceList_Remove(&room_.m_Active, inst);
            delete inst;
        }
        // The next round indexes this vector from 0 again and would otherwise meet deleted
        // instances.
        made.clear();
    };
    round();  // grows the object table and warms the entry pool
    // Measured after one round, since the grown table and the pooled entries stay allocated and
    // are not leaks.
    int32_t bytes = MemoryManager_BytesInUse();
    int32_t blocks = MemoryManager_BlocksInUse();
    round();
    // Bytes are compared as well as blocks, because a block that only grew would leave the block
    // count unchanged.
    EXPECT_EQ(MemoryManager_BytesInUse(), bytes);
    EXPECT_EQ(MemoryManager_BlocksInUse(), blocks);
    EXPECT_EQ(g_ObjectTable.count, 0);
    EXPECT_EQ(Instance_IdHash()->count, 0);
    EXPECT_EQ(room_.m_Active.count, 0);
    EXPECT_EQ(objects_[kObjectChild].m_Instances.count, 0);
    EXPECT_EQ(objects_[kObjectParent].m_InstancesRecursive.count, 0);
}

}  // namespace
