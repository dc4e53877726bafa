// The skeleton runtime's readers: the fixture and the other forms games ship
// are taken; every kind of bad count, index, reference and number is refused
// with its reason; and thousands of mutations of the JSON and atlas texts are
// refused or read whole, never read past their arrays (the sanitizers watch
// the posing of every mutation that is taken).

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "Files/Animation/Skeleton_Runtime.h"
#include "SkeletonTestData.h"

namespace {

// The fixture's JSON with one stretch of text replaced (which must be there).
std::string JsonWith(const std::string& from, const std::string& to) {
    // A copy is changed, so each case starts from the untouched fixture.
    std::string json = kSkeletonJson;
    const size_t at = json.find(from);
    // Only the first match is replaced. If the text isn't there the test is marked as failed, but
    // the unchanged JSON still comes back, so the caller's remaining cases run and the message
    // names the missing text.
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) json.replace(at, from.size(), to);
    return json;
}

// Works on the atlas as JsonWith does on the JSON: first match only, and a missing text fails the
// test. When several regions hold the same line, the caller must pass a stretch long enough to
// single one out.
std::string AtlasWith(const std::string& from, const std::string& to) {
    std::string atlas = kSkeletonAtlas;
    const size_t at = atlas.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) atlas.replace(at, from.size(), to);
    return atlas;
}

// The fixture with its skins as a list of {"name", "attachments"}.
std::string SkinsAsList() {
    std::string json = kSkeletonJson;
    // The two closing braces stay as they are but change meaning: in the map they end "default"
    // and "skins", in the list they end "attachments" and the list's element. Only the "]" has to
    // be added after them.
    const std::string open = R"("skins": {"default": {)", close = "}},\n  \"animations\"";
    // There is no check for a missing text here: find would give npos and replace would throw
    // std::out_of_range, so both stretches must match the fixture's layout exactly, line break and
    // indent included.
    json.replace(json.find(close), close.size(), "}}],\n  \"animations\"");
    json.replace(json.find(open), open.size(), R"("skins": [{"name": "default", "attachments": {)");
    return json;
}

TEST(SkeletonRead, TheFixtureIsReadWhole) {
    const auto d = SkeletonTestData_Fixture();
    const SkeletonData& data = d->data;
    ASSERT_EQ(data.bones.size(), 3u);
    EXPECT_EQ(data.bones[0].parent, -1);
    // Parents are kept as indices into the same list, with -1 for the root.
    EXPECT_EQ(data.bones[2].parent, 1);
    ASSERT_EQ(data.slots.size(), 4u);
    // A slot that names no attachment is read as an empty text and is not refused.
    EXPECT_EQ(data.slots[3].attachmentName, "");
    ASSERT_EQ(data.skins.size(), 1u);
    EXPECT_EQ(data.defaultSkin, 0);
    EXPECT_EQ(data.skins[0].entries.size(), 3u);
    ASSERT_EQ(data.animations.size(), 2u);
    const SkeletonAttachment* strip = nullptr;
    for (const SkeletonAttachment& a : data.attachments)
        if (a.name == "strip") strip = &a;
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->vertexCount, 4);
    EXPECT_EQ(strip->triangles.size(), 6u);
    // The strip's region is the page's right half: its uvs are mapped into it.
    EXPECT_FLOAT_EQ(strip->meshUVs[0], 0.5f);
    // u and v alternate, so index 4 is the u of vertex 2. The fixture gives it as 1, and in the
    // right half that becomes 0.5 + 1 * 0.5 = 1.
    EXPECT_FLOAT_EQ(strip->meshUVs[4], 1.0f);
}

TEST(SkeletonRead, OtherShippedFormsAreTaken) {
    struct Case {
        const char* why;
        std::string json;
    };
    // The weighted list holds, for each vertex, a bone count and then bone index, x, y and weight
    // for each of those bones. "1, 1, 20, 0, 1" is one bone, number 1, at (20, 0) with weight 1.
    // The four vertices take 5 + 5 + 9 + 5 = 24 numbers, where the plain list has 8. The curve
    // case spreads the same four control values over four keys.
    const Case cases[] = {
        {"skins as a list", SkinsAsList()},
        {"a weighted mesh", JsonWith(R"("vertices": [0, -4, 20, -4, 20, 4, 0, 4])",
                                     R"("vertices": [1, 0, 0, 0, 1, 1, 1, 20, 0, 1, 2, 0, 0, 0, 0.5, 1, 0, 0, 0.5, 1, 2, 0, 0, 1])")},
        {"curves as numbers", JsonWith(R"("curve": [0.25, 0, 0.75, 1])", R"("curve": 0.25, "c2": 0, "c3": 0.75, "c4": 1)")},
        {"a kind this runtime skips", JsonWith(R"("hit": {"hitbox")", R"("hit": {"pt": {"type": "point"}, "hitbox")")},
    };
    for (const Case& c : cases) {
        SkeletonTestData d;
        std::string error;
        EXPECT_TRUE(SkeletonTestData_Read(c.json, kSkeletonAtlas, &d, &error)) << c.why << ": " << error;
        // The list form must end up as one skin just as the map form does, and the other changes
        // must not add or lose one.
        EXPECT_EQ(d.data.skins.size(), 1u) << c.why;
    }
}

