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

namespace {

constexpr int kLastTempNumber = 999;  // "temp.000" to "temp.999"

}  // namespace

dos::Result<std::string> make_temp_dir(std::string_view parent) {
    dos::Status made;
    for (int n = 0; n <= kLastTempNumber; ++n) {
        std::string dir = format_text("%stemp.%03i", std::string(parent).c_str(), n);
        made = dos::make_work_directory(dir);
        if (made) return dir + '\\';
    }
    return made;
}

bool delete_tree(std::string_view dir, bool recurse) {
    // The layer removes the listed entries by their host names: a name that holds "\"
    // or ".." (unpackers fill these directories from uploaded archives) never reaches
    // anything outside.
    bool reported = false;
    auto report = [](const std::string& path, const dos::Status& failure, void* context) {
        logtext(LogLevel::main, file_error_text(TXT(unable_remove), shown_lowname(path), failure));
        *static_cast<bool*>(context) = true;
    };
    const dos::Status emptied = dos::empty_directory(dir, recurse, report, &reported);
    if (emptied || reported) return emptied.ok();
    // The directory itself could not be opened; one that is not there holds nothing.
    if (emptied.is(dos::DosError::file_not_found) || emptied.is(dos::DosError::path_not_found))
        return true;
    logtext(LogLevel::main, file_error_text(TXT(unable_remove), dir, emptied));
    return false;
}

}  // namespace kavrin
