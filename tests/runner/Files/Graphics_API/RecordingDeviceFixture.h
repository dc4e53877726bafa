#pragma once
// Test support: the graphics layer on a recording device, with the layer's
// state at its start-of-run values. The fixture owns the device; tests read
// its journal of device calls.

#include <gtest/gtest.h>

#include "Files/Graphics_API/GR_DeviceRecording.h"
#include "Files/Graphics_API/Graphics_D3D.h"
#include "Files/Graphics_API/Graphics_Flush.h"
#include "Files/Graphics_API/Graphics_States.h"
#include "Files/Graphics_API/Graphics_Transform.h"
#include "Files/Graphics_API/RenderStateCache.h"

// A new recording device as the layer's device, with the layer's state at its start.
inline GRDeviceRecording* RecordingDevice_Open() {
    GR_D3D_ResetState();
    GR_Transform_ResetState();
    auto* device = new GRDeviceRecording();
    device->Create(GRPresentParams{});
    g_pGRDevice = device;
    RenderStateCache::Reset();
    RenderStateCache::ApplyAll();  // the device holds what the cache says
    device->ClearJournal();
    return device;
}

inline void RecordingDevice_Close() {
    GraphicsFlush_SetBatchFlush(nullptr);
    delete g_pGRDevice;
    g_pGRDevice = nullptr;
    RenderStateCache::Reset();
    GR_Transform_ResetState();
}

class RecordingDeviceTest : public ::testing::Test {
protected:
    void SetUp() override { device = RecordingDevice_Open(); }
    void TearDown() override { RecordingDevice_Close(); }

    GRDeviceRecording* device = nullptr;
};
