/*
 * Builds input files for scanner tests in memory: PDFs written as text, PNG and JPEG images
 * encoded by libpng and libjpeg, plus EXIF blocks, a colour profile and length-prefixed frames.
 * Image writers take a spec and a callback that fills one row at a time, so large images need only
 * one raw row in memory. The EXIF and profile bytes can be placed in an image through its spec.
 * Errors from the image libraries arrive by longjmp and leave the writers as exceptions.
 */
#include "tests/scanner/codec_fixtures.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <jpeglib.h>
#include <lcms2.h>
#include <png.h>
#include <stdexcept>
#include <zlib.h>

namespace tessaly::scanner::test {

// Numbers the objects from 1 in the order given, so references inside them must match their
// position, and the first must be the catalog because the trailer names 1 0 R as root.
std::string buildPdf(const std::vector<std::string>& objects, const std::string& trailerExtra) {
    std::string out = "%PDF-1.4\n";
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        // Taken before the object is appended, since the table needs the byte where it starts. The
        // header line is 9 bytes long, so the first offset is 9.
        offsets.push_back(out.size());
        out += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const std::size_t xref = out.size();
    // The count is one more than the objects because entry 0, the head of the free list, is part
    // of the table.
    out += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (const std::size_t offset : offsets) {
        char line[32];
        // A table entry must be exactly 20 bytes, as readers may seek to one by its number. Ten
        // digits, the generation, the letter, the spaces and the newline add up to that: offset 9
        // gives "0000000009 00000 n " and the line end.
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
        out += line;
    }
    out += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R " +
           trailerExtra + ">>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    return out;
}

namespace {

// The length counts the data alone; the newline before endstream is not part of it.
std::string streamObject(const std::string& data) {
    return "<< /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
}

// Prints 612.0 as "612". From a million upwards %g changes to exponent form, which PDF numbers do
// not have, so page sizes must stay below that.
std::string num(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(v));
    return text;
}

} // namespace

// A negative declaredCount writes the true number of pages; zero or more is written as given, so a
// test can make the page tree claim a count that differs from its pages.
std::string plainPdf(const std::vector<PdfPageSpec>& pages, int declaredCount) {
    // 1 catalog, 2 page tree, then per page: page object and content stream; a font last.
    std::vector<std::string> objects(2);
    std::string kids;
    // Worked out in advance because the pages refer to the font before it is added. With two
    // pages, the page objects are 3 and 5, their contents 4 and 6, and the font 7.
    const std::size_t fontObject = 3 + 2 * pages.size();
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const PdfPageSpec& p = pages[i];
        const std::size_t pageObject = 3 + 2 * i;
        kids += std::to_string(pageObject) + " 0 R ";
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + num(p.width) + " " +
                          num(p.height) + "] /Rotate " + std::to_string(p.rotate) + " /Contents " +
                          std::to_string(pageObject + 1) + " 0 R /Resources << /Font << /F1 " +
                          std::to_string(fontObject) + " 0 R >> >> >>");
        objects.push_back(streamObject(p.content));
    }
    objects.push_back("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    objects[0] = "<< /Type /Catalog /Pages 2 0 R >>";
    // Filled in after the loop, when the list of page references is complete. The slot was
    // reserved at the start so that the pages begin at object 3.
    objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " +
                 std::to_string(declaredCount >= 0 ? static_cast<std::size_t>(declaredCount)
                                                   : pages.size()) +
                 " >>";
    return buildPdf(objects);
}

std::string encryptedPdf() {
    // Standard security with a user password: keys that no empty password opens.
    const std::string o(64, '1');
    const std::string u(64, '2');
    // The encryption dictionary has to stay fifth in this list, because the trailer refers to it
    // as 5 0 R.
    return buildPdf({"<< /Type /Catalog /Pages 2 0 R >>",
                     "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                     "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R >>",
                     streamObject("0 0 m 100 100 l S"),
                     "<< /Filter /Standard /V 1 /R 2 /O <" + o + "> /U <" + u + "> /P -4 >>"},
                    "/Encrypt 5 0 R /ID [<0123456789abcdef0123456789abcdef> "
                    "<0123456789abcdef0123456789abcdef>] ");
}

namespace {

// The pointer is the output string that writePng registered together with this function.
void pngAppend(png_structp png, png_bytep data, png_size_t size) {
    static_cast<std::string*>(png_get_io_ptr(png))
        ->append(reinterpret_cast<const char*>(data), size);
}

// Does nothing, as a string needs no flushing, but must be supplied: given a null flush function,
// libpng's default would treat the string as a FILE.
void pngFlush(png_structp) {}

// Gives the samples per pixel for a PNG colour type. Palette images (3) count as one, because a
// pixel is stored as an index.
int pngChannels(int colorType) {
    switch (colorType) {
    case 0:
    case 3:
        return 1;
    case 4:
        return 2;
    case 2:
        return 3;
    default:
        return 4;
    }
}

} // namespace

