#include "SteamService_Store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// A name beside the target that no other writer picks: the process and a counter.
std::string TemporaryBeside(const std::string& path) {
    static unsigned s_counter = 0;
    return path + ".tmp" + std::to_string(getpid()) + "_" + std::to_string(++s_counter);
}

bool WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

void AppendEscaped(std::string* out, const std::string& field) {
    for (const char c : field) {
        switch (c) {
            case '\t': *out += "\\t"; break;
            case '\n': *out += "\\n"; break;
            case '\r': *out += "\\r"; break;
            case '\\': *out += "\\\\"; break;
            default: *out += c;
        }
    }
}

}  // namespace

std::string Store_JoinFields(const StoreRecord& fields) {
    std::string line;
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) line += '\t';
        AppendEscaped(&line, fields[i]);
    }
    return line;
}

StoreRecord Store_SplitFields(const std::string& line) {
    StoreRecord fields(1);
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '\t') {
            fields.emplace_back();
        } else if (c == '\\' && i + 1 < line.size()) {
            const char next = line[++i];
            fields.back() += next == 't' ? '\t' : next == 'n' ? '\n' : next == 'r' ? '\r' : next;
        } else {
            fields.back() += c;
        }
    }
    return fields;
}

std::vector<StoreRecord> Store_ReadRecords(const std::string& path) {
    std::vector<StoreRecord> records;
    std::string text;
    if (!Store_ReadFile(path, &text, kStoreRecordFileLimit)) return records;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        if (end > start) records.push_back(Store_SplitFields(text.substr(start, end - start)));
        start = end + 1;
    }
    return records;
}

bool Store_WriteRecords(const std::string& path, const std::vector<StoreRecord>& records) {
    std::string text;
    for (const StoreRecord& record : records) text += Store_JoinFields(record) + "\n";
    return Store_WriteFile(path, text.data(), text.size());
}

bool Store_WriteFile(const std::string& path, const void* data, size_t size) {
    const size_t slash = path.rfind('/');
    if (slash != std::string::npos && slash > 0 && !Store_MakeFolders(path.substr(0, slash))) return false;
    const std::string temporary = TemporaryBeside(path);
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) return false;
    const bool written = WriteAll(fd, static_cast<const char*>(data), size) && fsync(fd) == 0;
    const bool closed = close(fd) == 0;
    if (!written || !closed || rename(temporary.c_str(), path.c_str()) != 0) {
        unlink(temporary.c_str());
        return false;
    }
    return true;
}

bool Store_ReadFile(const std::string& path, std::string* out, size_t limit) {
    out->clear();
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat info{};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || static_cast<uint64_t>(info.st_size) > limit) {
        close(fd);
        return false;
    }
    out->resize(static_cast<size_t>(info.st_size));
    size_t done = 0;
    while (done < out->size()) {
        const ssize_t n = read(fd, out->data() + done, out->size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    close(fd);
    out->resize(done);
    return true;
}

int64_t Store_FileSize(const std::string& path) {
    struct stat info{};
    if (lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return -1;
    return static_cast<int64_t>(info.st_size);
}

bool Store_IsFolder(const std::string& path) {
    struct stat info{};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool Store_IsFile(const std::string& path) {
    struct stat info{};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool Store_MakeFolders(const std::string& path) {
    std::error_code error;
    fs::create_directories(path, error);
    return Store_IsFolder(path);
}

bool Store_CopyFile(const std::string& from, const std::string& to) {
    if (!Store_IsFile(from)) return false;
    std::string bytes;
    return Store_ReadFile(from, &bytes, SIZE_MAX) && Store_WriteFile(to, bytes.data(), bytes.size());
}

bool Store_CopyTree(const std::string& from, const std::string& to) {
    if (!Store_IsFolder(from)) return false;
    const std::string temporary = TemporaryBeside(to);
    std::error_code error;
    bool copied = Store_MakeFolders(temporary);
    fs::recursive_directory_iterator walk(from, fs::directory_options::none, error);
    for (const fs::recursive_directory_iterator end; copied && !error && walk != end; walk.increment(error)) {
        const fs::path relative = walk->path().lexically_relative(from);
        const fs::file_status status = walk->symlink_status(error);
        if (error) break;
        const std::string target = temporary + "/" + relative.string();
        if (fs::is_directory(status)) copied = Store_MakeFolders(target);
        else if (fs::is_regular_file(status)) copied = Store_CopyFile(walk->path().string(), target);
    }
    if (!copied || error) {
        fs::remove_all(temporary, error);
        return false;
    }
    const std::string old = TemporaryBeside(to);
    const bool hadOld = rename(to.c_str(), old.c_str()) == 0;
    if (rename(temporary.c_str(), to.c_str()) != 0) {
        if (hadOld) rename(old.c_str(), to.c_str());
        fs::remove_all(temporary, error);
        return false;
    }
    if (hadOld) fs::remove_all(old, error);
    return true;
}

bool Store_RemoveTree(const std::string& path) {
    std::error_code error;
    fs::remove_all(path, error);
    return !error;
}

uint64_t Store_TreeSize(const std::string& path) {
    const int64_t single = Store_FileSize(path);
    if (single >= 0) return static_cast<uint64_t>(single);
    uint64_t total = 0;
    std::error_code error;
    fs::recursive_directory_iterator walk(path, fs::directory_options::none, error);
    for (const fs::recursive_directory_iterator end; !error && walk != end; walk.increment(error)) {
        const fs::file_status status = walk->symlink_status(error);
        if (!error && fs::is_regular_file(status)) total += walk->file_size(error);
    }
    return total;
}

bool Store_ParseU64(const std::string& text, uint64_t* value) {
    if (text.empty() || text[0] < '0' || text[0] > '9') return false;
    char* end = nullptr;
    errno = 0;
    const unsigned long long parsed = strtoull(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0') return false;
    *value = parsed;
    return true;
}

bool Store_ParseI32(const std::string& text, int32_t* value) {
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    const long parsed = strtol(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || parsed < INT32_MIN || parsed > INT32_MAX) return false;
    *value = static_cast<int32_t>(parsed);
    return true;
}
