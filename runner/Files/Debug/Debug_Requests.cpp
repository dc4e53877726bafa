// The debugger link's data requests: instances, objects, arrays, data
// structures, buffers, one data-structure entry and images.
//
// Every count the tool sends is bounded by the bytes left in the request for
// entries of its size, and an entry cut short is not answered: the reply's
// count is the number of entries written. References (arrays, objects) are
// followed only when the link handed them out and what they name is alive.
//
// Sections: instances and objects; arrays; data structures;
// buffers; set entry; images.

#include "Files/Debug/Debug_Requests.h"

#include <cstring>
#include <vector>

#include "Files/Buffer/Buffer_Table.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Code/VM_Debug.h"
#include "Files/Code/VM_DebugIO.h"
#include "Files/Code/VM_DebugReferences.h"
#include "Files/Debug/VM_DebugState.h"
#include "Files/Debug/VM_DebugStructures.h"
#include "Files/Graphics/Graphics_Surface.h"
#include "Files/Graphics/Graphics_Texture.h"
#include "Files/Graphics_API/GR_Capture.h"
#include "Files/Graphics_API/Graphics_Flush.h"
#include "Files/Instance/Instance_Class.h"
#include "Files/Instance/VxObjectBase.h"
#include "Platform/MemoryManager.h"

namespace {

constexpr uint32_t kMissing = 0xFFFFFFFFu;
constexpr int32_t kArrayRowsSent = 10;
constexpr uint64_t kBufferWindow = 1024;

// The entries of `size` bytes the request can still hold, at most `asked`.
uint32_t BoundedCount(const DebugRequest& request, uint32_t asked, size_t size) {
    const size_t fit = request.Remaining() / size;
    return fit < asked ? static_cast<uint32_t>(fit) : asked;
}

// A count the tool sent as s32: negative counts ask for nothing.
uint32_t SignedCount(int32_t asked) { return asked > 0 ? static_cast<uint32_t>(asked) : 0; }

// The counted list of a reply: up to `asked` entries of `size` request bytes,
// each answered by `answer`, which reads its entry and, when the entry was
// whole, writes its reply and returns true (a cut entry writes nothing and
// ends the list).
template <typename Answer>
void AnswerEntries(const DebugRequest& request, IBuffer* reply, uint32_t asked, size_t size, Answer answer) {
    const uint32_t n = BoundedCount(request, asked, size);
    const int32_t at = Debug_BeginCount(reply);
    uint32_t written = 0;
    while (written < n && answer()) ++written;
    Debug_EndCount(reply, at, written);
}

}  // namespace

// --- instances and objects ---

void Debug_ReadInstances(DebugRequest& request, IBuffer* reply) {
    AnswerEntries(request, reply, request.ReadU32(), 4, [&] {
        const uint32_t id = request.ReadU32();
        if (request.Cut()) return false;
        Debug_WriteU32(reply, id);
        CInstance* instance = Instance_FindById(static_cast<int32_t>(id));
        Debug_WriteU32(reply, instance != nullptr ? 1 : 0);
        if (instance != nullptr) VM_DebugWriteInstance(reply, instance);
        return true;
    });
}

void Debug_ReadObjects(DebugRequest& request, IBuffer* reply) {
    AnswerEntries(request, reply, request.ReadU32(), 8, [&] {
        const uint64_t reference = request.ReadU64();
        if (request.Cut()) return false;
        Debug_WriteU64(reply, reference);
        VxObjectBase* object = DebugReferences_FindObject(reference);
        Debug_WriteU32(reply, object != nullptr ? 1 : 0);
        if (object != nullptr) VM_DebugWriteObject(reply, object, true);
        return true;
    });
}

// --- arrays ---

