#include "Files/Graphics_API/JPEG_Main.h"

// jpeglib.h uses FILE and size_t without including their headers.
#include <cstdio>
#include <jpeglib.h>
#include <gif_lib.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>

#include "Files/Graphics_API/Graphics_Png.h"
#include "Platform/Console.h"

namespace {

bool SideAccepted(uint64_t side) { return side >= 1 && side <= kPngMaxSide; }

void Fail(std::vector<uint32_t>* pixels, int32_t* width, int32_t* height) {
    pixels->clear();
    *width = *height = -1;
}

// --- JPEG ---

// The library's decoder working memory is capped: without a backing store a
// datastream that asks for more (huge progressive images) is an error, not an
// allocation the size of its claims.
constexpr long kJpegMaxWorkingMemory = 256L * 1024 * 1024;
// A tables-only datastream may precede the image; a few in a row are plenty.
constexpr int kJpegMaxHeaderReads = 8;

// The standard error manager, except that a fatal error jumps back into the
// decode instead of ending the process, and warnings print nothing.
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

void JpegOutputNothing(j_common_ptr) {}

// Everything that lives across setjmp is kept here, owned by the caller, so a
// longjmp leaves no destructor unrun.
struct JpegJob {
    jpeg_decompress_struct info;
    JpegErrors errors;
    std::vector<uint32_t>* pixels;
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
    job->errors.base.output_message = JpegOutputNothing;
    if (setjmp(job->errors.jump)) {
        TraceConsole->Output("ReadJPEG :: %s\n", job->errors.message);
        jpeg_destroy_decompress(info);
        return false;
    }
    jpeg_create_decompress(info);
    info->mem->max_memory_to_use = kJpegMaxWorkingMemory;
    // The whole image is in memory: at its end the source supplies an end-of-image marker.
    jpeg_mem_src(info, data, static_cast<unsigned long>(size));
    int header = JPEG_HEADER_TABLES_ONLY;
    for (int reads = 0; header == JPEG_HEADER_TABLES_ONLY && reads < kJpegMaxHeaderReads; ++reads)
        header = jpeg_read_header(info, FALSE);
    if (header != JPEG_HEADER_OK || !SideAccepted(info->image_width) || !SideAccepted(info->image_height)) {
        jpeg_destroy_decompress(info);
        return false;
    }
    jpeg_start_decompress(info);
    const int components = info->output_components;
    if ((components != 1 && components != 3 && components != 4) || !SideAccepted(info->output_width) ||
        !SideAccepted(info->output_height)) {
        jpeg_destroy_decompress(info);
        return false;
    }
    job->width = static_cast<int32_t>(info->output_width);
    job->height = static_cast<int32_t>(info->output_height);
    job->row.assign(static_cast<size_t>(job->width) * static_cast<size_t>(components), 0);
    job->pixels->assign(static_cast<size_t>(job->width) * static_cast<size_t>(job->height), 0u);
    while (info->output_scanline < info->output_height) {
        const JDIMENSION line = info->output_scanline;
        JSAMPROW rows[1] = {job->row.data()};
        if (jpeg_read_scanlines(info, rows, 1) != 1) break;  // a memory source never suspends
        ConvertJpegRow(job->row.data(), components, job->pixels->data() + static_cast<size_t>(line) * job->width,
                       job->width);
    }
    const bool complete = info->output_scanline == info->output_height;
    if (complete) jpeg_finish_decompress(info);
    jpeg_destroy_decompress(info);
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

// Reads up to the first image and paints it; false with `error` set on any
// library failure or an image without colours.
bool ReadFirstGifImage(GifFileType* gif, std::vector<uint32_t>* pixels, int* error) {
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
        if (!SideAccepted(static_cast<uint64_t>(desc.Width)) || !SideAccepted(static_cast<uint64_t>(desc.Height)))
            return *error = D_GIF_ERR_DATA_TOO_BIG, false;
        std::vector<GifPixelType> line(static_cast<size_t>(desc.Width));
        const int32_t screenWidth = gif->SWidth, screenHeight = gif->SHeight;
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
                (*pixels)[static_cast<size_t>(sy) * static_cast<size_t>(screenWidth) + static_cast<size_t>(sx)] = pixel;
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

bool Jpeg_Decode(const uint8_t* data, size_t size, std::vector<uint32_t>* pixels, int32_t* width, int32_t* height) {
    if (data == nullptr || size == 0) {
        Fail(pixels, width, height);
        return false;
    }
    JpegJob job{};
    job.pixels = pixels;
    if (!RunJpeg(&job, data, size)) {
        Fail(pixels, width, height);
        return false;
    }
    *width = job.width;
    *height = job.height;
    return true;
}

bool Gif_Decode(const uint8_t* data, size_t size, std::vector<uint32_t>* pixels, int32_t* width, int32_t* height) {
    Fail(pixels, width, height);
    if (data == nullptr || size == 0) return false;
    GifReader reader{data, size, 0};
    int error = 0;
    GifFileType* gif = DGifOpen(&reader, ReadGifBytes, &error);
    if (gif == nullptr) {
        LogGifError(error);
        return false;
    }
    bool ok = false;
    if (!SideAccepted(static_cast<uint64_t>(gif->SWidth)) || !SideAccepted(static_cast<uint64_t>(gif->SHeight))) {
        error = D_GIF_ERR_DATA_TOO_BIG;
    } else {
        pixels->assign(static_cast<size_t>(gif->SWidth) * static_cast<size_t>(gif->SHeight), 0u);
        ok = ReadFirstGifImage(gif, pixels, &error);
    }
    const int32_t w = gif->SWidth, h = gif->SHeight;
    int closeError = 0;
    DGifCloseFile(gif, &closeError);
    if (!ok) {
        LogGifError(error);
        pixels->clear();
        return false;
    }
    *width = w;
    *height = h;
    return true;
}
