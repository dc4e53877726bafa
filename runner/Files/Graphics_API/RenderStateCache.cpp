/*
 * Keeps two copies of the fixed-function states, the value callers want and the value last sent,
 * with one dirty bit per state where they may differ. Setters and getters work in memory alone and
 * reach no device. ApplyToDevice walks the dirty bits, sends the wanted values through the two
 * translation functions at the end and then records them as applied. The methods are static and
 * share the one global cache without a lock. Reset and ApplyAll mark render states dirty
 * regardless of the recorded values, which forces a resend.
 */
#include "Files/Graphics_API/RenderStateCache.h"

#include "Files/Graphics_API/GR_Device.h"
#include "Files/Graphics_API/Graphics_States.h"

// Starts zeroed: until Reset runs, the wanted render values are 0 rather than kDefaults, and no
// bit is dirty.
RenderStateCache g_RenderStateCache = {};

namespace {

// One bit per state. The 64-bit one matters: 33 render states do not fit in 32 bits, and shifting
// a 32-bit one by the 32 sampler states would be undefined.
constexpr uint64_t kAllRender = (uint64_t{1} << kRenderStateCount) - 1;
constexpr uint64_t kAllSampler = (uint64_t{1} << kSamplerStateCount) - 1;

// The defaults after a reset, by index (index 0 keeps whatever it held).
constexpr int32_t kDefaults[kRenderStateCount] = {
    0,   // 0 never sent
    0,   // 1 depth test
    3,   // 2 solid
    2,   // 3 Gouraud
    1,   // 4 depth writes
    0,   // 5 alpha test
    5,   // 6 source alpha
    6,   // 7 inverse source alpha
    0,   // 8 no culling
    4,   // 9 less or equal
    0,   // 10 alpha reference
    5,   // 11 greater
    1,   // 12 alpha blending
    0,   // 13 fog
    0,   // 14 never sent
    0,   // 15 fog colour
    1,   // 16 exponential table fog
    0,   // 17 fog start 0.0f
    0x3F800000,  // 18 fog end 1.0f
    0,   // 19 never sent
    0,   // 20 range fog
    0,   // 21 lighting
    0,   // 22 never sent
    3,   // 23 linear vertex fog
    15,  // 24 all four channels
    0,   // 25 stencil
    1,   // 26 keep
    1,   // 27 keep
    1,   // 28 keep
    8,   // 29 always
    0,   // 30 stencil reference
    -1,  // 31 stencil mask
    -1,  // 32 stencil write mask
};

// The device render state of each index (0: never sent).
constexpr GRDeviceRenderState kDeviceStates[kRenderStateCount] = {
    GRDeviceRenderState(0),  GRRS_ZENABLE,         GRRS_FILLMODE,         GRRS_SHADEMODE,      GRRS_ZWRITEENABLE,
    GRRS_ALPHATESTENABLE,    GRRS_SRCBLEND,        GRRS_DESTBLEND,        GRRS_CULLMODE,       GRRS_ZFUNC,
    GRRS_ALPHAREF,           GRRS_ALPHAFUNC,       GRRS_ALPHABLENDENABLE, GRRS_FOGENABLE,      GRDeviceRenderState(0),
    GRRS_FOGCOLOR,           GRRS_FOGTABLEMODE,    GRRS_FOGSTART,         GRRS_FOGEND,         GRDeviceRenderState(0),
    GRRS_RANGEFOGENABLE,     GRRS_LIGHTING,        GRDeviceRenderState(0), GRRS_FOGVERTEXMODE, GRRS_COLORWRITEENABLE,
    GRRS_STENCILENABLE,      GRRS_STENCILFAIL,     GRRS_STENCILZFAIL,     GRRS_STENCILPASS,    GRRS_STENCILFUNC,
    GRRS_STENCILREF,         GRRS_STENCILMASK,     GRRS_STENCILWRITEMASK,
};

// Values outside the accepted range fall back to a fixed one, so the device never gets an unknown
// number: here 0 or 9 becomes 8 (always), while 4 passes unchanged.
int32_t CompareFunction(int32_t v) { return v >= 1 && v <= 7 ? v : 8; }
int32_t BlendFactor(int32_t v) { return v >= 2 && v <= 17 ? v : 1; }
int32_t StencilOperation(int32_t v) { return v >= 2 && v <= 8 ? v : 1; }
int32_t FogMode(int32_t v) { return v >= 0 && v <= 2 ? v : 3; }

// The value a state's translation sends.
uint32_t TranslateValue(int32_t index, int32_t value) {
    // Fill, shade and cull modes are renumbered: cull 1 is sent as 2, 2 as 3, and anything else,
    // the default 0 included, as 1. States without a case go out bit for bit, so the fog start and
    // end travel as the bit patterns of floats and a mask of -1 becomes 0xFFFFFFFF.
    switch (index) {
        case kRS_FillMode: return value == 1 ? 1u : value == 2 ? 2u : 3u;
        case kRS_ShadeMode: return value == 1 ? 1u : 2u;
        case kRS_SrcBlend:
        case kRS_DestBlend: return static_cast<uint32_t>(BlendFactor(value));
        case kRS_CullMode: return value == 1 ? 2u : value == 2 ? 3u : 1u;
        case kRS_ZFunc:
        case kRS_AlphaFunc:
        case kRS_StencilFunc: return static_cast<uint32_t>(CompareFunction(value));
        case kRS_FogTableMode:
        case kRS_FogVertexMode: return static_cast<uint32_t>(FogMode(value));
        case kRS_ColourWriteEnable: return static_cast<uint32_t>(value) & 15u;
        case kRS_StencilFail:
        case kRS_StencilZFail:
        case kRS_StencilPass: return static_cast<uint32_t>(StencilOperation(value));
        default: return static_cast<uint32_t>(value);
    }
}

// The wanted value of one cached state; its dirty bit says whether the device holds it.
void SetWanted(int32_t* wanted, const int32_t* applied, uint64_t* dirty, int32_t index, int32_t value) {
    // An unchanged wanted value leaves the dirty bit alone, so a resend forced by Reset survives
    // setting the same value again.
    if (wanted[index] == value) return;
    const uint64_t bit = uint64_t{1} << index;
    // With 4 applied, wanting 8 sets the bit; wanting 4 again clears it and nothing is sent.
    if (applied[index] == value) *dirty &= ~bit;
    else *dirty |= bit;
    wanted[index] = value;
}

// Render and sampler bits overlap in this word, so only zero or non-zero means anything. It must
// be refreshed after each change to either mask.
void RecomputeAnyDirty() {
    g_RenderStateCache.anyDirty = g_RenderStateCache.renderDirty | g_RenderStateCache.samplerDirty;
}

}  // namespace

