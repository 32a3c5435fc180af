// Text that comes with uploads, cleaned of line breaks and terminal commands.
#include "text/uploadtext.h"

#include "text/termbytes.h"

namespace kavrin {

namespace {

constexpr char kBel = '\x07';
constexpr char kBackspace = '\x08';
constexpr char kEsc = '\x1b';

// The bytes the cleaning looks at; any other byte stays where it is.
constexpr bool is_special(char c) {
    return c == kBel || c == kBackspace || c == '\n' || c == '\r' || c == kEsc;
}

}  // namespace

size_t clean_upload_text(char* text, size_t length, LineFeeds feeds) {
    // The usual text holds none of them: it is only read, never moved.
    size_t i = 0;
    while (i < length && !is_special(text[i])) ++i;
    size_t out = i;
    while (i < length) {
        char c = text[i];
        if (c == kEsc) {
            bool colour = false;
            const size_t end = escape_sequence_end(text, length, i, colour);
            // A colour sequence is copied as it stands (`out` never passes `i`).
            if (colour) {
                while (i < end) text[out++] = text[i++];
            }
            i = end;
            continue;
        }
        ++i;
        if (c == kBel || c == kBackspace) continue;
        if (c == '\r' || (c == '\n' && feeds == LineFeeds::blank)) c = ' ';
        text[out++] = c;
    }
    return out;
}

void clean_upload_text(std::string& text, LineFeeds feeds) {
    text.resize(clean_upload_text(text.data(), text.size(), feeds));
}

}  // namespace kavrin
