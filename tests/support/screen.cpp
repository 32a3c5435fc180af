/*
 * Reads the console grid for tests: a row's text through the console's test hook, a 1-based column
 * range of it, and whole-grid snapshots compared cell by cell.
 */
#include "screen.h"


namespace testutil {

std::string row(int y) {
    char buffer[con::kColumns];
    return std::string(con::row_text_for_test(y, buffer));
}

std::string row_part(int y, int left, int right) {
    // Columns 3..5 become substr(2, 3).
    return row(y).substr(static_cast<size_t>(left - 1), static_cast<size_t>(right - left + 1));
}

Screen snapshot() {
    Screen s;
    for (int y = 1; y <= con::kRows; ++y) {
        for (int x = 1; x <= con::kColumns; ++x) s.push_back(con::get_cell(x, y));
    }
    return s;
}

bool same(const Screen& a, const Screen& b) {
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].ch != b[i].ch || a[i].attr != b[i].attr) return false;
    }
    return a.size() == b.size();
}

}  // namespace testutil
