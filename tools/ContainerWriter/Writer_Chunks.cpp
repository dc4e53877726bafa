// The container's chunks, in the order the loader requires, from the
// resolved game: header, options, extensions, sounds and audio groups,
// sprites, backgrounds, paths, scripts, shaders, fonts, timelines, objects,
// rooms, texture page entries, the bytecode chunks, strings, pages and
// sound data; and one file per audio group.

#include <algorithm>

#include "ContainerWriter/Writer_Layout.h"
#include "ContainerWriter/Writer_Model.h"

namespace {

// A negative index stands for no image and yields the empty name. Index 7 yields "tpe7", the label
// WriteTextures puts on entry 7, so a non-negative index must be below g.pageImages.size() or
// nothing defines its label.
std::string Tpe(int32_t image) { return image < 0 ? "" : "tpe" + std::to_string(image); }

// "u32 count, count offsets" with one label per record.
void RecordTable(ContainerLayout& c, const std::string& prefix, size_t count) {
    // The offsets usually point forward: the labels are defined later, when the caller writes the
    // records. Prefix "spr" with count 3 writes 3 and then references to spr0, spr1 and spr2, so
    // the caller must define exactly those labels. A count of zero leaves just the count word.
    c.U32(static_cast<uint32_t>(count));
    for (size_t i = 0; i < count; ++i) c.Ref(prefix + std::to_string(i));
}

void Record(ContainerLayout& c, const std::string& label) {
    // Padding has to come before the label, otherwise the label would name the padding and not the
    // first field of the record.
    c.Align(4);
    c.Label(label);
}

std::string BaseName(const std::string& path) {
    // Cuts after the last '/': "sounds/a/hit.ogg" becomes "hit.ogg", and a path without a slash is
    // returned whole.
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

void WriteHeader(ContainerLayout& c, const WriterGame& g) {
    const ManifestGame& h = g.m->game;
    c.BeginChunk("GEN8");
    // The sense is inverted: the byte is 1 when debug is off.
    c.U8(h.debug ? 0 : 1);
    c.U8(static_cast<uint8_t>(h.headerVersion));
    c.U16(0);
    c.Text(h.fileName);
    c.OptionalText(h.configName);
    c.I32(g.lastInstanceId);
    c.I32(g.lastTileId);
    c.I32(h.gameId);
    for (int i = 0; i < 4; ++i) c.U32(0);
    c.Text(h.projectName);
    for (uint32_t v : h.version) c.U32(v);
    c.I32(h.windowWidth);
    c.I32(h.windowHeight);
    c.U32(h.flags);
    // The zero words hold the place of seven fields: 72 + 7 * 4 = 100, so the display name lands
    // at +100. Dropping or adding one shifts everything after it.
    for (int i = 0; i < 7; ++i) c.U32(0);  // +72 .. +99, not used by the runner
    c.OptionalText(h.displayName);
    c.U64(0);
    c.U64(h.optionsWord);
    c.U32(h.steamAppId);
    c.U32(0);
    // The room order is a count followed by plain room numbers, not references to room records, so
    // no label is involved.
    c.U32(static_cast<uint32_t>(g.roomOrder.size()));
    for (int32_t room : g.roomOrder) c.I32(room);
    c.EndChunk();
}

void WriteOptions(ContainerLayout& c, const WriterGame& g) {
    const ManifestOptions& o = g.m->options;
    c.BeginChunk("OPTN");
    c.U32(0x80000000u);
    c.U32(2);
    c.U64(o.bits);
    c.I32(100);
    c.U32(o.windowColour);
    for (int i = 0; i < 3; ++i) c.I32(0);  // display-mode codes
    c.I32(0);
    c.I32(0);
    c.U32(0);
    c.U32(0);
    c.U32(0);
    c.U32(255);
    // Counts pairs, not strings: two constants write 2 and then four texts, name and value
    // alternating.
    c.U32(static_cast<uint32_t>(o.constants.size()));
    for (const auto& [name, value] : o.constants) {
        c.Text(name);
        c.Text(value);
    }
    c.EndChunk();
}

void WriteExtensions(ContainerLayout& c, const WriterGame& g) {
    const std::vector<ManifestExtension>& packages = g.m->extensions;
    c.BeginChunk("EXTN");
    RecordTable(c, "ext", packages.size());
    for (size_t p = 0; p < packages.size(); ++p) {
        // Labels grow with the nesting: function 2 of file 1 in package 0 is "ext0f1n2". The
        // letters between the numbers keep labels unique; without them file 12 of package 1 and
        // file 2 of package 11 would share a name.
        const std::string pl = "ext" + std::to_string(p);
        Record(c, pl);
        c.Text(packages[p].name);
        c.OptionalText(packages[p].second);
        c.OptionalText(packages[p].third);
        RecordTable(c, pl + "f", packages[p].files.size());
        for (size_t f = 0; f < packages[p].files.size(); ++f) {
            const ManifestExtensionFile& file = packages[p].files[f];
            const std::string fl = pl + "f" + std::to_string(f);
            Record(c, fl);
            c.Text(file.fileName);
            c.OptionalText(file.finalFunction);
            c.OptionalText(file.initFunction);
            c.I32(file.kind);
            RecordTable(c, fl + "n", file.functions.size());
            for (size_t n = 0; n < file.functions.size(); ++n) {
                const ManifestExtensionFunction& fn = file.functions[n];
                Record(c, fl + "n" + std::to_string(n));
                c.Text(fn.name);
                c.I32(fn.id);
                c.I32(fn.callKind);
                c.I32(fn.resultKind);
                c.Text(fn.externalName);
                // The argument kinds are stored inline after their count, so a function record has
                // a variable length and is reachable through the table's offset.
                c.U32(static_cast<uint32_t>(fn.argumentKinds.size()));
                for (int32_t kind : fn.argumentKinds) c.I32(kind);
            }
        }
    }
    c.EndChunk();
}

void WriteSounds(ContainerLayout& c, const WriterGame& g) {
    const Manifest& m = *g.m;
    c.BeginChunk("SOND");
    RecordTable(c, "snd", m.sounds.size());
    for (size_t i = 0; i < m.sounds.size(); ++i) {
        // g.sounds runs parallel to m.sounds: the same index must mean the same sound in both, and
        // g.sounds must be at least as long. Sprites, objects, rooms, fonts and script code are
        // paired with the manifest in the same way.
        const LoadedSound& s = g.sounds[i];
        Record(c, "snd" + std::to_string(i));
        c.Text(m.sounds[i].name);
        c.I32(s.flags);
        c.Text(s.type);
        // Just the last part of the manifest's path is stored, so directories do not reach the
        // container.
        c.Text(BaseName(m.sounds[i].file));
        c.I32(m.sounds[i].effects);
        c.F32(m.sounds[i].volume);
        c.F32(m.sounds[i].pan);
        c.I32(s.group);
        c.I32(s.audoIndex);
    }
    c.EndChunk();

    c.BeginChunk("AGRP");
    RecordTable(c, "agrp", m.audioGroups.size());
    for (size_t i = 0; i < m.audioGroups.size(); ++i) {
        Record(c, "agrp" + std::to_string(i));
        c.Text(m.audioGroups[i]);
    }
    c.EndChunk();
}

// An AUDO body: the sounds of one group, each {u32 byte count, bytes}.
void WriteAudioBody(ContainerLayout& c, const WriterGame& g, int32_t group) {
    // Picks the group's sounds in the order of g.sounds, and that position becomes the record
    // number. With groups 0, 1, 0 the third sound is record 1 of group 0. The pointers stay valid
    // because g is not changed while they are in use.
    std::vector<const LoadedSound*> sounds;
    for (const LoadedSound& s : g.sounds)
        if (s.group == group) sounds.push_back(&s);
    // Every group uses the same "audo" labels, which works because each body goes into a
    // ContainerLayout of its own. Two bodies in one layout would define audo0 twice.
    RecordTable(c, "audo", sounds.size());
    for (size_t i = 0; i < sounds.size(); ++i) {
        Record(c, "audo" + std::to_string(i));
        // The size covers the sound's own bytes. Padding that Record adds before the next sound is
        // not part of it.
        c.U32(static_cast<uint32_t>(sounds[i]->bytes.size()));
        c.Data(sounds[i]->bytes.data(), sounds[i]->bytes.size());
    }
}

// Frame count -1, a word not read, the kind, a word not read, then from +72
// the kind's values and data.
void WriteFramelessSprite(ContainerLayout& c, const LoadedSprite& l) {
    // The -1 sits where other sprites have their frame count. WriteSprites has written 14 words by
    // then, 56 bytes, and the four words here bring the position to 72.
    c.I32(-1);
    c.U32(0);
    c.I32(l.kind);
    c.U32(0);
    // Neither the values nor the data get a count or length here, so kindValues must already hold
    // exactly the words that belong to this kind.
    for (uint32_t value : l.kindValues) c.U32(value);
    c.Data(l.kindData.data(), l.kindData.size());
}

void WriteSprites(ContainerLayout& c, const WriterGame& g) {
    const Manifest& m = *g.m;
    c.BeginChunk("SPRT");
    RecordTable(c, "spr", m.sprites.size());
    for (size_t i = 0; i < m.sprites.size(); ++i) {
        const ManifestSprite& s = m.sprites[i];
        const LoadedSprite& l = g.sprites[i];
        Record(c, "spr" + std::to_string(i));
        c.Text(s.name);
        c.I32(l.width);
        c.I32(l.height);
        // The array is ordered left, top, right, bottom, but the record wants left, right, bottom,
        // top, hence the indexes 0, 2, 3, 1.
        c.I32(l.bbox[0]);  // left
        c.I32(l.bbox[2]);  // right
        c.I32(l.bbox[3]);  // bottom
        c.I32(l.bbox[1]);  // top
        c.Bool(s.transparent);
        c.Bool(s.smooth);
        c.Bool(s.preload);
        c.I32(s.bboxMode);
        c.Bool(s.precise);
        c.I32(s.originX);
        c.I32(s.originY);
        // The fields up to the origin are common to all sprites. A non-zero kind replaces the
        // frame and mask lists with its own tail, so the rest of the loop body must be skipped.
        if (l.kind != 0) {
            WriteFramelessSprite(c, l);
            continue;
        }
        c.I32(static_cast<int32_t>(l.frameImages.size()));
        for (int32_t image : l.frameImages) c.Ref(Tpe(image));
        // The mask count is independent of the frame count. The masks follow back to back with no
        // length and no padding between them; the next Record call restores the alignment.
        c.U32(static_cast<uint32_t>(l.masks.size()));
        for (const std::vector<uint8_t>& mask : l.masks) c.Data(mask.data(), mask.size());
    }
    c.EndChunk();

    c.BeginChunk("BGND");
    RecordTable(c, "bg", m.backgrounds.size());
    for (size_t i = 0; i < m.backgrounds.size(); ++i) {
        const ManifestBackground& b = m.backgrounds[i];
        Record(c, "bg" + std::to_string(i));
        c.Text(b.name);
        c.Bool(b.transparent);
        c.Bool(b.smooth);
        c.Bool(b.preload);
        c.Ref(Tpe(g.backgroundImages[i]));
    }
    c.EndChunk();

    c.BeginChunk("PATH");
    RecordTable(c, "path", m.paths.size());
    for (size_t i = 0; i < m.paths.size(); ++i) {
        const ManifestPath& p = m.paths[i];
        Record(c, "path" + std::to_string(i));
        c.Text(p.name);
        c.I32(p.kind);
        c.Bool(p.closed);
        c.I32(p.precision);
        // The count is of points, while the loop below writes every float of each point.
        c.U32(static_cast<uint32_t>(p.points.size()));
        for (const auto& point : p.points)
            for (float v : point) c.F32(v);
    }
    c.EndChunk();
}

void WriteScriptsAndShaders(ContainerLayout& c, const WriterGame& g) {
    const Manifest& m = *g.m;
    c.BeginChunk("SCPT");
    RecordTable(c, "scpt", m.scripts.size());
    for (size_t i = 0; i < m.scripts.size(); ++i) {
        Record(c, "scpt" + std::to_string(i));
        c.Text(m.scripts[i].name);
        c.I32(g.scriptCode[i]);
    }
    c.EndChunk();

    c.BeginChunk("SHDR");
    RecordTable(c, "shdr", m.shaders.size());
    for (size_t i = 0; i < m.shaders.size(); ++i) {
        const ManifestShader& s = m.shaders[i];
        Record(c, "shdr" + std::to_string(i));
        c.Text(s.name);
        // The top bit is set on top of the type, so type 1 is written as 0x80000001.
        c.U32(0x80000000u | static_cast<uint32_t>(s.type));
        // No count is written for the sources, so shaderSources[i] must hold exactly six entries,
        // absent ones included, for the two zero words below to be sources 6 and 7.
        for (const std::string& source : g.shaderSources[i]) c.OptionalText(source);
        c.U32(0);  // sources 6 and 7
        c.U32(0);
        c.U32(static_cast<uint32_t>(s.attributes.size()));
        for (const std::string& a : s.attributes) c.Text(a);
        c.U32(2);  // version: four precompiled blobs and two more offsets follow, all none
        for (int k = 0; k < 12; ++k) c.U32(0);
    }
    c.EndChunk();
}

void WriteFonts(ContainerLayout& c, const WriterGame& g) {
    const Manifest& m = *g.m;
    c.BeginChunk("FONT");
    RecordTable(c, "font", m.fonts.size());
    for (size_t i = 0; i < m.fonts.size(); ++i) {
        const ManifestFont& f = m.fonts[i];
        const RenderedFont& r = g.fonts[i];
        const std::string fl = "font" + std::to_string(i);
        Record(c, fl);
        c.Text(f.name);
        c.Text(r.family);
        c.I32(f.size);
        c.Bool(f.bold);
        c.Bool(f.italic);
        // The first and last glyphs serve as the ends of the character range, so the glyphs must
        // be sorted by code. The test for an empty list is needed because front() and back() are
        // undefined on an empty vector; such a font gets the range 0 to 0.
        const uint32_t first = r.glyphs.empty() ? 0 : r.glyphs.front().code;
        const uint32_t last = r.glyphs.empty() ? 0 : r.glyphs.back().code;
        // Three values share one word: the first character in the low 16 bits, the charset in the
        // next 8 and antialias plus one in the top 8. First character 32, charset 1 and antialias
        // 0 give 0x01010020.
        c.U32((first & 0xFFFF) | (static_cast<uint32_t>(f.charset & 0xFF) << 16) |
              (static_cast<uint32_t>((f.antialias + 1) & 0xFF) << 24));
        c.I32(static_cast<int32_t>(last));
        c.Ref(Tpe(g.fontImages[i]));
        c.F32(f.scaleX);
        c.F32(f.scaleY);
        RecordTable(c, fl + "g", r.glyphs.size());
        for (size_t k = 0; k < r.glyphs.size(); ++k) {
            const RenderedGlyph& glyph = r.glyphs[k];
            Record(c, fl + "g" + std::to_string(k));
            c.U16(glyph.code);
            c.I16(glyph.x);
            c.I16(glyph.y);
            c.I16(glyph.width);
            c.I16(glyph.height);
            c.I16(glyph.advance);
            c.I16(glyph.offset);
            // The count is 16 bits wide, so a glyph can carry at most 65535 kerning pairs. The
            // fixed part of the record is 16 bytes and each pair adds 4, which keeps the records
            // on a 4-byte boundary.
            c.U16(static_cast<uint16_t>(glyph.kerning.size()));
            for (const auto& [before, amount] : glyph.kerning) {
                c.U16(before);
                c.I16(amount);
            }
        }
    }
    // The last 512 bytes: the character of each byte value for sprite fonts.
    c.Align(4);
    // Byte values below 128 map to themselves, the rest to a question mark: 65 stays 65, 200
    // becomes 0x3F. The 256 entries of two bytes make up the 512 bytes, and since they must be the
    // last in the chunk, any new field belongs before them.
    for (uint32_t b = 0; b < 256; ++b) c.U16(static_cast<uint16_t>(b < 128 ? b : 0x3F));
    c.EndChunk(false);
}

// An event body: one action whose last word is the code index.
void WriteEventBody(ContainerLayout& c, const std::string& actionLabel) {
    // The caller must define actionLabel afterwards with WriteAction; both callers here do so on
    // the next line.
    c.U32(1);
    c.Ref(actionLabel);
}

void WriteAction(ContainerLayout& c, const std::string& label, int32_t code) {
    Record(c, label);
    // Fills all but the last word with zeros. A size of 16 would give three zero words, at 0, 4
    // and 8, and then the code index at 12. The size must be a multiple of four for the total to
    // come out right.
    for (uint32_t k = 0; k + 4 < kActionSize; k += 4) c.U32(0);
    c.I32(code);
}

void WriteTimelinesAndObjects(ContainerLayout& c, const WriterGame& g) {
    const Manifest& m = *g.m;
    c.BeginChunk("TMLN");
    RecordTable(c, "tl", m.timelines.size());
    for (size_t i = 0; i < m.timelines.size(); ++i) {
        const ManifestTimeline& t = m.timelines[i];
        const std::string tl = "tl" + std::to_string(i);
        Record(c, tl);
        c.Text(t.name);
        c.U32(static_cast<uint32_t>(t.moments.size()));
        // All time and offset pairs are written first and the bodies in a second loop, because the
        // pairs have to form an unbroken table directly after the count.
        for (size_t k = 0; k < t.moments.size(); ++k) {
            c.I32(t.moments[k].time);
            c.Ref(tl + "m" + std::to_string(k));
        }
        for (size_t k = 0; k < t.moments.size(); ++k) {
            Record(c, tl + "m" + std::to_string(k));
            WriteEventBody(c, tl + "a" + std::to_string(k));
            WriteAction(c, tl + "a" + std::to_string(k), g.momentCode[i][k]);
        }
    }
    c.EndChunk();

    c.BeginChunk("OBJT");
    RecordTable(c, "obj", m.objects.size());
    for (size_t i = 0; i < m.objects.size(); ++i) {
        const ManifestObject& o = m.objects[i];
        const ResolvedObject& r = g.objects[i];
        const std::string ol = "obj" + std::to_string(i);
        Record(c, ol);
        c.Text(o.name);
        c.I32(r.sprite);
        c.Bool(o.visible);
        c.Bool(o.solid);
        c.I32(o.depth);
        c.Bool(o.persistent);
        c.I32(r.parent);
        c.I32(r.mask);
        const ManifestPhysics& p = o.physics;
        c.Bool(p.enabled);
        c.Bool(p.sensor);
        c.I32(p.shape);
        c.F32(p.density);
        c.F32(p.restitution);
        c.I32(p.group);
        c.F32(p.linearDamping);
        c.F32(p.angularDamping);
        // The point count comes before friction and the two flags, and the points themselves after
        // them. Keep the count apart from its data when changing this part.
        c.U32(static_cast<uint32_t>(p.points.size()));
        c.F32(p.friction);
        c.Bool(p.awake);
        c.Bool(p.kinematic);
        for (const auto& point : p.points) {
            c.F32(point[0]);
            c.F32(point[1]);
        }
        c.U32(kEventTypes);
        // Every event type gets a list, even when the object has no event of that type; such a
        // list is just a zero count.
        for (int32_t t = 0; t < kEventTypes; ++t) c.Ref(ol + "t" + std::to_string(t));
        for (int32_t t = 0; t < kEventTypes; ++t) {
            // Groups events by type while keeping their index in r.events as the label number.
            // Types 0, 3, 0 make list 0 point to e0 and e2 and list 3 to e1. A type must lie
            // between 0 and kEventTypes - 1, as no list would point to its record otherwise.
            std::vector<size_t> ofType;
            for (size_t k = 0; k < r.events.size(); ++k)
                if (r.events[k].type == t) ofType.push_back(k);
            Record(c, ol + "t" + std::to_string(t));
            c.U32(static_cast<uint32_t>(ofType.size()));
            for (size_t k : ofType) c.Ref(ol + "e" + std::to_string(k));
        }
        for (size_t k = 0; k < r.events.size(); ++k) {
            Record(c, ol + "e" + std::to_string(k));
            c.I32(r.events[k].number);
            WriteEventBody(c, ol + "a" + std::to_string(k));
            WriteAction(c, ol + "a" + std::to_string(k), r.events[k].code);
        }
    }
    c.EndChunk();
}

void WriteRoomBackground(ContainerLayout& c, const ManifestRoomBackground& b, int32_t index) {
    c.Bool(b.visible);
    c.Bool(b.foreground);
    // The image index is passed separately because it comes from the resolved room and not from
    // the manifest's background. Room slots and background layers share this layout.
    c.I32(index);
    c.I32(b.x);
    c.I32(b.y);
    c.Bool(b.tileX);
    c.Bool(b.tileY);
    c.I32(b.speedX);
    c.I32(b.speedY);
    c.Bool(b.stretch);
}

void WriteTileList(ContainerLayout& c, const std::string& label, const std::vector<ResolvedTile>& tiles) {
    Record(c, label);
    // The label is used both for the list and as the prefix of its tiles, so it must be unique in
    // the container. Room 0 uses "room0tiles", and its layer 1 uses "room0layer1tiles".
    RecordTable(c, label + "_", tiles.size());
    for (size_t k = 0; k < tiles.size(); ++k) {
        const ManifestTile& t = *tiles[k].source;
        Record(c, label + "_" + std::to_string(k));
        c.I32(t.x);
        c.I32(t.y);
        // The background and the id are the resolved ones; the remaining values come straight from
        // the manifest tile, so source must not be null.
        c.I32(tiles[k].background);
        c.I32(t.left);
        c.I32(t.top);
        c.I32(t.width);
        c.I32(t.height);
        c.I32(t.depth);
        c.I32(tiles[k].id);
        c.F32(t.scaleX);
        c.F32(t.scaleY);
        c.U32(t.colour);
    }
}

void WriteRooms(ContainerLayout& c, const WriterGame& g) {
    const Manifest& m = *g.m;
    c.BeginChunk("ROOM");
    RecordTable(c, "room", m.rooms.size());
    for (size_t i = 0; i < m.rooms.size(); ++i) {
        const ManifestRoom& room = m.rooms[i];
        const ResolvedRoom& r = g.rooms[i];
        const std::string rl = "room" + std::to_string(i);
        // A room without layers is written in format 0, with neither a layer reference nor a layer
        // table.
        const uint32_t layerFormat = room.layers.empty() ? 0 : 2;
        Record(c, rl);
        c.Text(room.name);
        c.Text(room.caption);
        c.I32(room.width);
        c.I32(room.height);
        c.I32(room.speed);
        c.Bool(room.persistent);
        c.U32(room.colour);
        c.Bool(room.showColour);
        c.I32(r.creationCode);
        // Bit 0 is views enabled, bit 1 clear views, and bit 2 is inverted: it is set when the
        // display is not cleared. The layer format goes in the upper half. Views on, no view
        // clearing, display clearing on and layers present give 0x00020001.
        c.U32((room.viewsEnabled ? 1u : 0u) | (room.clearViews ? 2u : 0u) | (room.clearDisplay ? 0u : 4u) |
              (layerFormat << 16));
        c.Ref(rl + "bgs");
        c.Ref(rl + "views");
        c.Ref(rl + "insts");
        c.Ref(rl + "tiles");
        c.Bool(room.physicsWorld);
        // These four words are not read from the manifest: a room of 640 by 480 writes 0, 0, 640,
        // 480.
        c.I32(0);
        c.I32(0);
        c.I32(room.width);
        c.I32(room.height);
        c.F32(room.gravityX);
        c.F32(room.gravityY);
        c.F32(room.pixelsToMetres);
        // The record is one reference longer when the room has layers. This test, the format in
        // the flags word and the early continue further down must agree, or the reference would
        // have no label.
        if (layerFormat >= 2) c.Ref(rl + "layers");

        Record(c, rl + "bgs");
        // The number of slots is fixed. Slots the manifest does not fill get a default background
        // with index -1, and entries beyond kRoomBackgrounds are not written.
        RecordTable(c, rl + "bg", kRoomBackgrounds);
        for (int32_t k = 0; k < kRoomBackgrounds; ++k) {
            Record(c, rl + "bg" + std::to_string(k));
            if (k < static_cast<int32_t>(room.backgrounds.size())) WriteRoomBackground(c, room.backgrounds[k], r.backgrounds[k]);
            else WriteRoomBackground(c, ManifestRoomBackground{}, -1);
        }
        Record(c, rl + "views");
        RecordTable(c, rl + "view", kRoomViews);
        for (int32_t k = 0; k < kRoomViews; ++k) {
            // Declared inside the loop so that each unfilled slot starts from the defaults again
            // and does not inherit the previous view; its follow value stays -1.
            ManifestView v;
            int32_t follow = -1;
            if (k < static_cast<int32_t>(room.views.size())) {
                v = room.views[k];
                follow = r.follow[k];
            }
            Record(c, rl + "view" + std::to_string(k));
            c.Bool(v.visible);
            c.I32(v.viewX);
            c.I32(v.viewY);
            // A size of zero or less means the whole room. In a room 1024 wide, a view width of 0
            // is written as 1024. The port falls back to the room's size too, not to the view's.
            c.I32(v.viewWidth > 0 ? v.viewWidth : room.width);
            c.I32(v.viewHeight > 0 ? v.viewHeight : room.height);
            c.I32(v.portX);
            c.I32(v.portY);
            c.I32(v.portWidth > 0 ? v.portWidth : room.width);
            c.I32(v.portHeight > 0 ? v.portHeight : room.height);
            c.I32(v.borderX);
            c.I32(v.borderY);
            c.I32(v.speedX);
            c.I32(v.speedY);
            c.I32(follow);
        }
        Record(c, rl + "insts");
        RecordTable(c, rl + "inst", r.instances.size());
        for (size_t k = 0; k < r.instances.size(); ++k) {
            const ResolvedInstance& ri = r.instances[k];
            Record(c, rl + "inst" + std::to_string(k));
            c.I32(ri.source->x);
            c.I32(ri.source->y);
            c.I32(ri.object);
            c.I32(ri.id);
            c.I32(ri.code);
            c.F32(ri.source->scaleX);
            c.F32(ri.source->scaleY);
            c.U32(ri.source->colour);
            c.F32(ri.source->rotation);
        }
        WriteTileList(c, rl + "tiles", r.tiles);
        if (layerFormat < 2) continue;
        Record(c, rl + "layers");
        RecordTable(c, rl + "layer", r.layers.size());
        for (size_t k = 0; k < r.layers.size(); ++k) {
            const ManifestLayer& layer = *r.layers[k].source;
            const std::string ll = rl + "layer" + std::to_string(k);
            Record(c, ll);
            c.I32(layer.id);
            c.I32(layer.kind);
            c.I32(layer.depthNumber);
            // The kind decides what follows the three common words. A kind other than 1, 2 or 3
            // adds nothing to them.
            if (layer.kind == 1) {
                WriteRoomBackground(c, layer.background, r.layers[k].background);
                c.U32(layer.colour);
            } else if (layer.kind == 2) {
                c.U32(static_cast<uint32_t>(layer.instanceIds.size()));
                // An instance layer lists ids; the instance records themselves are in the room's
                // "insts" table above.
                for (int32_t id : layer.instanceIds) c.I32(id);
            } else if (layer.kind == 3) {
                c.Ref(ll + "tiles");
                WriteTileList(c, ll + "tiles", r.layers[k].tiles);
            }
        }
    }
    c.EndChunk();
}

void WriteTextures(ContainerLayout& c, const WriterGame& g) {
    c.BeginChunk("TPAG");
    RecordTable(c, "tpe", g.pageImages.size());
    for (size_t i = 0; i < g.pageImages.size(); ++i) {
        const PageImage& p = g.pageImages[i];
        // Placement i belongs to image i, so the packer's result must keep the order of
        // g.pageImages. That index is also the number the "tpe" labels of sprites, backgrounds and
        // fonts refer to.
        const PackPlacement& at = g.packed.placements[i];
        // Record is not used here because eleven 16-bit values make 22 bytes, and aligning to 4
        // would put a two-byte gap between entries.
        c.Label("tpe" + std::to_string(i));  // 22-byte entries back to back, at even offsets
        c.I16(static_cast<int16_t>(at.x));
        c.I16(static_cast<int16_t>(at.y));
        c.I16(static_cast<int16_t>(p.image.width));
        c.I16(static_cast<int16_t>(p.image.height));
        c.I16(static_cast<int16_t>(p.targetX));
        c.I16(static_cast<int16_t>(p.targetY));
        // The size is written a second time, now for the target, so the image keeps its own size
        // at targetX, targetY within the full size.
        c.I16(static_cast<int16_t>(p.image.width));
        c.I16(static_cast<int16_t>(p.image.height));
        c.I16(static_cast<int16_t>(p.fullWidth));
        c.I16(static_cast<int16_t>(p.fullHeight));
        c.I16(static_cast<int16_t>(at.page));
    }
    c.EndChunk();
}

void WritePages(ContainerLayout& c, const WriterGame& g) {
    c.BeginChunk("TXTR");
    RecordTable(c, "page", g.pagePngs.size());
    for (size_t i = 0; i < g.pagePngs.size(); ++i) {
        Record(c, "page" + std::to_string(i));
        c.U32(0);
        c.Ref("pagedata" + std::to_string(i));
    }
    // The image data comes after all page records, so the records stay together. Aligning before
    // the label makes each offset point to the 128-byte boundary where the PNG begins.
    for (size_t i = 0; i < g.pagePngs.size(); ++i) {
        c.Align(128);
        c.Label("pagedata" + std::to_string(i));
        c.Data(g.pagePngs[i].data(), g.pagePngs[i].size());
    }
    c.EndChunk();
}

void EmptyChunk(ContainerLayout& c, const char* tag) {
    c.BeginChunk(tag);
    c.EndChunk();
}

}  // namespace

bool Writer_LayOut(const WriterGame& g, WriterOutput* out, std::string* error) {
    // One layout serves all chunks, since labels cross chunk borders: sprites refer to "tpe"
    // labels that WriteTextures defines much later. The calls below set the order of the chunks in
    // the file.
    ContainerLayout c;
    WriteHeader(c, g);
    WriteOptions(c, g);
    WriteExtensions(c, g);
    WriteSounds(c, g);
    WriteSprites(c, g);
    WriteScriptsAndShaders(c, g);
    WriteFonts(c, g);
    WriteTimelinesAndObjects(c, g);
    WriteRooms(c, g);
    EmptyChunk(c, "DAFL");
    WriteTextures(c, g);
    Writer_WriteBytecode(c, g);  // empty for a compiled game
    // Comes after the chunks that add text. WritePages and WriteAudioBody, which follow, write no
    // strings; a new chunk that does belongs before this one.
    c.BeginChunk("STRG");
    c.StringTableBody();
    c.EndChunk();
    WritePages(c, g);
    c.BeginChunk("AUDO");
    // Group 0 is stored in the container itself; the other groups get files of their own below.
    WriteAudioBody(c, g, 0);
    c.EndChunk();
    if (!c.Finish(&out->container, error)) return false;

    // The index is the group number, so slot 0 exists but stays empty. Three groups give three
    // slots with 1 and 2 filled; with no groups there is still one empty slot.
    out->audioGroupFiles.assign(std::max<size_t>(1, g.m->audioGroups.size()), {});
    for (size_t group = 1; group < g.m->audioGroups.size(); ++group) {
        // A fresh layout for each group lets the labels start at audo0 again. A group without
        // sounds still produces a file, whose table has a count of zero.
        ContainerLayout file;
        file.BeginChunk("AUDO");
        WriteAudioBody(file, g, static_cast<int32_t>(group));
        file.EndChunk();
        // A failure here ends the call with the container and the earlier groups already written
        // to out, so the caller must go by the return value and not by what out holds.
        if (!file.Finish(&out->audioGroupFiles[group], error)) return false;
    }
    return true;
}
