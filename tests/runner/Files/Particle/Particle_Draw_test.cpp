// Particle drawing on the recording device: the shape quads (size, scale,
// whole-pixel centres, turning, colour and alpha), sprite particles and their
// frames, additive blending per particle, draw order, and systems woven into
// the room render between instances by depth.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

#include "../Graphics/DrawRecording.h"
#include "../Object/WorldFixture.h"
#include "Files/Graphics/Graphics_BuiltinPictures.h"
#include "Files/Graphics/Graphics_Frame.h"
#include "Files/Graphics/Graphics_SpriteDraw.h"
#include "Files/Graphics/Graphics_TextureDraw.h"
#include "Files/Graphics_API/GR_Device.h"
#include "Files/Graphics_API/Graphics_States.h"
#include "Files/Particle/Particle_Draw.h"
#include "Files/Run/Run_Room.h"
#include "Files/Run/Run_Services.h"
#include "Files/Run/Run_Step.h"
#include "Files/Particle/Particle_Main.h"
#include "Files/Particle/Particle_System.h"
#include "Files/Particle/Particle_Type.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Platform/Random.h"

namespace {

// The corners of a quad of six vertices: its extent and centre.
struct Box {
    // Screen coordinates: y grows downward, so top is the smaller y. Width and Height come out as
    // zero or more because BoxOf fills the sides with minima and maxima.
    float left, top, right, bottom;
    float Width() const { return right - left; }
    float Height() const { return bottom - top; }
    float CentreX() const { return (left + right) / 2; }
    float CentreY() const { return (top + bottom) / 2; }
};

// Starts from a real vertex rather than from zeros, so a quad lying away from the origin is not
// stretched back to it. The range must hold at least one vertex and lie inside v, as nothing here
// checks it; callers pass 6, one quad.
Box BoxOf(const std::vector<DrawnVertex>& v, size_t first, size_t count) {
    Box b{v[first].x, v[first].y, v[first].x, v[first].y};
    for (size_t i = first; i < first + count; ++i) {
        b.left = std::min(b.left, v[i].x), b.right = std::max(b.right, v[i].x);
        b.top = std::min(b.top, v[i].y), b.bottom = std::max(b.bottom, v[i].y);
    }
    return b;
}

// Draws one particle system on its own, outside any room. Tests create a type with Shape, put
// particles in system_, bend the newest one through Last, and read the resulting vertices from
// DrawOnce.
class ParticleDrawTest : public DrawRecordingTest {
protected:
    void SetUp() override {
        DrawRecordingTest::SetUp();
        GR_TextureDraw_SetAlpha(1.0f);
        // The tables are emptied before system_ is made below; freeing afterwards would leave
        // system_ naming a system that no longer exists.
        Particle_FreeAll();
        Random_SetSeed(7);
        Particle_CreateTextures();
        GR_SetViewProjection(0.0f, 0.0f, 640.0f, 480.0f, 0.0f);
        GR_InvalidateVisibleArea();
        system_ = Particle_SystemCreate();
    }
    void TearDown() override {
        Particle_Shutdown();
        Sprite_Reset();
        DrawRecordingTest::TearDown();
    }
    // A type of one shape and life, with nothing moving.
    static int32_t Shape(int32_t shape) {
        const int32_t t = Particle_TypeCreate();
        Particle_TypeShape(t, shape);
        return t;
    }
    // A sprite of three frames 10, 20 and 30 pixels wide (origin 0, 0).
    static int32_t ThreeFrameSprite() {
        const int32_t index = Sprite_AppendEmpty();
        CSprite* s = Sprite_Get(index);
        s->m_Kind = SPRITE_KIND_BITMAP;
        s->m_FrameCount = 3;
        s->m_Width = 30;
        s->m_Height = 8;
        s->m_BoundingRadius = 64;
        // The array comes from the engine's allocator because the sprite holds it from here on;
        // the test keeps no pointer to it and relies on Sprite_Reset in TearDown.
        s->m_pTextures = static_cast<int32_t*>(MEM_ALLOC(3 * sizeof(int32_t)));
        // Each frame gets its own width, 10, 20 or 30, so a test can tell from the width of the
        // drawn quad which frame was chosen.
        for (int32_t i = 0; i < 3; ++i) s->m_pTextures[i] = GR_Texture_CreateBlank(10 * (i + 1), 8, false);
        s->m_TextureCount = 3;
        return index;
    }
    // Needs at least one particle, since an empty system would give index -1. Take the reference
    // afresh after creating particles, because the array behind it may have moved.
    Particle& Last() { return Particle_SystemGet(system_)->particles[Particle_Count(system_) - 1]; }
    // Draws the system and gives the one draw call it made.
    DrawCall DrawOnce() {
        // The result is dropped on purpose: the call takes away whatever was recorded before, so
        // that OneDraw finds just the draw made by this system.
        Draws();
        Particle_SystemDraw(system_);
        return OneDraw();
    }

