// The message-base kit: *.MSG files and Squish frames, built field by field at their
// offsets, little-endian.
#include "platform/msgbase/msgbase.h"

#include <dirent.h>

#include <cerrno>
#include <cstdio>
#include <vector>

#include "platform/doserr.h"
#include "platform/dosfile.h"
#include "platform/dosfs.h"

namespace dos::msgbase {
namespace {

// A record being built: zero-filled, fields put at their offsets.
class RecordBytes {
  public:
    explicit RecordBytes(size_t size) : data_(size, '\0') {}
    void u16(size_t offset, uint16_t v) {
        data_[offset] = char(v & 0xFF);
        data_[offset + 1] = char(v >> 8);
    }
    void u32(size_t offset, uint32_t v) {
        u16(offset, uint16_t(v & 0xFFFF));
        u16(offset + 2, uint16_t(v >> 16));
    }
    // A zero-terminated text in a field of `size` bytes: cut to size - 1.
    void text(size_t offset, size_t size, std::string_view v) {
        if (v.size() > size - 1) v = v.substr(0, size - 1);
        data_.replace(offset, v.size(), v);
    }
    void stamp(size_t offset, const DosStamp& s) {
        u16(offset, s.date);
        u16(offset + 2, s.time);
    }
    const std::string& bytes() const { return data_; }

