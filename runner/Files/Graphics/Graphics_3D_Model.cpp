/*
 * Keeps a table of models addressed by index, each owning a growing array of commands and a linked
 * list of recorders, one per texture it was drawn with. Commands arrive singly through
 * Model_AddCommand or as text through Model_LoadText, and both paths end in AppendCommand.
 * Model_Draw looks for a recorder with the wanted texture; without one it replays the commands
 * through RunCommand while that recorder is the capture target, then draws the recording. Clearing
 * drops commands and recorders together, so a recording does not outlive the commands it came
 * from.
 */
#include "Files/Graphics/Graphics_3D_Model.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Files/Graphics/Draw_Colour.h"
#include "Files/Graphics/GraphicsRecorder.h"
#include "Files/Graphics/Graphics_3D.h"
#include "Files/IO/Linux/LoadSave.h"
#include "Platform/MemoryManager.h"

namespace {

// Model_Save writes this as the first line, while Model_LoadText compares with the literal "100",
// so the two have to change together.
constexpr int32_t kModelFileVersion = 100;
constexpr int32_t kFirstCapacity = 32;
constexpr int32_t kTableGrowth = 16;

// An index is the model's handle. A destroyed model leaves a null entry that Model_Create can fill
// again, so entries never move and count does not shrink before Model_FreeAll.
struct ModelTable {
    D3DModel** models = nullptr;  // memory manager
    int32_t count = 0;
    int32_t capacity = 0;
};
ModelTable s_models;

// Real and Integer read the same union, so a caller must pick the one that Model_IsIntegerSlot
// gives for that kind and slot; the wrong one would reinterpret the bits.
float Real(const D3DModelCommand& c, int32_t slot) { return c.slots[slot].real; }
int32_t Integer(const D3DModelCommand& c, int32_t slot) { return c.slots[slot].integer; }

// A real as a 32-bit integer toward zero; out-of-range and NaN values are held at the ends (0 for NaN).
int32_t TruncateToInt32(double value) {
    if (!(value == value)) return 0;
    // The range is tested before the cast because converting an out-of-range double to an integer
    // is undefined in C++.
    if (value >= 2147483647.0) return INT32_MAX;
    if (value <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(value);
}

// Grows by doubling, 32, 64, 128 and so on, and returns false only when another doubling would
// overflow the 32-bit capacity. The command is copied in.
bool AppendCommand(D3DModel* model, const D3DModelCommand& command) {
    if (model->count == model->capacity) {
        if (model->capacity > INT32_MAX / 2) return false;
        const int32_t capacity = model->capacity == 0 ? kFirstCapacity : model->capacity * 2;
        MemoryManager_ReallocHolder(&model->commands, static_cast<size_t>(capacity) * sizeof(D3DModelCommand),
                                    __FILE__, __LINE__);
        model->capacity = capacity;
    }
    model->commands[model->count++] = command;
    return true;
}

void FreeRecorders(D3DModel* model) {
    for (GraphicsRecorder* r = model->firstRecorder; r != nullptr;) {
        // The link is read first because the recorder is gone after the destroy call.
        GraphicsRecorder* next = r->next;
        GraphicsRecorder_Destroy(r);
        r = next;
    }
    model->firstRecorder = model->lastRecorder = nullptr;
    model->recorderCount = 0;
}

// Empties the model but keeps the D3DModel itself, so its index stays valid and the next draw with
// any texture records afresh.
void ClearModel(D3DModel* model) {
    MemoryManager_Free(model->commands);
    model->commands = nullptr;
    model->count = model->capacity = 0;
    FreeRecorders(model);
}

// One command through the immediate-mode 3-D functions.
void RunCommand(const D3DModelCommand& c, int64_t texture) {
    auto r = [&c](int32_t slot) { return Real(c, slot); };
    switch (c.kind) {
        // The primitive kind is stored as a real, so it is rounded before use: 3.6 begins kind 4.
        case kModelBegin: GR_3D_PrimitiveBegin(TruncateToInt32(std::nearbyint(r(0))), texture); break;
        case kModelEnd: GR_3D_PrimitiveEnd(); break;
        case kModelVertex: GR_3D_Vertex(r(0), r(1), r(2)); break;
        case kModelVertexColour: GR_3D_VertexColour(r(0), r(1), r(2), Integer(c, 3), r(4)); break;
        case kModelVertexTexture: GR_3D_VertexTexture(r(0), r(1), r(2), r(3), r(4)); break;
        case kModelVertexTextureColour:
            GR_3D_VertexTextureColour(r(0), r(1), r(2), r(3), r(4), Integer(c, 5), r(6));
            break;
        case kModelVertexNormal: GR_3D_VertexNormal(r(0), r(1), r(2), r(3), r(4), r(5)); break;
        case kModelVertexNormalColour:
            GR_3D_VertexNormalColour(r(0), r(1), r(2), r(3), r(4), r(5), Integer(c, 6), r(7));
            break;
        case kModelVertexNormalTexture: GR_3D_VertexNormalTexture(r(0), r(1), r(2), r(3), r(4), r(5), r(6), r(7)); break;
        case kModelVertexNormalTextureColour:
            GR_3D_VertexNormalTextureColour(r(0), r(1), r(2), r(3), r(4), r(5), r(6), r(7), Integer(c, 8), r(9));
            break;
        case kModelBlock: GR_3D_DrawBlock(r(0), r(1), r(2), r(3), r(4), r(5), texture, r(6), r(7)); break;
        case kModelCylinder:
            GR_3D_DrawCylinder(r(0), r(1), r(2), r(3), r(4), r(5), texture, r(6), r(7), Integer(c, 8) != 0,
                               Integer(c, 9));
            break;
        case kModelCone:
            GR_3D_DrawCone(r(0), r(1), r(2), r(3), r(4), r(5), texture, r(6), r(7), Integer(c, 8) != 0, Integer(c, 9));
            break;
        case kModelEllipsoid:
            GR_3D_DrawEllipsoid(r(0), r(1), r(2), r(3), r(4), r(5), texture, r(6), r(7), Integer(c, 8));
            break;
        case kModelWall: GR_3D_DrawWall(r(0), r(1), r(2), r(3), r(4), r(5), texture, r(6), r(7)); break;
        case kModelFloor: GR_3D_DrawFloor(r(0), r(1), r(2), r(3), r(4), r(5), texture, r(6), r(7)); break;
        default: break;
    }
}

// The lines of model text: each starts after a run of NUL, CR and LF bytes and
// ends before the next one or at the end of the data.
class LineReader {
public:
    // Holds only a pointer into the caller's data, which must stay alive while lines are read.
    LineReader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    // Blank lines are never returned, since a whole run of breaks is skipped at once; a last line
    // without a break still counts. False means the data is used up.
    bool Next(std::string* line) {
        while (m_at < m_size && IsBreak(m_data[m_at])) ++m_at;
        if (m_at >= m_size) return false;
        const size_t start = m_at;
        while (m_at < m_size && !IsBreak(m_data[m_at])) ++m_at;
        line->assign(reinterpret_cast<const char*>(m_data + start), m_at - start);
        return true;
    }

private:
    static bool IsBreak(uint8_t b) { return b == 0 || b == '\r' || b == '\n'; }
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
};

// The kind and up to ten values, each after white space; parsing stops at the
// first field that is no number, and the values a short line lacks stay 0.
D3DModelCommand ParseCommand(const std::string& line) {
    D3DModelCommand c{};
    const char* at = line.c_str();
    char* end = nullptr;
    const long kind = std::strtol(at, &end, 10);
    // Text that does not start with a number gives kind 0 and leaves end equal to at, so the loop
    // below reads no values. Wider long values are clamped to 32 bits.
    c.kind = end == at ? 0 : static_cast<int32_t>(kind < INT32_MIN ? INT32_MIN : kind > INT32_MAX ? INT32_MAX : kind);
    // Every field is read as a float first and sorted into real or integer slots afterwards.
    // Colours up to 16777215 pass through a float exactly. The line "2 1.5 x" gives kind 2, slot 0
    // as 1.5 and zeros for the rest.
    float values[kModelSlots] = {};
    for (int32_t i = 0; i < kModelSlots && end != at; ++i) {
        at = end;
        values[i] = std::strtof(at, &end);
        if (end == at) values[i] = 0.0f;
    }
    for (int32_t i = 0; i < kModelSlots; ++i) {
        if (Model_IsIntegerSlot(c.kind, i)) c.slots[i].integer = TruncateToInt32(values[i]);
        else c.slots[i].real = values[i];
    }
    return c;
}

}  // namespace

// Adding, parsing and saving all ask this one rule, and the Integer calls in RunCommand must name
// the same slots. A new kind with an integer slot needs both places changed.
bool Model_IsIntegerSlot(int32_t kind, int32_t slot) {
    switch (kind) {
        case kModelVertexColour: return slot == 3;
        case kModelVertexTextureColour: return slot == 5;
        case kModelVertexNormalColour: return slot == 6;
        case kModelVertexNormalTextureColour: return slot == 8;
        case kModelCylinder:
        case kModelCone: return slot == 8 || slot == 9;
        case kModelEllipsoid: return slot == 8;
        default: return false;
    }
}

// Returns the lowest free index: with three entries and index 1 destroyed, the next model gets 1
// and count stays 3. The table grows only when no entry is free. Entries past count are never
// read, so growth need not clear them.
int32_t Model_Create() {
    ModelTable& t = s_models;
    int32_t index = 0;
    while (index < t.count && t.models[index] != nullptr) ++index;
    if (index == t.count) {
        if (t.count == t.capacity) {
            t.capacity += kTableGrowth;
            MemoryManager_ReallocHolder(&t.models, static_cast<size_t>(t.capacity) * sizeof(D3DModel*), __FILE__,
                                        __LINE__);
        }
        ++t.count;
    }
    // No field is set here, yet AppendCommand and Model_Draw read them straight away, so the block
    // has to start out zeroed.
    t.models[index] = static_cast<D3DModel*>(MemoryManager_Alloc(sizeof(D3DModel), __FILE__, __LINE__, true));
    return index;
}

D3DModel* Model_Get(int32_t index) {
    return index >= 0 && index < s_models.count ? s_models.models[index] : nullptr;
}

void Model_Destroy(int32_t index) {
    D3DModel* model = Model_Get(index);
    if (model == nullptr) return;
    ClearModel(model);
    MemoryManager_Free(model);
    s_models.models[index] = nullptr;
}

void Model_Clear(int32_t index) {
    if (D3DModel* model = Model_Get(index)) ClearModel(model);
}

// Values past the tenth are ignored, and a count of zero or less reads nothing from values.
void Model_AddCommand(int32_t index, int32_t kind, const double* values, int32_t count) {
    D3DModel* model = Model_Get(index);
    if (model == nullptr) return;
    D3DModelCommand c{};
    c.kind = kind;
    for (int32_t i = 0; i < kModelSlots && i < count; ++i) {
        // Reals narrow to single precision. For a cylinder, 256 in slot 8 becomes 0 and draws
        // open, while 1 stays 1; the step count in slot 9 is not masked.
        if (!Model_IsIntegerSlot(kind, i)) c.slots[i].real = static_cast<float>(values[i]);
        else if ((kind == kModelCylinder || kind == kModelCone) && i == 8)
            c.slots[i].integer = TruncateToInt32(values[i]) & 0xFF;  // the closed flag's low byte
        else c.slots[i].integer = TruncateToInt32(values[i]);
    }
    AppendCommand(model, c);
}

bool Model_Save(int32_t index, const char* name) {
    const D3DModel* model = Model_Get(index);
    if (model == nullptr || name == nullptr) return false;
    std::string text = std::to_string(kModelFileVersion) + "\r\n" + std::to_string(model->count) + "\r\n";
    char field[64];
    for (int32_t i = 0; i < model->count; ++i) {
        const D3DModelCommand& c = model->commands[i];
        text += std::to_string(c.kind);
        for (int32_t s = 0; s < kModelSlots; ++s) {
            const double value = Model_IsIntegerSlot(c.kind, s) ? static_cast<double>(c.slots[s].integer)
                                                                 : static_cast<double>(c.slots[s].real);
            // Four decimals are kept, so 0.12345678 reads back as 0.1235. The largest float needs
            // 39 digits before the point, which fits the 64-byte field.
            std::snprintf(field, sizeof field, " %10.4f", value);
            text += field;
        }
        text += "\r\n";
    }
    return LoadSave_WriteFile(name, text.data(), text.size());
}

bool Model_LoadText(int32_t index, const uint8_t* data, size_t size) {
    D3DModel* model = Model_Get(index);
    if (model == nullptr) return false;
    // Clearing comes before the data is checked, so null data or text that is no model leaves the
    // model empty.
    ClearModel(model);
    if (data == nullptr) return false;
    LineReader lines(data, size);
    std::string line;
    // The match is exact: "100 " with a trailing space is refused.
    if (!lines.Next(&line) || line != "100") return false;
    if (!lines.Next(&line)) return true;
    // A count line that is no number gives 0 and a negative count ends the loop at once; both load
    // an empty model and return true.
    const long declared = std::strtol(line.c_str(), nullptr, 10);
    // Each command has its own line: a count past the lines present is met by the end of the data.
    for (long i = 0; i < declared && lines.Next(&line); ++i)
        if (!AppendCommand(model, ParseCommand(line))) break;
    return true;
}

// An unknown index returns before the file is read. When the read gives null, Model_LoadText still
// empties the model and returns false.
bool Model_Load(int32_t index, const char* path) {
    if (Model_Get(index) == nullptr || path == nullptr) return false;
    size_t size = 0;
    uint8_t* data = LoadSave_ReadWholeFile(path, &size);
    const bool loaded = Model_LoadText(index, data, size);
    MemoryManager_Free(data);
    return loaded;
}

void Model_Draw(int32_t index, float x, float y, float z, int64_t texture) {
    D3DModel* model = Model_Get(index);
    if (model == nullptr) return;
    // With bit 0 cleared the colour can never equal 1, which leaves 1 free as the mark for a
    // recording where no vertex took the draw colour. 0xFF0000FF becomes 0xFF0000FE.
    const uint32_t drawColour = Draw_CurrentVertexColour() & ~1u;
    GraphicsRecorder* recorder = model->firstRecorder;
    while (recorder != nullptr && recorder->textureKey != texture) recorder = recorder->next;
    if (recorder != nullptr) {
        // Recolouring is skipped when the recording has only colours of its own or already carries
        // this draw colour.
        if (recorder->colourMark != 1u && recorder->colourMark != drawColour)
            GraphicsRecorder_Recolour(recorder, drawColour);
    } else {
        recorder = GraphicsRecorder_Create(texture, drawColour);
        recorder->previous = model->lastRecorder;
        if (model->lastRecorder != nullptr) model->lastRecorder->next = recorder;
        else model->firstRecorder = recorder;
        model->lastRecorder = recorder;
        ++model->recorderCount;
        // The outer target is put back afterwards, so a draw made during another capture does not
        // redirect the rest of that capture.
        GraphicsRecorder* outer = GR_3D_CaptureTarget();
        GR_3D_SetCaptureTarget(recorder);
        for (int32_t i = 0; i < model->count; ++i) RunCommand(model->commands[i], texture);
        // Asked before the target is restored, because the answer covers only the time since the
        // last target was set.
        if (!GR_3D_UsedDrawColour()) recorder->colourMark = 1u;
        GR_3D_SetCaptureTarget(outer);
    }
    GraphicsRecorder_Draw(recorder, x, y, z);
}

// The recorders stay in their lists, so the commands are not run again.
void Model_ReleaseAllDevice() {
    for (int32_t i = 0; i < s_models.count; ++i) {
        if (s_models.models[i] == nullptr) continue;
        for (GraphicsRecorder* r = s_models.models[i]->firstRecorder; r != nullptr; r = r->next)
            GraphicsRecorder_ReleaseBuffers(r);
    }
}

void Model_FreeAll() {
    // Each model is destroyed before the table that holds its pointer is freed; the fresh table
    // then hands out indices from 0 again.
    for (int32_t i = 0; i < s_models.count; ++i) Model_Destroy(i);
    MemoryManager_Free(s_models.models);
    s_models = ModelTable{};
}

// The extent of the table, destroyed entries included, so it can exceed the number of live models.
int32_t Model_Count() { return s_models.count; }
