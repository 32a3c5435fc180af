// The writes of a take-back or of a message's part, each kept with what it replaced,
// so that one that fails part-way can put the base back as it found it: bytes written
// in place, files appended to, and files cut shorter.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/doserr.h"

namespace dos {
class DosFile;
}

namespace kavrin {

// Why a step of a way back may fail unseen: what it leaves, a next take-back from the
// same mark finishes.
constexpr char kAsFarAsItGoes[] = "as far as the disk lets it: a next take-back finishes the rest";

// How a way back goes on past a step that fails to be put back.
enum class UndoRule {
    // On with the steps before it: every byte put back is one less for a take-back to
    // find.
    every_step,
    // No further: what stays is what the writes had left after one of their steps, a
    // state a take-back of the posting knows. A step before it, put back, could leave
    // what no step of the writes leaves (a header cut off and the text it points at
    // kept, or the other way round).
    stop_at_failure,
};

class Rewrites {
  public:
    explicit Rewrites(UndoRule rule = UndoRule::every_step) : rule_(rule) {}

    // Writes `bytes` at `offset` of `file`, unless they are there.
    [[nodiscard]] dos::Status put(dos::DosFile& file, int64_t offset, const std::string& bytes);
    // Adds `bytes` at the end of `file`, through its stream: a file opened for
    // appending writes nowhere else. Put back by cutting the file to its size before.
    [[nodiscard]] dos::Status append(dos::DosFile& file, const std::string& bytes);
    // Cuts `file` to `size` bytes, unless it is no longer.
    [[nodiscard]] dos::Status cut(dos::DosFile& file, int64_t size);
    // Puts back what the writes and cuts replaced, the last first, each file onto the
    // disk, as far as the disk and the rule let it: what stays of them a next take-back
    // finishes.
    void undo();
    // The writes stay: nothing is put back.
    void keep() { done_.clear(); }

  private:
    struct Done {
        dos::DosFile* file;
        int64_t offset;
        std::string old;      // the bytes at `offset` before
        int64_t size_before;  // the size before an append or a write past the end, else -1
    };
    UndoRule rule_;
    std::vector<Done> done_;
};

}  // namespace kavrin
