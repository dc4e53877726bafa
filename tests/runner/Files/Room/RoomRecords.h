/*
 * Turns plain descriptions of rooms into the bytes of a ROOM chunk, so that tests can feed the
 * real reader. A test fills a RoomDesc with the records it needs, and RoomContainer writes the
 * list of room references followed by the rooms through WriteRoomRecord. Records refer to each
 * other by label, often before the label is placed, so labels must be unique within a builder;
 * that is why they are built from the room's label, a part name and an index. The order of the
 * write calls is the stored layout, and tests that patch bytes rely on the resulting offsets.
 */
#pragma once
// Writers of ROOM records for the room tests.

#include "../Object/WorldFixture.h"

// Tests fill these structs with designated initialisers, which must follow the order of
// declaration, so moving a member breaks them. The stored order is set by the writers and not by
// the members here.
struct InstanceRec {
    int32_t x = 0, y = 0;
    int32_t object = 0;
    int32_t id = 100001;
    int32_t code = -1;
    float xscale = 1.0f, yscale = 1.0f;
    uint32_t colour = 0xFFFFFFFFu;
    float rotation = 0.0f;
};

struct TileRec {
    int32_t x = 0, y = 0;
    int32_t background = 0;
    int32_t left = 0, top = 0, width = 16, height = 16;
    int32_t depth = 1000000;
    int32_t id = 10000001;
    float xscale = 1.0f, yscale = 1.0f;
    uint32_t colour = 0xFFFFFFFFu;
};

struct BackgroundRec {
    bool visible = true, foreground = false;
    int32_t index = 0;
    int32_t x = 0, y = 0;
    bool htiled = true, vtiled = false;
    int32_t hspeed = 0, vspeed = 0;
    bool stretch = false;
};

struct ViewRec {
    bool visible = true;
    int32_t xview = 0, yview = 0, wview = 640, hview = 480;
    int32_t xport = 0, yport = 0, wport = 640, hport = 480;
    int32_t hborder = 32, vborder = 32, hspeed = -1, vspeed = -1;
    int32_t object = -1;
};

// The writer picks the members by kind: background and colour for a background layer, ids for an
// instance layer, tiles for a tile layer. Another kind stores id, kind and depth alone, and
// members that don't fit the kind are dropped silently.
struct LayerRec {
    int32_t id = 0;
    int32_t kind = 2;
    int32_t depth = 0;  // stored d: the layer's depth is (d + 1) * 100
    BackgroundRec background = {};
    uint32_t colour = 0xFFFFFFFFu;
    std::vector<int32_t> ids = {};
    std::vector<TileRec> tiles = {};
};

struct RoomDesc {
    std::string name = "rm";
    std::string caption = "caption";
    int32_t width = 1024, height = 768, speed = 30;
    bool persistent = false;
    int32_t colour = 0x00112233;
    bool showColour = true;
    int32_t code = -1;
    uint32_t flags = 0;  // bits 0..2; the layer format goes in the upper 16 bits
    std::vector<BackgroundRec> backgrounds = {};
    std::vector<ViewRec> views = {};
    // False stores an empty reference in place of the list, which is different from a list with
    // count 0. The same holds for hasTileList.
    bool hasInstanceList = true;
    std::vector<InstanceRec> instances = {};
    bool hasTileList = true;
    std::vector<TileRec> tiles = {};
    // The physics members and word88 are stored from version 6 on; for older versions they have no
    // effect.
    bool physics = false;
    float gravityX = 0.0f, gravityY = 10.0f, pixelsToMetres = 0.1f;
    uint32_t word88 = 0;  // the layer-list word (a label reference when there are layers)
    std::vector<LayerRec> layers = {};
};

inline void WriteTile(ChunkBuilder& b, const std::string& label, const TileRec& t) {
    b.Label(label).I32(t.x).I32(t.y).I32(t.background).I32(t.left).I32(t.top).I32(t.width).I32(t.height);
    b.I32(t.depth).I32(t.id).F32(t.xscale).F32(t.yscale).U32(t.colour);
}

inline void WriteBackgroundFields(ChunkBuilder& b, const BackgroundRec& g) {
    b.U32(g.visible).U32(g.foreground).I32(g.index).I32(g.x).I32(g.y).U32(g.htiled).U32(g.vtiled);
    b.I32(g.hspeed).I32(g.vspeed).U32(g.stretch);
}

// Labels("room0.bg", 2) gives "room0.bg0" and "room0.bg1", the names under which the loops below
// place the records. With n = 0 the list is empty and is stored as a bare count.
inline std::vector<std::string> Labels(const std::string& prefix, size_t n) {
    std::vector<std::string> out = {};
    for (size_t i = 0; i < n; ++i) out.push_back(prefix + std::to_string(i));
    return out;
}

