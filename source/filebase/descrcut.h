// Texts cut to fit an area file: a description (or a comment line) that loses text to
// the line limits of the area file is reported once for its area, in the log and the
// notify log with its area and file, and counted for the run's summary, so that the
// sysop can shorten it by hand. A text cut as the area was read is reported only once
// an area file is written from it: an area file that is not rewritten keeps its text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "model/types.h"

namespace kavrin {

class DescriptionCuts {
  public:
    // An area is read: nothing of it has been reported or noted yet (what was noted of
    // the area before, and never written, is dropped).
    void start_area();
    // The description of the file `name` (its upper-case name) of the area lost text
    // as it was taken into the file table: noted until an area file is written from it.
    void description_cut(std::string_view name);
    // A comment line of the area lost text as it was read: noted likewise.
    void comment_cut();
    // The description of the file `name` lost text as a file was written from it (an
    // area file, a trash record): reported and counted the first time in the area.
    void written_cut(const AreaEntry& area, std::string_view name);
    // An area file of `area` was written from its file table: the texts noted as cut
    // are reported and counted, each file once.
    void area_file_written(const AreaEntry& area);
    // Texts cut in the run, as reported.
    unsigned count() const { return count_; }

  private:
    // Files of the area cut as read, not yet reported; a file may stand there twice.
    std::vector<std::string> noted_;
    unsigned noted_comments_ = 0;     // comment lines of the area cut as read
    std::vector<std::string> names_;  // the files of the area reported so far
    unsigned count_ = 0;
};

}  // namespace kavrin
