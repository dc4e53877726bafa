#include "Linux/ProcessMessagesM.h"

namespace {
MessagePumpHandler s_handler = nullptr;
}

void ProcessMessages_SetHandler(MessagePumpHandler handler) { s_handler = handler; }

MessagePumpHandler ProcessMessages_GetHandler() { return s_handler; }

int ProcessMessages() {
    if (s_handler != nullptr) s_handler();
    return 0;
}
