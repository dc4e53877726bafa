#pragma once
// InstanceList: a room's depth-ordered list of instances, linked through the
// instances' own next/previous fields (smallest sorted depth first; equal
// depths keep their insertion order, the newest last).

#include <cstdint>

class CInstance;

struct InstanceList {
    CInstance* first = nullptr;
    CInstance* last = nullptr;
    int32_t count = 0;
};

// Links the instance before the first one of greater sorted depth (or at the end)
// and records its depth as its sorted depth.
void InstanceList_InsertByDepth(InstanceList* list, CInstance* instance);
// Links each of n instances (none of them in the list; null entries are
// skipped) as InstanceList_InsertByDepth would, one after another in array
// order; a batch costs one pass over the list when the list is in depth order.
void InstanceList_InsertAllByDepth(InstanceList* list, CInstance* const* instances, int32_t n);
// Unlinks the instance; its own links are left as they were. Returns true.
bool InstanceList_Remove(InstanceList* list, CInstance* instance);
