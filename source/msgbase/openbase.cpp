// The steps on a message base: their failures as reports.
#include "msgbase/openbase.h"

#include "runtime/messages.h"
#include "runtime/pathnote.h"
#include "runtime/runend.h"
#include "text/dospath.h"
#include "text/textformat.h"

namespace kavrin {

// The report comes from file_error_text; failed() turns an empty one into "?", so a status made
// here is never ok.
BaseStatus BaseStatus::of_file(const char* format, std::string_view path,
                               const dos::Status& failure) {
    return failed(file_error_text(format, path, failure));
}

BaseStatus left_in_base(const std::vector<uint32_t>& numbers, std::string_view where) {
    std::string listed;
    for (uint32_t number : numbers) {
        if (!listed.empty()) listed += ", ";
        listed += std::to_string(number);
    }
    // No numbers known reads "?"; the numbers {12, 15} read "12, 15".
    if (listed.empty()) listed = "?";
    return BaseStatus::failed(with_host_path(
        format_text(TXT(take_back_left), listed.c_str(), shown_path(where).c_str()), where));
}

}  // namespace kavrin
