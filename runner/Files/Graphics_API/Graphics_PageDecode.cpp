/*
 * Decodes PNG pages on up to four threads and hands the pixels to the main thread page by page.
 * Start fills the page list before any worker exists; workers claim entries through an atomic
 * counter and publish results under the lock; Take waits on the condition variable for its own
 * page. Stop joins every worker before it frees or clears what they use.
 */
#include "Files/Graphics_API/Graphics_PageDecode.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "Files/Graphics_API/Graphics_Png.h"
#include "Platform/MemoryManager.h"

namespace {

constexpr size_t kMostWorkers = 4;

struct AheadPage {
    const uint8_t* data = nullptr;
    size_t size = 0;
    uint32_t* pixels = nullptr;  // under the lock once done
    int32_t width = -1, height = -1;
    bool done = false;
};

struct PageDecoder {
    std::vector<AheadPage> pages;  // fixed while the workers run
    std::atomic<size_t> next{0};
    std::atomic<bool> stopping{false};
    std::mutex lock;
    std::condition_variable finished;  // a page is done
    std::vector<std::thread> workers;

    // Destroying a std::thread that is still joinable ends the program, so the workers are joined
    // here too.
    ~PageDecoder() { Stop(); }

    void Work() {
        for (;;) {
            // Each fetch_add returns a different index, so no entry is decoded twice and claiming
            // needs no lock.
            const size_t i = next.fetch_add(1);
            if (i >= pages.size() || stopping.load()) return;
            AheadPage& page = pages[i];
            int32_t width = -1, height = -1;
            // Decoded outside the lock, so the workers run side by side.
            uint32_t* pixels = Png_DecodeQuietly(page.data, page.size, &width, &height);
            {
                const std::lock_guard<std::mutex> hold(lock);
                page.pixels = pixels;
                page.width = width;
                page.height = height;
                page.done = true;
            }
            finished.notify_all();
        }
    }

    void Stop() {
        stopping = true;
        for (std::thread& worker : workers) worker.join();
        workers.clear();
        for (AheadPage& page : pages) MemoryManager_Free(page.pixels);
        pages.clear();
        // Back to the starting values, so the same decoder can be started again.
        next = 0;
        stopping = false;
    }
};

PageDecoder s_decoder;

// The cores this process may run on (its affinity, not the machine's).
size_t UsableCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
    return static_cast<size_t>(std::max(1, CPU_COUNT(&set)));
}

uint32_t BigEndian32(const uint8_t* at) {
    return static_cast<uint32_t>(at[0]) << 24 | static_cast<uint32_t>(at[1]) << 16 |
           static_cast<uint32_t>(at[2]) << 8 | static_cast<uint32_t>(at[3]);
}

// The pixels a PNG's header declares (no decoding); 0 when there is no header to read.
uint64_t DeclaredPixels(const uint8_t* data, size_t size) {
    constexpr size_t kSizeAt = 16;  // signature, chunk length and "IHDR", then width and height
    if (!Png_IsPng(data, size) || size < kSizeAt + 8) return 0;
    return static_cast<uint64_t>(BigEndian32(data + kSizeAt)) * BigEndian32(data + kSizeAt + 4);
}

}  // namespace

void PageDecode_Start(const std::vector<PageDecodeSource>& pages, uint64_t budget) {
    PageDecode_Finish();
    uint64_t spent = 0;
    for (const PageDecodeSource& source : pages) {
        const uint64_t pixels = DeclaredPixels(source.data, source.size);
        // A page that does not fit is skipped, not the end of the loop. With a budget of
        // 1,000,000, a 400 x 400 page takes 640,000; a 400 x 300 page needs 480,000 and is passed
        // over; a 200 x 200 page needs 160,000 and still fits.
        if (pixels == 0 || pixels * 4 > budget - spent) continue;
        spent += pixels * 4;
        AheadPage page;
        page.data = source.data;
        page.size = source.size;
        s_decoder.pages.push_back(page);
    }
    const size_t workers = std::min({UsableCores(), s_decoder.pages.size(), kMostWorkers});
    for (size_t i = 0; i < workers; ++i) s_decoder.workers.emplace_back([] { s_decoder.Work(); });
}

uint32_t* PageDecode_Take(const uint8_t* data, int32_t* width, int32_t* height) {
    auto found = std::find_if(s_decoder.pages.begin(), s_decoder.pages.end(),
                              [data](const AheadPage& page) { return page.data == data; });
    if (found == s_decoder.pages.end()) return nullptr;
    std::unique_lock<std::mutex> hold(s_decoder.lock);
    // The predicate is tested before sleeping, so a page finished earlier is returned at once.
    s_decoder.finished.wait(hold, [&found] { return found->done; });
    uint32_t* pixels = found->pixels;
    // Ownership passes to the caller: Stop no longer frees this block, and a second Take gets
    // null.
    found->pixels = nullptr;
    *width = found->width;
    *height = found->height;
    return pixels;
}

void PageDecode_Finish() { s_decoder.Stop(); }

size_t PageDecode_Count() { return s_decoder.pages.size(); }
