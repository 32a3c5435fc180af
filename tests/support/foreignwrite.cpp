// Another program's messages, from the public layouts of the three formats.
#include "support/foreignwrite.h"

#include <algorithm>
#include <cstdio>

#include "support/msgread.h"
#include "support/testutil.h"

namespace foreignwrite {
namespace {

// The MSGID of another node, 2:240/99.
std::string msgid(uint32_t serial) {
    // The serial becomes eight lowercase hex digits after the fixed node, so 0xabcd gives
    // "2:240/99.0 0000abcd"; the whole line fits the 40-byte buffer.
    char line[40];
    std::snprintf(line, sizeof line, "\x01MSGID: 2:240/99.0 %08x", serial);
    return line;
}
// Every message that add_hudson_message and add_squish_message write carries this same MSGID.
const std::string kKludge = msgid(0xabcd);

// These helpers index with [], so they never grow the string; it must already be long enough.
void put16(std::string& b, size_t at, unsigned v) {
    b[at] = char(v & 0xFF);
    b[at + 1] = char((v >> 8) & 0xFF);
}
void put32(std::string& b, size_t at, uint32_t v) {
    put16(b, at, v & 0xFFFF);
    put16(b, at + 2, v >> 16);
}
unsigned get16(const std::string& b, size_t at) {
    return unsigned(uint8_t(b[at])) | unsigned(uint8_t(b[at + 1])) << 8;
}
uint32_t get32(const std::string& b, size_t at) {
    return get16(b, at) | uint32_t(get16(b, at + 2)) << 16;
}
void text_at(std::string& b, size_t at, const std::string& text) {
    b.replace(at, text.size(), text);
}
// A length byte, then the text; the string keeps its size only while the text fits inside it.
void pascal(std::string& b, size_t at, const std::string& text) {
    b[at] = char(text.size());
    b.replace(at + 1, text.size(), text);
}

}  // namespace

// Names the file one above the highest number read from the messages and from numeric file names,
// so 1.msg and 3.msg lead to 4.msg; a name that is not a number counts as 0.
void add_msg_file(const std::string& dir, uint32_t serial) {
    uint32_t highest = 0;
    for (const msgread::Message& m : msgread::read_msg_dir(dir).messages)
        highest = std::max(highest, m.number);
    for (const std::string& name : testutil::names_in(dir)) {
        const uint32_t n = uint32_t(std::strtoul(name.c_str(), nullptr, 10));
        highest = std::max(highest, n);
    }
    // A 190-byte header with the texts Tosser, Sysop, Hello and a date at fixed offsets. The body
    // is the INTL, MSGID and marker lines, each ended by CR, then one zero byte.
    std::string header(190, '\0');
    text_at(header, 0, "Tosser");
    text_at(header, 36, "Sysop");
    text_at(header, 72, "Hello");
    text_at(header, 144, "05 Apr 93  12:05:09");
    put16(header, 166, 5);
    put16(header, 168, 99);
    put16(header, 172, 240);
    put16(header, 174, 240);
    testutil::write_file(dir + "/" + std::to_string(highest + 1) + ".msg",
                         header + "\x01INTL 2:240/5 2:240/99\r" + msgid(serial) + "\r" + kMark +
                             "\r" + std::string(1, '\0'));
}

// Appends one message across all five Hudson files. Returns false and writes nothing when the file
// sizes do not fit whole records: 187-byte headers, 3-byte and 36-byte index entries with the same
// count, and 256-byte text blocks.
bool add_hudson_message(const std::string& dir, const std::string& text) {
    const std::string hdr = testutil::read_file(dir + "/msghdr.bbs");
    const std::string idx = testutil::read_file(dir + "/msgidx.bbs");
    const std::string toidx = testutil::read_file(dir + "/msgtoidx.bbs");
    std::string info = testutil::read_file(dir + "/msginfo.bbs");
    const std::string txt = testutil::read_file(dir + "/msgtxt.bbs");
    const size_t count = hdr.size() / 187;
    if (hdr.size() % 187 || idx.size() != count * 3 || toidx.size() != count * 36 ||
        txt.size() % 256)
        return false;
    // An empty base with no info file starts from a fresh 406-byte record whose word 0 is 1.
    if (count == 0 && info.empty()) {
        info.assign(406, '\0');
        put16(info, 0, 1);
    }
    if (info.size() != 406 && info.size() != 812) return false;
    // An 812-byte info is cut to its first 406 bytes and written back that way.
    info.resize(406);
    // The word at 2 gives the new number and then takes it, so a fresh record gives message 1.
    const unsigned number = get16(info, 2) + 1;
    std::string block(256, '\0');
    const std::string body = kKludge + "\r" + text + "\r";
    // The kludge and text share one 256-byte block after a length byte, so the body must stay
    // within 255 bytes.
    block[0] = char(body.size());
    block.replace(1, body.size(), body);
    std::string header(187, '\0');
    put16(header, 0, number);
    // Points at the block about to be appended: with 512 bytes of text already there, block 2,
    // with a count of 1.
    put16(header, 8, unsigned(txt.size() / 256));
    put16(header, 10, 1);
    header[26] = 3;  // board
    pascal(header, 27, "12:05");
    pascal(header, 33, "04-05-93");
    pascal(header, 42, "Sysop");
    pascal(header, 78, "Tosser");
    pascal(header, 114, "Hello");
    std::string entry(3, '\0');
    put16(entry, 0, number);
    entry[2] = 3;
    std::string to(36, '\0');
    pascal(to, 0, "Sysop");
    put16(info, 2, number);
    // The words at 4 and 10 rise by one per message; pack_hudson_front lowers them by the number
    // dropped.
    put16(info, 4, get16(info, 4) + 1);
    put16(info, 6 + 2 * 2, get16(info, 6 + 2 * 2) + 1);
    testutil::write_file(dir + "/msgtxt.bbs", txt + block);
    testutil::write_file(dir + "/msghdr.bbs", hdr + header);
    testutil::write_file(dir + "/msgtoidx.bbs", toidx + to);
    testutil::write_file(dir + "/msgidx.bbs", idx + entry);
    testutil::write_file(dir + "/msginfo.bbs", info);
    return true;
}

// Drops the first n headers and index entries, leaving msgtxt.bbs and the later headers' block
// pointers unchanged. n must not exceed the header count, or substr throws.
void pack_hudson_front(const std::string& dir, size_t n) {
    const std::string hdr = testutil::read_file(dir + "/msghdr.bbs");
    std::string info = testutil::read_file(dir + "/msginfo.bbs");
    testutil::write_file(dir + "/msghdr.bbs", hdr.substr(n * 187));
    testutil::write_file(dir + "/msgidx.bbs",
                         testutil::read_file(dir + "/msgidx.bbs").substr(n * 3));
    testutil::write_file(dir + "/msgtoidx.bbs",
                         testutil::read_file(dir + "/msgtoidx.bbs").substr(n * 36));
    put16(info, 4, get16(info, 4) - unsigned(n));
    put16(info, 6 + 2 * 2, get16(info, 6 + 2 * 2) - unsigned(n));
    // Word 0 takes the number of the first header left, 5 when messages 1 to 4 were dropped. When
    // none are left it keeps its old value.
    if (hdr.size() > n * 187) put16(info, 0, get16(hdr, n * 187));
    testutil::write_file(dir + "/msginfo.bbs", info);
}

// Appends a new block with no kludge and repoints the header at position to it. The old block
// stays in msgtxt.bbs, and position must name an existing header.
void edit_hudson_message(const std::string& dir, size_t position, const std::string& text) {
    std::string hdr = testutil::read_file(dir + "/msghdr.bbs");
    const std::string txt = testutil::read_file(dir + "/msgtxt.bbs");
    std::string block(256, '\0');
    block[0] = char(text.size());
    block.replace(1, text.size(), text);
    put16(hdr, position * 187 + 8, unsigned(txt.size() / 256));
    put16(hdr, position * 187 + 10, 1);
    testutil::write_file(dir + "/msgtxt.bbs", txt + block);
    testutil::write_file(dir + "/msghdr.bbs", hdr);
}

// Starts an empty area whose uid word is 1 and write offset 256, so the first message overwrites
// any trailing zeros instead of following them.
void new_squish_area(const std::string& base, size_t trailing) {
    std::string header(256, '\0');
    put16(header, 0, 256);
    put32(header, 20, 1);
    text_at(header, 24, "squ");
    put32(header, 120, 256);
    put16(header, 130, 28);
    testutil::write_file(base + ".sqd", header + std::string(trailing, '\0'));
    testutil::write_file(base + ".sqi", "");
}

// Appends a frame at the end offset and chains it: the old last frame's word at +4 gets the new
// offset, and the new frame's word at 8 gets the old last. Returns false only when .sqd is shorter
// than 256 bytes.
bool add_squish_message(const std::string& base) {
    std::string sqd = testutil::read_file(base + ".sqd");
    std::string sqi = testutil::read_file(base + ".sqi");
    if (sqd.size() < 256) return false;
    const uint32_t count = get32(sqd, 4), uid = get32(sqd, 20), first = get32(sqd, 104),
                   last = get32(sqd, 108), end = get32(sqd, 120);
    const std::string control = kKludge + std::string(1, '\0');
    const std::string text = std::string(kMark) + "\r" + std::string(1, '\0');
    std::string xmsg(238, '\0');
    put32(xmsg, 0, 0x00020000);
    text_at(xmsg, 4, "Tosser");
    text_at(xmsg, 40, "All");
    text_at(xmsg, 76, "Hello");
    put16(xmsg, 148, 2);
    put16(xmsg, 150, 240);
    put16(xmsg, 152, 99);
    put32(xmsg, 214, uid);
    text_at(xmsg, 218, "05 Apr 93  12:05:09");
    const uint32_t length = uint32_t(238 + control.size() + text.size());
    std::string frame(28, '\0');
    put32(frame, 0, 0xAFAE4453u);
    put32(frame, 8, last);
    put32(frame, 12, length);
    put32(frame, 16, length);
    put32(frame, 20, uint32_t(control.size()));
    const std::string bytes = frame + xmsg + control + text;
    // The file grows only when the frame would pass its end, so the frame can land inside trailing
    // zeros.
    if (sqd.size() < end + bytes.size()) sqd.resize(end + bytes.size());
    sqd.replace(end, bytes.size(), bytes);
    if (last != 0) put32(sqd, last + 4, end);
    std::string entry(12, '\0');
    put32(entry, 0, end);
    put32(entry, 4, uid);
    put32(entry, 8, msgread::index_hash("All"));
    // The index is cut or zero-padded to count entries, so the new entry always lands at position
    // count.
    sqi.resize(size_t(count) * 12);
    sqi += entry;
    put32(sqd, 4, count + 1);
    put32(sqd, 8, count + 1);
    put32(sqd, 20, uid + 1);
    // On a fresh area first is 0, so first and last both become 256 and end moves past the 28-byte
    // frame, the 238-byte header and both texts.
    if (first == 0) put32(sqd, 104, end);
    put32(sqd, 108, end);
    put32(sqd, 120, end + uint32_t(bytes.size()));
    testutil::write_file(base + ".sqd", sqd);
    testutil::write_file(base + ".sqi", sqi);
    return true;
}

}  // namespace foreignwrite
