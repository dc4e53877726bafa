#pragma once
// The graphics device: the one small interface every drawing path of the
// runner goes through, with two back ends behind it: OpenGL 3.3 core over an
// SDL2 window (Linux/GR_DeviceGLM) and a recording device that draws nothing
// and keeps a journal of the calls it got (GR_DeviceRecording; the headless
// run and the unit tests use it).
//
// The interface speaks the runner's own conventions, which are those of the
// Direct3D 9 layer it was written against:
// - render and sampler states are numbered as Direct3D 9 numbers them
//   (GRDeviceRenderState, GRDeviceSamplerState), with their values;
// - matrices are 4 x 4 floats, row-major, row-vector convention (translation
//   in row 3), and clip-space depth runs from 0 to 1;
// - colours are 32-bit 0xAARRGGBB words (bytes blue, green, red, alpha), and
//   so are pixels handed in and read back, rows top-down without gaps;
// - viewports and rectangles count y downward from the top of the target.
// An OpenGL back end converts where data reaches OpenGL and nowhere else.
//
// Handles are small positive integers; 0 names nothing (for render targets,
// the back buffer). Main thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "Files/Graphics_API/GR_DeviceCounts.h"

// --- values ------------------------------------------------------------------------

struct GRMatrix {
    float m[4][4];
};

// A script colour 0x00BBGGRR (any top byte passed through) as the device's
// 0xAARRGGBB, and back: red and blue change places.
constexpr uint32_t GR_SwapRedBlue(uint32_t colour) {
    return (colour & 0xFF00FF00u) | ((colour & 0xFFu) << 16) | ((colour >> 16) & 0xFFu);
}

// Direct3D 9 render-state numbers (the values the state cache's translation sends).
enum GRDeviceRenderState : uint32_t {
    GRRS_ZENABLE = 7,
    GRRS_FILLMODE = 8,
    GRRS_SHADEMODE = 9,
    GRRS_ZWRITEENABLE = 14,
    GRRS_ALPHATESTENABLE = 15,
    GRRS_SRCBLEND = 19,
    GRRS_DESTBLEND = 20,
    GRRS_CULLMODE = 22,
    GRRS_ZFUNC = 23,
    GRRS_ALPHAREF = 24,
    GRRS_ALPHAFUNC = 25,
    GRRS_ALPHABLENDENABLE = 27,
    GRRS_FOGENABLE = 28,
    GRRS_FOGCOLOR = 34,
    GRRS_FOGTABLEMODE = 35,
    GRRS_FOGSTART = 36,
    GRRS_FOGEND = 37,
    GRRS_RANGEFOGENABLE = 48,
    GRRS_STENCILENABLE = 52,
    GRRS_STENCILFAIL = 53,
    GRRS_STENCILZFAIL = 54,
    GRRS_STENCILPASS = 55,
    GRRS_STENCILFUNC = 56,
    GRRS_STENCILREF = 57,
    GRRS_STENCILMASK = 58,
    GRRS_STENCILWRITEMASK = 59,
    GRRS_LIGHTING = 137,
    GRRS_AMBIENT = 139,
    GRRS_FOGVERTEXMODE = 140,
    GRRS_COLORWRITEENABLE = 168,
};

// Shade modes (GRRS_SHADEMODE): flat shading colours a primitive with its first vertex.
constexpr uint32_t kGRShadeFlat = 1;
constexpr uint32_t kGRShadeGouraud = 2;

// Direct3D 9 sampler-state numbers and the values the cache sends.
enum GRDeviceSamplerState : uint32_t {
    GRSAMP_ADDRESSU = 1,
    GRSAMP_ADDRESSV = 2,
    GRSAMP_MAGFILTER = 5,
    GRSAMP_MINFILTER = 6,
};
constexpr uint32_t kGRFilterPoint = 1;
constexpr uint32_t kGRFilterLinear = 2;
constexpr uint32_t kGRAddressWrap = 1;
constexpr uint32_t kGRAddressClamp = 3;
constexpr int32_t kGRSamplerStages = 8;

// Clear flags: bit 0 colour target, bit 1 depth buffer, bit 2 stencil.
constexpr uint32_t kGRClearTarget = 1;
constexpr uint32_t kGRClearDepth = 2;
constexpr uint32_t kGRClearStencil = 4;
constexpr uint32_t kGRClearAll = 7;

// The three transforms the device holds.
enum GRTransform : int32_t { GRT_VIEW = 0, GRT_PROJECTION = 1, GRT_WORLD = 2 };

