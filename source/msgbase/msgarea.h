// An area of a FidoNet message base as its writer sees it: a *.MSG directory (one
// FTS-0001 stored message per file) or a Squish area (.sqd frames and .sqi index),
// written as other FidoNet software reads them, with the numbering, links and locks
// those formats ask for.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "filebase/postingmark.h"
#include "msgbase/kludges.h"
#include "msgbase/msgrecord.h"
#include "platform/doserr.h"

namespace kavrin::msgbase {

enum class AreaType { msg_dir = 1, squish = 2 };

// Why an area could not be opened.
enum class KitError {
    none = 0,
    other = 1,    // the open's error tells
    damaged = 2,  // a Squish area whose files do not hold together
    no_memory = 3,
    cannot_create = 5,  // missing and cannot be made (the open's error tells)
    link = 6,           // a file of the area is a symbolic link: left alone
    unreadable = 7,     // a file of the area could not be read (the read's error tells)
};

// What a take-back left of a posting in an area: nothing (`complete`), or messages it
// could not take out because the area does not hold together around them, by their
// numbers in the area where it gives them.
struct TakenBack {
    bool complete = true;
    std::vector<uint32_t> left;
};

class Area;
// An open area, or the error its open failed with (KitError says how to report it).
using OpenedArea = dos::Result<std::unique_ptr<Area>>;

class Area {
  public:
    // Opens an area, creating it when it is missing: a *.MSG directory (trailing
    // separators ignored), or the Squish area `path`.sqd/.sqi. A Squish area stays
    // write-locked from here to close(), so that another writer waits and every
    // message is added whole; a *.MSG directory is held by one copy of this program at
    // a time, by a lock on the directory itself (other programs do not look at it),
    // so that two copies posting with one address never give out one MSGID twice.
    // While another holds it, the open fails with a lock conflict. A Squish area that
    // does not hold together is never written into: KitError::damaged. A file of the
    // area that is a symbolic link is never opened through it: KitError::link, failing
    // with link_refused(), and the link's path in `refused_link` when one is given.
    static OpenedArea open(std::string_view path, AreaType type, KitError& error,
                           std::string* refused_link = nullptr);
    // Opens an area that exists, to take back a posting cut off in it: nothing is made
    // and nothing mended, links are refused, the area held as for a posting.
    static OpenedArea open_existing(std::string_view path, AreaType type);
    virtual ~Area() = default;
    Area(const Area&) = delete;
    Area& operator=(const Area&) = delete;

    // Adds one message. `control` is the program's control information: lines that
    // each begin with the byte 1, separated by nothing or by CR or LF; `text` is the
    // message text with CR line ends (no terminating zero). A failed write gives its
    // error; the area then holds no part of this message.
    [[nodiscard]] virtual dos::Status write_message(const MessageHeader& header,
                                                    std::string_view control,
                                                    std::string_view text) = 0;
    // Where the area stands before a posting's first message, into `mark`: a *.MSG
    // directory its highest number, a Squish area the sizes of its files and its base
    // header.
    [[nodiscard]] virtual dos::Status mark(PostingMark& mark) = 0;
    // The control lines of the area's last message, into `control`: in a *.MSG
    // directory the text (from its start, where they stand) of the highest-numbered
    // file that holds a message, in a Squish area the control information of the last
    // frame; empty when the area holds no message.
    [[nodiscard]] virtual dos::Status last_control(std::string& control) = 0;
    // Takes out the messages of the posting `id` written since `mark`, wherever they
    // stand: a *.MSG directory loses their files (and a file claimed and never
    // written); a Squish area has them unlinked from the message chain and the index,
    // put on the free chain (or cut off with the end of the data when nothing follows
    // them), and its counts made again from the chain. No other message is touched. The
    // error of a file that could not be read or written: a step that fails is put back
    // as far as the disk lets it, and the take-back can be made again from the same
    // mark whatever the step it ended in.
    [[nodiscard]] virtual dos::Result<TakenBack> take_back(const PostingMark& mark,
                                                           const PostingId& id) = 0;
    // Releases the area; the error of a pending write that failed.
    virtual dos::Status close() = 0;

    // The number the last written message got (*.MSG file number or Squish message
    // number).
    uint32_t last_number() const { return last_number_; }

  protected:
    Area() = default;
    uint32_t last_number_ = 0;
};

}  // namespace kavrin::msgbase
