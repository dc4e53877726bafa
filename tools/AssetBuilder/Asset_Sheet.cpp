/*
 * Draws the frames of all sprites onto one Cairo surface and hands the result back as a
 * WriterImage. A layout pass runs first, because the surface can only be created once the total
 * height is known. The drawing pass then looks up positions and labels by the same sprite and
 * frame indices, so the two passes must agree on order. A frame is painted in layers:
 * checkerboard, pixels, veil if unused, origin cross.
 */
#include "AssetBuilder/Asset_Sheet.h"

#include <cairo.h>

#include <algorithm>
#include <cstring>

#include "AssetBuilder/Asset_Svg.h"

namespace {

constexpr int32_t kSheetWidth = 1800;
constexpr int32_t kMargin = 12;
// Strip kept free above a sprite's frames; the label's baseline lies 15 pixels into it.
constexpr int32_t kLabelHeight = 22;
constexpr double kThumbHeight = 140.0;  // frames taller than this are shown scaled down

// Cairo's ARGB32 wants colour multiplied by alpha: red 200 at alpha 128 is stored as 200 * 128 /
// 255 = 100. The caller owns the surface and must destroy it.
cairo_surface_t* ToCairo(const WriterImage& image) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, image.width, image.height);
    unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (int32_t y = 0; y < image.height; ++y)
        for (int32_t x = 0; x < image.width; ++x) {
            const uint8_t* p = image.At(x, y);
            const uint32_t a = p[3];
            const uint32_t argb = (a << 24) | ((p[0] * a / 255) << 16) | ((p[1] * a / 255) << 8) | (p[2] * a / 255);
            // Rows are addressed by Cairo's stride, which may exceed width * 4.
            std::memcpy(data + static_cast<size_t>(y) * stride + static_cast<size_t>(x) * 4, &argb, 4);
        }
    // Cairo must be told that its pixels were changed behind its back.
    cairo_surface_mark_dirty(s);
    return s;
}

// The first frame sets the scale for the whole sprite, and nothing is enlarged. A frame 400 wide
// and 280 high gets 140 / 280 = 0.5.
double ScaleOf(const SheetSprite& s) {
    if (s.frames.empty()) return 1.0;
    const double h = s.frames[0].height, w = s.frames[0].width;
    return std::min({1.0, kThumbHeight / h, (kSheetWidth - 2.0 * kMargin) / w});
}

// A frame the game never shows: a dark veil and a red stroke corner to corner.
void MarkUnused(cairo_t* cr, double x, double y, double w, double h) {
    cairo_set_source_rgba(cr, 0.1, 0.1, 0.12, 0.7);
    cairo_rectangle(cr, x, y, w, h);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 0.85, 0.1, 0.1);
    cairo_set_line_width(cr, 3.0);
    cairo_move_to(cr, x, y + h);
    cairo_line_to(cr, x + w, y);
    cairo_stroke(cr);
}

// Top left corner of a frame in sheet pixels, with its sprite's scale.
struct Placed {
    double x, y, scale;
};

// Lays the sprites out in rows; returns the sheet height.
int32_t LayOut(const std::vector<SheetSprite>& sprites, std::vector<std::vector<Placed>>* frames,
               std::vector<std::pair<double, double>>* labels) {
    // The cursor is the next block's top left corner; rowHeight is the tallest block in the
    // current row.
    double x = kMargin, y = kMargin, rowHeight = 0;
    for (const SheetSprite& s : sprites) {
        const double scale = ScaleOf(s);
        const double fw = s.frames.empty() ? 0 : s.frames[0].width * scale + 6;
        const double fh = s.frames.empty() ? 0 : s.frames[0].height * scale;
        // A sprite's frames wrap inside its own block of at most the sheet width.
        const int32_t perRow = std::max(1, static_cast<int32_t>((kSheetWidth - 2 * kMargin) / std::max(fw, 1.0)));
        const int32_t n = static_cast<int32_t>(s.frames.size());
        // Rows round up: 7 frames at 3 per row give (7 + 2) / 3 = 3 rows, no frames give 0.
        const int32_t cols = std::min(n, perRow), rows = (n + perRow - 1) / std::max(perRow, 1);
        // The minimum width leaves room for the label over narrow sprites.
        const double blockW = std::max(cols * fw, 330.0), blockH = kLabelHeight + rows * (fh + 6);
        if (x + blockW > kSheetWidth - kMargin) {
            x = kMargin;
            y += rowHeight + kMargin;
            rowHeight = 0;
        }
        // A sprite without frames still gets a label and an empty list, so index i means the same
        // sprite in both.
        labels->emplace_back(x, y);
        frames->emplace_back();
        // With 3 per row, frame 7 lands in column 1 of row 2, counting from 0.
        for (int32_t i = 0; i < n; ++i)
            frames->back().push_back(Placed{x + (i % perRow) * fw, y + kLabelHeight + (i / perRow) * (fh + 6), scale});
        x += blockW + kMargin;
        rowHeight = std::max(rowHeight, blockH);
    }
    return static_cast<int32_t>(y + rowHeight + kMargin);
}

}  // namespace

