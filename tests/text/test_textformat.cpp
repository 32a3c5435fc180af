// Tests of printf into a std::string.
#include <gtest/gtest.h>

#include "text/textformat.h"

namespace kavrin {
namespace {

TEST(TextFormat, FormatTextHasNoSizeLimit) {
    std::string big(5000, 'x');
    EXPECT_EQ(format_text("<%s>", big.c_str()), "<" + big + ">");
    std::string out = "a";
    append_format(out, "%03d|%s", 7, "z");
    EXPECT_EQ(out, "a007|z");
    append_format(out, "%s", big.c_str());
    EXPECT_EQ(out.size(), 6u + 5000u);
}

}  // namespace
}  // namespace kavrin
