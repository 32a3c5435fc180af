// The German builds carry the German table.
#include <gtest/gtest.h>

#include "runtime/buildinfo.h"
#include "runtime/messages.h"

using namespace kavrin;

TEST(GermanBuild, ShowsGermanTexts) {
    EXPECT_TRUE(german_build());
    EXPECT_STREQ(TXT(level2_text), "Fehler!");
    EXPECT_STREQ(TXT(cant_open), txt_german(Msg::cant_open));
}
