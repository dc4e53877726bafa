#pragma once
// Virtual buttons: rectangles in GUI coordinates that act as a key or a mouse
// button while a pointer (here the mouse with its left button) is down inside
// them. They come from "options.ini" and the virtual_key_* built-ins, are
// tested once per step by the input update, may be drawn over the frame, are
// deleted at every room end and are stored in saved games.
//
// The table holds 128 records; only the first 32 take part in hit testing,
// because the hit mask is one 32-bit word. Main thread only.

#include <cstdint>

class IniFile;
class IBuffer;

constexpr int32_t kVirtualButtonCount = 128;
constexpr int32_t kVirtualButtonHitSlots = 32;
constexpr int32_t kVirtualButtonSaveVersion = 851;
constexpr uint16_t kVirtualButtonInUse = 1;
constexpr uint16_t kVirtualButtonVisible = 2;

struct VirtualButton {
    uint16_t flags;  // kVirtualButtonInUse, kVirtualButtonVisible; 0: free
    uint16_t index;  // the slot; the built-ins hand out index + 1 as the handle
    int32_t left, top;
    int32_t right, bottom;  // exclusive: left + width, top + height
    int32_t width, height;
    int32_t textureU, textureV;  // kept and saved, not drawn
    int32_t keyCode;      // 0..255; 0: none
    int32_t mouseButton;  // 0..255; only 1..3 act; 0: none
};

// The table: null and count 0 before creation and after freeing.
extern VirtualButton* g_pVirtualButtons;
extern int32_t g_VirtualButtonCount;

// One vertex of the drawn buttons: position, colour 0xAARRGGBB, texture coordinates.
struct VirtualButtonVertex {
    float x, y, z;
    uint32_t colour;
    float u, v;
};

// What the buttons need of the graphics layer. A null hook: the default on its line.
struct VirtualButtonServices {
    // The GUI inverse matrix (4 x 4, row-major, translation in row 3). Default: identity.
    bool (*guiInverseMatrix)(float m[16]);
    // The GUI size (-1 for a side that follows the back buffer). Default: -1 x -1.
    void (*guiSize)(int32_t* width, int32_t* height);
    // The back buffer's size. Default: nothing is drawn.
    bool (*backBufferSize)(int32_t* width, int32_t* height);
    // Left and top of the application surface in the window (letterbox offsets). Default: 0, 0.
    void (*appSurfaceOffset)(int32_t* x, int32_t* y);
    // Draws an untextured triangle list in window pixels over the frame (the
    // debug overlay's projection and states). Default: nothing is drawn.
    void (*drawTriangles)(const VirtualButtonVertex* vertices, int32_t count);
};
extern VirtualButtonServices g_VirtualButtonServices;
void VirtualButtonServices_Reset();

// Creates the table (128 zeroed records, each index its slot) when it does not
// exist yet; an existing table is kept, so buttons read from the ini before
// the input layer starts survive.
void IO_CreateVirtualButtons();
// Frees the table; the count becomes 0 and the previous hit mask is cleared.
void IO_FreeVirtualButtons();

// Reads the buttons of section "IO_VIRTUAL_BUTTONS" into free records
// (creating the table when needed).
void IO_ReadVirtualButtonsIni(const IniFile* ini);
// The first free record, or null.
VirtualButton* IO_FindFreeVirtualButton();
// Frees record i (0-based); an i outside the table is ignored.
void IO_DeleteVirtualButton(int32_t i);
// Frees every record (every room end).
void IO_ClearVirtualButtons();
// The per-step pass over the frame pointer list: sets key and mouse flags of
// the frame copy for the buttons hit, and consumes the pointer slots.
void IO_UpdateVirtualButtons();
// Draws the visible records as white rectangles over the frame.
void IO_DrawVirtualButtons();

// The saved-game block: version 851, the count, then every record.
void IO_SaveVirtualButtons(IBuffer* buffer);
// False (the table unchanged) for another version or a block cut short.
bool IO_LoadVirtualButtons(IBuffer* buffer);

// The key code that an ini "KEY" text names: "VK_" + a constant name (any
// letter case) gives the constant's low 8 bits, or 0 when there is none;
// "MB_" or a leading blank gives 0; any other text its first byte.
int32_t IO_VirtualButtonKeyFromText(const char* text);
// The mouse button that an ini "BUTTON" text names ("MB_" + a constant name), else 0.
int32_t IO_VirtualButtonMouseFromText(const char* text);
