// Texts cut to fit an area file, reported once they reach one, and counted.
#include "filebase/descrcut.h"

#include <algorithm>

#include "runtime/messages.h"
#include "runtime/output.h"
#include "text/textcase.h"

namespace kavrin {

void DescriptionCuts::start_area() {
    noted_.clear();
    noted_comments_ = 0;
    names_.clear();
}

// A file noted twice is reported once all the same: written_cut passes over a file
// already reported.
void DescriptionCuts::description_cut(std::string_view name) {
    noted_.emplace_back(name);
}

void DescriptionCuts::comment_cut() {
    ++noted_comments_;
}

void DescriptionCuts::written_cut(const AreaEntry& area, std::string_view name) {
    if (std::find(names_.begin(), names_.end(), name) != names_.end()) return;
    names_.emplace_back(name);
    ++count_;
    const std::string shown = lowname(name);
    logprintf(LogLevel::main, TXT(description_cut), shown.c_str(), area.number);
    notify_log(TXT(description_cut), shown.c_str(), area.number);
}

void DescriptionCuts::area_file_written(const AreaEntry& area) {
    for (const std::string& name : noted_) written_cut(area, name);
    noted_.clear();
    for (; noted_comments_ > 0; --noted_comments_) {
        ++count_;
        logprintf(LogLevel::main, TXT(comment_cut), area.number);
        notify_log(TXT(comment_cut), area.number);
    }
}

}  // namespace kavrin
