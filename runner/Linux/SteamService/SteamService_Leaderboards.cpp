// Leaderboards: found or created by name, uploads that keep the best score,
// downloads of ranks, of the ranks around the user, or of friends.

#include <algorithm>

#include "SteamService_Main.h"
#include "SteamService_Stats.h"
#include "SteamService_Store.h"

namespace {

// Downloads kept for GetDownloadedLeaderboardEntry: the runner reads each one
// inside its call result, so a few are plenty.
constexpr size_t kDownloadsKept = 16;

std::string BoardsFile() { return g_service->store + "leaderboards.txt"; }

bool Ascending(int32_t sort) { return sort == kLeaderboardSortAscending; }

std::string DetailsText(const std::vector<int32_t>& details) {
    std::string text;
    for (size_t i = 0; i < details.size(); ++i) {
        if (i > 0) text += ',';
        text += std::to_string(details[i]);
    }
    return text;
}

std::vector<int32_t> ParseDetails(const std::string& text) {
    std::vector<int32_t> details;
    size_t start = 0;
    while (start < text.size() && details.size() < static_cast<size_t>(kLeaderboardDetailsMax)) {
        size_t comma = text.find(',', start);
        if (comma == std::string::npos) comma = text.size();
        int32_t value = 0;
        if (Store_ParseI32(text.substr(start, comma - start), &value)) details.push_back(value);
        start = comma + 1;
    }
    return details;
}

}  // namespace

void ServiceUserStats::LoadBoards() {
    if (boardsLoaded_) return;
    boardsLoaded_ = true;
    for (const StoreRecord& r : Store_ReadRecords(BoardsFile())) {
        int32_t sort = 0, display = 0, score = 0;
        uint64_t user = 0, order = 0;
        if (r.size() == 4 && r[0] == "board" && Store_ParseI32(r[2], &sort) && Store_ParseI32(r[3], &display)) {
            boards_.push_back(Board{Service_Name(r[1].c_str()), sort, display, {}});
        } else if (r.size() == 5 && r[0] == "entry" && !boards_.empty() && Store_ParseU64(r[1], &user) &&
                   Store_ParseI32(r[2], &score) && Store_ParseU64(r[3], &order)) {
            boards_.back().entries.push_back(Entry{user, score, order, ParseDetails(r[4]), false});
            nextOrder_ = std::max(nextOrder_, order + 1);
        } else {
            Service_Log("a line of %s is not understood and passed over\n", BoardsFile().c_str());
        }
    }
    for (Board& board : boards_) AddRivals(&board);
}

bool ServiceUserStats::SaveBoards() {
    std::vector<StoreRecord> records;
    for (const Board& board : boards_) {
        records.push_back({"board", board.name, std::to_string(board.sort), std::to_string(board.display)});
        for (const Entry& e : board.entries)
            if (!e.rival)
                records.push_back({"entry", std::to_string(e.user), std::to_string(e.score), std::to_string(e.order),
                                   DetailsText(e.details)});
    }
    const bool saved = Store_WriteRecords(BoardsFile(), records);
    if (!saved) Service_Log("the leaderboards cannot be written to %s\n", BoardsFile().c_str());
    return saved;
}

void ServiceUserStats::AddRivals(Board* board) {
    for (int32_t i = 0; i < g_service->controls.leaderboardRivals; ++i)
        board->entries.push_back(Entry{User_RivalId(i), (i + 1) * 7, 0, {i, -i}, true});
}

ServiceUserStats::Board* ServiceUserStats::BoardOf(SteamLeaderboard_t leaderboard) {
    LoadBoards();
    if (leaderboard == 0 || leaderboard > boards_.size()) return nullptr;
    return &boards_[leaderboard - 1];
}

SteamAPICall_t ServiceUserStats::AnswerFind(const std::string& name, bool create, int32_t sort, int32_t display) {
    LoadBoards();
    LeaderboardFindResult_t result{0, 0};
    if (!name.empty() && g_service->controls.missingLeaderboards.count(name) == 0) {
        auto it = std::find_if(boards_.begin(), boards_.end(), [&](const Board& b) { return b.name == name; });
        if (it == boards_.end() && create) {
            boards_.push_back(Board{name, sort, display, {}});
            AddRivals(&boards_.back());
            SaveBoards();
            it = boards_.end() - 1;
        }
        if (it != boards_.end()) result = LeaderboardFindResult_t{static_cast<SteamLeaderboard_t>(it - boards_.begin() + 1), 1};
    }
    return g_service->results.Answer(result, "find_leaderboard");
}

SteamAPICall_t ServiceUserStats::FindOrCreateLeaderboard(const char* name, int32_t sort, int32_t display) {
    return AnswerFind(Service_Name(name), true, sort, display);
}

SteamAPICall_t ServiceUserStats::FindLeaderboard(const char* name) { return AnswerFind(Service_Name(name), false, 0, 0); }

const char* ServiceUserStats::GetLeaderboardName(SteamLeaderboard_t leaderboard) {
    const Board* board = BoardOf(leaderboard);
    return board != nullptr ? board->name.c_str() : "";
}