// Primitive kinds (1 point list ... 6 triangle fan).
enum GRPrimitive : int32_t {
    GRPT_POINTLIST = 1,
    GRPT_LINELIST = 2,
    GRPT_LINESTRIP = 3,
    GRPT_TRIANGLELIST = 4,
    GRPT_TRIANGLESTRIP = 5,
    GRPT_TRIANGLEFAN = 6,
};
// Vertices that `primitives` primitives of the kind use (0 for an unknown kind).
uint32_t GR_PrimitiveVertexCount(GRPrimitive kind, uint32_t primitives);

// Element types and usages of a vertex declaration, as Direct3D 9 numbers them.
enum GRDeclType : uint8_t {
    GRDECLTYPE_FLOAT1 = 0,
    GRDECLTYPE_FLOAT2 = 1,
    GRDECLTYPE_FLOAT3 = 2,
    GRDECLTYPE_FLOAT4 = 3,
    GRDECLTYPE_D3DCOLOR = 4,
    GRDECLTYPE_UBYTE4 = 5,
    GRDECLTYPE_UNUSED = 17,
};
enum GRDeclUsage : uint8_t {
    GRDECLUSAGE_POSITION = 0,
    GRDECLUSAGE_BLENDWEIGHT = 1,
    GRDECLUSAGE_NORMAL = 3,
    GRDECLUSAGE_TEXCOORD = 5,
    GRDECLUSAGE_TANGENT = 6,
    GRDECLUSAGE_BINORMAL = 7,
    GRDECLUSAGE_TESSFACTOR = 8,
    GRDECLUSAGE_POSITIONT = 9,
    GRDECLUSAGE_COLOR = 10,
    GRDECLUSAGE_FOG = 11,
    GRDECLUSAGE_DEPTH = 12,
    GRDECLUSAGE_SAMPLE = 13,
};
// One element of a vertex declaration (8 bytes, as Direct3D 9 lays it out);
// the list ends with stream 0xFF.
struct GRVertexElement {
    uint16_t stream;
    uint16_t offset;
    uint8_t type;
    uint8_t method;
    uint8_t usage;
    uint8_t usageIndex;
};
constexpr GRVertexElement kGRDeclEnd = {0xFF, 0, GRDECLTYPE_UNUSED, 0, 0, 0};

// Fixed-function lighting: Direct3D 9's lights and material. With
// GRRS_LIGHTING on, a vertex's colour becomes the ambient render state (a
// 0xAARRGGBB word) times the material's ambient, plus its own colour (the
// diffuse material source) times the sum of the enabled lights' diffuse
// colours, each scaled by N.L and the light's attenuation, clamped to 0..1;
// the vertex keeps its alpha. Positions, directions and normals are in world space.
constexpr int32_t kGRLights = 8;
enum GRLightType : int32_t { GRLIGHT_POINT = 1, GRLIGHT_SPOT = 2, GRLIGHT_DIRECTIONAL = 3 };
struct GRColourValue {
    float r = 0.0f, g = 0.0f, b = 0.0f, a = 0.0f;
};
struct GRLight {
    int32_t type = GRLIGHT_DIRECTIONAL;
    GRColourValue diffuse, specular, ambient;
    float position[3] = {};
    float direction[3] = {};  // where the light shines to
    float range = 0.0f, falloff = 0.0f;
    float attenuation0 = 0.0f, attenuation1 = 0.0f, attenuation2 = 0.0f;  // 1 / (a0 + a1 d + a2 d^2)
    float theta = 0.0f, phi = 0.0f;
};
struct GRMaterial {
    GRColourValue diffuse, ambient, specular, emissive;
    float power = 0.0f;
};

// What the device is created or reset with.
struct GRPresentParams {
    int32_t width = 640;
    int32_t height = 480;
    bool windowed = true;
    int32_t backBufferCount = 1;
    int32_t swapEffect = 0;       // GRSwapEffect
    int32_t depthStencilBits = 24;  // 24: D24S8; 16: D16 without stencil
    int32_t multisample = 0;      // 0, 2, 4, 8 or 16 samples
    int32_t presentInterval = 0;  // GRPresentInterval
    bool softwareVertexProcessing = false;
};
enum GRSwapEffect : int32_t { GRSWAP_DISCARD = 1, GRSWAP_COPY = 3, GRSWAP_FLIPEX = 5 };
// DEFAULT and ONE wait for the vertical blank, IMMEDIATE does not.
enum GRPresentInterval : int32_t { GRPRESENT_DEFAULT = 0, GRPRESENT_ONE = 1, GRPRESENT_IMMEDIATE = 2 };

struct GRDeviceCaps {
    int32_t simultaneousRenderTargets = 1;
    bool tableFog = true;   // fog computed per pixel from the depth
    bool vertexFog = true;
    bool shaderModel2 = true;
};

