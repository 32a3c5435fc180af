// The comparison key of a file name.
#include "filekey.h"

#include <algorithm>

namespace kavrin {

FileKey make_file_key(std::string_view name) {
    FileKey key;
    size_t end = name.find(' ');
    std::string_view word = name.substr(0, std::min<size_t>(end, 13));
    size_t dot = word.find('.');
    std::string_view base = word.substr(0, dot);
    std::string_view ext =
        dot == std::string_view::npos ? std::string_view() : word.substr(dot + 1);
    // DOS names have at most 8 + 3 characters; longer parts are cut to their columns.
    for (int i = 0; i < 12; ++i) key.text[i] = ' ';
    for (size_t i = 0; i < base.size() && i < 8; ++i) key.text[i] = base[i];
    for (size_t i = 0; i < ext.size() && i < 3; ++i) key.text[9 + i] = ext[i];
    key.text[12] = '\0';
    return key;
}

}  // namespace kavrin
