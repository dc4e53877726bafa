/*
 * A graphics device that draws nothing: it notes calls as text lines in a journal and models
 * enough state in memory for clears, texture writes, copies and read-backs to work on real pixels.
 * Textures, buffers, declarations and programs take their handles from one shared counter.
 * Back-buffer clears wait in a queue and are painted when pixels are read or the queue fills up.
 * Draw calls change no pixels; they store the world matrix and the vertex bytes they would have
 * used. With recordStates off the journal, texture pixels, vertex bytes and draw records are not
 * kept, while handles and sizes still are.
 */
#include "Files/Graphics_API/GR_DeviceRecording.h"

#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>

namespace {

const char* TransformName(GRTransform kind) {
    switch (kind) {
        case GRT_VIEW: return "view";
        case GRT_PROJECTION: return "projection";
        default: return "world";
    }
}

// The pictures the device keeps pixels for. A larger size (no device could
// make it) leaves them unmodelled, as textures made before states were
// recorded are, instead of an allocation that would throw.
constexpr int32_t kModelledMaxSide = 16384;
// Zero and negative sizes are refused too, so sizes that pass can be cast to size_t and
// multiplied. At the limit one picture takes 16384 x 16384 x 4 bytes, which is 1 GiB.
bool Modelled(int32_t width, int32_t height) {
    return width > 0 && height > 0 && width <= kModelledMaxSide && height <= kModelledMaxSide;
}

// Clears of parts of the back buffer kept waiting before they are applied,
// so that a run clearing many viewports and never reading holds few.
constexpr size_t kMostPendingClears = 64;

// The part of a picture of width x height that a viewport covers: x0 <= x < x1, y0 <= y < y1.
struct Span {
    int32_t x0, y0, x1, y1;
};
// The far edges are added in 64 bits, so a huge viewport cannot overflow before it is clamped. On
// a picture 640 wide, x = -10 with width 50 covers 0 to 40, and x = 600 with width 100 covers 600
// to 640. A negative width can leave x1 below x0, which the users of the span must allow for.
Span Covered(const GRViewport& v, int32_t width, int32_t height) {
    auto clamp = [](int64_t value, int32_t most) { return static_cast<int32_t>(std::clamp<int64_t>(value, 0, most)); };
    return Span{clamp(v.x, width), clamp(v.y, height), clamp(int64_t{v.x} + v.width, width),
                clamp(int64_t{v.y} + v.height, height)};
}

void Fill(std::vector<uint32_t>* pixels, int32_t width, int32_t height, const GRViewport& area, uint32_t colour) {
    const Span s = Covered(area, width, height);
    for (int32_t y = s.y0; y < s.y1; ++y) {
        uint32_t* row = pixels->data() + static_cast<size_t>(y) * static_cast<size_t>(width);
        // The max turns a span whose end lies before its start into an empty one; std::fill must
        // not get a reversed range.
        std::fill(row + s.x0, row + std::max(s.x0, s.x1), colour);
    }
}

}  // namespace

