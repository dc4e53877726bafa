#pragma once
// The with-loop of compiled code: run a body once for every instance of a
// target, with self the visited instance and other the instance that was self
// before the loop.
//
//   WithCollector w;
//   if (VM_WithBegin(&w, &self, &other, target) > 0)
//       do { body } while (VM_WithNext(&w, &self));
//   VM_WithEnd(&w, &self, &other);
//
// The instances are collected once at the start (an instance the body destroys
// or deactivates is still visited) and visited from the last collected back to
// the first. Targets: -1 self and -6 (the with instance) once with other = self;
// -2 other once, swapping self and other; -3 every active instance of the room;
// 0 .. 99999 an object's instances with those of its descendants, then the
// instances that changed to exactly that object or were activated during this
// step; 100000 and above one instance by id. Marked and deactivated instances
// are never visited. -4 noone, -5 global and -7 local give -1 and visit nothing.

#include <cstdint>

#include "Platform/List.h"

class CInstance;

struct WithCollector {
    CInstance* savedSelf;
    CInstance* savedOther;
    CInstance** instances;  // memory-manager block starting with a null sentinel, or null
    CInstance** cursor;     // one past the next instance to visit
};

// The number of instances (self already set to the first to visit), 0 for
// none or -1 for noone, global and local; self and other are unchanged unless
// the count is positive.
int32_t VM_WithBegin(WithCollector* collector, CInstance** self, CInstance** other, int32_t target);
// Moves self to the next instance; false when every instance was visited.
bool VM_WithNext(WithCollector* collector, CInstance** self);
// Frees the collector and puts self and other back.
void VM_WithEnd(WithCollector* collector, CInstance** self, CInstance** other);

// The list that gathers an object's instances (shared with the interpreter's
// with-instructions). Made on first use; emptied after every collection.
PointerList<CInstance>* VM_WithCollectList();
// Adds the instance to that list unless it is there; true when it already was.
bool VM_CollectorAddNew(CInstance* instance);
void VM_WithCollectListFree();
