#pragma once
// The platform-service built-in family: registration of every platform
// built-in in its fixed order (the order fixes their function ids), the
// per-step tick, the asynchronous phase of the step, and shutdown.
//
// The family registers in the last slot of the built-in family order:
// `PlatformFunctions_Register`, then `Win8Functions_Register`.
// `InitPushFunctions` is the last registrar of the shader family.

#include <cstdint>

// The family's registrars.
void PlatformFunctions_Register();
void Win8Functions_Register();
void InitPushFunctions();

// The platform constants (92 reals), registered among the built-in constants.
void PlatformConstants_Register();
int32_t PlatformConstants_Count();

// Once per step, right after the input update and before any step event:
// the platform poll, the achievement cache, the pause event.
void PlatformFunctions_Tick();
// At shutdown: the achievement cache is written.
void PlatformFunctions_Shutdown();
// Polled by the asynchronous phase before the request list; nothing on this platform.
void PushNotifications_Poll();

// The asynchronous phase of the step: the script callback queue, push
// notifications, the producers without workers of their own (HTTP), then the
// request list.
void Platform_HandleAsync();
// Producers that the asynchronous phase polls before the list is walked (the
// HTTP thread table); null: none.
void Platform_SetAsyncProducerPoll(void (*poll)());
