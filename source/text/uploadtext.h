// Text that comes with uploads (descriptions from area files, DESCRIPT.ION, archive
// description files, the comment list) made fit to write anywhere: it never breaks a
// line of what the run writes nor commands the terminal that shows it.
#pragma once

#include <cstddef>
#include <string>

namespace kavrin {

// What a line feed is in a text: a break between its lines, kept, or a byte inside
// one line, which becomes a blank.
enum class LineFeeds { keep, blank };

// Cleans the `length` characters at `text` in place and returns their new length: a
// CR (and a line feed inside a line) becomes a blank; an ESC ] sequence (a terminal's
// window title, clipboard and the like) is dropped up to its BEL or ESC \ terminator,
// or to the end of the text when it has none; BEL and BS are dropped. Colour
// sequences (ESC [ ... m), which boards show in descriptions, stay.
size_t clean_upload_text(char* text, size_t length, LineFeeds feeds);
void clean_upload_text(std::string& text, LineFeeds feeds);

}  // namespace kavrin
