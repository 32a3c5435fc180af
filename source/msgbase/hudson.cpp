// The Hudson message base in the echomail path: five files appended and updated in
// place, one message per part, while other nodes may write to the same base.
#include "msgbase/hudson.h"

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <iterator>
#include <vector>

#include "files/lockwait.h"
#include "model/byteview.h"
#include "msgbase/hudsonlayout.h"
#include "msgbase/hudsontakeback.h"
#include "msgbase/kludges.h"
#include "msgbase/msgtext.h"
#include "platform/clock.h"
#include "platform/doserr.h"
#include "platform/dosfile.h"
#include "platform/dosfs.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/pathnote.h"
#include "text/charconvert.h"
#include "text/dospath.h"
#include "text/textformat.h"

namespace kavrin {

namespace {

using namespace hudson;

constexpr const char* kFileNames[kHudsonFileCount] = {"msghdr.bbs", "msgidx.bbs", "msgtoidx.bbs",
                                                      "msginfo.bbs", "msgtxt.bbs"};

// Control lines start with this byte; in the body of a message it would turn a text
// line into a control line, so it is shown as kControlByteStandIn instead.
constexpr char kControlByte = '\x01';

std::string time_text(const char* pattern, const std::tm& tm) {
    char text[16];
    const size_t length = dos::format_time(text, sizeof text, pattern, tm);
    return std::string(text, length);
}

std::string header_bytes(const msgbase::MessageHeader& h, unsigned board, uint16_t number,
                         uint32_t first_block, uint32_t block_count) {
    std::string bytes(kHudsonHeaderSize, '\0');
    put_u16(bytes, hdr::kNumber, number);
    put_u16(bytes, hdr::kFirstBlock, first_block);
    put_u16(bytes, hdr::kBlockCount, block_count);
    put_u16(bytes, hdr::kDestNet, h.dest.net);
    put_u16(bytes, hdr::kDestNode, h.dest.node);
    put_u16(bytes, hdr::kOrigNet, h.orig.net);
    put_u16(bytes, hdr::kOrigNode, h.orig.node);
    put_u8(bytes, hdr::kDestZone, h.dest.zone);
    put_u8(bytes, hdr::kOrigZone, h.orig.zone);
    put_u8(bytes, hdr::kAttributes, h.attr);
    put_u8(bytes, hdr::kBoard, board);
    put_pascal(bytes, hdr::kPostTime, hdr::kPostTimeRoom, time_text("%H:%M", h.written));
    put_pascal(bytes, hdr::kPostDate, hdr::kPostDateRoom, time_text("%m-%d-%y", h.written));
    put_pascal(bytes, hdr::kTo, hdr::kToRoom, h.to);
    put_pascal(bytes, hdr::kFrom, hdr::kFromRoom, h.from);
    put_pascal(bytes, hdr::kSubject, hdr::kSubjectRoom, h.subject);
    return bytes;
}

std::string index_bytes(uint16_t number, unsigned board) {
    std::string bytes(kHudsonIndexSize, '\0');
    put_u16(bytes, idx::kNumber, number);
    put_u8(bytes, idx::kBoard, board);
    return bytes;
}

std::string to_index_bytes(const std::string& to) {
    std::string bytes(kHudsonToIndexSize, '\0');
    put_pascal(bytes, toidx::kName, toidx::kNameRoom, to);
    return bytes;
}

// A board number as the configuration gave it: BOARD is kept in a 16-bit field, so
// BOARD -3 is 65533 there and is shown as -3.
int board_as_given(unsigned board) {
    return board <= 0xFFFF ? int(int16_t(board)) : int(board);
}

// The base record counts boards 1 to 200 only: a message for another board is refused.
BaseStatus board_in_table(unsigned board) {
    if (board >= 1 && board <= kHudsonBoards) return {};
    return BaseStatus::failed(format_text(TXT(hudson_bad_board), board_as_given(board)));
}

// A file of the base, opened for reading and writing with the write lock; made when it
// is missing (by this node or, at the same moment, by another).
dos::OpenedFile open_in_place(const std::string& path) {
    for (;;) {
        auto file =
            dos::DosFile::open(path, "r+b", dos::ShareMode::deny_write, dos::LinkRule::refuse);
        if (file || !file.is(dos::DosError::file_not_found)) return file;
        file = dos::DosFile::open(path, "wb+x", dos::ShareMode::deny_write, dos::LinkRule::refuse);
        if (file || !file.is(dos::DosError::file_exists)) return file;
    }
}

// The text of one part in blocks: the control lines, the part's text (converted when
// it was split) with control bytes shown as a stand-in, the lines after it.
TextBlocks part_blocks(std::string_view kludges, std::string_view part_text,
                       std::string_view trailer, int conversion) {
    TextBlocks blocks;
    put_text_blocks(blocks, kludges, false, conversion);
    std::string text(part_text);
    std::replace(text.begin(), text.end(), kControlByte, kControlByteStandIn);
    put_text_blocks(blocks, text, false, kConvertNone);
    put_text_blocks(blocks, trailer, true, conversion);
    return blocks;
}

// Where the held base stands before a part: the sizes of its five files, the bytes of
// its base record file and the number of its last message.
struct Standing {
    BaseSizes sizes;
    std::string info;
    uint16_t last_number = 0;
};

// Where the held base stands, into `at`; the failure when a file cannot be measured or
// read, when the files do not fit together, or when the text file is full.
BaseStatus read_standing(HudsonFiles& files, std::string_view echo_path, Standing& at) {
    if (BaseStatus measured = measure(files, echo_path, at.sizes); !measured) return measured;
    if (!sizes_fit(at.sizes)) return BaseStatus::failed(TXT(hudson_wrong_size));
    if (at.sizes.blocks() > int64_t(kHudsonMaxBlocks))
        return BaseStatus::failed(TXT(hudson_too_large));
    at.info.assign(size_t(at.sizes.of(HudsonFile::info)), '\0');
    if (!at.info.empty()) {
        if (const dos::Status read =
                files[HudsonFile::info].read_at(0, at.info.data(), at.info.size());
            !read)
            return file_failure(TXT(cant_read), echo_path, HudsonFile::info, read);
    }
    if (at.sizes.messages() == 0) return {};
    std::string number(2, '\0');
    if (const dos::Status read = files[HudsonFile::header].read_at(
            (at.sizes.messages() - 1) * int64_t(kHudsonHeaderSize) + int64_t(hdr::kNumber),
            number.data(), number.size());
        !read)
        return file_failure(TXT(cant_read), echo_path, HudsonFile::header, read);
    at.last_number = ByteView(number).u16(0);
    return {};
}

// Writes a part of `board`, `conversion` its definition's CONVERSION, into the held
// base that stands `at`.
BaseStatus write_part_locked(const MessagePart& part, unsigned board, int conversion,
                             std::string_view echo_path, HudsonFiles& files, const Standing& at) {
    const BaseSizes& sizes = at.sizes;
    const bool new_base = sizes.messages() == 0;
    BaseRecord base = new_base ? BaseRecord{} : read_base_record(at.info);
    // The new message's number is above every message the base holds: a run killed
    // between a header and the base record leaves the record one message behind.
    base.highest = std::max(base.highest, at.last_number);
    // Message numbers are 16-bit: the next one after the highest would be 0.
    if (base.highest == kHudsonMaxNumber)
        return BaseStatus::failed(format_text(TXT(hudson_full), unsigned(base.highest)));

    const TextBlocks blocks = part_blocks(part.control, part.text, part.trailer, conversion);
    const uint32_t first_block = uint32_t(sizes.blocks());
    // Block numbers are 16-bit: a message that would reach past them is not posted.
    if (first_block + blocks.count > 0x10000) return BaseStatus::failed(TXT(hudson_too_large));

    ++base.highest;
    ++base.total;
    ++base.active[board - 1];
    const uint16_t number = base.highest;

    // Each write goes onto the disk before the next one refers to it, and the part counts
    // as posted only once the base record that counts it is there too. When one fails,
    // the base record file gets its old contents again and the appended files are cut
    // to the sizes they had, the last first: a header is never left without its text.
    HudsonWrites writes(files, echo_path, OnFailure::put_back);
    BaseStatus failure;
    auto appended = [&](HudsonFile which, const std::string& bytes) {
        return writes.append(which, bytes, failure) && writes.sync(which, failure);
    };
    // The base record is rewritten where it is, so that a node waiting for the lock reads
    // the new record; a second record behind it is dropped.
    if (!appended(HudsonFile::text, blocks.blocks) ||
        !appended(HudsonFile::header,
                  header_bytes(part.header, board, number, first_block, blocks.count)) ||
        !appended(HudsonFile::to_index, to_index_bytes(part.header.to)) ||
        !appended(HudsonFile::index, index_bytes(number, board)) ||
        !writes.put(HudsonFile::info, 0, base_record_bytes(base), failure) ||
        !writes.cut(HudsonFile::info, int64_t(kHudsonInfoSize), failure) ||
        !writes.sync(HudsonFile::info, failure))
        return failure;
    writes.keep();
    if (new_base) {
        const std::string path(echo_path);
        const std::string report = path_text(TXT(hudson_created), path);
        logfprintf(LogLevel::main, "%s", report.c_str());
        notify_log("%s", report.c_str());
    }
    return {};
}

// Closes the five files: the others before msginfo.bbs lets the next node in. The
// failure of the first that fails.
BaseStatus close_files(HudsonFiles& files, std::string_view echo_path) {
    BaseStatus closed;
    for (HudsonFile which : {HudsonFile::text, HudsonFile::header, HudsonFile::to_index,
                             HudsonFile::index, HudsonFile::info}) {
        if (!files.file[static_cast<int>(which)]) continue;
        const dos::Status file_closed = files[which].close();
        if (!file_closed && closed)
            closed = file_failure(TXT(cant_write), echo_path, which, file_closed);
    }
    return closed;
}

// The text blocks of a message that hold its control lines.
constexpr int64_t kControlBlocks = 2;

// The base held for one posting or one take-back.
class HudsonOpenBase final : public OpenBase {
  public:
    HudsonOpenBase(std::string echo_path, unsigned board, int conversion)
        : echo_path_(std::move(echo_path)), board_(board), conversion_(conversion) {}