  private:
    std::string data_;
};

uint16_t get_u16(const std::string& b, size_t offset) {
    if (offset + 2 > b.size()) return 0;
    return uint16_t(uint8_t(b[offset]) | (uint8_t(b[offset + 1]) << 8));
}
uint32_t get_u32(const std::string& b, size_t offset) {
    return uint32_t(get_u16(b, offset)) | (uint32_t(get_u16(b, offset + 2)) << 16);
}

// The control lines of the caller's control information: split at the byte 1, each
// without CR or LF, empty ones dropped.
std::vector<std::string> control_lines(std::string_view control) {
    std::vector<std::string> lines;
    for (char c : control) {
        if (c == '\x01') {
            lines.emplace_back();
        } else if (c == '\0') {
            break;
        } else if (c != '\r' && c != '\n' && !lines.empty()) {
            lines.back() += c;
        }
    }
    std::erase_if(lines, [](const std::string& l) { return l.empty(); });
    return lines;
}

std::string strip_separators(std::string_view path) {
    while (!path.empty() && (path.back() == '\\' || path.back() == '/')) path.remove_suffix(1);
    return std::string(path);
}

// ---- *.MSG ----
namespace msg {
constexpr size_t kFrom = 0, kTo = 36, kSubject = 72, kDate = 144, kTimesRead = 164, kDestNode = 166,
                 kOrigNode = 168, kCost = 170, kOrigNet = 172, kDestNet = 174, kWritten = 176,
                 kArrived = 180, kReplyTo = 184, kAttr = 186, kNextReply = 188, kSize = 190;
// Tries of the next number when another program takes a file name first.
constexpr int kNameTries = 1000;
}  // namespace msg

// The highest message number in a directory, names matched in any case.
bool highest_msg_number(const std::string& dir, uint32_t& highest) {
    std::string host;
    if (!to_host_path(dir, host)) return false;
    DIR* d = ::opendir(host.empty() ? "." : host.c_str());
    if (!d) {
        set_doserrno_from_errno(errno);
        return false;
    }
    highest = 0;
    while (const dirent* e = ::readdir(d)) {
        uint32_t n = 0;
        if (msg_file_number(e->d_name, n) && n > highest) highest = n;
    }
    ::closedir(d);
    return true;
}

}  // namespace

bool msg_file_number(std::string_view name, uint32_t& number) {
    uint64_t n = 0;
    size_t i = 0;
    while (i < name.size() && i < 10 && name[i] >= '0' && name[i] <= '9')
        n = n * 10 + uint64_t(name[i++] - '0');
    if (i == 0 || n >= 0xFFFFFFFFu || name.size() != i + 4 || name[i] != '.') return false;
    const std::string_view ext = name.substr(i + 1);
    if ((ext[0] | 0x20) != 'm' || (ext[1] | 0x20) != 's' || (ext[2] | 0x20) != 'g') return false;
    number = uint32_t(n);
    return true;
}

namespace {

std::string msg_header_bytes(const MessageHeader& h) {
    RecordBytes r(msg::kSize);
    r.text(msg::kFrom, kFromSize, h.from);
    r.text(msg::kTo, kToSize, h.to);
    r.text(msg::kSubject, kSubjectSize, h.subject);
    r.text(msg::kDate, kDateTextSize, fts_date_text(h.written));
    r.u16(msg::kTimesRead, 0);
    r.u16(msg::kDestNode, h.dest.node);
    r.u16(msg::kOrigNode, h.orig.node);
    r.u16(msg::kCost, 0);
    r.u16(msg::kOrigNet, h.orig.net);
    r.u16(msg::kDestNet, h.dest.net);
    r.stamp(msg::kWritten, dos_stamp(h.written));
    r.stamp(msg::kArrived, dos_stamp(h.written));
    r.u16(msg::kReplyTo, 0);
    r.u16(msg::kAttr, uint16_t(h.attr & 0xFFFF));
    r.u16(msg::kNextReply, 0);
    return r.bytes();
}

// The text of a stored message: the addressing lines the header has no room for, the
// caller's control lines, each ended by CR, then the text and one zero byte.
std::string msg_body(const MessageHeader& h, std::string_view control, std::string_view text) {
    char line[80];
    std::string body;
    std::snprintf(line, sizeof line, "\x01INTL %u:%u/%u %u:%u/%u\r", h.dest.zone, h.dest.net,
                  h.dest.node, h.orig.zone, h.orig.net, h.orig.node);
    body += line;
    if (h.orig.point != 0) {
        std::snprintf(line, sizeof line,
                      "\x01"
                      "FMPT %u\r",
                      h.orig.point);
        body += line;
    }
    if (h.dest.point != 0) {
        std::snprintf(line, sizeof line, "\x01TOPT %u\r", h.dest.point);
        body += line;
    }
    for (const std::string& l : control_lines(control)) body += "\x01" + l + "\r";
    body += text;
    body += '\0';
    return body;
}

// ---- Squish ----
namespace sqbase {
constexpr size_t kLength = 0, kNumMsgs = 4, kHighMsg = 8, kSkipMsg = 12, kHighWater = 16, kUid = 20,
                 kBaseName = 24, kBaseNameSize = 80, kBeginFrame = 104, kLastFrame = 108,
                 kFreeFrame = 112, kLastFreeFrame = 116, kEndFrame = 120, kMaxMsgs = 124,
                 kKeepDays = 128, kFrameHeaderSize = 130, kSize = 256;
}  // namespace sqbase
namespace sqframe {
constexpr uint32_t kId = 0xAFAE4453u;
constexpr size_t kIdOff = 0, kNext = 4, kPrev = 8, kFrameLength = 12, kMsgLength = 16,
                 kControlLength = 20, kType = 24, kSize = 28;
}  // namespace sqframe
namespace xmsg {
constexpr size_t kAttr = 0, kFrom = 4, kTo = 40, kSubject = 76, kOrig = 148, kDest = 156,
                 kWritten = 164, kArrived = 168, kUtcOffset = 172, kReplyTo = 174, kReplies = 178,
                 kUmsgid = 214, kDateText = 218, kSize = 238;
}  // namespace xmsg
constexpr size_t kIndexEntrySize = 12;

void put_address(RecordBytes& r, size_t offset, const Address& a) {
    r.u16(offset, a.zone);
    r.u16(offset + 2, a.net);
    r.u16(offset + 4, a.node);
    r.u16(offset + 6, a.point);
}

std::string new_base_header(std::string_view base_name) {
    RecordBytes r(sqbase::kSize);
    r.u16(sqbase::kLength, sqbase::kSize);
    r.u32(sqbase::kUid, 1);
    r.text(sqbase::kBaseName, sqbase::kBaseNameSize, base_name);
    r.u32(sqbase::kEndFrame, sqbase::kSize);
    r.u16(sqbase::kFrameHeaderSize, sqframe::kSize);
    return r.bytes();
}

std::string xmsg_bytes(const MessageHeader& h, uint32_t umsgid) {
    RecordBytes r(xmsg::kSize);
    r.u32(xmsg::kAttr, h.attr | kAttrUmsgid);
    r.text(xmsg::kFrom, kFromSize, h.from);
    r.text(xmsg::kTo, kToSize, h.to);
    r.text(xmsg::kSubject, kSubjectSize, h.subject);
    put_address(r, xmsg::kOrig, h.orig);
    put_address(r, xmsg::kDest, h.dest);
    r.stamp(xmsg::kWritten, dos_stamp(h.written));
    r.stamp(xmsg::kArrived, dos_stamp(h.written));
    r.u16(xmsg::kUtcOffset, 0);
    r.u32(xmsg::kReplyTo, 0);
    r.u32(xmsg::kUmsgid, umsgid);
    r.text(xmsg::kDateText, kDateTextSize, fts_date_text(h.written));
    return r.bytes();
}

// Whether an existing area holds together well enough to add to it: the base header
// says what it is, its end and last frame lie inside the file, and the index has an
// entry for every message. Anything else is left for the sysop's tools.
bool squish_area_whole(DosFile& data, DosFile& index, const std::string& base) {
    const int64_t size = data.size();
    const int64_t index_size = index.size();
    if (size < int64_t(sqbase::kSize) || index_size < 0) return false;
    if (get_u16(base, sqbase::kLength) != sqbase::kSize ||
        get_u16(base, sqbase::kFrameHeaderSize) != sqframe::kSize)
        return false;
    const uint32_t count = get_u32(base, sqbase::kNumMsgs);
    const uint32_t first = get_u32(base, sqbase::kBeginFrame);
    const uint32_t last = get_u32(base, sqbase::kLastFrame);
    const uint32_t end = get_u32(base, sqbase::kEndFrame);
    if (end < sqbase::kSize || end > size) return false;
    if (index_size < int64_t(count) * int64_t(kIndexEntrySize)) return false;
    if (count == 0) return first == 0 && last == 0;
    if (first < sqbase::kSize || last < sqbase::kSize || last + sqframe::kSize > end) return false;
    std::string frame(sqframe::kSize, '\0');
    if (!data.read_at(last, frame.data(), frame.size())) return false;
    return get_u32(frame, sqframe::kIdOff) == sqframe::kId && get_u32(frame, sqframe::kNext) == 0 &&
           last + sqframe::kSize + get_u32(frame, sqframe::kFrameLength) <= end;
}

// A writer ended after it linked the area's last frame to its new frame at the end and
// before it wrote the base header that counts it: the header still names the old last
// frame, which points at a frame of that writer behind the end. The link is taken
// back, so that the message counts as never written (as a failed write leaves it);
// the next message goes where it was. False when the link could not be written.
bool take_back_cut_off_link(DosFile& data, const std::string& base) {
    const uint32_t count = get_u32(base, sqbase::kNumMsgs);
    const uint32_t last = get_u32(base, sqbase::kLastFrame);
    const uint32_t end = get_u32(base, sqbase::kEndFrame);
    const int64_t size = data.size();
    if (count == 0 || last < sqbase::kSize || end < last ||
        size < int64_t(end) + int64_t(sqframe::kSize))
        return true;
    std::string frame(sqframe::kSize, '\0'), cut_off(sqframe::kSize, '\0');
    if (!data.read_at(last, frame.data(), frame.size()) ||
        !data.read_at(end, cut_off.data(), cut_off.size()))
        return true;
    if (get_u32(frame, sqframe::kIdOff) != sqframe::kId || get_u32(frame, sqframe::kNext) != end ||
        get_u32(cut_off, sqframe::kIdOff) != sqframe::kId ||
        get_u32(cut_off, sqframe::kPrev) != last)
        return true;
    const RecordBytes none(4);  // a zero link
    return data.write_at(last + sqframe::kNext, none.bytes().data(), 4) && data.sync();
}

KitError error_of_open() {
    if (last_error_is(DosError::not_enough_memory)) return KitError::no_memory;
    return KitError::other;
}

}  // namespace

DosStamp dos_stamp(const std::tm& tm) {
    int year = tm.tm_year + 1900 - 1980;
    if (year < 0) year = 0;
    if (year > 127) year = 127;
    DosStamp s;
    s.date = uint16_t((year << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday);
    s.time = uint16_t((tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2));
    return s;
}

std::string fts_date_text(const std::tm& tm) {
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    char text[32];
    std::snprintf(text, sizeof text, "%02d %s %02d  %02d:%02d:%02d", tm.tm_mday % 100,
                  months[unsigned(tm.tm_mon) % 12], (tm.tm_year + 1900) % 100, tm.tm_hour % 100,
                  tm.tm_min % 100, tm.tm_sec % 100);
    return text;
}

uint32_t squish_hash(std::string_view to) {
    uint32_t hash = 0;
    for (char ch : to) {
        unsigned char c = static_cast<unsigned char>(ch);
        if (c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c + ('a' - 'A'));
        hash = (hash << 4) + c;
        uint32_t g = hash & 0xF0000000u;
        if (g != 0) {
            hash |= g >> 24;
            hash |= g;
        }
    }
    return hash & 0x7FFFFFFFu;
}

std::unique_ptr<Area> Area::open(std::string_view path, AreaType type, KitError& error,
                                 std::string* refused_link) {
    error = KitError::none;
    std::unique_ptr<Area> area(new Area);
    area->type_ = type;
    area->path_ = strip_separators(path);
    if (type == AreaType::msg_dir) {
        if (!is_directory(area->path_)) {
            if (!make_directory(area->path_)) {
                error = KitError::cannot_create;
                return nullptr;
            }
        }
        return area;
    }

    const std::string sqd = area->path_ + ".sqd";
    const std::string sqi = area->path_ + ".sqi";
    // A file of the area that is a link would have the message written wherever the
    // link points: it is named and left alone.
    auto refused = [&](const std::string& file) {
        if (!link_refused()) return false;
        error = KitError::link;
        if (refused_link) *refused_link = file;
        return true;
    };
    for (;;) {
        area->data_ = DosFile::open(sqd, "r+b", ShareMode::deny_all, LinkRule::refuse);
        if (area->data_) break;
        if (refused(sqd)) return nullptr;
        if (DosFile::last_open_was_lock_conflict()) {
            error = KitError::other;
            return nullptr;
        }
        if (!last_error_is(DosError::file_not_found)) {
            error =
                last_error_is(DosError::path_not_found) ? KitError::cannot_create : error_of_open();
            return nullptr;
        }
        // A new area. Another writer may create it at the same moment: the one whose
        // exclusive create fails opens what the other made.
        area->data_ = DosFile::open(sqd, "w+xb", ShareMode::deny_all, LinkRule::refuse);
        if (area->data_) break;
        if (!last_error_is(DosError::file_exists)) {
            error = KitError::cannot_create;
            return nullptr;
        }
    }

    std::string base(sqbase::kSize, '\0');
    const int64_t size = area->data_->size();
    if (size == 0) {
        // Never written (just made here, or by a writer that stopped before its first
        // byte): the area starts with its base header and an empty index, both on the
        // disk with their directory entries before a message refers to them.
        std::string name = area->path_;
        size_t cut = name.find_last_of("\\/:");
        if (cut != std::string::npos) name.erase(0, cut + 1);
        base = new_base_header(name);
        area->index_ = DosFile::open(sqi, "wb+", ShareMode::deny_none, LinkRule::refuse);
        if (!area->index_) {
            if (!refused(sqi)) error = KitError::cannot_create;
            return nullptr;
        }
        if (!area->data_->write_at(0, base.data(), base.size()) || !area->index_->sync() ||
            !area->data_->sync()) {
            error = KitError::cannot_create;
            return nullptr;
        }
        area->data_->sync_directory();
        return area;
    }
    area->index_ = DosFile::open(sqi, "r+b", ShareMode::deny_none, LinkRule::refuse);
    if (!area->index_) {
        if (refused(sqi)) return nullptr;
        error = last_error_is(DosError::file_not_found) ? KitError::damaged : error_of_open();
        return nullptr;
    }
    if (!area->data_->read_at(0, base.data(), base.size()) ||
        !take_back_cut_off_link(*area->data_, base) ||
        !squish_area_whole(*area->data_, *area->index_, base)) {
        error = KitError::damaged;
        doserrno = 0;
        return nullptr;
    }
    return area;
}

Area::~Area() {
    close();
}

bool Area::close() {
    bool ok = true;
    if (index_) ok = index_->close() && ok;
    if (data_) ok = data_->close() && ok;
    index_.reset();
    data_.reset();
    return ok;
}

bool Area::write_message(const MessageHeader& header, std::string_view control,
                         std::string_view text) {
    return type_ == AreaType::msg_dir ? write_msg_file(header, control, text)
                                      : write_squish(header, control, text);
}

// Each message is its own file, claimed by an exclusive create under the next number
// and written while held locked; a failed write takes the file away again.
bool Area::write_msg_file(const MessageHeader& header, std::string_view control,
                          std::string_view text) {
    uint32_t highest = 0;
    if (!highest_msg_number(path_, highest)) return false;
    const std::string contents = msg_header_bytes(header) + msg_body(header, control, text);
    for (int tries = 0; tries < msg::kNameTries; ++tries) {
        const uint32_t number = highest + 1 + uint32_t(tries);
        const std::string name = path_ + "\\" + std::to_string(number) + ".msg";
        auto file = DosFile::open(name, "wxb", ShareMode::deny_all, LinkRule::refuse);
        if (!file) {
            if (last_error_is(DosError::file_exists)) continue;
            return false;
        }
        // The message counts as written once it is on the disk.
        if (file->write(contents.data(), contents.size()) != contents.size() || !file->sync() ||
            !file->close()) {
            const int error = doserrno;
            file.reset();
            remove_file(name);
            doserrno = error;
            return false;
        }
        file->sync_directory();
        last_number_ = number;
        return true;
    }
    set_doserrno(DosError::file_exists);
    return false;
}

// The frame goes at the end of the data, then its index entry, both onto the disk;
// then the link from the old last frame and the base header, onto the disk as well.
// Until the link is written nothing refers to the new frame. When a step fails, the
// link and the header are taken back (an area whose last frame points on is refused
// as damaged) and the files cut to the sizes they had.
bool Area::write_squish(const MessageHeader& header, std::string_view control,
                        std::string_view text) {
    std::string base(sqbase::kSize, '\0');
    if (!data_->read_at(0, base.data(), base.size())) return false;
    const uint32_t count = get_u32(base, sqbase::kNumMsgs);
    const uint32_t umsgid = get_u32(base, sqbase::kUid);
    const uint32_t last = get_u32(base, sqbase::kLastFrame);
    const uint32_t end = get_u32(base, sqbase::kEndFrame);

    std::string ctrl;
    for (const std::string& l : control_lines(control)) ctrl += "\x01" + l;
    ctrl += '\0';
    std::string body(text);
    body += '\0';
    const uint32_t msg_length = uint32_t(xmsg::kSize + ctrl.size() + body.size());

    RecordBytes frame(sqframe::kSize);
    frame.u32(sqframe::kIdOff, sqframe::kId);
    frame.u32(sqframe::kNext, 0);
    frame.u32(sqframe::kPrev, last);
    frame.u32(sqframe::kFrameLength, msg_length);
    frame.u32(sqframe::kMsgLength, msg_length);
    frame.u32(sqframe::kControlLength, uint32_t(ctrl.size()));
    frame.u16(sqframe::kType, 0);
    const std::string bytes = frame.bytes() + xmsg_bytes(header, umsgid) + ctrl + body;

    const int64_t data_size = data_->size();
    const int64_t index_size = index_->size();
    if (data_size < 0 || index_size < 0) return false;
    RecordBytes next(4);
    bool linked = false;
    // The way back when a step fails: the link and the base header as they were, both
    // files cut to their old sizes, so that the area keeps every byte it had.
    auto undo = [&]() {
        const int error = doserrno;
        if (linked) {
            (void)data_->write_at(0, base.data(), base.size());
            if (last != 0) {
                next.u32(0, 0);
                (void)data_->write_at(last + sqframe::kNext, next.bytes().data(), 4);
            }
        }
        (void)data_->truncate(data_size);
        (void)index_->truncate(index_size);
        doserrno = error;
        return false;
    };
    if (!data_->write_at(end, bytes.data(), bytes.size())) return undo();

    RecordBytes entry(kIndexEntrySize);
    entry.u32(0, end);
    entry.u32(4, umsgid);
    entry.u32(8, squish_hash(header.to.substr(0, kToSize - 1)));
    if (!index_->write_at(int64_t(count) * int64_t(kIndexEntrySize), entry.bytes().data(),
                          kIndexEntrySize) ||
        !index_->sync() || !data_->sync())
        return undo();

    linked = true;
    if (last != 0) {
        next.u32(0, end);
        if (!data_->write_at(last + sqframe::kNext, next.bytes().data(), 4)) return undo();
    }
    std::string new_base = base;
    auto put = [&new_base](size_t offset, uint32_t v) {
        for (int i = 0; i < 4; ++i) new_base[offset + size_t(i)] = char((v >> (8 * i)) & 0xFF);
    };
    put(sqbase::kNumMsgs, count + 1);
    put(sqbase::kHighMsg, count + 1);
    put(sqbase::kUid, umsgid + 1);
    if (get_u32(base, sqbase::kBeginFrame) == 0) put(sqbase::kBeginFrame, end);
    put(sqbase::kLastFrame, end);
    put(sqbase::kEndFrame, end + uint32_t(bytes.size()));
    if (!data_->write_at(0, new_base.data(), new_base.size()) || !data_->sync()) return undo();
    last_number_ = count + 1;
    return true;
}

}  // namespace dos::msgbase
