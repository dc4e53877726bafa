// The virtual-button table: ini reading, the per-step hit pass, drawing and
// the saved-game block.

#include "Files/IO/IO_VirtualButtons.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "Files/Base/IniFile.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Code/Code_Constant.h"
#include "Files/Code/Code_Numbers.h"
#include "Files/IO/IO_Main.h"
#include "Platform/MemoryManager.h"

// Turns pointers held over on-screen rectangles into key and mouse flags of the frame copy, and
// moves those rectangles between ini file, memory, screen and saved game. The records sit in one
// allocated table where zero flags mark a free slot, so adding takes the first free slot and
// deleting only zeroes its flags. The update pass builds a hit mask from the pointer list and
// compares it with the mask of the pass before, which tells a press from a hold or a release. The
// graphics layer is reached through hooks that may be null.
VirtualButton* g_pVirtualButtons = nullptr;
int32_t g_VirtualButtonCount = 0;
VirtualButtonServices g_VirtualButtonServices{};

namespace {

const char kIniSection[] = "IO_VIRTUAL_BUTTONS";
constexpr uint32_t kWhite = 0xFFFFFFFFu;
// A rectangle is drawn as two triangles that share no vertices.
constexpr int32_t kVerticesPerButton = 6;
// Bytes of one record in the saved block: two s16 and ten s32.
constexpr int32_t kSavedRecordBytes = 2 * 2 + 10 * 4;

// Bit j is set when button j was hit in the last update pass; the next pass derives presses and
// releases from it.
uint32_t s_previousHits = 0;

bool InUse(const VirtualButton& b) { return b.flags != 0; }

// The low 8 bits of a constant's value truncated to an integer; 0 for a
// name that no constant has or a value that is not a number.
int32_t ConstantLowByte(const char* name) {
    const ScriptValue* value = Code_Constant_FindNoCase(name);
    if (value == nullptr) return 0;
    int64_t number = 0;
    // Booleans keep their number in the same field as reals, so both take the truncating path; the
    // two integer kinds are read directly.
    switch (value->Kind()) {
        case VALUE_REAL:
        case VALUE_BOOL: number = Number_TruncateToInt64(value->real); break;
        case VALUE_INT32: number = value->v32; break;
        case VALUE_INT64: number = value->v64; break;
        default: return 0;
    }
    // Masking keeps the result in 0..255 for negative numbers too: 256 gives 0 and -1 gives 255.
    return static_cast<int32_t>(number & 0xFF);
}

bool StartsWith(const char* text, const char* prefix) { return std::strncmp(text, prefix, std::strlen(prefix)) == 0; }

// --- saved-game block ---

bool PutInt(IBuffer* buffer, int32_t type, int32_t number) {
    // Numbers go through the buffer as real script values; the type argument alone decides how
    // they are stored.
    ScriptValue v = ScriptValue_Real(number);
    return buffer->Write(type, &v) == 0;
}

bool GetInt(IBuffer* buffer, int32_t type, int32_t* out) {
    // A failed read or a value of another kind gives false and stores 0, so the output is set on
    // both paths. The temporary value is released either way.
    ScriptValue v = ScriptValue_Undefined();
    const bool ok = buffer->Read(type, &v) == 0 && v.Kind() == VALUE_REAL;
    *out = ok ? Number_TruncateToInt32(v.real) : 0;
    ScriptValue_Free(&v);
    return ok;
}

// Reads the fields in the order IO_SaveVirtualButtons writes them; the two lists must change
// together. A failure leaves the record partly filled, so the caller has to discard it.
bool ReadRecord(IBuffer* buffer, VirtualButton* b) {
    int32_t flags = 0, index = 0;
    if (!GetInt(buffer, eBuffer_S16, &flags) || !GetInt(buffer, eBuffer_S16, &index)) return false;
    // The flags were saved as a signed 16-bit number; the cast restores the bits, for example
    // 40000 is saved as -25536 and comes back as 40000.
    b->flags = static_cast<uint16_t>(flags);
    int32_t* fields[] = {&b->left,     &b->top,      &b->right,   &b->bottom,  &b->width,
                         &b->height,   &b->textureU, &b->textureV, &b->keyCode, &b->mouseButton};
    for (int32_t* field : fields)
        if (!GetInt(buffer, eBuffer_S32, field)) return false;
    return true;
}

}  // namespace

void VirtualButtonServices_Reset() { g_VirtualButtonServices = VirtualButtonServices{}; }

