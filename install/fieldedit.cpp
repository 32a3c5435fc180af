// The field editor works on a copy of the text in program memory and shows a
// window-wide slice of it: width - 1 columns of text, and, when the text can be
// longer than that, a marker in the last column that says whether more follows.
#include "install/fieldedit.h"

#include <algorithm>
#include <cstring>

#include "platform/console.h"
#include "platform/speaker.h"
#include "runtime/memory.h"

namespace install {

namespace {

// Key codes as read_key returns them for ordinary keys. Character 0 means an extended key, and its
// scan code comes with it.
constexpr int kEnter = 13;
constexpr int kEsc = 27;
constexpr int kTab = 9;
constexpr int kBackspace = 8;
constexpr int kCtrlY = 25;
constexpr int kFirstPrintable = 32;

// Scan codes, which only count when the character is 0.
constexpr int kScanShiftTab = 15;
constexpr int kScanHome = 71;
constexpr int kScanLeft = 75;
constexpr int kScanRight = 77;
constexpr int kScanEnd = 79;
constexpr int kScanIns = 82;
constexpr int kScanDel = 83;

constexpr char kMoreMarker = '+';
constexpr char kEndMarker = char(254);  // a small block
constexpr int kRefusalHz = 200;
constexpr int kRefusalMs = 200;

// The characters a path may hold besides ASCII letters and digits. char_filter looks them up after
// upper case has been lowered. kPathListSet differs only by ";".
constexpr std::string_view kPathSet =
    "\x8E\x99\x9A\x84\x94\x81\xE1"
    "_^$~!#%&-{}()@':\\.";
constexpr std::string_view kPathListSet =
    "\x8E\x99\x9A\x84\x94\x81\xE1"
    "_^$~!#%&-{}()@':\\.;";

// Reset at the start of every edit_field call, so field_error() reports only the latest edit.
int g_field_error = 0;

bool is_ascii_letter(int c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool is_ascii_digit(int c) {
    return c >= '0' && c <= '9';
}

// The field on the screen and the state of one edit.
class Field {
  public:
    // The field starts wherever the console cursor is when the Field is made, so the caller must
    // place the window's cursor first.
    Field(kavrin::TextWindow& window, char* work, int size, int width)
        : window_(window),
          work_(work),
          size_(size),
          width_(width),
          x_(con::wherex()),
          y_(con::wherey()) {}

    // Text longer than size - 1 characters is cut. The cursor and the slice go back to the start
    // of the text.
    void load(const std::string& text) {
        const size_t n = std::min(text.size(), size_t(size_ - 1));
        std::memcpy(work_, text.data(), n);
        work_[n] = '\0';
        length_ = int(n);
        column_ = 0;
        offset_ = 0;
    }
    std::string text() const { return std::string(work_, size_t(length_)); }

    void use_field_colours() const {
        con::textcolor(window_.field_colour());
        con::textbackground(window_.field_background());
    }
    void use_edited_colour() const { con::textcolor(window_.field_colour_edited()); }

    // The preset, shown selected.
    void show_selected() const {
        // The whole slice is first drawn in the field colours, which keeps the trailing blanks and
        // the marker plain. The visible text is then drawn over it with the foreground's low seven
        // bits flipped and the background complemented. The cursor ends at the field's start.
        use_field_colours();
        draw(0);
        con::textcolor(window_.field_colour() ^ 0x7F);
        con::textbackground(~window_.field_background());
        con::gotoxy(x_, y_);
        const int shown = std::min(length_, visible());
        con::cputs(std::string_view(work_, size_t(shown)));
        con::gotoxy(x_, y_);
        use_field_colours();
    }

    // The text from `from` in the current colours, the marker, and the cursor.
    void draw(int from) const {
        con::gotoxy(x_, y_);
        // The marker appears only when size exceeds width, which is when the text can be longer
        // than the width - 1 columns shown. '+' appears as soon as the text fills every visible
        // column, even when it fits exactly.
        if (scrolls()) {
            con::gotoxy(x_ + width_ - 1, y_);
            con::cputs(std::string_view(length_ >= visible() ? &kMoreMarker : &kEndMarker, 1));
            con::gotoxy(x_, y_);
        }
        // Padding with blanks to the full slice overwrites whatever a longer text left behind.
        std::string slice(size_t(visible()), ' ');
        const int n = std::clamp(length_ - from, 0, visible());
        if (n > 0) std::memcpy(slice.data(), work_ + from, size_t(n));
        con::cputs(slice);
    }
    void redraw() const {
        draw(offset_);
        // column_ counts from the slice's left edge, while the text position is offset_ + column_.
        con::gotoxy(x_ + column_, y_);
    }
    void cursor_to_start() const { con::gotoxy(x_, y_); }

    void clear() {
        length_ = 0;
        work_[0] = '\0';
        column_ = 0;
        offset_ = 0;
    }
    void left() {
        // At column 0 the slice scrolls back one character instead. At the very start of the text
        // nothing moves.
        if (column_ > 0) {
            --column_;
        } else if (offset_ > 0) {
            --offset_;
        }
    }
    void right() {
        if (position() >= length_) return;
        // The cursor can reach column width - 1, the marker's column, one past the slice; from
        // there the slice scrolls. The cursor never passes the end of the text.
        if (column_ < width_ - 1) {
            ++column_;
        } else {
            ++offset_;
        }
    }
    void home() {
        column_ = 0;
        offset_ = 0;
    }
    void end() {
        // Example with width 68 (67 visible) and 70 characters: offset becomes 3 and column 67.
        // The slice shows characters 3 to 69, and the cursor sits just after them on the marker
        // column.
        if (length_ >= visible()) {
            offset_ = length_ - visible();
            column_ = width_ - 1;
        } else {
            offset_ = 0;
            column_ = length_;
        }
    }
    void erase_at_position() {
        // Deletes the character under the cursor. The memmove also moves the terminating NUL down
        // one place.
        const int at = position();
        if (at >= length_) return;
        std::memmove(work_ + at, work_ + at + 1, size_t(length_ - at));
        --length_;
    }
    // Types one accepted character; false when the text is full.
    bool type(char c, bool insert) {
        const int at = position();
        const bool at_end = at >= length_;
        // A full text (size - 1 characters) can still be overwritten inside, but nothing can be
        // inserted or appended.
        if (length_ >= size_ - 1 && (insert || at_end)) return false;
        if (at_end) {
            ++length_;
        } else if (insert) {
            std::memmove(work_ + at + 1, work_ + at, size_t(length_ - at));
            ++length_;
        }
        work_[at] = c;
        work_[length_] = '\0';
        // At the last column the slice scrolls instead, so the cursor stays just after the typed
        // character. Example: appending at column 67 with offset 3 leaves offset 4.
        if (column_ < width_ - 1) {
            ++column_;
        } else if (at < length_) {
            ++offset_;
        }
        return true;
    }

  private:
    int visible() const { return width_ - 1; }
    bool scrolls() const { return width_ < size_; }
    int position() const { return offset_ + column_; }

    kavrin::TextWindow& window_;
    char* work_;
    const int size_;
    const int width_;
    const int x_;
    const int y_;
    int length_ = 0;
    int column_ = 0;
    int offset_ = 0;
};

// Shift-Tab is the only extended key that ends editing.
bool ends_editing(int character, int scan) {
    return character == kEnter || character == kEsc || character == kTab ||
           (character == 0 && scan == kScanShiftTab);
}

// Character 0 reaches this point only as Shift-Tab, because ends_editing lets no other extended
// key out. Enter and Esc both give kFieldDone.
int result_of(int character) {
    if (character == kTab) return kFieldTab;
    if (character == 0) return kFieldBackTab;
    return kFieldDone;
}

}  // namespace

int read_key(int& character, int& scan_code) {
    character = con::getch();
    scan_code = 0;
    if (character < 0) {
        character = kEsc;  // the keyboard is gone
    } else if (character == 0) {
        // A failed second read gives scan 0, which matches none of the scan constants.
        scan_code = std::max(con::getch(), 0);
    }
    return character;
}

int field_error() {
    return g_field_error;
}

int edit_field(kavrin::TextWindow& window, std::string& text, int size, int width,
               std::string_view allowed, CharFilter filter, Recheck recheck) {
    g_field_error = 0;
    // A size of 0 or less gets an empty block and is handled like a failed allocation.
    kavrin::MemoryBlock block =
        size > 0 ? kavrin::MemoryBlock::allocate(uint16_t(size)) : kavrin::MemoryBlock();
    // On this failure the text, the window and the cursor stay untouched.
    if (!block || width < 1) {
        g_field_error = -1;
        return kFieldDone;
    }
    std::memset(block.as<char>(), ' ', size_t(size - 1));

    con::TextState state;
    window.enter(state);
    Field field(window, block.as<char>(), size, width);
    bool first_key = true;
    bool insert = true;
    int character = 0;
    int scan = 0;
    for (;;) {
        field.load(text);
        field.show_selected();
        do {
            read_key(character, scan);
            // The first printable key replaces the selected preset, even if the filter or the
            // allowed set then refuses it. Any other first key keeps the preset.
            if (first_key && character >= kFirstPrintable) field.clear();
            first_key = false;
            // The filter sees printable keys only. Its refusal (-1, or 0 from alnum_char_filter)
            // is below 32, so the key is then neither typed nor beeped and does not end editing.
            if (filter != nullptr && character >= kFirstPrintable) character = filter(character);

            if (character == kCtrlY) field.clear();
            // Backspace moves left here and is deleted below, which removes the character before
            // the old cursor position.
            if ((character == 0 && scan == kScanLeft) || character == kBackspace) field.left();
            if (character == 0 && scan == kScanRight) field.right();
            if (character == 0 && scan == kScanHome) field.home();
            if (character == 0 && scan == kScanEnd) field.end();
            if (character == kBackspace || (character == 0 && scan == kScanDel)) {
                field.erase_at_position();
                // Zeroing both codes stops this key from matching any later test in this round,
                // the Ins toggle and ends_editing included.
                character = 0;
                scan = 0;
            }
            if (character == 0 && scan == kScanIns) insert = !insert;

            if (character >= kFirstPrintable) {
                // An empty allowed set lets every printable character through.
                const bool in_set =
                    allowed.empty() || allowed.find(char(character)) != std::string_view::npos;
                if (!in_set || !field.type(char(character), insert)) {
                    dos::tone(kRefusalHz, kRefusalMs);
                }
            }
            field.redraw();
        } while (!ends_editing(character, scan));

        // After Esc the text keeps its old value, yet the recheck still runs on it.
        if (character != kEsc) text = field.text();
        field.use_edited_colour();
        // A non-zero recheck reloads the text and shows it selected again. first_key is already
        // false by then, so typing no longer clears it.
        if (recheck == nullptr || recheck(text) == 0) break;
    }
    // The final state is drawn from the text's start in the edited colour, with the cursor at the
    // field's start.
    field.load(text);
    field.draw(0);
    field.cursor_to_start();
    window.leave(state);
    return result_of(character);
}

int char_filter(int key, std::string_view set) {
    // Upper case is lowered before the set lookup, so a set needs only lower-case letters.
    if (key >= 'A' && key <= 'Z') return key - 'A' + 'a';
    if (key < kFirstPrintable) return key;
    // Keys above 0xFF are never looked up in the set.
    if (key <= 0xFF && set.find(char(key)) != std::string_view::npos) return key;
    if (is_ascii_letter(key) || is_ascii_digit(key)) return key;
    return -1;
}

int path_char_filter(int key) {
    return char_filter(key, kPathSet);
}

int path_list_char_filter(int key) {
    return char_filter(key, kPathListSet);
}

int alnum_char_filter(int key) {
    // Unlike char_filter, a refusal here is 0, and letters keep their case.
    if (is_ascii_letter(key) || is_ascii_digit(key) || (key >= 0 && key < kFirstPrintable)) {
        return key;
    }
    return 0;
}

}  // namespace install
