// The asset builder's parts: SVG art to frames, tunes to samples and Ogg
// Vorbis, the contact sheet. Same sources give the same bytes; a looping tune
// has no step at its loop point.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <fstream>

#include "AssetBuilder/Asset_Sheet.h"
#include "AssetBuilder/Asset_Svg.h"
#include "AssetBuilder/Asset_Synth.h"
#include "ContainerWriter/Writer_Image.h"

namespace {

// Gives each test a fresh folder under /tmp. Files must be made through Write, which records their
// paths: TearDown deletes just the recorded files, and rmdir only removes an empty folder.
class TempFiles : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/tessarin_assets_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
    }
    void TearDown() override {
        // A name written twice is listed twice, as bad.json is; the second unlink finds nothing
        // and its result is ignored.
        for (const std::string& f : files) unlink(f.c_str());
        rmdir(folder.c_str());
    }
    std::string Write(const std::string& name, const std::string& text) {
        const std::string path = folder + "/" + name;
        // The unnamed stream is closed at the end of this statement, so the text is in the file
        // before the path is returned. An existing file of that name is replaced.
        std::ofstream(path) << text;
        files.push_back(path);
        return path;
    }
    std::string folder;
    std::vector<std::string> files;
};

using SvgArt = TempFiles;

// Two frames of 4 x 2: an opaque red one and an empty one.
const char* kStrip =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"8\" height=\"2\">"
    "<rect x=\"0\" y=\"0\" width=\"4\" height=\"2\" fill=\"#ff0000\"/></svg>";

TEST_F(SvgArt, StripRendersAndSplitsIntoFrames) {
    WriterImage strip;
    std::string error;
    ASSERT_TRUE(Svg_Render(Write("s.svg", kStrip), &strip, &error)) << error;
    ASSERT_EQ(strip.width, 8);
    ASSERT_EQ(strip.height, 2);
    std::vector<WriterImage> frames;
    ASSERT_TRUE(Svg_SplitFrames(strip, 4, 2, &frames, &error)) << error;
    ASSERT_EQ(frames.size(), 2u);
    // Straight alpha out of Cairo's premultiplied words, channels in RGBA order.
    const uint8_t* p = frames[0].At(3, 1);
    // This is the bottom right pixel of the first frame. Together with the empty frame's two
    // corners below, it shows that the cut falls exactly between columns 3 and 4 of the strip.
    EXPECT_EQ(p[0], 255);
    EXPECT_EQ(p[1], 0);
    EXPECT_EQ(p[2], 0);
    EXPECT_EQ(p[3], 255);
    EXPECT_EQ(frames[1].Alpha(0, 0), 0);
    EXPECT_EQ(frames[1].Alpha(3, 1), 0);

    WriterImage again;
    ASSERT_TRUE(Svg_Render(files[0], &again, &error));
    EXPECT_TRUE(again.pixels == strip.pixels) << "same source, same pixels";

    // A strip that is not a whole number of frames of the sprite's width.
    EXPECT_FALSE(Svg_SplitFrames(strip, 3, 2, &frames, &error));
    EXPECT_NE(error.find("the art is 8 pixels wide, not 2 frames of 3"), std::string::npos) << error;
}

TEST_F(SvgArt, HalfTransparentPixelsKeepTheirColour) {
    WriterImage image;
    std::string error;
    ASSERT_TRUE(Svg_Render(Write("h.svg",
                                 "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"2\" height=\"2\">"
                                 "<rect width=\"2\" height=\"2\" fill=\"#2040ff\" fill-opacity=\"0.5\"/></svg>"),
                           &image, &error))
        << error;
    const uint8_t* p = image.At(1, 1);
    // Half opacity is stored as about 128, and left premultiplied the red 0x20 would read 0x10.
    // Dividing the alpha out again can miss by a step, since 8-bit premultiplied values are
    // rounded; hence the tolerance of 2.
    EXPECT_NEAR(p[3], 128, 1);
    EXPECT_NEAR(p[0], 0x20, 2);  // not darkened by the premultiplication
    EXPECT_NEAR(p[1], 0x40, 2);
    EXPECT_NEAR(p[2], 0xff, 2);
}

