#pragma once
// Test helper: runs code that may raise a run-time error and hands back the
// report instead of ending the process. The run counts as a game started by
// another game (so a fatal error returns), headless (so no dialog opens).

#include <string>

#include "Files/Code/Code_Error.h"
#include "Files/Code/Code_Value.h"
#include "Platform/Switches.h"

class ErrorCapture {
public:
    ErrorCapture() {
        m_headless = g_isHeadless;
        g_isHeadless = true;
        g_GameReturnPending = true;
        Reset();
    }
    ~ErrorCapture() {
        Reset();
        g_GameReturnPending = false;
        g_isHeadless = m_headless;
    }

    // The last report, or "" when none was made since the last Reset.
    std::string Report() const {
        if (!g_ErrorOccurred || g_pErrorLast == nullptr || g_pErrorLast->text == nullptr) return "";
        return g_pErrorLast->text;
    }
    bool Reported() const { return g_ErrorOccurred; }
    // True when the report contains `text`.
    bool Says(const std::string& text) const { return Report().find(text) != std::string::npos; }

    void Reset() {
        g_ErrorOccurred = false;
        g_ErrorQuitting = false;
        g_pErrorLast = ScriptString_Unref(g_pErrorLast);
    }

private:
    bool m_headless;
};
