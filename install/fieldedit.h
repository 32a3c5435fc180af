// The one-line text-entry field inside a text window (scrolling, insert and overwrite,
// filtered typing), the key reader and the character filters.
#pragma once

#include <string>
#include <string_view>

#include "ui/textwin.h"

namespace install {

// How editing ended: Enter or Esc, Tab, Shift-Tab.
constexpr int kFieldDone = 0;
constexpr int kFieldTab = -3;
constexpr int kFieldBackTab = -2;

// Reads one key: an ordinary key gives its character and scan code 0, an extended key
// character 0 and its scan code. Without a keyboard every read is Esc. Returns the
// character.
int read_key(int& character, int& scan_code);

// Maps a typed character to the character to use, or to -1 (refused).
using CharFilter = int (*)(int key);
// Given the edited text; non-zero makes the user edit it again.
using Recheck = int (*)(const std::string& text);

// Edits `text` (at most size - 1 characters) in a field of `width` columns at the
// window's cursor. `allowed` (when not empty) is the set of characters that may be
// typed; `filter` and `recheck` may be null. Returns kFieldDone, kFieldTab or
// kFieldBackTab; after Esc `text` is as it was. When the work copy cannot be had,
// field_error() is -1 and the text stays unchanged.
int edit_field(kavrin::TextWindow& window, std::string& text, int size, int width,
               std::string_view allowed, CharFilter filter, Recheck recheck);
// -1 after an edit that could not get its work copy, else 0.
int field_error();

// Letters A to Z become lower case; a character below 32, one found in `set` and an
// ASCII letter or digit are kept; anything else is -1.
int char_filter(int key, std::string_view set);
// char_filter with the characters of DOS path names (the CP437 umlauts and sharp s
// included); a blank is refused.
int path_char_filter(int key);
// path_char_filter with ";" for lists of paths.
int path_list_char_filter(int key);
// The key when it is a letter, a digit or a control character, else 0.
int alnum_char_filter(int key);

}  // namespace install
