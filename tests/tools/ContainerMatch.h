/*
 * Walks the container's record tables side by side with the manifest's lists: entry i of a table
 * must describe item i of the matching list, so equal sizes are asserted before a table is walked.
 * References between assets are names in the manifest and indices in the container, and the index
 * helpers turn the first into the second. Expected pixels, boxes, masks and sound bytes are worked
 * out again from the source files the manifest names. The Expect methods share no changing state
 * and can run in any order. A failed ASSERT ends only the method or lambda it stands in, while a
 * failed EXPECT lets the comparison go on.
 */
#pragma once
// Checks a written container record by record against its manifest, read back
// with the record layouts (ContainerParse.h): sprites with their frames, boxes
// and masks, backgrounds, paths, sounds with their audio groups, objects with
// their events, and rooms with their instances, tiles and layers. Shared by
// the round trips of the test game and of the real game.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>

#include "ContainerParse.h"
#include "ContainerWriter/Writer_Image.h"
#include "ContainerWriter/Writer_Manifest.h"

// A file that can't be opened gives an empty vector, not an error, so callers see it only through
// their own size or chunk checks.
inline std::vector<uint8_t> ContainerMatch_ReadBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// Holds references only: the manifest, the blob with its bytes and the chunk map must outlive this
// object. codeName must be set before ExpectObjects or ExpectRooms runs, since calling an empty
// std::function throws.
struct ContainerMatch {
    const Manifest& manifest;
    const Blob& pristine;
    const std::map<std::string, ChunkBody>& chunks;
    // The code table name of a code index (the test checks the index is in the table).
    std::function<std::string(int32_t)> codeName;

    // The offsets returned count from the start of the container, not of the chunk, so they can be
    // passed straight to the pristine readers. A missing chunk makes at() throw std::out_of_range,
    // which ends the calling method.
    std::vector<uint32_t> Table(const char* tag) const { return pristine.Table(chunks.at(tag).body); }

    template <typename T>
    static int32_t IndexOf(const std::vector<T>& assets, const std::string& name) {
        // The first asset of that name wins, so with duplicate names a reference resolves to the
        // lowest index.
        for (size_t i = 0; i < assets.size(); ++i)
            if (assets[i].name == name) return static_cast<int32_t>(i);
        // Callers compare this -1 with the stored field as it is: a name that matches nothing
        // expects -1 in the container.
        return -1;
    }
    int32_t SpriteIndex(const std::string& name) const { return IndexOf(manifest.sprites, name); }
    int32_t ObjectIndex(const std::string& name) const { return IndexOf(manifest.objects, name); }
    int32_t BackgroundIndex(const std::string& name) const { return IndexOf(manifest.backgrounds, name); }

    // The 22-byte texture page entry at a container offset.
    struct Entry {
        // As used below: 0-3 are x, y, width and height on the page, 4-5 the position inside the
        // full image, 6-7 the size drawn there, 8-9 the size of the full image, and 10 the page
        // index.
        int16_t v[11];
    };
    Entry EntryAt(uint32_t offset) const {
        Entry e{};
        // Eleven fields of two bytes, the last at offset + 20. A field outside the container fails
        // the test and reads as 0.
        for (int k = 0; k < 11; ++k) e.v[k] = pristine.I16(offset + 2 * k);
        return e;
    }

    // The decoded texture pages.
    std::vector<WriterImage> Pages() const {
        std::vector<WriterImage> pages;
        for (uint32_t page : Table("TXTR")) {
            // The word at +4 of a page record is the container offset of its PNG data. No length
            // is read, so the decoder is handed everything from there to the end of the container.
            const uint32_t data = pristine.U32(page + 4);
            WriterImage image;
            std::string error;
            EXPECT_TRUE(Png_ReadMemory(pristine.data + data, pristine.size - data, &image, &error)) << error;
            // Pushed even when decoding failed, so that a position in this vector stays equal to
            // the page index stored in the entries.
            pages.push_back(image);
        }
        return pages;
    }

