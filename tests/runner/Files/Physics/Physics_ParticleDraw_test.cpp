// Particles drawn on the recording device: which particles the flag mask and
// category select, each quad's corners, texture coordinates and colour, the
// scaled and turned form, frames that wrap, and draws of more particles than
// one batch request holds.

#include <algorithm>

#include "../Graphics/DrawRecording.h"
#include "Files/Code/Code_Function.h"
#include "Files/Graphics/Graphics_Texture.h"
#include "Files/Physics/Function_Physics.h"
#include "Files/Physics/Physics_Particle.h"
#include "Files/Physics/Physics_ParticleOutput.h"
#include "Files/Physics/Physics_World.h"
#include "Files/Room/Room_Class.h"
#include "Files/Runner/TexturePage.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Platform/MemoryManager.h"

namespace {

// Checks the vertices that a particle draw emits, using recorded draw calls instead of pixels. The
// fixture makes a world, a texture page and a two-frame sprite; a test then places particles in
// metres, draws them and collects the result through Vertices(), which also empties the recording
// so that the next draw is judged alone. A particle becomes six vertices, and its left top is
// position x 10 plus the frame's offset minus the sprite's origin. Nothing steps the world, so
// particles stay where they were put.
constexpr float kInverseScale = 10.0f;  // scale 0.1

class ParticleDrawTest : public DrawRecordingTest {
protected:
    void SetUp() override {
        DrawRecordingTest::SetUp();
        GR_SetViewProjection(0.0f, 0.0f, 640.0f, 480.0f, 0.0f);
        world = PhysicsWorld_Create(0.1f, 30);
        s = PhysicsParticles_Of(world);
        page = GR_Texture_CreateBlank(64, 32, false);
        // Frame 0: 6 x 5 at (8, 4) on the page, drawn at (1, 2) of the frame;
        // frame 1: a crop of 0 x 0, drawn as 1 x 1.
        entries[0] = TexturePageEntry{8, 4, 6, 5, 1, 2, 6, 5, 10, 10, static_cast<int16_t>(page)};
        entries[1] = TexturePageEntry{0, 0, 2, 2, 0, 0, 0, 0, 10, 10, static_cast<int16_t>(page)};
        sprite = Sprite_AppendEmpty();
        CSprite* sp = Sprite_Get(sprite);
        sp->m_Kind = SPRITE_KIND_BITMAP;
        sp->m_FrameCount = 2;
        sp->m_OriginX = 3;
        sp->m_OriginY = 4;
        sp->m_ppEntries = static_cast<TexturePageEntry**>(MEM_ALLOC(2 * sizeof(TexturePageEntry*)));
        sp->m_ppEntries[0] = &entries[0];
        sp->m_ppEntries[1] = &entries[1];
        sp->m_EntryListCount = 2;
        // Discards whatever the setup itself recorded, so the first Vertices() of a test holds
        // that test's draws alone.
        Draws();
    }
    void TearDown() override {
        PhysicsWorld_Destroy(world);
        Sprite_Reset();
        DrawRecordingTest::TearDown();
    }
    void Add(float x, float y, uint32_t flags = 0, int32_t category = 0, PhysicsParticleColour c = {10, 20, 30, 255}) {
        PhysicsParticles_Create(s, flags, b2Vec2(x, y), b2Vec2_zero, c, category);
    }
    // Every vertex drawn since the last call.
    std::vector<DrawnVertex> Vertices() {
        std::vector<DrawnVertex> all;
        for (const DrawCall& d : Draws()) {
            EXPECT_EQ(d.kind, GRPT_TRIANGLELIST);
            all.insert(all.end(), d.v.begin(), d.v.end());
        }
        return all;
    }

