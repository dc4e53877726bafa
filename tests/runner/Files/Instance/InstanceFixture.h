#pragma once
// Test support for the instance layer: an in-memory buffer, fake sprites,
// objects and a room, and a fixture that builds them and checks that every
// test gives back what it took.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "Files/Buffer/IBuffer.h"
#include "MemoryTestBuffer.h"
#include "Files/Code/Code_Array.h"
#include "Files/Code/Code_Services.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/Code_VariableList.h"
#include "Files/Instance/Instance_Class.h"
#include "Files/Instance/VxObjectBase.h"
#include "Platform/MemoryManager.h"
#include "ScriptString.h"

using TestBuffer = MemoryTestBuffer;

// Fake sprites, by index.
inline std::map<int32_t, InstanceSpriteInfo>& FakeSprites() {
    static std::map<int32_t, InstanceSpriteInfo> sprites;
    return sprites;
}

inline bool FakeSpriteInfo(int32_t index, InstanceSpriteInfo* out) {
    auto it = FakeSprites().find(index);
    if (it == FakeSprites().end()) return false;
    *out = it->second;
    return true;
}

// A 16 x 16 sprite with its box filling it and the origin in the middle.
inline InstanceSpriteInfo Sprite16(int32_t frames = 1) {
    InstanceSpriteInfo s{};
    s.bboxLeft = s.bboxTop = 0;
    s.bboxRight = s.bboxBottom = 15;
    s.width = s.height = 16;
    s.frameCount = frames;
    s.originX = s.originY = 8;
    return s;
}

// Built-in variable accessors for the tests: `x` (read and write) and `id` (read-only).
inline bool TestGetX(CInstance* self, int32_t, ScriptValue* v) {
    ScriptValue_SetReal(v, self->x);
    return true;
}
inline bool TestSetX(CInstance* self, int32_t, ScriptValue* v) {
    self->SetPosition(static_cast<float>(v->real), self->y);
    return true;
}
inline bool TestGetId(CInstance* self, int32_t, ScriptValue* v) {
    ScriptValue_SetReal(v, self->id);
    return true;
}

// Objects 0 (parent), 1 (child of 0), 2 (no parent); sprites 0 (16 x 16, 4 frames)
// and 1; a current room; four instance variables; built-ins `x` and `id`.
class InstanceTest : public ::testing::Test {
protected:
    static constexpr int32_t kObjectParent = 0;
    static constexpr int32_t kObjectChild = 1;
    static constexpr int32_t kObjectOther = 2;

    void SetUp() override {
        blocks_ = MemoryManager_BlocksInUse();
        g_InstanceVariableCount = 4;
        FakeSprites().clear();
        FakeSprites()[0] = Sprite16(4);
        FakeSprites()[1] = Sprite16(1);
        g_InstanceServices.spriteGetInfo = FakeSpriteInfo;

        g_pObjectHash = PointerHash_Create<CObject>(512);
        for (int32_t i = 0; i < 3; ++i) {
            objects_[i].m_Index = i;
            objects_[i].m_SpriteIndex = 0;
            PointerHash_Insert(g_pObjectHash, i, &objects_[i]);
        }
        objects_[kObjectChild].m_ParentIndex = kObjectParent;
        objects_[kObjectParent].m_pName = "objParent";
        objects_[kObjectChild].m_pName = "objChild";
        objects_[kObjectOther].m_pName = "objOther";
        g_pRunRoom = &room_;

        Variable_BuiltIn_Add("x", TestGetX, TestSetX);
        Variable_BuiltIn_Add("id", TestGetId, nullptr);
    }

    void TearDown() override {
        while (!spawned_.empty()) Destroy(spawned_.back());
        CInstance_DeleteAll();
        for (CObject& o : objects_) o.ClearInstanceLists();
        PointerHash_Destroy(g_pObjectHash, DisposeMode::Keep);
        g_pObjectHash = nullptr;
        if (g_pGlobalObject != nullptr) VxObjectBase_Free(g_pGlobalObject);
        g_pGlobalObject = nullptr;
        g_pScopeChain = nullptr;
        VxObjectBase_PurgePool();
        EXPECT_EQ(g_ObjectTable.count, 0) << "objects left in the object table";
        ObjectTable_Free();
        Instance_IdHashFree();
        VariableListEntry_PurgePool();
        Code_Variable_Free();
        Variable_BuiltIn_Free();
        Instance_Services_Reset();
        Code_Services_Reset();
        g_ObjectModelEnabled = false;
        g_UnsetVariableOption = false;
        g_VariableNoInstance = 0;
        g_GlobalVariableCount = g_InstanceVariableCount = 0;
        g_ArrayError = {};
        FakeSprites().clear();
        EXPECT_EQ(MemoryManager_BlocksInUse(), blocks_) << "memory-manager blocks leaked";
    }

    // An instance in the room, the id table and its object's lists.
    CInstance* Spawn(int32_t object, float px = 0.0f, float py = 0.0f) {
        auto* inst = new CInstance(px, py, nextId_++, object, true);
        InstanceList_InsertByDepth(&room_.m_Active, inst);
        Instance_AddToIdHash(inst);
        spawned_.push_back(inst);
        return inst;
    }

    void Destroy(CInstance* inst) {
        if (inst->m_Deactivated)
            InstanceList_Remove(&room_.m_Deactive, inst);
        else
            InstanceList_Remove(&room_.m_Active, inst);
        spawned_.erase(std::find(spawned_.begin(), spawned_.end(), inst));
        delete inst;
    }

    void Deactivate(CInstance* inst) {
        InstanceList_Remove(&room_.m_Active, inst);
        InstanceList_InsertByDepth(&room_.m_Deactive, inst);
        inst->m_Deactivated = true;
    }

    CObject objects_[3];
    CRoom room_;
    std::vector<CInstance*> spawned_;
    int32_t nextId_ = 100001;
    int32_t blocks_ = 0;
};
