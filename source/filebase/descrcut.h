// Texts cut to fit an area file: a description (or a comment line) that loses text to
// the line limits of the area file is reported once for its area, in the log and the
// notify log with its area and file, and counted for the run's summary, so that the
// sysop can shorten it by hand.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "model/types.h"

namespace kavrin {

class DescriptionCuts {
  public:
    // An area is read; nothing of it has been reported yet. Where the pass writes no
    // area file (a list pass) its cuts are not reported.
    void start_area(bool reporting);
    // The description of the file `name` (its upper-case name) in `area` lost text:
    // reported and counted the first time in the area.
    void description_cut(const AreaEntry& area, std::string_view name);
    // A comment line of `area` lost text: reported and counted.
    void comment_cut(const AreaEntry& area);
    // Texts cut in the run.
    unsigned count() const { return count_; }

  private:
    bool reporting_ = true;
    std::vector<std::string> names_;  // the files of the area reported so far
    unsigned count_ = 0;
};

}  // namespace kavrin
