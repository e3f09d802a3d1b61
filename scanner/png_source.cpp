/*
 * Reads a PNG from memory through libpng and turns it into an RGBA image at a requested size.
 * Opening parses only what comes before the pixel data: size, interlace type and EXIF orientation.
 * decode then pulls rows one at a time through a RowConverter into a BoxScaler and applies the
 * orientation last. An error inside libpng jumps back into the private method that made the call,
 * which returns false so that its caller can throw "png_decode". The input position only moves
 * forward, so one object can decode once.
 */
#include "scanner/box_scaler.h"
#include "scanner/color_convert.h"
#include "scanner/image_decoders.h"
#include "scanner/orientation.h"

#include <cstring>
#include <new>
#include <png.h>
#include <stdexcept>

namespace tessaly::scanner {
namespace {

// Read cursor over the caller's bytes. They are not copied, so they must outlive the source;
// position never exceeds size.
struct PngInput {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t position;
};

// libpng requires that an error handler does not return. The jump lands in the setjmp that ran
// last, so each method that reads through libpng sets its own first.
[[noreturn]] void pngError(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}

void pngWarning(png_structp, png_const_charp) {}

void pngRead(png_structp png, png_bytep out, png_size_t count) {
    auto* input = static_cast<PngInput*>(png_get_io_ptr(png));
    // Compares with what is left instead of adding to position, so a huge count cannot wrap. With
    // size 100 and position 96, a request for 8 bytes exceeds the 4 left and fails.
    if (count > input->size - input->position) {
        png_error(png, "truncated");
    }
    std::memcpy(out, input->data + input->position, count);
    input->position += count;
}

// libpng reports errors by a long jump: every call that may fail stays inside the functions
// below, which keep no objects of their own that the jump could skip.
class PngSource final : public ImageSource {
public:
    PngSource(const std::uint8_t* data, std::size_t size) : input_{data, size, 0} {
        png_ = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, pngError, pngWarning);
        if (png_ == nullptr) {
            throw std::bad_alloc();
        }
        info_ = png_create_info_struct(png_);
        if (info_ == nullptr) {
            // A destructor does not run for an object whose constructor throws, so the failing
            // paths here free the libpng structures themselves.
            png_destroy_read_struct(&png_, nullptr, nullptr);
            throw std::bad_alloc();
        }
        png_set_read_fn(png_, &input_, pngRead);
        if (!readInfo()) {
            png_destroy_read_struct(&png_, &info_, nullptr);
            throw std::runtime_error("png_decode");
        }
        width_ = png_get_image_width(png_, info_);
        height_ = png_get_image_height(png_, info_);
        interlaced_ = png_get_interlace_type(png_, info_) == PNG_INTERLACE_ADAM7;
        png_uint_32 exifSize = 0;
        png_bytep exif = nullptr;
        if (png_get_eXIf_1(png_, info_, &exifSize, &exif) != 0) {
            orientation_ = exifOrientation(exif, exifSize);
        }
    }

    ~PngSource() override { png_destroy_read_struct(&png_, &info_, nullptr); }

    PixelSize storedSize() const override { return {width_, height_}; }

    std::uint32_t orientedWidth() const override {
        return orientationTurns(orientation_) ? height_ : width_;
    }

    RgbaImage decode(PixelSize scaled) override {
        if (!prepareRows()) {
            throw std::runtime_error("png_decode");
        }
        // Read after prepareRows because expansion changes the count: a palette image stores one
        // channel but arrives here with three, or four when it has transparency.
        const png_byte channels = png_get_channels(png_, info_);
        PixelLayout layout = PixelLayout::Rgba;
        switch (channels) {
        case 1:
            layout = PixelLayout::Gray;
            break;
        case 2:
            layout = PixelLayout::GrayAlpha;
            break;
        case 3:
            layout = PixelLayout::Rgb;
            break;
        case 4:
            layout = PixelLayout::Rgba;
            break;
        default:
            throw std::runtime_error("png_decode");
        }
        png_charp name = nullptr;
        int compression = 0;
        png_bytep profile = nullptr;
        png_uint_32 profileSize = 0;
        // An sRGB chunk wins over an embedded profile. With neither, the converter gets a null
        // profile of size 0. A profile found here stays owned by info_.
        if (png_get_valid(png_, info_, PNG_INFO_sRGB) == 0) {
            png_get_iCCP(png_, info_, &name, &compression, &profile, &profileSize);
        }
        RowConverter converter(layout, width_, profile, profileSize);
        BoxScaler scaler(width_, height_, scaled.width, scaled.height, interlaced_);
        // Sized after the transforms for a full-width row, so the narrower interlace passes fit in
        // it too.
        std::vector<std::uint8_t> row(png_get_rowbytes(png_, info_));
        if (!readRows(row.data(), converter, scaler)) {
            throw std::runtime_error("png_decode");
        }
        return applyOrientation(RgbaImage{scaler.finish(), scaled.width, scaled.height},
                                orientation_);
    }

private:
    bool readInfo() {
        if (setjmp(png_jmpbuf(png_))) {
            return false;
        }
        png_read_info(png_, info_);
        return true;
    }

    bool prepareRows() {
        if (setjmp(png_jmpbuf(png_))) {
            return false;
        }
        png_set_expand(png_);
        if (png_get_bit_depth(png_, info_) == 16) {
            png_set_scale_16(png_);
        }
        // Interlaced passes are read one by one and placed by the scaler, so the stored image is
        // never held whole.
        png_read_update_info(png_, info_);
        // The layouts chosen in decode count one byte per channel, so any other depth is a
        // failure.
        return png_get_bit_depth(png_, info_) == 8;
    }

    bool readRows(png_bytep row, RowConverter& converter, BoxScaler& scaler) {
        if (setjmp(png_jmpbuf(png_))) {
            return false;
        }
        if (!interlaced_) {
            for (std::uint32_t y = 0; y < height_; ++y) {
                png_read_row(png_, row, nullptr);
                scaler.addRow(y, converter.convert(row, width_));
            }
            return true;
        }
        for (int pass = 0; pass < 7; ++pass) {
            const std::uint32_t columns = PNG_PASS_COLS(width_, pass);
            const std::uint32_t rows = PNG_PASS_ROWS(height_, pass);
            // libpng passes over empty passes by itself, so reading a row for one would take it
            // from the next pass. An image one pixel wide has no columns in pass 1, for example.
            if (columns == 0 || rows == 0) {
                continue;
            }
            for (std::uint32_t r = 0; r < rows; ++r) {
                png_read_row(png_, row, nullptr);
                scaler.addPixels(PNG_ROW_FROM_PASS_ROW(r, pass), PNG_COL_FROM_PASS_COL(0, pass),
                                 1u << PNG_PASS_COL_SHIFT(pass), converter.convert(row, columns),
                                 columns);
            }
        }
        return true;
    }

    PngInput input_;
    png_structp png_ = nullptr;
    png_infop info_ = nullptr;
    std::uint32_t width_ = 0;
    std::uint32_t height_ = 0;
    bool interlaced_ = false;
    int orientation_ = 1;
};

} // namespace

std::unique_ptr<ImageSource> openPng(const std::uint8_t* data, std::size_t size) {
    return std::make_unique<PngSource>(data, size);
}

} // namespace tessaly::scanner
