// The bytes a terminal acts on: escape sequences, and control bytes in caret form.
#include "text/termbytes.h"

namespace kavrin {

namespace {

constexpr char kBel = '\x07';
constexpr char kEsc = '\x1b';
// The bytes below it are the control bytes.
constexpr unsigned char kFirstPrintable = 0x20;
// A control byte in caret form: "^" and the byte plus this (^@ to ^_).
constexpr char kCaretOffset = 0x40;

constexpr bool in_range(char c, char low, char high) {
    return c >= low && c <= high;
}

// The byte after ESC that opens a control string: DCS (P), SOS (X), OSC (]), PM (^)
// and APC (_).
constexpr bool opens_string(char c) {
    return c == 'P' || c == 'X' || c == ']' || c == '^' || c == '_';
}

bool is_shown(char c, ControlBytes shown) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < kFirstPrintable && (shown & control_byte(c)) != 0;
}

}  // namespace

size_t escape_sequence_end(const char* text, size_t length, size_t at, bool& colour) {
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

void show_in_caret_form(std::string& text, ControlBytes shown) {
    // The usual text holds none of them: it is only read, never copied.
    size_t i = 0;
    while (i < text.size() && !is_shown(text[i], shown)) ++i;
    if (i == text.size()) return;
    std::string out;
    out.reserve(text.size() + 16);
    out.append(text, 0, i);
    while (i < text.size()) {
        const char c = text[i];
        if (!is_shown(c, shown)) {
            out += c;
            ++i;
            continue;
        }
        if (c == kEsc) {
            bool colour = false;
            const size_t end = escape_sequence_end(text.data(), text.size(), i, colour);
            if (colour) {
                out.append(text, i, end - i);
                i = end;
                continue;
            }
        }
        // The rest of a command that is no colour is text once its ESC is shown.
        out += '^';
        out += static_cast<char>(c + kCaretOffset);
        ++i;
    }
    text.swap(out);
}

}  // namespace kavrin
