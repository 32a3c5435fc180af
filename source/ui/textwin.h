// Framed, shadowed text windows on the 80x25 console that save the screen under them,
// and the progress bar built on them.
#pragma once

#include <cstdint>

#include "platform/console.h"
#include "runtime/memory.h"

namespace kavrin {

// A window with a double frame, a title in its top frame line and a shadow. Its
// place is the left frame column `left`, the top frame row `top`, the inner width
// `width` (the frame makes it width + 2 columns wide) and the height `height` with
// both frame lines. While open it holds the screen under it and a print buffer, both
// program memory blocks; `close` puts the screen back. The blocks go back on `close`
// or when the window is destroyed (which leaves the screen as it is). Windows that
// overlap are closed in the reverse order of opening.
class TextWindow {
  public:
    static constexpr int kPrintBufferBytes = 2200;
    static constexpr int kTitleRoom = 170;
    static constexpr int kMessageRoom = 200;
    static constexpr int kMessageBoxMaxWidth = 75;

    constexpr TextWindow() = default;
    TextWindow(const TextWindow&) = delete;
    TextWindow& operator=(const TextWindow&) = delete;

    // Places, saves and draws the window: 0, or -1 when a buffer cannot be
    // allocated (or the size is negative). Opening an open window closes it first.
    int open(int left, int top, int width, int height, int wrap);
    // Puts the saved screen back and releases the buffers; the cursor becomes
    // (80, 25). Nothing happens when the window is not open.
    void close();

    void set_title_colors(int colour, int background);
    // Redraws the top frame line with the formatted title centred in it, cut to
    // width - 2 characters.
    void title(const char* format, ...) __attribute__((format(printf, 2, 3)));

    // Saves the console state into `state` and makes the window's inside the active
    // console window, with the window's colours and cursor.
    void enter(con::TextState& state);
    // Keeps the console cursor as the window's cursor and restores `state`.
    void leave(const con::TextState& state);

    // Prints formatted text at the window's cursor; without wrapping the text is cut
    // at the inner width. The formatted text is written as it is.
    void print(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Opens the window centred around column 39 at `row`, two columns wider than the
    // formatted text (at most 75), and prints the text: the result of `open`.
    int message_box(int row, int height, const char* format, ...)
        __attribute__((format(printf, 4, 5)));

    void set_cursor(int column, int row);
    // -1 for the background or the frame colour keeps it.
    void set_colors(int text, int background, int frame);

    // The colours of the installer's input fields.
    void set_field_colors(int text, int text_edited, int background);
    int field_colour() const { return field_colour_; }
    int field_colour_edited() const { return field_colour_edited_; }
    int field_background() const { return field_background_; }

    bool is_open() const { return static_cast<bool>(saved_); }
    int left() const { return left_; }
    int top() const { return top_; }
    int width() const { return width_; }
    int height() const { return height_; }
    int cursor_x() const { return cursor_x_; }
    int cursor_y() const { return cursor_y_; }

  protected:
    int text_colour_ = 15;
    int background_ = 1;
    int frame_colour_ = 14;

  private:
    void draw_top_frame() const;
    void draw_title_text(const char* text) const;

    int field_colour_ = 15;
    int field_colour_edited_ = 8;
    int field_background_ = 3;

    int left_ = 1;
    int top_ = 1;
    int width_ = 0;
    int height_ = 0;
    int title_colour_ = 0;
    int title_background_ = 7;
    int cursor_x_ = 1;
    int cursor_y_ = 1;
    bool overwrite_ = false;  // the cursor stands before text a carriage return left
    MemoryBlock saved_;       // (width + 3) x (height + 1) cells
    MemoryBlock print_buffer_;
    bool wrap_ = false;
};

// A progress bar: a window of five rows with a bar of width - 2 cells in its middle
// row and the percentage in its bottom frame line.
class rallye : public TextWindow {
  public:
    constexpr rallye() = default;

    // Sets the colours, opens a window of height 5 without wrapping and draws the
    // empty bar: 0, or 1 when the window cannot be opened.
    int open(int text, int background, int frame, int left, int top, int width);
    // The value, 0 to 100 (larger values count as 100, negative ones as 0), drawn.
    void set(int percent);
    void add(int amount);
    void close();

    int percent() const { return percent_; }

  private:
    void draw_bar() const;

    int percent_ = 0;
};

}  // namespace kavrin
