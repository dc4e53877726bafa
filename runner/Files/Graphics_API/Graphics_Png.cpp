#include "Files/Graphics_API/Graphics_Png.h"

#include <libdeflate.h>
#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <cstdlib>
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

// The common image of a texture page, eight-bit RGBA without interlacing,
// decoded in one pass: its image data inflated at once with libdeflate
// (several times zlib's speed) straight into the pixel block, and each row
// unfiltered and turned to BGRA in place. Anything else, and any image this
// pass is not sure of (a checksum that does not match, image data short or
// long, a chunk out of order), is left to libpng: false, with nothing kept.
// The pixels are libpng's to the bit.
class WholeImage {
public:
    WholeImage(const uint8_t* data, size_t size) : m_Data(data), m_Size(size) {}

    uint32_t* Decode(png_uint_32* width, png_uint_32* height) {
        if (!ReadChunks()) return nullptr;
        const size_t stride = static_cast<size_t>(m_Width) * 4;
        const size_t raw = (stride + 1) * m_Height;
        // The sizes libpng's decoding accepts (Run).
        if (!Image_DataFits(m_Width, m_Height, m_Size, kHeaderBytes + raw / kDeflateMaxRatio)) return nullptr;
        // The block holds the filter bytes too, for the inflated stream: rows
        // move up into place as they are unfiltered.
        uint32_t* pixels = Image_AllocPixels(m_Width, m_Height, m_Height);
        if (pixels == nullptr) return nullptr;
        if (!Inflate(reinterpret_cast<uint8_t*>(pixels), raw) || !Unfilter(reinterpret_cast<uint8_t*>(pixels), stride)) {
            MemoryManager_Free(pixels);
            return nullptr;
        }
        *width = m_Width;
        *height = m_Height;
        return pixels;
    }

private:
    static uint32_t U32(const uint8_t* at) {
        return (uint32_t{at[0]} << 24) | (uint32_t{at[1]} << 16) | (uint32_t{at[2]} << 8) | at[3];
    }
    static bool Is(const uint8_t* type, const char* name) { return std::memcmp(type, name, 4) == 0; }

    // Signature, IHDR first, IDAT chunks in one run, IEND; every chunk's CRC checked.
    bool ReadChunks() {
        if (!Png_IsPng(m_Data, m_Size)) return false;
        size_t at = kSignatureSize;
        bool header = false, ended = false, inData = false, dataDone = false;
        while (!ended) {
            if (m_Size - at < 12) return false;
            const uint32_t length = U32(m_Data + at);
            const uint8_t* type = m_Data + at + 4;
            if (length > 0x7FFFFFFFu || m_Size - at - 12 < length) return false;
            const uint8_t* body = m_Data + at + 8;
            if (crc32(crc32(0, type, 4), body, length) != U32(body + length)) return false;
            const bool critical = (type[0] & 0x20) == 0;
            if (!header) {
                if (!Is(type, "IHDR") || length != 13 || !ReadHeader(body)) return false;
                header = true;
            } else if (Is(type, "IDAT")) {
                if (dataDone) return false;
                inData = true;
                m_Compressed.insert(m_Compressed.end(), body, body + length);
            } else if (Is(type, "IEND")) {
                ended = true;
            } else {
                // tRNS, PLTE or any other critical chunk: libpng's to judge.
                if (critical || Is(type, "tRNS")) return false;
                if (inData) dataDone = true;
            }
            if (inData && !Is(type, "IDAT")) dataDone = true;
            at += 12 + static_cast<size_t>(length);
        }
        return !m_Compressed.empty();
    }

    bool ReadHeader(const uint8_t* body) {
        m_Width = U32(body);
        m_Height = U32(body + 4);
        const uint8_t depth = body[8], colour = body[9], method = body[10], filter = body[11], interlace = body[12];
        return depth == 8 && colour == PNG_COLOR_TYPE_RGBA && method == 0 && filter == 0 && interlace == 0 &&
               m_Width >= 1 && m_Height >= 1 && m_Width <= kImageMaxSide && m_Height <= kImageMaxSide;
    }

    bool Inflate(uint8_t* out, size_t size) {
        libdeflate_decompressor* inflater = libdeflate_alloc_decompressor();
        if (inflater == nullptr) return false;
        size_t made = 0;
        const libdeflate_result result =
            libdeflate_zlib_decompress(inflater, m_Compressed.data(), m_Compressed.size(), out, size, &made);
        libdeflate_free_decompressor(inflater);
        return result == LIBDEFLATE_SUCCESS && made == size;
    }

    // Row y's stream (its filter byte, then stride bytes) lies y + 1 bytes
    // past its pixels' place: each byte is read before anything is written
    // over it. The row above the first is zeros, as the filters count it.
    bool Unfilter(uint8_t* block, size_t stride) {
        const std::vector<uint8_t> zeros(stride, 0);
        const uint8_t* above = zeros.data();
        for (png_uint_32 y = 0; y < m_Height; ++y) {
            uint8_t* row = block + static_cast<size_t>(y) * stride;
            const uint8_t* in = row + y + 1;
            switch (in[-1]) {
                case 0: std::memmove(row, in, stride); break;
                case 1:
                    for (size_t i = 0; i < 4; ++i) row[i] = in[i];
                    for (size_t i = 4; i < stride; ++i) row[i] = static_cast<uint8_t>(in[i] + row[i - 4]);
                    break;
                case 2:
                    for (size_t i = 0; i < stride; ++i) row[i] = static_cast<uint8_t>(in[i] + above[i]);
                    break;
                case 3:
                    for (size_t i = 0; i < 4; ++i) row[i] = static_cast<uint8_t>(in[i] + (above[i] >> 1));
                    for (size_t i = 4; i < stride; ++i)
                        row[i] = static_cast<uint8_t>(in[i] + ((unsigned{row[i - 4]} + above[i]) >> 1));
                    break;
                case 4:
                    for (size_t i = 0; i < 4; ++i) row[i] = static_cast<uint8_t>(in[i] + above[i]);
                    for (size_t i = 4; i < stride; ++i) {
                        const int a = row[i - 4], b = above[i], c = above[i - 4];
                        const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
                        row[i] = static_cast<uint8_t>(in[i] + (pa <= pb && pa <= pc ? a : pb <= pc ? b : c));
                    }
                    break;
                default: return false;
            }
            above = row;
        }
        // RGBA to BGRA once every row is final (the filters work on the stored order).
        auto* pixel = reinterpret_cast<uint32_t*>(block);
        for (size_t n = static_cast<size_t>(m_Width) * m_Height; n-- > 0; ++pixel) {
            const uint32_t v = *pixel;  // 0xAABBGGRR read little-endian
            *pixel = (v & 0xFF00FF00u) | ((v >> 16) & 0xFFu) | ((v & 0xFFu) << 16);
        }
        return true;
    }

    const uint8_t* m_Data;
    size_t m_Size;
    png_uint_32 m_Width = 0, m_Height = 0;
    std::vector<uint8_t> m_Compressed;
};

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
    job.pixels = WholeImage(data, size).Decode(&job.width, &job.height);
    const bool ok = job.pixels != nullptr || Start(data, size, &job);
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
    job.pixels = WholeImage(data, size).Decode(&job.width, &job.height);
    const bool ok = job.pixels != nullptr || (Png_IsPng(data, size) && Run(&job));
    *width = ok ? static_cast<int32_t>(job.width) : -1;
    *height = ok ? static_cast<int32_t>(job.height) : -1;
    return ok ? job.pixels : nullptr;
}

void Png_Free() {
    MemoryManager_Free(s_pixels);
    s_pixels = nullptr;
}
