// Dates and times in the configured forms. Only format_now and format_today read the
// clock; format_date formats the time it is given.
#include "config/datetext.h"

#include <algorithm>

#include "platform/clock.h"
#include "text/textformat.h"

namespace kavrin {
namespace {

constexpr size_t kDatePatternLetters = 20;  // letters of DATEFORMAT that count

}  // namespace

std::string format_date(const SystemCfg& system, const std::tm& tm) {
    std::string out;
    // Only the first 20 pattern letters are read; each recognised letter adds a field, and any
    // other letter is copied as it is.
    size_t letters = std::min(system.date_format.size(), kDatePatternLetters);
    for (size_t i = 0; i < letters; ++i) {
        char letter = system.date_format[i];
        switch (letter) {
            case 'd':
                append_format(out, "%02d", tm.tm_mday);
                break;
            case 'm':
                append_format(out, "%02d", tm.tm_mon + 1);
                break;
            case 'y':
                // Two digits of the year, kept non-negative: 2024 gives 24, and a year of -1 gives
                // 99.
                append_format(out, "%02d", ((tm.tm_year + 1900) % 100 + 100) % 100);
                break;
            case 'Y':
                append_format(out, "%04d", tm.tm_year + 1900);
                break;
            case 'D': {
                const std::string* name =
                    (tm.tm_wday >= 0 && tm.tm_wday < 7) ? &system.day_names[tm.tm_wday] : nullptr;
                // Names are right-aligned in three places, so "Mo" becomes " Mo"; a weekday
                // outside 0 to 6 gives three blanks.
                append_format(out, "%3s", name ? name->c_str() : "");
                break;
            }
            case 'M': {
                const std::string* name =
                    (tm.tm_mon >= 0 && tm.tm_mon < 12) ? &system.month_names[tm.tm_mon] : nullptr;
                append_format(out, "%3s", name ? name->c_str() : "");
                break;
            }
            default:
                out += letter;
                break;
        }
        if (out.size() > kDateLen) break;  // the rest would be cut anyway
    }
    // The trailing blank counts toward the limit: "d.m.Y" gives "05.03.2024 ", 11 characters,
    // while a longer result is cut to 19.
    out += ' ';
    if (out.size() > kDateLen) out.resize(kDateLen);
    return out;
}

std::string format_date(const SystemCfg& system, const DosTm& tm) {
    return format_date(system, to_tm(tm));
}


std::string format_now(const char* pattern, size_t size) {
    // With no room nothing is formatted; otherwise the buffer of `size` bytes is shrunk to the
    // length the time formatting reports.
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