void Debug_ReadArrays(DebugRequest& request, IBuffer* reply) {
    AnswerEntries(request, reply, request.ReadU32(), 12, [&] {
        const uint64_t reference = request.ReadU64();
        int32_t first = request.ReadS32();
        if (request.Cut()) return false;
        const ScriptArray* array = DebugReferences_FindArray(reference);
        const int32_t rows = array != nullptr && array->rows != nullptr ? array->rowCount : 0;
        int32_t sent = 0;
        if (first < 0) {
            first = 0;
            sent = rows <= kArrayRowsSent ? rows : 0;
        } else if (first < rows) {
            sent = rows - first < kArrayRowsSent ? rows - first : kArrayRowsSent;
        }
        Debug_WriteU64(reply, reference);
        Debug_WriteU32(reply, static_cast<uint32_t>(rows));
        Debug_WriteU32(reply, static_cast<uint32_t>(first));
        Debug_WriteU32(reply, static_cast<uint32_t>(sent));
        for (int32_t r = first; r < first + sent; ++r) {
            const ScriptArrayRow& row = array->rows[r];
            const int32_t length = row.items != nullptr && row.length > 0 ? row.length : 0;
            Debug_WriteU32(reply, static_cast<uint32_t>(length));
            for (int32_t c = 0; c < length; ++c) VM_DebugWriteValue(&row.items[c], reply);
        }
        return true;
    });
}

// --- data structures ---

void Debug_ReadDataStructures(DebugRequest& request, IBuffer* reply) {
    AnswerEntries(request, reply, request.ReadU32(), 12, [&] {
        const uint32_t kind = request.ReadU32();
        const int32_t id = request.ReadS32();
        const int32_t start = request.ReadS32();
        if (request.Cut()) return false;
        Debug_WriteU32(reply, kind);
        Debug_WriteU32(reply, static_cast<uint32_t>(id));
        Debug_WriteU32(reply, static_cast<uint32_t>(start < 0 ? 0 : start));
        switch (kind) {
            case 0: VM_DebugWriteList(reply, id, start); break;
            case 1: VM_DebugWriteMap(reply, id, start); break;
            case 2: VM_DebugWriteStack(reply, id, start); break;
            case 3: VM_DebugWriteQueue(reply, id, start); break;
            case 4: VM_DebugWritePriority(reply, id, start); break;
            case 5: VM_DebugWriteGrid(reply, id, start); break;
            default: Debug_WriteU32(reply, kMissing); break;  // an unknown kind reads as a missing structure
        }
        return true;
    });
}

// --- buffers ---

void Debug_ReadBuffers(DebugRequest& request, IBuffer* reply, const IBuffer* requestBuffer) {
    AnswerEntries(request, reply, SignedCount(request.ReadS32()), 8, [&] {
        const int32_t id = request.ReadS32();
        const uint32_t kilobyte = request.ReadU32();
        if (request.Cut()) return false;
        Debug_WriteU32(reply, static_cast<uint32_t>(id));
        const IBuffer* buffer = Buffer_Get(id);
        if (buffer == nullptr || buffer == requestBuffer) {
            Debug_WriteU32(reply, kMissing);
            return true;
        }
        const uint64_t size =
            buffer->m_pData != nullptr && buffer->m_Size > 0 ? static_cast<uint64_t>(buffer->m_Size) : 0;
        // The kilobyte that holds the last byte is the furthest one sent.
        const uint64_t last = size > 0 ? (size - 1) / kBufferWindow * kBufferWindow : 0;
        uint64_t offset = static_cast<uint64_t>(kilobyte) * kBufferWindow;
        if (offset > last) offset = last;
        const uint64_t length = size - offset < kBufferWindow ? size - offset : kBufferWindow;
        Debug_WriteU32(reply, static_cast<uint32_t>(size));
        Debug_WriteU32(reply, static_cast<uint32_t>(buffer->m_Type));
        Debug_WriteU32(reply, static_cast<uint32_t>(buffer->m_Alignment));
        Debug_WriteU32(reply, static_cast<uint32_t>(buffer->m_Position));
        Debug_WriteU32(reply, static_cast<uint32_t>(offset));
        Debug_WriteU32(reply, static_cast<uint32_t>(length));
        if (length > 0) reply->WriteBlock(buffer->m_pData + offset, 1, static_cast<int32_t>(length));
        return true;
    });
}

// --- set entry ---

