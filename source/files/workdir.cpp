// The run's work directory.
#include "files/workdir.h"

#include "platform/dosfs.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/runend.h"
#include "text/dospath.h"
#include "text/textcase.h"
#include "text/textformat.h"

namespace kavrin {

std::string make_temp_dir(std::string_view parent) {
    for (int n = 0; n <= 999; ++n) {
        std::string dir = format_text("%stemp.%03i", std::string(parent).c_str(), n);
        if (dos::make_work_directory(dir)) return dir + '\\';
    }
    return {};
}

dos::Status delete_tree(std::string_view dir, bool recurse) {
    // The layer removes the listed entries by their host names: a name that holds "\"
    // or ".." (unpackers fill these directories from uploaded archives) never reaches
    // anything outside.
    auto report = [](const std::string& path, void*) {
        logtext(LogLevel::main, file_error_text(TXT(unable_remove), shown_lowname(path)));
    };
    return dos::empty_directory(dir, recurse, report, nullptr);
}

}  // namespace kavrin
