// The German builds carry the German table.
#include <gtest/gtest.h>

#include <string>

#include "runtime/buildinfo.h"
#include "runtime/messages.h"

using namespace kavrin;

TEST(GermanBuild, ShowsGermanTexts) {
    EXPECT_TRUE(german_build());
    EXPECT_STREQ(TXT(level2_text), "Fehler!");
    EXPECT_STREQ(TXT(cant_open), txt_german(Msg::cant_open));
}

// The labels of the run's totals end in a colon in one column, counted in characters
// (CP437: one byte each), however many umlauts they hold.
TEST(GermanBuild, TheTotalsLabelsLineUp) {
    const Msg totals[] = {
        Msg::total_file_size, Msg::total_file_count,    Msg::total_rated,     Msg::total_added,
        Msg::total_new,       Msg::total_new_size,      Msg::total_converted, Msg::total_skipped,
        Msg::total_orig_size, Msg::total_repacked_size, Msg::total_savings,   Msg::total_downloads,
    };
    for (Msg id : totals) EXPECT_EQ(std::string(txt(id)).find(':'), 13u) << txt(id);
}
