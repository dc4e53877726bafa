#pragma once
// What the halves of the Game family share: which instances a target names.

#include "Files/Instance/Instance_Class.h"
#include "Files/Instance/Variable_Access.h"
#include "Files/Object/Object_Class.h"
#include "Files/Room/Room_Class.h"
#include "Files/Run/Run_Step.h"

inline bool Game_IsLive(const CInstance* i) { return i != nullptr && !i->m_Marked && !i->m_Deactivated; }

// Calls fn on every live active instance of the target's walk (all: the room
// list; an object: its list with its descendants'; an id: that instance)
// until fn answers true. Self, other and the other negative targets walk nothing.
template <typename Fn>
inline void WalkTarget(int32_t target, Fn fn) {
    if (target == TARGET_ALL) {
        if (g_pRunRoom == nullptr) return;
        for (CInstance* i = g_pRunRoom->m_Active.first; i != nullptr;) {
            CInstance* next = i->m_pNext;
            if (Game_IsLive(i) && fn(i)) return;
            i = next;
        }
        return;
    }
    if (target >= TARGET_INSTANCE_FIRST) {
        CInstance* i = Instance_FindById(target);
        if (Game_IsLive(i)) fn(i);
        return;
    }
    CObject* object = target >= 0 ? ObjectHash_Find(target) : nullptr;
    if (object == nullptr) return;
    for (SLinkedListNode<CInstance>* node = object->m_InstancesRecursive.first; node != nullptr;) {
        SLinkedListNode<CInstance>* next = node->next;
        if (node->value == nullptr) return;  // the walk stops at an empty entry
        if (Game_IsLive(node->value) && fn(node->value)) return;
        node = next;
    }
}
