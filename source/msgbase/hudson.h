// The Hudson message base in the echomail path: five files appended and updated in
// place, one message per part, while other nodes may write to the same base.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "config/config.h"
#include "filebase/postingmark.h"
#include "filebase/runstate.h"
#include "msgbase/msgtext.h"

namespace dos {
class DosFile;
}

namespace kavrin {

// The files of the base, by their number in hudson_path.
enum class HudsonFile : int { header = 0, index = 1, to_index = 2, info = 3, text = 4 };
constexpr int kHudsonFileCount = 5;

// Record sizes and limits of the base.
constexpr size_t kHudsonHeaderSize = 187;
constexpr size_t kHudsonIndexSize = 3;
constexpr size_t kHudsonToIndexSize = 36;
constexpr size_t kHudsonInfoSize = 406;
constexpr size_t kHudsonBlockSize = 256;
constexpr size_t kHudsonBlockText = 255;  // characters a text block holds
constexpr unsigned kHudsonBoards = 200;
constexpr uint32_t kHudsonMaxBlocks = 65400;  // no message is posted into a larger msgtxt.bbs
constexpr uint16_t kHudsonMaxNumber = 65535;  // the highest message number there is

// The path of one file of the base: the echomail path (with its trailing backslash)
// and the file's name.
std::string hudson_path(std::string_view echo_path, HudsonFile file);

// The five files of a base, open for one part, each held with the write lock.
// msginfo.bbs is taken first and given up last.
struct HudsonFiles {
    std::array<std::unique_ptr<dos::DosFile>, kHudsonFileCount> file;
    dos::DosFile& operator[](HudsonFile which) { return *file[static_cast<int>(which)]; }
    HudsonFiles();
    ~HudsonFiles();
};

// Opens the five files, each with the write lock: msginfo.bbs first, then the others
// for appending. While another program holds any of them, none is held and the lock
// prompt waits for that file. False with none open, after the report of the file that
// could not be opened (a link among them is left alone). Reports go to the screen and
// the log, and to the notify log unless `notify` says the notify message is being
// posted.
[[nodiscard]] bool open_hudson_files(std::string_view echo_path, bool notify, HudsonFiles& files);

// The text blocks of one message as they are filled: the whole blocks to be written
// to msgtxt.bbs and the characters of the block being filled.
struct TextBlocks {
    std::string blocks;   // whole 256-byte blocks, in order
    std::string current;  // the next block's characters, fewer than 255
    uint32_t count = 0;   // blocks in `blocks`
};

// Adds a text to the blocks: a line feed becomes a carriage return, every other
// character passes through the conversion (0 to 3 characters); a block is complete
// the moment it holds 255 characters. With `flush` a last, partly filled block is
// completed, zero-filled behind its characters.
void put_text_blocks(TextBlocks& out, std::string_view text, bool flush, int conversion);

// One part of a message as it becomes one message of the base: the control lines
// before the text, the part's text as it was split (already converted) and the lines
// after it. Line feeds in any of them become carriage returns; the control lines and
// the lines after the text are converted as they are written.
struct HudsonPart {
    std::string kludges;
    std::string text;
    std::string trailer;
};

// Writes one part as the next message of the base in `echo_path`: text blocks,
// header, addressee entry, index entry, then the base record, each onto the disk, all
// under the write locks. A base whose files do not fit together, a msgtxt.bbs that is
// too large, a base at the highest message number, a board outside 1-200 or a failed
// open, read, write or fsync is reported (as by open_hudson_files) and gives
// `failed`; a failed write or fsync leaves the base as it was.
[[nodiscard]] PostResult write_hudson_part(const MsgCfg& msg, std::string_view echo_path,
                                           const HudsonPart& part, bool notify);

// Posts `msg` (its text read from run.msg_text_name) into the Hudson base in the
// echomail path `echo_path`: the message assembled and split as for the other message
// bases, each part the next message of the base with its control lines and the tear,
// Origin and SEEN-BY lines in its text. The base is held from the first part to the
// last; `watch` (when given) is told where it stood before the first. `failed` when
// the message was given up: the parts already written are taken back. Failures are
// reported as write_hudson_part says.
[[nodiscard]] PostResult post_hudson(const Config& cfg, RunState& run, const std::string& echo_path,
                                     const MsgCfg& msg, bool notify, PostingWatch* watch = nullptr);

// Whether `mark` can be where the base in `echo_path` stood before a posting: a size
// for each of msghdr.bbs, msgidx.bbs, msgtoidx.bbs and msgtxt.bbs, none beyond what
// the file holds now (a missing file holds nothing), and the bytes of msginfo.bbs.
bool hudson_mark_fits(std::string_view echo_path, const PostingMark& mark);

// Takes back the messages of a posting that began at `mark` and was cut off: under the
// write locks, the appended files are cut back to the mark's sizes and msginfo.bbs gets
// the mark's bytes again, unless something past the mark is not the posting's (more
// records than its parts, a number out of turn, a text without the part's MSGID):
// then the base is left alone.
[[nodiscard]] TakeBack take_back_hudson(std::string_view echo_path, const PostingMark& mark,
                                        bool notify);

}  // namespace kavrin
