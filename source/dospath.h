// DOS paths in the program's own terms: separators (backslash and "/"), the directory part
// and the trailing backslash, names placed into the home directory, checks that a path
// or its directory exists, and the characters of 8.3 names. Paths are lower case.
#pragma once

#include <string>
#include <string_view>

namespace kavrin {

bool is_separator(char c);
// "c:\bbs\" style: appends a backslash unless present (empty -> "\"), lower-cases.
void add_backslash(std::string& path);
// Up to and including the last separator, lower-cased; none -> "\".
std::string dir_of_path(std::string_view path);
void strip_trailing_backslashes(std::string& path);
// Not empty and holding no separator (a drive letter alone does not make a path).
bool is_bare_name(std::string_view name);
// The path with its file name's extension replaced by the given one ("ans"), or the
// extension added when the name has none; a dot in a directory name is no extension.
std::string with_extension(std::string_view path, std::string_view extension);

// Whether a path the configuration names is there; an empty path counts as there.
enum class PathCheck {
    ok,
    missing,
};

// Whether the path is empty or exists; a missing one is reported when the label is
// not empty.
[[nodiscard]] PathCheck report_missing_path(std::string_view path, std::string_view label);
// Whether the path is empty or its directory exists; a missing one is reported.
[[nodiscard]] PathCheck check_dir(std::string_view path, std::string_view label);
// Files the run creates: a bare name goes into the home directory; lower-cased; its
// directory must exist (checked as check_dir does).
PathCheck resolve_home_dir(std::string& path, std::string_view label, const std::string& home_dir);
// Files the run reads: a bare name found in the current directory stays as it is,
// else it goes into the home directory; the file must exist (checked as
// report_missing_path does).
PathCheck resolve_home_file(std::string& result, std::string_view name, std::string_view label,
                            const std::string& home_dir);

// A file-name character, as the layer's 8.3 names have them (dos::is_name_char).
bool is_name_char(unsigned char c);
// Whether a continuation mark written in the first column of a line (as ProBoard's
// area files have it) can be read back as one: a "-" begins a comment there and a
// file-name character a file line.
bool mark_readable_in_first_column(char mark);
// The extension of an 8.3 name: one to three file-name characters.
bool is_name_extension(std::string_view text);

}  // namespace kavrin
