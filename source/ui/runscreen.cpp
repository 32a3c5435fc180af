// The rows of the main program's screen and their colours.
#include "ui/runscreen.h"

#include "platform/console.h"
#include "runtime/output.h"
#include "runtime/version.h"
#include "ui/screenprogress.h"

namespace kavrin {

namespace {

constexpr int kBlue = 1;
constexpr int kWhite = 15;
constexpr int kYellow = 14;
constexpr int kStartupTop = 10;  // the start-up's reports: rows 10 to 20
constexpr int kStartupBottom = 20;
constexpr int kRunTop = 21;        // the run's reports: rows 21 to 25
constexpr int kWhiteOnBlack = 15;  // the attribute of the run's reports

}  // namespace

void open_screen() {
    con::init();
}

void close_screen() {
    con::shutdown();
}

void show_start_screen() {
    con::textbackground(kBlue);
    con::clrscr();
    show_banner();
    con::textcolor(kWhite);
}

void begin_startup_reports() {
    con::textcolor(kWhite);
    print_version_line();
    con::window(1, kStartupTop, con::kColumns, kStartupBottom);
    con::textcolor(kYellow);
}

void begin_run_reports() {
    con::textattr(kWhiteOnBlack);
    con::window(1, kRunTop, con::kColumns, con::kRows);
    con::clrscr();
}

void end_run_reports() {
    // The cursor's row counts from the top of the run's rows.
    const int row = con::wherey() + kRunTop - 1;
    con::window(1, 1, con::kColumns, con::kRows);
    con::gotoxy(con::wherex(), row);
}

std::unique_ptr<Progress> screen_progress() {
    return std::make_unique<ScreenProgress>();
}

}  // namespace kavrin
