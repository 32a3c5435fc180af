// The 80x25 text console: the grid, windows, colours, cursor, scrolling, saved
// rectangles and the keyboard queue; the renderers draw what changes here.
#include "platform/console.h"

#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <utility>

#include "platform/breaks.h"
#include "platform/console_render.h"

namespace con {

namespace {

constexpr uint8_t kDefaultAttr = 0x07;

render::Grid g_grid;
TextState g_state;
Renderer g_renderer = Renderer::grid_only;
uint32_t g_dirty_rows = 0;  // bit n: row n + 1 changed since the last draw
bool g_bell = false;
std::deque<int> g_keys;              // keys read or queued by tests, not yet taken
std::function<void()> g_key_source;  // tests: asked for keys when none are queued

bool valid_rect(int left, int top, int right, int bottom) {
    return left >= 1 && top >= 1 && right <= kColumns && bottom <= kRows && left <= right &&
           top <= bottom;
}

void mark_row(int y) {
    g_dirty_rows |= 1u << (y - 1);
}

void set_cell(int x, int y, uint8_t ch, uint8_t attr) {
    Cell& c = g_grid[y - 1][x - 1];
    c.ch = ch;
    c.attr = attr;
    mark_row(y);
}

void fill(int left, int top, int right, int bottom, uint8_t attr) {
    for (int y = top; y <= bottom; ++y) {
        for (int x = left; x <= right; ++x) set_cell(x, y, ' ', attr);
    }
}

// Moves the inside of the active window up one row; the new bottom row is blank in
// the current attribute.
void scroll_window_up() {
    const TextState& s = g_state;
    for (int y = s.top; y < s.bottom; ++y) {
        std::memcpy(&g_grid[y - 1][s.left - 1], &g_grid[y][s.left - 1],
                    sizeof(Cell) * static_cast<size_t>(s.right - s.left + 1));
        mark_row(y);
    }
    fill(s.left, s.bottom, s.right, s.bottom, s.attr);
}

void keep_cursor_in_window() {
    TextState& s = g_state;
    if (s.cursor_x < s.left) s.cursor_x = s.left;
    if (s.cursor_x > s.right) s.cursor_x = s.right;
    if (s.cursor_y < s.top) s.cursor_y = s.top;
    if (s.cursor_y > s.bottom) s.cursor_y = s.bottom;
}

// When the terminal was last drawn; a screen refreshes about 60 times a second, and
// frames drawn faster than that are never seen, only paid for.
constexpr int64_t kFrameNs = 1000000000 / 60;
int64_t g_last_frame_ns = INT64_MIN / 2;

int64_t monotonic_ns() {
    struct timespec ts;
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

enum class Draw {
    when_due,  // at most one frame per screen refresh; later changes wait for the next
    now,       // before the program waits (a key, a tone, a child) or ends
    full,      // everything again, after something else wrote to the terminal
};

// Draws what changed (terminal) and forgets the changes. A frame that is not due yet
// keeps the changes for the next one.
void update(Draw how = Draw::when_due) {
    if (g_renderer == Renderer::terminal) {
        if (how == Draw::when_due) {
            const int64_t now = monotonic_ns();
            if (now - g_last_frame_ns < kFrameNs) return;
            g_last_frame_ns = now;
        } else {
            g_last_frame_ns = monotonic_ns();
        }
        render::terminal_draw(g_grid, g_dirty_rows, how == Draw::full, g_state.cursor_x,
                              g_state.cursor_y, g_bell);
    }
    g_dirty_rows = 0;
    g_bell = false;
}

bool stdout_is_terminal() {
    if (!::isatty(1)) return false;
    const char* term = std::getenv("TERM");
    return term != nullptr && *term != '\0' && std::strcmp(term, "dumb") != 0;
}

void shutdown_at_exit() {
    shutdown();
}

}  // namespace

void init(Renderer renderer) {
    if (render::terminal_active()) render::terminal_end();
    if (renderer == Renderer::automatic) {
        renderer = stdout_is_terminal() ? Renderer::terminal : Renderer::plain;
    }
    g_renderer = renderer;
    g_state = TextState{};
    fill(1, 1, kColumns, kRows, kDefaultAttr);
    g_keys.clear();
    g_bell = false;
    render::plain_reset();
    if (renderer == Renderer::terminal) {
        static bool exit_hook = false;
        if (!exit_hook) {
            std::atexit(shutdown_at_exit);
            exit_hook = true;
        }
        render::terminal_begin();
        update(Draw::full);
    }
    g_dirty_rows = 0;
}

void shutdown() {
    if (!render::terminal_active()) return;
    update(Draw::now);  // the last frame stays on the screen
    render::terminal_end();
}

void shutdown_in_signal() {
    if (render::terminal_active()) render::terminal_end();
}

Renderer active_renderer() {
    return g_renderer;
}

TextState save_state() {
    return g_state;
}

void restore_state(const TextState& state) {
    if (valid_rect(state.left, state.top, state.right, state.bottom)) {
        g_state = state;
    } else {
        g_state.attr = state.attr;
    }
    keep_cursor_in_window();
    update();
}

void window(int left, int top, int right, int bottom) {
    if (!valid_rect(left, top, right, bottom)) return;
    g_state.left = left;
    g_state.top = top;
    g_state.right = right;
    g_state.bottom = bottom;
    g_state.cursor_x = left;
    g_state.cursor_y = top;
    g_state.overwrite = false;
    update();
}

void clrscr() {
    fill(g_state.left, g_state.top, g_state.right, g_state.bottom, g_state.attr);
    g_state.cursor_x = g_state.left;
    g_state.cursor_y = g_state.top;
    g_state.overwrite = false;
    update();
}

void gotoxy(int x, int y) {
    int sx = g_state.left + x - 1;
    int sy = g_state.top + y - 1;
    if (x < 1 || y < 1 || sx > g_state.right || sy > g_state.bottom) return;
    g_state.cursor_x = sx;
    g_state.cursor_y = sy;
    g_state.overwrite = false;
    update();
}

int wherex() {
    return g_state.cursor_x - g_state.left + 1;
}
int wherey() {
    return g_state.cursor_y - g_state.top + 1;
}

void textattr(uint8_t attr) {
    g_state.attr = attr;
}
uint8_t text_attribute() {
    return g_state.attr;
}

uint8_t attribute_of(int colour, int background) {
    return static_cast<uint8_t>((colour & 0x8F) | ((background & 0x07) << 4));
}

void textcolor(int colour) {
    g_state.attr = attribute_of(colour, g_state.attr >> 4);
}

void textbackground(int colour) {
    g_state.attr = attribute_of(g_state.attr, colour);
}

void cputs(std::string_view text) {
    TextState& s = g_state;
    // Only the scrolling message area (full width) reaches stdout; text windows and
    // progress bars stay in the grid.
    if (g_renderer == Renderer::plain && s.left == 1 && s.right == kColumns) {
        render::plain_text(text);
    }
    keep_cursor_in_window();
    const bool redraws = text.find('\b') != std::string_view::npos;
    for (char c : text) {
        switch (c) {
            case '\a':
                g_bell = true;
                break;
            case '\b':
                if (s.cursor_x > s.left) --s.cursor_x;
                break;
            case '\n':
                ++s.cursor_y;
                s.overwrite = false;
                break;
            case '\r':
                s.cursor_x = s.left;
                s.overwrite = true;
                break;
            default:
                if (s.overwrite && !redraws) {
                    fill(s.cursor_x, s.cursor_y, s.right, s.cursor_y, s.attr);
                    s.overwrite = false;
                }
                set_cell(s.cursor_x, s.cursor_y, static_cast<uint8_t>(c), s.attr);
                if (++s.cursor_x > s.right) {
                    s.cursor_x = s.left;
                    ++s.cursor_y;
                }
        }
        if (s.cursor_y > s.bottom) {
            scroll_window_up();
            s.cursor_y = s.bottom;
        }
    }
    update();
}

void put_cell(int x, int y, uint8_t ch, uint8_t attr) {
    if (x < 1 || y < 1 || x > kColumns || y > kRows) return;
    set_cell(x, y, ch, attr);
}

Cell get_cell(int x, int y) {
    if (x < 1 || y < 1 || x > kColumns || y > kRows) return Cell{};
    return g_grid[y - 1][x - 1];
}

void gettext(int left, int top, int right, int bottom, void* buffer) {
    if (!valid_rect(left, top, right, bottom) || buffer == nullptr) return;
    auto* out = static_cast<uint8_t*>(buffer);
    for (int y = top; y <= bottom; ++y) {
        for (int x = left; x <= right; ++x) {
            const Cell& c = g_grid[y - 1][x - 1];
            *out++ = c.ch;
            *out++ = c.attr;
        }
    }
}

void puttext(int left, int top, int right, int bottom, const void* buffer) {
    if (!valid_rect(left, top, right, bottom) || buffer == nullptr) return;
    const auto* in = static_cast<const uint8_t*>(buffer);
    for (int y = top; y <= bottom; ++y) {
        for (int x = left; x <= right; ++x) {
            set_cell(x, y, in[0], in[1]);
            in += 2;
        }
    }
    update();
}

bool kbhit() {
    update(Draw::now);
    if (g_keys.empty() && g_renderer == Renderer::terminal) render::terminal_read_keys(g_keys, 0);
    return !g_keys.empty();
}

int getch() {
    update(Draw::now);
    for (;;) {
        if (!g_keys.empty()) {
            int key = g_keys.front();
            g_keys.pop_front();
            return key;
        }
        if (g_renderer != Renderer::terminal) {
            if (!g_key_source) return -1;
            g_key_source();
            if (g_keys.empty()) return -1;
            continue;
        }
        if (!render::terminal_read_keys(g_keys, -1)) return -1;
        // Woken without a key: a signal, perhaps the break.
        if (g_keys.empty()) dos::check_break();
    }
}

void push_key_for_test(int key) {
    g_keys.push_back(key);
}

void set_key_source_for_test(std::function<void()> source) {
    g_key_source = std::move(source);
}

std::string_view row_text_for_test(int y, char* buffer80) {
    if (y < 1 || y > kRows || buffer80 == nullptr) return {};
    for (int x = 0; x < kColumns; ++x) buffer80[x] = static_cast<char>(g_grid[y - 1][x].ch);
    return std::string_view(buffer80, kColumns);
}

void flush() {
    update(Draw::now);
}

void refresh() {
    update();
}

void repaint() {
    if (g_renderer != Renderer::terminal || !render::terminal_active()) return;
    render::terminal_keyboard_mode();
    update(Draw::full);
}

}  // namespace con