WriterImage Sheet_Make(const std::vector<SheetSprite>& sprites) {
    std::vector<std::vector<Placed>> placed;
    std::vector<std::pair<double, double>> labels;
    const int32_t height = LayOut(sprites, &placed, &labels);
    cairo_surface_t* sheet = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kSheetWidth, height);
    cairo_t* cr = cairo_create(sheet);
    cairo_set_source_rgb(cr, 0.16, 0.17, 0.20);
    cairo_paint(cr);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 13);
    for (size_t i = 0; i < sprites.size(); ++i) {
        const SheetSprite& s = sprites[i];
        const int32_t w = s.frames.empty() ? 0 : s.frames[0].width, h = s.frames.empty() ? 0 : s.frames[0].height;
        const std::string label = std::to_string(i) + "  " + s.name + "  " + std::to_string(w) + "x" +
                                  std::to_string(h) + "  x" + std::to_string(s.frames.size()) + "  origin " +
                                  std::to_string(s.originX) + "," + std::to_string(s.originY);
        cairo_set_source_rgb(cr, 0.92, 0.92, 0.88);
        // Cairo places text by its baseline, hence the offset from the block's top.
        cairo_move_to(cr, labels[i].first, labels[i].second + 15);
        cairo_show_text(cr, label.c_str());
        for (size_t k = 0; k < s.frames.size(); ++k) {
            const Placed& p = placed[i][k];
            const double dw = w * p.scale, dh = h * p.scale;
            // Checkerboard behind the frame shows what is transparent.
            for (double cy = 0; cy < dh; cy += 8)
                for (double cx = 0; cx < dw; cx += 8) {
                    const bool dark = (static_cast<int>(cx / 8) + static_cast<int>(cy / 8)) % 2 != 0;
                    cairo_set_source_rgb(cr, dark ? 0.55 : 0.70, dark ? 0.55 : 0.70, dark ? 0.58 : 0.72);
                    // Cells at the right and bottom are cut to the frame: a width of 20 gives
                    // cells of 8, 8 and 4.
                    cairo_rectangle(cr, p.x + cx, p.y + cy, std::min(8.0, dw - cx), std::min(8.0, dh - cy));
                    cairo_fill(cr);
                }
            cairo_surface_t* frame = ToCairo(s.frames[k]);
            // The save and restore confine the transform to this frame. The source is set after
            // scaling because Cairo fixes its placement by the transform in force at that moment.
            cairo_save(cr);
            cairo_translate(cr, p.x, p.y);
            cairo_scale(cr, p.scale, p.scale);
            cairo_set_source_surface(cr, frame, 0, 0);
            cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
            cairo_paint(cr);
            cairo_restore(cr);
            cairo_surface_destroy(frame);
            if (std::find(s.unusedFrames.begin(), s.unusedFrames.end(), static_cast<int32_t>(k)) !=
                s.unusedFrames.end())
                MarkUnused(cr, p.x, p.y, dw, dh);
            // The origin.
            const double ox = p.x + s.originX * p.scale, oy = p.y + s.originY * p.scale;
            // The origin is in unscaled sprite pixels, so it is scaled here, while the arms stay 5
            // sheet pixels long.
            cairo_set_source_rgb(cr, 1.0, 0.15, 0.3);
            cairo_set_line_width(cr, 1.0);
            cairo_move_to(cr, ox - 5, oy);
            cairo_line_to(cr, ox + 5, oy);
            cairo_move_to(cr, ox, oy - 5);
            cairo_line_to(cr, ox, oy + 5);
            cairo_stroke(cr);
        }
    }
    cairo_destroy(cr);
    // Pending drawing must reach memory before the pixels are read directly.
    cairo_surface_flush(sheet);
    WriterImage out = Svg_FromCairo(cairo_image_surface_get_data(sheet), kSheetWidth, height,
                                    cairo_image_surface_get_stride(sheet));
    cairo_surface_destroy(sheet);
    return out;
}