    // The base in `echo_path` opened for parts of `board`, or for a take-back
    // (`in_place`): see open_hudson_files.
    static OpenedBase open(std::string echo_path, unsigned board, int conversion, bool in_place) {
        auto base = std::make_unique<HudsonOpenBase>(std::move(echo_path), board, conversion);
        if (BaseStatus opened = open_hudson_files(base->echo_path_, base->files_, in_place);
            !opened)
            return {nullptr, opened};
        return {std::move(base), {}};
    }

    // Where the held base stands before the first part: the sizes of the appended files
    // and the base record file's bytes.
    BaseStatus mark(PostingMark& mark) override {
        Standing at;
        if (BaseStatus read = read_standing(files_, echo_path_, at); !read) return read;
        mark.sizes.clear();
        for (HudsonFile which : kMarked) mark.sizes.push_back(at.sizes.of(which));
        mark.bytes = at.info;
        return {};
    }
    // The start of the last header's text, where its control lines stand.
    BaseStatus last_control(std::string& control) override {
        control.clear();
        BaseSizes sizes;
        if (BaseStatus measured = measure(files_, echo_path_, sizes); !measured) return measured;
        if (sizes.messages() == 0) return {};
        HudsonWrites read(files_, echo_path_, OnFailure::leave);
        BaseStatus failure;
        std::string header;
        if (!read.read(HudsonFile::header, (sizes.messages() - 1) * int64_t(kHudsonHeaderSize),
                       kHudsonHeaderSize, header, failure) ||
            !read.read_text(
                ByteView(header).u16(hdr::kFirstBlock),
                std::min<int64_t>(ByteView(header).u16(hdr::kBlockCount), kControlBlocks),
                sizes.blocks(), control, failure))
            return failure;
        return {};
    }
    BaseStatus write_part(const MessagePart& part) override {
        Standing at;
        if (BaseStatus read = read_standing(files_, echo_path_, at); !read) return read;
        return write_part_locked(part, board_, conversion_, echo_path_, files_, at);
    }
    BaseStatus take_back(const PostingMark& mark, const PostingId& id) override {
        return take_back_hudson(files_, echo_path_, mark, id);
    }
    BaseStatus close() override { return close_files(files_, echo_path_); }

