/*
 * Decodes a JPEG held in memory to a requested size with libjpeg, then turns it upright by its
 * EXIF orientation. Construction reads just the header and saved markers, which is enough to
 * answer size questions; decode then sends each row through the colour converter into the box
 * scaler, so the output is built without first collecting the decoded rows. The decompressor moves
 * forward through the data, so one source serves one decode. Library errors jump back into the
 * helper that made the call, which returns false, and its caller turns that into a "jpeg_decode"
 * exception.
 */
#include "scanner/box_scaler.h"
#include "scanner/color_convert.h"
#include "scanner/image_decoders.h"
#include "scanner/orientation.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <jpeglib.h>
#include <stdexcept>

namespace tessaly::scanner {
namespace {

// A progressive file can ask for any number of scans; real ones have a handful.
constexpr int kMaxScans = 500;
// Progressive files keep every coefficient; beyond this the file is refused.
constexpr long kMaxDecoderMemory = 1024L * 1024 * 1024;

// The manager has to stay the first member: the library holds just a pointer to it, and the error
// exit casts that pointer back to the whole struct to reach the jump buffer.
struct JpegError {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

[[noreturn]] void jpegErrorExit(j_common_ptr cinfo) {
    std::longjmp(reinterpret_cast<JpegError*>(cinfo->err)->jump, 1);
}

// Warnings (damaged but readable data) are not fatal and not printed.
void jpegEmitMessage(j_common_ptr, int) {}
void jpegOutputMessage(j_common_ptr) {}

// The library calls this while it works, so a file is stopped once its scan number passes 500
// rather than after all its scans are read.
void jpegProgress(j_common_ptr cinfo) {
    if (cinfo->is_decompressor &&
        reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number > kMaxScans) {
        jpegErrorExit(cinfo);
    }
}

// libjpeg reports errors by a long jump: every call that may fail stays inside the functions
// below, which keep no objects of their own that the jump could skip.
class JpegSource final : public ImageSource {
public:
    JpegSource(const std::uint8_t* data, std::size_t size) {
        cinfo_.err = jpeg_std_error(&error_.manager);
        error_.manager.error_exit = jpegErrorExit;
        error_.manager.emit_message = jpegEmitMessage;
        error_.manager.output_message = jpegOutputMessage;
        progress_.progress_monitor = jpegProgress;
        if (size > 0xFFFFFFFFu || !readHeader(data, static_cast<unsigned long>(size))) {
            // A destructor does not run when its constructor throws, so the decompressor is
            // released by hand.
            destroy();
            throw std::runtime_error("jpeg_decode");
        }
        for (jpeg_saved_marker_ptr marker = cinfo_.marker_list; marker != nullptr;
             marker = marker->next) {
            // APP1 also carries other kinds of data, so the prefix is checked, and the first block
            // that has it decides.
            if (marker->marker == JPEG_APP0 + 1 && marker->data_length > 6 &&
                std::memcmp(marker->data, "Exif\0\0", 6) == 0) {
                orientation_ = exifOrientation(marker->data, marker->data_length);
                break;
            }
        }
    }

    ~JpegSource() override { destroy(); }

    PixelSize storedSize() const override { return {cinfo_.image_width, cinfo_.image_height}; }

    std::uint32_t orientedWidth() const override {
        return orientationTurns(orientation_) ? cinfo_.image_height : cinfo_.image_width;
    }

