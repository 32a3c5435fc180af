// The statistics panels: the rows of the statistics window for the counters of the
// area in work and the run's totals.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/console.h"
#include "platform/dosmem.h"
#include "runtime/messages.h"
#include "support/screen.h"
#include "ui/statpanel.h"
#include "ui/textwin.h"

using namespace kavrin;

namespace {

// The statistics window's inside: 58 columns from column 19, rows 9 to 18.
std::string inside_row(int r) {
    // Row r of the inside is screen row 8 + r, because the window's top frame is on row 8. Row 11
    // is therefore the bottom frame line on row 19.
    return testutil::row_part(8 + r, 19, 76);
}

// Fills a row out to the inside's 58 columns, so a test also checks that the panel cleared the
// rest of the row. The text must be at most 58 characters.
std::string pad(const std::string& text) {
    return text + std::string(58 - text.size(), ' ');
}

class StatPanelTest : public ::testing::Test {
  protected:
    // The window colours are set before open because open draws the frame in them. The title
    // colours are set before title for the same reason. Open returns 0 once the window's buffers
    // come from the arena set up on the line above.
    void SetUp() override {
        dos::arena_init(2'500'000);
        con::init(con::Renderer::grid_only);
        window_.set_colors(0, 7, 9);
        ASSERT_EQ(window_.open(18, 8, 58, 12, 0), 0);
        window_.set_title_colors(15, 7);
        window_.title("%s", TXT(totals_title));

        // These run totals are built again field by field later in the test, so both passes start
        // from the same run.
        run_.size = 1'048'576;
        run_.files = 100;
        run_.rated = 120;
        run_.downloads = 1000;
        run_.new_files = 5;
        run_.new_size = 1'024'000;
        run_.added = 3;
    }
    void TearDown() override { window_.close(); }

    // show_addstats is called last, yet its row is row 8, ahead of show_newstats' rows 9 and 10.
    // Each panel therefore puts its rows at fixed places rather than where the cursor stands.
    void show_all(std::string_view request, int entries) {
        show_filestats(window_, area_, run_, request, entries);
        show_repackstats(window_, run_);
        show_newstats(window_, area_, run_);
        show_addstats(window_, area_, run_);
    }