    PhysicsWorld* world = nullptr;
    PhysicsParticleSystem* s = nullptr;
    int32_t page = -1;
    int32_t sprite = -1;
    // The sprite stores pointers to these entries, so they live in the fixture and are still there
    // when TearDown resets the sprites.
    TexturePageEntry entries[2];
};

TEST_F(ParticleDrawTest, TheMaskAndCategorySelectTheParticles) {
    // Particle i sits at x = i metres.
    Add(0, 0, 0, 1);
    Add(1, 0, kParticleWall, 1);
    Add(2, 0, kParticleViscous, 2);
    Add(3, 0, kParticleWall | kParticleViscous, 2);
    Add(4, 0, 0, 2);
    struct Case {
        uint32_t mask;
        int32_t category;
        std::vector<int32_t> drawn;
    };
    // A particle without flags passes under any mask; one with flags needs a single bit in common
    // with it. Particle 3 is wall and viscous, so the wall mask alone draws it, while mask 0
    // leaves just 0 and 4. Category 0 accepts all categories; another value must match exactly.
    const Case cases[] = {
        {0, 0, {0, 4}},
        {kParticleWall, 0, {0, 1, 3, 4}},
        {kParticleViscous, 2, {2, 3, 4}},
        {0xFFFFFFFFu, 1, {0, 1}},
        {0, 3, {}},
    };
    for (const Case& c : cases) {
        PhysicsParticles_Draw(s, kInverseScale, c.mask, c.category, sprite, 0, nullptr);
        const std::vector<DrawnVertex> v = Vertices();
        ASSERT_EQ(v.size(), 6 * c.drawn.size()) << "mask " << c.mask << ", category " << c.category;
        for (size_t q = 0; q < c.drawn.size(); ++q)
            EXPECT_NEAR(v[6 * q].x, 10.0f * c.drawn[q] + 1 - 3, 1e-4) << "quad " << q << " in index order";
    }
}

TEST_F(ParticleDrawTest, AQuadIsTheFrameAtTheParticleInItsColour) {
    Add(10, 5, 0, 0, {0x11, 0x22, 0x33, 0x80});
    PhysicsParticles_Draw(s, kInverseScale, 0, 0, sprite, 0, nullptr);
    const std::vector<DrawnVertex> v = Vertices();
    ASSERT_EQ(v.size(), 6u);
    // Left top (100 + 1 - 3, 50 + 2 - 4), 6 x 5; corners LT RT RB, RB LB LT.
    const float l = 98, t = 48, r = 104, b = 53;
    // Texture coordinates are page texels over the page size, without a half-texel inset: the crop
    // starts at 8 and is 6 wide, so it ends at 14 of 64.
    const float u0 = 8.0f / 64, v0 = 4.0f / 32, u1 = 14.0f / 64, v1 = 9.0f / 32;
    const DrawnVertex want[6] = {{l, t, 0, 0, u0, v0}, {r, t, 0, 0, u1, v0}, {r, b, 0, 0, u1, v1},
                                 {r, b, 0, 0, u1, v1}, {l, b, 0, 0, u0, v1}, {l, t, 0, 0, u0, v0}};
    for (int32_t i = 0; i < 6; ++i) {
        EXPECT_NEAR(v[i].x, want[i].x, 1e-4) << i;
        EXPECT_NEAR(v[i].y, want[i].y, 1e-4) << i;
        EXPECT_NEAR(v[i].u, want[i].u, 1e-6) << i;
        EXPECT_NEAR(v[i].v, want[i].v, 1e-6) << i;
        // The particle's bytes are red, green, blue, alpha; the vertex colour has alpha on top.
        EXPECT_EQ(v[i].colour, 0x80112233u) << i;
    }
}

TEST_F(ParticleDrawTest, TheExtendedFormScalesTurnsAndTakesOneColour) {
    Add(10, 5, 0, 0, {1, 2, 3, 4});
    struct Case {
        float xs, ys, angle;  // radians
        float alpha;
        uint32_t colour;      // as drawn
        float corners[4][2];  // LT RT RB LB
    };
    const float h = 3.14159265f / 2;
    // The single colour replaces the particle's own, alpha included. Alpha 0.5 gives 127.5, cut
    // down to 7F, and 2.0 is held at FF. In the quarter turn the left top offset (-4, -6) lands at
    // (100 - 6, 50 + 4) = (94, 54). An angle of 0.0005 draws as no turn at all: turning would move
    // the right top corner by 4 x 0.0005 = 0.002, more than the tolerance.
    const Case cases[] = {
        // Offsets x: (1 - 3) x 2 = -4 .. -4 + 12 = 8; y: (2 - 4) x 3 = -6 .. -6 + 15 = 9.
        {2, 3, 0, 1.0f, 0xFF0000FFu, {{96, 44}, {108, 44}, {108, 59}, {96, 59}}},
        // Turned a quarter: (px + ly, py - lx).
        {2, 3, h, 0.5f, 0x7F0000FFu, {{94, 54}, {94, 42}, {109, 42}, {109, 54}}},
        {1, 1, 0.0005f, 2.0f, 0xFF0000FFu, {{98, 48}, {104, 48}, {104, 53}, {98, 53}}},
    };
    for (const Case& c : cases) {
        const PhysicsParticleDrawExt ext{c.xs, c.ys, c.angle, 0xFF0000u, c.alpha};  // script blue
        PhysicsParticles_Draw(s, kInverseScale, 0, 0, sprite, 0, &ext);
        const std::vector<DrawnVertex> v = Vertices();
        ASSERT_EQ(v.size(), 6u);
        // Maps the six vertices of the two triangles to the four corners listed in a case.
        const int32_t corner[6] = {0, 1, 2, 2, 3, 0};
        for (int32_t i = 0; i < 6; ++i) {
            EXPECT_NEAR(v[i].x, c.corners[corner[i]][0], 1e-3) << c.angle << ", vertex " << i;
            EXPECT_NEAR(v[i].y, c.corners[corner[i]][1], 1e-3) << c.angle << ", vertex " << i;
            EXPECT_EQ(v[i].colour, c.colour) << c.angle;
        }
    }
}

// Frames outside the sprite's count wrap into it; a crop of 0 draws 1 pixel.
TEST_F(ParticleDrawTest, ImageIndicesWrapIntoTheFrames) {
    Add(10, 5);
    // With two frames, 3 wraps to 1 and so does -1, where a plain C++ remainder would give -1 and
    // no valid frame.
    for (int32_t image : {1, 3, -1}) {
        PhysicsParticles_Draw(s, kInverseScale, 0, 0, sprite, image, nullptr);
        const std::vector<DrawnVertex> v = Vertices();
        ASSERT_EQ(v.size(), 6u) << image;
        EXPECT_NEAR(v[2].x - v[0].x, 1.0f, 1e-5) << image << ": frame 1, 1 pixel wide";
        EXPECT_NEAR(v[2].y - v[0].y, 1.0f, 1e-5) << image;
    }
    PhysicsParticles_Draw(s, kInverseScale, 0, 0, sprite, 4, nullptr);
    const std::vector<DrawnVertex> v = Vertices();
    ASSERT_EQ(v.size(), 6u);
    EXPECT_NEAR(v[2].x - v[0].x, 6.0f, 1e-5) << "image 4 is frame 0";
}

TEST_F(ParticleDrawTest, NothingIsDrawnWithoutASpriteOrItsTexturePage) {
    Add(10, 5);
    for (int32_t missing : {-1, 99}) {
        PhysicsParticles_Draw(s, kInverseScale, 0, 0, missing, 0, nullptr);
        EXPECT_TRUE(Vertices().empty()) << missing;
    }
    // The sprite and its entry still exist here and still name the freed page, so the draw itself
    // has to notice that the texture is gone.
    GR_Texture_Free(page);
    PhysicsParticles_Draw(s, kInverseScale, 0, 0, sprite, 0, nullptr);
    EXPECT_TRUE(Vertices().empty()) << "the page is gone";
}

// The built-ins take pixels and degrees: draw_ext at 90 draws what the layer
// draws at a quarter turn.
TEST_F(ParticleDrawTest, TheDrawBuiltInsTakeDegrees) {
    Add(10, 5, 0, 3);
    const PhysicsParticleDrawExt ext{2, 3, 3.14159274f / 2, 0x00FF00u, 0.5f};
    PhysicsParticles_Draw(s, kInverseScale, 0, 3, sprite, 0, &ext);
    const std::vector<DrawnVertex> want = Vertices();
    ASSERT_EQ(want.size(), 6u);

    CRoom room;
    room.m_pPhysicsWorld = world;
    g_pRunRoom = &room;
    Code_Function_Free();
    Function_Physics_Register();
    int32_t id = -1;
    ASSERT_TRUE(Code_Function_FindId("physics_particle_draw_ext", &id));
    std::vector<ScriptValue> args;
    // In order: flag mask, category, sprite, image, x and y scale, angle in degrees, colour and
    // alpha, the same values that the direct draw above received.
    for (double a : {0.0, 3.0, double(sprite), 0.0, 2.0, 3.0, 90.0, double(0x00FF00), 0.5}) args.push_back(ScriptValue_Real(a));
    ScriptValue result = ScriptValue_Undefined();
    g_pBuiltinFunctions[id].handler(&result, nullptr, nullptr, 9, args.data());
    g_pRunRoom = nullptr;
    Code_Function_Free();
    const std::vector<DrawnVertex> got = Vertices();
    ASSERT_EQ(got.size(), 6u);
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_NEAR(got[i].x, want[i].x, 1e-3) << i;
        EXPECT_NEAR(got[i].y, want[i].y, 1e-3) << i;
        EXPECT_EQ(got[i].colour, want[i].colour) << i;
    }
}

TEST_F(ParticleDrawTest, ManyParticlesAreDrawnInSeveralRequests) {
    constexpr int32_t kCount = 25000;  // more quads than one request of the batcher holds
    // Rows of 60 particles, 1 m apart across and 0.1 m down, which is 10 and 1 pixels, so a
    // particle's index can be worked back from its place.
    for (int32_t i = 0; i < kCount; ++i) Add(static_cast<float>(i % 60), static_cast<float>(i / 60) * 0.1f);
    PhysicsParticles_Draw(s, kInverseScale, 0, 0, sprite, 0, nullptr);
    const std::vector<DrawnVertex> v = Vertices();
    ASSERT_EQ(v.size(), 6u * kCount);
    // 10,922 quads make 65,532 vertices, the most whole quads below 65,536, so 10921 and 10922 lie
    // on either side of that count. Particle 10922 is column 2 of row 182 and must start at (18,
    // 180).
    for (int32_t i : {0, 10921, 10922, kCount - 1}) {
        EXPECT_NEAR(v[6 * i].x, 10.0f * (i % 60) - 2, 1e-3) << i;
        EXPECT_NEAR(v[6 * i].y, static_cast<float>(i / 60) - 2, 1e-3) << i;
    }
}

}  // namespace
