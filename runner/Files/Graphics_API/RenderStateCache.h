#pragma once
// The render-state and sampler-state cache: every fixed-function state the
// runner changes goes through here, never straight to the device. A setter
// records the wanted value and marks the state dirty only while it differs
// from what the device holds; GraphicsFlush draws the open batch with the old
// states and then sends every dirty state, in ascending order, once. Setting
// a state back to what the device holds before the next draw clears its
// dirty bit again, so the open batch stays open.
//
// 33 render states and 8 stages x 4 sampler states, under the runner's own
// numbering (kRS_*, kSamp*); GR_TranslateRenderState and
// GR_TranslateSamplerState map them to the device's. Main thread only.

#include <cstdint>

// Internal render-state indices.
enum RenderStateIndex : int32_t {
    kRS_None = 0,
    kRS_ZEnable = 1,
    kRS_FillMode = 2,
    kRS_ShadeMode = 3,
    kRS_ZWriteEnable = 4,
    kRS_AlphaTestEnable = 5,
    kRS_SrcBlend = 6,
    kRS_DestBlend = 7,
    kRS_CullMode = 8,
    kRS_ZFunc = 9,
    kRS_AlphaRef = 10,
    kRS_AlphaFunc = 11,
    kRS_AlphaBlendEnable = 12,
    kRS_FogEnable = 13,
    kRS_Unused14 = 14,
    kRS_FogColour = 15,
    kRS_FogTableMode = 16,
    kRS_FogStart = 17,
    kRS_FogEnd = 18,
    kRS_Unused19 = 19,
    kRS_RangeFogEnable = 20,
    kRS_Lighting = 21,
    kRS_Unused22 = 22,
    kRS_FogVertexMode = 23,
    kRS_ColourWriteEnable = 24,
    kRS_StencilEnable = 25,
    kRS_StencilFail = 26,
    kRS_StencilZFail = 27,
    kRS_StencilPass = 28,
    kRS_StencilFunc = 29,
    kRS_StencilRef = 30,
    kRS_StencilMask = 31,
    kRS_StencilWriteMask = 32,
};
constexpr int32_t kRenderStateCount = 33;
constexpr int32_t kSamplerStageCount = 8;
constexpr int32_t kSamplerKindCount = 4;
constexpr int32_t kSamplerStateCount = kSamplerStageCount * kSamplerKindCount;

// Sampler kinds: 0 stores linear, non-zero point; 0 stores wrap, non-zero clamp.
enum SamplerKind : int32_t { kSampMagFilter = 0, kSampMinFilter = 1, kSampAddressU = 2, kSampAddressV = 3 };

struct RenderStateCache {
    uint64_t renderDirty;
    int32_t appliedRender[kRenderStateCount];
    int32_t wantedRender[kRenderStateCount];
    uint64_t samplerDirty;
    int32_t appliedSampler[kSamplerStateCount];
    int32_t wantedSampler[kSamplerStateCount];
    uint64_t anyDirty;  // renderDirty | samplerDirty: the batcher tests this one word
    int32_t savedRender[kRenderStateCount];
    int32_t savedSampler[kSamplerStateCount];

    static void Reset();
    static void SetRenderState(int32_t index, int32_t value);
    static void SetSamplerState(int32_t stage, int32_t kind, int32_t value);
    static int32_t GetRenderState(int32_t index);
    static int32_t GetSamplerState(int32_t stage, int32_t kind);
    static void SaveWanted();
    static void RestoreWanted();
    // Sends every dirty state to the device (GraphicsFlush and ApplyAll only).
    static void ApplyToDevice();
    // Marks everything dirty and applies it: the device's own states cannot be trusted.
    static void ApplyAll();
    // The 32 wanted render values of indices 1 to 32 into out (32 words);
    // returns 32. The debugger link writes them into its buffer.
    static int32_t WriteTo(uint32_t* out);
};

extern RenderStateCache g_RenderStateCache;

// The value of a render state's default after a reset.
int32_t RenderStateCache_Default(int32_t index);

// One device call for a cached state, translated as the tables say; the
// unsent indices (0, 14, 19, 22, above 32) and stages above 7 send nothing.
void GR_TranslateRenderState(int32_t index, int32_t value);
void GR_TranslateSamplerState(int32_t stage, int32_t kind, int32_t value);