    TextWindow window_;
    AreaEntry area_;
    RunTotals run_;
};

TEST_F(StatPanelTest, RowsOfAnAreaAndTheRun) {
    AreaCounters& c = area_.counters;
    c.size = 3'145'728;
    c.files = 12;
    c.rated = 15;
    c.downloads = 7;
    c.new_files = 2;
    c.new_size = 204'800;
    c.added = 1;
    run_.converted = 4;
    run_.skipped = 2;
    run_.size_before = 1'000'000;
    run_.size_after = 800'000;
    show_all("Free for all", 17);

    // Worked totals: (1'048'576 + 3'145'728) / 1024 = 4096.0 kBytes. Files are 100 + 12 = 112 and
    // rated are 120 + 15 = 135. Downloads are 1000 + 7 = 1007. Savings are 1'000'000 - 800'000 =
    // 200'000, which is 20%. New size is 204'800 / 1024 = 200, with a total of 1'228'800 / 1024 =
    // 1200.0.
    const std::string expected[] = {
        pad("Filerequests: Free for all"),
        "Size:         3072 kBytes  File count:    12  Rated:    15",
        "Total:      4096.0 kBytes  File count:   112  Rated:   135",
        "Downloads:       7         Total:       1007  Lines:    17",
        pad("Converted:       4         Skipped:        2"),
        pad("Orig size: 1000000  bytes  New size:  800000  bytes"),
        pad("Savings:    200000  bytes  20%"),
        pad("Files added:     1         Total:          3"),
        pad("New files:       2         Total:          7"),
        pad("New size:      200 KBytes  Total:     1200.0 KBytes"),
    };
    // Compares the ten inside rows against the expected rows, one row at a time.
    for (int r = 1; r <= 10; ++r) EXPECT_EQ(inside_row(r), expected[r - 1]) << "row " << r;

    // At the start of the next area the counters are 0: the totals rows show the
    // run's figures alone, and every row is drawn over completely.
    area_.counters = AreaCounters{};
    // Starting from RunTotals{} also clears converted, skipped and both sizes set above. Rows 5 to
    // 7 must then show zeros, and a 0% savings figure when the original size is 0.
    run_ = RunTotals{};
    run_.size = 1'048'576;
    run_.files = 100;
    run_.rated = 120;
    run_.downloads = 1000;
    run_.new_files = 5;
    run_.new_size = 1'024'000;
    run_.added = 3;
    show_all("", 0);
    const std::string at_start[] = {
        pad("Filerequests:"),
        "Size:            0 kBytes  File count:     0  Rated:     0",
        "Total:      1024.0 kBytes  File count:   100  Rated:   120",
        "Downloads:       0         Total:       1000  Lines:     0",
        pad("Converted:       0         Skipped:        0"),
        pad("Orig size:       0  bytes  New size:       0  bytes"),
        pad("Savings:         0  bytes  0%"),
        pad("Files added:     0         Total:          3"),
        pad("New files:       0         Total:          5"),
        pad("New size:        0 KBytes  Total:     1000.0 KBytes"),
    };
    for (int r = 1; r <= 10; ++r) EXPECT_EQ(inside_row(r), at_start[r - 1]) << "row " << r;
    // The ten panel rows never reach row 11, so the bottom frame line stays whole.
    EXPECT_EQ(inside_row(11).substr(0, 7), "\xCD\xCD\xCD\xCD\xCD\xCD\xCD");
}

TEST_F(StatPanelTest, RequestTextIsCutTo43Characters) {
    show_filestats(window_, area_, run_, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwx", 3);
    // "Filerequests: " is 14 columns, and the first 43 letters bring the row to 57. A blank fills
    // column 58.
    EXPECT_EQ(inside_row(1), "Filerequests: ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopq ");
    // The row end still brings the next row to its own line.
    EXPECT_EQ(inside_row(2), "Size:            0 kBytes  File count:     0  Rated:     0");
    // A request text is shown as it is, never taken for a format.
    show_filestats(window_, area_, run_, "100%s %n", 3);
    // Given as a format, the %s and %n would read arguments that were never passed. The row must
    // show them as literal text.
    EXPECT_EQ(inside_row(1), pad("Filerequests: 100%s %n"));
}

TEST_F(StatPanelTest, SavingsInSixtyFourBits) {
    struct Case {
        uint32_t before, after;
        const char* row6;
        const char* row7;
    } cases[] = {
        {0, 0, "Orig size:       0  bytes  New size:       0  bytes",
         "Savings:         0  bytes  0%"},
        {1'000'000, 800'000, "Orig size: 1000000  bytes  New size:  800000  bytes",
         "Savings:    200000  bytes  20%"},
        // An archive that grew.
        {800'000, 1'000'000, "Orig size:  800000  bytes  New size: 1000000  bytes",
         "Savings:   -200000  bytes  -25%"},
        // after * 100 needs more than 32 bits above about 42 MB.
        {100'000'000, 50'000'000, "Orig size: 100000000  bytes  New size: 50000000  bytes",
         "Savings:  50000000  bytes  50%"},
        {4'000'000'000u, 1'000'000'000u,
         "Orig size: 4000000000  bytes  New size: 1000000000  bytes",
         "Savings: 3000000000  bytes  75%"},
    };
    // The percentage is taken against the original size. For example, 200'000 / 1'000'000 gives
    // 20%, and -200'000 / 800'000 gives -25%. Sizes near 4'000'000'000 still fit uint32_t, but
    // 3'000'000'000 * 100 does not fit 32 bits.
    for (const Case& c : cases) {
        run_.size_before = c.before;
        run_.size_after = c.after;
        show_repackstats(window_, run_);
        EXPECT_EQ(inside_row(6), pad(c.row6)) << c.before;
        EXPECT_EQ(inside_row(7), pad(c.row7)) << c.before;
    }
}

// The same figures make rows of the same width in both languages, so a German row
// fills the window exactly as the English one does.
template <typename... Args>
int width(const char* format, Args... args) {
    // snprintf returns the length the full output would have, even past the buffer. Each argument
    // is 1, so only the fixed text and the field widths make up the count.
    char buf[200];
    return std::snprintf(buf, sizeof buf, format, args...);
}

TEST(StatPanelTexts, BothLanguagesFitTheWindow) {
    struct Case {
        Msg id;
        int english, german;
    } cases[] = {
        {Msg::stats_requests, width(txt_english(Msg::stats_requests), "x"),
         width(txt_german(Msg::stats_requests), "x")},
        {Msg::stats_size, width(txt_english(Msg::stats_size), 1ul, 1u, 1u),
         width(txt_german(Msg::stats_size), 1ul, 1u, 1u)},
        {Msg::stats_total, width(txt_english(Msg::stats_total), 1.0, 1ul, 1ul),
         width(txt_german(Msg::stats_total), 1.0, 1ul, 1ul)},
        {Msg::stats_downloads, width(txt_english(Msg::stats_downloads), 1u, 1ul, 1u),
         width(txt_german(Msg::stats_downloads), 1u, 1ul, 1u)},
        {Msg::stats_converted, width(txt_english(Msg::stats_converted), 1ul, 1ul),
         width(txt_german(Msg::stats_converted), 1ul, 1ul)},
        {Msg::stats_orig_size, width(txt_english(Msg::stats_orig_size), 1ul, 1ul),
         width(txt_german(Msg::stats_orig_size), 1ul, 1ul)},
        {Msg::stats_savings, width(txt_english(Msg::stats_savings), 1l, 1l),
         width(txt_german(Msg::stats_savings), 1l, 1l)},
        {Msg::stats_added, width(txt_english(Msg::stats_added), 1u, 1ul),
         width(txt_german(Msg::stats_added), 1u, 1ul)},
        {Msg::stats_new_files, width(txt_english(Msg::stats_new_files), 1u, 1ul),
         width(txt_german(Msg::stats_new_files), 1u, 1ul)},
        {Msg::stats_new_size, width(txt_english(Msg::stats_new_size), 1ul, 1.0),
         width(txt_german(Msg::stats_new_size), 1ul, 1.0)},
    };
    // Each German format must print exactly as wide as the English one for the same arguments.
    for (const Case& c : cases) EXPECT_EQ(c.german, c.english) << msg_name(c.id);
    // The full rows fill the inside; the request row leaves room for its row end.
    EXPECT_EQ(cases[0].english, 57);
    // Cases 1 to 3 are the size, total and downloads rows. They match the expected rows that need
    // no padding, which take all 58 columns.
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(cases[i].english, 58) << msg_name(cases[i].id);
}

}  // namespace
