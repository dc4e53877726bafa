#include "Files/Graphics_API/Graphics_Png.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <vector>

#include "Platform/Console.h"
#include "Platform/MemoryManager.h"

namespace {

constexpr size_t kSignatureSize = 8;
constexpr char kDecoderName[] = "ReadPNG";
// Deflate's best ratio: one byte of compressed data never makes more than
// 1032 bytes of the raw stream.
constexpr uint64_t kDeflateMaxRatio = 1032;
// Signature and header chunk come before any image data.
constexpr uint64_t kHeaderBytes = kSignatureSize + 25;

struct MemoryReader {
    const uint8_t* data;
    size_t size;
    size_t at;
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t count) {
    auto* reader = static_cast<MemoryReader*>(png_get_io_ptr(png));
    if (count > reader->size - reader->at) png_error(png, "read past the end of the data");
    std::memcpy(out, reader->data + reader->at, count);
    reader->at += count;
}

// Library warnings are not worth a line each; an error logs one line of our
// own (in Start) after jumping back.
void IgnoreWarning(png_structp, png_const_charp) {}
[[noreturn]] void JumpBack(png_structp png, png_const_charp) { png_longjmp(png, 1); }

void SetUpTransforms(png_structp png, png_infop info) {
    const int depth = png_get_bit_depth(png, info);
    const int type = png_get_color_type(png, info);
    if (depth == 16) png_set_strip_16(png);
    if (depth < 8) png_set_packing(png);
    if (type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (type == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS) != 0) png_set_tRNS_to_alpha(png);
    else if ((type & PNG_COLOR_MASK_ALPHA) == 0) png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    png_set_bgr(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
}

// Decodes (decode set) or only sizes the image. Everything that lives across
// setjmp is kept in the caller-owned job, so a longjmp leaves nothing behind.
struct Job {
    MemoryReader reader;
    bool decode = false;
    bool quiet = false;  // no line for a refused size (a worker thread's decode)
    uint32_t* pixels = nullptr;  // memory manager, not cleared: libpng writes every row
    std::vector<png_bytep> rows;
    png_uint_32 width = 0, height = 0;
};

bool Run(Job* job) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, JumpBack, IgnoreWarning);
    if (png == nullptr) return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        MemoryManager_Free(job->pixels);
        job->pixels = nullptr;
        return false;
    }
    png_set_user_limits(png, kImageMaxSide, kImageMaxSide);
#if defined(PNG_SET_OPTION_SUPPORTED) && defined(PNG_IGNORE_ADLER32)
    // Every image data chunk's CRC already covers the compressed bytes; the
    // stream's own checksum over the inflated pixels (a tenth of a texture
    // page's decoding) adds nothing to that.
    png_set_option(png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
#endif
    png_set_read_fn(png, &job->reader, ReadFromMemory);
    png_set_sig_bytes(png, static_cast<int>(kSignatureSize));
    png_read_info(png, info);
    job->width = png_get_image_width(png, info);
    job->height = png_get_image_height(png, info);
    if (job->decode) {
        // The raw stream the header promises (a filter byte and the packed
        // samples of each row) needs at least this much compressed data.
        const uint64_t rawBytes = static_cast<uint64_t>(job->height) * (png_get_rowbytes(png, info) + 1);
        const uint64_t least = kHeaderBytes + rawBytes / kDeflateMaxRatio;
        if (job->quiet ? !Image_DataFits(job->width, job->height, job->reader.size, least)
                       : !Image_DataHolds(kDecoderName, job->width, job->height, job->reader.size, least))
            png_error(png, "image larger than its data");
        SetUpTransforms(png, info);
        // After the transforms every row is width 4-byte pixels; anything else
        // would overrun the rows handed to the library.
        if (png_get_rowbytes(png, info) != static_cast<size_t>(job->width) * 4) png_error(png, "unexpected row size");
        job->pixels = Image_AllocPixels(job->width, job->height);
        job->rows.resize(job->height);
        for (png_uint_32 y = 0; y < job->height; ++y)
            job->rows[y] = reinterpret_cast<png_bytep>(job->pixels + static_cast<size_t>(y) * job->width);
        png_read_image(png, job->rows.data());
        png_read_end(png, nullptr);
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

bool Start(const uint8_t* data, size_t size, Job* job) {
    if (!Png_IsPng(data, size)) {
        TraceConsole->Output("Not a PNG\n");
        return false;
    }
    job->reader = MemoryReader{data, size, kSignatureSize};
    if (Run(job)) return true;
    TraceConsole->Output("ReadPNG :: a PNG error occured\n");
    return false;
}

// The decoder state of the program: the pixels of the last load, until Png_Free.
uint32_t* s_pixels = nullptr;

}  // namespace

bool Png_IsPng(const uint8_t* data, size_t size) {
    return data != nullptr && size >= kSignatureSize && png_sig_cmp(data, 0, kSignatureSize) == 0;
}

bool Png_ReadSize(const uint8_t* data, size_t size, int32_t* width, int32_t* height) {
    Job job;
    const bool ok = Start(data, size, &job);
    *width = ok ? static_cast<int32_t>(job.width) : -1;
    *height = ok ? static_cast<int32_t>(job.height) : -1;
    return ok;
}

uint32_t* Png_Load(const uint8_t* data, size_t size, int32_t* width, int32_t* height, bool) {
    Png_Free();
    Job job;
    job.decode = true;
    const bool ok = Start(data, size, &job);
    *width = ok ? static_cast<int32_t>(job.width) : -1;
    *height = ok ? static_cast<int32_t>(job.height) : -1;
    s_pixels = ok ? job.pixels : nullptr;
    return s_pixels;
}

uint32_t* Png_DecodeQuietly(const uint8_t* data, size_t size, int32_t* width, int32_t* height) {
    Job job;
    job.decode = true;
    job.quiet = true;
    job.reader = MemoryReader{data, size, kSignatureSize};
    const bool ok = Png_IsPng(data, size) && Run(&job);
    *width = ok ? static_cast<int32_t>(job.width) : -1;
    *height = ok ? static_cast<int32_t>(job.height) : -1;
    return ok ? job.pixels : nullptr;
}

void Png_Free() {
    MemoryManager_Free(s_pixels);
    s_pixels = nullptr;
}
