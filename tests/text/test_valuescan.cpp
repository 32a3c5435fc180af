// Tests of reading a value text: comma lists and C-style numbers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/valuescan.h"

namespace kavrin {
namespace {

TEST(ValueScan, Numbers) {
    struct Case {
        const char* value;
        bool ok;
        long result;
    };
    // A leading 0 reads octal and 0x reads hex, and reading stops at the first byte that does not
    // fit, so "09" gives 0 and "12abc" gives 12. A text with no digit at all fails.
    const Case cases[] = {
        {"42", true, 42},    {"-7", true, -7},   {"+3", true, 3}, {"010", true, 8},
        {"0x10", true, 16},  {"0X1f", true, 31}, {"0x", true, 0}, {"09", true, 0},
        {"12abc", true, 12}, {"  5", true, 5},   {"x", false, 0}, {"", false, 0},
        {"-", false, 0},
    };
    for (const Case& c : cases) {
        long result = 0;
        EXPECT_EQ(scan_number(c.value, result), c.ok) << c.value;
        if (c.ok) {
            EXPECT_EQ(result, c.result) << c.value;
        }
    }
}

TEST(ValueScan, Lists) {
    EXPECT_EQ(split_list("a, b ,,c,"), (std::vector<std::string>{"a", "b", "c"}));
    // Items are trimmed, and an empty item between commas or at the end is dropped, but an item
    // made only of blanks stays as "".
    EXPECT_EQ(split_list("So, ,Mo"), (std::vector<std::string>{"So", "", "Mo"}));
    EXPECT_TRUE(split_list("").empty());
}

}  // namespace
}  // namespace kavrin
