// The comparison key of a file name.
#include "text/filekey.h"

#include <algorithm>
#include <cstring>

namespace kavrin {

namespace {

constexpr size_t kWordLen = 13;  // the part of the name's first word that is read
constexpr size_t kBaseLen = 8;
constexpr size_t kExtLen = 3;
constexpr size_t kExtColumn = kBaseLen + 1;
static_assert(kExtColumn + kExtLen == kFileKeyLen);

}  // namespace

void put_file_key(std::string_view name, char* out) {
    std::memset(out, ' ', kFileKeyLen);
    // One pass over the word: the base up to its first dot, then the extension behind
    // it; DOS names have at most 8 + 3 characters, longer parts are cut to their columns.
    const size_t end = std::min(name.size(), kWordLen);
    size_t i = 0;
    for (; i < end && name[i] != ' ' && name[i] != '.'; ++i) {
        if (i < kBaseLen) out[i] = name[i];
    }
    if (i < end && name[i] == '.') {
        const size_t ext = i + 1;
        for (size_t k = 0; k < kExtLen && ext + k < end && name[ext + k] != ' '; ++k) {
            out[kExtColumn + k] = name[ext + k];
        }
    }
}

FileKey make_file_key(std::string_view name) {
    FileKey key;
    put_file_key(name, key.text);
    return key;
}

}  // namespace kavrin