TEST(SkeletonRead, AWeightedMeshFollowsItsBones) {
    // Vertex 2 lies half on root's origin and half on arm's: between them.
    SkeletonTestData d;
    std::string error;
    ASSERT_TRUE(SkeletonTestData_Read(
        JsonWith(R"("vertices": [0, -4, 20, -4, 20, 4, 0, 4])",
                 R"("vertices": [1, 0, 0, 0, 1, 1, 1, 20, 0, 1, 2, 0, 0, 0, 0.5, 1, 0, 0, 0.5, 1, 2, 0, 0, 1])"),
        kSkeletonAtlas, &d, &error))
        << error;
    Skeleton s;
    Skeleton_Init(&s, &d.data);
    // The skeleton is moved off the origin so that a vertex that missed the root's position would
    // show up in the numbers.
    s.x = 100;
    s.y = 50;
    // The bones' world positions have to be brought up to date after x and y are set and before
    // vertices are asked for, as the vertices are placed by them.
    Skeleton_UpdateWorldTransform(&s);
    // The weighted list must turn the attachment into the skinned kind. Otherwise the positions
    // below would not test the weights at all.
    ASSERT_EQ(s.slots[1].attachment->kind, SKELETON_ATTACHMENT_SKINNED_MESH);
    std::vector<float> world;
    Skeleton_AttachmentWorldVertices(s, 1, *s.slots[1].attachment, &world);
    // Vertex 0 is root's origin, (100, 50). Arm's origin is at (110, 50), so vertex 2 gets 0.5 *
    // 100 + 0.5 * 110 = 105 for x and stays at 50 for y. Vertex 1 lies 20 along arm, which runs
    // toward smaller y, giving (110, 30), and hand's origin, vertex 3, falls on the same point.
    const float expected[8] = {100, 50, 110, 30, 105, 50, 110, 30};
    ASSERT_EQ(world.size(), 8u);
    for (size_t i = 0; i < 8; ++i) EXPECT_NEAR(world[i], expected[i], 1e-4) << i;
}