// A frame of w x h, transparent black but for the given pixels.
struct Dot {
    int32_t x, y;
    uint8_t r, g, b, a;
};
WriterImage Dots(int32_t w, int32_t h, const std::vector<Dot>& dots) {
    WriterImage image = WriterImage_Make(w, h);
    for (const Dot& d : dots) {
        uint8_t* p = image.At(d.x, d.y);
        p[0] = d.r, p[1] = d.g, p[2] = d.b, p[3] = d.a;
    }
    return image;
}

// Colours are weighted by alpha: between red 200 at alpha 255 and blue 200 at alpha 85 the total
// weight is 340, so red is 200 * 255 / 340 = 150 and blue 200 * 85 / 340 = 50. The bleed reaches
// one pixel only. If it read pixels it had just filled, colour would run on along the row, which
// the case two pixels away rules out.
TEST(SvgBleed, TransparentPixelsBesideTheArtTakeItsColourAndStayTransparent) {
    const struct {
        const char* what;
        WriterImage image;
        Dot expect;  // one pixel afterwards
    } cases[] = {
        {"a side neighbour", Dots(3, 3, {{1, 1, 240, 230, 200, 255}}), {0, 1, 240, 230, 200, 0}},
        {"a corner neighbour", Dots(3, 3, {{1, 1, 240, 230, 200, 255}}), {2, 2, 240, 230, 200, 0}},
        {"two neighbours mix by their alpha", Dots(3, 1, {{0, 0, 200, 0, 0, 255}, {2, 0, 0, 0, 200, 85}}),
         {1, 0, 150, 0, 50, 0}},
        {"two pixels away stays black", Dots(4, 1, {{0, 0, 240, 230, 200, 255}}), {2, 0, 0, 0, 0, 0}},
        {"a visible pixel keeps its colour", Dots(2, 1, {{0, 0, 240, 230, 200, 255}, {1, 0, 10, 20, 30, 40}}),
         {1, 0, 10, 20, 30, 40}},
        {"half transparent edges keep their colour", Dots(2, 1, {{0, 0, 90, 80, 70, 128}}), {0, 0, 90, 80, 70, 128}},
    };
    for (const auto& c : cases) {
        WriterImage image = c.image;
        Svg_BleedEdges(&image);
        const uint8_t* p = image.At(c.expect.x, c.expect.y);
        EXPECT_EQ(std::vector<int>(p, p + 4), (std::vector<int>{c.expect.r, c.expect.g, c.expect.b, c.expect.a}))
            << c.what;
    }
}

TEST_F(SvgArt, MissingAndSizelessSourcesAreRefusedByName) {
    WriterImage image;
    std::string error;
    EXPECT_FALSE(Svg_Render(folder + "/none.svg", &image, &error));
    EXPECT_NE(error.find("none.svg"), std::string::npos) << error;
    const std::string sizeless =
        Write("z.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"0\" height=\"5\"></svg>");
    EXPECT_FALSE(Svg_Render(sizeless, &image, &error));
    EXPECT_NE(error.find("z.svg: the SVG needs a width and a height in pixels"), std::string::npos) << error;
}

// --- tunes ------------------------------------------------------------------------------------

SynthVoice Voice(std::vector<SynthNote> notes, double release) {
    SynthVoice v;
    v.wave = SynthWave::Soft;
    v.attack = 0.01;
    v.release = release;
    v.notes = std::move(notes);
    return v;
}

// The largest step between neighbouring samples inside the tune.
double LargestStep(const std::vector<float>& s) {
    // The pair from last to first is left out, as that is the loop point this value is measured
    // against. Fewer than two samples give 0.
    double largest = 0;
    for (size_t i = 1; i < s.size(); ++i) largest = std::max(largest, std::fabs(double(s[i]) - s[i - 1]));
    return largest;
}

