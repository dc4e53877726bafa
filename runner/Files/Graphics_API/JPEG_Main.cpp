#include "Files/Graphics_API/JPEG_Main.h"

// jpeglib.h uses FILE and size_t without including their headers.
#include <cstdio>
#include <jpeglib.h>
#include <jerror.h>
#include <gif_lib.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <vector>

#include "Files/Graphics_API/Graphics_ImageLimits.h"
#include "Files/Runner/GameData_Budget.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"

namespace {

constexpr char kJpegName[] = "ReadJPEG";
constexpr char kGifName[] = "ReadGIF";

uint32_t* Fail(int32_t* width, int32_t* height) {
    *width = *height = -1;
    return nullptr;
}

// --- JPEG ---
// A tables-only datastream may precede the image; a few in a row are plenty.
constexpr int kJpegMaxHeaderReads = 8;

// The standard error manager, except that a fatal error jumps back into the
// decode instead of ending the process, warnings print nothing, and data that
// end before the image does are an error: the library would otherwise make up
// an end and fill the missing rows.
struct JpegErrors {
    jpeg_error_mgr base;
    jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void JpegErrorExit(j_common_ptr info) {
    auto* errors = reinterpret_cast<JpegErrors*>(info->err);
    (*info->err->format_message)(info, errors->message);
    std::longjmp(errors->jump, 1);
}

void JpegWarning(j_common_ptr info, int level) {
    const int code = info->err->msg_code;
    // The data end, or an image's data end early at a marker: the rest would be made up.
    if (level < 0 && (code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER)) JpegErrorExit(info);
}

void JpegOutputNothing(j_common_ptr) {}

// Everything that lives across setjmp is kept here, owned by the caller, so a
// longjmp leaves no destructor unrun.
struct JpegJob {
    jpeg_decompress_struct info;
    JpegErrors errors;
    uint32_t* pixels = nullptr;  // memory manager, not cleared: every row is written
    std::vector<uint8_t> row;
    int32_t width = 0, height = 0;
};

// One scanline of `components` bytes a pixel into 0xAARRGGBB words.
void ConvertJpegRow(const uint8_t* in, int components, uint32_t* out, int32_t width) {
    for (int32_t x = 0; x < width; ++x, in += components) {
        if (components == 1) out[x] = 0xFF000000u | uint32_t{in[0]} << 16 | uint32_t{in[0]} << 8 | in[0];
        else if (components == 3) out[x] = 0xFF000000u | uint32_t{in[0]} << 16 | uint32_t{in[1]} << 8 | in[2];
        else out[x] = uint32_t{in[3]} << 24 | uint32_t{in[0]} << 16 | uint32_t{in[1]} << 8 | in[2];
    }
}

bool RunJpeg(JpegJob* job, const uint8_t* data, size_t size) {
    jpeg_decompress_struct* info = &job->info;
    info->err = jpeg_std_error(&job->errors.base);
    job->errors.base.error_exit = JpegErrorExit;
    job->errors.base.emit_message = JpegWarning;
    job->errors.base.output_message = JpegOutputNothing;
    if (setjmp(job->errors.jump)) {
        TraceConsole->Output("ReadJPEG :: %s\n", job->errors.message);
        jpeg_destroy_decompress(info);
        MemoryManager_Free(job->pixels);
        job->pixels = nullptr;
        return false;
    }
    jpeg_create_decompress(info);
    // The library's working memory (whole-image coefficient buffers of
    // progressive images) stays within the data's budget too: without a
    // backing store more is an error, not an allocation the size of its claims.
    info->mem->max_memory_to_use = static_cast<long>(LoadBudget_ForContainer(size).limit);
    // The whole image is in memory: at its end the source supplies an end-of-image marker.
    jpeg_mem_src(info, data, static_cast<unsigned long>(size));
    int header = JPEG_HEADER_TABLES_ONLY;
    for (int reads = 0; header == JPEG_HEADER_TABLES_ONLY && reads < kJpegMaxHeaderReads; ++reads)
        header = jpeg_read_header(info, FALSE);
    if (header != JPEG_HEADER_OK || !Image_SizeAccepted(kJpegName, info->image_width, info->image_height, size)) {
        jpeg_destroy_decompress(info);
        return false;
    }
    jpeg_start_decompress(info);
    const int components = info->output_components;
    if ((components != 1 && components != 3 && components != 4) ||
        !Image_SizeAccepted(kJpegName, info->output_width, info->output_height, size)) {
        jpeg_destroy_decompress(info);
        return false;
    }
    job->width = static_cast<int32_t>(info->output_width);
    job->height = static_cast<int32_t>(info->output_height);
    job->row.assign(static_cast<size_t>(job->width) * static_cast<size_t>(components), 0);
    job->pixels = Image_AllocPixels(info->output_width, info->output_height);
    while (info->output_scanline < info->output_height) {
        const JDIMENSION line = info->output_scanline;
        JSAMPROW rows[1] = {job->row.data()};
        if (jpeg_read_scanlines(info, rows, 1) != 1) break;  // a memory source never suspends
        ConvertJpegRow(job->row.data(), components, job->pixels + static_cast<size_t>(line) * job->width, job->width);
    }
    const bool complete = info->output_scanline == info->output_height;
    if (complete) jpeg_finish_decompress(info);
    jpeg_destroy_decompress(info);
    if (!complete) {
        MemoryManager_Free(job->pixels);
        job->pixels = nullptr;
    }
    return complete;
}

// --- GIF ---

constexpr int kGifControlExtension = 0xF9;

struct GifReader {
    const uint8_t* data;
    size_t size;
    size_t at;
};

int ReadGifBytes(GifFileType* gif, GifByteType* out, int count) {
    auto* reader = static_cast<GifReader*>(gif->UserData);
    if (count <= 0) return 0;
    const size_t n = std::min(static_cast<size_t>(count), reader->size - reader->at);
    std::memcpy(out, reader->data + reader->at, n);
    reader->at += n;
    return static_cast<int>(n);
}

// The transparent index a graphics-control extension names (bit 0 of its
// first byte set: its fourth byte), else -1. `block` is the length byte then the data.
int TransparentIndex(const GifByteType* block) {
    if (block == nullptr || block[0] < 4) return -1;
    return (block[1] & 1) != 0 ? block[4] : -1;
}

// The file order of an interlaced image's rows: every 8th from 0, every 8th
// from 4, every 4th from 2, every 2nd from 1.
std::vector<int32_t> GifRowOrder(int32_t height, bool interlaced) {
    std::vector<int32_t> order;
    order.reserve(static_cast<size_t>(height));
    if (!interlaced) {
        for (int32_t y = 0; y < height; ++y) order.push_back(y);
        return order;
    }
    constexpr int32_t kStart[] = {0, 4, 2, 1};
    constexpr int32_t kStep[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
        for (int32_t y = kStart[pass]; y < height; y += kStep[pass]) order.push_back(y);
    return order;
}

// Reads up to the first image and paints it over the screen's pixels (cleared
// first); false with `error` set on any library failure, an image without
// colours, or data that end inside the image.
bool ReadFirstGifImage(GifFileType* gif, uint32_t* pixels, int* error) {
    int transparent = -1;
    for (;;) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif, &type) != GIF_OK) return *error = gif->Error, false;
        if (type == TERMINATE_RECORD_TYPE) return *error = D_GIF_ERR_NO_IMAG_DSCR, false;
        if (type == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(gif, &code, &block) != GIF_OK) return *error = gif->Error, false;
            if (code == kGifControlExtension) transparent = TransparentIndex(block);
            while (block != nullptr)
                if (DGifGetExtensionNext(gif, &block) != GIF_OK) return *error = gif->Error, false;
            continue;
        }
        if (type != IMAGE_DESC_RECORD_TYPE) continue;
        if (DGifGetImageDesc(gif) != GIF_OK) return *error = gif->Error, false;
        const GifImageDesc& desc = gif->Image;
        const ColorMapObject* map = desc.ColorMap != nullptr ? desc.ColorMap : gif->SColorMap;
        if (map == nullptr || map->Colors == nullptr) return *error = D_GIF_ERR_NO_COLOR_MAP, false;
        if (desc.Width < 1 || desc.Height < 1 || desc.Width > static_cast<int>(kImageMaxSide) ||
            desc.Height > static_cast<int>(kImageMaxSide))
            return *error = D_GIF_ERR_DATA_TOO_BIG, false;
        std::vector<GifPixelType> line(static_cast<size_t>(desc.Width));
        const int32_t screenWidth = gif->SWidth, screenHeight = gif->SHeight;
        // What the image does not cover stays transparent black.
        std::memset(pixels, 0, static_cast<size_t>(screenWidth) * static_cast<size_t>(screenHeight) * 4);
        for (const int32_t y : GifRowOrder(desc.Height, desc.Interlace)) {
            if (DGifGetLine(gif, line.data(), desc.Width) != GIF_OK) return *error = gif->Error, false;
            const int64_t sy = int64_t{desc.Top} + y;
            if (sy < 0 || sy >= screenHeight) continue;
            for (int32_t x = 0; x < desc.Width; ++x) {
                const int64_t sx = int64_t{desc.Left} + x;
                if (sx < 0 || sx >= screenWidth) continue;
                const int index = line[static_cast<size_t>(x)];
                uint32_t pixel = 0;
                if (index < map->ColorCount) {
                    const GifColorType& c = map->Colors[index];
                    pixel = (index == transparent ? 0u : 0xFF000000u) | uint32_t{c.Red} << 16 |
                            uint32_t{c.Green} << 8 | c.Blue;
                }
                pixels[static_cast<size_t>(sy) * static_cast<size_t>(screenWidth) + static_cast<size_t>(sx)] = pixel;
            }
        }
        return true;
    }
}