void IO_CreateVirtualButtons() {
    if (g_pVirtualButtons != nullptr) return;
    g_pVirtualButtons = static_cast<VirtualButton*>(MEM_ALLOC(sizeof(VirtualButton) * kVirtualButtonCount));
    g_VirtualButtonCount = kVirtualButtonCount;
    // Only the index is written here: that the new records count as free rests on the allocation
    // being zeroed.
    for (int32_t i = 0; i < kVirtualButtonCount; ++i) g_pVirtualButtons[i].index = static_cast<uint16_t>(i);
    s_previousHits = 0;
}

void IO_FreeVirtualButtons() {
    if (g_pVirtualButtons != nullptr) MemoryManager_Free(g_pVirtualButtons);
    g_pVirtualButtons = nullptr;
    g_VirtualButtonCount = 0;
    s_previousHits = 0;
}

int32_t IO_VirtualButtonKeyFromText(const char* text) {
    if (text == nullptr) return 0;
    // The prefix test is case-sensitive although the constant lookup is not: "VK_LEFT" looks up a
    // constant, while "vk_left" falls through to its first byte, 118.
    if (StartsWith(text, "VK_")) return ConstantLowByte(text);
    // The cast matters because isspace is undefined for negative char values, which bytes above
    // 127 can be.
    if (StartsWith(text, "MB_") || std::isspace(static_cast<unsigned char>(text[0])) != 0) return 0;
    return static_cast<unsigned char>(text[0]);
}

int32_t IO_VirtualButtonMouseFromText(const char* text) {
    if (text == nullptr || !StartsWith(text, "MB_")) return 0;
    // The result can be anything in 0..255; the update pass acts only on 1 to kIOMouseButtons.
    return ConstantLowByte(text);
}

void IO_ReadVirtualButtonsIni(const IniFile* ini) {
    if (ini == nullptr) return;
    // The loader reads the ini before the input layer starts: the table is made here then.
    IO_CreateVirtualButtons();
    const int32_t n = ini->ReadInt(kIniSection, "NUM_BUTTONS", 0);
    for (int32_t i = 0; i < n; ++i) {
        // Ini buttons are added to what the table already holds. Once it is full the remaining
        // ones are passed over.
        VirtualButton* b = IO_FindFreeVirtualButton();
        if (b == nullptr) continue;
        char section[32];
        // The longest name is 10 letters and underscores, 10 digits and the terminator, 21 bytes,
        // so it fits the 32.
        std::snprintf(section, sizeof section, "IO_BUTTON_%d", i);
        b->left = ini->ReadInt(section, "X", 0);
        b->top = ini->ReadInt(section, "Y", 0);
        b->width = ini->ReadInt(section, "W", 0);
        b->height = ini->ReadInt(section, "H", 0);
        b->textureU = ini->ReadInt(section, "U", 0);
        b->textureV = ini->ReadInt(section, "V", 0);
        // The far edges are derived and exclusive: X 10 with W 20 gives right 30, so columns 10 to
        // 29 are hit.
        b->right = b->left + b->width;
        b->bottom = b->top + b->height;
        const IniKey* key = ini->FindKey(section, "KEY");
        b->keyCode = key != nullptr ? IO_VirtualButtonKeyFromText(key->value) : 0;
        const IniKey* button = ini->FindKey(section, "BUTTON");
        b->mouseButton = button != nullptr ? IO_VirtualButtonMouseFromText(button->value) : 0;
        // Setting the flags is what takes the slot; without it the next search would return the
        // same record. The visible bit is not set, so an ini button reacts but is not drawn.
        b->flags = kVirtualButtonInUse;
    }
}

VirtualButton* IO_FindFreeVirtualButton() {
    for (int32_t i = 0; i < g_VirtualButtonCount; ++i)
        if (!InUse(g_pVirtualButtons[i])) return &g_pVirtualButtons[i];
    return nullptr;
}

void IO_DeleteVirtualButton(int32_t i) {
    // Zeroing the flags frees the slot; the other fields keep their old values until the slot is
    // filled again.
    if (i >= 0 && i < g_VirtualButtonCount) g_pVirtualButtons[i].flags = 0;
}

void IO_ClearVirtualButtons() {
    for (int32_t i = 0; i < g_VirtualButtonCount; ++i) g_pVirtualButtons[i].flags = 0;
}

