// Where a message base stood before a posting, and the seam through which a posting
// tells it to the run's posting ledger before its first message is written: the
// message bases (msgbase) fill the mark, the ledger (announce) keeps it on disk, and a
// posting that an ended run cut off is taken back by it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kavrin {

struct PostingMark {
    unsigned parts = 0;          // the messages the posting writes
    uint32_t serial = 0;         // the MSGID serial of its first message; each next one + 1
    std::vector<int64_t> sizes;  // the base's file sizes (or highest number) before it
    std::string bytes;           // a record of the base the posting rewrites, as it was
};

// What became of taking back the messages a posting wrote past its mark.
enum class TakeBack {
    done,        // the base holds none of them: they were taken out, or never written
    left_alone,  // past the mark lies what the posting did not write: nothing was changed
    failed,      // a file of the base could not be opened, read or written (reported)
};

// Told of a posting the run keeps a record of, before its first message is written.
class PostingWatch {
  public:
    virtual ~PostingWatch() = default;
    virtual void posting_starts(const PostingMark& mark) = 0;
};

}  // namespace kavrin
