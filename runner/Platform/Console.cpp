#include "Platform/Console.h"

#include <cstdio>
#include <cstdlib>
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

// Whether a message cut to the log's buffer ended with a line end: the cut
// keeps it, so that the next message starts a line of its own.
bool WholeTextEndsLine(const char* format, va_list args, int length) {
    char* whole = static_cast<char*>(std::malloc(static_cast<size_t>(length) + 1));
    // Without the memory to look, a format that ends the line is taken at its word.
    if (whole == nullptr) return format[0] != 0 && format[std::strlen(format) - 1] == '\n';
    std::vsnprintf(whole, static_cast<size_t>(length) + 1, format, args);
    const bool ends = whole[length - 1] == '\n';
    std::free(whole);
    return ends;
}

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
    va_list again;
    va_copy(again, args);
    // One byte beyond the cut for a line end the cut would drop.
    char buffer[kBufferSize + 1];
    const int length = std::vsnprintf(buffer, kBufferSize, format, args);
    if (length >= kBufferSize && WholeTextEndsLine(format, again, length)) std::strcat(buffer, "\n");
    va_end(again);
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