TEST(Synth, ALoopingTuneIsExactlyItsBeatsLongAndJoinsWithoutAStep) {
    SynthTune tune;
    tune.tempo = 120;  // half a second per beat
    tune.loop = true;
    // The last note rings on past the end: its tail comes back in at the start.
    tune.voices = {Voice({{60, 1}, {64, 1}, {67, 2}}, 0.4), Voice({{48, 4}}, 0.3)};
    const std::vector<float> s = Synth_Render(tune);
    // Each voice fills four beats, 1 + 1 + 2 and 4, and at 120 beats a minute that is 2 seconds.
    // The releases must not lengthen a looping tune.
    ASSERT_EQ(s.size(), static_cast<size_t>(2 * kSynthRate));
    // A looping player goes from the last sample straight to the first, so that step may be hardly
    // larger than the steps already heard inside the tune.
    const double seam = std::fabs(double(s.front()) - s.back());
    EXPECT_LE(seam, 1.5 * LargestStep(s)) << "a click at the loop point";
    EXPECT_GT(std::fabs(s[100]), 1e-4) << "the ringing tail wraps round to the start";
    double peak = 0;
    for (float v : s) peak = std::max(peak, double(std::fabs(v)));
    // The upper bound leaves headroom below full scale, with a little slack for float rounding;
    // the lower one catches a tune that came out nearly silent.
    EXPECT_LE(peak, 0.9 + 1e-6);
    EXPECT_GT(peak, 0.5);

    // Without the ring the same tune would end on a cut note.
    tune.loop = false;
    // Only the loop flag changes between the two renders, so the extra length comes from the
    // release after the fourth beat.
    const std::vector<float> once = Synth_Render(tune);
    EXPECT_GT(once.size(), s.size()) << "a one-shot sound keeps its release";
    EXPECT_NEAR(once.back(), 0.0f, 1e-4) << "and fades out to silence";
}

TEST(Synth, SameSamplesGiveTheSameOggBytes) {
    SynthTune tune;
    tune.voices = {Voice({{72, 1}, {-1, 0.5}, {76, 1}}, 0.1)};
    const std::vector<float> s = Synth_Render(tune);
    std::vector<uint8_t> a, b, c;
    std::string error;
    ASSERT_TRUE(Synth_EncodeVorbis(s, "SndA", &a, &error)) << error;
    ASSERT_TRUE(Synth_EncodeVorbis(s, "SndA", &b, &error)) << error;
    // The samples are the same here and only the name differs, so a difference in the bytes comes
    // from the name.
    ASSERT_TRUE(Synth_EncodeVorbis(s, "SndB", &c, &error)) << error;
    ASSERT_GT(a.size(), 100u);
    // Every Ogg page starts with these four bytes.
    EXPECT_EQ(std::string(a.begin(), a.begin() + 4), "OggS");
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a == c) << "each sound's stream has a serial of its own";
}

using Tunes = TempFiles;

TEST_F(Tunes, TablesLoadAndFaultsNameThePlace) {
    std::vector<SynthTune> tunes;
    std::string error;
    ASSERT_TRUE(Synth_LoadTunes(Write("ok.json",
                                      "{\"sounds\": [{\"name\": \"MusA\", \"tempo\": 90, \"loop\": true, \"voices\": ["
                                      "{\"wave\": \"bell\", \"release\": 0.5, \"notes\": [[60, 2], [-1, 1]]}]}]}"),
                                &tunes, &error))
        << error;
    ASSERT_EQ(tunes.size(), 1u);
    EXPECT_EQ(tunes[0].name, "MusA");
    EXPECT_TRUE(tunes[0].loop);
    EXPECT_EQ(tunes[0].voices[0].wave, SynthWave::Bell);
    EXPECT_EQ(tunes[0].voices[0].notes[1].key, -1);

    // Each message must contain the given part; the place is checked where that part includes it,
    // as in sounds[0]. Three cases leave the tempo out and still fail on their wave or notes, so a
    // missing tempo is no fault while a tempo of 0 is.
    const struct {
        const char* json;
        const char* message;
    } faults[] = {
        {"{\"tunes\": []}", "expected a \"sounds\" array"},
        {"{\"sounds\": [{\"tempo\": 90, \"voices\": []}]}", "sounds[0]: a sound needs a name"},
        {"{\"sounds\": [{\"name\": \"A\", \"tempo\": 0, \"voices\": []}]}", "a positive tempo"},
        {"{\"sounds\": [{\"name\": \"A\", \"voices\": [{\"wave\": \"saw\", \"notes\": []}]}]}", "unknown wave \"saw\""},
        {"{\"sounds\": [{\"name\": \"A\", \"voices\": [{\"notes\": [[60]]}]}]}", "a note is [key, beats]"},
        {"{\"sounds\": [{\"name\": \"A\", \"voices\": [{\"notes\": [[60, 0]]}]}]}", "its length positive"},
        {"not json", "not readable JSON"},
    };
    for (const auto& f : faults) {
        tunes.clear();
        EXPECT_FALSE(Synth_LoadTunes(Write("bad.json", f.json), &tunes, &error)) << f.json;
        EXPECT_NE(error.find(f.message), std::string::npos) << f.json << " gave: " << error;
    }
}