    // The full image a page entry describes, rebuilt from its page.
    WriterImage Unpack(const Entry& e, const std::vector<WriterImage>& pages) const {
        // Starts at the full size of the image; only the rectangle kept on the page is copied in,
        // and the rest stays as WriterImage_Make leaves it.
        WriterImage full = WriterImage_Make(e.v[8], e.v[9]);
        EXPECT_GE(e.v[10], 0);
        EXPECT_LT(e.v[10], static_cast<int16_t>(pages.size()));
        // The EXPECTs above report a bad page index but don't stop, and ASSERT can't be used in a
        // function that returns a value, so this test is what keeps pages from being indexed out
        // of range.
        if (e.v[10] < 0 || e.v[10] >= static_cast<int16_t>(pages.size())) return full;
        WriterImage_Blit(pages[e.v[10]], e.v[0], e.v[1], e.v[2], e.v[3], &full, e.v[4], e.v[5]);
        return full;
    }

    // A rebuilt frame matches its file: every alpha, and every colour inside the
    // kept rectangle (outside it the page keeps nothing; the colour the art's
    // edges bled into transparent pixels there is not stored).
    static bool SameKeptPixels(const WriterImage& rebuilt, const WriterImage& frame, const Entry& e) {
        // Sizes go first because the loops index both images with the frame's width and height.
        if (rebuilt.width != frame.width || rebuilt.height != frame.height) return false;
        for (int32_t y = 0; y < frame.height; ++y)
            for (int32_t x = 0; x < frame.width; ++x) {
                // The rectangle is half open: with v[4] = 3 and v[6] = 10, columns 3 to 12 are
                // kept and column 13 is not.
                const bool kept = x >= e.v[4] && x < e.v[4] + e.v[6] && y >= e.v[5] && y < e.v[5] + e.v[7];
                const uint8_t *a = rebuilt.At(x, y), *b = frame.At(x, y);
                if (a[3] != b[3] || (kept && (a[0] != b[0] || a[1] != b[1] || a[2] != b[2]))) return false;
            }
        return true;
    }

