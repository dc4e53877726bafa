// Debug drawing under a real display: a static box drawn by
// physics_world_draw_debug(1) reads back in the library's static colour.

#include <gtest/gtest.h>

#include "../Graphics_API/DisplayTestEnvironment.h"
#include "Files/Code/Code_Function.h"
#include "Files/Physics/Function_Physics.h"
#include "Files/Physics/Physics_World.h"
#include "Files/Room/Room_Class.h"
#include "Files/Instance/Instance_Services.h"
#include "Linux/MessageBoxM.h"

namespace {

// Draws one static box through the script function and reads pixels back from a real 200 by 200
// target. The view covers the same 200 by 200 area, so room coordinates and pixel coordinates
// agree.
constexpr int32_t kWidth = 200;
constexpr int32_t kHeight = 200;

TEST(PhysicsDebugDisplay, AStaticBoxReadsBackInTheStaticColour) {
    if (!Platform_HasDisplay()) GTEST_SKIP() << "no display";
    DisplayTestTextures session;
    ASSERT_TRUE(session.Open(kWidth, kHeight));
    GR_SetViewProjection(0.0f, 0.0f, kWidth, kHeight, 0.0f);
    GR_D3D_Clear(0xFF000000u, 1.0f, 0, kGRClearAll);

    CRoom room;
    room.m_pPhysicsWorld = PhysicsWorld_Create(0.1f, 30);
    b2BodyDef def;
    def.position.Set(10.0f, 10.0f);
    b2PolygonShape box;
    box.SetAsBox(3.0f, 3.0f);
    room.m_pPhysicsWorld->world->CreateBody(&def)->CreateFixture(&box, 0.0f);
    // The handler below is called with no instance, so the world has to be reached through the
    // running room.
    g_pRunRoom = &room;
    Code_Function_Free();
    Function_Physics_Register();
    int32_t id = -1;
    ASSERT_TRUE(Code_Function_FindId("physics_world_draw_debug", &id));
    ScriptValue flags = ScriptValue_Real(1.0);
    ScriptValue result = ScriptValue_Undefined();
    g_pBuiltinFunctions[id].handler(&result, nullptr, nullptr, 1, &flags);

    // The body sits at (10, 10) with half size 3 metres. At scale 0.1 it covers pixels 70 to 130,
    // so (100, 100) is inside and (50, 50) keeps the opaque black of the clear.
    EXPECT_EQ(DisplayTest_Pixel(100, 100), 0xFF80E680u) << "(128, 230, 128)";
    EXPECT_EQ(DisplayTest_Pixel(50, 50), 0xFF000000u) << "outside the box";
    // The room is a local, so the global pointer is cleared before the world goes and the room
    // leaves scope.
    g_pRunRoom = nullptr;
    PhysicsWorld_Destroy(room.m_pPhysicsWorld);
    room.m_pPhysicsWorld = nullptr;
    Code_Function_Free();
    session.Close();
}

}  // namespace