void IO_UpdateVirtualButtons() {
    if (g_pVirtualButtons == nullptr) return;
    // The identity matrix stands when no hook is set, so pointer coordinates are then used as GUI
    // coordinates.
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    if (g_VirtualButtonServices.guiInverseMatrix != nullptr) g_VirtualButtonServices.guiInverseMatrix(m);

    uint32_t hits = 0;
    for (PointerSlot& slot : g_InputFrame.pointers) {
        // Slots without the top flag bit are skipped and, unlike the tested ones, keep their
        // flags.
        if ((slot.flags & 0x80000000u) == 0) continue;
        const double x = slot.x, y = slot.y;
        // The translation sits in m[12] and m[13]. With m[0] = 0.5, m[4] = 0 and m[12] = 10, a
        // pointer at x = 100 lands on GUI column 60.
        const int32_t gx = Number_TruncateToInt32(double(m[0]) * x + double(m[4]) * y + double(m[12]));
        const int32_t gy = Number_TruncateToInt32(double(m[1]) * x + double(m[5]) * y + double(m[13]));
        // The cap keeps the shift below 32, the width of the mask; shifting further would be
        // undefined.
        const int32_t tested = g_VirtualButtonCount < kVirtualButtonHitSlots ? g_VirtualButtonCount
                                                                            : kVirtualButtonHitSlots;
        for (int32_t j = 0; j < tested; ++j) {
            const VirtualButton& b = g_pVirtualButtons[j];
            // Overlapping buttons are all hit by one pointer, and several pointers inside one
            // button still set a single bit.
            if (InUse(b) && b.left <= gx && gx < b.right && b.top <= gy && gy < b.bottom) hits |= 1u << j;
        }
        slot.flags = 0;  // each copied slot is tested once
    }

    // A bit is set here when the button's hit state differs from the previous pass, in either
    // direction.
    const uint32_t changed = hits ^ s_previousHits;
    const int32_t tested = g_VirtualButtonCount < kVirtualButtonHitSlots ? g_VirtualButtonCount
                                                                        : kVirtualButtonHitSlots;
    for (int32_t j = 0; j < tested; ++j) {
        const VirtualButton& b = g_pVirtualButtons[j];
        if (!InUse(b)) continue;
        const bool h = (hits >> j) & 1u;
        const bool c = (changed >> j) & 1u;
        uint8_t *pressed = nullptr, *down = nullptr, *released = nullptr;
        // A key code takes precedence over a mouse button. The mouse branch needs a key code of
        // exactly 0, so a record with an out-of-range key code does nothing.
        if (b.keyCode > 0 && b.keyCode < kIOKeyCount) {
            pressed = &g_InputFrame.keyPressed[b.keyCode];
            down = &g_InputFrame.keyDown[b.keyCode];
            released = &g_InputFrame.keyReleased[b.keyCode];
        } else if (b.keyCode == 0 && b.mouseButton >= 1 && b.mouseButton <= kIOMouseButtons) {
            const int32_t slot = b.mouseButton - 1;  // device 0
            pressed = &g_InputFrame.mousePressed[slot];
            down = &g_InputFrame.mouseDown[slot];
            released = &g_InputFrame.mouseReleased[slot];
        } else {
            continue;
        }
        // A button hit in passes 1 to 3 sets pressed in pass 1, down in passes 2 and 3, and
        // released in pass 4. Flags are only ever raised here, so what other input has set stays.
        if (h && c) *pressed = 1;
        if (h && !c) *down = 1;
        if (c && !h) *released = 1;
    }
    s_previousHits = hits;
}