// Returns before any formatting when nothing is recorded, so the calls cost little in a headless
// run. A line is cut at 511 characters, which is why methods with lists of values build their own
// strings.
void GRDeviceRecording::Note(const char* format, ...) {
    if (!recordStates) return;
    char line[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    journal.emplace_back(line);
}

// The prefix is compared as plain text: "SetTexture" also finds the SetTextureStageOps lines,
// while "SetTexture " with a space does not. An empty prefix returns the whole journal.
std::vector<std::string> GRDeviceRecording::Lines(const std::string& prefix) const {
    std::vector<std::string> kept;
    for (const std::string& line : journal)
        if (line.compare(0, prefix.size(), prefix) == 0) kept.push_back(line);
    return kept;
}

// The attempt is noted before the failure check, so failed ones show in the journal as well.
// failCreates counts down: set to 2, two calls fail and the third succeeds. A failed call leaves
// params and the back buffer as they were.
bool GRDeviceRecording::Create(const GRPresentParams& p) {
    Note("Create %dx%d depth %d swap %d interval %d buffers %d", p.width, p.height, p.depthStencilBits, p.swapEffect,
         p.presentInterval, p.backBufferCount);
    if (failCreates > 0) {
        --failCreates;
        return false;
    }
    TakeParams(p);
    return true;
}

// Shared by Create and Reset. Swapping with an empty vector gives the old picture's memory back,
// where clear() would keep its capacity. Textures, buffers and programs are not touched, since
// they must survive a reset.
void GRDeviceRecording::TakeParams(const GRPresentParams& p) {
    params = p;
    // Made black on first use: a run that never clears or reads the back
    // buffer (a headless start) does not pay for a screenful of zeros.
    std::vector<uint32_t>().swap(m_Colour);
    // Waiting clears were meant for the old picture and must not be painted on the new one.
    m_PendingClears.clear();
    m_ColourModelled = Modelled(p.width, p.height);
}

// Queues the clear instead of painting it. The area is stored unclipped and clipped again when it
// is painted; that gives the same result because the size in params changes only in TakeParams,
// which empties the queue. A run that clears the whole screen every frame therefore holds one
// entry.
void GRDeviceRecording::FillBackBuffer(const GRViewport& area, uint32_t colour) {
    if (!m_ColourModelled) return;
    const Span s = Covered(area, params.width, params.height);
    if (s.x0 >= s.x1 || s.y0 >= s.y1) return;
    if (m_Colour.empty() && m_PendingClears.empty() && colour == 0u) return;  // not made yet: black when it is
    // A clear of all of it hides every clear before.
    if (s.x0 == 0 && s.y0 == 0 && s.x1 == params.width && s.y1 == params.height) m_PendingClears.clear();
    m_PendingClears.push_back(PendingClear{area, colour});
    if (m_PendingClears.size() >= kMostPendingClears) ApplyPendingClears();
}

// Paints in the order of arrival, so a later clear covers an earlier one where they overlap.
// Entries are queued only while the back buffer is modelled, so Colour() returns a full-size
// picture for Fill to write into.
void GRDeviceRecording::ApplyPendingClears() {
    if (m_PendingClears.empty()) return;
    std::vector<PendingClear> clears;
    clears.swap(m_PendingClears);
    std::vector<uint32_t>& pixels = Colour();
    for (const PendingClear& c : clears) Fill(&pixels, params.width, params.height, c.area, c.colour);
}

// Returns an empty vector when the size is not modelled, so check m_ColourModelled before indexing
// the result.
std::vector<uint32_t>& GRDeviceRecording::Colour() {
    if (m_Colour.empty() && m_ColourModelled)
        m_Colour.assign(static_cast<size_t>(params.width) * static_cast<size_t>(params.height), 0u);
    return m_Colour;
}

// Fails on demand through failResets, as Create does with failCreates. Only a successful reset
// sets the status back to GRDEVICE_OK; after a failed one TestCooperativeLevel goes on giving the
// earlier answer.
bool GRDeviceRecording::Reset(const GRPresentParams& p) {
    Note("Reset %dx%d windowed %d swap %d interval %d buffers %d samples %d", p.width, p.height, p.windowed ? 1 : 0,
         p.swapEffect, p.presentInterval, p.backBufferCount, p.multisample);
    if (failResets > 0) {
        --failResets;
        return false;
    }
    TakeParams(p);
    status = GRDEVICE_OK;
    return true;
}

GRDeviceStatus GRDeviceRecording::TestCooperativeLevel() { return status; }

// Only noted: the journal and the tables stay readable for as long as the object lives.
void GRDeviceRecording::Release() { Note("Release"); }

// The buffers figure covers vertex buffers alone; index buffers live in a table of their own that
// is not counted here.
GRDeviceCounts GRDeviceRecording::Counts() const {
    GRDeviceCounts counts;
    counts.textures = static_cast<int64_t>(m_Textures.size());
    counts.buffers = static_cast<int64_t>(m_BufferSizes.size());
    counts.programs = static_cast<int64_t>(m_Programs.size());
    counts.sameSizeTargetRebuilds = m_Rebuilds.rebuilds;
    return counts;
}

bool GRDeviceRecording::CheckMultiSample(int32_t samples) { return samples == 2 || samples == 4; }

bool GRDeviceRecording::BeginScene() {
    Note("BeginScene");
    return true;
}

void GRDeviceRecording::EndScene() { Note("EndScene"); }

bool GRDeviceRecording::Present() {
    Note("Present");
    // A present closes the span in which a release followed by a make of the same size counts as a
    // rebuild.
    GR_TargetRebuildWatch_Presented(&m_Rebuilds);
    return true;
}

// Depth and stencil have no model, so without the target flag the call is only noted. A bound
// handle that is not in the texture table falls through to the back buffer. The current viewport
// limits the clear in both cases, so SetViewport has to come first.
void GRDeviceRecording::Clear(uint32_t flags, uint32_t colour, float z, uint32_t stencil) {
    Note("Clear %u %08X %g %u", flags, colour, static_cast<double>(z), stencil);
    if ((flags & kGRClearTarget) == 0) return;
    const auto target = m_Textures.find(m_Target);
    if (target == m_Textures.end()) {
        FillBackBuffer(viewport, colour);
        return;
    }
    Texture& t = target->second;
    if (!t.pixels.empty()) Fill(&t.pixels, t.width, t.height, viewport, colour);
}

void GRDeviceRecording::SetViewport(const GRViewport& v) {
    Note("SetViewport %d %d %d %d", v.x, v.y, v.width, v.height);
    viewport = v;
}

void GRDeviceRecording::SetRenderState(GRDeviceRenderState state, uint32_t value) {
    // The value is printed as signed: 0xFFFFFFFF appears as -1 in the journal.
    Note("SetRenderState %u %d", static_cast<uint32_t>(state), static_cast<int32_t>(value));
}

void GRDeviceRecording::SetSamplerState(int32_t stage, GRDeviceSamplerState state, uint32_t value) {
    Note("SetSamplerState %d %u %u", stage, static_cast<uint32_t>(state), value);
}

void GRDeviceRecording::SetTextureStageOps(bool modulate) { Note("SetTextureStageOps %d", modulate ? 1 : 0); }

void GRDeviceRecording::SetLight(int32_t index, const GRLight& light) {
    Note("SetLight %d %d", index, light.type);
    // A slot outside 0 to 7 is noted but stored nowhere, which keeps the index inside the array.
    // LightEnable and SetTransform guard their arrays in the same way.
    if (index >= 0 && index < kGRLights) lights[index] = light;
}

void GRDeviceRecording::LightEnable(int32_t index, bool on) {
    Note("LightEnable %d %d", index, on ? 1 : 0);
    if (index >= 0 && index < kGRLights) lightsOn[index] = on;
}

void GRDeviceRecording::SetMaterial(const GRMaterial& m) {
    Note("SetMaterial");
    material = m;
}

void GRDeviceRecording::SetTransform(GRTransform kind, const GRMatrix& matrix) {
    Note("SetTransform %s", TransformName(kind));
    if (kind >= GRT_VIEW && kind <= GRT_WORLD) transforms[kind] = matrix;
}

// Makes a handle for whatever size is asked. Pixels are kept only while states are recorded and
// the size can be modelled; otherwise the vector stays empty, and the other methods take that as
// "not modelled": writes are accepted without effect and reads give zeros. Without first contents
// a modelled texture starts as all zeros.
GRHandle GRDeviceRecording::CreateTexture(int32_t width, int32_t height, bool renderTarget, const uint32_t* pixels) {
    Note("CreateTexture %dx%d%s", width, height, renderTarget ? " target" : "");
    const GRHandle handle = m_NextHandle++;
    Texture& t = m_Textures[handle];
    t.width = width;
    t.height = height;
    t.renderTarget = renderTarget;
    if (renderTarget) GR_TargetRebuildWatch_Made(&m_Rebuilds, width, height);
    if (recordStates && Modelled(width, height)) {
        const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
        if (pixels != nullptr) t.pixels.assign(pixels, pixels + count);
        else t.pixels.assign(count, 0u);
    }
    return handle;
}

// Finds a texture and checks that a non-empty rectangle lies fully inside it, else gives null. The
// test subtracts from the texture's size because x + width could overflow. Example: in a texture
// 64 wide, x = 60 with width 8 fails, since 60 > 56.
GRDeviceRecording::Texture* GRDeviceRecording::Inside(GRHandle texture, int32_t x, int32_t y, int32_t width,
                                                      int32_t height) {
    const auto found = m_Textures.find(texture);
    if (found == m_Textures.end()) return nullptr;
    Texture& t = found->second;
    if (x < 0 || y < 0 || width <= 0 || height <= 0 || x > t.width - width || y > t.height - height) return nullptr;
    return &t;
}

// Only handle 0 is reported as a failure. An unknown handle, a rectangle outside the texture or
// null pixels write nothing and still return true, so the result does not prove that pixels
// changed.
bool GRDeviceRecording::UpdateTexture(GRHandle texture, int32_t x, int32_t y, int32_t width, int32_t height,
                                      const uint32_t* pixels, int32_t pitch) {
    Note("UpdateTexture %u %d %d %d %d", texture, x, y, width, height);
    if (texture == 0) return false;
    Texture* t = Inside(texture, x, y, width, height);
    if (t == nullptr || t->pixels.empty() || pixels == nullptr) return true;  // textures made before are not modelled
    // The pitch counts pixels, not bytes: the pointer steps in 32-bit words, and only the memcpy
    // length is multiplied by 4.
    for (int32_t row = 0; row < height; ++row)
        std::memcpy(t->pixels.data() + static_cast<size_t>(y + row) * static_cast<size_t>(t->width) + x,
                    pixels + static_cast<size_t>(row) * static_cast<size_t>(pitch), static_cast<size_t>(width) * 4);
    return true;
}

void GRDeviceRecording::ReleaseTexture(GRHandle texture) {
    Note("ReleaseTexture %u", texture);
    const auto found = m_Textures.find(texture);
    // The size must be handed to the watch before the erase, which destroys the entry it is read
    // from. Plain textures are not watched.
    if (found != m_Textures.end() && found->second.renderTarget)
        GR_TargetRebuildWatch_Released(&m_Rebuilds, found->second.width, found->second.height);
    m_Textures.erase(texture);
    // Releasing the bound target puts the back buffer in its place; otherwise ReadPixels would
    // look up a handle that is gone and fail.
    if (m_Target == texture) m_Target = 0;
}

void GRDeviceRecording::SetTexture(int32_t stage, GRHandle texture) { Note("SetTexture %d %u", stage, texture); }

// failTargets makes that many bindings of a texture fail, leaving the earlier target bound; going
// back to 0 never fails. Only target 0 is remembered, because Clear and ReadPixels work on no
// other.
bool GRDeviceRecording::SetRenderTarget(int32_t index, GRHandle texture) {
    Note("SetRenderTarget %d %u", index, texture);
    if (texture != 0 && failTargets > 0) {
        --failTargets;
        return false;
    }
    if (index == 0) m_Target = texture;
    return true;
}

// Does no bounds check: callers pass a rectangle that Inside has accepted. A texture without
// pixels reads as zeros. When the pitch is larger than the width, the words between the rows are
// left untouched.
void GRDeviceRecording::CopyOut(const Texture& t, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t* out,
                                int32_t pitch) {
    for (int32_t row = 0; row < height; ++row) {
        uint32_t* to = out + static_cast<size_t>(row) * static_cast<size_t>(pitch);
        if (t.pixels.empty()) {
            std::memset(to, 0, static_cast<size_t>(width) * 4);
            continue;
        }
        std::memcpy(to, t.pixels.data() + static_cast<size_t>(y + row) * static_cast<size_t>(t.width) + x,
                    static_cast<size_t>(width) * 4);
    }
}

bool GRDeviceRecording::ReadTexture(GRHandle texture, int32_t x, int32_t y, int32_t width, int32_t height,
                                    uint32_t* out, int32_t pitch) {
    Note("ReadTexture %u %d %d %d %d", texture, x, y, width, height);
    const Texture* t = Inside(texture, x, y, width, height);
    // A pitch below the width would make each row overwrite the end of the one before.
    if (t == nullptr || out == nullptr || pitch < width) return false;
    CopyOut(*t, x, y, width, height, out, pitch);
    return true;
}

bool GRDeviceRecording::CopyTexture(GRHandle destination, int32_t dx, int32_t dy, GRHandle source, int32_t sx,
                                    int32_t sy, int32_t width, int32_t height) {
    Note("CopyTexture %u %d %d %u %d %d %d %d", destination, dx, dy, source, sx, sy, width, height);
    Texture* to = Inside(destination, dx, dy, width, height);
    const Texture* from = Inside(source, sx, sy, width, height);
    if (to == nullptr || from == nullptr) return false;
    // A destination without pixels takes the copy as done. A source without pixels is different:
    // CopyOut supplies zeros, and those are written into the destination.
    if (to->pixels.empty()) return true;
    // Through a copy: the rectangles may overlap in one texture.
    std::vector<uint32_t> rect(static_cast<size_t>(width) * static_cast<size_t>(height));
    CopyOut(*from, sx, sy, width, height, rect.data(), width);
    for (int32_t row = 0; row < height; ++row)
        std::memcpy(to->pixels.data() + static_cast<size_t>(dy + row) * static_cast<size_t>(to->width) + dx,
                    rect.data() + static_cast<size_t>(row) * static_cast<size_t>(width), static_cast<size_t>(width) * 4);
    return true;
}

GRHandle GRDeviceRecording::CreateVertexBuffer(uint32_t bytes) {
    Note("CreateVertexBuffer %u", bytes);
    const GRHandle handle = m_NextHandle++;
    m_BufferSizes[handle] = bytes;
    return handle;
}

// Checks the range against the size given at creation, then keeps a copy. The offset is tested
// first so that the unsigned subtraction cannot wrap: in a buffer of 100 bytes, 20 bytes at offset
// 90 are refused because only 10 remain. The checks also run when no copies are kept, so the
// return value does not depend on recordStates.
bool GRDeviceRecording::KeepBytes(GRHandle buffer, uint32_t offset, const void* data, uint32_t bytes) {
    const auto size = m_BufferSizes.find(buffer);
    if (size == m_BufferSizes.end() || data == nullptr || offset > size->second || bytes > size->second - offset)
        return false;
    if (!recordStates) return true;  // the headless run keeps no copies
    std::vector<uint8_t>& kept = bufferBytes[buffer];
    // The first write brings the copy to full size with zeros in the gaps; later calls leave the
    // size alone. Draws can therefore check their range against the whole buffer.
    kept.resize(size->second);
    std::memcpy(kept.data() + offset, data, bytes);
    return true;
}

bool GRDeviceRecording::UpdateVertexBuffer(GRHandle buffer, uint32_t offset, const void* data, uint32_t bytes) {
    Note("UpdateVertexBuffer %u %u %u", buffer, offset, bytes);
    return KeepBytes(buffer, offset, data, bytes);
}

// The discard exists only as a word in the journal: bytes from earlier writes stay in the kept
// copy until they are overwritten.
bool GRDeviceRecording::StreamVertexBuffer(GRHandle buffer, uint32_t offset, const void* data, uint32_t bytes) {
    Note("StreamVertexBuffer %u %u %u%s", buffer, offset, bytes, offset == 0 ? " discard" : "");
    return KeepBytes(buffer, offset, data, bytes);
}

// The stream source may still name this buffer afterwards; a draw then finds no bytes and records
// an empty vertex list.
void GRDeviceRecording::ReleaseVertexBuffer(GRHandle buffer) {
    Note("ReleaseVertexBuffer %u", buffer);
    m_BufferSizes.erase(buffer);
    bufferBytes.erase(buffer);
}

// The list must end with stream 0xFF, since nothing else stops the loop. The elements go only into
// the journal, as offset, type, usage and usage index: a FLOAT3 position at offset 0 reads {0 2 0
// 0}. The handle keeps no link to them.
GRHandle GRDeviceRecording::CreateVertexDeclaration(const GRVertexElement* elements) {
    std::string line = "CreateVertexDeclaration";
    for (const GRVertexElement* e = elements; e->stream != 0xFF; ++e) {
        char part[64];
        std::snprintf(part, sizeof part, " {%u %u %u %u}", e->offset, e->type, e->usage, e->usageIndex);
        line += part;
    }
    if (recordStates) journal.push_back(line);  // may be longer than a Note line
    return m_NextHandle++;
}

void GRDeviceRecording::ReleaseVertexDeclaration(GRHandle declaration) {
    Note("ReleaseVertexDeclaration %u", declaration);
}

void GRDeviceRecording::SetVertexDeclaration(GRHandle declaration) { Note("SetVertexDeclaration %u", declaration); }

void GRDeviceRecording::SetStreamSource(GRHandle buffer, uint32_t offset, uint32_t stride) {
    Note("SetStreamSource %u %u %u", buffer, offset, stride);
    streamBuffer = buffer;
    streamOffset = offset;
    streamStride = stride;
}

// The indices are copied, so the caller's array may go away after the call. They are kept even
// when states are not recorded.
GRHandle GRDeviceRecording::CreateIndexBuffer(const uint16_t* data, uint32_t count) {
    Note("CreateIndexBuffer %u", count);
    if (data == nullptr || count == 0) return 0;
    const GRHandle handle = m_NextHandle++;
    indexBuffers[handle].assign(data, data + count);
    return handle;
}

void GRDeviceRecording::ReleaseIndexBuffer(GRHandle buffer) {
    Note("ReleaseIndexBuffer %u", buffer);
    indexBuffers.erase(buffer);
    if (indices == buffer) indices = 0;
}

void GRDeviceRecording::SetIndices(GRHandle buffer) {
    Note("SetIndices %u", buffer);
    indices = buffer;
}

// Ignores the sources and always succeeds. The handle goes into m_Programs but not into
// shaderPrograms, so ProgramUniforms returns an empty list for it.
GRHandle GRDeviceRecording::CreateProgram(const char*, const char*, std::string*) {
    Note("CreateProgram");
    const GRHandle handle = m_NextHandle++;
    m_Programs.insert(handle);
    return handle;
}

void GRDeviceRecording::ReleaseProgram(GRHandle p) {
    Note("ReleaseProgram %u", p);
    m_Programs.erase(p);
    shaderPrograms.erase(p);
    if (program == p) program = 0;
}

void GRDeviceRecording::SetProgram(GRHandle p) {
    Note("SetProgram %u", p);
    program = p;
}

void GRDeviceRecording::SetProgramConstant(const char* name, const float*, int32_t count) {
    Note("SetProgramConstant %s %d", name, count);
}

namespace {

// The shape of a GLSL type name; false for one the recording device does not know.
bool UniformShape(const std::string& type, GRProgramUniform* u) {
    struct Shape {
        const char* name;
        int32_t base, columns, rows;
    };
    static constexpr Shape kShapes[] = {
        {"float", GRUNIFORM_FLOAT, 1, 1}, {"vec2", GRUNIFORM_FLOAT, 2, 1},  {"vec3", GRUNIFORM_FLOAT, 3, 1},
        {"vec4", GRUNIFORM_FLOAT, 4, 1},  {"mat2", GRUNIFORM_FLOAT, 2, 2},  {"mat3", GRUNIFORM_FLOAT, 3, 3},
        {"mat4", GRUNIFORM_FLOAT, 4, 4},  {"int", GRUNIFORM_INT, 1, 1},     {"ivec2", GRUNIFORM_INT, 2, 1},
        {"ivec3", GRUNIFORM_INT, 3, 1},   {"ivec4", GRUNIFORM_INT, 4, 1},   {"bool", GRUNIFORM_BOOL, 1, 1},
        {"bvec2", GRUNIFORM_BOOL, 2, 1},  {"bvec3", GRUNIFORM_BOOL, 3, 1},  {"bvec4", GRUNIFORM_BOOL, 4, 1},
        {"sampler2D", GRUNIFORM_SAMPLER, 1, 1},
    };
    for (const Shape& shape : kShapes)
        if (type == shape.name) {
            u->base = shape.base;
            u->columns = shape.columns;
            u->rows = shape.rows;
            return true;
        }
    // An unknown type leaves *u unchanged; ReadUniforms then skips the declaration, which takes no
    // location.
    return false;
}

// "uniform [precision] type name[n];" declarations, in order.
void ReadUniforms(const char* source, std::vector<GRProgramUniform>* out, int32_t* samplers) {
    // Splits the source into words instead of parsing GLSL. "uniform highp vec4 tint[3];" becomes
    // uniform, highp, vec4, tint, [, 3, ]: the precision word is stepped over, the next two give
    // type and name, and the brackets give 3 elements. A null source counts as empty.
    std::string text = source != nullptr ? source : "";
    for (char& c : text)
        if (c == ';' || c == '\n' || c == '\r' || c == '\t') c = ' ';
    std::vector<std::string> words;
    std::string word;
    // The added space pushes out the last word when the source ends without a separator.
    for (char c : text + " ") {
        if (c == ' ' || c == '[' || c == ']') {
            if (!word.empty()) words.push_back(word);
            if (c != ' ') words.emplace_back(1, c);
            word.clear();
        } else {
            word += c;
        }
    }
    for (size_t i = 0; i + 2 < words.size(); ++i) {
        if (words[i] != "uniform") continue;
        size_t t = i + 1;
        if (words[t] == "lowp" || words[t] == "mediump" || words[t] == "highp") ++t;
        // The loop condition leaves room for a type and a name only; a precision word uses up one
        // of those places, so the end is checked again.
        if (t + 1 >= words.size()) break;
        GRProgramUniform u;
        if (!UniformShape(words[t], &u)) continue;
        u.name = words[t + 1];
        if (t + 4 < words.size() && words[t + 2] == "[" && words[t + 4] == "]")
            u.elements = std::max(1, std::atoi(words[t + 3].c_str()));
        // The list already holds the vertex stage's uniforms when the fragment stage is read. A
        // name declared in both is one uniform of the program and keeps its first location.
        bool known = false;
        for (const GRProgramUniform& other : *out) known = known || other.name == u.name;
        if (known) continue;
        // The location is the position in the list, and an array takes just one. A vec4 followed
        // by two samplers gets locations 0, 1 and 2, and the samplers read stages 0 and 1.
        u.location = static_cast<int32_t>(out->size());
        if (u.base == GRUNIFORM_SAMPLER) u.samplerStage = (*samplers)++;
        out->push_back(u);
    }
}

// The text after "#error" up to the end of its line, when the source has one.
bool SourceError(const char* source, std::string* message) {
    // A plain text search, so "#error" inside a comment or an inactive #if branch counts as well.
    // This lets a source make CreateShaderProgram fail with a known message.
    const char* at = source != nullptr ? std::strstr(source, "#error") : nullptr;
    if (at == nullptr) return false;
    at += 6;
    while (*at == ' ') ++at;
    const char* end = std::strchr(at, '\n');
    *message = end != nullptr ? std::string(at, end) : std::string(at);
    return true;
}

}  // namespace

GRHandle GRDeviceRecording::CreateShaderProgram(const char* vertexSource, const char* fragmentSource,
                                                const char* const* attributes, int32_t attributeCount,
                                                std::string* error, int32_t* errorStage) {
    Note("CreateShaderProgram %d", attributeCount);
    std::string message;
    // A missing source gives 0 without filling in error or errorStage.
    if (vertexSource == nullptr || fragmentSource == nullptr) return 0;
    // The vertex source is tested first and a failure there skips the fragment test, so when both
    // hold "#error" the vertex message and stage 0 are reported.
    const bool vertexFails = SourceError(vertexSource, &message);
    if (vertexFails || SourceError(fragmentSource, &message)) {
        if (error != nullptr) *error = message;
        if (errorStage != nullptr) *errorStage = vertexFails ? 0 : 1;
        return 0;
    }
    ShaderProgram made;
    for (int32_t i = 0; i < attributeCount; ++i) made.attributes.emplace_back(attributes[i] != nullptr ? attributes[i] : "");
    int32_t samplers = 0;
    // The vertex stage goes first, and both calls share one list and one sampler counter, so
    // locations and stages run on from it into the fragment stage.
    ReadUniforms(vertexSource, &made.uniforms, &samplers);
    ReadUniforms(fragmentSource, &made.uniforms, &samplers);
    const GRHandle handle = m_NextHandle++;
    shaderPrograms[handle] = made;
    m_Programs.insert(handle);
    return handle;
}

std::vector<GRProgramUniform> GRDeviceRecording::ProgramUniforms(GRHandle p) {
    const auto found = shaderPrograms.find(p);
    return found != shaderPrograms.end() ? found->second.uniforms : std::vector<GRProgramUniform>{};
}

// Writes the current program, the location, the shape and then the values: one vec3 of 1, 0.5, 0
// at location 2 of program 5 reads "SetProgramUniformF 5 2 3x1 1 0.5 0". The values are kept
// nowhere else, and the location is not checked against the program.
void GRDeviceRecording::SetProgramUniformF(int32_t location, int32_t columns, int32_t count, const float* values) {
    std::string line = "SetProgramUniformF " + std::to_string(program) + " " + std::to_string(location) + " " +
                       std::to_string(columns) + "x" + std::to_string(count);
    for (int32_t i = 0; i < columns * count; ++i) {
        char value[32];
        std::snprintf(value, sizeof value, " %g", static_cast<double>(values[i]));
        line += value;
    }
    if (recordStates) journal.push_back(line);  // may be longer than a Note line
}

void GRDeviceRecording::SetProgramUniformI(int32_t location, int32_t columns, int32_t count, const int32_t* values) {
    std::string line = "SetProgramUniformI " + std::to_string(program) + " " + std::to_string(location) + " " +
                       std::to_string(columns) + "x" + std::to_string(count);
    for (int32_t i = 0; i < columns * count; ++i) {
        line += ' ';
        line += std::to_string(values[i]);
    }
    if (recordStates) journal.push_back(line);  // may be longer than a Note line
}

// The shape in the line is size x count, not the matrix's own dimensions: one 4 x 4 matrix reads
// 4x1 and is followed by 16 values.
void GRDeviceRecording::SetProgramUniformMatrix(int32_t location, int32_t size, int32_t count, const float* values) {
    std::string line = "SetProgramUniformMatrix " + std::to_string(program) + " " + std::to_string(location) + " " +
                       std::to_string(size) + "x" + std::to_string(count);
    for (int32_t i = 0; i < size * size * count; ++i) {
        char value[32];
        std::snprintf(value, sizeof value, " %g", static_cast<double>(values[i]));
        line += value;
    }
    if (recordStates) journal.push_back(line);  // may be longer than a Note line
}

// Adds one entry to drawnWorlds and one to drawnVertices on every recorded draw, even when nothing
// can be read, so the same index in both lists means the same draw.
void GRDeviceRecording::DrawPrimitive(GRPrimitive kind, uint32_t startVertex, uint32_t primitiveCount) {
    Note("DrawPrimitive %d %u %u", static_cast<int32_t>(kind), startVertex, primitiveCount);
    if (!recordStates) return;
    drawnWorlds.push_back(transforms[GRT_WORLD]);
    const auto kept = bufferBytes.find(streamBuffer);
    // Computed in 64 bits, because start times stride can exceed 32. Two triangles of a list from
    // vertex 6, with offset 48 and stride 24, start at 48 + 144 = 192 and take 6 * 24 = 144 bytes,
    // up to 336.
    const uint64_t from = streamOffset + static_cast<uint64_t>(startVertex) * streamStride;
    const uint64_t bytes = static_cast<uint64_t>(GR_PrimitiveVertexCount(kind, primitiveCount)) * streamStride;
    if (kept == bufferBytes.end() || from + bytes > kept->second.size()) {
        drawnVertices.emplace_back();  // nothing readable was bound
        return;
    }
    drawnVertices.emplace_back(kept->second.begin() + static_cast<ptrdiff_t>(from),
                               kept->second.begin() + static_cast<ptrdiff_t>(from + bytes));
}

// Stores the vertices unrolled in index order, so the result has the form of a draw without
// indices: a quad with indices 0, 1, 2, 2, 1, 3 gives six vertices. It also adds exactly one entry
// to each of the two lists.
void GRDeviceRecording::DrawIndexedPrimitive(GRPrimitive kind, uint32_t startIndex, uint32_t primitiveCount) {
    Note("DrawIndexedPrimitive %d %u %u", static_cast<int32_t>(kind), startIndex, primitiveCount);
    if (!recordStates) return;
    drawnWorlds.push_back(transforms[GRT_WORLD]);
    const auto kept = bufferBytes.find(streamBuffer);
    const auto list = indexBuffers.find(indices);
    const uint64_t count = GR_PrimitiveVertexCount(kind, primitiveCount);
    std::vector<uint8_t> vertices;
    // count is 64-bit, so the sum cannot wrap and let a range past the end of the index list
    // through.
    if (kept != bufferBytes.end() && list != indexBuffers.end() && startIndex + count <= list->second.size()) {
        for (uint64_t i = startIndex; i < startIndex + count; ++i) {
            const uint64_t from = streamOffset + static_cast<uint64_t>(list->second[i]) * streamStride;
            if (from + streamStride > kept->second.size()) {
                vertices.clear();  // an index past the buffer: nothing readable
                break;
            }
            vertices.insert(vertices.end(), kept->second.begin() + static_cast<ptrdiff_t>(from),
                            kept->second.begin() + static_cast<ptrdiff_t>(from + streamStride));
        }
    }
    drawnVertices.push_back(std::move(vertices));
}

// Reads the texture bound as target 0, or else the back buffer. Draws paint nothing, so the back
// buffer shows only its clears over black.
bool GRDeviceRecording::ReadPixels(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t* out) {
    if (m_Target != 0) {
        const Texture* t = Inside(m_Target, x, y, width, height);
        if (t == nullptr || out == nullptr) return false;
        CopyOut(*t, x, y, width, height, out, width);
        return true;
    }
    // Unlike Inside, this accepts a width or height of 0 and then returns true without writing.
    if (!m_ColourModelled || x < 0 || y < 0 || width < 0 || height < 0 || x > params.width - width ||
        y > params.height - height)
        return false;
    // Waiting clears have to be painted before the read. If none were queued the picture may not
    // exist yet, and the Colour() call after this makes it, so that m_Colour can be indexed.
    ApplyPendingClears();
    Colour();
    for (int32_t row = 0; row < height; ++row)
        for (int32_t col = 0; col < width; ++col)
            out[static_cast<size_t>(row) * static_cast<size_t>(width) + col] =
                m_Colour[static_cast<size_t>(y + row) * static_cast<size_t>(params.width) + x + col];
    return true;
}
