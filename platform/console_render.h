// The console's two outputs: the terminal renderer (ANSI drawing of the grid, the
// keyboard in non-canonical mode) and the plain renderer (message lines on stdout).
// Internal to the console.
#pragma once

#include <cstdint>
#include <deque>
#include <string_view>

#include "platform/console.h"

namespace con::render {

using Grid = Cell[kRows][kColumns];

// Writes everything (retrying after interruptions); gives up quietly on errors, as a
// screen write cannot fail in a way the program reports.
void write_all(int fd, const char* data, size_t size);

// Terminal renderer.
void terminal_begin();
// Async-signal-safe: only tcsetattr and write with data built beforehand.
void terminal_end();
bool terminal_active();
// Puts the keyboard back into the program's mode (after a child program).
void terminal_keyboard_mode();
// Draws the rows flagged in `dirty_rows` (bit n = row n + 1) where they differ from
// what the terminal shows, or every cell when `full`; then places the cursor and
// rings the bell when asked.
void terminal_draw(const Grid& grid, uint32_t dirty_rows, bool full, int cursor_x, int cursor_y,
                   bool bell);
// Reads waiting input and appends the keys to `keys` (extended keys as 0 and the scan
// code). Waits up to `timeout_ms` for input (-1 forever, 0 not at all). False when
// the keyboard cannot be read (no terminal on stdin).
bool terminal_read_keys(std::deque<int>& keys, int timeout_ms);

// Plain renderer: text that cputs wrote into a full-width window.
void plain_text(std::string_view text);
// Forgets a line that was not completed.
void plain_reset();

}  // namespace con::render