void IO_DrawVirtualButtons() {
    const VirtualButtonServices& s = g_VirtualButtonServices;
    // Counted with the same test as the fill loop below, so the allocation holds exactly the
    // vertices that are written.
    int32_t visible = 0;
    for (int32_t i = 0; i < g_VirtualButtonCount; ++i)
        if ((g_pVirtualButtons[i].flags & kVirtualButtonVisible) != 0) ++visible;
    if (visible == 0 || s.drawTriangles == nullptr || s.backBufferSize == nullptr) return;

    int32_t backWidth = 0, backHeight = 0;
    if (!s.backBufferSize(&backWidth, &backHeight)) return;
    int32_t guiWidth = -1, guiHeight = -1;
    if (s.guiSize != nullptr) s.guiSize(&guiWidth, &guiHeight);
    // A side of -1 follows the back buffer; each side is decided on its own.
    if (guiWidth == -1) guiWidth = backWidth;
    if (guiHeight == -1) guiHeight = backHeight;
    if (guiWidth == 0 || guiHeight == 0) return;  // nothing sensible to scale by
    int32_t ox = 0, oy = 0;
    if (s.appSurfaceOffset != nullptr) s.appSurfaceOffset(&ox, &oy);

    auto* vertices =
        static_cast<VirtualButtonVertex*>(MEM_ALLOC(sizeof(VirtualButtonVertex) * visible * kVerticesPerButton));
    // GUI coordinates to window pixels inside the letterbox.
    const auto toX = [&](int32_t gx) { return float(gx) / float(guiWidth) * float(backWidth - 2 * ox) + float(ox); };
    // The offset is taken off both sides. Likewise for x: GUI width 320, back buffer 1000 and
    // offset 20 map column 160 to 0.5 * 960 + 20 = 500.
    const auto toY = [&](int32_t gy) { return float(gy) / float(guiHeight) * float(backHeight - 2 * oy) + float(oy); };
    VirtualButtonVertex* v = vertices;
    for (int32_t i = 0; i < g_VirtualButtonCount; ++i) {
        const VirtualButton& b = g_pVirtualButtons[i];
        if ((b.flags & kVirtualButtonVisible) == 0) continue;
        const float l = toX(b.left), r = toX(b.right);
        const float t = toY(b.top), btm = toY(b.bottom);
        // The corners run top left, top right, bottom right, then bottom right, bottom left, top
        // left.
        const float corners[kVerticesPerButton][2] = {{l, t}, {r, t}, {r, btm}, {r, btm}, {l, btm}, {l, t}};
        for (const auto& c : corners) *v++ = VirtualButtonVertex{c[0], c[1], 0.5f, kWhite, 0.0f, 0.0f};
    }
    s.drawTriangles(vertices, visible * kVerticesPerButton);
    MemoryManager_Free(vertices);
}

void IO_SaveVirtualButtons(IBuffer* buffer) {
    // The version goes first so that a load can refuse the block before interpreting the rest.
    PutInt(buffer, eBuffer_S32, kVirtualButtonSaveVersion);
    PutInt(buffer, eBuffer_S32, g_VirtualButtonCount);
    for (int32_t i = 0; i < g_VirtualButtonCount; ++i) {
        const VirtualButton& b = g_pVirtualButtons[i];
        PutInt(buffer, eBuffer_S16, static_cast<int16_t>(b.flags));
        PutInt(buffer, eBuffer_S16, static_cast<int16_t>(b.index));
        const int32_t fields[] = {b.left,   b.top,      b.right,    b.bottom,  b.width,
                                  b.height, b.textureU, b.textureV, b.keyCode, b.mouseButton};
        for (int32_t field : fields) PutInt(buffer, eBuffer_S32, field);
    }
}

bool IO_LoadVirtualButtons(IBuffer* buffer) {
    int32_t version = 0, count = 0;
    if (!GetInt(buffer, eBuffer_S32, &version) || version != kVirtualButtonSaveVersion) return false;
    if (!GetInt(buffer, eBuffer_S32, &count) || count < 0) return false;
    // Dividing instead of multiplying the count avoids overflow with a huge count. With 100 bytes
    // left, 100 / 44 allows 2 records, so a count of 3 is refused before any is read.
    if (count > buffer->ReadableBytes() / kSavedRecordBytes) return false;  // cut short

    // Read into a scratch table so that a failed load leaves the live one as it was.
    auto* loaded = static_cast<VirtualButton*>(MEM_ALLOC(sizeof(VirtualButton) * kVirtualButtonCount));
    bool ok = true;
    for (int32_t i = 0; i < count && ok; ++i) {
        VirtualButton record{};
        ok = ReadRecord(buffer, &record);
        if (i < kVirtualButtonCount) loaded[i] = record;  // records past the table's 128 are read and dropped
    }
    if (ok) {
        // The table may not exist yet when a game is loaded; an existing one is kept and
        // overwritten below.
        IO_CreateVirtualButtons();
        for (int32_t i = 0; i < kVirtualButtonCount; ++i) {
            loaded[i].index = static_cast<uint16_t>(i);  // a handle is always its slot + 1
            g_pVirtualButtons[i] = loaded[i];
        }
        // The old mask belonged to the replaced buttons; kept, it could raise a release for a
        // button that was never pressed.
        s_previousHits = 0;
    }
    MemoryManager_Free(loaded);
    return ok;
}