    int32_t system_ = -1;
};

// A side is 64 x size x scale. The second case gives 64 x 0.5 x 2 = 64 wide and 64 x 0.5 x 1 = 32
// high; the third gives 16 wide and 64 x 0.25 x 3 = 48 high.
TEST_F(ParticleDrawTest, ShapeQuadsAreSixtyFourPixelsAtSizeOneTimesTheScales) {
    struct Case {
        const char* what;
        float size, xScale, yScale;
        float width, height;
    };
    const Case cases[] = {
        {"size 1", 1, 1, 1, 64, 64},
        {"disk of size 0.5 and x scale 2", 0.5f, 2, 1, 64, 32},
        {"size 0.25, y scale 3", 0.25f, 1, 3, 16, 48},
    };
    for (const Case& c : cases) {
        const int32_t t = Shape(kParticleShapeDisk);
        Particle_TypeSize(t, c.size, c.size, 0, 0);
        Particle_TypeScale(t, c.xScale, c.yScale);
        Particle_ClearParticles(system_);
        Particle_Create(system_, 100, 100, t, 1);
        const DrawCall call = DrawOnce();
        // Asserted rather than expected, because BoxOf below reads six vertices without checking
        // the length.
        ASSERT_EQ(call.v.size(), 6u) << c.what;
        EXPECT_EQ(call.kind, GRPT_TRIANGLELIST);
        const Box b = BoxOf(call.v, 0, 6);
        EXPECT_FLOAT_EQ(b.Width(), c.width) << c.what;
        EXPECT_FLOAT_EQ(b.Height(), c.height) << c.what;
        EXPECT_FLOAT_EQ(b.CentreX(), 100.0f) << c.what;
    }
}

TEST_F(ParticleDrawTest, VerticesRunCornerOneTwoThreeThenThreeFourOne) {
    Particle_Create(system_, 100, 100, Shape(kParticleShapeSquare), 1);
    const DrawCall call = DrawOnce();
    ASSERT_EQ(call.v.size(), 6u);
    // The square is 64 pixels wide around (100, 100), so its sides lie at 100 - 32 = 68 and 100 +
    // 32 = 132. Each row is x, y, u, v. The two triangles share the diagonal from corner one to
    // corner three, which is why those two corners appear twice.
    const float want[6][4] = {{68, 68, 0, 0}, {132, 68, 1, 0}, {132, 132, 1, 1},
                              {132, 132, 1, 1}, {68, 132, 0, 1}, {68, 68, 0, 0}};
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_FLOAT_EQ(call.v[i].x, want[i][0]) << i;
        EXPECT_FLOAT_EQ(call.v[i].y, want[i][1]) << i;
        EXPECT_FLOAT_EQ(call.v[i].u, want[i][2]) << i;
        EXPECT_FLOAT_EQ(call.v[i].v, want[i][3]) << i;
    }
}

