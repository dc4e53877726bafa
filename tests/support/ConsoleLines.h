#pragma once
// Test support: a console that keeps what it is given, read back as lines.
// Install it in place of TraceConsole or OutputConsole and put the old one back.

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "Platform/Console.h"

class ConsoleLines : public tagIConsole {
public:
    void OutputV(const char* format, va_list args) override {
        char line[4096];
        vsnprintf(line, sizeof line, format, args);
        text += line;
    }

    std::vector<std::string> Lines() const {
        std::vector<std::string> lines;
        size_t start = 0;
        while (start < text.size()) {
            size_t end = text.find('\n', start);
            if (end == std::string::npos) end = text.size();
            lines.push_back(text.substr(start, end - start));
            start = end + 1;
        }
        return lines;
    }

    // Position of the first line equal to `line` at or after `from`, or -1.
    int Find(const std::string& line, int from = 0) const {
        const std::vector<std::string> lines = Lines();
        for (int i = from; i < static_cast<int>(lines.size()); ++i)
            if (lines[static_cast<size_t>(i)] == line) return i;
        return -1;
    }

    // The lines that begin with one of the prefixes, in order.
    std::vector<std::string> Only(const std::vector<std::string>& prefixes) const {
        std::vector<std::string> kept;
        for (const std::string& line : Lines())
            for (const std::string& prefix : prefixes)
                if (line.compare(0, prefix.size(), prefix) == 0) {
                    kept.push_back(line);
                    break;
                }
        return kept;
    }

    std::vector<std::string> Starting(const std::string& prefix) const { return Only(std::vector<std::string>{prefix}); }

    bool Has(const std::string& line) const { return Find(line) >= 0; }

    int Count(const std::string& line) const {
        int n = 0;
        for (const std::string& l : Lines()) n += l == line;
        return n;
    }

    std::string text;
};

// A ConsoleLines that stands in for one console while it lives.
class ScopedConsoleLines : public ConsoleLines {
public:
    explicit ScopedConsoleLines(tagIConsole** console) : m_console(console), m_previous(*console) { *console = this; }
    ~ScopedConsoleLines() override { *m_console = m_previous; }
    ScopedConsoleLines(const ScopedConsoleLines&) = delete;
    ScopedConsoleLines& operator=(const ScopedConsoleLines&) = delete;

private:
    tagIConsole** m_console;
    tagIConsole* m_previous;
};