    void ExpectSpritesBackgroundsAndPaths() const {
        // Decoded once and used for both sprites and backgrounds. An ASSERT that fails for one
        // sprite also skips the later sprites, the backgrounds and the paths.
        const std::vector<WriterImage> pages = Pages();
        const std::vector<uint32_t> sprites = Table("SPRT");
        ASSERT_EQ(sprites.size(), manifest.sprites.size());
        for (size_t i = 0; i < sprites.size(); ++i) {
            const ManifestSprite& s = manifest.sprites[i];
            SCOPED_TRACE(s.name);
            const uint32_t r = sprites[i];
            ASSERT_NE(r, 0u);
            EXPECT_EQ(r % 4, 0u);
            std::vector<WriterImage> frames(s.frames.size());
            std::string error;
            for (size_t f = 0; f < s.frames.size(); ++f)
                ASSERT_TRUE(Png_ReadFile(s.frames[f], &frames[f], &error)) << error;
            // The size comes from the first frame, so a manifest sprite needs at least one, and
            // the loops below read every frame with this same w and h.
            const int32_t w = frames[0].width, h = frames[0].height;
            EXPECT_EQ(pristine.TextAt(r), s.name);
            EXPECT_EQ(pristine.I32(r + 4), w);
            EXPECT_EQ(pristine.I32(r + 8), h);
            EXPECT_EQ(pristine.U32(r + 28) != 0, s.transparent);
            EXPECT_EQ(pristine.U32(r + 32) != 0, s.smooth);
            EXPECT_EQ(pristine.U32(r + 36) != 0, s.preload);
            EXPECT_EQ(pristine.I32(r + 40), s.bboxMode);
            EXPECT_EQ(pristine.U32(r + 44) != 0, s.precise);
            EXPECT_EQ(pristine.I32(r + 48), s.originX);
            EXPECT_EQ(pristine.I32(r + 52), s.originY);
            // Asserted because the frame offsets and the place of the masks after them are
            // computed from this count.
            ASSERT_EQ(pristine.I32(r + 56), static_cast<int32_t>(frames.size()));

            // Box: left, right, bottom, top at +12..+24: the whole frame in full mode,
            // else the union of the frames' opaque pixels.
            int32_t left = w - 1, top = h - 1, right = 0, bottom = 0;
            // The limits start inside out so that the first opaque pixel sets all four. A 16x16
            // sprite with no opaque pixel keeps left 15, right 0, top 15, bottom 0, and exactly
            // that is expected in the container.
            for (const WriterImage& f : frames)
                for (int32_t y = 0; y < h; ++y)
                    for (int32_t x = 0; x < w; ++x)
                        if (f.Alpha(x, y) != 0) {
                            left = std::min(left, x), right = std::max(right, x);
                            top = std::min(top, y), bottom = std::max(bottom, y);
                        }
            // Mode 1 overrides the scan; for every other mode the box of the opaque pixels is
            // expected.
            if (s.bboxMode == 1) left = 0, top = 0, right = w - 1, bottom = h - 1;
            EXPECT_EQ(pristine.I32(r + 12), left);
            EXPECT_EQ(pristine.I32(r + 16), right);
            EXPECT_EQ(pristine.I32(r + 20), bottom);
            EXPECT_EQ(pristine.I32(r + 24), top);

            // Each frame's entry rebuilds the frame pixel for pixel.
            for (size_t f = 0; f < frames.size(); ++f) {
                // The entry offsets follow the fixed fields, four bytes per frame from +60.
                const Entry e = EntryAt(pristine.U32(r + 60 + 4 * f));
                EXPECT_EQ(e.v[8], w);
                EXPECT_EQ(e.v[9], h);
                EXPECT_EQ(e.v[2], e.v[6]);  // drawn at the stored size
                EXPECT_EQ(e.v[3], e.v[7]);
                EXPECT_TRUE(SameKeptPixels(Unpack(e, pages), frames[f], e)) << "frame " << f;
            }

            // Masks: one per frame when precise, one (the union) for "single"; bit 7 first.
            const uint64_t maskAt = r + 60 + 4 * frames.size();
            // The mask count comes right after the last frame offset: with 3 frames it is at r +
            // 72 and the first mask starts at r + 76.
            const uint32_t masks = pristine.U32(maskAt);
            // Single gives one mask even when the sprite isn't precise. With neither, 0 is
            // expected and the loops below do nothing.
            const uint32_t expectedMasks = s.masks == MaskMode::Single ? 1 : (s.precise ? frames.size() : 0);
            ASSERT_EQ(masks, expectedMasks);
            // Rows are padded to whole bytes: a width of 10 takes 2 bytes.
            const int32_t rowBytes = (w + 7) / 8;
            for (uint32_t m = 0; m < masks; ++m)
                for (int32_t y = 0; y < h; ++y)
                    for (int32_t x = 0; x < w; ++x) {
                        bool solid = false;
                        // A lone mask is compared with the union of all frames, otherwise mask m
                        // with frame m alone. A precise sprite with one frame takes the first way
                        // too, and its union is just that frame.
                        for (size_t f = 0; f < frames.size(); ++f)
                            if (masks == 1 ? true : f == m) solid = solid || frames[f].Alpha(x, y) != 0;
                        // Masks lie back to back with no gap. For w = 10, h = 4, the pixel x = 9,
                        // y = 2 of mask 1 is in row 1 * 4 + 2 = 6, so in byte 6 * 2 + 1 = 13 after
                        // the count, at bit 7 - 1 = 6.
                        const uint8_t byte =
                            pristine.data[maskAt + 4 + (static_cast<uint64_t>(m) * h + y) * rowBytes + x / 8];
                        // ASSERT, so that the first wrong pixel ends the check instead of printing
                        // a failure for each one.
                        ASSERT_EQ(((byte >> (7 - x % 8)) & 1) != 0, solid) << "mask " << m << " at " << x << "," << y;
                    }
        }

        const std::vector<uint32_t> backgrounds = Table("BGND");
        ASSERT_EQ(backgrounds.size(), manifest.backgrounds.size());
        for (size_t i = 0; i < backgrounds.size(); ++i) {
            const ManifestBackground& b = manifest.backgrounds[i];
            const uint32_t r = backgrounds[i];
            EXPECT_EQ(pristine.TextAt(r), b.name);
            EXPECT_EQ(pristine.U32(r + 4) != 0, b.transparent);
            EXPECT_EQ(pristine.U32(r + 8) != 0, b.smooth);
            EXPECT_EQ(pristine.U32(r + 12) != 0, b.preload);
            WriterImage image;
            std::string error;
            ASSERT_TRUE(Png_ReadFile(b.image, &image, &error)) << error;
            // Compares the whole pixel buffer. Unlike for sprite frames, the colour of transparent
            // pixels and of pixels outside the kept rectangle counts here.
            EXPECT_TRUE(Unpack(EntryAt(pristine.U32(r + 16)), pages).pixels == image.pixels);
        }

        const std::vector<uint32_t> paths = Table("PATH");
        ASSERT_EQ(paths.size(), manifest.paths.size());
        for (size_t i = 0; i < paths.size(); ++i) {
            const ManifestPath& p = manifest.paths[i];
            const uint32_t r = paths[i];
            EXPECT_EQ(pristine.TextAt(r), p.name);
            EXPECT_EQ(pristine.I32(r + 4), p.kind);
            EXPECT_EQ(pristine.U32(r + 8) != 0, p.closed);
            EXPECT_EQ(pristine.I32(r + 12), p.precision);
            // Points follow the count as three floats each, 12 bytes apart: the last value of
            // point 2 is at 20 + 24 + 8 = +52. The floats must be exactly equal.
            ASSERT_EQ(pristine.U32(r + 16), p.points.size());
            for (size_t k = 0; k < p.points.size(); ++k)
                for (size_t c = 0; c < 3; ++c) EXPECT_EQ(pristine.F32(r + 20 + 12 * k + 4 * c), p.points[k][c]);
        }
    }

