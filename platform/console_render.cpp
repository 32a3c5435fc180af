// The console's outputs: CP437 as UTF-8, the terminal renderer with its keyboard,
// and the plain renderer's message lines.
#include "platform/console_render.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <string>

namespace con {

namespace {

// The glyph of every CP437 byte, as the PC's character generator shows it.
constexpr uint16_t kCp437[256] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  //
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  //
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  //
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  //
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,  //
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,  //
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,  //
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,  //
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,  //
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,  //
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,  //
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,  //
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,  //
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,  //
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,  //
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,  //
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  //
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  //
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  //
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  //
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  //
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  //
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  //
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  //
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  //
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  //
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  //
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  //
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  //
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  //
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  //
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  //
};

void append_utf8(std::string& out, uint8_t ch) {
    uint32_t u = kCp437[ch];
    if (u < 0x80) {
        out.push_back(static_cast<char>(u));
    } else if (u < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (u >> 6)));
        out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xE0 | (u >> 12)));
        out.push_back(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
    }
}

// The CP437 byte that shows a typed character, 0 when there is none.
uint8_t cp437_from_unicode(uint32_t u) {
    for (int i = 0x80; i < 256; ++i) {
        if (kCp437[i] == u) return static_cast<uint8_t>(i);
    }
    return 0;
}

}  // namespace

std::string cp437_to_utf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) append_utf8(out, static_cast<uint8_t>(c));
    return out;
}

