#pragma once
// The window-message pump. The window layer installs the real pump when it
// opens its window; until then pumping does nothing.

using MessagePumpHandler = void (*)();

void ProcessMessages_SetHandler(MessagePumpHandler handler);
// The pump installed now (null: none).
MessagePumpHandler ProcessMessages_GetHandler();

// Empties the pending event queue without waiting. Returns 0.
int ProcessMessages();
