#pragma once
// The small state setters around the render-state cache (blend modes, alpha
// test, culling, depth, shading, lighting, fog, colour writes, texture
// filtering and repeat), the layer's remembered settings beside the cache,
// and the restore of every state onto a new or reset device.

#include <cstdint>

constexpr int32_t kTableFog = 1;
constexpr int32_t kVertexFog = 2;

struct GRStateGlobals {
    bool interpolate[8];  // per stage: linear filtering
    bool repeat[8];       // per stage: wrap addressing
    bool fogOn;
    uint32_t fogColour;   // device colour 0xAARRGGBB
    float fogStart;
    float fogEnd;
    bool hiddenWish;      // depth test wanted; sent only in 3-D mode
    bool textureModulate; // stage 0 multiplies the texture by the vertex colour
};
extern GRStateGlobals g_GRStates;

// Back to the defaults (RenderStateCache::Reset calls it).
void GR_States_ResetGlobals();

void GR_SetBlendModeExt(int32_t source, int32_t destination);
void GR_SetBlendMode(int32_t mode);
void GR_SetColourWriteEnable(bool red, bool green, bool blue, bool alpha);
void GR_SetCulling(bool on);
void GR_SetHidden(bool on);
void GR_SetLighting(bool on);
void GR_SetShading(bool smooth);
void GR_SetZWriteEnable(bool on);
void GR_SetAlphaTest(bool on);
bool GR_GetAlphaTest();
void GR_SetAlphaTestRef(int32_t value);
int32_t GR_GetAlphaTestRef();
// Script colour 0x00BBGGRR; start and end are whole numbers.
void GR_SetFog(bool on, uint32_t colour, int16_t start, int16_t end);
void GR_UpdateFogRange();
// 1 table fog, 2 vertex fog, 0 none (the device's capabilities).
int32_t GR_D3D_GetFogSupport();
void GR_SetTextureInterpolation(bool on);
void GR_SetTextureInterpolationExt(int32_t stage, bool on);
bool GR_GetTextureInterpolation();
void GR_SetTextureRepeat(bool on);
void GR_SetTextureRepeatExt(int32_t stage, bool on);
bool GR_GetTextureRepeat();
void GR_SetTextureBlending(bool on);
void GR_SetTextureStageOps(bool on);
// A new or reset device brought into line with the remembered settings.
void GR_D3D_RestoreStates();