TEST(SkeletonRead, BadSkeletonsAreRefusedWithTheirReason) {
    struct Case {
        const char* why;
        std::string json;
        const char* reason;  // a part of the error text
    };
    // Most cases step just past a limit. The mesh has four vertices, so triangle index 4 and a
    // hull of 5 are each one too many. Edges hold doubled vertex indices: 6 is vertex 3, the last,
    // and 8 would be vertex 4. There are three bones, so a weight on bone 7 has no target. In "too
    // few weights" the second vertex claims three bones but numbers for only one follow. The
    // curve's 1.5 is a time outside the span from 0 to 1 between two keys.
    const Case cases[] = {
        {"not JSON", "{\"bones\": [", "bad JSON"},
        {"not an object", "[1, 2]", "not a JSON object"},
        {"no bones", JsonWith(R"("bones": [)", R"("bones": [], "x": [)"), "no bones"},
        {"a parent named after it (a cycle)", JsonWith(R"({"name": "root"},)", R"({"name": "root", "parent": "hand"},)"),
         "unknown parent"},
        {"a slot on an unknown bone", JsonWith(R"("bone": "hand")", R"("bone": "foot")"), "unknown bone"},
        {"a skin of an unknown slot", JsonWith(R"("hit": {"hitbox")", R"("hat": {"hitbox")"), "unknown slot"},
        {"a triangle past the vertices", JsonWith(R"([0, 1, 2, 2, 3, 0])", R"([0, 1, 2, 2, 3, 4])"),
         "triangle outside"},
        {"a triangle list not of threes", JsonWith(R"([0, 1, 2, 2, 3, 0])", R"([0, 1, 2, 2])"), "triangle list"},
        {"an odd uv list", JsonWith(R"("uvs": [0, 1, 1, 1, 1, 0, 0, 0])", R"("uvs": [0, 1, 1, 1, 1, 0, 0])"),
         "odd uv"},
        {"an edge past the vertices", JsonWith(R"([0, 2, 2, 4, 4, 6, 6, 0])", R"([0, 2, 2, 4, 4, 6, 6, 8])"),
         "edge outside"},
        {"a hull past the vertices", JsonWith(R"("hull": 4)", R"("hull": 5)"), "bad hull"},
        {"weights on an unknown bone", JsonWith(R"("vertices": [0, -4, 20, -4, 20, 4, 0, 4])",
                                                R"("vertices": [1, 7, 0, 0, 1, 1, 1, 0, 0, 1, 1, 1, 0, 0, 1, 1, 1, 0, 0, 1])"),
         "unknown bone"},
        {"too few weights", JsonWith(R"("vertices": [0, -4, 20, -4, 20, 4, 0, 4])",
                                     R"("vertices": [1, 0, 0, 0, 1, 3, 1, 0, 0, 1])"), "too few weights"},
        {"keys out of time order", JsonWith(R"({"time": 1, "x": 0, "y": 8})", R"({"time": 0.2, "x": 0, "y": 8})"),
         "out of time order"},
        {"a region the atlas lacks", JsonWith(R"("box": {"width")", R"("bag": {"width")"), "not found in atlas"},
        {"a curve bending back in time", JsonWith(R"([0.25, 0, 0.75, 1])", R"([1.5, 0, 0.75, 1])"), "control point"},
        {"a number that is text", JsonWith(R"("length": 20)", R"("length": "20")"), "not a number"},
        {"a number beyond range", JsonWith(R"("length": 20)", R"("length": 1e999)"), "out of range"},
        {"a bounding box of an odd list", JsonWith(R"([-8, -8, 8, -8, 8, 8, -8, 8])", R"([-8, -8, 8, -8, 8])"),
         "bad vertex list"},
        {"a bad colour", JsonWith(R"("color": "ffffffff")", R"("color": "fffffffz")"), "not a colour"},
    };
    for (const Case& c : cases) {
        SkeletonTestData d;
        std::string error;
        EXPECT_FALSE(SkeletonTestData_Read(c.json, kSkeletonAtlas, &d, &error)) << c.why;
        // The reason is checked too, so a text refused for some other mistake, such as a slip in
        // the replacement itself, does not count as a pass. A part of the text is enough, which
        // leaves the rest of the wording free to change.
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.why << ": " << error;
    }
}

TEST(SkeletonRead, BadAtlasesAreRefusedWithTheirReason) {
    struct Case {
        const char* why;
        std::string atlas;
        const char* reason;
    };
    // The region at x 16 fills the right half of a page 32 wide, so moved to 24 its 16 pixels
    // would end at 40. The long size text runs on to "strip" to pick the region just before that
    // one. The NUL case passes its length, because a string built from the bare literal would end
    // at the NUL.
    const Case cases[] = {
        {"a region off its page", AtlasWith("xy: 16, 0", "xy: 24, 0"), "outside its page"},
        {"a position that is no number", AtlasWith("xy: 16, 0", "xy: 16, x"), "bad region position"},
        {"a negative size", AtlasWith("size: 16, 16\n  orig: 16, 16\n  offset: 0, 0\n  index: -1\nstrip",
                                      "size: -16, 16\n  orig: 16, 16\n  offset: 0, 0\n  index: -1\nstrip"),
         "bad region size"},
        {"a value before any page", "size: 4,4\n", "before any page"},
        {"no page", "\n\n", "no page"},
        {"a NUL byte", std::string("\nskeleton.png\nsi\0ze: 32,16\n", 26), "NUL"},
        {"a bad rotate", AtlasWith("rotate: false", "rotate: maybe"), "bad rotate"},
    };
    for (const Case& c : cases) {
        SkeletonTestData d;
        std::string error;
        EXPECT_FALSE(SkeletonTestData_Read(kSkeletonJson, c.atlas, &d, &error)) << c.why;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.why << ": " << error;
    }
}

// --- mutations ---