TEST_F(ParticleDrawTest, ShapesSitOnWholePixelsAndSpritesWhereTheyAre) {
    const int32_t disk = Shape(kParticleShapeDisk);
    // The system's offset is added before the fraction is dropped: 10.2 + 0.5 = 10.7 becomes 10,
    // and 20.7 - 0.5 = 20.2 becomes 20. Truncating first would give the same x here but not show
    // the order for sprites, which keep 10.7 and 20.2.
    Particle_SystemPosition(system_, 0.5f, -0.5f);
    Particle_Create(system_, 10.2f, 20.7f, disk, 1);
    Box b = BoxOf(DrawOnce().v, 0, 6);
    EXPECT_FLOAT_EQ(b.CentreX(), 10.0f) << "10.7 truncated";
    EXPECT_FLOAT_EQ(b.CentreY(), 20.0f) << "20.2 truncated";

    const int32_t sprite = Particle_TypeCreate();
    // With the random start frame off as well as the animation, the particle shows frame 0, whose
    // width of 10 is checked below.
    Particle_TypeSprite(sprite, ThreeFrameSprite(), false, false, false);
    Particle_ClearParticles(system_);
    Particle_Create(system_, 10.2f, 20.7f, sprite, 1);
    b = BoxOf(DrawOnce().v, 0, 6);
    EXPECT_FLOAT_EQ(b.left, 10.7f) << "the sprite's origin lands on the particle";
    EXPECT_FLOAT_EQ(b.top, 20.2f);
    EXPECT_FLOAT_EQ(b.Width(), 10.0f) << "frame 0";
}

TEST_F(ParticleDrawTest, SpriteFramesFollowAnimateAndStretch) {
    const int32_t sprite = ThreeFrameSprite();
    struct Case {
        const char* what;
        bool animate, stretch;
        int32_t age, life;
        float width;  // of the frame drawn
    };
    // The sprite has three frames. Animated at age 4 the frame is 4 mod 3 = 1, 20 pixels wide.
    // Stretched over a life of 10 it is 3 x 4 / 10 = 1.2, so frame 1, and at age 9 it is 2.7, so
    // frame 2, 30 pixels wide.
    const Case cases[] = {
        {"still: the start frame", false, false, 4, 10, 10},
        {"animated: a frame a step", true, false, 4, 10, 20},
        {"stretched: the frames over the life", true, true, 4, 10, 20},
        {"stretched, near the end", true, true, 9, 10, 30},
    };
    for (const Case& c : cases) {
        const int32_t t = Particle_TypeCreate();
        Particle_TypeSprite(t, sprite, c.animate, c.stretch, false);
        Particle_ClearParticles(system_);
        Particle_Create(system_, 100, 100, t, 1);
        // Age and life are written straight into the particle, so the frame can be checked at a
        // chosen moment without running updates, which would also age it.
        Last().age = c.age;
        Last().life = c.life;
        EXPECT_FLOAT_EQ(BoxOf(DrawOnce().v, 0, 6).Width(), c.width) << c.what;
    }
}

TEST_F(ParticleDrawTest, ColourAndAlphaMakeTheVertexColour) {
    struct Case {
        float alpha;
        uint32_t colour;
    };
    const int32_t t = Shape(kParticleShapeDisk);
    // Alpha is held to 0-1 and then scaled to a byte with the fraction dropped: 1.2 gives 0xFF,
    // -0.1 gives 0, and 0.5 x 255 = 127.5 gives 0x7F. NaN must end up as 0. The low bytes stay
    // blue even when the alpha is 0.
    for (const Case c : {Case{1.2f, 0xFF0000FFu}, Case{-0.1f, 0x000000FFu}, Case{0.5f, 0x7F0000FFu},
                         Case{std::numeric_limits<float>::quiet_NaN(), 0x000000FFu}}) {
        Particle_ClearParticles(system_);
        Particle_CreateColour(system_, 50, 50, t, 0xFF0000, 1);  // blue
        Last().alpha = c.alpha;
        EXPECT_EQ(Colours(DrawOnce())[0], c.colour) << "alpha " << c.alpha;
    }
}

