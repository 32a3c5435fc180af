// The progress of a pass on the screen: each window at its place in its colours, the
// screen put back when the pass reports its end; figures shown only while they are kept
// in view; and the silent progress, which draws nothing.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/dosmem.h"
#include "support/screen.h"
#include "ui/screenprogress.h"

using namespace kavrin;

namespace {

using testutil::Screen;
using testutil::same;
using testutil::snapshot;

constexpr uint8_t kFrameTopLeft = 201;

class ScreenProgressTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dos::arena_init(2'500'000);
        con::init(con::Renderer::grid_only);
        for (int y = 1; y <= con::kRows; ++y) {
            for (int x = 1; x <= con::kColumns; ++x) con::put_cell(x, y, '.', 0x07);
        }
        background_ = snapshot();
        area_.number = 3;
        area_.level = 10;
        area_.name = "Utilities";
        area_.counters.files = 25;
    }

    Screen background_;
    AreaEntry area_;
    RunTotals run_;
};

// Every window of a pass: where its frame begins, its title centred in the top frame
// line, and the colours of frame and title.
TEST_F(ScreenProgressTest, EachWindowAtItsPlaceInItsColours) {
    struct Case {
        const char* what;
        std::function<void(ScreenProgress&)> open;
        std::function<void(ScreenProgress&)> close;
        int left, top, width;
        std::string title;
        uint8_t frame_attr, title_attr;
    };
    const std::vector<Case> cases = {
        {"the area list", [](ScreenProgress& p) { p.list_opened("FILEAREA.DAT", "RA", 12); },
         [](ScreenProgress& p) { p.list_closed(); }, 2, 2, 75,
         "Listfile \"FILEAREA.DAT\" (RA-type): 12 areas total", 0x3E, 0x70},
        {"the area in work", [&](ScreenProgress& p) { p.area_started(area_); },
         [](ScreenProgress& p) { p.area_finished(); }, 10, 3, 52,
         "Area no 3 (Level 10) \"Utilities\"", 0x2E, 0x5F},
        {"the reading of the area", [&](ScreenProgress& p) { p.reading_started(area_); },
         [](ScreenProgress& p) { p.reading_finished(); }, 10, 3, 52,
         "Processing area no 3: \"Utilities\"", 0x5E, 0x20},
        {"the figures", [](ScreenProgress& p) { p.figures_opened(); },
         [](ScreenProgress& p) { p.figures_closed(); }, 18, 8, 58, "Totals:", 0x79, 0x7F},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScreenProgress progress;
        c.open(progress);
        EXPECT_EQ(con::get_cell(c.left, c.top).ch, kFrameTopLeft);
        EXPECT_EQ(con::get_cell(c.left, c.top).attr, c.frame_attr);
        const int title_left = c.left + 1 + (c.width - int(c.title.size())) / 2;
        EXPECT_EQ(testutil::row_part(c.top, title_left, title_left + int(c.title.size()) - 1),
                  c.title);
        EXPECT_EQ(con::get_cell(title_left, c.top).attr, c.title_attr);
        c.close(progress);
        EXPECT_TRUE(same(snapshot(), background_)) << "the screen is put back";
    }
}

// The pass reports the area's figures whether or not they are in view: they are drawn
// only while the figures window is open.
TEST_F(ScreenProgressTest, FiguresAreShownOnlyWhileKeptInView) {
    ScreenProgress progress;
    progress.files_counted(area_, run_, 25);
    progress.figures_reset(area_, run_, 25);
    progress.archives_repacked(run_);
    progress.files_added(area_, run_);
    progress.new_files_found(area_, run_);
    EXPECT_TRUE(same(snapshot(), background_));

    progress.figures_opened();
    progress.files_counted(area_, run_, 25);
    bool shown = false;
    for (int y = 1; y <= con::kRows; ++y)
        shown |= testutil::row(y).find("Lines:    25") != std::string::npos;
    EXPECT_TRUE(shown);
    progress.figures_closed();
    EXPECT_TRUE(same(snapshot(), background_));
}

TEST_F(ScreenProgressTest, TheSilentProgressDrawsNothing) {
    SilentProgress progress;
    Progress& p = progress;
    p.list_opened("FILEAREA.DAT", "RA", 12);
    p.figures_opened();
    p.area_started(area_);
    p.reading_started(area_);
    p.list_advanced(50);
    p.area_advanced_to(60);
    p.area_advanced_by(20);
    p.reading_advanced_to(70);
    p.reading_advanced_by(15);
    p.figures_reset(area_, run_, 25);
    p.files_counted(area_, run_, 25);
    p.archives_repacked(run_);
    p.files_added(area_, run_);
    p.new_files_found(area_, run_);
    EXPECT_FALSE(p.shows_reading_position()) << "no reason to look at the area file";
    EXPECT_TRUE(same(snapshot(), background_));
    p.reading_finished();
    p.area_finished();
    p.figures_closed();
    p.list_closed();
    EXPECT_TRUE(same(snapshot(), background_));
}

}  // namespace
