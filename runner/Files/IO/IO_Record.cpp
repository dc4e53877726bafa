// Input recording and playback: the record layout, its little-endian
// encoding and the file the command line names.

#include "Files/IO/IO_Record.h"

#include <array>
#include <cstdio>
#include <cstring>

#include "Platform/Console.h"
#include "Platform/Switches.h"

namespace {

std::FILE* s_file = nullptr;

// One field of a record: elements of 1, 2 or 4 bytes, stored little-endian.
struct RecordField {
    void* data;
    size_t elementSize;
    size_t count;
};

constexpr size_t kRecordFieldCount = 18;

// The fields in file order (key and mouse arrays: down, released, pressed).
std::array<RecordField, kRecordFieldCount> Fields(InputFrameState& f) {
    return {{
        {&f.lastChar, 2, 1},
        {f.keyboardString, 2, kIOKeyboardStringUnits},
        {&f.lastKey, 4, 1},
        {&f.currentKey, 4, 1},
        {f.keyDown, 1, kIOKeyCount},
        {f.keyReleased, 1, kIOKeyCount},
        {f.keyPressed, 1, kIOKeyCount},
        {f.mouseLastButton, 4, kIOMouseDevices},
        {f.mouseButton, 4, kIOMouseDevices},
        {f.mouseDown, 1, kIOMouseDevices * kIOMouseButtons},
        {f.mouseReleased, 1, kIOMouseDevices * kIOMouseButtons},
        {f.mousePressed, 1, kIOMouseDevices * kIOMouseButtons},
        {f.wheelUp, 1, kIOMouseDevices},
        {f.wheelDown, 1, kIOMouseDevices},
        {&f.cursorX, 4, 1},
        {&f.cursorY, 4, 1},
        {&f.windowMouseX, 4, 1},
        {&f.windowMouseY, 4, 1},
    }};
}

uint32_t LoadElement(const void* element, size_t size) {
    switch (size) {
        case 1: return *static_cast<const uint8_t*>(element);
        case 2: return *static_cast<const uint16_t*>(element);
        default: return *static_cast<const uint32_t*>(element);
    }
}

void StoreElement(void* element, size_t size, uint32_t value) {
    switch (size) {
        case 1: *static_cast<uint8_t*>(element) = static_cast<uint8_t>(value); break;
        case 2: *static_cast<uint16_t*>(element) = static_cast<uint16_t>(value); break;
        default: *static_cast<uint32_t*>(element) = value; break;
    }
}

void* Element(const RecordField& field, size_t i) { return static_cast<uint8_t*>(field.data) + i * field.elementSize; }

}  // namespace

void IO_Record_Encode(const InputFrameState& frame, uint8_t out[kIORecordBytes]) {
    // The string is written up to its terminator and zeros after it, never
    // what an earlier, longer text left in the buffer.
    InputFrameState f = frame;
    bool ended = false;
    for (uint16_t& unit : f.keyboardString) {
        if (ended) unit = 0;
        ended = ended || unit == 0;
    }
    size_t at = 0;
    for (const RecordField& field : Fields(f)) {
        for (size_t i = 0; i < field.count; ++i) {
            const uint32_t value = LoadElement(Element(field, i), field.elementSize);
            for (size_t b = 0; b < field.elementSize; ++b) out[at++] = static_cast<uint8_t>(value >> (8 * b));
        }
    }
}

void IO_Record_Decode(const uint8_t* data, size_t size, InputFrameState* frame) {
    InputFrameState& f = *frame;
    size_t at = 0;
    for (const RecordField& field : Fields(f)) {
        const size_t count = field.count;
        if (at + count * field.elementSize > size) break;  // a record cut short: the fields it holds whole
        for (size_t i = 0; i < count; ++i) {
            uint32_t value = 0;
            for (size_t b = 0; b < field.elementSize; ++b) value |= static_cast<uint32_t>(data[at++]) << (8 * b);
            StoreElement(Element(field, i), field.elementSize, value);
        }
    }
    // A string without a terminator ends after 1024 units.
    f.keyboardString[kIOKeyboardStringMax] = 0;
}

void IO_RecordingOpen() {
    if (g_PlaybackInput) g_RecordInput = false;  // a run never does both
    if (!g_PlaybackInput && !g_RecordInput) return;
    if (g_pRecordFile == nullptr || g_pRecordFile[0] == '\0') return;
    IO_RecordingClose();
    s_file = std::fopen(g_pRecordFile, g_PlaybackInput ? "rb" : "w+b");
    if (s_file == nullptr) {
        OutputConsole->Output("Input %s file \"%s\" could not be opened\n", g_PlaybackInput ? "playback" : "recording",
                              g_pRecordFile);
        return;
    }
    std::setvbuf(s_file, nullptr, _IONBF, 0);
}

void IO_RecordingClose() {
    if (s_file != nullptr) std::fclose(s_file);
    s_file = nullptr;
}

bool IO_PlaybackActive() { return g_PlaybackInput; }

void IO_PlaybackFrame() {
    if (s_file == nullptr) return;
    uint8_t record[kIORecordBytes];
    const size_t got = std::fread(record, 1, sizeof record, s_file);
    if (got == 0) return;  // the end: the held state stays
    IO_Record_Decode(record, got, &g_InputFrame);
    g_InputFrame.deviceMouseX[0] = g_InputFrame.windowMouseX;
    g_InputFrame.deviceMouseY[0] = g_InputFrame.windowMouseY;
    int32_t length = 0;
    while (g_InputFrame.keyboardString[length] != 0) ++length;
    g_KeyboardStringLength = length;  // the count matches the units before the terminator
}

void IO_RecordFrame() {
    if (s_file == nullptr || !g_RecordInput) return;
    uint8_t record[kIORecordBytes];
    IO_Record_Encode(g_InputFrame, record);
    std::fwrite(record, 1, sizeof record, s_file);  // write errors are not reported
    std::fflush(s_file);
}

void IO_Record_Install() {
    g_IOServices.recordingOpen = IO_RecordingOpen;
    g_IOServices.recordingClose = IO_RecordingClose;
    g_IOServices.playbackActive = IO_PlaybackActive;
    g_IOServices.playbackFrame = IO_PlaybackFrame;
    g_IOServices.recordFrame = IO_RecordFrame;
}
