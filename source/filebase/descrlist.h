// A description list (an area's DESCRIPT.ION or the comment list) read once for an
// area: the first line whose pattern matches a file name, and the names that already
// have a line, without reading the file again for every file.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/doserr.h"

namespace dos {
class DosFile;
}

namespace kavrin {

class DescriptionList {
  public:
    struct Line {
        std::string pattern;  // a wildcard pattern matched against file names
        // Trimmed and cleaned of line breaks and terminal commands (clean_upload_text);
        // empty when the line has none.
        std::string description;
        bool cut = false;  // the line was longer than 254 characters
    };

    // Reads the list from its start. Under `comment_rules` everything from a ";" on is
    // a comment. Lines longer than 254 characters are cut and reported with `label`.
    // Fails, holding no line, when the file could not be read to its end.
    [[nodiscard]] dos::Status load(dos::DosFile& file, std::string_view label, bool comment_rules);
    bool loaded() const { return loaded_; }
    void forget();

    // The first line whose pattern matches `name` (ignoring case; malformed patterns
    // reported with the label), or null.
    const Line* find(std::string_view name) const;
    // Whether a line's first word is `name` (ignoring case, no wildcards).
    bool has_name(std::string_view name) const;
    // A line for `name` was appended.
    void add_name(std::string_view name);

  private:
    std::vector<Line> lines_;
    // Patterns without wildcards: the upper-case name and its first line.
    std::unordered_map<std::string, size_t> exact_;
    std::vector<size_t> wild_;  // lines whose pattern has wildcards, in order
    std::unordered_set<std::string> names_;
    std::string label_;
    bool loaded_ = false;
};

}  // namespace kavrin
