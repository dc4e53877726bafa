#pragma once
// The recording device: draws nothing, keeps a journal of every call as one
// line of text ("SetRenderState 7 1"), and models only what read-back needs:
// the back buffer and, while it keeps a journal, every texture's pixels, which
// Clear (of the bound target), texture updates and copies fill. The back
// buffer's clears wait until a read needs their pixels (a clear of all of it
// drops those before): a run that never reads it (the headless one) fills no
// pixels every frame. The headless run draws with it and the unit tests read
// its journal to see what reached the device.

#include <map>
#include <set>
#include <string>
#include <vector>

#include "Files/Graphics_API/GR_Device.h"

class GRDeviceRecording : public IGraphicsDevice {
public:
    // --- what the tests read and steer ---
    std::vector<std::string> journal;
    int32_t failCreates = 0;   // this many Create calls fail before one succeeds
    int32_t failResets = 0;    // likewise for Reset
    int32_t failTargets = 0;   // likewise for SetRenderTarget of a texture (0 still succeeds)
    GRDeviceStatus status = GRDEVICE_OK;
    GRDeviceCaps caps;
    bool recordStates = true;  // false: the headless run keeps no journal

    // The lines that begin with prefix, in order.
    std::vector<std::string> Lines(const std::string& prefix) const;
    void ClearJournal() { journal.clear(); }
    GRPresentParams params;    // of the last successful Create or Reset

    const char* Name() const override { return "recording"; }
    bool Create(const GRPresentParams& params) override;
    bool Reset(const GRPresentParams& params) override;
    GRDeviceStatus TestCooperativeLevel() override;
    void Release() override;
    GRDeviceCaps Caps() const override { return caps; }
    bool CheckMultiSample(int32_t samples) override;
    bool InVerticalBlank() override { return true; }
    // Textures, vertex buffers and programs it holds (no framebuffers or renderbuffers).
    GRDeviceCounts Counts() const override;

    bool BeginScene() override;
    void EndScene() override;
    bool Present() override;
    void Clear(uint32_t flags, uint32_t colour, float z, uint32_t stencil) override;
    void SetViewport(const GRViewport& viewport) override;

    void SetRenderState(GRDeviceRenderState state, uint32_t value) override;
    void SetSamplerState(int32_t stage, GRDeviceSamplerState state, uint32_t value) override;
    void SetTextureStageOps(bool modulate) override;
    void SetTransform(GRTransform kind, const GRMatrix& matrix) override;
    void SetLight(int32_t index, const GRLight& light) override;
    void LightEnable(int32_t index, bool on) override;
    void SetMaterial(const GRMaterial& material) override;

    GRHandle CreateTexture(int32_t width, int32_t height, bool renderTarget, const uint32_t* pixels = nullptr) override;
    bool UpdateTexture(GRHandle texture, int32_t x, int32_t y, int32_t width, int32_t height, const uint32_t* pixels,
                       int32_t pitch) override;
    void ReleaseTexture(GRHandle texture) override;
    void SetTexture(int32_t stage, GRHandle texture) override;
    bool SetRenderTarget(int32_t index, GRHandle texture) override;
    bool ReadTexture(GRHandle texture, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t* out,
                     int32_t pitch) override;
    bool CopyTexture(GRHandle destination, int32_t dx, int32_t dy, GRHandle source, int32_t sx, int32_t sy,
                     int32_t width, int32_t height) override;

    GRHandle CreateVertexBuffer(uint32_t bytes) override;
    bool UpdateVertexBuffer(GRHandle buffer, uint32_t offset, const void* data, uint32_t bytes) override;
    bool StreamVertexBuffer(GRHandle buffer, uint32_t offset, const void* data, uint32_t bytes) override;
    void ReleaseVertexBuffer(GRHandle buffer) override;
    GRHandle CreateVertexDeclaration(const GRVertexElement* elements) override;
    void ReleaseVertexDeclaration(GRHandle declaration) override;
    void SetVertexDeclaration(GRHandle declaration) override;
    void SetStreamSource(GRHandle buffer, uint32_t offset, uint32_t stride) override;
    GRHandle CreateIndexBuffer(const uint16_t* indices, uint32_t count) override;
    void ReleaseIndexBuffer(GRHandle buffer) override;
    void SetIndices(GRHandle buffer) override;

