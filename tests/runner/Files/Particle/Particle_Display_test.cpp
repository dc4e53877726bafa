// Particles on the OpenGL back end under a real display: a red disk reads red
// at its centre, and effects made above an instance cover it while effects
// made below it stay under it.

#include <gtest/gtest.h>

#include "../Graphics_API/WorldDisplayFixture.h"
#include "Files/Graphics/Draw_Shapes.h"
#include "Files/Graphics/Graphics_DepthSystems.h"
#include "Files/Graphics/Graphics_Frame.h"
#include "Files/Particle/Particle_Effect.h"
#include "Files/Particle/Particle_Main.h"
#include "Files/Particle/Particle_System.h"
#include "Files/Particle/Particle_Type.h"
#include "Files/Run/Run_Room.h"
#include "Files/Run/Run_Services.h"
#include "Files/Run/Run_Step.h"

namespace {

constexpr int32_t kWidth = 64;
constexpr int32_t kHeight = 48;
constexpr uint32_t kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u;  // as read back, 0xAARRGGBB

class ParticleDisplayTest : public WorldDisplayTest {
protected:
    ParticleDisplayTest() : WorldDisplayTest(kWidth, kHeight) {}
    void SetUp() override {
        WorldDisplayTest::SetUp();
        if (!shown_) return;
        Particle_FreeAll();
        Particle_InstallServices();
        Particle_CreateTextures();
        room_ = NewRoom();
        room_->m_Width = kWidth;
        room_->m_Height = kHeight;
        room_->m_BackgroundColour = 0;
        room_->m_ShowColour = 1;
        g_pRunRoom = room_;
    }
    void TearDown() override {
        if (shown_) {
            Particle_Shutdown();
            RunServices_Reset();
            StepServices_Reset();
            RoomRunServices_Reset();
            g_GRDepthSystemHooks = GRDepthSystemHooks{};
        }
        WorldDisplayTest::TearDown();
    }
    // An instance whose Draw event fills 16 x 16 pixels around (32, 24) with green.
    void GreenInstance() {
        OnCodeRun() = [](int32_t, CInstance*, CInstance*) {
            constexpr uint32_t kScriptGreen = 0x00FF00;
            Draw_RectangleColour(24, 16, 40, 32, kScriptGreen, kScriptGreen, kScriptGreen, kScriptGreen, false);
        };
        CObject* o = AddObject(-1, {{EVENT_DRAW, kDrawEventDraw, 1}}, 0);
        room_->AddInstance(32, 24, o->m_Index)->visible = true;
    }
    static uint32_t Centre() { return DisplayTest_Pixel(32, 24); }

    CRoom* room_ = nullptr;
};

TEST_F(ParticleDisplayTest, ARedDiskReadsRedAtItsCentre) {
    const int32_t s = Particle_SystemCreate(), t = Particle_TypeCreate();
    Particle_TypeShape(t, kParticleShapeDisk);
    Particle_TypeSize(t, 0.5f, 0.5f, 0, 0);
    Particle_TypeColour1(t, 0x0000FF);  // red as a script colour
    Particle_Create(s, 32, 24, t, 1);
    DrawRoom();
    EXPECT_EQ(Centre(), kRed);
    EXPECT_EQ(DisplayTest_Pixel(2, 2), 0xFF000000u) << "the room colour around it";
}

TEST_F(ParticleDisplayTest, EffectsAboveCoverAnInstanceAndEffectsBelowStayUnderIt) {
    GreenInstance();
    Effect_Create(true, kEffectStar, 32, 24, 0, 0x0000FF);
    DrawRoom();
    EXPECT_EQ(Centre(), kGreen) << "below";
    Effect_ClearAll();
    Effect_Create(false, kEffectStar, 32, 24, 0, 0x0000FF);
    DrawRoom();
    EXPECT_EQ(Centre(), kRed) << "above";
}

}  // namespace
