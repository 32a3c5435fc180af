// The 80x25 text console: a grid of CP437 cells with windows, colours, cursor,
// scrolling inside the active window and save/restore of rectangles, drawn by a
// terminal renderer (ANSI, UTF-8) or a plain renderer (message lines to stdout), and
// the keyboard.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace con {

constexpr int kColumns = 80;
constexpr int kRows = 25;

enum class Renderer {
    automatic,  // terminal when stdout is a tty and TERM is not "dumb", else plain
    terminal,
    plain,
    grid_only,  // tests: nothing is written anywhere, the grid can be read
};

// Sets the console up (blank grid, white on black, whole-screen window, cursor 1,1).
void init(Renderer renderer = Renderer::automatic);
// Draws the last frame and restores the terminal (cursor, attributes, keyboard mode).
// Safe to call twice.
void shutdown();
// Restores the terminal only; async-signal-safe, for a signal handler.
void shutdown_in_signal();
Renderer active_renderer();

struct Cell {
    uint8_t ch = ' ';
    uint8_t attr = 0x07;
};

// Console text state: the active window, the attribute and the cursor.
struct TextState {
    int left = 1, top = 1, right = kColumns, bottom = kRows;
    uint8_t attr = 0x07;
    int cursor_x = 1, cursor_y = 1;  // whole-screen coordinates
    // A carriage return put the cursor here, before text that is to be overwritten.
    bool overwrite = false;
};
TextState save_state();
void restore_state(const TextState& state);

// Window in whole-screen coordinates, 1-based and inclusive; the cursor goes to its
// top left corner. Invalid rectangles are ignored.
void window(int left, int top, int right, int bottom);
void clrscr();
// Cursor inside the active window, 1-based.
void gotoxy(int x, int y);
int wherex();
int wherey();

// The attribute of a text colour on a background, as the PC's text modes have it:
// colours 0-15, and 128 added makes the text blink; the bits between (16 to 64) are
// no colour and are dropped. Backgrounds are 0-7.
uint8_t attribute_of(int colour, int background);

void textattr(uint8_t attr);
uint8_t text_attribute();
void textcolor(int colour);       // as attribute_of; the background stays
void textbackground(int colour);  // 0-7; the text colour and its blink stay

// Writes CP437 text at the cursor in the current attribute: CR to the window's left
// column, LF to the next row (scrolling the window), BS one column back, BEL rings,
// other bytes are cells; the cursor wraps at the window's right edge.
// What stands behind a CR is to be overwritten: the first character written in its
// place clears the row from there to the window's right edge, so that a shorter text
// leaves nothing of a longer one. A text holding BS redraws in place (a counter, a
// spinner, a countdown) and clears nothing.
// The plain renderer prints completed lines to stdout as UTF-8 (a text ending in CR
// that is to be overwritten is not printed, nor a text holding BS, which redraws in
// place).
void cputs(std::string_view text);

// Direct cell access in whole-screen coordinates (1-based), for windows and tests.
void put_cell(int x, int y, uint8_t ch, uint8_t attr);
Cell get_cell(int x, int y);

// Saves or restores a rectangle (whole-screen coordinates), 2 bytes per cell
// (character, attribute), rows top to bottom, like conio gettext/puttext.
void gettext(int left, int top, int right, int bottom, void* buffer);
void puttext(int left, int top, int right, int bottom, const void* buffer);

// Keyboard. Without a terminal no key is ever waiting.
bool kbhit();
int getch();  // a key (extended keys: 0 then the scan code); -1 without a terminal
// Tests can queue keys for kbhit/getch.
void push_key_for_test(int key);
// Tests: without a terminal, getch calls `source` when no key is queued, so that a
// test can answer what the screen shows by queueing keys; if it queues none, getch
// gives -1 as ever. An empty function ends this.
void set_key_source_for_test(std::function<void()> source);

// Text of one grid row (CP437 bytes), for tests.
std::string_view row_text_for_test(int y, char* buffer80);

// The terminal is drawn at most once per screen refresh (60 times a second), only the
// cells that changed: text output, clearing, puttext and state changes draw when a
// frame is due, and refresh() does so after single cell writes; changes made before
// the frame is due wait for the next one. flush() draws them now, as waiting for a
// key, a tone or a delay, starting a child program and shutdown() do themselves.
void flush();
void refresh();
// Draws the whole screen again and puts the keyboard back in its mode, for when
// something else may have written to the terminal (a child program).
void repaint();

// CP437 text as UTF-8 (every byte has its glyph; 0 shows as a blank).
std::string cp437_to_utf8(std::string_view text);

}  // namespace con