int32_t RenderStateCache_Default(int32_t index) {
    return index >= 0 && index < kRenderStateCount ? kDefaults[index] : 0;
}

void RenderStateCache::Reset() {
    RenderStateCache& c = g_RenderStateCache;
    // Index 0 is skipped here, and the next loop copies its old applied value into wanted.
    for (int32_t i = 1; i < kRenderStateCount; ++i) c.appliedRender[i] = kDefaults[i];
    for (int32_t i = 0; i < kRenderStateCount; ++i) c.wantedRender[i] = c.appliedRender[i];
    for (int32_t i = 0; i < kSamplerStateCount; ++i) c.appliedSampler[i] = c.wantedSampler[i] = 0;
    // The applied values are now assumed, not sent, so every bit is set to make the next
    // ApplyToDevice send them. Bits above 32 match no state and vanish when the mask is zeroed
    // there.
    c.renderDirty = ~uint64_t{0};
    RecomputeAnyDirty();
    GR_States_ResetGlobals();
}

void RenderStateCache::SetRenderState(int32_t index, int32_t value) {
    RenderStateCache& c = g_RenderStateCache;
    if (index < 0 || index >= kRenderStateCount) return;  // callers pass constants; an index out of range is dropped
    SetWanted(c.wantedRender, c.appliedRender, &c.renderDirty, index, value);
    RecomputeAnyDirty();
}

void RenderStateCache::SetSamplerState(int32_t stage, int32_t kind, int32_t value) {
    RenderStateCache& c = g_RenderStateCache;
    if (stage < 0 || stage >= kSamplerStageCount || kind < 0 || kind >= kSamplerKindCount) return;
    // Stage and kind share one flat index: stage 2, kind 3 is slot 2 * 4 + 3 = 11.
    SetWanted(c.wantedSampler, c.appliedSampler, &c.samplerDirty, stage * kSamplerKindCount + kind, value);
    RecomputeAnyDirty();
}

// Answers with the wanted value, which the device may not have received yet.
int32_t RenderStateCache::GetRenderState(int32_t index) {
    return index >= 0 && index < kRenderStateCount ? g_RenderStateCache.wantedRender[index] : 0;
}

