/*
 * Gathers console text and one error text under a single lock until a reply takes them. Writing
 * either into a reply empties it, so each text is delivered once.
 */
#include "Files/Debug/Debug_Output.h"

#include <cstring>
#include <mutex>

#include "Files/Code/VM_Debug.h"
#include "Platform/MemoryManager.h"

namespace {

constexpr size_t kOutputSize = 32768;
// With 32760 bytes used, a 6-byte line fits and a 7-byte line is dropped.
constexpr size_t kOutputRoom = kOutputSize - 2;  // used + added stays at most this

std::mutex s_lock;
char* s_output = nullptr;
size_t s_used = 0;
char* s_errorText = nullptr;

}  // namespace

void Debug_OutputAppend(const char* text) {
    if (text == nullptr) return;
    const std::lock_guard<std::mutex> lock(s_lock);
    if (s_output == nullptr) s_output = static_cast<char*>(MEM_ALLOC(kOutputSize));
    const size_t length = std::strlen(text);
    if (s_used + length > kOutputRoom) return;
    // The extra byte is the terminator, which the next append overwrites.
    std::memcpy(s_output + s_used, text, length + 1);
    s_used += length;
}

void Debug_WriteOutputText(IBuffer* reply) {
    const std::lock_guard<std::mutex> lock(s_lock);
    Debug_WriteString(reply, s_output != nullptr ? s_output : "");
    // Only the text is emptied; the allocation stays for later lines.
    if (s_output != nullptr) s_output[0] = '\0';
    s_used = 0;
}

void Debug_SetErrorText(const char* text) {
    const std::lock_guard<std::mutex> lock(s_lock);
    MemoryManager_Free(s_errorText);
    s_errorText = text != nullptr ? VM_DuplicateText(text) : nullptr;
}

void Debug_WriteErrorText(IBuffer* reply) {
    const std::lock_guard<std::mutex> lock(s_lock);
    Debug_WriteString(reply, s_errorText != nullptr ? s_errorText : "");
    MemoryManager_Free(s_errorText);
    s_errorText = nullptr;
}

size_t Debug_OutputBytesHeld() {
    const std::lock_guard<std::mutex> lock(s_lock);
    return s_output != nullptr ? kOutputSize : 0;
}

void Debug_OutputFree() {
    const std::lock_guard<std::mutex> lock(s_lock);
    MemoryManager_Free(s_output);
    MemoryManager_Free(s_errorText);
    // Null pointers let a later append start a new buffer.
    s_output = s_errorText = nullptr;
    s_used = 0;
}
