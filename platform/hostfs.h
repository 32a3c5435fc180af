// Host-side helpers shared by the file-system half of the layer (dosfs, dosfile,
// dirscan): the cached directory listings behind the case-insensitive lookup, host
// path pieces, error numbers for paths, and a plain file copy. Not for the program.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/doserr.h"

namespace dos::hostfs {

// The names of a host directory (without "." and ".."), sorted by bytes. Served from
// the cache while the directory's modification time is unchanged, read again
// otherwise. The error when it cannot be read (3 for a missing directory, 5 when
// unreadable).
using Names = Result<const std::vector<std::string>*>;
Names directory_names(const std::string& host_dir);
// The same names in the order the directory gave them, for a caller to whom the order
// is nothing (it spares the sort). Valid until the next call that asks for an order.
Names directory_names_as_listed(const std::string& host_dir);
// The same names, in no particular order, with `by_folded` set to their indexes in
// order ignoring the case of ASCII letters, equal names in byte order: the order the
// case-insensitive lookup searches, made once per listing. Valid as long as the names
// and until the next call that asks for byte order.
Names directory_names_ignoring_case(const std::string& host_dir,
                                    const std::vector<uint32_t>*& by_folded);

// Looks `name` up in a host directory ignoring the case of ASCII letters: the number
// of entries that match, with the first of them in byte order in `found`; the error
// when the directory cannot be listed.
Result<int> match_ignoring_case(const std::string& host_dir, std::string_view name,
                                std::string& found);

// Forgets the cached listing of a directory and of everything below it.
void forget_directory(const std::string& host_dir);
// Forgets the listing of the directory that holds `host_path`.
void forget_parent_directory(const std::string& host_path);

// The directory part of a host path ("/" for "/x", "." for a bare name).
std::string parent_of(const std::string& host_path);
// Puts the entries of the directory that holds `host_path` on the disk (fsync), so
// that a file created or renamed there survives a crash; a failure is not reported.
void sync_parent_directory(const std::string& host_path);
// The last component of a host path.
std::string_view base_name(const std::string& host_path);
// dir + "/" + name, without doubling the slash after "/".
std::string join(const std::string& dir, std::string_view name);

// Renames unless `to` exists (then -1 with EEXIST in errno), as rename(2) otherwise.
int rename_no_replace(const std::string& from, const std::string& to);
// Tests: rename_no_replace acts as on a file system without RENAME_NOREPLACE.
void rename_without_flag_for_test(bool on);

// The error of a failed call on `host_path`: ENOENT becomes 3 when the directory that
// should hold the path is missing, else 2.
Status path_error(int host_errno, const std::string& host_path);

// The DOS attribute byte of a status taken from the host and the entry's name.
uint8_t attributes_of(const struct stat& st, std::string_view name);

// One read of `n` bytes from `fd` into `buffer`, at `offset` or, when it is negative,
// at the descriptor's position: repeated after a signal and where the critical-error
// handler asks for it. The count, or -1 with errno set. `host_path` is the file read
// (faults.h).
ssize_t read_retrying(int fd, void* buffer, size_t n, int64_t offset, const std::string& host_path);

// Copies contents, permission bits and modification time of `from` into the new file
// `to` (created exclusively) and flushes it to disk. On failure `to` is removed; `from`
// must be a regular file, not a symbolic link. `subject` is the file the copy is made
// for (faults.h); empty: `to`.
Status copy_file(const std::string& from, const std::string& to, const std::string& subject = {});

// A name for a temporary file in `host_dir` that no other process of this program
// uses: ".kvr<pid>.<n>.tmp" with a counter. It may still exist; callers create it
// exclusively and ask again on EEXIST. The first call for a directory removes what
// dead runs left there (remove_dead_leftovers).
std::string temp_name(const std::string& host_dir);

// The owner mark a work directory holds from its creation on: ".kvr<pid>.own".
std::string owner_mark_name();

// Whether a process of that id is running (the caller itself included).
bool process_alive(long pid);

// Removes, once per directory and process, what killed runs left in a host directory:
// temporary files and directories named by temp_name, and work directories
// ("temp.NNN") whose owner mark names the run, when that process is no longer alive.
// A live run's entries, a temporary file another process holds locked, and work
// directories without an owner mark are left alone; links are never followed.
void remove_dead_leftovers(const std::string& host_dir);

// Removes the regular files of a host directory whose names `matches` accepts and that
// no open holds locked; links are never followed.
void remove_unlocked_files(const std::string& host_dir, bool (*matches)(std::string_view name));

// Removes the entries of the directory open as `dir_fd` as dos::empty_directory
// describes; `shown` is its DOS-style path for reports, which get each failure's error.
// The error of the first failure.
using RemoveReport = void (*)(const std::string& path, const Status& error, void* context);
Status empty_directory_at(int dir_fd, const std::string& shown, bool recurse, RemoveReport report,
                          void* context);

}  // namespace dos::hostfs
