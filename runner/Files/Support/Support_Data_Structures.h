#pragma once
// The data structures behind the ids that scripts hold: lists, stacks, queues,
// priority queues, maps and grids, their id tables and their text forms.

#include "Files/Support/Support_DsGrid.h"
#include "Files/Support/Support_DsList.h"
#include "Files/Support/Support_DsMap.h"
#include "Files/Support/Support_DsQueue.h"
#include "Files/Support/Support_DsTables.h"
#include "Files/Support/Support_DsText.h"
