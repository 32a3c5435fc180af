// Reads *.MSG directories and Squish areas from their documented layouts.
#include "support/msgread.h"

#include <dirent.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <set>

namespace msgread {
namespace {

// Reads a whole file as bytes; `found` tells whether it opened, which an empty result alone
// cannot.
std::string slurp(const std::string& path, bool& found) {
    std::ifstream in(path, std::ios::binary);
    found = bool(in);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct Bytes {
    const std::string& b;
    // The second test catches off + n wrapping around size_t.
    bool ok(size_t off, size_t n) const { return off + n <= b.size() && off + n >= off; }
    uint16_t u16(size_t off) const {
        // Reads past the end give 0 instead of failing, so a short file shows up as wrong values
        // and problems rather than an exception.
        if (!ok(off, 2)) return 0;
        return uint16_t(uint8_t(b[off]) | uint8_t(b[off + 1]) << 8);
    }
    uint32_t u32(size_t off) const { return u16(off) | uint32_t(u16(off + 2)) << 16; }
    // A zero-terminated text in a field; a field without its zero is a problem.
    std::string text(size_t off, size_t size, std::vector<std::string>& problems,
                     const char* what) const {
        if (!ok(off, size)) return {};
        // The zero is searched from the field's start through the rest of the file, so one found
        // beyond the field counts as missing and the whole field is taken.
        size_t end = b.find('\0', off);
        if (end == std::string::npos || end >= off + size) {
            problems.push_back(std::string(what) + " has no terminating zero");
            end = off + size;
        }
        return b.substr(off, end - off);
    }
};

// Eight bytes as four u16 values in member order: zone, net, node, point.
Address address_at(const Bytes& v, size_t off) {
    return {v.u16(off), v.u16(off + 2), v.u16(off + 4), v.u16(off + 6)};
}

}  // namespace

uint32_t index_hash(const std::string& to) {
    // Each lower-cased character enters after a 4-bit shift, and whenever the top four bits are
    // set they are also ORed into bits 4..7; the result keeps 31 bits. For "ab": 0x61, then 0x610
    // + 0x62 = 0x672.
    uint32_t hash = 0;
    for (unsigned char c : to) {
        hash = (hash << 4) + uint32_t(std::tolower(c));
        uint32_t g = hash & 0xF0000000u;
        if (g != 0) {
            hash |= g >> 24;
            hash |= g;
        }
    }
    return hash & 0x7FFFFFFFu;
}

std::string control_value(const Message& m, const std::string& name) {
    for (const std::string& line : m.control) {
        // The first matching line wins: "FMPT: 3" and "FMPT 3" both give "3", a bare "FMPT" gives
        // "", and "FMPTX 3" does not match because the separator is part of the prefix.
        if (line.rfind(name + ": ", 0) == 0) return line.substr(name.size() + 2);
        if (line.rfind(name + " ", 0) == 0) return line.substr(name.size() + 1);
        if (line == name) return "";
    }
    return "";
}

Area read_msg_dir(const std::string& host_dir) {
    Area area;
    std::vector<std::pair<uint32_t, std::string>> files;
    if (DIR* d = opendir(host_dir.c_str())) {
        while (dirent* e = readdir(d)) {
            std::string name = e->d_name;
            size_t dot = name.find('.');
            // Names that start with a dot or have none are skipped; the extension is everything
            // after the first dot, so "1.2.msg" is skipped too.
            if (dot == 0 || dot == std::string::npos) continue;
            std::string ext = name.substr(dot + 1);
            for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
            if (ext != "msg" || !std::all_of(name.begin(), name.begin() + long(dot), ::isdigit))
                continue;
            files.emplace_back(uint32_t(std::stoul(name.substr(0, dot))), name);
        }
        closedir(d);
    } else {
        area.problems.push_back("no directory " + host_dir);
    }
    // Pairs sort by number first, so 2.msg comes before 10.msg whatever the directory order.
    std::sort(files.begin(), files.end());
    for (const auto& [number, name] : files) {
        bool found = false;
        const std::string data = slurp(host_dir + "/" + name, found);
        Bytes v{data};
        Message m;
        m.number = number;
        // 190 bytes: text fields of 36, 36, 72 and 20 bytes end at 164, then thirteen two-byte
        // fields.
        if (data.size() < 190) {
            area.problems.push_back(name + " shorter than its header");
            continue;
        }
        m.from = v.text(0, 36, area.problems, "from");
        m.to = v.text(36, 36, area.problems, "to");
        m.subject = v.text(72, 72, area.problems, "subject");
        m.date_text = v.text(144, 20, area.problems, "date");
        m.dest.node = v.u16(166);
        m.orig.node = v.u16(168);
        m.orig.net = v.u16(172);
        m.dest.net = v.u16(174);
        m.written_date = v.u16(176);
        m.written_time = v.u16(178);
        m.arrived_date = v.u16(180);
        m.arrived_time = v.u16(182);
        m.attr = v.u16(186);
        // The fields at 164, 170, 184 and 188 must be zero.
        if (v.u16(164) != 0 || v.u16(170) != 0 || v.u16(184) != 0 || v.u16(188) != 0)
            area.problems.push_back(name + ": times read, cost or replies not 0");
        size_t pos = 190;
        // Control lines: the byte 1, the line, a carriage return.
        while (pos < data.size() && data[pos] == '\x01') {
            size_t cr = data.find('\r', pos);
            if (cr == std::string::npos) {
                area.problems.push_back(name + ": control line without CR");
                break;
            }
            m.control.push_back(data.substr(pos + 1, cr - pos - 1));
            pos = cr + 1;
        }
        // The text runs to the first zero, which must also be the file's last byte.
        size_t zero = data.find('\0', pos);
        if (zero == std::string::npos) {
            area.problems.push_back(name + ": text without its zero byte");
            zero = data.size();
        } else if (zero + 1 != data.size()) {
            area.problems.push_back(name + ": bytes after the text's zero");
        }
        m.text = data.substr(pos, zero - pos);
        // The zones and points live in the INTL, FMPT and TOPT lines.
        std::string intl = control_value(m, "INTL");
        unsigned dz = 0, dn = 0, dd = 0, oz = 0, on = 0, od = 0;
        // INTL gives the destination zone:net/node, a space, then the origin; its nets and nodes
        // must match the header's.
        if (std::sscanf(intl.c_str(), "%u:%u/%u %u:%u/%u", &dz, &dn, &dd, &oz, &on, &od) != 6)
            area.problems.push_back(name + ": no INTL line");
        else if (dn != m.dest.net || dd != m.dest.node || on != m.orig.net || od != m.orig.node)
            area.problems.push_back(name + ": INTL differs from the header");
        m.dest.zone = uint16_t(dz);
        m.orig.zone = uint16_t(oz);
        std::string fmpt = control_value(m, "FMPT"), topt = control_value(m, "TOPT");
        if (!fmpt.empty()) m.orig.point = uint16_t(std::stoul(fmpt));
        if (!topt.empty()) m.dest.point = uint16_t(std::stoul(topt));
        area.messages.push_back(std::move(m));
    }
    return area;
}

Area read_squish(const std::string& base) {
    Area area;
    bool found_d = false, found_i = false;
    const std::string sqd = slurp(base + ".sqd", found_d);
    const std::string sqi = slurp(base + ".sqi", found_i);
    auto& problems = area.problems;
    if (!found_d || !found_i) {
        problems.push_back("missing .sqd or .sqi");
        return area;
    }
    Bytes d{sqd};
    // The base header is 256 bytes long and begins with its own length.
    if (sqd.size() < 256 || d.u16(0) != 256) {
        problems.push_back("bad base header");
        return area;
    }
    area.count = d.u32(4);
    area.highest = d.u32(8);
    area.next_umsgid = d.u32(20);
    area.base_name = d.text(24, 80, problems, "base name");
    // Offsets of the first and last message frames and the end of used space; 112 and 116, read
    // below, hold the free chain's ends.
    const uint32_t first = d.u32(104), last = d.u32(108), end = d.u32(120);
    if (d.u16(130) != 28) problems.push_back("frame header size not 28");
    if (area.highest != area.count) problems.push_back("highest number differs from count");
    area.end = end;
    area.file_size = sqd.size();
    if (end > sqd.size()) problems.push_back("end offset beyond the file");
    if (sqi.size() != size_t(area.count) * 12) problems.push_back("index size differs from count");

    Bytes ix{sqi};
    uint32_t prev = 0;
    uint32_t offset = first;
    std::set<uint32_t> seen;
    uint32_t previous_umsgid = 0;
    // Walks the message chain through each frame's next link at +4, numbering messages from 1; a
    // next link of 0 ends it.
    for (uint32_t n = 1; offset != 0; ++n) {
        // `seen` holds every frame offset visited, so a loop stops the walk; the 28-byte frame
        // header and 238-byte message header must fit in the file.
        if (!seen.insert(offset).second || !d.ok(offset, 28 + 238)) {
            problems.push_back("frame chain leaves the file or loops");
            break;
        }
        if (d.u32(offset) != 0xAFAE4453u) problems.push_back("frame id wrong");
        // The previous link at +8 must name the frame walked before, 0 for the first.
        if (d.u32(offset + 8) != prev) problems.push_back("previous link wrong");
        if (d.u16(offset + 24) != 0) problems.push_back("frame type not normal");
        const uint32_t frame_len = d.u32(offset + 12), msg_len = d.u32(offset + 16),
                       ctrl_len = d.u32(offset + 20);
        // +12 gives the frame's room, +16 the bytes used: 238 header bytes, then control, then
        // text.
        if (msg_len > frame_len || !d.ok(offset + 28, frame_len)) {
            problems.push_back("frame lengths wrong");
            break;
        }
        const size_t x = offset + 28;
        Message m;
        m.number = n;
        m.attr = d.u32(x);
        m.from = d.text(x + 4, 36, problems, "from");
        m.to = d.text(x + 40, 36, problems, "to");
        m.subject = d.text(x + 76, 72, problems, "subject");
        m.orig = address_at(d, x + 148);
        m.dest = address_at(d, x + 156);
        m.written_date = d.u16(x + 164);
        m.written_time = d.u16(x + 166);
        m.arrived_date = d.u16(x + 168);
        m.arrived_time = d.u16(x + 170);
        m.umsgid = d.u32(x + 214);
        m.date_text = d.text(x + 218, 20, problems, "date");
        // Each message needs the attribute bit whose absence is reported as "UMSGID not marked",
        // and UMSGIDs must rise strictly along the chain.
        if (!(m.attr & 0x00020000u)) problems.push_back("UMSGID not marked");
        if (m.umsgid <= previous_umsgid) problems.push_back("UMSGID not increasing");
        previous_umsgid = m.umsgid;
        // Control information: lines beginning with the byte 1, closed by one zero.
        const std::string ctrl = sqd.substr(x + 238, ctrl_len);
        if (ctrl_len == 0 || ctrl.back() != '\0' || ctrl.find('\0') != ctrl_len - 1)
            problems.push_back("control information not closed by one zero");
        if (ctrl.find_first_of("\r\n") != std::string::npos)
            problems.push_back("line end inside the control information");
        if (!ctrl.empty() && ctrl[0] != '\x01') problems.push_back("control not starting with 1");
        size_t p = 0;
        // Each piece runs from a byte 1 to the next byte 1 or zero: "\x01MSGID: x\x01PID y\0"
        // gives "MSGID: x" and "PID y".
        while ((p = ctrl.find('\x01', p)) != std::string::npos) {
            size_t q = ctrl.find_first_of(std::string("\x01\0", 2), p + 1);
            m.control.push_back(ctrl.substr(p + 1, q - p - 1));
            p = q;
        }
        // For msg_len 300 and ctrl_len 20 the text is 300 - 238 - 20 = 42 bytes, its zero
        // included.
        const size_t text_len = msg_len - 238 - ctrl_len;
        const std::string text = sqd.substr(x + 238 + ctrl_len, text_len);
        if (text.empty() || text.back() != '\0' || text.find('\0') != text.size() - 1)
            problems.push_back("text not closed by one zero");
        m.text = text.substr(0, text.find('\0'));
        // The index entry of this message.
        const size_t e = size_t(n - 1) * 12;
        if (!ix.ok(e, 12) || ix.u32(e) != offset || ix.u32(e + 4) != m.umsgid ||
            ix.u32(e + 8) != index_hash(m.to))
            problems.push_back("index entry " + std::to_string(n) + " wrong");
        area.messages.push_back(std::move(m));
        prev = offset;
        offset = d.u32(offset + 4);
    }
    // prev holds the last frame walked, 0 when the chain is empty, and must equal the header's
    // last-frame offset.
    if (prev != last) problems.push_back("last frame is not the chain's end");
    // The free chain: free frames linked from the first to the last the header names,
    // none of them a message's.
    uint32_t free_prev = 0;
    // Free frames have type 1 and are linked like message frames; sharing `seen` makes a frame
    // found in both chains a problem.
    for (uint32_t at = d.u32(112); at != 0;) {
        if (!seen.insert(at).second || !d.ok(at, 28)) {
            problems.push_back("free chain leaves the file, loops or holds a message");
            break;
        }
        if (d.u32(at) != 0xAFAE4453u) problems.push_back("free frame id wrong");
        if (d.u16(at + 24) != 1) problems.push_back("free frame type not free");
        if (d.u32(at + 8) != free_prev) problems.push_back("free frame's previous link wrong");
        // A free frame's room must fit in the file and end no later than the header's end offset.
        if (!d.ok(at + 28, d.u32(at + 12)) || at + 28 + d.u32(at + 12) > end)
            problems.push_back("free frame past the end");
        area.free_frames.push_back(at);
        free_prev = at;
        at = d.u32(at + 4);
    }
    if (free_prev != d.u32(116)) problems.push_back("last free frame is not the free chain's end");
    if (area.messages.size() != area.count) problems.push_back("chain length differs from count");
    // The next UMSGID the header gives must exceed every one in use.
    if (area.next_umsgid <= previous_umsgid) problems.push_back("next UMSGID not above the last");
    return area;
}

}  // namespace msgread
