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
#include "msgbase/kludges.h"
#include "msgbase/messagebase.h"
#include "msgbase/msgtext.h"
#include "platform/clock.h"
#include "platform/doserr.h"
#include "platform/dosfile.h"
#include "platform/dosfs.h"
#include "platform/process.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/pathnote.h"
#include "runtime/runend.h"
#include "text/charconvert.h"
#include "text/dospath.h"
#include "text/textformat.h"

namespace kavrin {

namespace {

constexpr const char* kFileNames[kHudsonFileCount] = {"msghdr.bbs", "msgidx.bbs", "msgtoidx.bbs",
                                                      "msginfo.bbs", "msgtxt.bbs"};

namespace info {  // "msginfo.bbs": one record for the whole base
constexpr size_t kLowest = 0;
constexpr size_t kHighest = 2;
constexpr size_t kTotal = 4;
constexpr size_t kActive = 6;  // 200 u16 counts, board 1 first
// The sizes a base record file may have: none yet, one record, or two (the second is
// dropped when the record is written back).
constexpr int64_t kSizes[] = {0, int64_t(kHudsonInfoSize), 2 * int64_t(kHudsonInfoSize)};
}  // namespace info

namespace idx {  // "msgidx.bbs"
constexpr size_t kNumber = 0;
constexpr size_t kBoard = 2;
}  // namespace idx

namespace toidx {  // "msgtoidx.bbs"
constexpr size_t kName = 0;
constexpr size_t kNameRoom = 35;
}  // namespace toidx

namespace hdr {  // "msghdr.bbs"
constexpr size_t kNumber = 0;
// 2 previous reply, 4 next reply, 6 times read: 0
constexpr size_t kFirstBlock = 8;
constexpr size_t kBlockCount = 10;
constexpr size_t kDestNet = 12;
constexpr size_t kDestNode = 14;
constexpr size_t kOrigNet = 16;
constexpr size_t kOrigNode = 18;
constexpr size_t kDestZone = 20;
constexpr size_t kOrigZone = 21;
// 22 cost: 0
constexpr size_t kAttributes = 24;
// 25 net attributes: 0
constexpr size_t kBoard = 26;
constexpr size_t kPostTime = 27;
constexpr size_t kPostTimeRoom = 5;
constexpr size_t kPostDate = 33;
constexpr size_t kPostDateRoom = 8;
constexpr size_t kTo = 42;
constexpr size_t kToRoom = 35;
constexpr size_t kFrom = 78;
constexpr size_t kFromRoom = 35;
constexpr size_t kSubject = 114;
constexpr size_t kSubjectRoom = 72;
}  // namespace hdr

// Control lines start with this byte; in the body of a message it would turn a text
// line into a control line, so it is shown as kControlByteStandIn instead.
constexpr char kControlByte = '\x01';

// Fields put into a zero-filled record at their offsets.
void put_u8(std::string& record, size_t offset, unsigned value) {
    record.at(offset) = static_cast<char>(value & 0xFF);
}
void put_u16(std::string& record, size_t offset, unsigned value) {
    put_u8(record, offset, value);
    put_u8(record, offset + 1, value >> 8);
}
// A length byte and at most `room` characters; the rest of the field stays zero.
void put_pascal(std::string& record, size_t offset, size_t room, std::string_view text) {
    const size_t length = std::min(text.size(), room);
    put_u8(record, offset, unsigned(length));
    record.replace(offset + 1, length, text.substr(0, length));
}

// The base record: the numbers of the lowest and highest messages, the total and the
// active messages of each board.
struct BaseRecord {
    uint16_t lowest = 1;
    uint16_t highest = 0;
    uint16_t total = 0;
    std::array<uint16_t, kHudsonBoards> active{};
};

BaseRecord read_base_record(const std::string& bytes) {
    ByteView view(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    BaseRecord record;
    record.lowest = view.u16(info::kLowest);
    record.highest = view.u16(info::kHighest);
    record.total = view.u16(info::kTotal);
    for (size_t board = 0; board < kHudsonBoards; ++board) {
        record.active[board] = view.u16(info::kActive + 2 * board);
    }
    return record;
}

std::string base_record_bytes(const BaseRecord& record) {
    std::string bytes(kHudsonInfoSize, '\0');
    put_u16(bytes, info::kLowest, record.lowest);
    put_u16(bytes, info::kHighest, record.highest);
    put_u16(bytes, info::kTotal, record.total);
    for (size_t board = 0; board < kHudsonBoards; ++board) {
        put_u16(bytes, info::kActive + 2 * board, record.active[board]);
    }
    return bytes;
}

std::string local_time_text(const char* pattern) {
    const std::tm tm = dos::local_time(dos::now());
    char text[16];
    const size_t length = dos::format_time(text, sizeof text, pattern, tm);
    return std::string(text, length);
}

std::string header_bytes(const MsgCfg& msg, uint16_t number, uint32_t first_block,
                         uint32_t block_count) {
    std::string bytes(kHudsonHeaderSize, '\0');
    put_u16(bytes, hdr::kNumber, number);
    put_u16(bytes, hdr::kFirstBlock, first_block);
    put_u16(bytes, hdr::kBlockCount, block_count);
    put_u16(bytes, hdr::kDestNet, msg.dest_addr.net);
    put_u16(bytes, hdr::kDestNode, msg.dest_addr.node);
    put_u16(bytes, hdr::kOrigNet, msg.orig_addr.net);
    put_u16(bytes, hdr::kOrigNode, msg.orig_addr.node);
    put_u8(bytes, hdr::kDestZone, msg.dest_addr.zone);
    put_u8(bytes, hdr::kOrigZone, msg.orig_addr.zone);
    put_u8(bytes, hdr::kAttributes, msg.attr);
    put_u8(bytes, hdr::kBoard, msg.board);
    put_pascal(bytes, hdr::kPostTime, hdr::kPostTimeRoom, local_time_text("%H:%M"));
    put_pascal(bytes, hdr::kPostDate, hdr::kPostDateRoom, local_time_text("%m-%d-%y"));
    put_pascal(bytes, hdr::kTo, hdr::kToRoom, msg.to);
    put_pascal(bytes, hdr::kFrom, hdr::kFromRoom, msg.from);
    put_pascal(bytes, hdr::kSubject, hdr::kSubjectRoom, msg.subject);
    return bytes;
}

std::string index_bytes(uint16_t number, unsigned board) {
    std::string bytes(kHudsonIndexSize, '\0');
    put_u16(bytes, idx::kNumber, number);
    put_u8(bytes, idx::kBoard, board);
    return bytes;
}

std::string to_index_bytes(const MsgCfg& msg) {
    std::string bytes(kHudsonToIndexSize, '\0');
    put_pascal(bytes, toidx::kName, toidx::kNameRoom, msg.to);
    return bytes;
}

// The sizes of the five files, taken while msginfo.bbs is held.
struct BaseSizes {
    std::array<int64_t, kHudsonFileCount> bytes{};
    int64_t of(HudsonFile file) const { return bytes[static_cast<int>(file)]; }
    int64_t messages() const { return of(HudsonFile::header) / int64_t(kHudsonHeaderSize); }
    int64_t blocks() const { return of(HudsonFile::text) / int64_t(kHudsonBlockSize); }
};

// Whether the files fit together: whole records, one message count in the three
// message files, a base record file of a size it may have, and a base record beside
// any messages (without one, numbering would start again at 1).
bool sizes_fit(const BaseSizes& sizes) {
    const int64_t header = sizes.of(HudsonFile::header);
    const int64_t index = sizes.of(HudsonFile::index);
    const int64_t to_index = sizes.of(HudsonFile::to_index);
    const int64_t info_size = sizes.of(HudsonFile::info);
    if (header % int64_t(kHudsonHeaderSize) != 0 || index % int64_t(kHudsonIndexSize) != 0 ||
        to_index % int64_t(kHudsonToIndexSize) != 0 ||
        sizes.of(HudsonFile::text) % int64_t(kHudsonBlockSize) != 0) {
        return false;
    }
    const int64_t messages = sizes.messages();
    if (index / int64_t(kHudsonIndexSize) != messages ||
        to_index / int64_t(kHudsonToIndexSize) != messages) {
        return false;
    }
    if (std::find(std::begin(info::kSizes), std::end(info::kSizes), info_size) ==
        std::end(info::kSizes)) {
        return false;
    }
    return !(info_size == 0 && messages > 0);
}

void report_file_error(const char* format, const std::string& path, bool notify,
                       const dos::Status& failure) {
    report_posting_failure(file_error_text(format, path, failure), notify);
}

// A board number as the configuration gave it: BOARD is kept in a 16-bit field, so
// BOARD -3 is 65533 there and is shown as -3.
int board_as_given(unsigned board) {
    return board <= 0xFFFF ? int(int16_t(board)) : int(board);
}

// The base record file, opened for reading and writing with the write lock; created
// when missing (by this node or, at the same moment, by another).
dos::OpenedFile open_info_file(const std::string& path) {
    for (;;) {
        auto file =
            dos::DosFile::open(path, "r+b", dos::ShareMode::deny_write, dos::LinkRule::refuse);
        if (file || !file.is(dos::DosError::file_not_found)) return file;
        file = dos::DosFile::open(path, "wb+x", dos::ShareMode::deny_write, dos::LinkRule::refuse);
        if (file || !file.is(dos::DosError::file_exists)) return file;
    }
}

// The writes of one part, in their order, and the way back when one fails: the
// appended files are cut to the sizes they had, the base record file gets its old
// contents again.
class PartWriter {
  public:
    PartWriter(HudsonFiles& files, std::string_view echo_path, bool notify, const BaseSizes& sizes,
               std::string old_info)
        : files_(files),
          echo_path_(echo_path),
          notify_(notify),
          sizes_(sizes),
          old_info_(std::move(old_info)) {}

    // Each write goes onto the disk before the next one refers to it, and the part
    // counts as posted only once the base record that counts it is there too.
    bool append(HudsonFile which, const std::string& bytes) {
        dos::DosFile& file = files_[which];
        touched_[static_cast<int>(which)] = true;
        if (file.write(bytes.data(), bytes.size()) == bytes.size() && file.sync()) return true;
        return fail(which);
    }

    // The base record is rewritten where it is, so that a node waiting for the lock
    // reads the new record; a second record behind it is dropped.
    bool rewrite_info(const std::string& bytes) {
        dos::DosFile& file = files_[HudsonFile::info];
        touched_[static_cast<int>(HudsonFile::info)] = true;
        if (file.write_at(0, bytes.data(), bytes.size()) && file.truncate(int64_t(bytes.size())) &&
            file.sync()) {
            return true;
        }
        return fail(HudsonFile::info);
    }

  private:
    bool fail(HudsonFile which) {
        report_file_error(TXT(cant_write), hudson_path(echo_path_, which), notify_,
                          files_[which].failure());
        for (int i = 0; i < kHudsonFileCount; ++i) {
            if (!touched_[i]) continue;
            dos::DosFile& file = *files_.file[i];
            if (static_cast<HudsonFile>(i) == HudsonFile::info) {
                (void)(file.write_at(0, old_info_.data(), old_info_.size()) &&
                       file.truncate(int64_t(old_info_.size())));
            } else {
                (void)file.truncate(sizes_.bytes[i]);
            }
        }
        return false;
    }

    HudsonFiles& files_;
    std::string_view echo_path_;
    bool notify_;
    const BaseSizes& sizes_;
    std::string old_info_;
    std::array<bool, kHudsonFileCount> touched_{};
};

// The text of one part in blocks: the control lines, the part's text (converted when
// it was split) with control bytes shown as a stand-in, the lines after it.
TextBlocks part_blocks(const HudsonPart& part, int conversion) {
    TextBlocks blocks;
    put_text_blocks(blocks, part.kludges, false, conversion);
    std::string text = part.text;
    std::replace(text.begin(), text.end(), kControlByte, kControlByteStandIn);
    put_text_blocks(blocks, text, false, kConvertNone);
    put_text_blocks(blocks, part.trailer, true, conversion);
    return blocks;
}

// The sizes of the five open files; false (reported) when one cannot be taken.
bool measure(HudsonFiles& files, std::string_view echo_path, bool notify, BaseSizes& sizes) {
    for (int i = 0; i < kHudsonFileCount; ++i) {
        sizes.bytes[i] = files.file[i]->size();
        if (sizes.bytes[i] < 0) {
            report_file_error(TXT(cant_read), hudson_path(echo_path, static_cast<HudsonFile>(i)),
                              notify, files.file[i]->failure());
            return false;
        }
    }
    return true;
}

// Where the held base stands before a part: the sizes of its five files and the bytes
// of its base record file.
struct Standing {
    BaseSizes sizes;
    std::string info;
};

// Where the held base stands, into `at`; false (reported) when a file cannot be
// measured or read, when the files do not fit together, or when the text file is full.
bool read_standing(HudsonFiles& files, std::string_view echo_path, bool notify, Standing& at) {
    if (!measure(files, echo_path, notify, at.sizes)) return false;
    if (!sizes_fit(at.sizes)) {
        report_posting_failure(TXT(hudson_wrong_size), notify);
        return false;
    }
    if (at.sizes.blocks() > int64_t(kHudsonMaxBlocks)) {
        report_posting_failure(TXT(hudson_too_large), notify);
        return false;
    }
    at.info.assign(size_t(at.sizes.of(HudsonFile::info)), '\0');
    if (at.info.empty()) return true;
    const dos::Status read = files[HudsonFile::info].read_at(0, at.info.data(), at.info.size());
    if (!read)
        report_file_error(TXT(cant_read), hudson_path(echo_path, HudsonFile::info), notify, read);
    return bool(read);
}

// Writes a part into the held base that stands `at`.
PostResult write_part_locked(const MsgCfg& msg, std::string_view echo_path, const HudsonPart& part,
                             bool notify, HudsonFiles& files, Standing at) {
    const BaseSizes& sizes = at.sizes;
    const bool new_base = sizes.messages() == 0;
    BaseRecord base = new_base ? BaseRecord{} : read_base_record(at.info);
    // Message numbers are 16-bit: the next one after the highest would be 0.
    if (base.highest == kHudsonMaxNumber) {
        report_posting_failure(format_text(TXT(hudson_full), unsigned(base.highest)), notify);
        return PostResult::failed;
    }

    const TextBlocks blocks = part_blocks(part, msg.conversion);
    const uint32_t first_block = uint32_t(sizes.blocks());
    // Block numbers are 16-bit: a message that would reach past them is not posted.
    if (first_block + blocks.count > 0x10000) {
        report_posting_failure(TXT(hudson_too_large), notify);
        return PostResult::failed;
    }

    ++base.highest;
    ++base.total;
    ++base.active[msg.board - 1];
    const uint16_t number = base.highest;

    PartWriter writer(files, echo_path, notify, sizes, std::move(at.info));
    if (!writer.append(HudsonFile::text, blocks.blocks) ||
        !writer.append(HudsonFile::header, header_bytes(msg, number, first_block, blocks.count)) ||
        !writer.append(HudsonFile::to_index, to_index_bytes(msg)) ||
        !writer.append(HudsonFile::index, index_bytes(number, msg.board)) ||
        !writer.rewrite_info(base_record_bytes(base))) {
        return PostResult::failed;
    }
    if (new_base) {
        const std::string path(echo_path);
        const std::string report = path_text(TXT(hudson_created), path);
        logfprintf(LogLevel::main, "%s", report.c_str());
        notify_log("%s", report.c_str());
    }
    return PostResult::posted;
}

// The base record counts boards 1 to 200 only: a message for another board is
// refused (reported).
bool board_in_table(const MsgCfg& msg, bool notify) {
    if (msg.board >= 1 && msg.board <= kHudsonBoards) return true;
    report_posting_failure(format_text(TXT(hudson_bad_board), board_as_given(msg.board)), notify);
    return false;
}

// Closes the five files after `result`: the others before msginfo.bbs lets the next
// node in. A close that fails fails what succeeded (reported).
PostResult close_files(HudsonFiles& files, std::string_view echo_path, bool notify,
                       PostResult result) {
    bool closed = true;
    for (HudsonFile which : {HudsonFile::text, HudsonFile::header, HudsonFile::to_index,
                             HudsonFile::index, HudsonFile::info}) {
        const dos::Status file_closed = files[which].close();
        if (!file_closed && closed && result == PostResult::posted) {
            report_file_error(TXT(cant_write), hudson_path(echo_path, which), notify, file_closed);
            closed = false;
        }
    }
    return closed ? result : PostResult::failed;
}

// The appended files whose sizes a posting's mark holds, in its order; msginfo.bbs,
// which a posting rewrites, is kept whole as the mark's bytes.
constexpr HudsonFile kAppended[] = {HudsonFile::header, HudsonFile::index, HudsonFile::to_index,
                                    HudsonFile::text};

// A posting's mark: where the held base stands before its first part, the sizes of the
// appended files and the base record file's bytes.
void set_mark(const Standing& at, PostingMark& mark) {
    mark.sizes.clear();
    for (HudsonFile which : kAppended) mark.sizes.push_back(at.sizes.of(which));
    mark.bytes = at.info;
}

// Whether `mark` can be where a base of these sizes stood: a size for each appended
// file, none beyond what the file holds, and with the base record's size sizes that fit
// together as a posting finds them.
bool mark_within(const PostingMark& mark, const BaseSizes& sizes) {
    if (mark.parts == 0 || mark.sizes.size() != std::size(kAppended)) return false;
    BaseSizes before;
    before.bytes[static_cast<int>(HudsonFile::info)] = int64_t(mark.bytes.size());
    for (size_t i = 0; i < std::size(kAppended); ++i) {
        if (mark.sizes[i] < 0 || mark.sizes[i] > sizes.of(kAppended[i])) return false;
        before.bytes[static_cast<int>(kAppended[i])] = mark.sizes[i];
    }
    return sizes_fit(before);
}

// Whether what lies past the mark is the posting's own: no more records than its parts
// make, and each whole header numbered on from the mark's base record, its text blocks
// past the mark's, its text beginning with the MSGID of its part.
TakeBack only_own_past(HudsonFiles& files, std::string_view echo_path, const PostingMark& mark,
                       const BaseSizes& sizes, bool notify) {
    const int64_t sizes_of_records[] = {int64_t(kHudsonHeaderSize), int64_t(kHudsonIndexSize),
                                        int64_t(kHudsonToIndexSize)};
    for (size_t i = 0; i < std::size(sizes_of_records); ++i) {
        if (sizes.of(kAppended[i]) - mark.sizes[i] > int64_t(mark.parts) * sizes_of_records[i])
            return TakeBack::left_alone;
    }
    const int64_t header_from = mark.sizes[0];
    const BaseRecord before =
        header_from == 0 || mark.bytes.empty() ? BaseRecord{} : read_base_record(mark.bytes);
    const int64_t first_block = mark.sizes[3] / int64_t(kHudsonBlockSize);
    std::string header(kHudsonHeaderSize, '\0');
    std::string block(kHudsonBlockSize, '\0');
    uint32_t part = 0;
    for (int64_t at = header_from; at + int64_t(kHudsonHeaderSize) <= sizes.of(HudsonFile::header);
         at += int64_t(kHudsonHeaderSize), ++part) {
        dos::Status read = files[HudsonFile::header].read_at(at, header.data(), header.size());
        if (!read) {
            report_file_error(TXT(cant_read), hudson_path(echo_path, HudsonFile::header), notify,
                              read);
            return TakeBack::failed;
        }
        const ByteView view(reinterpret_cast<const uint8_t*>(header.data()), header.size());
        const int64_t first = view.u16(hdr::kFirstBlock);
        if (view.u16(hdr::kNumber) != uint16_t(before.highest + 1 + part) || first < first_block ||
            (first + 1) * int64_t(kHudsonBlockSize) > sizes.of(HudsonFile::text))
            return TakeBack::left_alone;
        read = files[HudsonFile::text].read_at(first * int64_t(kHudsonBlockSize), block.data(),
                                               block.size());
        if (!read) {
            report_file_error(TXT(cant_read), hudson_path(echo_path, HudsonFile::text), notify,
                              read);
            return TakeBack::failed;
        }
        uint32_t serial = 0;
        const size_t length = std::min<size_t>(uint8_t(block[0]), kHudsonBlockText);
        if (!find_msgid_serial(std::string_view(block).substr(1, length), serial) ||
            serial != mark.serial + part)
            return TakeBack::left_alone;
    }
    return TakeBack::done;
}

// Takes back what the posting of `mark` wrote into the held base: each appended file
// cut back to its size there, the base record file given its bytes again, all onto
// the disk. Nothing is changed unless all that lies past the mark is the posting's.
TakeBack take_back_locked(HudsonFiles& files, std::string_view echo_path, const PostingMark& mark,
                          bool notify) {
    BaseSizes sizes;
    if (!measure(files, echo_path, notify, sizes)) return TakeBack::failed;
    if (!mark_within(mark, sizes)) return TakeBack::left_alone;
    if (const TakeBack own = only_own_past(files, echo_path, mark, sizes, notify);
        own != TakeBack::done)
        return own;
    for (size_t i = 0; i < std::size(kAppended); ++i) {
        dos::DosFile& file = files[kAppended[i]];
        dos::Status cut = file.truncate(mark.sizes[i]);
        if (cut) cut = file.sync();
        if (!cut) {
            report_file_error(TXT(cant_write), hudson_path(echo_path, kAppended[i]), notify, cut);
            return TakeBack::failed;
        }
    }
    dos::DosFile& info_file = files[HudsonFile::info];
    dos::Status restored;
    if (!mark.bytes.empty()) restored = info_file.write_at(0, mark.bytes.data(), mark.bytes.size());
    if (restored) restored = info_file.truncate(int64_t(mark.bytes.size()));
    if (restored) restored = info_file.sync();
    if (!restored) {
        report_file_error(TXT(cant_write), hudson_path(echo_path, HudsonFile::info), notify,
                          restored);
        return TakeBack::failed;
    }
    return TakeBack::done;
}

}  // namespace

std::string hudson_path(std::string_view echo_path, HudsonFile file) {
    std::string path(echo_path);
    path += kFileNames[static_cast<int>(file)];
    return path;
}

HudsonFiles::HudsonFiles() = default;
HudsonFiles::~HudsonFiles() = default;

bool open_hudson_files(std::string_view echo_path, bool notify, HudsonFiles& files) {
    int counter = -1;
    for (;;) {
        HudsonFiles opened;
        std::string failed;  // the file that could not be opened
        dos::Status failure;
        for (HudsonFile which : {HudsonFile::info, HudsonFile::header, HudsonFile::index,
                                 HudsonFile::to_index, HudsonFile::text}) {
            const std::string path = hudson_path(echo_path, which);
            dos::OpenedFile file = which == HudsonFile::info
                                       ? open_info_file(path)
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
            return true;
        }
        const bool locked = failure.lock_conflict();
        // Nothing is held while waiting: a program that holds one file of the base
        // and waits for another gets it.
        for (auto& file : opened.file) file.reset();
        if (locked && wait_locked(failed, counter) == 1) continue;
        report_file_error(TXT(cant_open), failed, notify, failure);
        return false;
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
    if (!board_in_table(msg, notify)) return PostResult::failed;
    HudsonFiles files;
    if (!open_hudson_files(echo_path, notify, files)) return PostResult::failed;
    Standing at;
    const PostResult result =
        read_standing(files, echo_path, notify, at)
            ? write_part_locked(msg, echo_path, part, notify, files, std::move(at))
            : PostResult::failed;
    return close_files(files, echo_path, notify, result);
}

bool hudson_mark_fits(std::string_view echo_path, const PostingMark& mark) {
    // Only the appended files' sizes are weighed: msginfo.bbs is in the mark whole.
    BaseSizes sizes;
    for (HudsonFile which : kAppended) {
        dos::FileStatus status;
        if (dos::file_status(hudson_path(echo_path, which), status))
            sizes.bytes[static_cast<int>(which)] = int64_t(status.size);
    }
    return mark_within(mark, sizes);
}

TakeBack take_back_hudson(std::string_view echo_path, const PostingMark& mark, bool notify) {
    HudsonFiles files;
    if (!open_hudson_files(echo_path, notify, files)) return TakeBack::failed;
    const TakeBack result = take_back_locked(files, echo_path, mark, notify);
    const PostResult closed =
        close_files(files, echo_path, notify,
                    result == TakeBack::failed ? PostResult::failed : PostResult::posted);
    return closed == PostResult::posted ? result : TakeBack::failed;
}

PostResult post_hudson(const Config& cfg, RunState& run, const std::string& echo_path,
                       const MsgCfg& msg, bool notify, PostingWatch* watch) {
    const int64_t now = dos::now();
    uint32_t serial = first_message_serial(run.msgid_next, dos::now_hundredths());
    SplitRandom random;
    random.seed(serial);

    const std::string assembled =
        format_text("%smsg%05u.tmp", run.work_dir.c_str(), dos::process_number());
    auto file = assemble_message(assembled, run.msg_text_name, msg, cfg);
    if (!file) return PostResult::failed;
    // The text goes into blocks as long as the message needs: only MSGMAXLEN ends a part.
    const dos::Result<std::vector<std::string>> split =
        split_parts(*file, msg.conversion, cfg.announce_cfg.msg_max_len, SIZE_MAX);
    if (!split) {
        report_file_error(TXT(cant_read), assembled, notify, split.status());
        return PostResult::failed;
    }
    const std::vector<std::string>& parts = *split;
    const unsigned count = unsigned(parts.size());
    logprintf(LogLevel::detail, TXT(hudson_posting), board_as_given(msg.board));
    log_msg_header(msg);
    open_counter_line(TXT(hudson_writing_parts), count);

    const std::string trailer = make_trailer(msg.origin, msg.orig_addr);
    // The base is held from the first part to the last, so that no other node's
    // message comes between them; where it stood before them is the posting's mark.
    HudsonFiles files;
    PostingMark mark{count, serial, {}, {}};
    bool ok = true;
    unsigned written = 0;
    for (unsigned part = 1; part <= count && ok; ++part) {
        logprintf(LogLevel::screen, TXT(hudson_writing_part), part, count);
        if (part == 1) {
            ok = board_in_table(msg, notify) && open_hudson_files(echo_path, notify, files);
            if (!ok) break;
        }
        Standing at;
        ok = read_standing(files, echo_path, notify, at);
        if (!ok) break;
        if (part == 1) {
            set_mark(at, mark);
            if (watch) watch->posting_starts(mark);
        }
        // No FLAGS line: the extra flags are netmail's.
        HudsonPart text{make_kludges(part, count, 0, msg.orig_addr, serial, random, now),
                        parts[part - 1], trailer};
        ok = write_part_locked(msg, echo_path, text, notify, files, std::move(at)) ==
             PostResult::posted;
        if (ok) ++written;
    }
    run.msgid_next = serial;
    // A message given up after some of its parts leaves none of them: it goes out whole
    // when it is posted again.
    if (!ok && written > 0)
        report_take_back(take_back_locked(files, echo_path, mark, notify), echo_path, notify);
    PostResult result = ok ? PostResult::posted : PostResult::failed;
    if (files.file[0]) result = close_files(files, echo_path, notify, result);

    // The assembled text was only read.
    static_cast<void>(file->close());
    file.reset();
    close_counter_line();
    if (const dos::Status removed = dos::remove_file(assembled); !removed)
        logtext(LogLevel::main, file_error_text(TXT(unable_remove), assembled, removed));
    return result;
}

}  // namespace kavrin
