#include "screen.h"

#include "platform/console.h"

namespace testutil {

std::string row(int y) {
    char buffer[con::kColumns];
    return std::string(con::row_text_for_test(y, buffer));
}

std::string row_part(int y, int left, int right) {
    return row(y).substr(static_cast<size_t>(left - 1), static_cast<size_t>(right - left + 1));
}

}  // namespace testutil
