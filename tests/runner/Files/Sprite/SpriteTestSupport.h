#pragma once
// Test support for sprites: fake frame bitmaps and texture slots behind the
// sprite services, SPRT containers laid out in memory, packed masks from
// pictures, and a fixture that checks every test gives back what it took.

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "../Runner/LoaderFixture.h"
#include "Files/Code/Code_Constant.h"
#include "Files/Instance/Instance_Services.h"
#include "Files/Runner/GameData_Chunks.h"
#include "Files/Runner/GameData_Load.h"
#include "Files/Runner/GameData_Services.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Files/Sprite/Sprite_Services.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"

// --- fake bitmaps and textures ---

struct FakeBitmap {
    int32_t width = 0, height = 0;
    std::vector<uint32_t> pixels;
};

struct FakeGraphics {
    int liveBitmaps = 0;
    int32_t nextSlot = 100;
    std::set<int32_t> liveTextures;
    std::vector<int32_t> preloaded;
    std::map<int32_t, FakeBitmap> pages;  // what textureReadPixels reads, by slot
};

inline FakeGraphics& Fakes() {
    static FakeGraphics fakes;
    return fakes;
}

inline CBitmap32* AsBitmap(FakeBitmap* b) { return reinterpret_cast<CBitmap32*>(b); }
inline const FakeBitmap* AsFake(const CBitmap32* b) { return reinterpret_cast<const FakeBitmap*>(b); }

inline CBitmap32* NewFakeBitmap(int32_t w, int32_t h, std::vector<uint32_t> pixels) {
    ++Fakes().liveBitmaps;
    return AsBitmap(new FakeBitmap{w, h, std::move(pixels)});
}

inline void InstallFakeGraphics() {
    Fakes() = FakeGraphics{};
    g_SpriteServices.bitmapPixels = [](const CBitmap32* b, int32_t* w, int32_t* h, const uint32_t** px) {
        *w = AsFake(b)->width;
        *h = AsFake(b)->height;
        *px = AsFake(b)->pixels.data();
        return true;
    };
    g_SpriteServices.bitmapCreate = [](int32_t w, int32_t h, const uint32_t* px) {
        return NewFakeBitmap(w, h, std::vector<uint32_t>(px, px + static_cast<size_t>(w) * h));
    };
    g_SpriteServices.bitmapCopy = [](const CBitmap32* b) {
        return NewFakeBitmap(AsFake(b)->width, AsFake(b)->height, AsFake(b)->pixels);
    };
    g_SpriteServices.bitmapFree = [](CBitmap32* b) {
        --Fakes().liveBitmaps;
        delete reinterpret_cast<FakeBitmap*>(b);
    };
    g_SpriteServices.textureCreateFromBitmap = [](CBitmap32*) {
        const int32_t slot = Fakes().nextSlot++;
        Fakes().liveTextures.insert(slot);
        return slot;
    };
    g_SpriteServices.texturePreload = [](int32_t slot) { Fakes().preloaded.push_back(slot); };
    g_SpriteServices.textureFree = [](int32_t slot) { Fakes().liveTextures.erase(slot); };
    g_SpriteServices.textureReadPixels = [](int32_t slot, int32_t x, int32_t y, int32_t w, int32_t h,
                                            uint32_t* out) {
        auto it = Fakes().pages.find(slot);
        if (it == Fakes().pages.end()) return false;
        const FakeBitmap& page = it->second;
        for (int32_t r = 0; r < h; ++r)
            for (int32_t c = 0; c < w; ++c) out[r * w + c] = page.pixels[(y + r) * page.width + (x + c)];
        return true;
    };
}

// A frame from a picture: '#' opaque (alpha 0xFF), '.' transparent, a digit d alpha d.
inline std::vector<uint32_t> Picture(const std::vector<std::string>& rows) {
    std::vector<uint32_t> pixels;
    for (const std::string& row : rows)
        for (char c : row) {
            uint32_t alpha = c == '#' ? 0xFF : (c >= '0' && c <= '9') ? static_cast<uint32_t>(c - '0') : 0;
            pixels.push_back((alpha << 24) | 0x00336699u);
        }
    return pixels;
}

// A mask as a picture ('#' solid), for comparisons.
inline std::vector<std::string> MaskPicture(const CSprite* s, int32_t mask) {
    std::vector<std::string> rows;
    for (int32_t y = 0; y < s->m_Height; ++y) {
        std::string row;
        for (int32_t x = 0; x < s->m_Width; ++x) row += s->m_pMasks[mask].bytes[y * s->m_Width + x] ? '#' : '.';
        rows.push_back(row);
    }
    return rows;
}

