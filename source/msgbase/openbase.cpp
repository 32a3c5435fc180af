// The steps on a message base: their failures as reports.
#include "msgbase/openbase.h"

#include "runtime/runend.h"

namespace kavrin {

BaseStatus BaseStatus::of_file(const char* format, std::string_view path,
                               const dos::Status& failure) {
    return failed(file_error_text(format, path, failure));
}

}  // namespace kavrin
