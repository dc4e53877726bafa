#pragma once
// The achievement and score post cache, and the achievement, leaderboard,
// challenge and cloud-save built-ins.
//
// Every post waits in a queue (oldest first) mirrored to
// "playerachievementcache.dat" in the save area; once per step the cache hands
// the oldest post to the online service, drops it when the service answers
// success, and moves it to the back with a 600-step pause when it answers
// failure. The file is the queue, record after record, no header:
//   kind  int32 little-endian
//   name  bytes up to and including a terminating 0
//   value 4 bytes little-endian, the bits of a single-precision float
//
// This platform has no achievement service: registration marks it
// unavailable and nothing marks it available again, so the built-ins answer
// their defaults, the queue is only filled from the file at start-up, and the
// state machine stands still. Main thread; the lock "comsachievementcache"
// guards the queue and state for a service that answers on a thread of its own.

#include <cstdint>
#include <string>
#include <vector>

#include "Files/Extension/Vexa_Common.h"

class HTTP_REQ_CONTEXT;

constexpr const char* kAchievementCacheFile = "playerachievementcache.dat";
// The queue holds at most this many posts plus one: an add is refused only
// while more than this many are queued.
constexpr int32_t kAchievementCacheLimit = 2048;
// Steps between a dropped or failed post and the next try.
constexpr int32_t kAchievementCacheWaitSteps = 600;

enum AchievementPostKind : int32_t {
    ACHIEVEMENT_POST_ACHIEVEMENT = 1,
    ACHIEVEMENT_POST_SCORE = 2,
    ACHIEVEMENT_POST_SCORE_OTHER = 3,  // handed to the score operation as kind 2 is
};

enum AchievementCacheState : int32_t {
    ACHIEVEMENT_CACHE_IDLE = 0,
    ACHIEVEMENT_CACHE_POSTING = 1,
    ACHIEVEMENT_CACHE_SUCCEEDED = 2,
    ACHIEVEMENT_CACHE_FAILED = 3,
    ACHIEVEMENT_CACHE_WAITING = 4,
};

// One queued post as the file keeps it.
struct AchievementPostRecord {
    int32_t kind;
    std::string name;
    float value;
};

// Creates the lock, empties the queue and loads the file (the registrar does it).
void AchievementCache_Init();
// Empties the queue and frees the lock (after the shutdown save).
void AchievementCache_Shutdown();

// Queues a post at the tail and saves; ignored while more than
// kAchievementCacheLimit posts are queued.
void AchievementCache_Add(int32_t kind, const char* name, float value);
// Writes the queue to the file; an empty queue leaves the file as it is.
void AchievementCache_Save();
// Reads the file into an empty queue: records in order until one does not
// fit the file; the file is written once at the end, when anything was read.
void AchievementCache_Load();
// One step of the state machine (the platform tick calls it).
void AchievementCache_Tick();

void AchievementCache_SetAvailable(bool available);
bool AchievementCache_IsAvailable();
// The service's answer for the post in flight: Succeeded or Failed.
void AchievementCache_ServiceAnswered(bool succeeded);

// What is queued, oldest first; the state and wait counter.
std::vector<AchievementPostRecord> AchievementCache_Queue();
int32_t AchievementCache_Count();
AchievementCacheState AchievementCache_GetState();
int32_t AchievementCache_WaitSteps();

// The file's bytes for a queue (the save writes exactly these).
std::vector<uint8_t> AchievementCache_Encode(const std::vector<AchievementPostRecord>& posts);

// The completion of a cloud request: the result map {"id", "errorString",
// "resultString", "status", "description"} from the record's id, status and
// received bytes; returns the cloud event, 67.
int32_t CloudResult_BuildEvent(HTTP_REQ_CONTEXT* request, void* userData, int32_t* resultMap);

// The built-ins (the Vexa_ aliases share them); the calls that only read
// their arguments are F_Unsupported answering 0.
VEXA_BUILTIN(F_AchievementLogin);
VEXA_BUILTIN(F_AchievementLogout);
VEXA_BUILTIN(F_AchievementAvailable);
VEXA_BUILTIN(F_AchievementPost);
VEXA_BUILTIN(F_AchievementIncrement);
VEXA_BUILTIN(F_AchievementPostScore);
VEXA_BUILTIN(F_AchievementEvent);
VEXA_BUILTIN(F_CloudFileSave);
VEXA_BUILTIN(F_CloudStringSave);
VEXA_BUILTIN(F_CloudSynchronise);
