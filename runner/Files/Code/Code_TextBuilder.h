#pragma once
// A growable NUL-terminated text in one memory-manager block, used by
// compiled code, the operand type errors and the object runtime.

#include <cstdint>

struct ScriptValue;

struct TextBuilder {
    char* data = nullptr;  // memory-manager block, or null
    int32_t capacity = 0;  // bytes in data
    int32_t length = 0;    // bytes of text, NUL excluded

    // Makes room for `extra` more bytes after the text, NUL included (growing
    // by half again), and returns the address of the end of the text.
    char* Reserve(int32_t extra);
    // Appends a NUL-terminated text; null appends nothing.
    void Append(const char* text);
    // Appends the value's text (see ScriptValue_AppendText).
    TextBuilder* AppendValue(const ScriptValue* value);
    // Frees the block and empties the builder.
    void Release();
};
