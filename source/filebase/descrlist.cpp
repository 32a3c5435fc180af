// A description list read once for an area.
#include "filebase/descrlist.h"

#include "files/wildcard.h"
#include "platform/dosfile.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "text/textcase.h"
#include "text/textedit.h"
#include "text/uploadtext.h"

namespace kavrin {

namespace {

constexpr size_t kListLineLen = 255;  // lines are read with a 256-byte buffer

}  // namespace

// Clears the loaded lines and names and marks the list unloaded, so a failed load leaves loaded()
// false.
void DescriptionList::forget() {
    lines_.clear();
    exact_.clear();
    wild_.clear();
    names_.clear();
    loaded_ = false;
}

dos::Status DescriptionList::load(dos::DosFile& file, std::string_view label, bool comment_rules) {
    forget();
    loaded_ = true;
    label_ = label;
    // Always reads from the start, so a file that was read or appended to before is read whole
    // again.
    if (const dos::Status at = file.seek(0); !at) return at;
    std::string raw;
    bool truncated = false;
    for (;;) {
        const dos::LineRead got = file.read_line(raw, kListLineLen, truncated);
        if (got.failed()) {
            forget();
            return got.failure();
        }
        // The end of the file: every line is taken, and the load succeeds even with no lines.
        if (!got) return {};
        if (truncated) logprintf(LogLevel::main, TXT(line_too_long), label_.c_str());
        // The name a line gives for appending: its first word up to a blank; a line
        // without a blank names nothing.
        const size_t blank = raw.find(' ');
        // Taken from the raw line, before trimming and the ";" cut, so has_name also sees names on
        // lines dropped below.
        if (blank != std::string::npos) names_.insert(upper_copy(raw.substr(0, blank)));

        std::string line = raw;
        trim(line);
        if (comment_rules) {
            const size_t semicolon = line.find(';');
            if (semicolon != std::string::npos) line.resize(semicolon);
        }
        if (line.empty()) continue;
        const size_t split = line.find(' ');
        Line entry;
        entry.cut = truncated;
        entry.pattern = line.substr(0, split);
        if (split != std::string::npos) {
            entry.description = line.substr(split + 1);
            clean_upload_text(entry.description, LineFeeds::blank);
            trim(entry.description);
        }
        // The index the line gets once pushed, recorded in exact_ or wild_ before the push.
        const size_t index = lines_.size();
        if (has_wildcards(entry.pattern)) {
            wild_.push_back(index);
        } else {
            exact_.emplace(upper_copy(entry.pattern), index);  // the first line stays
        }
        lines_.push_back(std::move(entry));
    }
}

const DescriptionList::Line* DescriptionList::find(std::string_view name) const {
    size_t first = lines_.size();
    const auto exact = exact_.find(upper_copy(name));
    if (exact != exact_.end()) first = exact->second;
    for (size_t index : wild_) {
        if (index >= first) break;
        // Only a result of 1 from match_name counts as a match.
        if (match_name(lines_[index].pattern, name, label_) == 1) return &lines_[index];
    }
    return first < lines_.size() ? &lines_[first] : nullptr;
}

bool DescriptionList::has_name(std::string_view name) const {
    return names_.count(upper_copy(name)) != 0;
}

// Keeps has_name true for a name appended after the load, without reading the file again.
void DescriptionList::add_name(std::string_view name) {
    names_.insert(upper_copy(name));
}

}  // namespace kavrin
