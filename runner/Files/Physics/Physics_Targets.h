#pragma once
// The targets of binding, fixture removal and overlap tests: -1 (self) is
// self; -3 (all) every instance of the current room that is neither destroyed
// nor deactivated; 100000 and up an instance id; anything else an object
// index, meaning the object's own instances that are neither destroyed nor
// deactivated.

#include <cstdint>

#include "Files/Code/Code_Error.h"
#include "Files/Instance/Instance_Class.h"
#include "Files/Object/Object_Class.h"
#include "Files/Room/Room_Class.h"

constexpr int32_t kPhysicsTargetSelf = -1;
constexpr int32_t kPhysicsTargetAll = -3;
constexpr int32_t kPhysicsFirstInstanceId = 100000;

// Calls fn(instance) for each target in list order until it returns true.
// False when the target names nothing: an instance id not found (reported
// with `missingIdMessage`) or an object index without an object (silent).
template <typename Fn>
bool Physics_ForEachTarget(CInstance* self, int32_t target, const char* missingIdMessage, Fn fn) {
    auto usable = [](const CInstance* inst) { return !inst->m_Marked && !inst->m_Deactivated; };
    if (target == kPhysicsTargetSelf) {
        if (self != nullptr) fn(self);
        return true;
    }
    if (target == kPhysicsTargetAll) {
        if (g_pRunRoom == nullptr) return true;
        for (CInstance* inst = g_pRunRoom->m_Active.first; inst != nullptr;) {
            CInstance* next = inst->m_pNext;
            if (usable(inst) && fn(inst)) break;
            inst = next;
        }
        return true;
    }
    if (target >= kPhysicsFirstInstanceId) {
        CInstance* inst = Instance_FindById(target);
        if (inst == nullptr) {
            Error_Report(missingIdMessage, false);
            return false;
        }
        fn(inst);
        return true;
    }
    CObject* object = ObjectHash_Find(target);
    if (object == nullptr) return false;
    for (SLinkedListNode<CInstance>* node = object->m_Instances.first; node != nullptr;) {
        SLinkedListNode<CInstance>* next = node->next;
        if (node->value != nullptr && usable(node->value) && fn(node->value)) break;
        node = next;
    }
    return true;
}
