#pragma once
// Binding the Steam module's handlers to the service: callbacks for every
// result of a kind, call results for the one asynchronous call they wait for.
//
//   class Watcher {
//       CCallback<Watcher, UserStatsStored_t> stored{this, &Watcher::OnStored};   // registered for its life
//       CCallResult<Watcher, LeaderboardFindResult_t> find;
//       void Start() { find.Set(userStats->FindLeaderboard("x"), this, &Watcher::OnFound); }
//       void OnStored(UserStatsStored_t* result);
//       void OnFound(LeaderboardFindResult_t* result, bool ioFailure);
//   };
//
// Both run only inside SteamAPI_RunCallbacks (Steam_Process), on the main
// thread. Rebinding a call result unregisters the call it waited for; a
// result for exactly its call clears it and runs the owner's member. A
// one-shot handler (a SteamPendingHandler) deletes itself in its member; the
// shutdown deletes those whose result never came.

#include <cstdint>

#include "Files/Steam/SteamService.h"

// Registration through the loaded library (nothing while none is loaded).
void Steam_RegisterCallback(CCallbackBase* callback, int32_t callbackId);
void Steam_UnregisterCallback(CCallbackBase* callback);
void Steam_RegisterCallResult(CCallbackBase* callback, SteamAPICall_t call);
void Steam_UnregisterCallResult(CCallbackBase* callback, SteamAPICall_t call);

template <int32_t Size>
class CCallbackImpl : public CCallbackBase {
public:
    void RunCallResult(void* result, bool, SteamAPICall_t) override { RunCallback(result); }
    int32_t ResultSize() override { return Size; }
};

template <class Owner, class Result>
class CCallback final : public CCallbackImpl<sizeof(Result)> {
public:
    using Handler = void (Owner::*)(Result*);
    CCallback(Owner* owner, Handler handler) : owner_(owner), handler_(handler) {
        Steam_RegisterCallback(this, Result::kCallbackId);
    }
    ~CCallback() { Steam_UnregisterCallback(this); }
    CCallback(const CCallback&) = delete;
    CCallback& operator=(const CCallback&) = delete;

    void RunCallback(void* result) override { (owner_->*handler_)(static_cast<Result*>(result)); }

private:
    Owner* owner_;
    Handler handler_;
};

template <class Owner, class Result>
class CCallResult final : public CCallbackBase {
public:
    using Handler = void (Owner::*)(Result*, bool ioFailure);
    CCallResult() = default;
    ~CCallResult() { Cancel(); }
    CCallResult(const CCallResult&) = delete;
    CCallResult& operator=(const CCallResult&) = delete;

    // Waits for the call (kSteamCallInvalid: for nothing).
    void Set(SteamAPICall_t call, Owner* owner, Handler handler) {
        Cancel();
        call_ = call;
        owner_ = owner;
        handler_ = handler;
        if (call != kSteamCallInvalid) Steam_RegisterCallResult(this, call);
    }
    bool IsActive() const { return call_ != kSteamCallInvalid; }
    void Cancel() {
        if (call_ != kSteamCallInvalid) Steam_UnregisterCallResult(this, call_);
        call_ = kSteamCallInvalid;
    }

    // The member may delete the owner (and this with it): nothing is touched after it.
    void RunCallResult(void* result, bool ioFailure, SteamAPICall_t call) override {
        if (call != call_ || call == kSteamCallInvalid) return;
        call_ = kSteamCallInvalid;
        (owner_->*handler_)(static_cast<Result*>(result), ioFailure);
    }
    void RunCallback(void* result) override { RunCallResult(result, false, call_); }
    int32_t ResultSize() override { return sizeof(Result); }

private:
    SteamAPICall_t call_ = kSteamCallInvalid;
    Owner* owner_ = nullptr;
    Handler handler_ = nullptr;
};

// A one-shot handler: lives from its call to its result and deletes itself
// then; until then it is on one list, which the shutdown empties.
class SteamPendingHandler {
public:
    SteamPendingHandler();
    virtual ~SteamPendingHandler();
    SteamPendingHandler(const SteamPendingHandler&) = delete;
    SteamPendingHandler& operator=(const SteamPendingHandler&) = delete;

    // Deletes every handler still waiting (the service is going away).
    static void DeleteAll();

private:
    SteamPendingHandler* next_ = nullptr;
    SteamPendingHandler* previous_ = nullptr;
};
