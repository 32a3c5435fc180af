// The installer's work on the disk: whether the target holds an installation, the
// unpacking of both archives through a temporary directory, moving the files into
// place (replacing them or keeping numbered backups) and installing the chosen build.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "install/arjread.h"
#include "install/langtext.h"
#include "platform/doserr.h"

namespace install {

// What is there already: an installation (the program file "kavrin"), no
// installation but two or more files, or nothing that counts (no file, or just one).
enum class Existing { nothing = 0, installation = 1, other_files = -1 };

// How files that are there already are treated: replaced; kept as numbered backups
// (program files are replaced); or, in a target that held other files, as in an
// upgrade.
enum class InstallMode { replace = 0, upgrade = 1, proceed = -1 };

// An end of the installation: the exit code and the finished text. Only the program's
// main routine catches it and shows it.
struct InstallEnd {
    int code;
    std::string text;
};

// The exit codes.
constexpr int kExitStopped = 2;
constexpr int kExitFailed = 3;

// A processor class and a language choose one of the four builds: "kvr286-e",
// "kvr286-d", "kvr386-e" or "kvr386-d" (a class of 386 or above is the 80386 build).
const char* build_name(int build_cpu, Language language);
// The installed program and the four builds are program files: always replaced,
// never kept as backups.
bool is_program_file(std::string_view name);

// The target is the DOS path "X:path" (path without trailing backslash).
std::string target_path(char drive, std::string_view path);

Existing check_existing(std::string_view target);

// Moves every entry of `source` into `target`; subdirectories are moved with
// InstallMode::replace. The first failure, or nothing.
struct MoveFailure {
    std::string path;
    int error;
};
std::optional<MoveFailure> move_into_place(std::string_view source, std::string_view target,
                                           InstallMode mode, Language language, UnpackView& view);

// Renames an existing file to the first free numbered backup name (kavrin.cfg to
// kavrin.cf0, kavrin.cf1, ... kavrin.c10 ... kavrin.999; readme to readme.000 ...).
// 0 when there was nothing to back up or the rename worked, -1 when no name was free,
// else the rename's DOS error.
int backup_old_file(std::string_view path, Language language, UnpackView& view);

// Creates the first free "parent\temp.NNN" (000 to 999) and returns it; else the
// error of the last try.
dos::Result<std::string> make_temp_dir(std::string_view parent);

// Removes every trailing backslash.
void strip_trailing_backslashes(std::string& path);

// Unpacks "kavrin.dat" (from the current directory) and then the language's archive
// "supfiles\english.arj" or "supfiles\deutsch.arj" into `target`, and installs the
// build for `build_cpu` and `language` as "kavrin". Throws InstallEnd (and
// UnpackFatal from the archive reader).
void unpack_all(std::string_view target, InstallMode mode, int build_cpu, Language language,
                UnpackView& view);

}  // namespace install