void Debug_ReadSetEntry(DebugRequest& request, IBuffer* reply) {
    const uint32_t kind = request.ReadU32();
    const int32_t id = request.ReadS32();
    const int32_t index = request.ReadS32();
    const int32_t second = request.ReadS32();
    const uint32_t valueKind = request.ReadU32();
    ScriptValue value = ScriptValue_Real(0.0);
    if (valueKind == 1) {
        char* text = request.ReadString();
        if (text != nullptr) ScriptValue_SetString(&value, text);
        MemoryManager_Free(text);
    } else {
        value = ScriptValue_Real(request.ReadF64());
    }
    bool done = false;
    if (!request.Cut()) {
        switch (kind) {
            case 0: done = VM_DebugSetListEntry(id, index, &value); break;
            case 1: done = VM_DebugSetMapEntry(id, index, &value); break;
            case 2: done = VM_DebugSetStackEntry(id, index, &value); break;
            case 3: done = VM_DebugSetQueueEntry(id, index, &value); break;
            case 4: done = VM_DebugSetPriorityEntry(id, index, &value); break;
            case 5: done = VM_DebugSetGridCell(id, index, second, &value); break;
            default: break;
        }
    }
    ScriptValue_SetUndefined(&value);
    Debug_WriteU32(reply, done ? 1 : 0);
}

// --- images ---

namespace {

struct Image {
    int32_t texture = -1;
    int32_t surface = -1;
    int32_t width = 0, height = 0;
    std::vector<uint32_t> pixels;
};

// The pixels of a surface (kind 0) or a texture slot; false when it is
// missing, cannot be read, or its byte count does not fit in a u32 (nor in a
// reply buffer, which holds at most kBufferMaxSize bytes).
bool ReadImage(uint32_t id, uint32_t kind, Image* image) {
    const int32_t index = static_cast<int32_t>(id);
    GRTexture* texture = nullptr;
    if (kind == 0) {
        const SurfaceEntry* entry = Surface_Find(index);
        if (entry == nullptr) return false;
        image->surface = index;
        image->texture = entry->texture;
        image->width = Surface_GetWidth(index);
        image->height = Surface_GetHeight(index);
    } else {
        const TextureSlot* slot = GR_Texture_GetSlot(index);
        if (slot == nullptr) return false;
        image->texture = index;
        image->width = slot->width;
        image->height = slot->height;
        texture = slot->texture;
    }
    if (image->width <= 0 || image->height <= 0) return false;
    const uint64_t bytes = static_cast<uint64_t>(image->width) * static_cast<uint64_t>(image->height) * 4;
    if (bytes > UINT32_MAX || bytes > static_cast<uint64_t>(kBufferMaxSize)) return false;
    const bool read = kind == 0 ? Surface_CopyPixels(index, 0, 0, image->width, image->height, &image->pixels)
                                : texture != nullptr &&
                                      GR_Surface_ReadPixels(texture, 0, 0, image->width, image->height, &image->pixels);
    return read && image->pixels.size() * 4 == bytes;
}

}  // namespace

void Debug_ReadImages(DebugRequest& request, IBuffer* reply) {
    GraphicsFlush();  // queued drawing must reach the surfaces first
    AnswerEntries(request, reply, SignedCount(request.ReadS32()), 8, [&] {
        const uint32_t id = request.ReadU32();
        const uint32_t kind = request.ReadU32();
        if (request.Cut()) return false;
        Image image;
        if (!ReadImage(id, kind, &image)) {
            Debug_WriteS32(reply, -1);
            return true;
        }
        const uint32_t bytes = static_cast<uint32_t>(image.pixels.size() * 4);
        Debug_WriteS32(reply, image.texture);
        Debug_WriteS32(reply, image.surface);
        Debug_WriteU32(reply, static_cast<uint32_t>(image.width));
        Debug_WriteU32(reply, static_cast<uint32_t>(image.height));
        Debug_WriteU32(reply, bytes);
        reply->WriteBlock(image.pixels.data(), 4, static_cast<int32_t>(image.pixels.size()));
        return true;
    });
}
