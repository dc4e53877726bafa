// Zip extraction (zip_unzip) through libzip. Entries are streamed to disk in
// blocks, so a declared size is never used for an allocation, and each file
// is moved into place only once it is whole.

#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Files/Support/Linux/Support_FileM.h"
#include "Platform/Console.h"

namespace {

// Unpacks a zip archive into a folder. Zip_Unzip walks the entries in index order, refuses
// unsuitable names and symlinks, and hands each file to ExtractEntry, which copies it block by
// block into an atomic file. The folder of each file is opened by the hook in s_openFolder, so
// Zip_SetOpenFolderHook has to run first; without a hook each file entry fails. One byte budget,
// taken from s_byteLimit when the extraction starts, is shared by all its entries.
ZipOpenFolderHook s_openFolder = nullptr;
uint64_t s_byteLimit = kZipDefaultByteLimit;

constexpr size_t kZipBlockSize = 65536;

// The entry name as a relative path that stays inside the destination, or ""
// when it is refused (absolute, a drive, or climbing above the destination).
// '\' counts as a separator. A trailing separator is kept (a folder entry).
std::string SafeEntryName(const char* name) {
    std::string text(name);
    // Runs before the checks below, so that a name such as "..\x" is split and tested like "../x".
    for (char& c : text)
        if (c == '\\') c = '/';
    if (text.empty() || text[0] == '/') return "";
    // Refuses "C:x" and also a plain name whose second character is a colon.
    if (text.size() >= 2 && text[1] == ':') return "";
    std::vector<std::string> parts;
    size_t start = 0;
    // start may equal the size: for "a/" the last round begins at 2, takes an empty part and ends
    // the loop.
    while (start <= text.size()) {
        size_t end = text.find('/', start);
        if (end == std::string::npos) end = text.size();
        std::string part = text.substr(start, end - start);
        // Each ".." removes the part before it: "a/../b" becomes "b", while "a/../../b" finds no
        // part left at the second ".." and is refused.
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
    // Unix archives keep the file mode in the upper 16 bits: 0xA1FF0000 gives 0xA1FF, octal
    // 120777, a symlink.
    return system == ZIP_OPSYS_UNIX && S_ISLNK(static_cast<mode_t>(attributes >> 16));
}

// kOverLimit is apart from kFailed because it ends the whole extraction, while after kFailed the
// next entry is tried.
enum class EntryResult { kWritten, kFailed, kOverLimit };

// Streams one entry into the file at path, counting its bytes against the
// extraction's budget. Only a whole entry replaces the file.
EntryResult ExtractEntry(zip_t* archive, zip_uint64_t index, const char* path, uint64_t* budget) {
    if (s_openFolder == nullptr) return EntryResult::kFailed;
    zip_file_t* entry = zip_fopen_index(archive, index, 0);
    if (entry == nullptr) return EntryResult::kFailed;
    std::string leaf;
    // The returned descriptor belongs to this function, which closes it at the end; a negative one
    // means there is no folder to close.
    const int folder = s_openFolder(path, &leaf);
    if (folder < 0) {
        zip_fclose(entry);
        return EntryResult::kFailed;
    }
    zip_stat_t info;
    zip_stat_init(&info);
    const bool sizeKnown = zip_stat_index(archive, index, 0, &info) == 0 && (info.valid & ZIP_STAT_SIZE) != 0;
    AtomicFileAt file;
    // kWritten here means "no failure so far"; it becomes final only when the loop reaches the end
    // of the entry and the commit succeeds.
    EntryResult result = Support_AtomicBeginAt(&file, folder, leaf.c_str()) ? EntryResult::kWritten : EntryResult::kFailed;
    std::vector<char> block(kZipBlockSize);
    zip_uint64_t total = 0;
    while (result == EntryResult::kWritten) {
        const zip_int64_t got = zip_fread(entry, block.data(), block.size());
        if (got < 0) {
            result = EntryResult::kFailed;
            break;
        }
        if (got == 0) break;
        const auto bytes = static_cast<uint64_t>(got);
        // Tested before the write, so the block that would pass the limit never reaches the file.
        // With 100000 bytes left, a block of 65536 leaves 34464 and a second full block stops the
        // extraction.
        if (bytes > *budget) {
            result = EntryResult::kOverLimit;
            break;
        }
        *budget -= bytes;
        if (!Support_AtomicWrite(&file, block.data(), static_cast<size_t>(got))) result = EntryResult::kFailed;
        total += bytes;
    }
    if (result == EntryResult::kWritten && sizeKnown && total < info.size) printf("read underflow detected\n");
    zip_fclose(entry);
    // A failed commit changes the result, so that the next line also discards the file.
    if (result == EntryResult::kWritten && !Support_AtomicCommit(&file)) result = EntryResult::kFailed;
    if (result != EntryResult::kWritten) Support_AtomicAbort(&file);
    close(folder);
    return result;
}

}  // namespace

void Zip_SetOpenFolderHook(ZipOpenFolderHook hook) { s_openFolder = hook; }

void Zip_SetByteLimit(uint64_t bytes) { s_byteLimit = bytes; }

uint64_t Zip_GetByteLimit() { return s_byteLimit; }

ZipExtraction Zip_Unzip(const char* archivePath, const char* destinationFolder, char* names, int32_t elementSize,
                        int32_t namesCount) {
    ZipExtraction done;
    int error = 0;
    zip_t* archive = archivePath != nullptr ? zip_open(archivePath, ZIP_RDONLY, &error) : nullptr;
    if (archive == nullptr) {
        TraceConsole->Output("Unable to open %s for decompression\n", archivePath != nullptr ? archivePath : "");
        done.failed = true;
        return done;
    }
    const zip_int64_t count = zip_get_num_entries(archive, ZIP_FL_UNCHANGED);
    // An error count of -1 becomes 0 entries, and a huge count is cut to what the 32-bit field
    // holds.
    done.entries = count > 0 ? static_cast<int32_t>(std::min<zip_int64_t>(count, INT32_MAX)) : 0;
    const char* destination = destinationFolder != nullptr ? destinationFolder : "";
    uint64_t budget = s_byteLimit;
    for (zip_int64_t i = 0; i < done.entries; ++i) {
        const auto index = static_cast<zip_uint64_t>(i);
        const char* stored = zip_get_name(archive, index, ZIP_FL_UNCHANGED);
        const std::string name = stored != nullptr ? SafeEntryName(stored) : "";
        // A refused entry marks the extraction as failed, but the entries after it are still
        // unpacked.
        if (name.empty() || IsSymlinkEntry(archive, index)) {
            TraceConsole->Output("UNZIP: refusing entry %s\n", stored != nullptr ? stored : "");
            done.failed = true;
            continue;
        }
        if (name.back() == '/') continue;  // folders are made with the files in them
        const std::string path = std::string(destination) + "/" + name;
        // names is a block of fixed slots indexed by entry number: with an elementSize of 260,
        // entry 2 starts at byte 520. Slots of refused and folder entries are not written, and a
        // path too long for its slot is cut.
        if (names != nullptr && elementSize > 0 && i < namesCount)
            snprintf(names + static_cast<size_t>(i) * static_cast<size_t>(elementSize),
                     static_cast<size_t>(elementSize), "%s", path.c_str());
        const EntryResult result = ExtractEntry(archive, index, path.c_str(), &budget);
        if (result == EntryResult::kWritten) {
            ++done.written;
            continue;
        }
        done.failed = true;
        if (result == EntryResult::kOverLimit) {
            TraceConsole->Output("UNZIP: stopped at the limit of %llu extracted bytes\n",
                                 static_cast<unsigned long long>(s_byteLimit));
            break;
        }
        TraceConsole->Output("UNZIP: Failed to write compressed file entry :o\n");
    }
    zip_discard(archive);
    return done;
}
