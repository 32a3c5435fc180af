// Raising the end of a run with a finished text.
#include "runtime/runend.h"

#include "platform/doserr.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/pathnote.h"
#include "text/dospath.h"
#include "text/textformat.h"

namespace kavrin {

void end_run(ExitLevel level, std::string text) {
    throw RunEnd{level, std::move(text)};
}

std::string file_error_text(const char* format, std::string_view name, const dos::Status& failure) {
    // A link the layer would not go through is no error of the file: it is left alone.
    if (failure.link_refused()) return path_text(TXT(is_link), name);
    dos::ErrorReport err = dos::error_report(failure.error());
    const std::string shown = shown_path(name);
    return with_host_path(format_text(format, shown.c_str(), err.number, err.text), name);
}

void end_run_file(ExitLevel level, const char* format, std::string_view name,
                  const dos::Status& failure) {
    end_run(level, file_error_text(format, name, failure));
}

void fatal_at(FailSite site, const char* format, const char* what) {
    const FailPlace place = fail_place(site);
    std::string where = format_text(TXT(in_module), place.module, place.line);
    logtext(LogLevel::screen, where);
    log_with_timeformat(where, 40);
    notify_text(where);
    end_run(ExitLevel::fatal, format_text(format, what));
}

}  // namespace kavrin
