// DOS paths in the program's own terms: separators (backslash and "/"), the directory part
// and the trailing backslash, paths as reports show them, and the characters of 8.3 names.
// DOS names are lower case; the names of a host path keep the case they were given in.
#pragma once

#include <string>
#include <string_view>

namespace kavrin {

bool is_separator(char c);
// "c:\bbs\" style: appends a backslash unless present (empty -> "\"; a trailing "/"
// becomes one), lower-cases the DOS names (lower_dos_names).
void add_backslash(std::string& path);
// Up to the last separator, then a backslash, DOS names lower-cased; none -> "\".
std::string dir_of_path(std::string_view path);
// What follows the last separator: the file name of a path, all of a bare name.
std::string_view name_of_path(std::string_view path);
void strip_trailing_backslashes(std::string& path);
// Lower-cases the DOS names of a path: all of a DOS path (one with a drive letter) or
// of a bare name; of a host path (no drive letter, a separator) only the names from its
// first backslash on, which the program joined onto it. Host names keep their case.
void lower_dos_names(std::string& path);

// The path with its last name a DOS name, for a base onto which DOS extensions are
// joined (a Squish area's): a host path's last "/" becomes a backslash, unless DOS
// names are joined onto it already.
std::string with_dos_last_name(std::string_view path);

// A path as a report names it. A host path is shown as the host has it, to be pasted
// into a shell: "/" between the names, each name that exists as it is on disk, a
// directory's trailing separator kept; a DOS path and a bare name as given.
std::string shown_path(std::string_view path);
// The same, with the DOS names lower-cased first (lower_dos_names).
std::string shown_lowname(std::string_view path);
// Not empty and holding no separator (a drive letter alone does not make a path).
bool is_bare_name(std::string_view name);
// The path with its file name's extension replaced by the given one ("ans"), or the
// extension added when the name has none; a dot in a directory name is no extension.
std::string with_extension(std::string_view path, std::string_view extension);

// A file-name character, as the layer's 8.3 names have them (dos::is_name_char).
bool is_name_char(unsigned char c);
// Whether a continuation mark written in the first column of a line (as ProBoard's
// area files have it) can be read back as one: a "-" begins a comment there and a
// file-name character a file line.
bool mark_readable_in_first_column(char mark);
// The extension of an 8.3 name: one to three file-name characters.
bool is_name_extension(std::string_view text);

}  // namespace kavrin
