// Zip extraction (zip_unzip) through libzip. Entries are streamed to disk in
// blocks, so a declared size is never used for an allocation.

#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Files/Support/Linux/Support_FileM.h"
#include "Platform/Console.h"

namespace {

ZipOpenForWriteHook s_openForWrite = nullptr;

constexpr size_t kZipBlockSize = 65536;
constexpr size_t kZipPathLimit = 1023;

// The entry name as a relative path that stays inside the destination, or ""
// when it is refused (absolute, a drive, or climbing above the destination).
// '\' counts as a separator. A trailing separator is kept (a folder entry).
std::string SafeEntryName(const char* name) {
    std::string text(name);
    for (char& c : text)
        if (c == '\\') c = '/';
    if (text.empty() || text[0] == '/') return "";
    if (text.size() >= 2 && text[1] == ':') return "";
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('/', start);
        if (end == std::string::npos) end = text.size();
        std::string part = text.substr(start, end - start);
        if (part == "..") {
            if (parts.empty()) return "";
            parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    if (parts.empty()) return "";
    std::string joined;
    for (const std::string& part : parts) {
        if (!joined.empty()) joined += '/';
        joined += part;
    }
    if (text.back() == '/') joined += '/';
    return joined;
}

bool IsSymlinkEntry(zip_t* archive, zip_uint64_t index) {
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) != 0) return false;
    return system == ZIP_OPSYS_UNIX && S_ISLNK(static_cast<mode_t>(attributes >> 16));
}

bool WriteAll(int fd, const char* data, size_t size) {
    size_t done = 0;
    while (done < size) {
        const ssize_t wrote = write(fd, data + done, size - done);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) return false;
        done += static_cast<size_t>(wrote);
    }
    return true;
}

// Streams one entry into the file at path. False when anything failed.
bool ExtractEntry(zip_t* archive, zip_uint64_t index, const char* path) {
    if (s_openForWrite == nullptr) return false;
    zip_file_t* entry = zip_fopen_index(archive, index, 0);
    if (entry == nullptr) return false;
    const int fd = s_openForWrite(path);
    if (fd < 0) {
        zip_fclose(entry);
        return false;
    }
    zip_stat_t info;
    zip_stat_init(&info);
    const bool sizeKnown = zip_stat_index(archive, index, 0, &info) == 0 && (info.valid & ZIP_STAT_SIZE) != 0;
    std::vector<char> block(kZipBlockSize);
    zip_uint64_t total = 0;
    bool ok = true;
    for (;;) {
        const zip_int64_t got = zip_fread(entry, block.data(), block.size());
        if (got < 0) {
            ok = false;
            break;
        }
        if (got == 0) break;
        if (!WriteAll(fd, block.data(), static_cast<size_t>(got))) {
            ok = false;
            break;
        }
        total += static_cast<zip_uint64_t>(got);
    }
    if (ok && sizeKnown && total < info.size) printf("read underflow detected\n");
    zip_fclose(entry);
    ok = (close(fd) == 0) && ok;
    return ok;
}

}  // namespace

void Zip_SetOpenForWriteHook(ZipOpenForWriteHook hook) { s_openForWrite = hook; }

int32_t Zip_Unzip(const char* archivePath, const char* destinationFolder, char* names, int32_t elementSize,
                  int32_t namesCount) {
    int error = 0;
    zip_t* archive = archivePath != nullptr ? zip_open(archivePath, ZIP_RDONLY, &error) : nullptr;
    if (archive == nullptr) {
        TraceConsole->Output("Unable to open %s for decompression", archivePath != nullptr ? archivePath : "");
        return 0;
    }
    const zip_int64_t count = zip_get_num_entries(archive, ZIP_FL_UNCHANGED);
    const char* destination = destinationFolder != nullptr ? destinationFolder : "";
    for (zip_int64_t i = 0; i < count; ++i) {
        const auto index = static_cast<zip_uint64_t>(i);
        const char* stored = zip_get_name(archive, index, ZIP_FL_UNCHANGED);
        if (stored == nullptr) continue;
        const std::string name = SafeEntryName(stored);
        if (name.empty() || IsSymlinkEntry(archive, index)) {
            TraceConsole->Output("UNZIP: refusing entry %s\n", stored);
            continue;
        }
        if (name.back() == '/') continue;  // folders are made with the files in them
        std::string path = std::string(destination) + "/" + name;
        if (path.size() > kZipPathLimit) {
            TraceConsole->Output("UNZIP: refusing entry %s\n", stored);
            continue;
        }
        if (names != nullptr && elementSize > 0 && i < namesCount)
            snprintf(names + static_cast<size_t>(i) * static_cast<size_t>(elementSize),
                     static_cast<size_t>(elementSize), "%s", path.c_str());
        if (!ExtractEntry(archive, index, path.c_str()))
            TraceConsole->Output("UNZIP: Failed to write compressed file entry :o");
    }
    zip_discard(archive);
    return count > 0 ? static_cast<int32_t>(count) : 0;
}