void LogGifError(int error) {
    const char* text = GifErrorString(error);
    TraceConsole->Output("ReadGIF :: %s\n", text != nullptr ? text : "unknown error");
}

}  // namespace

bool Jpeg_IsJpeg(const uint8_t* data, size_t size) {
    return data != nullptr && size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF;
}

bool Gif_IsGif(const uint8_t* data, size_t size) {
    return data != nullptr && size >= 4 && std::memcmp(data, "GIF8", 4) == 0;
}

uint32_t* Jpeg_Load(const uint8_t* data, size_t size, int32_t* width, int32_t* height) {
    if (data == nullptr || size == 0) return Fail(width, height);
    JpegJob job{};
    if (!RunJpeg(&job, data, size)) return Fail(width, height);
    *width = job.width;
    *height = job.height;
    return job.pixels;
}

uint32_t* Gif_Load(const uint8_t* data, size_t size, int32_t* width, int32_t* height) {
    Fail(width, height);
    if (data == nullptr || size == 0) return nullptr;
    GifReader reader{data, size, 0};
    int error = 0;
    GifFileType* gif = DGifOpen(&reader, ReadGifBytes, &error);
    if (gif == nullptr) {
        LogGifError(error);
        return nullptr;
    }
    uint32_t* pixels = nullptr;
    bool ok = false;
    if (Image_SizeAccepted(kGifName, static_cast<uint64_t>(gif->SWidth), static_cast<uint64_t>(gif->SHeight), size)) {
        pixels = Image_AllocPixels(static_cast<uint64_t>(gif->SWidth), static_cast<uint64_t>(gif->SHeight));
        ok = ReadFirstGifImage(gif, pixels, &error);
        if (!ok) LogGifError(error);
    }
    const int32_t w = gif->SWidth, h = gif->SHeight;
    int closeError = 0;
    DGifCloseFile(gif, &closeError);
    if (!ok) {
        MemoryManager_Free(pixels);
        return nullptr;
    }
    *width = w;
    *height = h;
    return pixels;
}
