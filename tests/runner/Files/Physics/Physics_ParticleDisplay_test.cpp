// Particles drawn under a real display: physics_particle_draw with a 4 x 4
// white sprite reads back each particle's colour at its position.

#include <gtest/gtest.h>

#include <vector>

#include "../Graphics_API/DisplayTestEnvironment.h"
#include "Files/Code/Code_Function.h"
#include "Files/Physics/Function_Physics.h"
#include "Files/Physics/Physics_Particle.h"
#include "Files/Physics/Physics_World.h"
#include "Files/Room/Room_Class.h"
#include "Files/Runner/TexturePage.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Linux/MessageBoxM.h"
#include "Platform/MemoryManager.h"

namespace {

// Drives the particle built-ins against a real window and compares pixels read back from it. The
// one test opens the session, builds a sprite and a room with a physics world, registers the
// physics functions, then creates and draws particles by name as a script would. The order
// matters: the texture needs the open session, and the built-ins find the world through
// g_pRunRoom, which is set before the first call.
constexpr int32_t kParticleWindowWidth = 100;
constexpr int32_t kParticleWindowHeight = 80;

TEST(PhysicsParticleDisplay, EachParticleReadsBackInItsColourAtItsPosition) {
    if (!Platform_HasDisplay()) GTEST_SKIP() << "no display";
    DisplayTestTextures session;
    ASSERT_TRUE(session.Open(kParticleWindowWidth, kParticleWindowHeight));
    // The view is exactly the window, so a room position doubles as the pixel to read back.
    GR_SetViewProjection(0.0f, 0.0f, kParticleWindowWidth, kParticleWindowHeight, 0.0f);
    GR_D3D_Clear(0xFF000000u, 1.0f, 0, kGRClearAll);

    // A 4 x 4 white sprite with its origin in the middle.
    std::vector<uint32_t> white(16, 0xFFFFFFFFu);
    const int32_t page = GR_Texture_CreateFromPixels(4, 4, reinterpret_cast<uint8_t*>(white.data()), white.size() * 4);
    ASSERT_GE(page, 0);
    // The sprite's list holds a pointer to this local, so it has to outlive the draw.
    TexturePageEntry entry{0, 0, 4, 4, 0, 0, 4, 4, 4, 4, static_cast<int16_t>(page)};
    const int32_t sprite = Sprite_AppendEmpty();
    CSprite* sp = Sprite_Get(sprite);
    sp->m_Kind = SPRITE_KIND_BITMAP;
    sp->m_FrameCount = 1;
    sp->m_OriginX = 2;
    sp->m_OriginY = 2;
    sp->m_ppEntries = static_cast<TexturePageEntry**>(MEM_ALLOC(sizeof(TexturePageEntry*)));
    sp->m_ppEntries[0] = &entry;
    sp->m_EntryListCount = 1;

    CRoom room;
    room.m_pPhysicsWorld = PhysicsWorld_Create(0.1f, 30);
    g_pRunRoom = &room;
    Code_Function_Free();
    Function_Physics_Register();
    struct Spot {
        double x, y;
        uint32_t scriptColour;  // 0x00BBGGRR
        uint32_t read;          // 0xAARRGGBB
    };
    // Script colours carry red in the low byte while pixels read back carry blue there: 0x80FFFF
    // has blue 80, so it reads as 0xFFFFFF80.
    const Spot spots[] = {{20, 20, 0x0000FF, 0xFFFF0000u},
                          {50, 40, 0x00FF00, 0xFF00FF00u},
                          {80, 60, 0xFF0000, 0xFF0000FFu},
                          {30, 65, 0x80FFFF, 0xFFFFFF80u}};
    auto call = [](const char* name, std::vector<double> args) {
        int32_t id = -1;
        EXPECT_TRUE(Code_Function_FindId(name, &id)) << name;
        std::vector<ScriptValue> values;
        for (double a : args) values.push_back(ScriptValue_Real(a));
        ScriptValue result = ScriptValue_Undefined();
        g_pBuiltinFunctions[id].handler(&result, nullptr, nullptr, static_cast<int32_t>(values.size()), values.data());
        return result.real;
    };
    for (const Spot& p : spots) call("physics_particle_create", {0, p.x, p.y, 0, 0, double(p.scriptColour), 1, 0});
    call("physics_particle_draw", {0, 0, double(sprite), 0});

    for (const Spot& p : spots) {
        EXPECT_EQ(DisplayTest_Pixel(static_cast<int32_t>(p.x), static_cast<int32_t>(p.y)), p.read) << p.x << ", " << p.y;
        // With the origin at 2, the quad at x = 20 covers pixels 18 to 21, so x + 4 = 24 must
        // still show the black of the clear.
        EXPECT_EQ(DisplayTest_Pixel(static_cast<int32_t>(p.x) + 4, static_cast<int32_t>(p.y)), 0xFF000000u)
            << "beyond the 4 x 4 quad at " << p.x;
    }
    EXPECT_EQ(DisplayTest_Pixel(5, 75), 0xFF000000u);

    // The room pointer is cleared before the world goes, so g_pRunRoom does not lead to a
    // destroyed world.
    g_pRunRoom = nullptr;
    PhysicsWorld_Destroy(room.m_pPhysicsWorld);
    room.m_pPhysicsWorld = nullptr;
    Code_Function_Free();
    Sprite_Reset();
    session.Close();
}

}  // namespace
