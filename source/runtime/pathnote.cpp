// The host path a report shows beside a DOS path.
#include "runtime/pathnote.h"

#include "platform/doserr.h"
#include "platform/dosfs.h"
#include "runtime/messages.h"
#include "text/dospath.h"
#include "text/textformat.h"

namespace kavrin {

// No drive variable, as for a host path or a bare name, means no note. A drive no variable maps
// gives the drive_not_mapped text naming the variable; any other failure, or an empty host path,
// gives none.
std::string host_path_note(std::string_view path) {
    const std::string variable = dos::drive_variable(path);
    if (variable.empty()) return {};
    std::string host;
    const dos::Status named = dos::to_host_path(path, host);
    if (named.is(dos::DosError::invalid_drive))
        return format_text(TXT(drive_not_mapped), variable.c_str());
    if (!named || host.empty()) return {};
    // A directory keeps its trailing separator, as the DOS path shows it.
    if (is_separator(path.back()) && host.back() != '/') host += '/';
    return " (" + host + ")";
}

std::string with_host_path(std::string text, std::string_view path) {
    const std::string note = host_path_note(path);
    if (note.empty()) return text;
    const std::string shown = shown_path(path);
    const std::string quoted = '"' + shown + '"';
    // The quoted mention is searched first, so that the note lands behind the closing quote; then
    // a bare mention; failing both, the note goes at the end.
    size_t at = text.find(quoted);
    if (at != std::string::npos) {
        at += quoted.size();
    } else if (at = text.find(shown); at != std::string::npos) {
        at += shown.size();
    } else {
        at = text.size();
    }
    text.insert(at, note);
    return text;
}

std::string path_text(const char* format, std::string_view path) {
    return with_host_path(format_text(format, shown_path(path).c_str()), path);
}

}  // namespace kavrin
