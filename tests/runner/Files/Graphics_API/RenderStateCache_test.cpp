// The state cache: which states reach the device after a sequence of setters,
// and how each is translated.

#include <cstring>
#include <string>
#include <vector>

#include "RecordingDeviceFixture.h"

namespace {

using RenderStateCacheTest = RecordingDeviceTest;

// Fog start and end sit in the cache's integer table as raw float bits, so the expected float is
// copied bit for bit. A cast would convert the number instead: 100.0f would become 100 rather than
// the pattern 0x42C80000.
int32_t Bits(float value) {
    int32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// A state counts as dirty only while its wanted value differs from the one the device holds, so
// undoing a change also takes back its dirty bit. This relies on the fixture's ApplyAll, which
// makes the held values known before the test starts.
TEST_F(RenderStateCacheTest, AStateSetBackBeforeTheFlushSendsNothing) {
    GR_SetBlendMode(1);  // add
    // Shows that the first setter did mark something; without it the zero checks below would also
    // pass for a setter that does nothing.
    EXPECT_NE(g_RenderStateCache.anyDirty, 0u);
    GR_SetBlendMode(0);  // normal again: what the device already holds
    EXPECT_EQ(g_RenderStateCache.renderDirty, 0u);
    EXPECT_EQ(g_RenderStateCache.anyDirty, 0u);
    GraphicsFlush();
    EXPECT_TRUE(device->journal.empty());
}

TEST_F(RenderStateCacheTest, DirtyStatesAreSentOnceInAscendingOrderTranslated) {
    // The setters run as alpha, culling, blend, but the journal shows 20, 22, 24: a flush walks
    // the tables by index, not by call order, and sends render states before sampler states.
    GR_SetAlphaTestRef(40);
    GR_SetCulling(true);
    GR_SetBlendMode(2);  // max: source alpha, inverse source colour
    GR_SetTextureRepeatExt(1, true);  // wrap is what the device holds: nothing to send
    // Turning interpolation off covers both magnification and minification, hence two journal
    // lines for the one call.
    GR_SetTextureInterpolationExt(2, false);
    GraphicsFlush();
    EXPECT_EQ(device->journal, (std::vector<std::string>{
                                   "SetRenderState 20 4",   // destination blend (6 stays source alpha)
                                   "SetRenderState 22 3",   // culling: counter-clockwise faces
                                   "SetRenderState 24 40",  // alpha reference
                                   "SetSamplerState 2 5 1",  // stage 2 magnification: point
                                   "SetSamplerState 2 6 1",  // minification
                               }));
    // What the first flush sent now counts as held by the device, so a second flush has nothing
    // left to send.
    device->ClearJournal();
    GraphicsFlush();
    EXPECT_TRUE(device->journal.empty());
}

TEST_F(RenderStateCacheTest, TranslationMapsOutOfRangeValuesToTheirFamilyDefault) {
    struct Case {
        int32_t index, value;
        const char* sent;  // null: nothing is sent
    };
    // In the sent text the first number is the device's own state number and the second the
    // translated value. Fill mode 1 passes through while 9 falls back to 3; source blend 17 is the
    // last one accepted and 18 becomes 1. Cull mode is shifted, 1 to 2, with 7 falling back to 1.
    // The colour mask keeps its low four bits, 0x1F to 15, and the stencil mask passes untouched,
    // even as -1.
    const Case cases[] = {
        {kRS_FillMode, 1, "SetRenderState 8 1"},        {kRS_FillMode, 9, "SetRenderState 8 3"},
        {kRS_ShadeMode, 1, "SetRenderState 9 1"},       {kRS_ShadeMode, 0, "SetRenderState 9 2"},
        {kRS_SrcBlend, 17, "SetRenderState 19 17"},     {kRS_SrcBlend, 18, "SetRenderState 19 1"},
        {kRS_DestBlend, 1, "SetRenderState 20 1"},      {kRS_CullMode, 1, "SetRenderState 22 2"},
        {kRS_CullMode, 7, "SetRenderState 22 1"},       {kRS_ZFunc, 0, "SetRenderState 23 8"},
        {kRS_AlphaFunc, 7, "SetRenderState 25 7"},      {kRS_StencilFunc, 9, "SetRenderState 56 8"},
        {kRS_FogTableMode, 2, "SetRenderState 35 2"},   {kRS_FogVertexMode, -1, "SetRenderState 140 3"},
        {kRS_ColourWriteEnable, 0x1F, "SetRenderState 168 15"},
        {kRS_StencilFail, 9, "SetRenderState 53 1"},    {kRS_StencilPass, 8, "SetRenderState 55 8"},
        {kRS_StencilMask, -1, "SetRenderState 58 -1"},  {kRS_Lighting, 1, "SetRenderState 137 1"},
        {kRS_None, 1, nullptr},                         {kRS_Unused14, 1, nullptr},
        {kRS_Unused19, 1, nullptr},                     {kRS_Unused22, 1, nullptr},
        {33, 1, nullptr},
    };
    for (const Case& c : cases) {
        // The translators write straight to the device without the dirty bits, so each case needs
        // an empty journal to be compared with exactly one line or none.
        device->ClearJournal();
        GR_TranslateRenderState(c.index, c.value);
        if (c.sent == nullptr) EXPECT_TRUE(device->journal.empty()) << c.index;
        else EXPECT_EQ(device->journal, std::vector<std::string>{c.sent}) << c.index << " " << c.value;
    }
    device->ClearJournal();
    // Address value 1 goes out as 3. Stage 8 and sampler state 4 each lie one past the end of
    // their range and are dropped, which leaves a single line from three calls.
    GR_TranslateSamplerState(7, kSampAddressV, 1);
    GR_TranslateSamplerState(8, kSampMagFilter, 1);
    GR_TranslateSamplerState(0, 4, 1);
    EXPECT_EQ(device->journal, std::vector<std::string>{"SetSamplerState 7 2 3"});
}

TEST_F(RenderStateCacheTest, GettersOutsideTheTablesReadZero) {
    // Both writes go to the last valid entry, render state 32 and stage 7 state 3, so a read one
    // step further that missed its bounds check would be likely to show something other than 0.
    RenderStateCache::SetRenderState(kRS_StencilWriteMask, 5);
    RenderStateCache::SetSamplerState(7, kSampAddressV, 9);
    EXPECT_EQ(RenderStateCache::GetRenderState(32), 5);
    EXPECT_EQ(RenderStateCache::GetRenderState(33), 0);
    EXPECT_EQ(RenderStateCache::GetSamplerState(7, 3), 9);
    EXPECT_EQ(RenderStateCache::GetSamplerState(8, 0), 0);
    EXPECT_EQ(RenderStateCache::GetSamplerState(0, 4), 0);
    // The write to stage 7 above can leave its own dirty bit, so the stage 8 setters are checked
    // against this earlier value and not against zero.
    const uint64_t dirty = g_RenderStateCache.samplerDirty;
    GR_SetTextureRepeatExt(8, true);
    GR_SetTextureInterpolationExt(8, false);
    EXPECT_EQ(g_RenderStateCache.samplerDirty, dirty);
}

TEST_F(RenderStateCacheTest, TheDepthTestIsSentOnlyIn3DMode) {
    // The request is remembered in 2D mode although the state stays 0. Entering 3D mode alone then
    // turns the depth test on, and dropping the request turns it off with 3D mode still set.
    GR_SetHidden(true);
    EXPECT_EQ(RenderStateCache::GetRenderState(kRS_ZEnable), 0);
    GR_Set3DMode(true);
    EXPECT_EQ(RenderStateCache::GetRenderState(kRS_ZEnable), 1);
    GR_SetHidden(false);
    EXPECT_EQ(RenderStateCache::GetRenderState(kRS_ZEnable), 0);
}

TEST_F(RenderStateCacheTest, FogRangeOfTheOrthographicProjectionIsADeviceDepth) {
    GR_SetViewport(0, 0, 640, 480);
    GR_SetViewProjection(0.0f, 0.0f, 640.0f, 480.0f, 0.0f);
    // The orthographic depth of a distance d comes out as (d - 1) / 31999, so the range 0 to 100
    // becomes -1/31999 to 99/31999. The start is slightly negative because distance 0 lies in
    // front of the near plane at 1.
    GR_SetFog(true, 0x00332211u, 0, 100);
    EXPECT_EQ(RenderStateCache::GetRenderState(kRS_FogEnable), 1);
    EXPECT_EQ(RenderStateCache::GetRenderState(kRS_FogTableMode), 3);
    // The colour comes in with red in its lowest byte, 0x11, and is stored with red above green
    // and blue and the alpha filled in: 0x00332211 becomes 0xFF112233.
    EXPECT_EQ(static_cast<uint32_t>(RenderStateCache::GetRenderState(kRS_FogColour)), 0xFF112233u);
    EXPECT_EQ(RenderStateCache::GetRenderState(kRS_FogStart), Bits(-1.0f / 31999.0f));
    EXPECT_EQ(RenderStateCache::GetRenderState(kRS_FogEnd), Bits(99.0f / 31999.0f));
    // A perspective projection keeps the range in world units.
    GR_SetProjectionPerspective(0.0f, 0.0f, 640.0f, 480.0f, 0.0f);
    // GR_SetFog is not called again, so the change of projection by itself has to recompute the
    // stored fog range.
    EXPECT_EQ(RenderStateCache::GetRenderState(kRS_FogEnd), Bits(100.0f));
}

TEST_F(RenderStateCacheTest, FogStaysOffWithoutDeviceSupport) {
    device->caps.tableFog = false;
    device->caps.vertexFog = true;
    // With table fog missing, the fog falls back to vertex fog, measured by range.
    GR_SetFog(true, 0, 0, 100);
    EXPECT_EQ(RenderStateCache::GetRenderState(kRS_FogVertexMode), 3);
    EXPECT_EQ(RenderStateCache::GetRenderState(kRS_RangeFogEnable), 1);
    device->caps.vertexFog = false;
    // Fog is switched off first so that the refusal checked below belongs to the second request
    // and not to fog left on from the first.
    GR_SetFog(false, 0, 0, 100);
    GR_SetFog(true, 0, 0, 100);
    EXPECT_FALSE(g_GRStates.fogOn);
    EXPECT_EQ(RenderStateCache::GetRenderState(kRS_FogEnable), 0);
}

TEST_F(RenderStateCacheTest, ApplyAllSendsEveryStateThatHasADeviceState) {
    // The fixture has already brought the device up to date, so nothing is dirty here and a flush
    // would send nothing; ApplyAll sends the states regardless.
    RenderStateCache::ApplyAll();
    EXPECT_EQ(device->Lines("SetRenderState").size(), 29u);  // 33 less the four that are never sent
    const std::vector<std::string> samplers = device->Lines("SetSamplerState");
    // Eight stages of four states make 32. The count is an ASSERT because front and back must not
    // be called on an empty vector.
    ASSERT_EQ(samplers.size(), 32u);
    EXPECT_EQ(samplers.front(), "SetSamplerState 0 5 2");   // interpolation on after a reset
    EXPECT_EQ(samplers.back(), "SetSamplerState 7 2 1");    // wrap
}

TEST_F(RenderStateCacheTest, SaveAndRestoreBracketTemporaryStates) {
    GR_SetZWriteEnable(false);
    // The disabled depth write has to reach the device before the save. Left pending, it would
    // still be dirty after the restore and the anyDirty check would fail.
    GraphicsFlush();
    RenderStateCache::SaveWanted();
    GR_SetZWriteEnable(true);
    GR_SetColourWriteEnable(true, false, false, false);
    GR_SetTextureRepeat(true);
    // Nothing was flushed inside the bracket, so the restored values equal what the device holds
    // and the temporary ones never reach it.
    RenderStateCache::RestoreWanted();
    EXPECT_EQ(g_RenderStateCache.anyDirty, 0u);
    EXPECT_EQ(RenderStateCache::GetRenderState(kRS_ZWriteEnable), 0);
    EXPECT_EQ(RenderStateCache::GetRenderState(kRS_ColourWriteEnable), 15);
}

TEST_F(RenderStateCacheTest, SettersWriteTheirStates) {
    // The 7 counts simply as on, so it adds only the blue bit: red 1 and blue 4.
    GR_SetColourWriteEnable(true, false, 7, false);
    EXPECT_EQ(RenderStateCache::GetRenderState(kRS_ColourWriteEnable), 1 | 4);
    GR_SetBlendMode(3);
    EXPECT_EQ(RenderStateCache::GetRenderState(kRS_SrcBlend), 1);
    EXPECT_EQ(RenderStateCache::GetRenderState(kRS_DestBlend), 4);
    GR_SetShading(false);
    EXPECT_EQ(RenderStateCache::GetRenderState(kRS_ShadeMode), 1);
    GR_SetAlphaTest(true);
    EXPECT_TRUE(GR_GetAlphaTest());
    // The setter without a stage argument applies to the stages together; reading stage 7 below
    // checks that it gets as far as the last one.
    GR_SetTextureInterpolation(false);
    EXPECT_FALSE(GR_GetTextureInterpolation());
    EXPECT_EQ(RenderStateCache::GetSamplerState(7, kSampMinFilter), 1);
    uint32_t words[32];
    // The 32 words hold states 1 to 32. State 0 is left out, so state n is found at words[n - 1].
    EXPECT_EQ(RenderStateCache::WriteTo(words), 32);
    EXPECT_EQ(words[kRS_SrcBlend - 1], 1u);
    EXPECT_EQ(words[kRS_StencilWriteMask - 1], 0xFFFFFFFFu);
}

TEST_F(RenderStateCacheTest, AlphaTestIsDroppedWithoutADevice) {
    g_pGRDevice = nullptr;
    GR_SetAlphaTest(true);
    EXPECT_FALSE(GR_GetAlphaTest());
    GR_SetCulling(true);  // every other setter is remembered for the next device
    EXPECT_EQ(RenderStateCache::GetRenderState(kRS_CullMode), 2);
    // RecordingDevice_Close deletes the device through this pointer, so leaving it null would leak
    // the device.
    g_pGRDevice = device;
}

}  // namespace
