// The record layouts of the Hudson base.
#include "msgbase/hudsonlayout.h"

#include <algorithm>
#include <iterator>

#include "model/byteview.h"
#include "platform/dosfile.h"
#include "runtime/messages.h"

namespace kavrin::hudson {

void put_u8(std::string& record, size_t offset, unsigned value) {
    record.at(offset) = static_cast<char>(value & 0xFF);
}

// Stores only the low byte of `value`; `at` throws std::out_of_range for an offset past the record
// instead of growing it.
void put_u16(std::string& record, size_t offset, unsigned value) {
    put_u8(record, offset, value);
    put_u8(record, offset + 1, value >> 8);
}

// The length byte is clipped to `room`: "* Deleted *" into room 35 gives length 11 and 11
// characters from offset + 1. The record keeps its size while the field lies inside it, and bytes
// past the text keep whatever was there.
void put_pascal(std::string& record, size_t offset, size_t room, std::string_view text) {
    const size_t length = std::min(text.size(), room);
    put_u8(record, offset, unsigned(length));
    record.replace(offset + 1, length, text.substr(0, length));
}

// Board k (from 1) is read at kActive + 2 * (k - 1): board 1 at 6, board 200 at 404, so the last
// count ends at byte 406, the record size.
BaseRecord read_base_record(const std::string& bytes) {
    const ByteView view(bytes);
    BaseRecord record;
    record.lowest = view.u16(info::kLowest);
    record.highest = view.u16(info::kHighest);
    record.total = view.u16(info::kTotal);
    for (size_t board = 0; board < kHudsonBoards; ++board) {
        record.active[board] = view.u16(info::kActive + 2 * board);
    }
    return record;
}

// Starts from 406 zero bytes, so every byte that no field covers is written as zero.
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

BaseStatus file_failure(const char* format, std::string_view echo_path, HudsonFile which,
                        const dos::Status& failure) {
    return BaseStatus::of_file(format, hudson_path(echo_path, which), failure);
}

// The place of `which` in kMarked is its place in mark.sizes. msginfo.bbs is not in kMarked, so
// find gives the end and k is 4; a mark with at most four sizes then gives 0. A mark that holds
// fewer sizes also gives 0 for the files past them.
int64_t marked_size(const PostingMark& mark, HudsonFile which) {
    const auto at = std::find(std::begin(kMarked), std::end(kMarked), which);
    const size_t k = size_t(at - std::begin(kMarked));
    return k < mark.sizes.size() ? mark.sizes[k] : 0;
}

// A negative size marks a failed measure; the files are measured in enum order and the loop stops
// at the first failure.
BaseStatus measure(HudsonFiles& files, std::string_view echo_path, BaseSizes& sizes) {
    for (int i = 0; i < kHudsonFileCount; ++i) {
        const auto which = static_cast<HudsonFile>(i);
        sizes.bytes[size_t(i)] = files[which].size();
        if (sizes.bytes[size_t(i)] < 0)
            return file_failure(TXT(cant_read), echo_path, which, files[which].failure());
    }
    return {};
}

// Example: msghdr.bbs 374 bytes (2 messages), msgidx.bbs 6, msgtoidx.bbs 72, msgtxt.bbs a multiple
// of 256 and msginfo.bbs 406 fit. A msginfo.bbs of 0 bytes beside those two headers does not fit.
// The number of text blocks is not checked against the headers.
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

bool HudsonWrites::append(HudsonFile which, const std::string& bytes, BaseStatus& failure) {
    return done(TXT(cant_write), which, writes_.append(files_[which], bytes), failure);
}

bool HudsonWrites::put(HudsonFile which, int64_t offset, const std::string& bytes,
                       BaseStatus& failure) {
    return done(TXT(cant_write), which, writes_.put(files_[which], offset, bytes), failure);
}

bool HudsonWrites::cut(HudsonFile which, int64_t size, BaseStatus& failure) {
    return done(TXT(cant_write), which, writes_.cut(files_[which], size), failure);
}

bool HudsonWrites::sync(HudsonFile which, BaseStatus& failure) {
    return done(TXT(cant_write), which, files_[which].sync(), failure);
}

// `bytes` is sized before reading. A count of 0 reads nothing and succeeds, whatever the offset.
bool HudsonWrites::read(HudsonFile which, int64_t offset, size_t count, std::string& bytes,
                        BaseStatus& failure) {
    bytes.assign(count, '\0');
    if (count == 0) return true;
    return done(TXT(cant_read), which, files_[which].read_at(offset, bytes.data(), bytes.size()),
                failure);
}

// Only blocks that msgtxt.bbs holds are read: first 10, count 3, blocks 11 gives held 1, one
// block. Each block's first byte is its length, capped at 255, and that many characters follow it.
bool HudsonWrites::read_text(int64_t first, int64_t count, int64_t blocks, std::string& text,
                             BaseStatus& failure) {
    text.clear();
    const int64_t held = std::clamp<int64_t>(blocks - first, 0, count);
    std::string read;
    if (!this->read(HudsonFile::text, first * int64_t(kHudsonBlockSize),
                    size_t(held) * kHudsonBlockSize, read, failure))
        return false;
    for (size_t at = 0; at < read.size(); at += kHudsonBlockSize) {
        const size_t length = std::min<size_t>(uint8_t(read[at]), kHudsonBlockText);
        text.append(read, at + 1, length);
    }
    return true;
}

// Under put_back, a failure undoes the earlier writes recorded in writes_; under leave they stay.
// Either way the failure names the file.
bool HudsonWrites::done(const char* format, HudsonFile which, const dos::Status& status,
                        BaseStatus& failure) {
    if (status) return true;
    failure = file_failure(format, echo_path_, which, status);
    if (on_failure_ == OnFailure::put_back) writes_.undo();
    return false;
}

}  // namespace kavrin::hudson
