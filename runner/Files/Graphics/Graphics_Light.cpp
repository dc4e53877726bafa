/*
 * Turns script colours and positions into device lights, a white material and the ambient colour,
 * flushing the batch before each device change and doing nothing while there is no device.
 */
#include "Files/Graphics/Graphics_Light.h"

#include "Files/Graphics_API/GR_Device.h"
#include "Files/Graphics_API/Graphics_Flush.h"

namespace {

// Takes red from bits 16 to 23 and blue from the low byte: 0x00FF8000 gives 1.0, 0.502, 0.0.
GRColourValue Diffuse(uint32_t colour) {
    return GRColourValue{static_cast<float>((colour >> 16) & 0xFF) / 255.0f,
                         static_cast<float>((colour >> 8) & 0xFF) / 255.0f, static_cast<float>(colour & 0xFF) / 255.0f,
                         0.0f};
}

void SetLight(int32_t index, const GRLight& light) {
    if (g_pGRDevice == nullptr) return;
    GraphicsFlush();
    // The mask keeps the slot within 0 to 7: 9 goes to slot 1 and -1 to slot 7.
    g_pGRDevice->SetLight(index & 7, light);
}

}  // namespace

void Light_SetAmbient(uint32_t colour) {
    if (g_pGRDevice == nullptr) return;
    GraphicsFlush();
    const GRColourValue white{1.0f, 1.0f, 1.0f, 1.0f};
    GRMaterial material;
    material.diffuse = material.ambient = material.specular = white;
    material.power = 1.0f;
    g_pGRDevice->SetMaterial(material);
    g_pGRDevice->SetRenderState(GRRS_AMBIENT, GR_SwapRedBlue(colour) & 0x00FFFFFFu);
}

void Light_DefineDirection(int32_t index, float dx, float dy, float dz, uint32_t colour) {
    GRLight light;
    light.type = GRLIGHT_DIRECTIONAL;
    light.diffuse = Diffuse(colour);
    light.direction[0] = dx;
    light.direction[1] = dy;
    light.direction[2] = dz;
    SetLight(index, light);
}

void Light_DefinePoint(int32_t index, float x, float y, float z, float range, uint32_t colour) {
    GRLight light;
    light.type = GRLIGHT_POINT;
    light.diffuse = Diffuse(GR_SwapRedBlue(colour));
    light.position[0] = x;
    light.position[1] = y;
    light.position[2] = z;
    light.range = range;
    light.attenuation0 = 1.0f;
    // With a range of 200 the term is 0.005, so at distance 200 the divisor is 1 + 1 and the light
    // is halved; the test avoids dividing by zero.
    light.attenuation1 = range > 0.0f ? 1.0f / range : 0.0f;
    SetLight(index, light);
}

void Light_Enable(int32_t index, bool enable) {
    if (g_pGRDevice == nullptr) return;
    GraphicsFlush();
    g_pGRDevice->LightEnable(index & 7, enable);
}
