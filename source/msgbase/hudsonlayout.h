// The record layouts of the Hudson base, shared by its writer and its take-back: the
// base record of msginfo.bbs, the header of msghdr.bbs, the entries of msgidx.bbs and
// msgtoidx.bbs, each field at its offset, little-endian; the sizes the five files
// must have to fit together; and the steps on the held files both take, each failure
// named by its file and each write kept with its way back.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "filebase/postingmark.h"
#include "msgbase/hudson.h"
#include "msgbase/openbase.h"
#include "msgbase/rewrites.h"
#include "platform/doserr.h"

namespace kavrin::hudson {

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
// The number of a deleted message's entry.
constexpr uint16_t kDeleted = 0xFFFF;
}  // namespace idx

namespace toidx {  // "msgtoidx.bbs"
constexpr size_t kName = 0;
constexpr size_t kNameRoom = 35;
// The addressee of a deleted message's entry.
constexpr std::string_view kDeleted = "* Deleted *";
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
// The message attribute that marks a deleted message.
constexpr unsigned kAttrDeleted = 0x01;
}  // namespace hdr

// Fields put into a zero-filled record at their offsets.
void put_u8(std::string& record, size_t offset, unsigned value);
void put_u16(std::string& record, size_t offset, unsigned value);
// A length byte and at most `room` characters; the rest of the field stays zero.
void put_pascal(std::string& record, size_t offset, size_t room, std::string_view text);

// The base record: the numbers of the lowest and highest messages, the total and the
// active messages of each board.
struct BaseRecord {
    uint16_t lowest = 1;
    uint16_t highest = 0;
    uint16_t total = 0;
    std::array<uint16_t, kHudsonBoards> active{};
};
BaseRecord read_base_record(const std::string& bytes);
std::string base_record_bytes(const BaseRecord& record);

// A step on the file `which` of the base in `echo_path` that failed, named by its file.
BaseStatus file_failure(const char* format, std::string_view echo_path, HudsonFile which,
                        const dos::Status& failure);

// The sizes of the five files, taken while msginfo.bbs is held.
struct BaseSizes {
    std::array<int64_t, kHudsonFileCount> bytes{};
    int64_t of(HudsonFile file) const { return bytes[static_cast<int>(file)]; }
    int64_t messages() const { return of(HudsonFile::header) / int64_t(kHudsonHeaderSize); }
    int64_t blocks() const { return of(HudsonFile::text) / int64_t(kHudsonBlockSize); }
};

// The sizes of the five held `files` of the base in `echo_path`, into `sizes`; the
// failure of the first that cannot be measured.
BaseStatus measure(HudsonFiles& files, std::string_view echo_path, BaseSizes& sizes);

// Whether the files fit together: whole records, one message count in the three
// message files, a base record file of a size it may have, and a base record beside
// any messages (without one, numbering would start again at 1).
bool sizes_fit(const BaseSizes& sizes);

// The appended files whose sizes a posting's mark holds, in its order; msginfo.bbs,
// which a posting rewrites, is kept whole as the mark's bytes.
constexpr HudsonFile kMarked[] = {HudsonFile::header, HudsonFile::index, HudsonFile::to_index,
                                  HudsonFile::text};
// The size of an appended file that `mark` holds; 0 for a mark without it.
int64_t marked_size(const PostingMark& mark, HudsonFile which);

// What the steps on the files do when one of them fails.
enum class OnFailure {
    // Those before it are put back, the last first, up to one that cannot be: a part
    // leaves the base as it was or as one of its own steps left it, which a take-back
    // of the posting finds.
    put_back,
    // Those before it stay: each step of a take-back leaves a base that the next
    // take-back of the posting finishes.
    leave,
};

// The reads and writes of one part or one take-back on the held files of the base in
// `echo_path`. A step that fails gives false and its failure, named by its file, after
// the steps before it were met as `on_failure` asks.
class HudsonWrites {
  public:
    HudsonWrites(HudsonFiles& files, std::string_view echo_path, OnFailure on_failure)
        : files_(files),
          echo_path_(echo_path),
          on_failure_(on_failure),
          writes_(UndoRule::stop_at_failure) {}

    // Adds `bytes` at the end of a file opened for appending; put back by a cut.
    bool append(HudsonFile which, const std::string& bytes, BaseStatus& failure);
    // Writes `bytes` at `offset` unless they are there.
    bool put(HudsonFile which, int64_t offset, const std::string& bytes, BaseStatus& failure);
    // Cuts the file to `size` bytes unless it is no longer.
    bool cut(HudsonFile which, int64_t size, BaseStatus& failure);
    // Puts the file onto the disk.
    bool sync(HudsonFile which, BaseStatus& failure);
    // Reads `count` bytes at `offset` into `bytes`.
    bool read(HudsonFile which, int64_t offset, size_t count, std::string& bytes,
              BaseStatus& failure);
    // Reads the characters of the text blocks `first` to `first` + `count` - 1 of a
    // message into `text`, as far as msgtxt.bbs holds them (`blocks` whole blocks).
    bool read_text(int64_t first, int64_t count, int64_t blocks, std::string& text,
                   BaseStatus& failure);
    // The writes stay: nothing is put back.
    void keep() { writes_.keep(); }

  private:
    bool done(const char* format, HudsonFile which, const dos::Status& status, BaseStatus& failure);

    HudsonFiles& files_;
    std::string_view echo_path_;
    OnFailure on_failure_;
    Rewrites writes_;
};

}  // namespace kavrin::hudson