enum GRDeviceStatus : int32_t { GRDEVICE_OK = 0, GRDEVICE_LOST = 1, GRDEVICE_NOTRESET = 2 };

struct GRViewport {
    int32_t x = 0, y = 0, width = 0, height = 0;
    float minZ = 0.0f, maxZ = 1.0f;
};

using GRHandle = uint32_t;

// One active uniform of a program made from a shader's sources.
enum GRUniformBase : int32_t { GRUNIFORM_FLOAT = 0, GRUNIFORM_INT = 1, GRUNIFORM_BOOL = 2, GRUNIFORM_SAMPLER = 3 };
struct GRProgramUniform {
    std::string name;          // as declared, without an array's "[0]"
    int32_t location = -1;     // what the SetProgramUniform calls take
    int32_t base = GRUNIFORM_FLOAT;
    int32_t columns = 1;       // vec3: 3 columns, 1 row; mat4: 4 x 4; a sampler: 1 x 1
    int32_t rows = 1;
    int32_t elements = 1;      // the array length, 1 for a single value
    int32_t samplerStage = -1; // samplers: the texture stage they read
};

// --- the interface ---------------------------------------------------------------------

class IGraphicsDevice {
public:
    virtual ~IGraphicsDevice() = default;

    // The back end's name for the log ("OpenGL 3.3 core", "recording").
    virtual const char* Name() const = 0;
    // What draws for it once made (OpenGL's renderer string); empty for a back
    // end without hardware behind it.
    virtual std::string AdapterDescription() const { return std::string(); }

    // --- lifecycle ---
    // Makes the device for the main window; false leaves no device.
    virtual bool Create(const GRPresentParams& params) = 0;
    // The back buffer again with new parameters; every texture, buffer,
    // declaration and program made before stays valid.
    virtual bool Reset(const GRPresentParams& params) = 0;
    virtual GRDeviceStatus TestCooperativeLevel() = 0;
    virtual void Release() = 0;
    virtual GRDeviceCaps Caps() const = 0;
    // Whether the back buffer can be multisampled with that many samples.
    virtual bool CheckMultiSample(int32_t samples) = 0;
    // Whether the vertical blank is being drawn (false when it cannot be told).
    virtual bool InVerticalBlank() = 0;
    // What the back end holds alive now, and how often a render target was
    // made again at the size of one released in the same frame.
    virtual GRDeviceCounts Counts() const = 0;

    // --- the frame ---
    virtual bool BeginScene() = 0;
    virtual void EndScene() = 0;
    virtual bool Present() = 0;
    // Clears the viewport's part of the bound targets.
    virtual void Clear(uint32_t flags, uint32_t colour, float z, uint32_t stencil) = 0;
    virtual void SetViewport(const GRViewport& viewport) = 0;

    // --- states ---
    virtual void SetRenderState(GRDeviceRenderState state, uint32_t value) = 0;
    virtual void SetSamplerState(int32_t stage, GRDeviceSamplerState state, uint32_t value) = 0;
    // Stage 0: texture times vertex colour (true) or the texture alone.
    virtual void SetTextureStageOps(bool modulate) = 0;
    virtual void SetTransform(GRTransform kind, const GRMatrix& matrix) = 0;
    // Light slots 0 to 7 (others change nothing); a light starts disabled.
    virtual void SetLight(int32_t index, const GRLight& light) = 0;
    virtual void LightEnable(int32_t index, bool on) = 0;
    virtual void SetMaterial(const GRMaterial& material) = 0;

    // --- textures and render targets ---
    // `pixels`, when given, are the texture's first contents (width x height
    // A8R8G8B8, rows top-down without gaps): made with them, a texture is not
    // first cleared and then written again.
    virtual GRHandle CreateTexture(int32_t width, int32_t height, bool renderTarget,
                                   const uint32_t* pixels = nullptr) = 0;
    // A rectangle of A8R8G8B8 pixels, rows top-down, `pitch` pixels apart.
    virtual bool UpdateTexture(GRHandle texture, int32_t x, int32_t y, int32_t width, int32_t height,
                               const uint32_t* pixels, int32_t pitch) = 0;
    virtual void ReleaseTexture(GRHandle texture) = 0;
    virtual void SetTexture(int32_t stage, GRHandle texture) = 0;
    // Target `index` (0 to 3): a render-target texture, or 0 (target 0: the back buffer; others: none).
    virtual bool SetRenderTarget(int32_t index, GRHandle texture) = 0;
    // A rectangle of a texture's A8R8G8B8 pixels, rows top-down, written
    // `pitch` pixels apart; false when it does not lie inside the texture.
    virtual bool ReadTexture(GRHandle texture, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t* out,
                             int32_t pitch) = 0;
    // A rectangle of one texture into another (or elsewhere in the same one);
    // false when either rectangle does not lie inside its texture.
    virtual bool CopyTexture(GRHandle destination, int32_t dx, int32_t dy, GRHandle source, int32_t sx, int32_t sy,
                             int32_t width, int32_t height) = 0;