int32_t RenderStateCache::GetSamplerState(int32_t stage, int32_t kind) {
    if (stage < 0 || stage >= kSamplerStageCount || kind < 0 || kind >= kSamplerKindCount) return 0;
    return g_RenderStateCache.wantedSampler[stage * kSamplerKindCount + kind];
}

// There is one save slot: a second save overwrites the first, so saves do not nest.
void RenderStateCache::SaveWanted() {
    RenderStateCache& c = g_RenderStateCache;
    for (int32_t i = 0; i < kRenderStateCount; ++i) c.savedRender[i] = c.wantedRender[i];
    for (int32_t i = 0; i < kSamplerStateCount; ++i) c.savedSampler[i] = c.wantedSampler[i];
}

void RenderStateCache::RestoreWanted() {
    RenderStateCache& c = g_RenderStateCache;
    // Going through the setters keeps the dirty bits right: a state restored to its applied value
    // needs no device call.
    for (int32_t i = 0; i < kRenderStateCount; ++i)
        if (c.wantedRender[i] != c.savedRender[i]) SetRenderState(i, c.savedRender[i]);
    for (int32_t s = 0; s < kSamplerStageCount; ++s)
        for (int32_t k = 0; k < kSamplerKindCount; ++k) SetSamplerState(s, k, c.savedSampler[s * kSamplerKindCount + k]);
}

void RenderStateCache::ApplyToDevice() {
    RenderStateCache& c = g_RenderStateCache;
    if (c.renderDirty != 0) {
        for (int32_t i = 0; i < kRenderStateCount; ++i) {
            if ((c.renderDirty & (uint64_t{1} << i)) == 0) continue;
            GR_TranslateRenderState(i, c.wantedRender[i]);
            // Recorded for unsent indices too, so their dirty bits do not linger.
            c.appliedRender[i] = c.wantedRender[i];
        }
        c.renderDirty = 0;
    }
    if (c.samplerDirty != 0) {
        for (int32_t i = 0; i < kSamplerStateCount; ++i) {
            if ((c.samplerDirty & (uint64_t{1} << i)) == 0) continue;
            // Undoes the flat index: slot 11 gives stage 11 / 4 = 2 and kind 11 % 4 = 3.
            GR_TranslateSamplerState(i / kSamplerKindCount, i % kSamplerKindCount, c.wantedSampler[i]);
            c.appliedSampler[i] = c.wantedSampler[i];
        }
        c.samplerDirty = 0;
    }
    c.anyDirty = 0;
}

void RenderStateCache::ApplyAll() {
    g_RenderStateCache.renderDirty = kAllRender;
    g_RenderStateCache.samplerDirty = kAllSampler;
    g_RenderStateCache.anyDirty = ~uint64_t{0};
    ApplyToDevice();
}

int32_t RenderStateCache::WriteTo(uint32_t* out) {
    // Shifted by one: out[0] holds index 1 and out[31] holds index 32. These are untranslated
    // wanted values.
    for (int32_t i = 1; i < kRenderStateCount; ++i) out[i - 1] = static_cast<uint32_t>(g_RenderStateCache.wantedRender[i]);
    return kRenderStateCount - 1;
}

// Does not touch the cache: a direct call leaves the applied value as it was, so the record may no
// longer match the device.
void GR_TranslateRenderState(int32_t index, int32_t value) {
    if (index < 0 || index >= kRenderStateCount || kDeviceStates[index] == 0 || g_pGRDevice == nullptr) return;
    g_pGRDevice->SetRenderState(kDeviceStates[index], TranslateValue(index, value));
}

void GR_TranslateSamplerState(int32_t stage, int32_t kind, int32_t value) {
    if (stage < 0 || stage >= kSamplerStageCount || kind < 0 || kind >= kSamplerKindCount || g_pGRDevice == nullptr)
        return;
    // The order must follow SamplerKind, since kind indexes this table.
    static constexpr GRDeviceSamplerState kStates[kSamplerKindCount] = {GRSAMP_MAGFILTER, GRSAMP_MINFILTER,
                                                                        GRSAMP_ADDRESSU, GRSAMP_ADDRESSV};
    uint32_t sent = 0;
    // Relies on both filter kinds being numbered below the address kinds.
    if (kind <= kSampMinFilter) sent = value == 0 ? kGRFilterLinear : kGRFilterPoint;
    else sent = value == 0 ? kGRAddressWrap : kGRAddressClamp;
    g_pGRDevice->SetSamplerState(stage, kStates[kind], sent);
}