SteamAPICall_t ServiceUserStats::UploadLeaderboardScore(SteamLeaderboard_t leaderboard, int32_t method, int32_t score,
                                                        const int32_t* details, int32_t detailCount) {
    Board* board = BoardOf(leaderboard);
    if (board == nullptr || g_service->controls.loggedOff) return kSteamCallInvalid;
    const int32_t count = details != nullptr ? std::clamp(detailCount, 0, kLeaderboardDetailsMax) : 0;
    const auto rankOfUser = [&] {
        const std::vector<const Entry*> ranked = Ranked(*board);
        for (size_t i = 0; i < ranked.size(); ++i)
            if (ranked[i]->user == g_service->user) return static_cast<int32_t>(i + 1);
        return 0;
    };
    const int32_t previousRank = rankOfUser();
    auto mine = std::find_if(board->entries.begin(), board->entries.end(),
                             [](const Entry& e) { return !e.rival && e.user == g_service->user; });
    bool changed = true;
    if (mine != board->entries.end() && method == kLeaderboardUploadKeepBest)
        changed = Ascending(board->sort) ? score < mine->score : score > mine->score;
    if (changed) {
        if (mine == board->entries.end()) mine = board->entries.insert(board->entries.end(), Entry{});
        *mine = Entry{g_service->user, score, nextOrder_++, std::vector<int32_t>(details, details + count), false};
    }
    const bool saved = !changed || SaveBoards();
    const LeaderboardScoreUploaded_t result{static_cast<uint8_t>(saved ? 1 : 0), leaderboard, score,
                                            static_cast<uint8_t>(changed && saved ? 1 : 0), rankOfUser(), previousRank};
    return g_service->results.Answer(result, "upload_score");
}

std::vector<const ServiceUserStats::Entry*> ServiceUserStats::Ranked(const Board& board) const {
    std::vector<const Entry*> ranked;
    for (const Entry& e : board.entries) ranked.push_back(&e);
    const bool ascending = Ascending(board.sort);
    std::stable_sort(ranked.begin(), ranked.end(), [ascending](const Entry* a, const Entry* b) {
        if (a->score != b->score) return ascending ? a->score < b->score : a->score > b->score;
        return a->order < b->order;
    });
    return ranked;
}

SteamAPICall_t ServiceUserStats::DownloadLeaderboardEntries(SteamLeaderboard_t leaderboard, int32_t request,
                                                            int32_t first, int32_t last) {
    const Board* board = BoardOf(leaderboard);
    if (board == nullptr || request < kLeaderboardRequestGlobal || request > kLeaderboardRequestFriends)
        return kSteamCallInvalid;
    const std::vector<const Entry*> ranked = Ranked(*board);
    const auto size = static_cast<int64_t>(ranked.size());
    int64_t from = 0, to = -1;  // 0-based, inclusive
    if (request == kLeaderboardRequestGlobal) {
        from = std::max<int64_t>(first, 1) - 1;
        to = std::min<int64_t>(last, size) - 1;
    } else if (request == kLeaderboardRequestAroundUser) {
        for (int64_t i = 0; i < size; ++i)
            if (ranked[static_cast<size_t>(i)]->user == g_service->user) {
                from = std::max<int64_t>(i + static_cast<int64_t>(first), 0);
                to = std::min<int64_t>(i + static_cast<int64_t>(last), size - 1);
            }
    } else {
        from = 0;
        to = size - 1;
    }
    Download download;
    download.handle = nextDownload_++;
    for (int64_t i = from; i <= to; ++i) {
        const Entry* e = ranked[static_cast<size_t>(i)];
        if (request == kLeaderboardRequestFriends && e->user != g_service->user) continue;
        download.entries.push_back(*e);
        download.ranks.push_back(static_cast<int32_t>(i + 1));
    }
    const LeaderboardScoresDownloaded_t result{leaderboard, download.handle,
                                               static_cast<int32_t>(download.entries.size())};
    downloads_.push_back(std::move(download));
    if (downloads_.size() > kDownloadsKept) downloads_.pop_front();
    return g_service->results.Answer(result, "download_scores");
}

bool ServiceUserStats::GetDownloadedLeaderboardEntry(SteamLeaderboardEntries_t entries, int32_t index,
                                                     LeaderboardEntry_t* entry, int32_t* details, int32_t detailsMax) {
    const auto it = std::find_if(downloads_.begin(), downloads_.end(), [&](const Download& d) { return d.handle == entries; });
    if (it == downloads_.end() || index < 0 || static_cast<size_t>(index) >= it->entries.size() || entry == nullptr)
        return false;
    const Entry& e = it->entries[static_cast<size_t>(index)];
    const auto count = static_cast<int32_t>(e.details.size());
    *entry = LeaderboardEntry_t{e.user, it->ranks[static_cast<size_t>(index)], e.score, count, 0};
    if (details != nullptr)
        for (int32_t i = 0; i < std::min(count, detailsMax); ++i) details[i] = e.details[static_cast<size_t>(i)];
    return true;
}