    GRHandle CreateProgram(const char* vertexSource, const char* fragmentSource, std::string* error) override;
    void ReleaseProgram(GRHandle program) override;
    void SetProgram(GRHandle program) override;
    void SetProgramConstant(const char* name, const float* values, int32_t count) override;
    // Reads the uniform declarations of the sources ("uniform <type> <name>[n];",
    // vertex source first, a name declared in both once); a source with an
    // "#error" line fails with the rest of that line as the message.
    GRHandle CreateShaderProgram(const char* vertexSource, const char* fragmentSource, const char* const* attributes,
                                 int32_t attributeCount, std::string* error, int32_t* errorStage) override;
    std::vector<GRProgramUniform> ProgramUniforms(GRHandle program) override;
    void SetProgramUniformF(int32_t location, int32_t columns, int32_t count, const float* values) override;
    void SetProgramUniformI(int32_t location, int32_t columns, int32_t count, const int32_t* values) override;
    void SetProgramUniformMatrix(int32_t location, int32_t size, int32_t count, const float* values) override;

    void DrawPrimitive(GRPrimitive kind, uint32_t startVertex, uint32_t primitiveCount) override;
    // Kept in drawnVertices as the vertices the indices pick, in index order.
    void DrawIndexedPrimitive(GRPrimitive kind, uint32_t startIndex, uint32_t primitiveCount) override;
    bool ReadPixels(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t* out) override;

    // The last matrix set for each transform (as the device received it).
    GRMatrix transforms[3] = {};
    GRViewport viewport;
    // The lights, their switches and the material as last set.
    GRLight lights[kGRLights];
    bool lightsOn[kGRLights] = {};
    GRMaterial material;
    // The bytes written into each vertex buffer, and the stream source last
    // set, so that tests can read back the vertices a draw call used.
    std::map<GRHandle, std::vector<uint8_t>> bufferBytes;
    GRHandle streamBuffer = 0;
    uint32_t streamOffset = 0, streamStride = 0;
    std::map<GRHandle, std::vector<uint16_t>> indexBuffers;
    GRHandle indices = 0;
    // The vertices of the draw calls so far (stride bytes each), in order,
    // and the world matrix each was drawn with.
    std::vector<std::vector<uint8_t>> drawnVertices;
    std::vector<GRMatrix> drawnWorlds;
    // Programs made from shader sources: their attribute names in binding
    // order and their uniforms; the program set last.
    struct ShaderProgram {
        std::vector<std::string> attributes;
        std::vector<GRProgramUniform> uniforms;
    };
    std::map<GRHandle, ShaderProgram> shaderPrograms;
    GRHandle program = 0;

private:
    struct Texture {
        int32_t width = 0, height = 0;
        bool renderTarget = false;
        std::vector<uint32_t> pixels;  // empty while no journal is kept (the headless run)
    };
    // The texture's rectangle, or null when it does not lie inside.
    Texture* Inside(GRHandle texture, int32_t x, int32_t y, int32_t width, int32_t height);
    static void CopyOut(const Texture& t, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t* out,
                        int32_t pitch);
    void TakeParams(const GRPresentParams& p);  // and a back buffer of that size, made on first use
    std::vector<uint32_t>& Colour();            // the back buffer (black when new), its clears not applied
    void FillBackBuffer(const GRViewport& area, uint32_t colour);
    void ApplyPendingClears();
    void Note(const char* format, ...) __attribute__((format(printf, 2, 3)));
    bool KeepBytes(GRHandle buffer, uint32_t offset, const void* data, uint32_t bytes);
    GRHandle m_NextHandle = 1;
    std::map<GRHandle, uint32_t> m_BufferSizes;
    std::vector<uint32_t> m_Colour;  // back buffer, params.width x params.height; made by Colour()
    bool m_ColourModelled = false;   // the size is one the back buffer is kept for
    // Clears of the back buffer not yet applied, oldest first: nothing has read them.
    struct PendingClear {
        GRViewport area;
        uint32_t colour;
    };
    std::vector<PendingClear> m_PendingClears;
    std::map<GRHandle, Texture> m_Textures;
    std::set<GRHandle> m_Programs;
    GRTargetRebuildWatch m_Rebuilds;
    GRHandle m_Target = 0;           // texture bound as target 0; 0: the back buffer
};
