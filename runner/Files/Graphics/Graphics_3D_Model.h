#pragma once
// 3-D models: lists of primitive commands (begin, vertices in ten variants,
// end, six shapes) that scripts build, save to and load from a text file, and
// draw at a position with a texture. The first draw with a texture runs the
// commands through the immediate-mode 3-D functions into a graphics recorder
// kept for that texture; later draws replay the recording (recoloured when the
// draw colour changed). Commands added after a draw with a texture are not
// seen by later draws with it until the model is cleared or loaded.
//
// The file: the line "100", the command count, then one line per command: the
// kind ("%d") and ten slots (" %10.4f" each; integer slots as the real of
// their value), every line ending in CR LF. Main thread only.

#include <cstddef>
#include <cstdint>

struct GraphicsRecorder;

enum D3DModelCommandKind : int32_t {
    kModelBegin = 0,
    kModelEnd = 1,
    kModelVertex = 2,
    kModelVertexColour = 3,
    kModelVertexTexture = 4,
    kModelVertexTextureColour = 5,
    kModelVertexNormal = 6,
    kModelVertexNormalColour = 7,
    kModelVertexNormalTexture = 8,
    kModelVertexNormalTextureColour = 9,
    kModelBlock = 10,
    kModelCylinder = 11,
    kModelCone = 12,
    kModelEllipsoid = 13,
    kModelWall = 14,
    kModelFloor = 15,
};
constexpr int32_t kModelSlots = 10;

// Slots hold single-precision reals, except the integer slots (colours,
// closed flags, step counts), which hold 32-bit integers in the same bits.
union D3DModelSlot {
    float real;
    int32_t integer;
};
struct D3DModelCommand {
    int32_t kind;
    D3DModelSlot slots[kModelSlots];
};

struct D3DModel {
    int32_t count;
    int32_t capacity;
    D3DModelCommand* commands;  // memory manager
    GraphicsRecorder* firstRecorder;
    GraphicsRecorder* lastRecorder;
    int32_t recorderCount;
};

// Whether the slot of a command kind holds an integer.
bool Model_IsIntegerSlot(int32_t kind, int32_t slot);

int32_t Model_Create();
// Unknown indices do nothing (false for save and load, null for Get).
void Model_Destroy(int32_t index);
void Model_Clear(int32_t index);
D3DModel* Model_Get(int32_t index);
// Appends a command; the values fill slots 0, 1 ... (integer slots take the
// value as an integer, a closed flag its low byte), the rest are 0.
void Model_AddCommand(int32_t index, int32_t kind, const double* values, int32_t count);
// Writes the file at the name's save-area path (folders made), through a
// temporary file: false when it cannot be written, and no half file is left.
bool Model_Save(int32_t index, const char* name);
// Clears the model and reads the file at a resolved path: true when it was a
// model file ("100" first). The command count is bounded by the lines the
// file holds; short lines fill their missing slots with 0.
bool Model_Load(int32_t index, const char* path);
// Reads model text from memory as Model_Load does.
bool Model_LoadText(int32_t index, const uint8_t* data, size_t size);
void Model_Draw(int32_t index, float x, float y, float z, int64_t texture);

// Releases every recording's device buffers (the device goes away; they are
// made again at the next draw).
void Model_ReleaseAllDevice();
// Destroys every model (tests, end of a run).
void Model_FreeAll();
int32_t Model_Count();
