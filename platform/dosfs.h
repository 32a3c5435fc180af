// DOS paths over a case-sensitive host disk: drive map, separators, case-insensitive
// lookup of each DOS name (host paths are taken as written), and the file-system
// operations the program needs. A call that can fail gives a Status or a Result
// (doserr.h) holding its DOS error.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/doserr.h"

namespace dos {

// Where the lookup sends its warning that several entries of a host directory match a
// DOS name ignoring case: the directory, the name as given and the entry it took. The
// program hands it its log; without a report the warning goes to standard error.
using AmbiguityReport = void (*)(const std::string& host_dir, std::string_view name,
                                 const std::string& chosen);
void set_ambiguity_report(AmbiguityReport report);

// Translates a DOS path into a host path. "X:" maps to KAVRIN_DRIVE_X ("C:" without a
// mapping is "/"), "\" and "/" both separate, ".." never climbs above a drive's root,
// and each existing component is found ignoring the case of ASCII letters (an exact
// match wins; among several others the first in byte order, with one warning, see
// set_ambiguity_report). Components that do not exist keep their spelling.
// A path without a drive letter is a host path up to its first backslash: those names
// (and the current directory of a relative one) are taken exactly as written; the
// names from the first backslash on are DOS names joined onto it, found as above. A
// bare name (no separator, no drive) is a DOS name in the current directory.
// Fails with 15 for an unmapped drive letter.
Status to_host_path(std::string_view dos_path, std::string& host_path);

// The drive letter a report names for a path: its mapped letter, else 'C'.
char report_drive_letter(std::string_view dos_path);

// The environment variable that maps the drive of a DOS path ("KAVRIN_DRIVE_D" for
// "d:\files"); empty for a path without a drive letter.
std::string drive_variable(std::string_view dos_path);

// Environment lookups go through the layer; returns an empty text when unset.
std::string get_env(const char* name);
bool has_env(const char* name);

// The real path of the running program (from /proc/self/exe), a host path.
std::string program_path();

// The host's current directory, a host path.
std::string current_directory();

struct FileStatus {
    bool is_directory = false;
    bool is_regular = false;
    bool is_symlink = false;
    uint64_t size = 0;       // host size, unclamped
    int64_t mtime = 0;       // seconds since 1970, unclamped
    uint8_t attributes = 0;  // DOS attribute byte (see dirscan.h)
};

// Status of a path (following a final symlink unless `no_follow`); fails with 2 (or 3
// when a directory of the path is missing) when it does not exist.
Status file_status(std::string_view dos_path, FileStatus& status, bool no_follow = false);
bool path_exists(std::string_view dos_path);
bool is_directory(std::string_view dos_path);

// Free bytes for the caller in the file system that holds the directory (statvfs of
// the path itself, 64 bits). The error when the path cannot be asked.
Status free_space(std::string_view dos_dir, uint64_t& bytes);

Status make_directory(std::string_view dos_path);
// Makes a run's work directory: it holds the run's owner mark from the moment it
// exists, so that a later run can tell when its owner is gone. 35 when it exists.
Status make_work_directory(std::string_view dos_path);
Status remove_directory(std::string_view dos_path);
// Removes a file. A symbolic link is left alone (5, link_refused()), as is a
// file without the owner's write permission (5).
Status remove_file(std::string_view dos_path);
// Renames; fails with 17 across file systems and 35 when `to` exists and
// `replace` is false. A symbolic link as either name, or a read-only file as `to`,
// is left alone (5; link_refused() for a link).
Status rename_path(std::string_view from, std::string_view to, bool replace = false);
// Hard link `to` -> `from`'s file; the error when the host refuses.
Status link_path(std::string_view from, std::string_view to);

// Sets the file's modification time (seconds since 1970).
Status set_file_time(std::string_view dos_path, int64_t mtime);

// DOS attributes: read-only is the owner's missing write permission; clearing
// attributes gives the owner write permission back. Hidden and system cannot be set
// on the host and are ignored when set.
Status get_attributes(std::string_view dos_path, uint8_t& attributes);
Status clear_attributes(std::string_view dos_path);
// Makes a file read-only: write permission is taken from everyone. A symbolic link is
// left alone (5, link_refused()).
Status set_read_only(std::string_view dos_path);
// Lets everyone who may read a program file run it (DOS attributes have no execute
// bit). A symbolic link is left alone (5, link_refused()).
Status set_executable(std::string_view dos_path);

// Copies a file's contents, permissions and modification time into a new file
// `to`; used by moves across file systems and by backups. Fails with its error; a
// source that is a symbolic link is not copied (5, link_refused()), nor one that is
// no regular file (5).
Status copy_file(std::string_view from, std::string_view to);

// Empties a directory at the host level: every entry, dot-files and long names
// included; links are unlinked, never followed; with `recurse` real subdirectories
// are emptied (their owner permissions given back first) and removed. Listed names
// are never read again as DOS paths, so a name holding "\" or ".." reaches nothing
// outside. `report` is called with the DOS-style path ("dir\name") of each entry that
// cannot be removed and the error it failed with. The result holds the error of the
// first failure.
using RemoveReport = void (*)(const std::string& path, const Status& error, void* context);
Status empty_directory(std::string_view dos_dir, bool recurse, RemoveReport report, void* context);

// Whether two paths name the same file (one file under two spellings or links).
bool same_file(std::string_view a, std::string_view b);

// A free name for a temporary file in the directory of `dos_path`, hidden from the
// scans (a dot-name) and carrying the process id, so that a later run removes it
// when this one is killed; returned as a DOS-usable host path.
std::string temp_name_beside(std::string_view dos_path);

// Removes what killed runs left in the directory of `dos_path` (their temporary
// files, and work directories with their owner mark), once per directory and run;
// a live run's are never touched. Replacing a file there does the same.
void remove_leftovers_beside(std::string_view dos_path);

// Removes the regular files of a directory whose names `matches` accepts and that no
// open holds locked: what runs that are gone left there, where each run holds its own
// such file locked while it lives. Links are never followed.
using NameTest = bool (*)(std::string_view name);
void remove_unlocked_files(std::string_view dos_dir, NameTest matches);

// Forgets cached directory listings (the lookup caches what it listed).
void forget_directory_cache();

}  // namespace dos
