#pragma once
// The glyph page of a TrueType font: one square texture cut into a fixed grid
// of equal cells, each holding one rendered glyph, reused least recently used
// first. A glyph is rendered into a cell on first use; a cell whose glyph was
// used since the pending batch was last drawn is only taken after drawing it,
// since queued vertices still sample its pixels. The least recently used cell
// is the oldest use, so that draw happens once the whole page is taken by
// queued glyphs: once per page of new glyphs in a frame, not once per glyph.
// Main thread only.

#include <cstdint>
#include <vector>

struct GlyphInfo;
struct GRTexture;
typedef struct FT_FaceRec_* FT_Face;

struct GlyphPageCell {
    GlyphPageCell* next = nullptr;      // towards the less recently used end
    GlyphPageCell* previous = nullptr;
    GlyphInfo* glyph = nullptr;
    int32_t x = 0, y = 0;               // top-left in the page
    uint32_t frame = 0;                 // of the last use
    uint64_t use = 0;                   // the page's use count at the last use
};

// The space between cells and around the grid, in pixels.
constexpr int32_t kGlyphCellSpacing = 2;
// The smallest page side, and the number of cells a page must at least hold.
constexpr int32_t kGlyphPageMinSide = 512;
constexpr int32_t kGlyphPageMinCells = 20;

// 4 for the 32-bit formats 6, 7, 8 and 10; 2 for 9 and 11; else 1.
int32_t TextureFormat_BytesPerPixel(int32_t format);

// The page side for a face: from 512, doubled while side x side / ((line
// height + 4) x (max advance + 4)) is below 20.
int32_t GlyphPage_SideFor(int32_t lineHeight, int32_t maxAdvance);
// Whether one cell of that size fits the largest page.
bool GlyphPage_Fits(int32_t cellHeight, int32_t cellWidth);

class GlyphPage {
public:
    GlyphPage() = default;
    ~GlyphPage();
    GlyphPage(const GlyphPage&) = delete;
    GlyphPage& operator=(const GlyphPage&) = delete;

    // Creates the page texture (clear white) and its cells for the face; the
    // face becomes the page's. Cell size from the face's size metrics, or
    // the given one when cellWidth and cellHeight are above 0.
    bool Init(int32_t width, int32_t height, FT_Face face, int32_t cellWidth = 0, int32_t cellHeight = 0);
    // The least recently used cell, now most recently used, holding the glyph.
    GlyphPageCell* RenderGlyph(GlyphInfo* glyph, uint32_t frame);
    // Moves a cell to the most recently used end.
    void Touch(GlyphPageCell* cell);
    void FreeCells();

    int32_t TextureSlot() const { return m_Slot; }
    int32_t CellCount() const { return m_CellCount; }
    int32_t CellWidth() const { return m_CellWidth; }
    int32_t CellHeight() const { return m_CellHeight; }
    int32_t Width() const { return m_Width; }
    int32_t Height() const { return m_Height; }
    GlyphPageCell* MostRecent() const { return m_pFirst; }
    GlyphPageCell* LeastRecent() const { return m_pLast; }
    // The page's pixels (0xAARRGGBB, rows of Width()), as uploaded.
    const std::vector<uint32_t>& Pixels() const { return m_Pixels; }

private:
    void Unlink(GlyphPageCell* cell);
    void PushFront(GlyphPageCell* cell);
    void ClearCell(const GlyphPageCell* cell);
    void Upload(const GlyphPageCell* cell);

    uint64_t m_Uses = 0;                // cell uses so far
    uint64_t m_DrawnUses = 0;           // uses up to the last draw of the batch for a full page
    GlyphPageCell* m_pFirst = nullptr;  // most recently used
    GlyphPageCell* m_pLast = nullptr;   // least recently used
    GRTexture* m_pTexture = nullptr;
    int32_t m_Slot = -1;
    int32_t m_CellCount = 0;
    FT_Face m_Face = nullptr;
    int32_t m_CellWidth = 0, m_CellHeight = 0;
    int32_t m_Width = 0, m_Height = 0;
    std::vector<uint32_t> m_Pixels;  // the system-memory copy
};