TEST_F(ParticleDrawTest, AdditiveBlendingSwitchesPerParticleAndEndsNormal) {
    const int32_t glow = Shape(kParticleShapeFlare), plain = Shape(kParticleShapeFlare);
    Particle_TypeBlend(glow, true);
    Particle_Create(system_, 10, 10, glow, 1);
    Particle_Create(system_, 20, 10, plain, 1);
    Particle_Create(system_, 30, 10, glow, 2);
    // Clears earlier recordings, as in DrawOnce. That helper cannot be used here because the blend
    // changes split this pass into several draw calls.
    Draws();
    Particle_SystemDraw(system_);
    // Quads are batched, so the last group reaches the device's journal only when the batch is
    // flushed.
    GraphicsFlush();
    // The destination blend of each draw call: 2 adds, 6 is the normal blend.
    std::vector<int32_t> blends;
    // Read after the pass, so this is the blend the pass ended with. It would count only for a
    // draw with no blend change before it in the journal; the first particle is additive and has
    // to switch to 2 first.
    int32_t destination = RenderStateCache::GetRenderState(kRS_DestBlend);
    for (const std::string& line : device->journal) {
        int32_t state = 0, value = 0;
        // Both numbers must parse, so other journal lines leave the blend as it was. The journal
        // carries the device's number for the state, GRRS_DESTBLEND, while the cache is asked with
        // its own index, kRS_DestBlend.
        if (std::sscanf(line.c_str(), "SetRenderState %d %d", &state, &value) == 2 && state == GRRS_DESTBLEND)
            destination = value;
        if (line.rfind("DrawIndexedPrimitive", 0) == 0) blends.push_back(destination);
    }
    EXPECT_EQ(blends, (std::vector<int32_t>{2, 6, 2})) << "additive, normal, then both additive ones together";
    EXPECT_EQ(RenderStateCache::GetRenderState(kRS_DestBlend), 6) << "normal after the pass";
}

TEST_F(ParticleDrawTest, DrawOrderAndTheEndsOfAPass) {
    const int32_t t = Shape(kParticleShapeDisk);
    for (int32_t i = 0; i < 3; ++i) Particle_Create(system_, 100.0f * (i + 1), 0, t, 1);
    // Gives the x centres in the order drawn, six vertices to a particle. It goes through
    // DrawOnce, so the particles have to share one draw call; they are all plain disks here.
    auto centres = [this] {
        std::vector<float> xs;
        const DrawCall call = DrawOnce();
        for (size_t i = 0; i + 6 <= call.v.size(); i += 6) xs.push_back(BoxOf(call.v, i, 6).CentreX());
        return xs;
    };
    EXPECT_EQ(centres(), (std::vector<float>{100, 200, 300})) << "oldest first";
    Particle_SystemDrawOrder(system_, false);
    EXPECT_EQ(centres(), (std::vector<float>{300, 200, 100})) << "newest first: the oldest ends on top";

    // A particle whose type is gone is skipped; a life below 1 or a shape
    // outside 0-13 ends the pass there.
    Particle_SystemDrawOrder(system_, true);
    const int32_t odd = Shape(99);
    const int32_t gone = Shape(kParticleShapeDisk);
    Particle_Create(system_, 400, 0, gone, 1);
    // The type is destroyed after its particle is born, because creating a particle of a missing
    // type makes nothing and there would be no orphan to skip.
    Particle_TypeDestroy(gone);
    Particle_Create(system_, 500, 0, t, 1);
    EXPECT_EQ(centres(), (std::vector<float>{100, 200, 300, 500}));
    // Index 1 is the particle at 200. The pass stops there, so 300 and 500 are missing too
    // although nothing is wrong with them.
    Particle_SystemGet(system_)->particles[1].life = 0;
    EXPECT_EQ(centres(), (std::vector<float>{100}));
    // Puts a valid life back, so that the next stop is caused by the shape alone: 600 has shape
    // 99, and the ordinary disk at 700 behind it is not reached.
    Particle_SystemGet(system_)->particles[1].life = 100;
    Particle_Create(system_, 600, 0, odd, 1);
    Particle_Create(system_, 700, 0, t, 1);
    EXPECT_EQ(centres(), (std::vector<float>{100, 200, 300, 500}));
}

