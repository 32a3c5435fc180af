// Laying out lines of description text.
#include "text/justify.h"

#include <algorithm>
#include <string_view>

#include "model/sizes.h"
#include "text/textedit.h"

namespace kavrin {

void justify_line(std::string& line, size_t width) {
    width = std::min(width, kLineLen);
    std::string work;
    while (line.size() < width) {
        const size_t blanks = static_cast<size_t>(std::count(line.begin(), line.end(), ' '));
        if (blanks == 0) return;
        size_t missing = width - line.size();
        work.clear();
        for (char c : line) {
            work += c;
            if (c != ' ') continue;
            // Blanks go to the left-most gaps first: one more per blank while some
            // are missing, and a second one while more are missing than there are
            // blanks.
            if (missing > 0) {
                work += ' ';
                --missing;
            }
            if (missing > blanks) {
                work += ' ';
                --missing;
            }
        }
        line.swap(work);
    }
}

char is_break_after(char c) {
    static constexpr std::string_view kBreakAfter = "/-:;,.!?&)]}=\\+*_";
    return kBreakAfter.find(c) != std::string_view::npos ? c : '\0';
}

char is_break_before(char c) {
    if (is_white(c)) return c;
    return (c == '(' || c == '[' || c == '{' || c == '#') ? c : '\0';
}

}  // namespace kavrin
