// Tests of reading decimal numbers from text.
#include <gtest/gtest.h>

#include "text/decimal.h"

namespace kavrin {
namespace {

TEST(Decimal, ToLong) {
    struct Case {
        const char* text;
        int32_t value;
    };
    // Leading blanks and tabs are skipped, and a sign counts only right before a digit. Reading
    // stops at the first non-digit, and the value wraps modulo 2^32, so 4294967297 = 2^32 + 1
    // gives 1.
    const Case cases[] = {
        {"", 0},
        {"abc", 0},
        {"  \t42xyz", 42},
        {"-17", -17},
        {"+5", 5},
        {"- 5", 0},
        {"2147483647", 2147483647},
        {"2147483648", INT32_MIN},  // wraps modulo 2^32
        {"4294967297", 1},
    };
    for (const Case& c : cases) EXPECT_EQ(to_long(c.text), c.value) << c.text;
}

TEST(Decimal, ScanDecimalTellsWhatItRead) {
    struct Case {
        const char* text;
        size_t used;
        uint32_t value;
    };
    // `used` counts every character taken, blanks and sign included: " 42 rest" uses 3. With no
    // digit, 0 is read and `value` becomes 0 rather than keeping 99. "-1" is negated in unsigned
    // arithmetic to 0xFFFFFFFF.
    const Case cases[] = {
        {"", 0, 0},          {"abc", 0, 0},          {"  -", 0, 0}, {"- 5", 0, 0},
        {" 42 rest", 3, 42}, {"-1", 2, 0xFFFFFFFFu}, {"+7x", 2, 7}, {"4294967297", 10, 1},
    };
    for (const Case& c : cases) {
        uint32_t value = 99;
        EXPECT_EQ(scan_decimal(c.text, value), c.used) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
}

}  // namespace
}  // namespace kavrin
