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
// CR (and a line feed inside a line) becomes a blank; every escape sequence but colour
// is dropped: CSI commands (ESC [: the screen erased, the cursor moved, a report asked
// of the terminal, which it answers as if typed), control strings (ESC ] with a
// window title or the clipboard, ESC P, X, ^ and _) up to their terminator or the end
// of the text, any other ESC with its command; BEL and BS are dropped. Colour
// sequences (ESC [, digits and ";", then m), which boards show in descriptions, stay.
// Bytes 0x80-0x9F are letters of the board's code page and stay as well.
size_t clean_upload_text(char* text, size_t length, LineFeeds feeds);
void clean_upload_text(std::string& text, LineFeeds feeds);

}  // namespace kavrin