    RgbaImage decode(PixelSize scaled) override {
        PixelLayout layout = PixelLayout::Rgb;
        J_COLOR_SPACE space = JCS_RGB;
        switch (cinfo_.jpeg_color_space) {
        case JCS_GRAYSCALE:
            layout = PixelLayout::Gray;
            space = JCS_GRAYSCALE;
            break;
        case JCS_CMYK:
        case JCS_YCCK:
            // Files with the Adobe marker store CMYK inverted.
            layout = cinfo_.saw_Adobe_marker ? PixelLayout::CmykInverted : PixelLayout::Cmyk;
            space = JCS_CMYK;
            break;
        default:
            break;
        }
        // Reduce in the transform where possible (1/2, 1/4, 1/8) without going below the target.
        unsigned int denominator = 8;
        // For a 5000 x 3500 image and a 2400 x 1680 target, 8 and 4 give widths 625 and 1250, both
        // too small, and 2 gives 2500 x 1750, which the box scaler reduces the rest of the way.
        while (denominator > 1 && (ceilDiv(cinfo_.image_width, denominator) < scaled.width ||
                                   ceilDiv(cinfo_.image_height, denominator) < scaled.height)) {
            denominator /= 2;
        }
        std::uint8_t* profile = nullptr;
        unsigned int profileSize = 0;
        if (!start(space, denominator, &profile, &profileSize)) {
            throw std::runtime_error("jpeg_decode");
        }
        // libjpeg allocates the profile with malloc and hands it over, so this owner frees it even
        // when a later step throws.
        const std::unique_ptr<std::uint8_t, void (*)(void*)> profileOwner(profile, std::free);
        RowConverter converter(layout, cinfo_.output_width, profile, profileSize);
        BoxScaler scaler(cinfo_.output_width, cinfo_.output_height, scaled.width, scaled.height,
                         false);
        // Allocated here because a jump out of readRows would skip the destructor of a vector
        // created there.
        std::vector<std::uint8_t> row(std::size_t{cinfo_.output_width} * cinfo_.output_components);
        if (!readRows(row.data(), converter, scaler)) {
            throw std::runtime_error("jpeg_decode");
        }
        return applyOrientation(RgbaImage{scaler.finish(), scaled.width, scaled.height},
                                orientation_);
    }

private:
    static std::uint32_t ceilDiv(std::uint32_t value, std::uint32_t by) {
        return (value + by - 1) / by;
    }

    bool readHeader(const std::uint8_t* data, unsigned long size) {
        // The jump buffer is valid just while the function that filled it is running, so each
        // helper sets its own before calling the library.
        if (setjmp(error_.jump)) {
            return false;
        }
        jpeg_create_decompress(&cinfo_);
        created_ = true;
        // Creating the decompressor resets the struct's progress and memory fields, so the hook
        // and the limit have to be set afterwards.
        cinfo_.progress = &progress_;
        cinfo_.mem->max_memory_to_use = kMaxDecoderMemory;
        // The library reads these bytes in place, so they must stay alive until decoding is done.
        jpeg_mem_src(&cinfo_, data, size);
        // Markers are dropped unless they are requested before the header is read; APP1 holds EXIF
        // and APP2 the colour profile.
        jpeg_save_markers(&cinfo_, JPEG_APP0 + 1, 0xFFFF);
        jpeg_save_markers(&cinfo_, JPEG_APP0 + 2, 0xFFFF);
        return jpeg_read_header(&cinfo_, TRUE) == JPEG_HEADER_OK;
    }

    bool start(J_COLOR_SPACE space, unsigned int denominator, std::uint8_t** profile,
               unsigned int* profileSize) {
        if (setjmp(error_.jump)) {
            return false;
        }
        cinfo_.out_color_space = space;
        cinfo_.scale_num = 1;
        cinfo_.scale_denom = denominator;
        if (!jpeg_read_icc_profile(&cinfo_, profile, profileSize)) {
            *profile = nullptr;
            *profileSize = 0;
        }
        jpeg_start_decompress(&cinfo_);
        return true;
    }

    bool readRows(std::uint8_t* row, RowConverter& converter, BoxScaler& scaler) {
        if (setjmp(error_.jump)) {
            return false;
        }
        while (cinfo_.output_scanline < cinfo_.output_height) {
            const std::uint32_t y = cinfo_.output_scanline;
            JSAMPROW rows[1] = {row};
            if (jpeg_read_scanlines(&cinfo_, rows, 1) != 1) {
                return false;
            }
            scaler.addRow(y, converter.convert(row, cinfo_.output_width));
        }
        return true;
    }

    void destroy() {
        if (created_) {
            jpeg_destroy_decompress(&cinfo_);
            created_ = false;
        }
    }

    jpeg_decompress_struct cinfo_{};
    JpegError error_{};
    jpeg_progress_mgr progress_{};
    bool created_ = false;
    int orientation_ = 1;
};

} // namespace

std::unique_ptr<ImageSource> openJpeg(const std::uint8_t* data, std::size_t size) {
    return std::make_unique<JpegSource>(data, size);
}

} // namespace tessaly::scanner