    // Sounds and audio groups; group k's file is "audiogroup<k>.dat" in dataDir.
    void ExpectSoundsAndGroups(const std::string& dataDir) const {
        const std::vector<uint32_t> groups = Table("AGRP");
        ASSERT_EQ(groups.size(), manifest.audioGroups.size());
        for (size_t i = 0; i < groups.size(); ++i) EXPECT_EQ(pristine.TextAt(groups[i]), manifest.audioGroups[i]);

        // Owns the bytes of the group files. The blobs made from them are only pointers, and the
        // sound loop below still reads through them, so this vector has to live to the end of the
        // method. Slot 0 stays empty because group 0 is in the container itself.
        std::vector<std::vector<uint8_t>> groupFiles(groups.size());
        std::vector<std::vector<uint32_t>> groupEntries(groups.size());
        // Needs at least one audio group, as slot 0 is filled without a check.
        groupEntries[0] = Table("AUDO");
        for (size_t g = 1; g < groups.size(); ++g) {
            groupFiles[g] = ContainerMatch_ReadBytes(dataDir + "/audiogroup" + std::to_string(g) + ".dat");
            const Blob group{groupFiles[g].data(), groupFiles[g].size()};
            // A group file has the same FORM framing as the main container but holds a single AUDO
            // chunk. Its body starts at 16: 8 bytes of FORM header and 8 of chunk header.
            const auto groupChunks = ChunkList(group);
            ASSERT_EQ(groupChunks.size(), 1u) << "audio group " << g;
            ASSERT_EQ(groupChunks[0].first, "AUDO");
            EXPECT_EQ(groupChunks[0].second.body, 16u);
            groupEntries[g] = group.Table(groupChunks[0].second.body);
        }

        const std::vector<uint32_t> sounds = Table("SOND");
        ASSERT_EQ(sounds.size(), manifest.sounds.size());
        for (size_t i = 0; i < sounds.size(); ++i) {
            const ManifestSound& s = manifest.sounds[i];
            SCOPED_TRACE(s.name);
            const uint32_t r = sounds[i];
            // Case matters, and a file without this ending is expected to be stored as ".wav".
            // decodeOnLoad has an effect only for ogg files.
            const bool ogg = s.file.size() > 4 && s.file.substr(s.file.size() - 4) == ".ogg";
            EXPECT_EQ(pristine.TextAt(r), s.name);
            EXPECT_EQ(pristine.I32(r + 4), ogg ? (s.decodeOnLoad ? 103 : 102) : 101);
            EXPECT_EQ(pristine.TextAt(r + 8), ogg ? ".ogg" : ".wav");
            // Only the file name is stored: "snd/a.ogg" gives "a.ogg". Without a slash rfind
            // returns npos, npos + 1 wraps to 0, and the whole string is used.
            EXPECT_EQ(pristine.TextAt(r + 12), s.file.substr(s.file.rfind('/') + 1));
            EXPECT_EQ(pristine.F32(r + 20), s.volume);
            // A group name that matches none of the groups from 1 up counts as group 0.
            int32_t groupIndex = 0;
            for (size_t g = 1; g < manifest.audioGroups.size(); ++g)
                if (manifest.audioGroups[g] == s.group) groupIndex = static_cast<int32_t>(g);
            EXPECT_EQ(pristine.I32(r + 28), groupIndex);
            // The sound's data: entry {u32 size, bytes} of its group's AUDO, equal to the file.
            const int32_t audo = pristine.I32(r + 32);
            // Entry offsets count from the start of the file that holds them, so data of groups
            // from 1 up must be read through that group's own blob.
            const Blob where = groupIndex == 0 ? pristine : Blob{groupFiles[groupIndex].data(), groupFiles[groupIndex].size()};
            const std::vector<uint32_t>& entries = groupEntries[groupIndex];
            // Both bounds are asserted before audo indexes the entries of the sound's group.
            ASSERT_GE(audo, 0);
            ASSERT_LT(audo, static_cast<int32_t>(entries.size()));
            const std::vector<uint8_t> file = ContainerMatch_ReadBytes(s.file);
            // The sizes must agree before the bytes are compared, because std::equal takes its
            // length from the source file alone.
            ASSERT_EQ(where.U32(entries[audo]), file.size());
            EXPECT_TRUE(std::equal(file.begin(), file.end(), where.data + entries[audo] + 4));
        }
    }

