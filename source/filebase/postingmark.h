// Where a message base stood before a posting, and the seam through which a posting
// tells it to the run's posting ledger before its first message is written: the
// message bases (msgbase) fill the mark, the ledger (announce) keeps it on disk, and a
// posting that an ended run cut off is taken back by it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "config/readcfg.h"

namespace kavrin {

// The text of one part of a posting, as the base holds it behind the part's control
// lines: its length and checksum (model/checksum.h).
struct PartText {
    uint32_t length = 0;
    uint32_t checksum = 0;
    bool operator==(const PartText&) const = default;
};

struct PostingMark {
    unsigned parts = 0;          // the messages the posting writes
    uint32_t serial = 0;         // the MSGID serial of its first message; each next one + 1
    std::vector<int64_t> sizes;  // the base's file sizes (or highest number) before it
    std::string bytes;           // a record of the base the posting rewrites, as it was
    // Each part's text, known before the first is written, so that a take-back tells
    // the posting's messages from others with the same MSGID (another copy of the
    // program posting with this address). None in a record of an older version.
    std::vector<PartText> texts;
};

// The run's postings as the message step and the exit routine see them: told of a
// posting the run keeps a record of before its first message is written, and asked
// whether a base waits for a cut-off posting to be taken back (nothing is posted
// there until it is).
class PostingWatch {
  public:
    virtual ~PostingWatch() = default;
    virtual void posting_starts(const PostingMark& mark) = 0;
    virtual bool awaits_take_back(Section /*kind*/, std::string_view /*where*/) const {
        return false;
    }
    // Whether the postings told go on record, so that a posting cut off with parts
    // left in its base is taken back by a later run.
    virtual bool on_record() const { return false; }
};

}  // namespace kavrin