    // --- vertex data ---
    virtual GRHandle CreateVertexBuffer(uint32_t bytes) = 0;
    virtual bool UpdateVertexBuffer(GRHandle buffer, uint32_t offset, const void* data, uint32_t bytes) = 0;
    // Streaming writes of a buffer used as a ring: a write at offset 0 first
    // discards the old contents (the GPU may still be drawing them: the store
    // is orphaned), a write further on appends without waiting for the GPU,
    // because the caller never writes where a pending draw reads.
    virtual bool StreamVertexBuffer(GRHandle buffer, uint32_t offset, const void* data, uint32_t bytes) = 0;
    virtual void ReleaseVertexBuffer(GRHandle buffer) = 0;
    // Elements up to the end marker (stream 0xFF).
    virtual GRHandle CreateVertexDeclaration(const GRVertexElement* elements) = 0;
    virtual void ReleaseVertexDeclaration(GRHandle declaration) = 0;
    virtual void SetVertexDeclaration(GRHandle declaration) = 0;
    virtual void SetStreamSource(GRHandle buffer, uint32_t offset, uint32_t stride) = 0;
    // A buffer of `count` 16-bit vertex indices, fixed at creation; 0 when none
    // can be made. SetIndices selects the one DrawIndexedPrimitive reads.
    virtual GRHandle CreateIndexBuffer(const uint16_t* indices, uint32_t count) = 0;
    virtual void ReleaseIndexBuffer(GRHandle buffer) = 0;
    virtual void SetIndices(GRHandle buffer) = 0;

    // --- programs (GLSL sources; 0 selects the built-in fixed-function program) ---
    virtual GRHandle CreateProgram(const char* vertexSource, const char* fragmentSource, std::string* error) = 0;
    virtual void ReleaseProgram(GRHandle program) = 0;
    virtual void SetProgram(GRHandle program) = 0;
    // A float uniform (count floats: 1 to 4, or 16 for a row-major matrix) of the current program.
    virtual void SetProgramConstant(const char* name, const float* values, int32_t count) = 0;
    // A program of a game's shader: the vertex attributes are bound in the
    // order given (attribute i reads element i of the vertex declaration),
    // each sampler uniform reads its own stage (in the order the program lists
    // them), and the program's positions get the device's own clip-space rules
    // applied after its vertex stage. 0 on failure, with the compiler's or
    // linker's message and the stage that failed (0 vertex, 1 fragment or link).
    virtual GRHandle CreateShaderProgram(const char* vertexSource, const char* fragmentSource,
                                         const char* const* attributes, int32_t attributeCount,
                                         std::string* error, int32_t* errorStage) = 0;
    // The active uniforms of such a program (none for an unknown handle).
    virtual std::vector<GRProgramUniform> ProgramUniforms(GRHandle program) = 0;
    // Values for a uniform of the current program: `count` elements of
    // `columns` components (floats, or 32-bit integers for int and bool
    // uniforms), or `count` row-major size x size matrices (size 2, 3 or 4).
    virtual void SetProgramUniformF(int32_t location, int32_t columns, int32_t count, const float* values) = 0;
    virtual void SetProgramUniformI(int32_t location, int32_t columns, int32_t count, const int32_t* values) = 0;
    virtual void SetProgramUniformMatrix(int32_t location, int32_t size, int32_t count, const float* values) = 0;

    // --- drawing and read-back ---
    virtual void DrawPrimitive(GRPrimitive kind, uint32_t startVertex, uint32_t primitiveCount) = 0;
    // Primitives whose vertices are picked by the current indices, from
    // `startIndex` on; index i names vertex i of the stream source.
    virtual void DrawIndexedPrimitive(GRPrimitive kind, uint32_t startIndex, uint32_t primitiveCount) = 0;
    // A8R8G8B8 pixels of target 0, rows top-down.
    virtual bool ReadPixels(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t* out) = 0;
};

// The device that the graphics layer draws with, or null. The layer owns it
// from GR_D3D_CreateDevice to GR_D3D_Release.
extern IGraphicsDevice* g_pGRDevice;

// Which back end GR_D3D_CreateDevice makes: null (the default) chooses by
// the run: the recording device with -headless, OpenGL otherwise. Tests
// install a maker of their own.
using GRDeviceFactory = IGraphicsDevice* (*)();
void GR_Device_SetFactory(GRDeviceFactory factory);
IGraphicsDevice* GR_Device_Make();
