// Picture headers: the format, version and dimension texts of GIF and PCX files.
#include <gtest/gtest.h>

#include <string>

#include "descr/graphinfo.h"

namespace kavrin {
namespace {

// Builds a 70-byte GIF header: "GIF", the version, the width and height as low byte first (640
// gives 0x80, 0x02), then the flags byte, with zeros to the end.
std::string gif(const char* version, uint16_t w, uint16_t h, uint8_t flags) {
    std::string b = std::string("GIF") + version;
    b += char(w & 0xFF), b += char(w >> 8), b += char(h & 0xFF), b += char(h >> 8);
    b += char(flags);
    b.resize(70, '\0');
    return b;
}

// Builds a 70-byte PCX header: byte 0 is 10, byte 1 the version, and the window corners and
// palette as low-byte-first words at 4, 6, 8, 10 and 68.
std::string pcx(uint8_t version, uint16_t xmin, uint16_t ymin, uint16_t xmax, uint16_t ymax,
                uint16_t palette) {
    std::string b(70, '\0');
    b[0] = 10;
    b[1] = char(version);
    auto word = [&b](size_t at, uint16_t v) {
        b[at] = char(v & 0xFF);
        b[at + 1] = char(v >> 8);
    };
    word(4, xmin), word(6, ymin), word(8, xmax), word(10, ymax), word(68, palette);
    return b;
}

TEST(GraphicsInfo, HeadersGiveTheirTexts) {
    struct Case {
        std::string header;
        const char* text;  // null: no picture
    };
    // The size is max - min + 1 in 16 bits (799 gives 800; 0 - 100 + 1 wraps to 65437), and a
    // header one byte short of 70 is no picture.
    const Case cases[] = {
        {gif("89a", 640, 480, 0xF7), "GIF 89a, (640*480*256) "},
        {gif("87a", 320, 200, 0x80), "GIF 87a, (320*200*2) "},
        // The version is the picture's own bytes: no terminal command nor line break.
        {gif("\x1b[J", 640, 480, 0xF7), "GIF , (640*480*256) "},
        {gif("\x1bP1", 640, 480, 0xF7), "GIF , (640*480*256) "},
        {gif("8\r9", 640, 480, 0xF7), "GIF 8 9, (640*480*256) "},
        {pcx(5, 0, 0, 799, 599, 0), "PCX V3.0, (800*600*256) VGA "},
        {pcx(5, 0, 0, 639, 479, 9), "PCX V3.0, (640*480*16)  "},
        {pcx(0, 10, 10, 19, 29, 1), "PCX V2.5, (10*20*16) color/BW "},
        {pcx(2, 0, 0, 99, 99, 2), "PCX V2.8, (100*100*16) grayscale "},
        {pcx(3, 0, 0, 99, 99, 5), "PCX V2.8, (100*100*16)  "},  // no palette for 3 and 4
        {pcx(4, 0, 0, 99, 99, 0), "PCX WIN, (100*100*16)  "},
        {pcx(1, 0, 0, 99, 99, 5), "PCX , (100*100*16) EGA "},
        {pcx(5, 100, 0, 0, 0, 7), "PCX V3.0, (65437*1*256)  "},  // 16-bit sizes
        {gif("89a", 1, 1, 0).substr(0, 69), nullptr},
        {std::string(70, 'x'), nullptr},
    };
    for (const Case& c : cases) {
        GraphicsInfo info;
        const bool picture = graphics_info_of(c.header, info);
        EXPECT_EQ(picture, c.text != nullptr) << (c.text ? c.text : "none");
        // The text is compared only where the header was taken as a picture.
        if (picture && c.text) {
            EXPECT_EQ(graphics_info_text(info), c.text);
        }
    }
}

// Case is ignored, and "IF" counts as no picture although it ends in the letters of "GIF".
TEST(GraphicsInfo, OnlyGifAndPcxNamesArePictures) {
    EXPECT_FALSE(not_graphics_file("PIC.GIF"));
    EXPECT_FALSE(not_graphics_file("pic.pcx"));
    EXPECT_TRUE(not_graphics_file("PIC.ZIP"));
    EXPECT_TRUE(not_graphics_file("IF"));
}

}  // namespace
}  // namespace kavrin