TEST_F(ParticleDrawTest, TurnedAndWiggledQuads) {
    const int32_t t = Shape(kParticleShapeSquare);
    // Before turning, the quad is 64 x 0.5 x 2 = 64 wide and 32 high; at 90 degrees it measures 32
    // by 64. The checks allow a small error because the corners go through sine and cosine.
    Particle_TypeOrientation(t, 90, 90, 0, 0, false);
    Particle_TypeSize(t, 0.5f, 0.5f, 0, 0);
    Particle_TypeScale(t, 2, 1);
    Particle_Create(system_, 100, 100, t, 1);
    Box b = BoxOf(DrawOnce().v, 0, 6);
    EXPECT_NEAR(b.Width(), 32.0f, 1e-3) << "a quarter turn swaps the sides";
    EXPECT_NEAR(b.Height(), 64.0f, 1e-3);

    // Relative orientation adds the direction; the size wiggle runs a 16-step wave.
    Particle_TypeOrientation(t, 0, 0, 0, 0, true);
    Particle_TypeSize(t, 1, 1, 0, 0.5f);
    Particle_TypeScale(t, 1, 1);
    Particle_ClearParticles(system_);
    Particle_Create(system_, 100, 100, t, 1);
    // The quad is square now, so a quarter turn leaves its extent alone and the widths below come
    // from the size: 64 x (1 - 0.5) = 32 and 64 x (1 + 0.5) = 96. With seed 0, the age alone sets
    // the place in the wave.
    Last().direction = 90;
    Last().seed = 0;
    Last().age = 0;  // phase 0: w = -1, size 0.5
    b = BoxOf(DrawOnce().v, 0, 6);
    EXPECT_NEAR(b.Width(), 32.0f, 1e-3);
    Last().age = 8;  // phase 2: w = 1, size 1.5
    b = BoxOf(DrawOnce().v, 0, 6);
    EXPECT_NEAR(b.Width(), 96.0f, 1e-3);
}

TEST_F(ParticleDrawTest, DepthQueriesSeeSystemsThatDrawThemselves) {
    // None of these systems holds a particle, so the queries go by the systems' settings and not
    // by their contents. The hidden one at 50 is passed over, and the walk from the deepest goes
    // 20, 5, -3 and then kParticleNoDepth.
    Particle_SystemDepth(system_, 5);
    const int32_t deep = Particle_SystemCreate(), hidden = Particle_SystemCreate(), shallow = Particle_SystemCreate();
    Particle_SystemDepth(deep, 20);
    Particle_SystemDepth(hidden, 50);
    Particle_SystemAutomaticDraw(hidden, false);
    Particle_SystemDepth(shallow, -3);
    EXPECT_EQ(Particle_MaxSystemDepth(), 20.0f);
    EXPECT_EQ(Particle_NextSystemDepthBelow(20), 5.0f);
    EXPECT_EQ(Particle_NextSystemDepthBelow(5), -3.0f);
    EXPECT_EQ(Particle_NextSystemDepthBelow(-3), kParticleNoDepth);
    Particle_SystemDestroyAll();
    EXPECT_EQ(Particle_MaxSystemDepth(), kParticleNoDepth);
}

// --- woven into the room render ---

constexpr int32_t kDrawCode = 1;

