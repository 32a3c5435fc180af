// The current time and date in the forms of file lines and templates. Kept apart
// from the formatter, which itself never reads the clock.
#include "fileline.h"
#include "platform/clock.h"

namespace kavrin {

std::string format_now(const char* pattern, size_t size) {
    if (size == 0) return {};
    std::string out(size, '\0');
    size_t n = dos::format_time(out.data(), size, pattern, dos::local_time(dos::now()));
    out.resize(n);
    return out;
}

std::string format_today(const SystemCfg& system) {
    return format_date(system, dos::local_time(dos::now()));
}

}  // namespace kavrin
