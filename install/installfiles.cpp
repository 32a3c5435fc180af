// The installer's file work. Files reach the target by a rename over the old file (or
// beside its numbered backup), never by deleting the old file first, so a failed move
// leaves the old file where it was; every failure to put a file in place ends the
// installation instead of being passed over.
#include "install/installfiles.h"

#include <array>

#include "install/installtext.h"
#include "platform/asciicase.h"
#include "platform/dirscan.h"
#include "platform/doserr.h"
#include "platform/dosfs.h"
#include "text/textformat.h"

namespace install {

namespace {

constexpr const char* kInstallArchive = "kavrin.dat";
constexpr LangText kLanguageArchive = {"supfiles\\english.arj", "supfiles\\deutsch.arj"};
constexpr const char* kProgramName = "kavrin";
// In the order their leftovers are removed.
constexpr std::array<const char*, 4> kBuildNames = {"kvr286-e", "kvr386-e", "kvr286-d", "kvr386-d"};
constexpr int kTempDirCount = 1000;
// Why the removal of the temporary directory is not looked at.
constexpr char kTempLeftover[] = "a temporary directory left only takes room";
constexpr int kBackupCount = 1000;
constexpr uint8_t kFileSearch =
    dos::kAttrReadOnly | dos::kAttrHidden | dos::kAttrSystem | dos::kAttrArchive;

std::string join(std::string_view dir, std::string_view name) {
    std::string path(dir);
    path += '\\';
    path += name;
    return path;
}

// Where the file-name part of a DOS path starts.
size_t name_start(std::string_view path) {
    const size_t at = path.find_last_of("\\/:");
    return at == std::string_view::npos ? 0 : at + 1;
}

void remove_temp_dir(const std::string& temp) {
    dos::set_aside(dos::empty_directory(temp, true, nullptr, nullptr), kTempLeftover);
    dos::set_aside(dos::remove_directory(temp), kTempLeftover);
}

[[noreturn]] void fail_unpacking(const std::string& temp, int errors, Language language) {
    remove_temp_dir(temp);
    throw InstallEnd{kExitFailed, kavrin::format_text(text::unpack_failed.pick(language), errors)};
}

[[noreturn]] void fail_installing(const std::string& path, int error, Language language) {
    const dos::ErrorReport report = dos::error_report(error);
    throw InstallEnd{kExitFailed, kavrin::format_text(text::not_installed.pick(language),
                                                      path.c_str(), report.number, report.text)};
}

// Moves the files of the temporary directory into the target and empties it; a file
// that could not be moved ends the installation once the temporary directory is gone.
void move_unpacked(const std::string& temp, std::string_view target, InstallMode mode,
                   Language language, UnpackView& view) {
    std::optional<MoveFailure> failure = move_into_place(temp, target, mode, language, view);
    dos::set_aside(dos::empty_directory(temp, true, nullptr, nullptr), kTempLeftover);
    if (failure) {
        dos::set_aside(dos::remove_directory(temp), kTempLeftover);
        fail_installing(failure->path, failure->error, language);
    }
}

// Renames the chosen build over the installed program (the old one stays until the
// new one is there), makes it executable and removes the other builds.
void install_build(std::string_view target, int build_cpu, Language language) {
    const std::string program = join(target, kProgramName);
    const std::string build = join(target, build_name(build_cpu, language));
    dos::set_aside(dos::clear_attributes(program), "the rename over it tells whether it can go");
    dos::Status done = dos::rename_path(build, program, true);
    if (done) done = dos::set_executable(program);
    if (!done) fail_installing(program, done.number(), language);
    for (const char* name : kBuildNames)
        dos::set_aside(dos::remove_file(join(target, name)), "a build left over only takes room");
}

}  // namespace

const char* build_name(int build_cpu, Language language) {
    const bool german = language == Language::german;
    if (build_cpu >= 386) return german ? "kvr386-d" : "kvr386-e";
    return german ? "kvr286-d" : "kvr286-e";
}

bool is_program_file(std::string_view name) {
    if (dos::equal_ignore_case(name, kProgramName)) return true;
    for (const char* build : kBuildNames) {
        if (dos::equal_ignore_case(name, build)) return true;
    }
    return false;
}

std::string target_path(char drive, std::string_view path) {
    std::string target(1, drive);
    target += ':';
    target += path;
    return target;
}

Existing check_existing(std::string_view target) {
    dos::DirScan scan;
    int files = 0;
    for (dos::Status found = scan.first(join(target, "*.*"), kFileSearch); found;
         found = scan.next()) {
        const dos::DirEntry& entry = scan.entry();
        if (entry.attributes & dos::kAttrDirectory) continue;
        if (dos::equal_ignore_case(entry.name, kProgramName)) return Existing::installation;
        ++files;
    }
    return files >= 2 ? Existing::other_files : Existing::nothing;
}

std::optional<MoveFailure> move_into_place(std::string_view source, std::string_view target,
                                           InstallMode mode, Language language, UnpackView& view) {
    std::optional<MoveFailure> first;
    const auto keep_first = [&first](std::string path, int error) {
        if (!first) first = MoveFailure{std::move(path), error};
    };
    dos::DirScan scan;
    for (dos::Status found = scan.first(join(source, "*.*"), kFileSearch | dos::kAttrDirectory);
         found; found = scan.next()) {
        const dos::DirEntry& entry = scan.entry();
        const std::string from = join(source, entry.name);
        std::string to = join(target, entry.name);
        if (entry.attributes == dos::kAttrDirectory) {
            if (entry.name.starts_with('.')) continue;
            const dos::Status dir = dos::is_directory(to) ? dos::Status{} : dos::make_directory(to);
            if (!dir) {
                keep_first(to, dir.number());
                continue;
            }
            // Inside subdirectories files are always replaced; a file that cannot be
            // moved there fails the installation as well.
            std::optional<MoveFailure> inner =
                move_into_place(from, to, InstallMode::replace, language, view);
            if (inner) keep_first(inner->path, inner->error);
            continue;
        }
        dos::set_aside(dos::clear_attributes(to), "the move over it tells whether it can go");
        dos::to_lower_ascii(to);
        const bool replace = mode == InstallMode::replace ||
                             is_program_file(std::string_view(to).substr(name_start(to)));
        if (!replace)
            dos::set_aside(backup_old_file(to, language, view),
                           "a file not backed up is not replaced: the rename refuses it");
        view.print(kavrin::format_text(text::file_installed.pick(language), to.c_str()));
        // A file whose backup could not be made is not replaced: the rename refuses
        // an existing target and the failure ends the installation.
        const dos::Status moved = dos::rename_path(from, to, replace);
        if (!moved) keep_first(to, moved.number());
    }
    return first;
}

int backup_old_file(std::string_view path, Language language, UnpackView& view) {
    std::string candidate(path);
    for (int number = 0; dos::path_exists(candidate); ++number) {
        if (number == kBackupCount) return -1;
        // Only the file-name part decides: a dot in a directory name is no extension.
        if (candidate.find('.', name_start(candidate)) == std::string::npos) {
            candidate += ".000";
        }
        const std::string digits = std::to_string(number);
        candidate.replace(candidate.size() - digits.size(), digits.size(), digits);
    }
    if (candidate == path) return 0;
    dos::to_lower_ascii(candidate);
    view.print(kavrin::format_text(text::backup_made.pick(language), candidate.c_str()));
    return dos::rename_path(path, candidate, false).number();
}

dos::Result<std::string> make_temp_dir(std::string_view parent) {
    dos::Status made;
    for (int number = 0; number < kTempDirCount; ++number) {
        std::string dir =
            kavrin::format_text("%.*s\\temp.%03i", int(parent.size()), parent.data(), number);
        made = dos::make_directory(dir);
        if (made) return dir;
    }
    return made;
}

void strip_trailing_backslashes(std::string& path) {
    while (!path.empty() && path.back() == '\\') path.pop_back();
}

void unpack_all(std::string_view target, InstallMode mode, int build_cpu, Language language,
                UnpackView& view) {
    dos::Result<std::string> made = make_temp_dir(target);
    if (!made) {
        const dos::ErrorReport report = dos::error_report(made.error());
        throw InstallEnd{kExitFailed, kavrin::format_text(text::no_temp_directory.pick(language),
                                                          report.number, report.text)};
    }
    const std::string temp = *made;

    int errors = unpack_archive(kInstallArchive, temp, language, view);
    if (errors != 0) fail_unpacking(temp, errors, language);
    move_unpacked(temp, target, mode, language, view);

    view.print(text::kSeparator);

    errors = unpack_archive(join(target, kLanguageArchive.pick(language)), temp, language, view);
    if (errors != 0) fail_unpacking(temp, errors, language);
    move_unpacked(temp, target, mode, language, view);
    dos::set_aside(dos::remove_directory(temp), kTempLeftover);

    install_build(target, build_cpu, language);
}

}  // namespace install
