// The comparison key of a file name: the form in which lists of files are sorted and
// file names compared column by column.
#pragma once

#include <cstddef>
#include <string_view>

namespace kavrin {

constexpr size_t kFileKeyLen = 12;

// The 12-character comparison key of a file name: base name blank-padded to 8, a
// blank, the extension blank-padded to 3.
struct FileKey {
    char text[kFileKeyLen + 1] = {};
    std::string_view view() const { return std::string_view(text, kFileKeyLen); }
};
// The key of the first word of `name` (up to the first blank, at most 13 characters).
FileKey make_file_key(std::string_view name);
// The same key written straight to `out` (kFileKeyLen bytes, no zero byte), where it
// is kept: built in place, it is not copied out of a returned key byte by byte.
void put_file_key(std::string_view name, char* out);

}  // namespace kavrin
