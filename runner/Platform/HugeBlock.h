#pragma once
// Blocks for large tables read all over many times (a big map's index and
// records, the instance pool's later slabs).
//
// A read in a table of many megabytes misses the processor's address cache
// as well as its data caches, and every 4 KB of a fresh table costs a
// page fault. A huge block's data starts on a 2 MiB boundary and the kernel
// is asked to back it with 2 MiB pages, so the table needs one address-cache
// entry and one fault for each 2 MiB. The block itself comes from the memory
// manager, 2 MiB longer than the data to leave room for the alignment; the
// room is never touched, so it costs address space only.

#include <cstddef>

constexpr size_t kHugeBlockPage = size_t{2} << 20;

struct HugeBlock {
    void* block = nullptr;  // what the memory manager handed out (null when none)
    void* data = nullptr;   // bytes of data from here, on a 2 MiB boundary
};

// A block of at least `bytes` data bytes (cleared when asked) in place of
// *out, which must hold none. Running out of memory ends the process, as
// every allocation does.
void HugeBlock_Alloc(HugeBlock* out, size_t bytes, bool clear, const char* tag, int line);
void HugeBlock_Free(HugeBlock* block);