  private:
    std::string echo_path_;
    unsigned board_;
    int conversion_;
    HudsonFiles files_;
};

class HudsonBase final : public MessageBase {
  public:
    explicit HudsonBase(std::string_view echo_path)
        : MessageBase(Section::echomail, std::string(echo_path)) {}

  protected:
    // The sizes of the four appended files.
    size_t mark_sizes() const override { return std::size(kMarked); }
    PartStyle style() const override {
        PartStyle how;
        how.numbered_subjects = false;
        how.extra_flags = false;  // FLAGS are netmail's
        how.attach_first_only = false;
        // The text goes into blocks as long as the message needs: only MSGMAXLEN ends a
        // part.
        how.room = SIZE_MAX;
        // MSGMAXLEN weighs the lines as read, whatever CONVERSION makes of them.
        how.measure = PartMeasure::as_read;
        return how;
    }
    BaseStatus prepare(MsgCfg& msg) const override { return board_in_table(msg.board); }
    OpenedBase open(const MsgCfg* msg) const override {
        return HudsonOpenBase::open(where(), msg ? msg->board : 0,
                                    msg ? msg->conversion : kConvertNone, msg == nullptr);
    }
    void show_posting(const MsgCfg& msg) const override {
        logprintf(LogLevel::detail, TXT(hudson_posting), board_as_given(msg.board));
    }
    void show_start(const MsgCfg& msg, unsigned parts) const override {
        log_msg_header(msg);
        open_counter_line(TXT(hudson_writing_parts), parts);
    }
    void show_part(unsigned part, unsigned parts) const override {
        logprintf(LogLevel::screen, TXT(hudson_writing_part), part, parts);
    }
};

}  // namespace

std::string hudson_path(std::string_view echo_path, HudsonFile file) {
    std::string path(echo_path);
    path += kFileNames[static_cast<int>(file)];
    return path;
}

HudsonFiles::HudsonFiles() = default;
HudsonFiles::~HudsonFiles() = default;

BaseStatus open_hudson_files(std::string_view echo_path, HudsonFiles& files, bool in_place) {
    int counter = -1;
    for (;;) {
        HudsonFiles opened;
        std::string failed;  // the file that could not be opened
        dos::Status failure;
        for (HudsonFile which : {HudsonFile::info, HudsonFile::header, HudsonFile::index,
                                 HudsonFile::to_index, HudsonFile::text}) {
            const std::string path = hudson_path(echo_path, which);
            dos::OpenedFile file = which == HudsonFile::info || in_place
                                       ? open_in_place(path)
                                       : dos::DosFile::open(path, "ab+", dos::ShareMode::deny_write,
                                                            dos::LinkRule::refuse);
            if (!file) {
                failed = path;
                failure = file.status();
                break;
            }
            opened.file[static_cast<int>(which)] = std::move(file).take();
        }
        if (failed.empty()) {
            files.file.swap(opened.file);
            return {};
        }
        const bool locked = failure.lock_conflict();
        // Nothing is held while waiting: a program that holds one file of the base
        // and waits for another gets it.
        for (auto& file : opened.file) file.reset();
        if (locked && wait_locked(failed, counter) == 1) continue;
        return BaseStatus::of_file(TXT(cant_open), failed, failure);
    }
}

void put_text_blocks(TextBlocks& out, std::string_view text, bool flush, int conversion) {
    auto complete_block = [&out]() {
        out.blocks += static_cast<char>(out.current.size());
        out.blocks += out.current;
        out.blocks.append(kHudsonBlockText - out.current.size(), '\0');
        out.current.clear();
        ++out.count;
    };
    // One character at a time, so that a replacement of several characters is split
    // between two blocks rather than overrunning the first.
    auto store = [&](char ch) {
        out.current += ch;
        if (out.current.size() == kHudsonBlockText) complete_block();
    };
    for (char ch : text) {
        if (ch == '\n') {
            store('\r');
            continue;
        }
        if (conversion == kConvertNone) {
            store(ch);
            continue;
        }
        char converted[4];
        const int length = convert_char(converted, static_cast<uint8_t>(ch), conversion);
        for (int i = 0; i < length; ++i) store(converted[i]);
    }
    if (flush && !out.current.empty()) complete_block();
}

PostResult write_hudson_part(const MsgCfg& msg, std::string_view echo_path, const HudsonPart& part,
                             bool notify) {
    msgbase::MessageHeader header;
    header.attr = msg.attr;
    header.from = msg.from;
    header.to = msg.to;
    header.subject = msg.subject;
    header.orig = {msg.orig_addr.zone, msg.orig_addr.net, msg.orig_addr.node, msg.orig_addr.point};
    header.dest = {msg.dest_addr.zone, msg.dest_addr.net, msg.dest_addr.node, msg.dest_addr.point};
    header.written = dos::local_time(dos::now());
    BaseStatus done = board_in_table(msg.board);
    if (done) {
        OpenedBase opened =
            HudsonOpenBase::open(std::string(echo_path), msg.board, msg.conversion, false);
        done = opened.status;
        if (opened.base) {
            done = opened.base->write_part({header, part.kludges, part.text, part.trailer});
            const BaseStatus closed = opened.base->close();
            if (done) done = closed;
        }
    }
    if (done) return PostResult::posted;
    report_posting_failure(done.report(), notify);
    return PostResult::failed;
}

std::unique_ptr<MessageBase> hudson_base(std::string_view echo_path) {
    return std::make_unique<HudsonBase>(echo_path);
}

}  // namespace kavrin
