// Area exception lists.
#include "filebase/areaexcept.h"

#include <cstdint>
#include <string>

#include "files/wildcard.h"
#include "text/decimal.h"
#include "text/textcase.h"
#include "text/valuescan.h"

namespace kavrin {
namespace {

// The working copies of the list and the name are cut where the program's buffers
// end.
constexpr size_t kCopyLen = 255;

// An item that begins with `quote` and holds its partner: the text between them.
bool quoted_text(std::string_view item, char quote, std::string_view& inner) {
    if (item.empty() || item.front() != quote) return false;
    size_t close = item.find(quote, 1);
    if (close == std::string_view::npos) return false;
    inner = item.substr(1, close - 1);
    return true;
}

// A number or a range: n, n-m, n- or -m. Numbers are 16-bit as the area numbers are;
// anything else reads as the number 0.
bool number_names_area(std::string_view item, uint16_t number) {
    uint16_t n = static_cast<uint16_t>(to_long(item));
    size_t dash = item.find('-');
    if (dash == std::string_view::npos) return static_cast<int16_t>(n) > 0 && n == number;
    uint16_t m = static_cast<uint16_t>(to_long(item.substr(dash + 1)));
    if (number >= n && m == 0) return true;
    if (dash == 0 && number <= m) return true;
    return n <= number && number <= m;
}

}  // namespace

bool area_in_list(std::string_view list, std::string_view keyword, const AreaEntry& area) {
    if (list.empty()) return false;
    std::string name = upper_copy(area.name.substr(0, kCopyLen));
    std::string items = upper_copy(list.substr(0, kCopyLen));
    uint16_t number = static_cast<uint16_t>(area.number);

    for (const std::string& item : split_list(items)) {
        std::string_view inner;
        if (quoted_text(item, '"', inner)) {
            if (inner == name) return true;
        } else if (quoted_text(item, '\'', inner)) {
            if (match_checked(inner, name, keyword) == kMatch) return true;
        } else if (number_names_area(item, number)) {
            return true;
        }
    }
    return false;
}

}  // namespace kavrin