    // The code entry behind an event body {u32 action count, action offsets}: the first action's word at +32.
    int32_t CodeOfBody(uint64_t body) const {
        // An event body is expected to hold exactly one action, and only the first is followed.
        EXPECT_EQ(pristine.U32(body), 1u);
        return pristine.I32(pristine.U32(body + 4) + 32);
    }

    void ExpectObjects() const {
        const std::vector<uint32_t> objects = Table("OBJT");
        ASSERT_EQ(objects.size(), manifest.objects.size());
        for (size_t i = 0; i < objects.size(); ++i) {
            const ManifestObject& o = manifest.objects[i];
            SCOPED_TRACE(o.name);
            const uint32_t r = objects[i];
            EXPECT_EQ(pristine.TextAt(r), o.name);
            // Without a sprite the field is -1, but without a parent, below, it is -100.
            EXPECT_EQ(pristine.I32(r + 4), o.sprite.empty() ? -1 : SpriteIndex(o.sprite));
            EXPECT_EQ(pristine.U32(r + 8) != 0, o.visible);
            EXPECT_EQ(pristine.U32(r + 12) != 0, o.solid);
            EXPECT_EQ(pristine.I32(r + 16), o.depth);
            EXPECT_EQ(pristine.U32(r + 20) != 0, o.persistent);
            EXPECT_EQ(pristine.I32(r + 24), o.parent.empty() ? -100 : ObjectIndex(o.parent));
            EXPECT_EQ(pristine.I32(r + 28), -1);
            EXPECT_EQ(pristine.U32(r + 32), 0u);    // no physics
            EXPECT_EQ(pristine.F32(r + 68), 0.2f);  // friction
            const uint32_t points = pristine.U32(r + 64);
            // A variable run of 8-byte items, counted at +64, lies between the 80 fixed bytes and
            // the event lists. With 3 items the lists start at r + 104.
            const uint64_t block = r + 80 + 8ull * points;
            ASSERT_EQ(pristine.U32(block), 12u);
            // Every listed event, in its type's list with its number, bound to the code of its name.
            size_t found = 0;
            // The position of a list in the block is its event type. Each entry in it is the event
            // number followed by the body that CodeOfBody reads.
            for (uint32_t t = 0; t < 12; ++t) {
                const std::vector<uint32_t> entries = pristine.Table(pristine.U32(block + 4 + 4 * t));
                for (uint32_t entry : entries) {
                    const int32_t number = pristine.I32(entry);
                    const int32_t code = CodeOfBody(entry + 4);
                    bool listed = false;
                    for (const ManifestEvent& e : o.events) {
                        // For type 4 the stored number is the index of the other object: an event
                        // with the object at index 7 is stored under number 7. That index also
                        // ends the expected code name.
                        const int32_t n = e.type == 4 ? ObjectIndex(e.other) : e.number;
                        if (e.type != static_cast<int32_t>(t) || n != number) continue;
                        listed = true;
                        // An event that names another entry runs that entry's code.
                        EXPECT_EQ(codeName(code), e.code.kind == ManifestCode::Kind::Named
                                                      ? e.code.name
                                                      : "pfl_Object_" + o.name + "_" + Writer_EventTypeWord(e.type) +
                                                            "_" + std::to_string(n));
                    }
                    EXPECT_TRUE(listed) << "event " << t << "/" << number;
                    ++found;
                }
            }
            // The loop above reports stored events that the manifest doesn't list; the total is
            // there to show listed events that were not stored.
            EXPECT_EQ(found, o.events.size());
        }
    }

