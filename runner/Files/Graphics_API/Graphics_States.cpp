/*
 * Turns plain switches and numbers into render and sampler states that pass through
 * RenderStateCache, while g_GRStates keeps what the cache cannot hand back in the script's terms:
 * fog distances, the wanted depth test and the per-stage filter and repeat flags. Depth and fog
 * also depend on g_GRTransform, for 3-D mode and for the near and far planes. GR_D3D_RestoreStates
 * replays the remembered settings through the same setters and ends by applying the whole cache to
 * the device.
 */
#include "Files/Graphics_API/Graphics_States.h"

#include <cstring>

#include "Files/Graphics_API/GR_Device.h"
#include "Files/Graphics_API/Graphics_D3D.h"
#include "Files/Graphics_API/Graphics_Flush.h"
#include "Files/Graphics_API/Graphics_Transform.h"
#include "Files/Graphics_API/RenderStateCache.h"

GRStateGlobals g_GRStates;

namespace {

int32_t FloatBits(float value) {
    int32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Script colour 0x00BBGGRR to the device's 0xAARRGGBB with an opaque alpha.
uint32_t DeviceColour(uint32_t colour) { return 0xFF000000u | GR_SwapRedBlue(colour & 0xFFFFFFu); }

// The stage indexes the array unchecked, so callers must keep it in range.
void SetFilter(int32_t stage, bool on) {
    g_GRStates.interpolate[stage] = on;
    RenderStateCache::SetSamplerState(stage, kSampMagFilter, on ? 0 : 1);
    RenderStateCache::SetSamplerState(stage, kSampMinFilter, on ? 0 : 1);
}

void SetAddress(int32_t stage, bool on) {
    g_GRStates.repeat[stage] = on;
    RenderStateCache::SetSamplerState(stage, kSampAddressU, on ? 0 : 1);
    RenderStateCache::SetSamplerState(stage, kSampAddressV, on ? 0 : 1);
}

}  // namespace

// Writes memory only and sends nothing to the cache or the device. The perspective flag lives in
// g_GRTransform but is reset here too.
void GR_States_ResetGlobals() {
    GRStateGlobals& g = g_GRStates;
    g.fogStart = 0.0f;
    g.fogEnd = 1.0f;
    g.fogOn = false;
    g.fogColour = 0;
    g_GRTransform.perspective = true;
    g.hiddenWish = true;
    for (int32_t i = 0; i < 8; ++i) {
        g.interpolate[i] = true;
        g.repeat[i] = false;
    }
}

void GR_SetBlendModeExt(int32_t source, int32_t destination) {
    RenderStateCache::SetRenderState(kRS_SrcBlend, source);
    RenderStateCache::SetRenderState(kRS_DestBlend, destination);
}

// Any number other than 1, 2 or 3, zero and negatives included, selects the normal mode.
void GR_SetBlendMode(int32_t mode) {
    switch (mode) {
        case 1: GR_SetBlendModeExt(5, 2); break;  // add
        case 2: GR_SetBlendModeExt(5, 4); break;  // max
        case 3: GR_SetBlendModeExt(1, 4); break;  // subtract
        default: GR_SetBlendModeExt(5, 6); break; // normal
    }
}

// One bit per channel: red and alpha alone give 1 | 8 = 9.
void GR_SetColourWriteEnable(bool red, bool green, bool blue, bool alpha) {
    RenderStateCache::SetRenderState(kRS_ColourWriteEnable, (red ? 1 : 0) | (green ? 2 : 0) | (blue ? 4 : 0) |
                                                                 (alpha ? 8 : 0));
}

void GR_SetCulling(bool on) { RenderStateCache::SetRenderState(kRS_CullMode, on ? 2 : 0); }

// The wish is stored even in 2-D, where the depth test stays off. GR_Set3DMode calls this after
// changing the mode, so a switch replaces an earlier wish.
void GR_SetHidden(bool on) {
    g_GRStates.hiddenWish = on;
    RenderStateCache::SetRenderState(kRS_ZEnable, g_GRTransform.mode3D && on ? 1 : 0);
}

void GR_SetLighting(bool on) { RenderStateCache::SetRenderState(kRS_Lighting, on ? 1 : 0); }

void GR_SetShading(bool smooth) { RenderStateCache::SetRenderState(kRS_ShadeMode, smooth ? 2 : 1); }

void GR_SetZWriteEnable(bool on) { RenderStateCache::SetRenderState(kRS_ZWriteEnable, on ? 1 : 0); }

// Dropped when there is no device, so GR_GetAlphaTest then still reports the earlier value.
void GR_SetAlphaTest(bool on) {
    if (g_pGRDevice == nullptr) return;
    RenderStateCache::SetRenderState(kRS_AlphaTestEnable, on ? 1 : 0);
}

bool GR_GetAlphaTest() { return RenderStateCache::GetRenderState(kRS_AlphaTestEnable) != 0; }

void GR_SetAlphaTestRef(int32_t value) { RenderStateCache::SetRenderState(kRS_AlphaRef, value); }

int32_t GR_GetAlphaTestRef() { return RenderStateCache::GetRenderState(kRS_AlphaRef); }

// Table fog wins when the device offers both kinds.
int32_t GR_D3D_GetFogSupport() {
    if (g_pGRDevice == nullptr) return 0;
    const GRDeviceCaps caps = g_pGRDevice->Caps();
    if (caps.tableFog) return kTableFog;
    if (caps.vertexFog) return kVertexFog;
    return 0;
}

// Colour and distances are remembered even when fog is being turned off, so a restore can pass
// them on again. Script red 0x000000FF is kept as 0xFFFF0000.
void GR_SetFog(bool on, uint32_t colour, int16_t start, int16_t end) {
    GRStateGlobals& g = g_GRStates;
    g.fogOn = on;
    g.fogColour = DeviceColour(colour);
    g.fogStart = start;
    g.fogEnd = end;
    const int32_t support = GR_D3D_GetFogSupport();
    if (!on) {
        RenderStateCache::SetRenderState(kRS_FogEnable, 0);
        return;
    }
    RenderStateCache::SetRenderState(kRS_FogEnable, 1);
    if (support == kTableFog) {
        RenderStateCache::SetRenderState(kRS_FogTableMode, 3);
    } else if (support == kVertexFog) {
        RenderStateCache::SetRenderState(kRS_FogVertexMode, 3);
        RenderStateCache::SetRenderState(kRS_RangeFogEnable, 1);
    } else {
        // With neither kind of fog the remembered switch is cleared as well, so a later restore
        // does not ask for it.
        g.fogOn = false;
        RenderStateCache::SetRenderState(kRS_FogEnable, 0);
        return;
    }
    RenderStateCache::SetRenderState(kRS_FogColour, static_cast<int32_t>(g.fogColour));
    GR_UpdateFogRange();
}

// In an orthographic projection distances become fractions of the depth range: with planes at 1
// and 1001, a start of 501 is sent as 0.5. Otherwise they go out unchanged. The stored distances
// stay as given, so repeated calls do not compound.
void GR_UpdateFogRange() {
    const GRTransformState& t = g_GRTransform;
    float start = g_GRStates.fogStart;
    float end = g_GRStates.fogEnd;
    if (t.orthographic) {
        start = (start - t.nearPlane) / (t.farPlane - t.nearPlane);
        end = (end - t.nearPlane) / (t.farPlane - t.nearPlane);
    }
    RenderStateCache::SetRenderState(kRS_FogStart, FloatBits(start));
    RenderStateCache::SetRenderState(kRS_FogEnd, FloatBits(end));
}

void GR_SetTextureInterpolation(bool on) {
    for (int32_t stage = 0; stage < kSamplerStageCount; ++stage) SetFilter(stage, on);
}

void GR_SetTextureInterpolationExt(int32_t stage, bool on) {
    if (stage >= 0 && stage < kSamplerStageCount) SetFilter(stage, on);
}

// Stage 0 answers for the whole set; a change made to another stage through the Ext setter does
// not show here.
bool GR_GetTextureInterpolation() { return g_GRStates.interpolate[0]; }

void GR_SetTextureRepeat(bool on) {
    for (int32_t stage = 0; stage < kSamplerStageCount; ++stage) SetAddress(stage, on);
}

void GR_SetTextureRepeatExt(int32_t stage, bool on) {
    if (stage >= 0 && stage < kSamplerStageCount) SetAddress(stage, on);
}

bool GR_GetTextureRepeat() { return g_GRStates.repeat[0]; }

// The flush comes first so that geometry already batched is not drawn with the new setting.
void GR_SetTextureBlending(bool on) {
    GraphicsFlush();
    GR_SetTextureStageOps(on);
}

void GR_SetTextureStageOps(bool on) {
    g_GRStates.textureModulate = on;
    if (g_pGRDevice != nullptr) g_pGRDevice->SetTextureStageOps(on);
}

void GR_D3D_RestoreStates() {
    if (g_pGRDevice == nullptr) return;
    // The batch's texture stage becomes 0 here once the batcher exists.
    RenderStateCache::SetRenderState(kRS_AlphaBlendEnable, 1);
    RenderStateCache::SetRenderState(kRS_ZEnable, g_GRTransform.mode3D && g_GRStates.hiddenWish ? 1 : 0);
    // The stored colour is swapped back because GR_SetFog swaps it again; passing it as it stands
    // would exchange red and blue.
    const uint32_t script = GR_SwapRedBlue(g_GRStates.fogColour) & 0xFFFFFFu;  // back to the script's 0x00BBGGRR
    GR_SetFog(g_GRStates.fogOn, script, static_cast<int16_t>(g_GRStates.fogStart),
              static_cast<int16_t>(g_GRStates.fogEnd));
    g_pGRDevice->SetTexture(0, 0);
    // Filtering comes from the interpolation setting, not from the remembered flags, which this
    // call overwrites.
    GR_SetTextureInterpolation(GR_D3D_GetInterpolationSetting());
    GraphicsFlush();
    GR_SetTextureStageOps(true);
    // Stage 0's flag is given to each stage, which ends any per-stage difference.
    GR_SetTextureRepeat(g_GRStates.repeat[0]);
    RenderStateCache::ApplyAll();
}