// Runs the room's depth-merged drawing with particle systems in it. It builds its own recording
// device on top of the world fixture, and two records are compared: order_ from the Draw events
// and Calls from the device.
class ParticleFrameTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        GR_D3D_ResetState();
        GR_Transform_ResetState();
        device_ = new GRDeviceRecording();
        device_->Create(GRPresentParams{});
        // The device must be in place before the render states are applied, since applying them
        // sends them to it.
        g_pGRDevice = device_;
        RenderStateCache::Reset();
        RenderStateCache::ApplyAll();
        GRTexture_ResetState();
        GR_Batch_ResetState();
        GR_Texture_ClearSlots();
        Particle_FreeAll();
        Particle_InstallServices();
        Particle_CreateTextures();
        room_ = NewRoom();
        g_pRunRoom = room_;
        // Each Draw event notes how many draw calls came before it.
        OnCodeRun() = [this](int32_t, CInstance* self, CInstance*) {
            // Pushes out batched particles first; otherwise a system already drawn before this
            // instance would still be waiting in the batch and missing from the count.
            GraphicsFlush();
            order_.push_back("i" + std::to_string(static_cast<int>(self->depth)) + "@" +
                             std::to_string(device_->drawnVertices.size()));
        };
    }
    void TearDown() override {
        Particle_Shutdown();
        RunServices_Reset();
        StepServices_Reset();
        RoomRunServices_Reset();
        // Empties the global hooks as well, so that a later test's room drawing does not call into
        // the particle module after it was shut down.
        g_GRDepthSystemHooks = GRDepthSystemHooks{};
        // The batch, the textures and the vertex buffers are let go while the device still exists;
        // the global pointer is cleared before the device is deleted.
        GraphicsFlush();
        GR_Texture_FreeAll();
        GR_VertexBuffer_FreeAll();
        GRTexture_ResetState();
        g_pGRDevice = nullptr;
        delete device_;
        RenderStateCache::Reset();
        GR_Transform_ResetState();
        WorldTest::TearDown();
    }
    void Instance(float depth) {
        CObject* o = AddObject(-1, {{EVENT_DRAW, kDrawEventDraw, kDrawCode}}, static_cast<int32_t>(depth));
        CInstance* i = room_->AddInstance(0, 0, o->m_Index);
        i->visible = true;
        // The object's depth is a whole number, so 5.003 would arrive as 5. Writing the instance's
        // own depth afterwards keeps the fraction.
        i->depth = depth;
    }
    // A system at a depth with one particle at x.
    void System(float depth, float x) {
        // The systems of a test share one type, made on first use, so neighbouring systems can end
        // up in the same draw call. The starting value -1 is no type's id.
        if (!Particle_TypeExists(type_)) type_ = Particle_TypeCreate();
        const int32_t s = Particle_SystemCreate();
        Particle_SystemDepth(s, depth);
        Particle_Create(s, x, 0, type_, 1);
    }
    // The particle centres of each draw call.
    std::vector<std::vector<float>> Calls() {
        std::vector<std::vector<float>> calls;
        for (const std::vector<uint8_t>& bytes : device_->drawnVertices) {
            std::vector<float> xs;
            // A vertex takes 24 bytes with x in the first four, so a quad is 6 x 24 = 144 bytes.
            // The first two vertices are the left and right ends of one edge, as in (68 + 132) / 2
            // = 100; that holds for unturned quads only.
            for (size_t at = 0; at + 6 * 24 <= bytes.size(); at += 6 * 24) {
                float left = 0, right = 0;
                std::memcpy(&left, bytes.data() + at, 4);
                std::memcpy(&right, bytes.data() + at + 24, 4);
                xs.push_back((left + right) / 2);
            }
            calls.push_back(xs);
        }
        return calls;
    }
    void Merge() {
        room_->SortTilesByDepth();
        GR_DrawDepthMerged(room_);
    }

    GRDeviceRecording* device_ = nullptr;
    CRoom* room_ = nullptr;
    // Entries read "i<depth>@<draw calls before it>", with the depth cut to a whole number: the
    // instance at 5.003 is noted as i5.
    std::vector<std::string> order_;
    int32_t type_ = -1;
};

TEST_F(ParticleFrameTest, SystemsDrawBetweenInstancesByDepth) {
    Instance(10);
    Instance(-10);
    // Greater depths are drawn first, so the system at 0 falls between the two instances: no draw
    // call before i10, one before i-10.
    System(0, 100);
    Merge();
    EXPECT_EQ(order_, (std::vector<std::string>{"i10@0", "i-10@1"})) << "over 10, under -10";
    EXPECT_EQ(Calls(), (std::vector<std::vector<float>>{{100}}));
}

TEST_F(ParticleFrameTest, NearDepthsAreDrawnTogetherInIdOrderAtTheFirstReached) {
    Instance(10);
    // Lies between the two systems at 5 and 5.005. Going down, 5.005 is reached first and the
    // system at 5 is drawn along with it, so both come before this instance, in one call with id 0
    // ahead of id 1.
    Instance(5.003f);
    Instance(-10);
    System(5, 100);      // id 0
    System(5.005f, 200); // id 1
    System(-20, 300);    // below everything
    System(10, 400);     // at an instance's depth: before it
    Merge();
    EXPECT_EQ(order_, (std::vector<std::string>{"i10@1", "i5@2", "i-10@2"}));
    EXPECT_EQ(Calls(), (std::vector<std::vector<float>>{{400}, {100, 200}, {300}}));
}

TEST_F(ParticleFrameTest, SystemsWithoutAutomaticDrawStayOut) {
    Instance(0);
    System(5, 100);
    // Id 0 is the system made just above, because SetUp emptied the table and ids start at 0.
    Particle_SystemAutomaticDraw(0, false);
    Merge();
    EXPECT_EQ(order_, (std::vector<std::string>{"i0@0"}));
    EXPECT_TRUE(Calls().empty());
}

}  // namespace
