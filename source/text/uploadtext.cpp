// Text that comes with uploads, cleaned of line breaks and terminal commands.
#include "text/uploadtext.h"

namespace kavrin {

namespace {

constexpr char kBel = '\x07';
constexpr char kBackspace = '\x08';
constexpr char kEsc = '\x1b';

// The bytes the cleaning looks at; any other byte stays where it is.
constexpr bool is_special(char c) {
    return c == kBel || c == kBackspace || c == '\n' || c == '\r' || c == kEsc;
}

constexpr bool in_range(char c, char low, char high) {
    return c >= low && c <= high;
}

// The byte after ESC that opens a control string: DCS (P), SOS (X), OSC (]), PM (^)
// and APC (_).
constexpr bool opens_string(char c) {
    return c == 'P' || c == 'X' || c == ']' || c == '^' || c == '_';
}

// Where the escape sequence that begins with the ESC at `at` ends (the index behind
// it), and whether it is a colour sequence, the only kind that stays. What counts as
// the sequence is what a terminal takes in as one command, so that the text around
// it is kept:
// - CSI (ESC [): parameter and intermediate bytes (0x20-0x3F) up to a final byte
//   (0x40-0x7E). It is colour when it holds digits and ";" only and ends in m.
// - A control string (ESC P, X, ], ^, _): up to the string terminator ESC \, for OSC
//   (ESC ]) also up to BEL, which terminals take there.
// - Any other: intermediate bytes (0x20-0x2F) and one final byte (0x30-0x7E).
// A sequence that breaks off (a byte out of its ranges, or the end of the text) ends
// there, and the byte that broke it is taken as text. Since the sequence's ESC is
// dropped, no terminal sees a command in what is kept; a string without its
// terminator is dropped to the end of the text, as a terminal would swallow it.
size_t sequence_end(const char* text, size_t length, size_t at, bool& colour) {
    colour = false;
    size_t i = at + 1;
    if (i == length) return i;
    const char kind = text[i];
    if (kind == '[') {
        ++i;
        bool colour_bytes = true;
        while (i < length && in_range(text[i], 0x20, 0x3F)) {
            if (!in_range(text[i], '0', '9') && text[i] != ';') colour_bytes = false;
            ++i;
        }
        if (i == length || !in_range(text[i], 0x40, 0x7E)) return i;
        colour = colour_bytes && text[i] == 'm';
        return i + 1;
    }
    if (opens_string(kind)) {
        for (++i; i < length; ++i) {
            if (kind == ']' && text[i] == kBel) return i + 1;
            if (text[i] == kEsc && i + 1 < length && text[i + 1] == '\\') return i + 2;
        }
        return i;
    }
    while (i < length && in_range(text[i], 0x20, 0x2F)) ++i;
    if (i < length && in_range(text[i], 0x30, 0x7E)) ++i;
    return i;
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
            const size_t end = sequence_end(text, length, i, colour);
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
