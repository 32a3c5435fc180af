// *.MSG files: the 190-byte header built field by field at its offsets, little-endian,
// then the text with the addressing and control lines before it.
#include "msgbase/msgdir.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "msgbase/kludges.h"
#include "platform/dirscan.h"
#include "platform/doserr.h"
#include "platform/dosfile.h"
#include "platform/dosfs.h"

namespace kavrin::msgbase {
namespace {

namespace msg {
constexpr size_t kFrom = 0, kTo = 36, kSubject = 72, kDate = 144, kTimesRead = 164, kDestNode = 166,
                 kOrigNode = 168, kCost = 170, kOrigNet = 172, kDestNet = 174, kWritten = 176,
                 kArrived = 180, kReplyTo = 184, kAttr = 186, kNextReply = 188, kSize = 190;
// Tries of the next number when another program takes a file name first.
constexpr int kNameTries = 1000;
// The bytes of a message read to find its MSGID: the header and the control lines.
constexpr size_t kTakeBackScan = 1024;
}  // namespace msg

// The *.MSG files of a directory, names matched in any case, with their numbers, read
// as the directory stands now.
using NumberedNames = std::vector<std::pair<uint32_t, std::string>>;
dos::Status numbered_names(const std::string& dir, NumberedNames& numbered) {
    std::vector<std::string> names;
    if (const dos::Status read = dos::read_directory_names(dir, names); !read) return read;
    numbered.clear();
    for (std::string& name : names) {
        uint32_t number = 0;
        if (msg_file_number(name, number)) numbered.emplace_back(number, std::move(name));
    }
    return {};
}

// The highest message number in a directory.
dos::Status highest_msg_number(const std::string& dir, uint32_t& highest) {
    NumberedNames numbered;
    if (const dos::Status read = numbered_names(dir, numbered); !read) return read;
    highest = 0;
    for (const auto& [number, name] : numbered) highest = std::max(highest, number);
    return {};
}

// A *.MSG file opened to be read, sharing as `share` says, into `file`: none, and no
// failure, for a link, a file another writer holds and one gone since, which hold no
// message to read.
dos::Status open_message(const std::string& path, dos::ShareMode share,
                         std::unique_ptr<dos::DosFile>& file) {
    dos::OpenedFile opened = dos::DosFile::open(path, "rb", share, dos::LinkRule::refuse);
    file.reset();
    if (opened) {
        file = std::move(opened).take();
        return {};
    }
    if (opened.link_refused() || opened.lock_conflict() || opened.is(dos::DosError::file_not_found))
        return {};
    return opened.status();
}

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

OpenedArea MsgDirArea::open(std::string_view path, KitError& error) {
    std::unique_ptr<MsgDirArea> area(new MsgDirArea);
    area->path_ = strip_separators(path);
    if (!dos::is_directory(area->path_)) {
        if (const dos::Status made = dos::make_directory(area->path_); !made) {
            error = KitError::cannot_create;
            return made;
        }
    }
    if (const dos::Status held = area->hold(); !held) {
        error = KitError::other;
        return held;
    }
    return std::unique_ptr<Area>(std::move(area));
}

OpenedArea MsgDirArea::open_existing(std::string_view path) {
    std::unique_ptr<MsgDirArea> area(new MsgDirArea);
    area->path_ = strip_separators(path);
    if (const dos::Status held = area->hold(); !held) return held;
    return std::unique_ptr<Area>(std::move(area));
}

dos::Status MsgDirArea::hold() {
    // The run holds its home directory the same way: a *.MSG directory that is the home
    // is held already.
    if (dos::DirectoryLock::held_here(path_)) return {};
    dos::Status failure;
    if (dos::DirectoryLock::try_take(path_, lock_, failure) == dos::DirectoryLock::Result::held)
        return failure;
    return {};
}

dos::Status MsgDirArea::mark(PostingMark& mark) {
    uint32_t highest = 0;
    if (const dos::Status read = highest_msg_number(path_, highest); !read) return read;
    mark.sizes = {int64_t(highest)};
    mark.bytes.clear();
    return {};
}

// The highest-numbered file that holds a message: a file claimed and never written
// (empty), one another writer holds, a link and one gone since are passed over.
dos::Status MsgDirArea::last_control(std::string& control) {
    control.clear();
    NumberedNames numbered;
    if (const dos::Status read = numbered_names(path_, numbered); !read) return read;
    std::sort(numbered.begin(), numbered.end(), std::greater<>());
    for (const auto& [number, name] : numbered) {
        std::unique_ptr<dos::DosFile> opened;
        if (const dos::Status open =
                open_message(path_ + "\\" + name, dos::ShareMode::deny_write, opened);
            !open)
            return open;
        if (!opened) continue;
        const int64_t size = opened->size();
        if (size < 0) return opened->failure();
        if (size <= int64_t(msg::kSize)) continue;
        std::string head(size_t(std::min<int64_t>(size, int64_t(msg::kTakeBackScan))), '\0');
        if (const dos::Status read = opened->read_at(0, head.data(), head.size()); !read)
            return read;
        dos::set_aside(opened->close(), "only read");
        control = head.substr(msg::kSize);
        return {};
    }
    return {};
}

// A message is the posting's when its number lies past the mark's highest and its
// MSGID is one of the posting's (an older message of this board that happens to carry
// the same MSGID has a lower number), with the text of the part that MSGID names; a
// file past the mark that was claimed and never written (empty) holds no message and
// goes too. A link is never the posting's (its files are created, never linked), nor
// is a file another writer holds: its own message being written. Any other file that
// cannot be read fails the take-back.
dos::Result<TakenBack> MsgDirArea::take_back(const PostingMark& mark, const PostingId& id) {
    const int64_t highest = mark.sizes.size() == 1 ? mark.sizes[0] : int64_t(0xFFFFFFFF);
    NumberedNames numbered;
    if (const dos::Status read = numbered_names(path_, numbered); !read) return read;
    std::string head(msg::kTakeBackScan, '\0'), whole;
    for (const auto& [number, name] : numbered) {
        if (int64_t(number) <= highest) continue;
        const std::string path = path_ + "\\" + name;
        std::unique_ptr<dos::DosFile> opened;
        if (const dos::Status open = open_message(path, dos::ShareMode::deny_all, opened); !open)
            return open;
        if (!opened) continue;
        const int64_t size = opened->size();
        if (size < 0) return opened->failure();
        bool own = size == 0;
        if (size > int64_t(msg::kSize)) {
            const size_t length = size_t(std::min<int64_t>(size, int64_t(head.size())));
            if (const dos::Status read = opened->read_at(0, head.data(), length); !read)
                return read;
            if (const std::optional<unsigned> part =
                    id.part_of(std::string_view(head).substr(msg::kSize, length - msg::kSize))) {
                whole.assign(size_t(size) - msg::kSize, '\0');
                if (const dos::Status read =
                        opened->read_at(int64_t(msg::kSize), whole.data(), whole.size());
                    !read)
                    return read;
                // Every message ends with a zero byte: a file without it was being
                // written when its writer ended.
                own = id.holds(*part, whole, whole.back() != '\0');
            }
        }
        dos::set_aside(opened->close(), "only read");
        if (!own) continue;
        if (const dos::Status removed = dos::remove_file(path);
            !removed && !removed.is(dos::DosError::file_not_found))
            return removed;
    }
    return TakenBack{};
}

// Each message is its own file, claimed by an exclusive create under the next number
// and written while held locked; a failed write takes the file away again.
dos::Status MsgDirArea::write_message(const MessageHeader& header, std::string_view control,
                                      std::string_view text) {
    uint32_t highest = 0;
    if (const dos::Status read = highest_msg_number(path_, highest); !read) return read;
    const std::string contents = msg_header_bytes(header) + msg_body(header, control, text);
    for (int tries = 0; tries < msg::kNameTries; ++tries) {
        const uint32_t number = highest + 1 + uint32_t(tries);
        const std::string name = path_ + "\\" + std::to_string(number) + ".msg";
        dos::OpenedFile opened =
            dos::DosFile::open(name, "wxb", dos::ShareMode::deny_all, dos::LinkRule::refuse);
        if (!opened) {
            if (opened.is(dos::DosError::file_exists)) continue;
            return opened.status();
        }
        std::unique_ptr<dos::DosFile> file = std::move(opened).take();
        // The message counts as written once it is on the disk.
        if (file->write(contents.data(), contents.size()) != contents.size() || !file->sync() ||
            !file->close()) {
            const dos::Status failed = file->failure();
            file.reset();
            // A file that cannot be removed either is left for the take-back, which
            // finds it by its MSGID or as a file claimed and never written.
            dos::set_aside(dos::remove_file(name), "the failed write is what the caller reports");
            return failed;
        }
        file->sync_directory();
        last_number_ = number;
        return {};
    }
    return dos::DosError::file_exists;
}

}  // namespace kavrin::msgbase
