/*
 * Builds board records for tests as fixed-size Bytes buffers, zero-filled, with fields written at
 * fixed offsets, and returns their bytes. Fields a builder does not take stay zero. Pascal fields
 * get a length byte before the text; text fields are the bare bytes, bounded only by the zeros
 * around them. Words are written low byte first.
 */
#include "boardbuild.h"

namespace boardbuild {

// A 5-byte name fills offsets 0 to 5 with its length byte, and the level takes bytes 141 and 142.
std::string sbbs(std::string_view name, std::string_view dir, uint16_t level, uint8_t second,
                 std::string_view list) {
    return Bytes(253)
        .pascal(0, name)
        .pascal(61, dir)
        .u16(141, level)
        .u8(154, second)
        .pascal(155, list)
        .str();
}

// Nothing here carries a length, so an 80-byte name would leave no zero before the list at offset
// 80.
std::string pb(std::string_view name, std::string_view list, std::string_view dir, uint16_t level,
               uint8_t separate) {
    return Bytes(266)
        .text(0, name)
        .text(80, list)
        .text(160, dir)
        .u16(240, level)
        .u8(246, separate)
        .str();
}

std::string ra(std::string_view name, std::string_view dir, uint16_t level) {
    return Bytes(126).pascal(0, name).pascal(32, dir).u16(114, level).str();
}

// Made of 251 bytes of 0xFF with no fields, the same size as each rbbs record that follows it.
std::string rbbs_header() {
    return std::string(251, '\xFF');
}

std::string rbbs(std::string_view name, uint8_t level, std::string_view dir) {
    return Bytes(251).pascal(0, name).u8(47, level).pascal(49, dir).str();
}

std::string wme(std::string_view name, std::string_view dir, uint16_t level) {
    return Bytes(429).text(0, name).text(82, dir).u16(123, level).str();
}

std::string wc3(std::string_view name, std::string_view dir) {
    return Bytes(303).pascal(0, name).pascal(31, dir).str();
}

// Only the data path at offset 95 is set; the other bytes of the 5411 stay zero.
std::string makewild(std::string_view data_path) {
    return Bytes(5411).pascal(95, data_path).str();
}

std::string wme_file(std::string_view name, std::string_view text) {
    return Bytes(102).text(0, name).text(22, text).str();
}

// The status goes in the first byte, so the default 0 leaves that byte as the zero fill.
std::string allfiles(uint16_t area, std::string_view name, uint16_t downloads,
                     std::string_view descr, std::string_view uploader, uint8_t status) {
    return Bytes(297)
        .u8(0, status)
        .pascal(8, name)
        .pascal(48, uploader)
        .pascal(74, descr)
        .u16(139, downloads)
        .u16(143, area)
        .str();
}

}  // namespace boardbuild
