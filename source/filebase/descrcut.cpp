// Texts cut to fit an area file, reported once and counted.
#include "filebase/descrcut.h"

#include <algorithm>

#include "runtime/messages.h"
#include "runtime/output.h"
#include "text/textcase.h"

namespace kavrin {

void DescriptionCuts::start_area(bool reporting) {
    reporting_ = reporting;
    names_.clear();
}

void DescriptionCuts::description_cut(const AreaEntry& area, std::string_view name) {
    if (!reporting_) return;
    if (std::find(names_.begin(), names_.end(), name) != names_.end()) return;
    names_.emplace_back(name);
    ++count_;
    const std::string shown = lowname(name);
    logprintf(LogLevel::main, TXT(description_cut), shown.c_str(), area.number);
    notify_log(TXT(description_cut), shown.c_str(), area.number);
}

void DescriptionCuts::comment_cut(const AreaEntry& area) {
    if (!reporting_) return;
    ++count_;
    logprintf(LogLevel::main, TXT(comment_cut), area.number);
    notify_log(TXT(comment_cut), area.number);
}

}  // namespace kavrin