    void ExpectRooms() const {
        const std::vector<uint32_t> rooms = Table("ROOM");
        ASSERT_EQ(rooms.size(), manifest.rooms.size());
        // Declared outside the room loop because instance ids must be unique across all rooms, not
        // just within one.
        std::set<int32_t> instanceIds;
        for (size_t i = 0; i < rooms.size(); ++i) {
            const ManifestRoom& room = manifest.rooms[i];
            SCOPED_TRACE(room.name);
            const uint32_t r = rooms[i];
            EXPECT_EQ(pristine.TextAt(r), room.name);
            EXPECT_EQ(pristine.TextAt(r + 4), room.caption);
            EXPECT_EQ(pristine.I32(r + 8), room.width);
            EXPECT_EQ(pristine.I32(r + 12), room.height);
            EXPECT_EQ(pristine.I32(r + 16), room.speed);
            EXPECT_EQ(pristine.U32(r + 20) != 0, room.persistent);
            EXPECT_EQ(pristine.U32(r + 24), room.colour);
            const int32_t creation = pristine.I32(r + 32);
            if (room.creationCode.kind == ManifestCode::Kind::Own) {
                // The expected name contains the code index itself, so the stored index is used
                // both to look up the name and to build it: index 12 in room rm gives
                // "pfl_RoomCC_rm_12_Create".
                EXPECT_EQ(codeName(creation), "pfl_RoomCC_" + room.name + "_" + std::to_string(creation) + "_Create");
            } else {
                EXPECT_EQ(creation, -1);
            }
            // Bit 0 tells whether views are on, and the upper 16 bits are 2 for a room with layers
            // and 0 without. With both, the word is 0x00020001 as far as these two parts go.
            const uint32_t flags = pristine.U32(r + 36);
            EXPECT_EQ((flags & 1) != 0, room.viewsEnabled);
            EXPECT_EQ(static_cast<int16_t>(flags >> 16), room.layers.empty() ? 0 : 2);

            const std::vector<uint32_t> backgrounds = pristine.Table(pristine.U32(r + 40));
            ASSERT_EQ(backgrounds.size(), 8u);
            // There are 8 background slots however many the manifest gives. A slot that isn't
            // given must be invisible and hold background index -1.
            for (size_t k = 0; k < 8; ++k) {
                const bool given = k < room.backgrounds.size();
                EXPECT_EQ(pristine.U32(backgrounds[k]) != 0, given && room.backgrounds[k].visible);
                EXPECT_EQ(pristine.I32(backgrounds[k] + 8), given ? BackgroundIndex(room.backgrounds[k].background) : -1);
                if (given) {
                    EXPECT_EQ(pristine.U32(backgrounds[k] + 36) != 0, room.backgrounds[k].stretch);
                }
            }
            const std::vector<uint32_t> views = pristine.Table(pristine.U32(r + 44));
            ASSERT_EQ(views.size(), 8u);
            // Runs over the manifest's views and indexes the 8 slots directly, so a room must not
            // give more than 8. Slots beyond the given ones are not compared.
            for (size_t k = 0; k < room.views.size(); ++k) {
                const ManifestView& v = room.views[k];
                EXPECT_EQ(pristine.U32(views[k]) != 0, v.visible);
                EXPECT_EQ(pristine.I32(views[k] + 12), v.viewWidth);
                EXPECT_EQ(pristine.I32(views[k] + 28), v.portWidth);
                EXPECT_EQ(pristine.I32(views[k] + 52), ObjectIndex(v.follow));
            }

            const std::vector<uint32_t> instances = pristine.Table(pristine.U32(r + 48));
            ASSERT_EQ(instances.size(), room.instances.size());
            for (size_t k = 0; k < instances.size(); ++k) {
                const ManifestInstance& inst = room.instances[k];
                const uint32_t ir = instances[k];
                EXPECT_EQ(pristine.I32(ir), inst.x);
                EXPECT_EQ(pristine.I32(ir + 4), inst.y);
                EXPECT_EQ(pristine.I32(ir + 8), ObjectIndex(inst.object));
                const int32_t id = pristine.I32(ir + 12);
                EXPECT_TRUE(instanceIds.insert(id).second) << "id " << id << " repeated";
                // A manifest instance may leave its id open. Then any stored id will do that is at
                // least 100000 and not used before; a given id must match exactly and meet the
                // same two rules.
                if (inst.id) {
                    EXPECT_EQ(id, *inst.id);
                }
                EXPECT_GE(id, 100000);
                const int32_t code = pristine.I32(ir + 16);
                if (inst.creationCode.kind == ManifestCode::Kind::Own) {
                    EXPECT_EQ(codeName(code), "pfl_RoomCC_" + room.name + "_" + std::to_string(code) + "_Create");
                } else {
                    EXPECT_EQ(code, -1);
                }
                EXPECT_EQ(pristine.F32(ir + 20), inst.scaleX);
                EXPECT_EQ(pristine.F32(ir + 24), inst.scaleY);
                EXPECT_EQ(pristine.U32(ir + 28), inst.colour);
                EXPECT_EQ(pristine.F32(ir + 32), inst.rotation);
            }

            // Serves both the room's own tile list and the lists of tile layers. The ASSERT inside
            // returns from the lambda only, so a wrong count doesn't stop the rest of the room
            // from being checked.
            const auto checkTiles = [&](uint32_t list, const std::vector<ManifestTile>& tiles) {
                const std::vector<uint32_t> records = pristine.Table(list);
                ASSERT_EQ(records.size(), tiles.size());
                for (size_t k = 0; k < records.size(); ++k) {
                    EXPECT_EQ(pristine.I32(records[k]), tiles[k].x);
                    EXPECT_EQ(pristine.I32(records[k] + 8), BackgroundIndex(tiles[k].background));
                    EXPECT_EQ(pristine.I32(records[k] + 12), tiles[k].left);
                    EXPECT_EQ(pristine.I32(records[k] + 20), tiles[k].width);
                    EXPECT_EQ(pristine.I32(records[k] + 28), tiles[k].depth);
                    // Tile ids are not in the comparison with the manifest; they only have to be
                    // 10000000 or more.
                    EXPECT_GE(pristine.I32(records[k] + 32), 10000000);
                }
            };
            checkTiles(pristine.U32(r + 52), room.tiles);
            // The layer list offset at +88 is read only for rooms that have layers, the same rooms
            // whose flags carry the 2 checked above.
            if (room.layers.empty()) continue;
            const std::vector<uint32_t> layers = pristine.Table(pristine.U32(r + 88));
            ASSERT_EQ(layers.size(), room.layers.size());
            for (size_t k = 0; k < layers.size(); ++k) {
                const ManifestLayer& layer = room.layers[k];
                EXPECT_EQ(pristine.I32(layers[k]), layer.id);
                EXPECT_EQ(pristine.I32(layers[k] + 4), layer.kind);
                EXPECT_EQ(pristine.I32(layers[k] + 8), layer.depthNumber);
                // What follows the common fields depends on the kind. Kind 2 has its instance ids
                // in place, the count at +12 and the ids from +16; kind 3 has at +12 the offset of
                // a tile table. For other kinds only the id, kind and depth are compared.
                if (layer.kind == 2) {
                    ASSERT_EQ(pristine.U32(layers[k] + 12), layer.instanceIds.size());
                    for (size_t n = 0; n < layer.instanceIds.size(); ++n)
                        EXPECT_EQ(pristine.I32(layers[k] + 16 + 4 * n), layer.instanceIds[n]);
                } else if (layer.kind == 3) {
                    checkTiles(pristine.U32(layers[k] + 12), layer.tiles);
                }
            }
        }
    }
};
