#include "SteamService_Controls.h"

#include <algorithm>
#include <cstdlib>

#include "SteamService_Store.h"

namespace {

constexpr size_t kControlFileLimit = 1u << 20;

std::string Trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return {};
    const size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// The count after a word: `fallback` when there is none, -1 when it is no count.
int32_t Count(const std::string& text, int32_t fallback) {
    if (text.empty()) return fallback;
    int32_t n = 0;
    return Store_ParseI32(text, &n) && n >= 0 ? n : -1;
}

bool Apply(ServiceControls* controls, const std::string& line) {
    const size_t space = line.find(' ');
    const std::string word = line.substr(0, space);
    const std::string rest = space == std::string::npos ? std::string() : Trimmed(line.substr(space + 1));
    if (word == "init_safe_fails" && rest.empty()) controls->initSafeFails = true;
    else if (word == "logged_off" && rest.empty()) controls->loggedOff = true;
    else if (word == "stats_request_fails" && rest.empty()) controls->statsRequestFails = true;
    else if (word == "share_fails" && rest.empty()) controls->shareFails = true;
    else if (word == "screenshot_request" && rest.empty()) controls->screenshotRequest = true;
    else if (word == "refuse" && !rest.empty()) controls->refused.insert(rest);
    else if (word == "missing_leaderboard" && !rest.empty()) controls->missingLeaderboards.insert(rest);
    else if (word == "store_stats_fails" && Count(rest, -1) >= 0) controls->storeStatsFailures = Count(rest, -1);
    else if (word == "leaderboard_rivals" && Count(rest, -1) >= 0)
        controls->leaderboardRivals = std::min(Count(rest, -1), kControlRivalsMax);
    else if (word == "io_failure" && !rest.empty()) {
        const size_t gap = rest.find(' ');
        const int32_t n = Count(gap == std::string::npos ? std::string() : Trimmed(rest.substr(gap + 1)), 1);
        if (n < 0) return false;
        controls->ioFailures[rest.substr(0, gap)] = n;
    } else {
        return false;
    }
    return true;
}

}  // namespace

bool ServiceControls::TakeIoFailure(const char* kind) {
    const auto it = ioFailures.find(kind);
    if (it == ioFailures.end() || it->second <= 0) return false;
    --it->second;
    return true;
}

ServiceControls Controls_Read(void (*report)(const char* line)) {
    ServiceControls controls;
    const char* path = getenv(kControlFileVariable);
    if (path == nullptr || path[0] == '\0') return controls;
    std::string text;
    if (!Store_ReadFile(path, &text, kControlFileLimit)) {
        report(path);
        return controls;
    }
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        const size_t hash = line.find('#');
        if (hash != std::string::npos) line.erase(hash);
        line = Trimmed(line);
        if (!line.empty() && !Apply(&controls, line)) report(line.c_str());
    }
    return controls;
}
