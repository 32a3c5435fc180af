/*
 * Reads the five Hudson files of a directory into a HudsonBase and writes every inconsistency as
 * text into `problem` instead of stopping. A missing file reads as empty, so the header count
 * drives the walk. Each header is decoded and its text blocks joined, then compared with the index
 * and addressee entries at the same position. Deleted messages (index number 0xFFFF) are checked
 * for their marks and set apart, while live ones must rise in number. Last, the block spans of all
 * headers are sorted and checked for overlap.
 */
#include "hudsonread.h"

#include <algorithm>
#include <utility>

#include "testutil.h"

namespace testutil {

namespace {

// Record sizes of msghdr, msgidx, msgtoidx, msginfo and the text blocks; kInfo is 6 bytes of
// lowest, highest and total plus 200 two-byte board counts, 6 + 400 = 406.
constexpr size_t kHeader = 187, kIndex = 3, kToIndex = 36, kInfo = 406, kBlock = 256;

// A view of one record inside a file's bytes; `data` is a reference, so the string must outlive
// it, and at() throws when an offset runs past the file.
struct Record {
    const std::string& data;
    size_t base;
    uint8_t u8(size_t at) const { return static_cast<uint8_t>(data.at(base + at)); }
    uint16_t u16(size_t at) const { return uint16_t(u8(at) | (u8(at + 1) << 8)); }
    // A length byte and `room` character positions; the characters behind the text
    // must be zero.
    std::string pascal(size_t at, size_t room, std::string& problem) const {
        // A field takes room + 1 bytes: time at 27 with room 5 spans 27..32, so date starts at 33;
        // subject at 114 with room 72 ends at 186, the last byte of a 187-byte header.
        const size_t length = u8(at);
        if (length > room) {
            problem += "length " + std::to_string(length) + " over " + std::to_string(room) + "; ";
            return {};
        }
        for (size_t i = length; i < room; ++i) {
            if (u8(at + 1 + i) != 0) problem += "unused text positions not zero; ";
        }
        return data.substr(base + at + 1, length);
    }
};

std::string file_or_empty(const std::string& path) {
    return file_exists(path) ? read_file(path) : std::string();
}

// The characters of a message's blocks: every block but the last full, the last
// zero-filled behind its characters.
std::string read_blocks(const std::string& text, size_t first, size_t count, std::string& problem) {
    std::string out;
    for (size_t b = first; b < first + count; ++b) {
        // Block b covers bytes b*256 to b*256+255; the first block whose end lies past the file
        // stops the read.
        if ((b + 1) * kBlock > text.size()) {
            problem += "block " + std::to_string(b) + " past the end; ";
            break;
        }
        Record block{text, b * kBlock};
        const size_t length = block.u8(0);
        // A text of 300 characters takes two blocks of lengths 255 and 45; an empty block, or a
        // short one before the last, is reported.
        if (length == 0 || (b + 1 < first + count && length != 255)) {
            problem += "block " + std::to_string(b) + " length " + std::to_string(length) + "; ";
        }
        out += block.pascal(0, 255, problem);
    }
    return out;
}

}  // namespace

HudsonBase read_hudson_base(const std::string& dir) {
    HudsonBase base;
    const std::string hdr = file_or_empty(dir + "/msghdr.bbs");
    const std::string idx = file_or_empty(dir + "/msgidx.bbs");
    const std::string toidx = file_or_empty(dir + "/msgtoidx.bbs");
    const std::string info = file_or_empty(dir + "/msginfo.bbs");
    const std::string txt = file_or_empty(dir + "/msgtxt.bbs");
    std::string& problem = base.problem;

    base.info_size = info.size();
    base.blocks = txt.size() / kBlock;
    if (info.size() != kInfo)
        problem += "msginfo.bbs holds " + std::to_string(info.size()) + " bytes; ";
    if (hdr.size() % kHeader || idx.size() % kIndex || toidx.size() % kToIndex ||
        txt.size() % kBlock) {
        problem += "a file is not whole records; ";
    }
    const size_t count = hdr.size() / kHeader;
    if (idx.size() / kIndex != count || toidx.size() / kToIndex != count) {
        problem += "message counts differ; ";
    }
    // Decoded only when the record is long enough, so a short msginfo.bbs leaves the counts zero.
    if (info.size() >= kInfo) {
        Record r{info, 0};
        base.lowest = r.u16(0);
        base.highest = r.u16(2);
        base.total = r.u16(4);
        for (size_t b = 0; b < 200; ++b) base.active[b] = r.u16(6 + 2 * b);
    }
    std::vector<std::pair<size_t, size_t>> texts;  // each header's blocks: first, end
    for (size_t i = 0; i < count; ++i) {
        Record h{hdr, i * kHeader};
        HudsonMessage m;
        m.number = h.u16(0);
        m.prev_reply = h.u16(2);
        m.next_reply = h.u16(4);
        m.times_read = h.u16(6);
        m.first_block = h.u16(8);
        m.block_count = h.u16(10);
        m.dest_net = h.u16(12);
        m.dest_node = h.u16(14);
        m.orig_net = h.u16(16);
        m.orig_node = h.u16(18);
        m.dest_zone = h.u8(20);
        m.orig_zone = h.u8(21);
        m.cost = h.u16(22);
        m.attributes = h.u8(24);
        m.net_attributes = h.u8(25);
        m.board = h.u8(26);
        m.time = h.pascal(27, 5, problem);
        m.date = h.pascal(33, 8, problem);
        m.to = h.pascal(42, 35, problem);
        m.from = h.pascal(78, 35, problem);
        m.subject = h.pascal(114, 72, problem);
        m.text = read_blocks(txt, m.first_block, m.block_count, problem);
        if (m.block_count > 0)
            texts.emplace_back(m.first_block, size_t(m.first_block) + m.block_count);
        // Entries are read only when their file has a record at this position; otherwise they keep
        // their defaults, and the count mismatch is already reported.
        if (i < idx.size() / kIndex) {
            Record x{idx, i * kIndex};
            m.index_number = x.u16(0);
            m.index_board = x.u8(2);
        }
        if (i < toidx.size() / kToIndex)
            m.to_index = Record{toidx, i * kToIndex}.pascal(0, 35, problem);
        // Set before the deleted case continues, so it follows the last header, live or deleted.
        base.last_number = m.number;
        if (m.index_number == 0xFFFF) {
            if (!(m.attributes & 0x01) || m.index_board != m.board)
                problem += "deleted message " + std::to_string(i) + " not marked in its header; ";
            if (m.to_index != "* Deleted *")
                problem += "addressee entry " + std::to_string(i) + " of a deleted message; ";
            base.deleted.push_back(m);
            // Deleted messages skip the number-order and index checks below.
            continue;
        }
        if (m.index_number != m.number || m.index_board != m.board) {
            problem += "index entry " + std::to_string(i) + " differs from its header; ";
        }
        if (m.to_index != m.to) problem += "addressee entry " + std::to_string(i) + " differs; ";
        // Each live message has a number of its own, above the live one before it.
        if (!base.messages.empty() && m.number <= base.messages.back().number)
            problem += "header " + std::to_string(i) + " numbered " + std::to_string(m.number) +
                       " after " + std::to_string(base.messages.back().number) + "; ";
        base.messages.push_back(m);
    }
    // No two headers share a text block.
    std::sort(texts.begin(), texts.end());
    // After sorting by first block only neighbours are compared: spans (3,5) and (4,6) report
    // block 4, since 4 lies before the end 5.
    for (size_t i = 1; i < texts.size(); ++i) {
        if (texts[i].first < texts[i - 1].second)
            problem += "block " + std::to_string(texts[i].first) + " in two messages; ";
    }
    return base;
}

}  // namespace testutil
