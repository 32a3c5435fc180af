// Text windows and progress bars on the console grid.
#include "ui/textwin.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <utility>

#include "runtime/memory.h"

namespace kavrin {

namespace {

constexpr uint8_t kFrameTopLeft = 201;
constexpr uint8_t kFrameHorizontal = 205;
constexpr uint8_t kFrameTopRight = 187;
constexpr uint8_t kFrameVertical = 186;
constexpr uint8_t kFrameBottomLeft = 200;
constexpr uint8_t kFrameBottomRight = 188;
constexpr uint8_t kBarEmpty = 178;
constexpr uint8_t kBarFilled = 219;
constexpr uint8_t kBarShadowRight = 220;
constexpr uint8_t kBarShadowBelow = 223;
// A shadow keeps the character, the blink bit and the low three bits of the
// foreground, and makes the background black.
constexpr uint8_t kShadowMask = 0x87;
// Rows of a bar: frame at 0, the bar at 2, its shadow at 3, the bottom frame at 4 carrying the
// percentage.
constexpr int kRallyeHeight = 5;

// Screen coordinates count from 1.
bool on_screen(int x, int y) {
    return x >= 1 && x <= con::kColumns && y >= 1 && y <= con::kRows;
}

// Cells off the screen are left out: a window placed partly off the screen draws
// only what is visible.
void put(int x, int y, uint8_t ch, uint8_t attr) {
    if (on_screen(x, y)) con::put_cell(x, y, ch, attr);
}

void put_text(int x, int y, std::string_view text, uint8_t attr) {
    for (size_t i = 0; i < text.size(); ++i) put(x + int(i), y, uint8_t(text[i]), attr);
}

void darken(int x, int y) {
    if (!on_screen(x, y)) return;
    // Read back so the shadow keeps the character under it.
    con::Cell cell = con::get_cell(x, y);
    con::put_cell(x, y, cell.ch, uint8_t(cell.attr & kShadowMask));
}

// The window with its shadow, clipped to the screen: the area saved by `open` and
// put back by `close`.
struct Rect {
    int left, top, right, bottom;
    bool empty() const { return left > right || top > bottom; }
};

// The frame spans columns x to x+w+1 and rows y to y+h-1; one more column and row hold the shadow.
// For x 10, y 3, w 52, h 5 that is columns 10-64, rows 3-8, 55 by 6 cells, as many as open
// allocates.
Rect saved_rect(int x, int y, int w, int h) {
    return {std::max(x, 1), std::max(y, 1), std::min(x + w + 2, con::kColumns),
            std::min(y + h, con::kRows)};
}

// The window's inside, clipped to the screen.
Rect inside_rect(int x, int y, int w, int h) {
    // Inside the frame: columns x+1 to x+w, rows y+1 to y+h-2; a height below 3 leaves it empty.
    return {std::max(x + 1, 1), std::max(y + 1, 1), std::min(x + w, con::kColumns),
            std::min(y + h - 2, con::kRows)};
}

}  // namespace

int TextWindow::open(int x, int y, int w, int h, int wrap) {
    // Reopening puts back the cells under the old place before the new place is saved.
    if (is_open()) close();

    if (x < 0) {
        x = 0;
    } else if (x + w - 1 > con::kColumns) {
        // A window past the right edge is pulled left to end one column short of it: width 52
        // starts at kColumns-53.
        x = con::kColumns - 1 - w;
    }
    if (y < 0) {
        y = 0;
    } else if (y + h - 1 > con::kRows) {
        y = con::kRows - 1 - h;
    }

    // Every open resets the title colours, so set_title_colors must come after it.
    title_colour_ = frame_colour_;
    title_background_ = background_;
    left_ = x;
    top_ = y;
    width_ = w;
    height_ = h;
    cursor_x_ = 1;
    cursor_y_ = 1;
    overwrite_ = false;
    wrap_ = wrap != 0;

    // The place and state set above are kept even when opening fails.
    if (w < 0 || h < 0) return -1;
    // Two bytes a cell (character and attribute); the count must fit the allocator's 16 bits.
    uint32_t cells = uint32_t(w + 3) * uint32_t(h + 1);
    if (cells > 0xFFFF) return -1;
    MemoryBlock saved = MemoryBlock::allocate_n(uint16_t(cells), 2);
    MemoryBlock print_buffer = MemoryBlock::allocate(kPrintBufferBytes);
    if (!saved || !print_buffer) return -1;
    // The buffers are taken over only when both were allocated.
    saved_ = std::move(saved);
    print_buffer_ = std::move(print_buffer);

    Rect area = saved_rect(x, y, w, h);
    if (!area.empty()) {
        // Saved before the shadow and frame are drawn, so close puts back the cells as they were.
        con::gettext(area.left, area.top, area.right, area.bottom, saved_.as<uint8_t>());
    }

    // The shadow row below, columns x+1 to x+w+2, drawn only when it lies above the screen's last
    // row.
    if (y + h < con::kRows) {
        for (int c = x + 1; c <= std::min(x + w + 2, con::kColumns); ++c) darken(c, y + h);
    }
    // The shadow column right of the frame, rows y+1 to y+h.
    if (x + w + 2 < con::kColumns) {
        for (int r = y + 1; r <= std::min(y + h, con::kRows); ++r) darken(x + w + 2, r);
    }

    uint8_t frame = con::attribute_of(frame_colour_, background_);
    draw_top_frame();
    // Inside rows are filled with blanks in the frame's attribute; the text attribute comes only
    // with print.
    for (int r = y + 1; r <= y + h - 2; ++r) {
        put(x, r, kFrameVertical, frame);
        for (int c = x + 1; c <= x + w; ++c) put(c, r, ' ', frame);
        put(x + w + 1, r, kFrameVertical, frame);
    }
    put(x, y + h - 1, kFrameBottomLeft, frame);
    for (int c = x + 1; c <= x + w; ++c) put(c, y + h - 1, kFrameHorizontal, frame);
    put(x + w + 1, y + h - 1, kFrameBottomRight, frame);
    con::refresh();
    return 0;
}

void TextWindow::close() {
    if (!is_open()) return;
    Rect area = saved_rect(left_, top_, width_, height_);
    if (!area.empty()) {
        // The rectangle is computed again from the stored place, the same one open saved.
        con::puttext(area.left, area.top, area.right, area.bottom, saved_.as<uint8_t>());
    }
    saved_.reset();
    print_buffer_.reset();
    // The cursor goes to the screen's last cell.
    cursor_x_ = con::kColumns;
    cursor_y_ = con::kRows;
    overwrite_ = false;
}

void TextWindow::draw_top_frame() const {
    uint8_t frame = con::attribute_of(frame_colour_, background_);
    put(left_, top_, kFrameTopLeft, frame);
    for (int c = left_ + 1; c <= left_ + width_; ++c) put(c, top_, kFrameHorizontal, frame);
    put(left_ + width_ + 1, top_, kFrameTopRight, frame);
}

void TextWindow::set_title_colors(int colour, int background) {
    title_colour_ = colour;
    title_background_ = background;
}

void TextWindow::title(const char* format, ...) {
    if (!is_open()) return;
    char text[kTitleRoom + 1];
    va_list args;
    va_start(args, format);
    // The title is cut at kTitleRoom bytes.
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    draw_title_text(text);
    con::refresh();
}

void TextWindow::draw_title_text(const char* text) const {
    draw_top_frame();
    int length = int(strlen(text));
    // Cut to two less than the inner width, then centred: 20 bytes in width 52 start at column
    // left+17.
    length = std::min(length, std::max(width_ - 2, 0));
    put_text(left_ + 1 + (width_ - length) / 2, top_, std::string_view(text, size_t(length)),
             con::attribute_of(title_colour_, title_background_));
}

void TextWindow::enter(con::TextState& state) {
    // print pairs enter with leave, so the console's window, colours and cursor outside the call
    // stay as they were.
    state = con::save_state();
    con::window(1, 1, con::kColumns, con::kRows);
    con::textattr(con::attribute_of(text_colour_, background_));
    Rect inside = inside_rect(left_, top_, width_, height_);
    con::window(inside.left, inside.top, inside.right, inside.bottom);
    con::gotoxy(cursor_x_, cursor_y_);
    // What a carriage return left to be overwritten still is at the next print.
    con::TextState cursor = con::save_state();
    cursor.overwrite = overwrite_;
    con::restore_state(cursor);
}

void TextWindow::leave(const con::TextState& state) {
    // The cursor and overwrite state are kept for the next print in this window.
    cursor_x_ = con::wherex();
    cursor_y_ = con::wherey();
    overwrite_ = con::save_state().overwrite;
    con::restore_state(state);
}

void TextWindow::print(const char* format, ...) {
    // A window without an inside row (height below 3) has nowhere to print; the
    // console would otherwise keep the whole screen as its window.
    if (!is_open() || inside_rect(left_, top_, width_, height_).empty()) return;
    va_list args;
    va_start(args, format);
    char* const text = print_buffer_.as<char>();
    // Cut at kPrintBufferBytes; the buffer belongs to the open window.
    vsnprintf(text, kPrintBufferBytes, format, args);
    va_end(args);
    size_t length = strlen(text);
    // Without wrap the text is cut to the inner width, so one print stays on one row.
    if (!wrap_) length = std::min(length, size_t(width_));
    con::TextState state;
    enter(state);
    con::cputs(std::string_view(text, length));
    leave(state);
}

int TextWindow::message_box(int row, int height, const char* format, ...) {
    char text[kMessageRoom + 1];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    int length = std::min(int(strlen(text)), kMessageBoxMaxWidth - 2);
    int w = length + 2;
    // Centred on column 39: 30 bytes give width 32 and left column 23.
    int result = open(39 - w / 2, row, w, height, 0);
    if (result != 0) return result;
    if (inside_rect(left_, top_, width_, height_).empty()) return 0;
    con::TextState state;
    enter(state);
    // The text follows one blank.
    con::cputs(" ");
    con::cputs(std::string_view(text, size_t(length)));
    leave(state);
    return 0;
}

void TextWindow::set_cursor(int column, int row) {
    cursor_x_ = column;
    cursor_y_ = row;
    overwrite_ = false;
}

void TextWindow::set_colors(int text, int background, int frame) {
    text_colour_ = text;
    // -1 keeps the current background or frame colour.
    if (background != -1) background_ = background;
    if (frame != -1) frame_colour_ = frame;
}

void TextWindow::set_field_colors(int text, int text_edited, int background) {
    field_colour_ = text;
    field_colour_edited_ = text_edited;
    field_background_ = background;
}

int rallye::open(int text, int background, int frame, int x, int y, int w) {
    set_colors(text, background, frame);
    // Any failure of the window is returned as 1.
    if (TextWindow::open(x, y, w, kRallyeHeight, 0) != 0) return 1;
    percent_ = 0;
    draw_bar();
    // The bar's own shadow, right of it and below it.
    uint8_t shadow = con::attribute_of(15 - (text_colour_ & 15), background_);
    put(left() + width(), top() + 2, kBarShadowRight, shadow);
    // The row below the bar starts one column right of it and is as long.
    for (int i = 0; i < width() - 2; ++i) put(left() + 3 + i, top() + 3, kBarShadowBelow, shadow);
    con::refresh();
    return 0;
}

void rallye::set(int percent) {
    percent = std::clamp(percent, 0, 100);
    // When closed the value is still stored, though the next open starts again from 0.
    if (percent == percent_ && is_open()) return;  // the bar shows it already
    percent_ = percent;
    if (!is_open()) return;
    draw_bar();
    con::refresh();
}

void rallye::add(int amount) {
    set(int(std::clamp<long long>(static_cast<long long>(percent_) + amount, 0, 100)));
}

void rallye::close() {
    TextWindow::close();
    percent_ = 0;
}

void rallye::draw_bar() const {
    int t = text_colour_ & 15;
    // The background is 7 minus the text colour's low three bits: text 15 gives 0, text 14 gives
    // 1.
    uint8_t bar = con::attribute_of(t, 7 - t % 8);
    int cells = width() - 2;
    // Rounds down: width 52 gives 50 cells, and 33 percent fills 16.
    int filled = cells * percent_ / 100;
    for (int i = 0; i < cells; ++i) {
        put(left() + 2 + i, top() + 2, i < filled ? kBarFilled : kBarEmpty, bar);
    }
    char number[16];
    // Four characters, as " 33%", written onto the bottom frame at width minus 6.
    snprintf(number, sizeof number, "%3i%%", percent_);
    put_text(left() + width() - 6, top() + 4, number, con::attribute_of(text_colour_, background_));
}

}  // namespace kavrin
