// The help screen with the command-line switches, the text tables it is made of, and
// the countdown that pauses the screen until a key or a time-out.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kavrin {

// A colour pair of a text table: text colour and background.
struct ColourPair {
    int text;
    int background;
};

// A text table: entries in order. An entry whose first byte is 255 switches to the
// next colour pair; an entry beginning with "!" pauses (60 seconds or a key); any
// other entry is shown as it is (tabs as 8 blanks).
constexpr const char* kColourSwitch = "\xFF";
constexpr const char* kPause = "!";

void print_text_table(const char* const* table, size_t count, const ColourPair* pairs,
                      size_t pair_count);

// Shows the whole help screen; the caller ends the program.
void show_help();

// Waits until `seconds` have passed or a key is pressed, showing the seconds left in
// place. Returns the key, or -1 when the time ran out. Without a terminal no key
// ever comes and the wait takes no time.
int countdown(int seconds);

}  // namespace kavrin
