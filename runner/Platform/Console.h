#pragma once
// Log consoles. Every log line of the runner goes through `tagIConsole::Output`.
//
// Two static consoles live for the whole run: the trace console (start-up
// steps, loading; its file is the -debugoutput file) and the output console
// (warnings, errors, the game's debug messages; its file is the -output file,
// and without one the -debugoutput file). Both print to standard output
// unless headless, and both write their file: a line never reaches one of
// standard output and the log only. `TErrStreamConsole` collects
// formatted text in memory for the error report.

#include <cstdarg>
#include <cstdint>

class tagIConsole {
public:
    virtual ~tagIConsole() = default;
    // Reserved by the interface; nothing calls it.
    virtual bool Reserved(int, int) { return true; }
    virtual void OutputV(const char* format, va_list args) = 0;

    // printf-style; callers write whole lines with their own "\n". Never pass
    // outside text as the format: use Output("%s", text).
    void Output(const char* format, ...) __attribute__((format(printf, 2, 3)));
};

class TConsole : public tagIConsole {
public:
    static constexpr int32_t kTraceTarget = 1;
    static constexpr int32_t kOutputTarget = 0;
    static constexpr int kBufferSize = 4096;

    explicit TConsole(int32_t target) : m_target(target) {}
    void OutputV(const char* format, va_list args) override;

    int32_t m_target;  // 1 trace console (-debugoutput file), 0 output console (-output file)
};

class TErrStreamConsole : public tagIConsole {
public:
    static constexpr int32_t kInitialCapacity = 102400;
    static constexpr int kScratchSize = 16384;

    TErrStreamConsole();
    ~TErrStreamConsole() override;
    TErrStreamConsole(const TErrStreamConsole&) = delete;
    TErrStreamConsole& operator=(const TErrStreamConsole&) = delete;

    void OutputV(const char* format, va_list args) override;
    const char* Text() const { return m_text; }

    int32_t m_capacity;
    char* m_text;
};

extern tagIConsole* TraceConsole;
extern tagIConsole* OutputConsole;

// The debugger link forwards console output while it is connected.
using ConsoleForwardHandler = void (*)(const char* text);
void Console_SetDebugForward(ConsoleForwardHandler handler);