namespace render {

void write_all(int fd, const char* data, size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
}

// ---------------------------------------------------------------- terminal

namespace {

// Everything the signal-safe end needs is prepared before it can run.
struct termios g_saved_termios;
volatile sig_atomic_t g_termios_saved = 0;
volatile sig_atomic_t g_terminal_on = 0;
// Colours and attributes back to normal, line wrap and cursor on, below the screen.
constexpr char kTerminalRestore[] = "\x1b[0m\x1b[?7h\x1b[?25h\x1b[25;1H\r\n";

Grid g_shown;           // what the terminal shows now
int g_shown_attr = -1;  // the terminal's current attribute, -1 unknown
int g_term_x = -1;      // where the terminal's cursor is (0-based), -1 unknown
int g_term_y = -1;
std::string g_out;    // reused output buffer
std::string g_input;  // bytes read but not yet turned into keys
bool g_keyboard_gone = false;

// PC colour numbers (blue 1, red 4) to ANSI colour numbers (red 1, blue 4).
constexpr int kAnsiColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

void append_number(std::string& out, int n) {
    char digits[12];
    int len = 0;
    do {
        digits[len++] = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n > 0);
    while (len > 0) out.push_back(digits[--len]);
}

void append_cursor_move(std::string& out, int x0, int y0) {
    out += "\x1b[";
    append_number(out, y0 + 1);
    out.push_back(';');
    append_number(out, x0 + 1);
    out.push_back('H');
}

void append_attribute(std::string& out, uint8_t attr) {
    int fg = attr & 0x0F;
    int bg = (attr >> 4) & 0x07;
    out += "\x1b[0;";
    append_number(out, fg < 8 ? 30 + kAnsiColour[fg] : 90 + kAnsiColour[fg - 8]);
    out.push_back(';');
    append_number(out, 40 + kAnsiColour[bg]);
    if (attr & 0x80) out += ";5";
    out.push_back('m');
}

// Reads what stdin has, waiting up to timeout_ms for the first byte. False on EOF
// or a read error (the keyboard is gone); true otherwise, also when interrupted.
bool read_input(int timeout_ms) {
    struct pollfd p = {0, POLLIN, 0};
    int r = ::poll(&p, 1, timeout_ms);
    if (r <= 0) return true;
    char buf[256];
    ssize_t n = ::read(0, buf, sizeof buf);
    if (n > 0) {
        g_input.append(buf, static_cast<size_t>(n));
        return true;
    }
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return true;
    g_keyboard_gone = true;
    return false;
}

// How long the rest of an escape sequence or a UTF-8 character may take to arrive.
constexpr int kSequenceWaitMs = 30;

// Keys that arrive as escape sequences, by the sequence's final byte ("ESC [ A",
// "ESC O P") or, for "ESC [ n ~", by its number; with their PC scan codes.
struct SequenceKey {
    int code;
    int scan;
};
constexpr SequenceKey kKeysByFinalByte[] = {
    {'A', 72}, {'B', 80}, {'C', 77}, {'D', 75},  // up, down, right, left
    {'H', 71}, {'F', 79},                        // home, end
    {'P', 59}, {'Q', 60}, {'R', 61}, {'S', 62},  // F1-F4
    {'Z', 15},                                   // shift-tab ("ESC [ Z")
};
constexpr SequenceKey kKeysByNumber[] = {
    {1, 71},   {7, 71},   {4, 79},  {8, 79},             // home, end
    {2, 82},   {3, 83},   {5, 73},  {6, 81},             // insert, delete, page up, page down
    {11, 59},  {12, 60},  {13, 61}, {14, 62}, {15, 63},  // F1-F5
    {17, 64},  {18, 65},  {19, 66}, {20, 67}, {21, 68},  // F6-F10
    {23, 133}, {24, 134},                                // F11, F12
};

// The scan code of a CSI ("ESC [") or SS3 ("ESC O") key sequence, 0 when unknown.
int scan_code(std::string_view params, char final_byte) {
    if (final_byte != '~') {
        for (const SequenceKey& k : kKeysByFinalByte) {
            if (k.code == final_byte) return k.scan;
        }
        return 0;
    }
    int n = 0;
    for (char c : params) {
        if (c < '0' || c > '9') break;
        n = n * 10 + (c - '0');
        if (n > 1000) return 0;
    }
    for (const SequenceKey& k : kKeysByNumber) {
        if (k.code == n) return k.scan;
    }
    return 0;
}

// Turns the bytes read into DOS keys.
void decode_input(std::deque<int>& keys) {
    while (!g_input.empty()) {
        auto b = static_cast<uint8_t>(g_input[0]);
        if (b == 0x1B) {
            if (g_input.size() == 1) read_input(kSequenceWaitMs);
            if (g_input.size() == 1 || (g_input[1] != '[' && g_input[1] != 'O')) {
                keys.push_back(27);
                g_input.erase(0, 1);
                continue;
            }
            size_t end = 2;
            for (;;) {
                while (end < g_input.size() && !(g_input[end] >= 0x40 && g_input[end] <= 0x7E)) {
                    ++end;
                }
                if (end < g_input.size() || end > 16) break;
                size_t before = g_input.size();
                read_input(kSequenceWaitMs);
                if (g_input.size() == before) break;
            }
            if (end >= g_input.size()) {
                // An incomplete sequence: the Esc key followed by ordinary keys.
                keys.push_back(27);
                g_input.erase(0, 1);
                continue;
            }
            int scan = scan_code(std::string_view(g_input).substr(2, end - 2), g_input[end]);
            if (scan != 0) {
                keys.push_back(0);
                keys.push_back(scan);
            }
            g_input.erase(0, end + 1);
            continue;
        }
        if (b >= 0xC0) {
            // A UTF-8 character: shown by its CP437 byte when it has one.
            size_t len = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
            if (g_input.size() < len) read_input(kSequenceWaitMs);
            if (g_input.size() < len) {
                g_input.erase(0, 1);
                continue;
            }
            uint32_t u = b & (len == 2 ? 0x1F : len == 3 ? 0x0F : 0x07);
            for (size_t i = 1; i < len; ++i) u = (u << 6) | (g_input[i] & 0x3F);
            uint8_t ch = cp437_from_unicode(u);
            if (ch != 0) keys.push_back(ch);
            g_input.erase(0, len);
            continue;
        }
        g_input.erase(0, 1);
        if (b >= 0x80) continue;  // a stray continuation byte
        if (b == 0x7F) b = 8;     // the Backspace key
        if (b == '\n') b = 13;    // Enter
        keys.push_back(b);
    }
}

}  // namespace

void terminal_keyboard_mode() {
    if (!g_termios_saved) return;
    struct termios t = g_saved_termios;
    t.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    t.c_lflag |= ISIG;  // Ctrl-C stays the break
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    ::tcsetattr(0, TCSANOW, &t);
}

void terminal_begin() {
    g_termios_saved = 0;
    if (::isatty(0) && ::tcgetattr(0, &g_saved_termios) == 0) g_termios_saved = 1;
    g_input.clear();
    g_keyboard_gone = false;
    g_shown_attr = -1;
    g_term_x = g_term_y = -1;
    terminal_keyboard_mode();
    g_terminal_on = 1;
    static constexpr char kStart[] = "\x1b[0m\x1b[?7l\x1b[H\x1b[2J";
    write_all(1, kStart, sizeof kStart - 1);
}

void terminal_end() {
    if (!g_terminal_on) return;
    g_terminal_on = 0;
    if (g_termios_saved) ::tcsetattr(0, TCSANOW, &g_saved_termios);
    write_all(1, kTerminalRestore, sizeof kTerminalRestore - 1);
}

bool terminal_active() {
    return g_terminal_on != 0;
}

void terminal_draw(const Grid& grid, uint32_t dirty_rows, bool full, int cursor_x, int cursor_y,
                   bool bell) {
    if (!g_terminal_on) return;
    std::string& out = g_out;
    out.clear();
    bool drawn = false;
    if (full) g_shown_attr = -1;
    for (int y = 0; y < kRows; ++y) {
        if (!full && !(dirty_rows & (1u << y))) continue;
        for (int x = 0; x < kColumns; ++x) {
            const Cell& c = grid[y][x];
            Cell& shown = g_shown[y][x];
            if (!full && c.ch == shown.ch && c.attr == shown.attr) continue;
            if (!drawn) {
                out += "\x1b[?25l";  // no cursor flicker while drawing
                drawn = true;
            }
            if (x != g_term_x || y != g_term_y) append_cursor_move(out, x, y);
            if (c.attr != g_shown_attr) {
                append_attribute(out, c.attr);
                g_shown_attr = c.attr;
            }
            append_utf8(out, c.ch);
            shown = c;
            g_term_x = x + 1;
            g_term_y = y;
        }
    }
    if (cursor_x - 1 != g_term_x || cursor_y - 1 != g_term_y) {
        append_cursor_move(out, cursor_x - 1, cursor_y - 1);
        g_term_x = cursor_x - 1;
        g_term_y = cursor_y - 1;
    }
    if (drawn) out += "\x1b[?25h";
    if (bell) out.push_back('\a');
    if (!out.empty()) write_all(1, out.data(), out.size());
}

bool terminal_read_keys(std::deque<int>& keys, int timeout_ms) {
    if (!g_terminal_on || !g_termios_saved || g_keyboard_gone) return false;
    bool ok = read_input(timeout_ms);
    // Everything that is already there, without waiting again.
    while (ok && !g_input.empty()) {
        size_t before = g_input.size();
        ok = read_input(0);
        if (g_input.size() == before) break;
    }
    decode_input(keys);
    return ok || !keys.empty();
}

// ---------------------------------------------------------------- plain

namespace {

// The line being written and where the next character goes. After a CR the line is
// to be overwritten: the next character cuts it there, so that a progress text ended
// by CR is never printed.
std::string g_line;
size_t g_column = 0;
bool g_overwrite = false;
// A redraw was left out and nothing was printed since: the line end that closes it
// on the screen would print an empty line.
bool g_after_redraw = false;

}  // namespace

void plain_text(std::string_view text) {
    // A text that backs up over what was written redraws it in place (a part counter,
    // a spinner, a countdown): without a terminal it is left out, so that every line
    // printed is whole.
    if (text.find('\b') != std::string_view::npos) {
        g_after_redraw = true;
        return;
    }
    for (char c : text) {
        if (c == '\n' && g_after_redraw && g_line.empty()) {
            g_after_redraw = false;
            continue;
        }
        if (c != '\r') g_after_redraw = false;
        switch (c) {
            case '\r':
                g_column = 0;
                g_overwrite = true;
                break;
            case '\a':
                break;
            case '\n': {
                std::string out = cp437_to_utf8(g_line);
                out.push_back('\n');
                std::fflush(stdout);
                write_all(1, out.data(), out.size());
                g_line.clear();
                g_column = 0;
                g_overwrite = false;
                break;
            }
            default:
                if (g_overwrite) {
                    g_line.resize(g_column);
                    g_overwrite = false;
                }
                g_line.push_back(c);
                g_column = g_line.size();
        }
    }
}

void plain_reset() {
    g_line.clear();
    g_column = 0;
    g_overwrite = false;
    g_after_redraw = false;
}

}  // namespace render
}  // namespace con
