// Squish areas: the base header, frames, XMSG headers and index entries built field
// by field at their offsets, little-endian.
#include "msgbase/squish.h"

#include <algorithm>

#include "msgbase/kludges.h"
#include "msgbase/squishlayout.h"
#include "msgbase/squishtakeback.h"
#include "platform/doserr.h"
#include "platform/dosfile.h"
#include "platform/dosfs.h"

namespace kavrin::msgbase {
namespace {

using dos::DosError;
using dos::DosFile;
using dos::LinkRule;
using dos::ShareMode;

constexpr size_t kIndexEntrySize = sqindex::kSize;
// The bytes of a message's control information read for its MSGID and SPLIT lines.
constexpr uint32_t kControlRead = 1024;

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

// Whether the base header `base` fits an area whose files hold `size` and `index_size`
// bytes: the header says what it is, its end and frames lie inside the data, and the
// index has an entry for every message.
bool header_fits(const std::string& base, int64_t size, int64_t index_size) {
    if (size < int64_t(sqbase::kSize) || index_size < 0) return false;
    if (!base_header_known(base)) return false;
    const uint32_t count = get_u32(base, sqbase::kNumMsgs);
    const uint32_t first = get_u32(base, sqbase::kBeginFrame);
    const uint32_t last = get_u32(base, sqbase::kLastFrame);
    const uint32_t end = get_u32(base, sqbase::kEndFrame);
    if (end < sqbase::kSize || end > size) return false;
    if (index_size < int64_t(count) * int64_t(kIndexEntrySize)) return false;
    if (count == 0) return first == 0 && last == 0;
    return first >= sqbase::kSize && last >= sqbase::kSize && last + sqframe::kSize <= end;
}

// Whether an existing area holds together well enough to add to it: its base header
// fits its files, and its last frame is one that ends the chain inside the data.
// Anything else is left for the sysop's tools.
bool squish_area_whole(DosFile& data, DosFile& index, const std::string& base) {
    if (!header_fits(base, data.size(), index.size())) return false;
    if (get_u32(base, sqbase::kNumMsgs) == 0) return true;
    const uint32_t last = get_u32(base, sqbase::kLastFrame);
    const uint32_t end = get_u32(base, sqbase::kEndFrame);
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

KitError error_of_open(const dos::Status& failure) {
    if (failure.is(DosError::not_enough_memory)) return KitError::no_memory;
    return KitError::other;
}

}  // namespace

bool base_header_known(const std::string& base) {
    return get_u16(base, sqbase::kLength) == sqbase::kSize &&
           get_u16(base, sqbase::kFrameHeaderSize) == sqframe::kSize;
}

std::string index_entry(uint32_t frame, uint32_t umsgid, std::string_view to) {
    RecordBytes entry(sqindex::kSize);
    entry.u32(sqindex::kOffset, frame);
    entry.u32(sqindex::kUmsgid, umsgid);
    entry.u32(sqindex::kHash, squish_hash(to.substr(0, kToSize - 1)));
    return entry.bytes();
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

OpenedArea SquishArea::open(std::string_view path, KitError& error, std::string* refused_link) {
    std::unique_ptr<SquishArea> area(new SquishArea);
    area->path_ = strip_separators(path);
    const std::string sqd = area->path_ + ".sqd";
    const std::string sqi = area->path_ + ".sqi";
    auto fail = [&](KitError kind, const dos::Status& failure) -> OpenedArea {
        error = kind;
        return failure;
    };
    // A file of the area that is a link would have the message written wherever the
    // link points: it is named and left alone.
    auto refused = [&](const std::string& file, const dos::Status& failure) -> OpenedArea {
        if (refused_link) *refused_link = file;
        return fail(KitError::link, failure);
    };
    for (;;) {
        dos::OpenedFile data = DosFile::open(sqd, "r+b", ShareMode::deny_all, LinkRule::refuse);
        if (data) {
            area->data_ = std::move(data).take();
            break;
        }
        if (data.link_refused()) return refused(sqd, data.status());
        if (data.lock_conflict()) return fail(KitError::other, data.status());
        if (!data.is(DosError::file_not_found)) {
            return fail(data.is(DosError::path_not_found) ? KitError::cannot_create
                                                          : error_of_open(data.status()),
                        data.status());
        }
        // A new area. Another writer may create it at the same moment: the one whose
        // exclusive create fails opens what the other made.
        data = DosFile::open(sqd, "w+xb", ShareMode::deny_all, LinkRule::refuse);
        if (data) {
            area->data_ = std::move(data).take();
            break;
        }
        if (!data.is(DosError::file_exists)) return fail(KitError::cannot_create, data.status());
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
        dos::OpenedFile index = DosFile::open(sqi, "wb+", ShareMode::deny_none, LinkRule::refuse);
        if (!index) {
            if (index.link_refused()) return refused(sqi, index.status());
            return fail(KitError::cannot_create, index.status());
        }
        area->index_ = std::move(index).take();
        dos::Status made = area->data_->write_at(0, base.data(), base.size());
        if (made) made = area->index_->sync();
        if (made) made = area->data_->sync();
        if (!made) return fail(KitError::cannot_create, made);
        area->data_->sync_directory();
        return std::unique_ptr<Area>(std::move(area));
    }
    dos::OpenedFile index = DosFile::open(sqi, "r+b", ShareMode::deny_none, LinkRule::refuse);
    if (!index) {
        if (index.link_refused()) return refused(sqi, index.status());
        return fail(
            index.is(DosError::file_not_found) ? KitError::damaged : error_of_open(index.status()),
            index.status());
    }
    area->index_ = std::move(index).take();
    // A data file that could not be read is no damaged one: its read's error tells.
    auto damaged_or_unread = [&] {
        if (area->data_->error()) return fail(KitError::unreadable, area->data_->failure());
        return fail(KitError::damaged, dos::error_of(dos::kUnknownError));
    };
    if (!area->data_->read_at(0, base.data(), base.size())) return damaged_or_unread();
    if (!take_back_cut_off_link(*area->data_, base)) {
        return fail(KitError::damaged, dos::error_of(dos::kUnknownError));
    }
    if (!squish_area_whole(*area->data_, *area->index_, base)) return damaged_or_unread();
    return std::unique_ptr<Area>(std::move(area));
}

OpenedArea SquishArea::open_existing(std::string_view path) {
    std::unique_ptr<SquishArea> area(new SquishArea);
    area->path_ = strip_separators(path);
    dos::OpenedFile data =
        DosFile::open(area->path_ + ".sqd", "r+b", ShareMode::deny_all, LinkRule::refuse);
    if (!data) return data.status();
    area->data_ = std::move(data).take();
    dos::OpenedFile index =
        DosFile::open(area->path_ + ".sqi", "r+b", ShareMode::deny_none, LinkRule::refuse);
    if (!index) return index.status();
    area->index_ = std::move(index).take();
    return std::unique_ptr<Area>(std::move(area));
}

dos::Status SquishArea::mark(PostingMark& mark) {
    mark.bytes.assign(sqbase::kSize, '\0');
    if (const dos::Status read = data_->read_at(0, mark.bytes.data(), mark.bytes.size()); !read)
        return read;
    const int64_t data_size = data_->size();
    const int64_t index_size = index_->size();
    if (data_size < 0) return data_->failure();
    if (index_size < 0) return index_->failure();
    mark.sizes = {data_size, index_size};
    return {};
}

dos::Status SquishArea::last_control(std::string& control) {
    control.clear();
    std::string base(sqbase::kSize, '\0');
    if (const dos::Status read = data_->read_at(0, base.data(), base.size()); !read) return read;
    const uint32_t last = get_u32(base, sqbase::kLastFrame);
    if (get_u32(base, sqbase::kNumMsgs) == 0 || last == 0) return {};
    std::string frame(sqframe::kSize, '\0');
    if (const dos::Status read = data_->read_at(last, frame.data(), frame.size()); !read)
        return read;
    // The area was found whole when it was opened: the last frame lies inside the data.
    const uint32_t length = get_u32(frame, sqframe::kFrameLength);
    const int64_t control_at = int64_t(last) + int64_t(sqframe::kSize) + int64_t(xmsg::kSize);
    const uint32_t room = length > xmsg::kSize ? length - uint32_t(xmsg::kSize) : 0;
    control.assign(std::min({get_u32(frame, sqframe::kControlLength), room, kControlRead}), '\0');
    if (control.empty()) return {};
    return data_->read_at(control_at, control.data(), control.size());
}

dos::Result<TakenBack> SquishArea::take_back(const PostingMark& mark, const PostingId& id) {
    return take_back_squish(*data_, *index_, mark, id);
}

SquishArea::~SquishArea() {
    // A posting closes its area itself to learn the outcome; here nobody is left to tell.
    dos::set_aside(
        close(),
        "a posting closes its area itself to learn the outcome; here nobody is left to tell");
}

dos::Status SquishArea::close() {
    // Both files are closed; the later failure is the one reported.
    dos::Status closed;
    if (index_) {
        if (const dos::Status done = index_->close(); !done) closed = done;
    }
    if (data_) {
        if (const dos::Status done = data_->close(); !done) closed = done;
    }
    index_.reset();
    data_.reset();
    return closed;
}

// The frame goes at the end of the data, then its index entry, both onto the disk;
// then the link from the old last frame and the base header, onto the disk as well.
// Until the link is written nothing refers to the new frame. When a step fails, the
// link and the header are taken back (an area whose last frame points on is refused
// as damaged) and the files cut to the sizes they had.
dos::Status SquishArea::write_message(const MessageHeader& header, std::string_view control,
                                      std::string_view text) {
    std::string base(sqbase::kSize, '\0');
    if (const dos::Status read = data_->read_at(0, base.data(), base.size()); !read) return read;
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
    if (data_size < 0) return data_->failure();
    if (index_size < 0) return index_->failure();
    RecordBytes next(4);
    bool linked = false;
    // The way back when a step fails: the link and the base header as they were, both
    // files cut to their old sizes, so that the area keeps every byte it had.
    auto undo = [&](const dos::Status& failed) {
        bool unlinked = true;
        if (linked) {
            unlinked = bool(data_->write_at(0, base.data(), base.size()));
            if (last != 0) {
                next.u32(0, 0);
                unlinked = bool(data_->write_at(last + sqframe::kNext, next.bytes().data(), 4)) &&
                           unlinked;
            }
        }
        // A link that could not be taken back still points at the new frame: the frame
        // stays whole behind the end, where a take-back of the posting finds it, and
        // never a link into nothing.
        if (unlinked)
            dos::set_aside(data_->truncate(data_size), "the failed write is what is reported");
        dos::set_aside(index_->truncate(index_size), "the failed write is what is reported");
        return failed;
    };
    if (const dos::Status written = data_->write_at(end, bytes.data(), bytes.size()); !written)
        return undo(written);

    const std::string entry = index_entry(end, umsgid, header.to);
    dos::Status entered =
        index_->write_at(int64_t(count) * int64_t(kIndexEntrySize), entry.data(), entry.size());
    if (entered) entered = index_->sync();
    if (entered) entered = data_->sync();
    if (!entered) return undo(entered);

    linked = true;
    if (last != 0) {
        next.u32(0, end);
        if (const dos::Status linked_on =
                data_->write_at(last + sqframe::kNext, next.bytes().data(), 4);
            !linked_on)
            return undo(linked_on);
    }
    RecordBytes new_base(base);
    new_base.u32(sqbase::kNumMsgs, count + 1);
    new_base.u32(sqbase::kHighMsg, count + 1);
    new_base.u32(sqbase::kUid, umsgid + 1);
    if (get_u32(base, sqbase::kBeginFrame) == 0) new_base.u32(sqbase::kBeginFrame, end);
    new_base.u32(sqbase::kLastFrame, end);
    new_base.u32(sqbase::kEndFrame, end + uint32_t(bytes.size()));
    dos::Status headed = data_->write_at(0, new_base.bytes().data(), new_base.bytes().size());
    if (headed) headed = data_->sync();
    if (!headed) return undo(headed);
    last_number_ = count + 1;
    return {};
}

}  // namespace kavrin::msgbase