PngSpec pngSpec(std::uint32_t width, std::uint32_t height, int colorType, int bitDepth) {
    PngSpec spec;
    spec.width = width;
    spec.height = height;
    spec.colorType = colorType;
    spec.bitDepth = bitDepth;
    return spec;
}

JpegSpec jpegSpec(std::uint32_t width, std::uint32_t height, int components) {
    JpegSpec spec;
    spec.width = width;
    spec.height = height;
    spec.components = components;
    return spec;
}

// The callback gets the row number and a buffer to fill in PNG's own layout, with samples below 8
// bits packed. The buffer keeps its old content between calls, so the callback must write every
// byte that is used.
std::string writePng(const PngSpec& spec,
                     const std::function<void(std::uint32_t, std::uint8_t*)>& rows) {
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // Bytes per sample are 2 at 16 bits and 1 at 8 bits or fewer: a 16-bit RGB row of 100 pixels
    // takes 100 * 3 * 2 = 600 bytes. Packed rows use only part of the buffer.
    std::vector<std::uint8_t> row(std::size_t{spec.width} * pngChannels(spec.colorType) *
                                  (spec.bitDepth / 8 + (spec.bitDepth < 8)));
    // libpng jumps back here on an error. The string and the row buffer are created before this
    // point, so the jump skips no destructor and the throw releases them normally.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error("fixture png not written");
    }
    png_set_write_fn(png, &out, pngAppend, pngFlush);
    png_set_compression_level(png, spec.compression);
    png_set_IHDR(png, info, spec.width, spec.height, spec.bitDepth, spec.colorType,
                 spec.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (spec.colorType == 3) {
        // Row data for palette images may use indexes 0 to 3: black, red, blue and white.
        png_color palette[4] = {{0, 0, 0}, {255, 0, 0}, {0, 0, 255}, {255, 255, 255}};
        png_set_PLTE(png, info, palette, 4);
    }
    // The optional chunks have to be set before png_write_info, which is what writes them out.
    if (!spec.exif.empty()) {
        png_set_eXIf_1(png, info, static_cast<png_uint_32>(spec.exif.size()),
                       const_cast<png_bytep>(spec.exif.data()));
    }
    if (!spec.profile.empty()) {
        png_set_iCCP(png, info, "test", 0, spec.profile.data(),
                     static_cast<png_uint_32>(spec.profile.size()));
    }
    png_write_info(png, info);
    // With Adam7, libpng wants the full image once per pass and picks out the pixels itself. The
    // callback then runs seven times for each row and must give the same bytes each time.
    const int passes = spec.interlaced ? png_set_interlace_handling(png) : 1;
    for (int pass = 0; pass < passes; ++pass) {
        for (std::uint32_t y = 0; y < spec.height; ++y) {
            rows(y, row.data());
            png_write_row(png, row.data());
        }
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

// Lets a test claim huge dimensions at almost no cost: the header is well formed, but only two
// bytes of image data follow and there is no end chunk.
std::string pngHeaderOnly(std::uint32_t width, std::uint32_t height) {
    std::string out("\x89PNG\r\n\x1a\n", 8);
    const auto chunk = [&out](const char* type, const std::string& data) {
        const auto be32 = [](std::uint32_t v) {
            return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
        };
        // The checksum covers the type and the data, while the length before them counts the data
        // only.
        const std::string body = std::string(type, 4) + data;
        out += be32(static_cast<std::uint32_t>(data.size())) + body +
               be32(static_cast<std::uint32_t>(
                   crc32(0, reinterpret_cast<const Bytef*>(body.data()), body.size())));
    };
    std::string ihdr;
    for (const std::uint32_t v : {width, height}) {
        ihdr += std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    }
    ihdr += std::string{8, 0, 0, 0, 0}; // 8-bit gray, no interlace
    chunk("IHDR", ihdr);
    chunk("IDAT", std::string("\x78\x01", 2));
    return out;
}

// The orientation is stored in one byte and is not checked, so a test can also write values that
// EXIF does not define.
std::vector<std::uint8_t> exifTiff(int orientation) {
    // Little-endian TIFF header, one IFD with one SHORT entry: the orientation.
    return {'I',
            'I',
            42,
            0,
            8,
            0,
            0,
            0,
            1,
            0,
            0x12,
            0x01,
            3,
            0,
            1,
            0,
            0,
            0,
            static_cast<std::uint8_t>(orientation),
            0,
            0,
            0,
            0,
            0,
            0,
            0};
}

namespace {

// The manager must stay the first member: libjpeg knows only its address, and the exit handler
// casts that back to the whole struct.
struct JpegFixtureError {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

// Replaces libjpeg's default handler, which would end the process. It must not return, so it jumps
// back into writeJpeg.
[[noreturn]] void jpegFixtureExit(j_common_ptr cinfo) {
    std::longjmp(reinterpret_cast<JpegFixtureError*>(cinfo->err)->jump, 1);
}

} // namespace

// Puts the "Exif" marker and two zero bytes before the TIFF block, as a JPEG APP1 segment needs.
// PNG's eXIf chunk takes the TIFF block without them.
std::vector<std::uint8_t> exifApp1(int orientation) {
    std::vector<std::uint8_t> block = {'E', 'x', 'i', 'f', 0, 0};
    const std::vector<std::uint8_t> tiff = exifTiff(orientation);
    block.insert(block.end(), tiff.begin(), tiff.end());
    return block;
}

std::string writeJpeg(const JpegSpec& spec,
                      const std::function<void(std::uint32_t, std::uint8_t*)>& rows) {
    jpeg_compress_struct cinfo{};
    JpegFixtureError error{};
    cinfo.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = jpegFixtureExit;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    std::vector<std::uint8_t> row(std::size_t{spec.width} * spec.components);
    // Built even when it will not be written, so that no vector is constructed between setjmp and
    // a possible jump.
    const std::vector<std::uint8_t> exif = exifApp1(spec.orientation);
    if (setjmp(error.jump)) {
        jpeg_destroy_compress(&cinfo);
        std::free(buffer);
        throw std::runtime_error("fixture jpeg not written");
    }
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = spec.width;
    cinfo.image_height = spec.height;
    cinfo.input_components = spec.components;
    // Has to be set before jpeg_set_defaults, which chooses the file's colour space from it. Any
    // component count other than 1 or 4 is taken as RGB.
    cinfo.in_color_space = spec.components == 1   ? JCS_GRAYSCALE
                           : spec.components == 4 ? JCS_CMYK
                                                  : JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, spec.quality, TRUE);
    if (spec.progressive) {
        jpeg_simple_progression(&cinfo);
    }
    jpeg_start_compress(&cinfo, TRUE);
    // Markers can only be written after compression starts and before the first scanline. An
    // orientation of 0 or less leaves the EXIF block out.
    if (spec.orientation > 0) {
        jpeg_write_marker(&cinfo, JPEG_APP0 + 1, exif.data(),
                          static_cast<unsigned int>(exif.size()));
    }
    // jpeg_write_scanlines advances next_scanline, which both ends the loop and tells the callback
    // which row to fill.
    while (cinfo.next_scanline < cinfo.image_height) {
        rows(cinfo.next_scanline, row.data());
        JSAMPROW pointer = row.data();
        jpeg_write_scanlines(&cinfo, &pointer, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    // The buffer is complete only after jpeg_finish_compress. Destroying the compressor does not
    // free it, so it is copied and then freed here.
    std::string out(reinterpret_cast<const char*>(buffer), size);
    std::free(buffer);
    return out;
}

// Makes an RGB profile with gamma 1.0, so sample values are proportional to light. A value of 128
// means about half the light, which sRGB would encode as roughly 188, so ignoring the profile
// visibly changes the result.
std::vector<std::uint8_t> linearRgbProfile() {
    cmsCIExyY white;
    cmsWhitePointFromTemp(&white, 6504);
    const cmsCIExyYTRIPLE primaries = {{0.64, 0.33, 1.0}, {0.30, 0.60, 1.0}, {0.15, 0.06, 1.0}};
    cmsToneCurve* linear = cmsBuildGamma(nullptr, 1.0);
    cmsToneCurve* curves[3] = {linear, linear, linear};
    cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
    // One curve serves all three channels and the profile keeps its own copy, so it is freed once,
    // straight after use.
    cmsFreeToneCurve(linear);
    cmsUInt32Number size = 0;
    // With no buffer the call only reports the size; the second call fills the vector.
    cmsSaveProfileToMem(profile, nullptr, &size);
    std::vector<std::uint8_t> bytes(size);
    cmsSaveProfileToMem(profile, bytes.data(), &size);
    cmsCloseProfile(profile);
    return bytes;
}

// Puts the length before the document as four bytes, lowest first: 300 bytes give 2C 01 00 00. The
// length is cut to 32 bits, so documents must be smaller than 4 GiB.
std::string frame(const std::string& document) {
    const auto n = static_cast<std::uint32_t>(document.size());
    return std::string{char(n & 0xFF), char((n >> 8) & 0xFF), char((n >> 16) & 0xFF),
                       char(n >> 24)} +
           document;
}

} // namespace tessaly::scanner::test
