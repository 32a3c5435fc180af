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
#include "msgbase/messagebase.h"
#include "msgbase/msgtext.h"
#include "msgbase/openbase.h"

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
// for appending (for a take-back, `in_place`: for writing where they are, each made
// when it is missing). While another program holds any of them, none is held and the
// lock prompt waits for that file. The report of the file that could not be opened
// when one fails (a link among them is left alone), with none open.
[[nodiscard]] BaseStatus open_hudson_files(std::string_view echo_path, HudsonFiles& files,
                                           bool in_place = false);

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

// Writes one part as the next message of the base in `echo_path`, opened for it alone:
// text blocks, header, addressee entry, index entry, then the base record, each onto the
// disk, all under the write locks. A base whose files do not fit together, a msgtxt.bbs
// that is too large, a base at the highest message number, a board outside 1-200 or a
// failed open, read, write or fsync is reported (on the screen and in the log, and in
// the notify log unless `notify`) and gives `failed`; a failed write or fsync leaves
// the base as it was.
[[nodiscard]] PostResult write_hudson_part(const MsgCfg& msg, std::string_view echo_path,
                                           const HudsonPart& part, bool notify);

// The Hudson base in the echomail path `echo_path` (with its trailing backslash), as
// the posting flow posts into it: each part the next message of the base, with its
// control lines and the tear, Origin and SEEN-BY lines in its text, the base held from
// the first part to the last. A posting's mark is the sizes of the four appended files
// and the bytes of msginfo.bbs; one fits while none of its sizes lies beyond its file.
// A take-back marks the posting's messages deleted (the deleted attribute, the index
// entry's number 65535 and the addressee "* Deleted *"), cuts off those with nothing
// after them, and makes msginfo.bbs again from the index.
std::unique_ptr<MessageBase> hudson_base(std::string_view echo_path);

}  // namespace kavrin
