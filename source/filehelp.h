// File names, paths and shared files: the directory part of a path, configured names placed into
// the home directory, the run's work directory and its removal, moving a file, and opening a file
// another node may hold locked. Paths are DOS paths, lower case with backslashes; "/" counts as a
// separator too.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/dosfile.h"

namespace kavrin {

bool is_separator(char c);
// "c:\bbs\" style: appends a backslash unless present (empty -> "\"), lower-cases.
void add_backslash(std::string& path);
// Up to and including the last separator, lower-cased; none -> "\".
std::string dir_of_path(std::string_view path);
void strip_trailing_backslashes(std::string& path);
// Not empty and holding no separator (a drive letter alone does not make a path).
bool is_bare_name(std::string_view name);

// 0 when the path is empty or exists; else 1, reported when the label is not empty.
int report_missing_path(std::string_view path, std::string_view label);
// 0 when the path is empty or its directory exists; else 1 after a report.
int check_dir(std::string_view path, std::string_view label);
// Files the run creates: a bare name goes into the home directory; lower-cased; its
// directory must exist.
int resolve_home_dir(std::string& path, std::string_view label, const std::string& home_dir);
// Files the run reads: a bare name found in the current directory stays as it is,
// else it goes into the home directory; the file must exist.
int resolve_home_file(std::string& result, std::string_view name, std::string_view label,
                      const std::string& home_dir);

// A file-name character, as the layer's 8.3 names have them (dos::is_name_char).
bool is_name_char(unsigned char c);
// Whether a continuation mark written in the first column of a line (as ProBoard's
// area files have it) can be read back as one: a "-" begins a comment there and a
// file-name character a file line.
bool mark_readable_in_first_column(char mark);
// The extension of an 8.3 name: one to three file-name characters.
bool is_name_extension(std::string_view text);

// Creates "temp.NNN" (first free number 000-999) under `parent` (with trailing
// backslash) and returns it with a trailing backslash; empty when none could be made.
// The directory carries this run's owner mark; work directories and temporary files
// that killed runs left under `parent` are removed first.
std::string make_temp_dir(std::string_view parent);
// Removes everything inside `dir` (no trailing backslash): files, links (never
// followed) and, with `recurse`, real subdirectories with their contents. 0 when all
// went, else the DOS error of the first failure (each failure is reported).
int delete_tree(std::string_view dir, bool recurse);

// Moves a file: 0 when moved, 1 after a reported failure. The source is removed only
// once the target is complete; an existing target is replaced. A source or target
// that is a symbolic link is reported and left alone.
int move_file(std::string_view source, std::string_view target);

// Opens a file another node may hold locked: while the lock is held, the prompt of
// wait_locked runs; null on any other failure (doserrno set) or when Esc gives up.
std::unique_ptr<dos::DosFile> open_shared(std::string_view path, const char* mode,
                                          dos::ShareMode share,
                                          dos::LinkRule links = dos::LinkRule::follow);
// One 200 ms step of the lock prompt; `counter` starts at -1. 1: retry, 0: give up.
int wait_locked(std::string_view path, int& counter);

}  // namespace kavrin
