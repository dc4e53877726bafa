/*
 * Keeps one replaceable pump callback, which ProcessMessages runs synchronously, returning 0
 * whether or not one is set.
 */
#include "Linux/ProcessMessagesM.h"

namespace {
MessagePumpHandler s_messagePumpHandler = nullptr;
}

void ProcessMessages_SetHandler(MessagePumpHandler handler) { s_messagePumpHandler = handler; }

MessagePumpHandler ProcessMessages_GetHandler() { return s_messagePumpHandler; }

int ProcessMessages() {
    if (s_messagePumpHandler != nullptr) s_messagePumpHandler();
    return 0;
}
