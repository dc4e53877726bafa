#include "Platform/Console.h"

#include <cstdio>
#include <cstring>
#include <mutex>

#include "Platform/MemoryManager.h"
#include "Platform/Switches.h"

namespace {

TConsole s_traceConsole(TConsole::kTraceTarget);
TConsole s_outputConsole(TConsole::kOutputTarget);
ConsoleForwardHandler s_debugForward = nullptr;
char s_errStreamScratch[TErrStreamConsole::kScratchSize];
// Worker threads (audio group loaders, HTTP transfers) log too: one line at a
// time through every console, so no console need guard its own state.
// Recursive: a console's output may log again (the debugger's forward).
std::recursive_mutex s_outputLock;

}  // namespace

tagIConsole* TraceConsole = &s_traceConsole;
tagIConsole* OutputConsole = &s_outputConsole;

void Console_SetDebugForward(ConsoleForwardHandler handler) { s_debugForward = handler; }

void tagIConsole::Output(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const std::lock_guard<std::recursive_mutex> lock(s_outputLock);
    OutputV(format, args);
    va_end(args);
}

void TConsole::OutputV(const char* format, va_list args) {
    if (format == nullptr) return;
    if (!g_isHeadless) {
        va_list whole;
        va_copy(whole, args);
        std::vfprintf(stdout, format, whole);  // standard output gets the message unshortened
        va_end(whole);
    }
    char buffer[kBufferSize];
    std::vsnprintf(buffer, sizeof buffer, format, args);
    if (s_debugForward != nullptr) s_debugForward(buffer);

    const char* logFile = m_target == kTraceTarget ? g_pDebugOutputFile : g_pOutputFile;
    // Warnings and errors without an -output file of their own join the
    // -debugoutput log, windowed as headless: the log holds every line.
    if (logFile == nullptr && m_target != kTraceTarget) logFile = g_pDebugOutputFile;
    if (logFile != nullptr) {
        if (FILE* f = std::fopen(logFile, "a+")) {
            std::fputs(buffer, f);
            std::fclose(f);
        }
    }
    std::fflush(stdout);
}

TErrStreamConsole::TErrStreamConsole()
    : m_capacity(kInitialCapacity),
      m_text(static_cast<char*>(MemoryManager_Alloc(kInitialCapacity, __FILE__, __LINE__, true))) {}

TErrStreamConsole::~TErrStreamConsole() { MemoryManager_Free(m_text); }

void TErrStreamConsole::OutputV(const char* format, va_list args) {
    if (format == nullptr) return;
    std::vsnprintf(s_errStreamScratch, sizeof s_errStreamScratch, format, args);
    size_t added = std::strlen(s_errStreamScratch);
    size_t current = std::strlen(m_text);
    if (added + current + 2 >= static_cast<size_t>(m_capacity)) {
        m_capacity = static_cast<int32_t>(added) + m_capacity + 1024;
        MemoryManager_ReallocHolder(&m_text, static_cast<size_t>(m_capacity), __FILE__, __LINE__);
    }
    std::memcpy(m_text + current, s_errStreamScratch, added + 1);
}