inline void WriteRoomRecord(ChunkBuilder& b, const std::string& l, const RoomDesc& r, int version) {
    // One layer is enough to switch the format to 2. It is packed above the flags, so flags of 7
    // with layers are stored as 0x00020007.
    const uint32_t layerFormat = r.layers.empty() ? 0 : 2;
    b.Label(l).Ref(l + ".name").Ref(l + ".caption").I32(r.width).I32(r.height).I32(r.speed).U32(r.persistent);
    b.I32(r.colour).U32(r.showColour).I32(r.code).U32((r.flags & 0xFFFFu) | (layerFormat << 16));
    b.Ref(l + ".bgs").Ref(l + ".views").Ref(r.hasInstanceList ? l + ".insts" : "").Ref(r.hasTileList ? l + ".tiles" : "");
    if (version >= 6) {
        b.U32(r.physics).I32(0).I32(0).I32(1024).I32(768).F32(r.gravityX).F32(r.gravityY).F32(r.pixelsToMetres);
        // This word lies at byte 88: fourteen words up to the tile list reference, then eight of
        // physics, make 22 * 4. It holds either a free value or the reference to the layer list,
        // depending on the layers.
        if (r.layers.empty())
            b.U32(r.word88);
        else
            b.Ref(l + ".layers");
    }
    b.Text(l + ".name", r.name).Text(l + ".caption", r.caption);
    b.Label(l + ".bgs").List(Labels(l + ".bg", r.backgrounds.size()));
    for (size_t i = 0; i < r.backgrounds.size(); ++i) {
        b.Label(l + ".bg" + std::to_string(i));
        WriteBackgroundFields(b, r.backgrounds[i]);
    }
    b.Label(l + ".views").List(Labels(l + ".view", r.views.size()));
    for (size_t i = 0; i < r.views.size(); ++i) {
        const ViewRec& v = r.views[i];
        b.Label(l + ".view" + std::to_string(i)).U32(v.visible).I32(v.xview).I32(v.yview).I32(v.wview).I32(v.hview);
        b.I32(v.xport).I32(v.yport).I32(v.wport).I32(v.hport).I32(v.hborder).I32(v.vborder).I32(v.hspeed);
        b.I32(v.vspeed).I32(v.object);
    }
    b.Label(l + ".insts").List(Labels(l + ".inst", r.instances.size()));
    for (size_t i = 0; i < r.instances.size(); ++i) {
        const InstanceRec& n = r.instances[i];
        b.Label(l + ".inst" + std::to_string(i)).I32(n.x).I32(n.y).I32(n.object).I32(n.id).I32(n.code);
        b.F32(n.xscale).F32(n.yscale).U32(n.colour).F32(n.rotation);
    }
    b.Label(l + ".tiles").List(Labels(l + ".tile", r.tiles.size()));
    for (size_t i = 0; i < r.tiles.size(); ++i) WriteTile(b, l + ".tile" + std::to_string(i), r.tiles[i]);
    if (r.layers.empty()) return;
    b.Label(l + ".layers").List(Labels(l + ".layer", r.layers.size()));
    for (size_t i = 0; i < r.layers.size(); ++i) {
        const LayerRec& y = r.layers[i];
        const std::string ll = l + ".layer" + std::to_string(i);
        b.Label(ll).I32(y.id).I32(y.kind).I32(y.depth);
        if (y.kind == kRoomLayerBackground) {
            WriteBackgroundFields(b, y.background);
            b.U32(y.colour);
        } else if (y.kind == kRoomLayerInstances) {
            // Instance ids follow their count directly in the layer record, unlike tiles, which
            // are reached through a list of references.
            b.U32(static_cast<uint32_t>(y.ids.size()));
            for (int32_t id : y.ids) b.I32(id);
        } else if (y.kind == kRoomLayerTiles) {
            b.Ref(ll + ".tiles");
            b.Label(ll + ".tiles").List(Labels(ll + ".tile", y.tiles.size()));
            for (size_t k = 0; k < y.tiles.size(); ++k) WriteTile(b, ll + ".tile" + std::to_string(k), y.tiles[k]);
        }
    }
}

// A ROOM chunk of the rooms (an empty name in `present` leaves that index empty).
inline Container RoomContainer(const std::vector<RoomDesc>& rooms, int version, const std::vector<bool>& present = {}) {
    ChunkBuilder b;
    b.Begin("ROOM").U32(static_cast<uint32_t>(rooms.size()));
    // A room that is not present still takes its place in the list, so the indices of later rooms
    // don't shift. When given, present needs an entry for each room.
    for (size_t i = 0; i < rooms.size(); ++i) b.Ref(present.empty() || present[i] ? "room" + std::to_string(i) : "");
    for (size_t i = 0; i < rooms.size(); ++i)
        if (present.empty() || present[i]) WriteRoomRecord(b, "room" + std::to_string(i), rooms[i], version);
    b.End();
    return FinishContainer(b, {"ROOM"});
}
