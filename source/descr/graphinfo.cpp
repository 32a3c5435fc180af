// Picture headers of GIF and PCX files.
#include "descr/graphinfo.h"

#include <cstdint>

#include "platform/dosfile.h"
#include "text/textcase.h"
#include "text/textformat.h"
#include "text/uploadtext.h"

namespace kavrin {

namespace {

constexpr size_t kHeaderLen = 70;  // bytes read from a picture

// GIF: "GIF", the version in three bytes, the logical screen's width and height as
// little-endian words at 6 and 8, the colour depth in the low bits of the byte at 10.
namespace gif {
constexpr size_t kVersion = 3;
constexpr size_t kWidth = 6;
constexpr size_t kHeight = 8;
constexpr size_t kFlags = 10;
}  // namespace gif

// PCX: the byte 10, the version byte at 1, the window corners as words at 4 (x min),
// 6 (y min), 8 (x max) and 10 (y max), the palette word at 68.
namespace pcx {
constexpr uint8_t kMagic = 10;
constexpr size_t kVersion = 1;
constexpr size_t kXMin = 4;
constexpr size_t kYMin = 6;
constexpr size_t kXMax = 8;
constexpr size_t kYMax = 10;
constexpr size_t kPalette = 68;
}  // namespace pcx

uint16_t word_at(std::string_view bytes, size_t at) {
    return static_cast<uint16_t>(static_cast<uint8_t>(bytes[at]) |
                                 (static_cast<uint8_t>(bytes[at + 1]) << 8));
}

void gif_info(std::string_view h, GraphicsInfo& info) {
    info.format = "GIF";
    // The picture's own bytes, which go into its description and the log: cleaned as
    // any text an uploader wrote.
    info.version = std::string(h.substr(gif::kVersion, 3));
    clean_upload_text(info.version, LineFeeds::blank);
    const int colours = 2 << (static_cast<uint8_t>(h[gif::kFlags]) & 7);
    info.dimensions = format_text("(%u*%u*%i)", unsigned{word_at(h, gif::kWidth)},
                                  unsigned{word_at(h, gif::kHeight)}, colours);
}

void pcx_info(std::string_view h, GraphicsInfo& info) {
    info.format = "PCX";
    unsigned colours = 16;
    const uint8_t version = static_cast<uint8_t>(h[pcx::kVersion]);
    switch (version) {
        case 0:
            info.version = "V2.5";
            break;
        case 2:
        case 3:
            info.version = "V2.8";
            break;
        case 4:
            info.version = "WIN";
            break;
        case 5:
            info.version = "V3.0";
            colours = 256;
            break;
        default:
            info.version.clear();
            break;
    }
    std::string palette;
    if (version != 3 && version != 4) {
        switch (word_at(h, pcx::kPalette)) {
            case 0:
                palette = "VGA";
                break;
            case 1:
                palette = "color/BW";
                break;
            case 2:
                palette = "grayscale";
                break;
            case 5:
                palette = "EGA";
                break;
            case 9:
                colours = 16;
                break;
            default:
                break;
        }
    }
    // The corners are 16-bit words; the sizes are taken in 16 bits as well.
    const uint16_t width =
        static_cast<uint16_t>(word_at(h, pcx::kXMax) - word_at(h, pcx::kXMin) + 1);
    const uint16_t height =
        static_cast<uint16_t>(word_at(h, pcx::kYMax) - word_at(h, pcx::kYMin) + 1);
    info.dimensions =
        format_text("(%u*%u*%u) %s", unsigned{width}, unsigned{height}, colours, palette.c_str());
}

}  // namespace

bool not_graphics_file(std::string_view name) {
    if (name.size() < 3) return true;
    const std::string_view last = name.substr(name.size() - 3);
    return !equal_ignore_case(last, "GIF") && !equal_ignore_case(last, "PCX");
}

bool graphics_info_of(std::string_view header, GraphicsInfo& info) {
    if (header.size() < kHeaderLen) return false;
    if (header.substr(0, 3) == "GIF") {
        gif_info(header, info);
        return true;
    }
    if (static_cast<uint8_t>(header[0]) == pcx::kMagic) {
        pcx_info(header, info);
        return true;
    }
    return false;
}

dos::Result<bool> graphics_info(std::string_view dos_path, GraphicsInfo& info) {
    const dos::OpenedFile file = dos::DosFile::open(dos_path, "rb", dos::ShareMode::deny_write);
    // A picture gone since the directory was read has no header to describe; any other
    // failure to open it is one to read it.
    if (!file) {
        if (file.is(dos::DosError::file_not_found)) return false;
        return file.status();
    }
    char header[kHeaderLen];
    const dos::Result<size_t> got = file->read(header, sizeof header);
    dos::set_aside(file->close(), "only read");
    if (!got) return got.status();
    return graphics_info_of(std::string_view(header, *got), info);
}

std::string graphics_info_text(const GraphicsInfo& info) {
    return info.format + " " + info.version + ", " + info.dimensions + " ";
}

}  // namespace kavrin
