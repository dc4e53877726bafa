#pragma once
// The results waiting for the next SteamAPI_RunCallbacks, and the handlers
// the runner registered for them. A result posted now (inside an
// asynchronous call, or inside a handler) is run at the next
// SteamAPI_RunCallbacks at the earliest, never inside the call that posted
// it: a run takes only what was waiting when it began. Everything runs on
// the thread that calls in; the service has no threads of its own.

#include <cstdint>
#include <map>
#include <vector>

#include "Files/Steam/SteamService.h"

class ResultQueue {
public:
    ResultQueue() = default;
    ResultQueue(const ResultQueue&) = delete;
    ResultQueue& operator=(const ResultQueue&) = delete;

    // A new call handle, never 0 and never handed out twice in a run.
    SteamAPICall_t NewCall() { return nextCall_++; }

    // A callback's record, for every handler registered for its id.
    template <typename Record>
    void PostCallback(const Record& record) {
        Post(Record::kCallbackId, kSteamCallInvalid, &record, sizeof record, false);
    }
    // A call's record, for the handler bound to the call; with the I/O
    // failure flag when the controls ask for one on this kind of call.
    template <typename Record>
    void PostCallResult(SteamAPICall_t call, const Record& record, const char* kind) {
        Post(Record::kCallbackId, call, &record, sizeof record, IoFailure(kind));
    }
    // A new call answered with the record.
    template <typename Record>
    SteamAPICall_t Answer(const Record& record, const char* kind) {
        const SteamAPICall_t call = NewCall();
        PostCallResult(call, record, kind);
        return call;
    }

    void Register(CCallbackBase* callback, int32_t callbackId);
    void Unregister(CCallbackBase* callback);
    void RegisterCall(CCallbackBase* callback, SteamAPICall_t call);
    void UnregisterCall(CCallbackBase* callback, SteamAPICall_t call);

    // Runs what was waiting when it began, in posting order.
    void Run();

private:
    struct Pending {
        int32_t callbackId;
        SteamAPICall_t call;  // kSteamCallInvalid for a callback
        bool ioFailure;
        std::vector<uint8_t> bytes;
    };
    void Post(int32_t callbackId, SteamAPICall_t call, const void* record, size_t size, bool ioFailure);
    static bool IoFailure(const char* kind);
    bool IsRegistered(const CCallbackBase* callback) const;

    std::vector<Pending> pending_;
    std::vector<CCallbackBase*> callbacks_;
    std::map<SteamAPICall_t, CCallbackBase*> calls_;
    SteamAPICall_t nextCall_ = 1;
};
