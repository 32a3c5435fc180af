// The comparison key of a file name: the form in which lists of files are sorted and
// file names compared column by column.
#pragma once

#include <string_view>

namespace kavrin {

// The 12-character comparison key of a file name: base name blank-padded to 8, a
// blank, the extension blank-padded to 3.
struct FileKey {
    char text[13] = {};
    std::string_view view() const { return std::string_view(text, 12); }
};
// The key of the first word of `name` (up to the first blank, at most 13 characters).
FileKey make_file_key(std::string_view name);

}  // namespace kavrin
