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
#include "Files/Code/Code_Array.h"
#include "Files/Code/Code_Services.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/Code_VariableList.h"
#include "Files/Instance/Instance_Class.h"
#include "Files/Instance/VxObjectBase.h"
#include "Platform/MemoryManager.h"

// A growing in-memory buffer, alignment 1, for the data types saved games use.
class TestBuffer : public IBuffer {
public:
    TestBuffer() = default;
    explicit TestBuffer(std::vector<uint8_t> data) : bytes(std::move(data)) {
        m_Size = m_UsedSize = static_cast<int32_t>(bytes.size());
    }

    int32_t Write(int32_t type, const ScriptValue* value) override {
        std::vector<uint8_t> out;
        auto put = [&out](const void* p, size_t n) {
            const auto* b = static_cast<const uint8_t*>(p);
            out.insert(out.end(), b, b + n);
        };
        switch (type) {
            case eBuffer_S32: {
                auto i = static_cast<int32_t>(value->real);
                put(&i, 4);
                break;
            }
            case eBuffer_F64:
                put(&value->real, 8);
                break;
            case eBuffer_U64:
                put(&value->v64, 8);
                break;
            case eBuffer_String: {
                const char* text = ScriptValue_GetText(value);
                if (text == nullptr) return -1;
                put(text, std::strlen(text) + 1);
                break;
            }
            default:
                return -1;
        }
        size_t end = static_cast<size_t>(m_Position) + out.size();
        if (end > bytes.size()) bytes.resize(end);
        std::memcpy(bytes.data() + m_Position, out.data(), out.size());
        m_Position = static_cast<int32_t>(end);
        m_Size = static_cast<int32_t>(bytes.size());
        m_UsedSize = std::max(m_UsedSize, m_Position);
        return 0;
    }

    int32_t Read(int32_t type, ScriptValue* value) override {
        ScriptValue_SetReal(value, 0.0);
        if (m_Position >= m_UsedSize) {
            value->real = -3;
            return -1;
        }
        const uint8_t* at = bytes.data() + m_Position;
        if (type == eBuffer_String) {
            int32_t n = Text_BoundedLength(reinterpret_cast<const char*>(at), m_UsedSize - m_Position);
            std::string text(reinterpret_cast<const char*>(at), static_cast<size_t>(n));
            ScriptValue_SetString(value, text.c_str());
            m_Position += n + 1;
            return 0;
        }
        int32_t size = type == eBuffer_S32 ? 4 : (type == eBuffer_F64 || type == eBuffer_U64) ? 8 : 0;
        if (size == 0 || m_Position + size > m_UsedSize) {
            value->real = -3;
            return -1;
        }
        if (type == eBuffer_S32) {
            int32_t i;
            std::memcpy(&i, at, 4);
            value->real = i;
        } else {
            std::memcpy(&value->v64, at, 8);
        }
        m_Position += size;
        return 0;
    }

    int32_t Seek(int32_t base, int32_t offset) override {
        if (base == eBuffer_SeekStart) m_Position = std::max(offset, 0);
        return m_Position;
    }

    std::vector<uint8_t> bytes;
};

inline void PutS32(std::vector<uint8_t>& out, int32_t v) {
    const auto* b = reinterpret_cast<const uint8_t*>(&v);
    out.insert(out.end(), b, b + 4);
}
inline void PutText(std::vector<uint8_t>& out, const char* text) {
    out.insert(out.end(), text, text + std::strlen(text) + 1);
}

inline ScriptValue MakeString(const char* text) {
    ScriptValue v = ScriptValue_Undefined();
    ScriptValue_SetString(&v, text);
    return v;
}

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
