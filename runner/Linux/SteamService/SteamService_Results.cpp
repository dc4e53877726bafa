#include "SteamService_Results.h"

#include <algorithm>
#include <cstring>

#include "SteamService_Main.h"

void ResultQueue::Post(int32_t callbackId, SteamAPICall_t call, const void* record, size_t size, bool ioFailure) {
    Pending pending{callbackId, call, ioFailure, std::vector<uint8_t>(size)};
    std::memcpy(pending.bytes.data(), record, size);
    pending_.push_back(std::move(pending));
}

bool ResultQueue::IoFailure(const char* kind) { return g_service != nullptr && g_service->controls.TakeIoFailure(kind); }

bool ResultQueue::IsRegistered(const CCallbackBase* callback) const {
    return std::find(callbacks_.begin(), callbacks_.end(), callback) != callbacks_.end();
}

void ResultQueue::Register(CCallbackBase* callback, int32_t callbackId) {
    if (callback == nullptr) return;
    callback->callbackId = callbackId;
    callback->registered = 1;
    if (!IsRegistered(callback)) callbacks_.push_back(callback);
}

void ResultQueue::Unregister(CCallbackBase* callback) {
    if (callback == nullptr) return;
    callback->registered = 0;
    callbacks_.erase(std::remove(callbacks_.begin(), callbacks_.end(), callback), callbacks_.end());
}

void ResultQueue::RegisterCall(CCallbackBase* callback, SteamAPICall_t call) {
    if (callback != nullptr && call != kSteamCallInvalid) calls_[call] = callback;
}

void ResultQueue::UnregisterCall(CCallbackBase* callback, SteamAPICall_t call) {
    const auto it = calls_.find(call);
    if (it != calls_.end() && it->second == callback) calls_.erase(it);
}

void ResultQueue::Run() {
    std::vector<Pending> ready;
    ready.swap(pending_);
    for (Pending& result : ready) {
        const auto size = static_cast<int32_t>(result.bytes.size());
        if (result.call != kSteamCallInvalid) {
            const auto it = calls_.find(result.call);
            if (it == calls_.end()) continue;  // nobody waits for it any more
            CCallbackBase* handler = it->second;
            calls_.erase(it);
            if (handler->ResultSize() != size) {
                Service_Log("a handler of result %d expects %d bytes, not %d: not run\n", result.callbackId,
                            handler->ResultSize(), size);
                continue;
            }
            handler->RunCallResult(result.bytes.data(), result.ioFailure, result.call);
            continue;
        }
        // A handler may unregister (and delete) others while this one runs.
        std::vector<CCallbackBase*> handlers;
        for (CCallbackBase* handler : callbacks_)
            if (handler->callbackId == result.callbackId) handlers.push_back(handler);
        for (CCallbackBase* handler : handlers)
            if (IsRegistered(handler) && handler->ResultSize() == size) handler->RunCallback(result.bytes.data());
    }
}