std::string Mutate(const std::string& text, std::mt19937* random) {
    // Makes one to four random edits: overwrite a byte with one that matters to the formats, erase
    // a piece, copy a piece elsewhere, cut off the end, or overwrite with an arbitrary byte.
    std::string t = text;
    // Gives an index from 0 to n - 1. Zero is handled apart because n - 1 would wrap round to the
    // largest size_t.
    auto pick = [&](size_t n) { return n == 0 ? size_t{0} : std::uniform_int_distribution<size_t>(0, n - 1)(*random); };
    // The list includes a NUL on purpose. Taking sizeof less one below drops only the literal's
    // own terminator, where strlen would stop at the NUL inside.
    static const char kBytes[] = "0123456789-.,:{}[]\"e \n\0\xff";
    const int rounds = 1 + static_cast<int>(pick(4));
    // An erase or a cut can leave nothing, and the edits need at least one character to index, so
    // the loop ends there.
    for (int r = 0; r < rounds && !t.empty(); ++r) {
        switch (pick(5)) {
            case 0: t[pick(t.size())] = kBytes[pick(sizeof(kBytes) - 1)]; break;
            // The start is always inside the text, and erase stops at its end, so a count that
            // runs over is harmless. The same holds for substr in the next case.
            case 1: t.erase(pick(t.size()), 1 + pick(8)); break;
            case 2: {
                const size_t at = pick(t.size());
                t.insert(pick(t.size()), t.substr(at, 1 + pick(16)));
                break;
            }
            case 3: t.resize(pick(t.size())); break;
            default: t[pick(t.size())] = static_cast<char>(pick(256)); break;
        }
    }
    return t;
}

// What a reader that took the text must have checked.
void ExpectConsistent(const SkeletonData& data) {
    // A parent must come before its child, which rules out cycles and lets the bones be worked
    // through in one forward pass. The root's -1 passes for every index.
    for (size_t i = 0; i < data.bones.size(); ++i) ASSERT_LT(data.bones[i].parent, static_cast<int32_t>(i));
    // The cast turns a negative bone into a huge number, so this one comparison checks both ends
    // of the range.
    for (const SkeletonSlotData& s : data.slots) ASSERT_LT(static_cast<size_t>(s.bone), data.bones.size());
    for (const SkeletonAttachment& a : data.attachments)
        for (uint16_t t : a.triangles) ASSERT_LT(t, a.vertexCount);
}

// Every pose the runtime can reach for what it took.
void PoseEverything(const SkeletonData& data) {
    Skeleton s;
    // One skeleton serves all the animations, so each starts from the pose the one before it left
    // behind, not from a fresh setup.
    Skeleton_Init(&s, &data);
    SkeletonBounds bounds;
    std::vector<float> world;
    for (const SkeletonAnimation& a : data.animations) {
        // The times are the start, a point early on, the exact end and well past the end, which
        // are the places where a key lookup is most likely to step over its list.
        for (float t : {0.0f, 0.3f, a.duration, a.duration * 2.5f}) {
            // The order matters: the animation changes the bones, the world transforms follow from
            // them, and the bounds are then taken from the updated skeleton.
            SkeletonAnimation_Apply(a, &s, t, true, 0.5f);
            Skeleton_UpdateWorldTransform(&s);
            SkeletonBounds_Update(&bounds, s);
            // The result is not used. The long diagonal is there to make the test walk the
            // polygons' points.
            SkeletonBounds_IntersectsSegment(bounds, -1e3f, -1e3f, 1e3f, 1e3f);
            // A slot may be empty, and then there is no attachment to ask for vertices.
            for (size_t i = 0; i < s.slots.size(); ++i)
                if (s.slots[i].attachment != nullptr)
                    Skeleton_AttachmentWorldVertices(s, static_cast<int32_t>(i), *s.slots[i].attachment, &world);
        }
    }
}

TEST(SkeletonRead, MutatedTextsAreRefusedOrReadWhole) {
    // The fixed seed repeats the same mutations on every run with one standard library. The
    // standard leaves the distribution's algorithm open, so another library may produce a
    // different set.
    std::mt19937 random(20261218);
    int32_t refused = 0, taken = 0;
    constexpr int32_t kRounds = 3000;
    for (int32_t i = 0; i < kRounds; ++i) {
        // Every third round, 1000 of the 3000, changes the atlas and the other 2000 change the
        // JSON. The partner text stays whole, so a refusal comes from the one that was changed.
        const bool json = i % 3 != 0;
        const std::string j = json ? Mutate(kSkeletonJson, &random) : std::string(kSkeletonJson);
        const std::string a = json ? std::string(kSkeletonAtlas) : Mutate(kSkeletonAtlas, &random);
        SkeletonTestData d;
        std::string error;
        if (!SkeletonTestData_Read(j, a, &d, &error)) {
            ++refused;
            ASSERT_FALSE(error.empty()) << "a refusal without a reason";
            continue;
        }
        ++taken;
        ExpectConsistent(d.data);
        PoseEverything(d.data);
    }
    EXPECT_EQ(refused + taken, kRounds);
    // The limit is 750 of 3000, set well below the expected share, so it trips only if the readers
    // begin to let nearly everything through.
    EXPECT_GT(refused, kRounds / 4);  // most mutations break something the readers check
}

}  // namespace