TEST(ContactSheet, EverySpriteHasItsPlaceAndTheSheetIsRepeatable) {
    WriterImage red = WriterImage_Make(30, 20);
    for (size_t i = 0; i < red.pixels.size(); i += 4) red.pixels[i] = 255, red.pixels[i + 3] = 255;
    const WriterImage tall = WriterImage_Make(10, 600);  // shown scaled down
    const std::vector<SheetSprite> sprites = {{"SprA", 0, 0, {red, red, red}, {}}, {"SprTall", 5, 300, {tall}, {}}};
    const WriterImage sheet = Sheet_Make(sprites);
    EXPECT_GT(sheet.width, 300);
    EXPECT_LT(sheet.height, 600) << "tall sprites are scaled to the row";
    int32_t redPixels = 0;
    for (int32_t y = 0; y < sheet.height; ++y)
        for (int32_t x = 0; x < sheet.width; ++x) {
            const uint8_t* p = sheet.At(x, y);
            redPixels += p[0] == 255 && p[1] == 0 && p[2] == 0;
        }
    // A 30 x 20 frame less three pixels on each side is 24 x 14, or 336. The bound of three such
    // frames, 1008, holds even if something covers the frames' edges.
    EXPECT_GE(redPixels, 3 * 24 * 14) << "each frame of SprA is on the sheet";
    EXPECT_TRUE(Sheet_Make(sprites).pixels == sheet.pixels);
}

// The pure red pixels of a sheet.
int32_t RedPixels(const WriterImage& sheet) {
    // The colour has to match exactly, so a pixel blended with another colour is not counted;
    // alpha is ignored.
    int32_t n = 0;
    for (int32_t y = 0; y < sheet.height; ++y)
        for (int32_t x = 0; x < sheet.width; ++x) {
            const uint8_t* p = sheet.At(x, y);
            n += p[0] == 255 && p[1] == 0 && p[2] == 0;
        }
    return n;
}

// The last field of a sprite lists the frames that are never shown: {1} veils one of the three.
// The loss is measured against the same sheet without a veil, so whatever the layout itself covers
// does not matter. At least 336 pixels must stop being pure red and at least 672 must remain.
TEST(ContactSheet, FramesTheGameNeverShowsAreVeiled) {
    WriterImage red = WriterImage_Make(30, 20);
    for (size_t i = 0; i < red.pixels.size(); i += 4) red.pixels[i] = 255, red.pixels[i + 3] = 255;
    const int32_t all = RedPixels(Sheet_Make({{"SprA", 0, 0, {red, red, red}, {}}}));
    const int32_t oneUnused = RedPixels(Sheet_Make({{"SprA", 0, 0, {red, red, red}, {1}}}));
    EXPECT_GE(all, 3 * 24 * 14);
    EXPECT_LE(oneUnused, all - 24 * 14) << "the unused frame shows no longer as it is";
    EXPECT_GE(oneUnused, 2 * 24 * 14) << "the other frames stay as they are";
}

}  // namespace
