// How a report names a DOS path: beside it, the host path that was tried, so that a
// sysop can paste it into a shell, or the variable that would map its drive.
#pragma once

#include <string>
#include <string_view>

namespace kavrin {

// What a report puts behind a DOS path (one with a drive letter): " (/srv/bbs/x)", the
// host path the path stands for, or, on a drive no variable maps,
// " (KAVRIN_DRIVE_D is not set)". Empty for a host path or a bare name, which reports
// show as they are.
std::string host_path_note(std::string_view path);

// A finished report that names `path` as shown_path shows it, with the path's note
// put right behind the first mention of it (behind its closing quote where the text
// quotes it), or at the end of a text that does not name it.
std::string with_host_path(std::string text, std::string_view path);

// A format whose one "%s" is a path, filled with it as shown_path shows it, with the
// path's note behind it.
std::string path_text(const char* format, std::string_view path);

}  // namespace kavrin
