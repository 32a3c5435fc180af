// Paths the configuration names, checked before the run relies on them: a missing
// file or directory is reported with the setting that names it; files the run
// creates or reads placed into the home directory.
#pragma once

#include <string>
#include <string_view>

#include "platform/doserr.h"

namespace kavrin {

// Whether a path the configuration names is there; an empty path counts as there.
enum class PathCheck {
    ok,
    missing,
};

// The report of a path the configuration names under `label` that failed with the
// error `number` and its text ("SORTPATH \"c:\sort\": Error no 3: Path not found."),
// with the host path beside it (pathnote.h).
std::string path_error_text(std::string_view label, std::string_view path, int number,
                            const char* text);

// Whether the path is empty or exists; a missing one is reported when the label is
// not empty.
[[nodiscard]] PathCheck report_missing_path(std::string_view path, std::string_view label);
// The error of the directory a path's file lies in: none when it is a directory, 3
// where a file stands in its place.
dos::Status directory_failure(std::string_view path);
// Whether the path is empty or its directory exists; a missing one is reported.
[[nodiscard]] PathCheck check_dir(std::string_view path, std::string_view label);
// A file the run creates: a bare name goes into the home directory; DOS names
// lower-cased.
void place_in_home(std::string& path, const std::string& home_dir);
// The same, and its directory must exist (checked as check_dir does).
PathCheck resolve_home_dir(std::string& path, std::string_view label, const std::string& home_dir);
// Files the run reads: a bare name found in the current directory stays as it is,
// else it goes into the home directory; the file must exist (checked as
// report_missing_path does).
PathCheck resolve_home_file(std::string& result, std::string_view name, std::string_view label,
                            const std::string& home_dir);

}  // namespace kavrin
