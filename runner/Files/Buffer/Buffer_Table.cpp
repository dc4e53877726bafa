/*
 * Keeps the array that turns integer ids into buffer objects and deletes the objects it holds.
 * Creation first claims an empty slot, which may move the array, and then puts a new object there;
 * lookup and deletion test the id against the capacity. A slot counts as taken only while its
 * pointer is non-null, so a claimed slot must be filled before the next claim.
 */
#include "Files/Buffer/Buffer_Table.h"

#include "Files/Buffer/Buffer_Fast.h"
#include "Files/Buffer/Buffer_Standard.h"
#include "Files/Code/Code_Error.h"
#include "Platform/MemoryManager.h"

namespace {

IBuffer** s_buffers = nullptr;
int32_t s_capacity = 0;

constexpr int32_t kFirstCapacity = 32;

}  // namespace

int32_t Buffer_AllocSlot() {
    for (int32_t id = 0; id < s_capacity; ++id)
        if (s_buffers[id] == nullptr) return id;
    // The old capacity is the index of the first new slot: a full table of 32 grows to 64 and
    // returns 32.
    int32_t first = s_capacity;
    int32_t capacity = s_capacity == 0 ? kFirstCapacity : s_capacity * 2;
    // New slots read as null: grown memory-manager blocks are zero-filled.
    s_buffers = static_cast<IBuffer**>(MEM_REALLOC(s_buffers, sizeof(IBuffer*) * static_cast<size_t>(capacity)));
    s_capacity = capacity;
    return first;
}

void Buffer_Store(int32_t id, IBuffer* buffer) {
    if (id >= 0 && id < s_capacity) s_buffers[id] = buffer;
}

IBuffer* Buffer_Get(int32_t id) {
    if (id < 0 || id >= s_capacity) return nullptr;
    return s_buffers[id];
}

int32_t Buffer_Create(int32_t size, int32_t type, int32_t alignment) {
    int32_t id = Buffer_AllocSlot();
    switch (type) {
        case eBuffer_Fast:
            s_buffers[id] = new Buffer_Fast(size, alignment);
            break;
        case eBuffer_Fixed:
        case eBuffer_Grow:
        case eBuffer_Wrap:
        case eBuffer_VBuffer:
            s_buffers[id] = new Buffer_Standard(size, type, alignment);
            break;
        default:
            VM_RuntimeError("%s",
                            "Unknown buffer type, should be one of buffer_fixed, buffer_grow, buffer_wrap, "
                            "buffer_fast, buffer_vbuffer");
            break;
    }
    return id;
}

int32_t Buffer_CreateOnMemory(void* memory, int32_t size, bool ownsMemory) {
    int32_t id = Buffer_AllocSlot();
    s_buffers[id] = new Buffer_Standard(memory, size, eBuffer_Fixed, 1, ownsMemory);
    return id;
}

void Buffer_Delete(int32_t id) {
    if (id < 0 || id >= s_capacity) return;
    // Deleting null has no effect, so an empty slot needs no test.
    delete s_buffers[id];
    s_buffers[id] = nullptr;
}

int32_t Buffer_TableCapacity() { return s_capacity; }

void Buffer_FreeAll() {
    for (int32_t id = 0; id < s_capacity; ++id) delete s_buffers[id];
    MemoryManager_Free(s_buffers);
    // Null and 0 together let the next creation build a new table.
    s_buffers = nullptr;
    s_capacity = 0;
}