// Packed mask bits: rows of (width + 7) / 8 bytes, the first pixel in the top bit.
inline std::vector<uint8_t> PackMask(const std::vector<std::string>& rows) {
    std::vector<uint8_t> bits;
    for (const std::string& row : rows) {
        std::vector<uint8_t> packed((row.size() + 7) / 8, 0);
        for (size_t x = 0; x < row.size(); ++x)
            if (row[x] == '#') packed[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
        bits.insert(bits.end(), packed.begin(), packed.end());
    }
    return bits;
}

// A sprite in a new table slot holding bitmaps of its own (one per picture).
inline CSprite* AddBitmapSprite(const std::vector<std::vector<std::string>>& frames, bool precise = true) {
    CSprite* s = Sprite_Get(Sprite_AppendEmpty());
    s->m_Width = frames.empty() ? 1 : static_cast<int32_t>(frames[0][0].size());
    s->m_Height = frames.empty() ? 1 : static_cast<int32_t>(frames[0].size());
    s->m_BBoxRight = s->m_Width - 1;
    s->m_BBoxBottom = s->m_Height - 1;
    s->m_FrameCount = s->m_BitmapCount = static_cast<int32_t>(frames.size());
    s->m_ppBitmaps = static_cast<CBitmap32**>(MEM_ALLOC(sizeof(CBitmap32*) * (frames.size() + 1)));
    for (size_t i = 0; i < frames.size(); ++i)
        s->m_ppBitmaps[i] = NewFakeBitmap(s->m_Width, s->m_Height, Picture(frames[i]));
    s->m_Precise = precise;
    return s;
}

// A sprite in a new table slot with masks read from pictures (no frames of its own).
inline CSprite* AddMaskedSprite(const std::vector<std::vector<std::string>>& masks, int32_t frames = -1,
                                int32_t originX = 0, int32_t originY = 0) {
    CSprite* s = Sprite_Get(Sprite_AppendEmpty());
    s->m_Width = static_cast<int32_t>(masks[0][0].size());
    s->m_Height = static_cast<int32_t>(masks[0].size());
    s->m_FrameCount = frames >= 0 ? frames : static_cast<int32_t>(masks.size());
    s->m_OriginX = originX;
    s->m_OriginY = originY;
    s->m_BBoxRight = s->m_Width - 1;
    s->m_BBoxBottom = s->m_Height - 1;
    std::vector<uint8_t> bits;
    for (const auto& m : masks) {
        std::vector<uint8_t> packed = PackMask(m);
        bits.insert(bits.end(), packed.begin(), packed.end());
    }
    s->ReadBitMasks(bits.data(), static_cast<int32_t>(masks.size()));
    return s;
}

// --- SPRT containers ---

// One SPRT record. Frames name labels of texture page entries ("" = 0).
struct SpriteDef {
    std::string name = "spr";  // "" = no name (offset 0)
    int32_t width = 8, height = 4;
    int32_t left = 0, right = 7, bottom = 3, top = 0;
    uint32_t transparent = 1, smooth = 0, preload = 1;
    int32_t bboxMode = 0;
    uint32_t precise = 1;
    int32_t originX = 0, originY = 0;
    std::vector<std::string> frames;
    std::vector<std::vector<std::string>> masks;  // pictures
    // Vector (1) or skeleton (2) records: frame count -1 and the kind's data.
    int32_t shapeKind = 0;
    std::vector<uint32_t> kindWords;  // from +72
    bool present = true;              // false: an empty slot
};

// A texture page entry record.
struct EntryDef {
    int16_t x, y, w, h, tx, ty, tw, th, fw, fh, page;
};

// A container: TPAG (entries "tpe<i>"), STRG-style names, then SPRT last, so
// that a read past the chunk's end is a read past the block. Sprite record i
// gets the label "spr<i>".
inline std::vector<uint8_t> BuildSpriteContainer(const std::vector<SpriteDef>& sprites,
                                                 const std::vector<EntryDef>& entries = {},
                                                 ContainerBuilder* out = nullptr, bool withHeader = false) {
    ContainerBuilder local;
    ContainerBuilder& b = out != nullptr ? *out : local;
    if (withHeader) AddHeader(b, HeaderFields{});
    std::vector<std::pair<std::string, std::string>> strings;
    if (withHeader) strings = HeaderStrings();
    for (size_t i = 0; i < sprites.size(); ++i)
        if (!sprites[i].name.empty()) strings.push_back({"name" + std::to_string(i), sprites[i].name});
    AddStrings(b, strings);

    b.Begin("TPAG").U32(static_cast<uint32_t>(entries.size()));
    for (size_t i = 0; i < entries.size(); ++i) b.Ref("tpe" + std::to_string(i));
    for (size_t i = 0; i < entries.size(); ++i) {
        const EntryDef& e = entries[i];
        b.Align(4).Label("tpe" + std::to_string(i));
        for (int16_t v : {e.x, e.y, e.w, e.h, e.tx, e.ty, e.tw, e.th, e.fw, e.fh, e.page}) b.I16(v);
    }
    b.Align(4).End();

    b.Begin("SPRT").U32(static_cast<uint32_t>(sprites.size()));
    for (size_t i = 0; i < sprites.size(); ++i) {
        if (sprites[i].present) b.Ref("spr" + std::to_string(i));
        else b.U32(0);
    }
    for (size_t i = 0; i < sprites.size(); ++i) {
        const SpriteDef& s = sprites[i];
        if (!s.present) continue;
        b.Align(4).Label("spr" + std::to_string(i));
        AddNameRef(b, s.name.empty() ? nullptr : ("name" + std::to_string(i)).c_str());
        b.I32(s.width).I32(s.height).I32(s.left).I32(s.right).I32(s.bottom).I32(s.top);
        b.U32(s.transparent).U32(s.smooth).U32(s.preload).I32(s.bboxMode).U32(s.precise);
        b.I32(s.originX).I32(s.originY);
        if (s.shapeKind != 0) {
            b.I32(-1).U32(0).I32(s.shapeKind).U32(0);
            for (uint32_t w : s.kindWords) b.U32(w);
            continue;
        }
        b.I32(static_cast<int32_t>(s.frames.size()));
        for (const std::string& f : s.frames) {
            if (f.empty()) b.U32(0);
            else b.Ref(f);
        }
        b.U32(static_cast<uint32_t>(s.masks.size()));
        for (const auto& m : s.masks) {
            std::vector<uint8_t> bits = PackMask(m);
            b.Bytes(bits.data(), bits.size());
        }
    }
    b.End();
    return b.Finish();
}

// The SPRT body of a container built above.
inline ByteView SpriteChunkBody(std::vector<uint8_t>& bytes) {
    ByteView all{bytes.data(), bytes.size()};
    uint64_t at = 8;
    ChunkInfo chunk{};
    while (GameData_NextChunk(all, &at, &chunk, "test") == ChunkWalk::Chunk)
        if (chunk.tag == GameData_Tag("SPRT")) return chunk.body;
    return ByteView{};
}

// Points the loader's current container at the block and hands its SPRT chunk to the reader.
inline bool LoadSprites(std::vector<uint8_t>& bytes) {
    g_pContainerBase = bytes.data();
    g_pContainerEnd = bytes.data() + bytes.size();
    ByteView body = SpriteChunkBody(bytes);
    return Sprite_Load(body.data, static_cast<uint32_t>(body.size), bytes.data());
}

inline void PatchU32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) { memcpy(&bytes[at], &value, 4); }
inline void PatchI32(std::vector<uint8_t>& bytes, size_t at, int32_t value) { memcpy(&bytes[at], &value, 4); }

// Captures the trace console, installs fake graphics, and checks that the
// sprites, bitmaps, textures and memory-manager blocks a test made are gone.
class SpriteTest : public ::testing::Test {
protected:
    void SetUp() override {
        blocks_ = MemoryManager_BlocksInUse();
        previousTrace_ = TraceConsole;
        TraceConsole = &trace;
        InstallFakeGraphics();
    }

    void TearDown() override {
        Sprite_Reset();
        g_pContainerBase = g_pContainerEnd = nullptr;
        EXPECT_EQ(Fakes().liveBitmaps, 0) << "frame bitmaps leaked";
        EXPECT_TRUE(Fakes().liveTextures.empty()) << "texture slots leaked";
        Sprite_ResetServices();
        Instance_Services_Reset();
        GameData_ResetChunkReaders();
        GameData_ResetServices();
        Code_Constant_SetAssetFind(CONSTANT_ASSET_SPRITE, nullptr);
        TraceConsole = previousTrace_;
        EXPECT_EQ(MemoryManager_BlocksInUse(), blocks_) << "memory-manager blocks leaked";
    }

    TraceLines trace;

private:
    tagIConsole* previousTrace_ = nullptr;
    int32_t blocks_ = 0;
};
