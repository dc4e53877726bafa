#pragma once
// Start-up and shutdown of the runner's module-level tables.
//
// Before the run starts the tables are put in place in a fixed order (empty
// hash tables with their buckets, empty queues with their first capacity, the
// random generator seeded with 0, ...); at exit they are torn down in the
// reverse order. Each row belongs to one module; the runtime core fills its
// own rows here and the other modules install theirs with Statics_SetHandlers
// before Statics_Init runs.
//
// Shutdown deletes every live instance first, while every table an instance's
// destructor touches (queues, object lists, the id table, the object table,
// rooms) is still in place; the rows' exit handlers run after that.

#include <cstdint>

enum StaticsRow : int32_t {
    STATICS_GLOBAL_FLAGS = 1,      // global-declaration flags
    STATICS_SURFACES,              // surface table
    STATICS_INSTANCE_IDS,          // instance-id table
    STATICS_OBJECT_TABLE,          // object-base table
    STATICS_RENDER_STATES,         // render-state cache
    STATICS_ROOM_STATES,           // per-room state array
    STATICS_OBJECT_CHANGE_QUEUE,   // object-change queue
    STATICS_DEPTH_QUEUE,           // depth re-sort queue
    STATICS_ACTIVATION_QUEUE,      // activation queue
    STATICS_CARRY_LIST,            // persistent-instance carry list
    STATICS_EXTENSION_FUNCTIONS,   // extension function table
    STATICS_TRACE_CONSOLE,         // trace console (a static object)
    STATICS_OUTPUT_CONSOLE,        // output console (a static object)
    STATICS_ROOMS,                 // room table
    STATICS_ROOM_NAMES,            // room name array
    STATICS_ROOM_ORDER,            // room order
    STATICS_AUDIO_VOICES,          // audio voice table
    STATICS_AUDIO_EMITTERS,        // audio emitter table
    STATICS_AUDIO_ASSETS,          // audio asset table
    STATICS_AUDIO_ASSET_NAMES,     // audio asset name array
    STATICS_NEXT_SOUND_ID,         // next playing-sound id
    STATICS_AUDIO_POINTER_ARRAYS,  // three further audio pointer arrays
    STATICS_OGG_STREAMS,           // Ogg stream manager
    STATICS_AUDIO_TABLE,           // audio table and audio array
    STATICS_LEGACY_SOUNDS,         // legacy sound tables
    STATICS_RANDOM,                // random generator
    STATICS_HIGHSCORE_TEXTS,       // high-score texts
    STATICS_RENDER_TARGETS,        // render-target stack
    STATICS_PHYSICS_FIXTURES,      // physics fixture table
    STATICS_VIEW_FRUSTUM,          // view-frustum culling values
    STATICS_LAYER_POOLS,           // layer and layer-element pools
    STATICS_PHYSICS_JOINTS,        // physics joint table
};
constexpr int32_t kStaticsRowCount = STATICS_PHYSICS_JOINTS;

using StaticsHandler = void (*)();

// Installs a row's start and exit handlers (either may be null). Rows outside
// 1 .. kStaticsRowCount are ignored.
void Statics_SetHandlers(int32_t row, StaticsHandler start, StaticsHandler exit);
// Runs every start handler, row 1 first. A second call before Statics_Shutdown does nothing.
void Statics_Init();
// Deletes every instance of the id table and empties the current room's lists.
// Runner_Shutdown calls it before it frees objects and rooms; Statics_Shutdown calls it again.
void Statics_DeleteInstances();
// Statics_DeleteInstances, then every exit handler, the last row first. A
// second call does nothing; every handler is safe on an already empty table.
void Statics_Shutdown();
// Makes Statics_Shutdown run at process exit (once).
void Statics_RegisterExit();
// Back to the runtime core's own handlers and the not-started state (tests).
void Statics_ResetHandlers();
