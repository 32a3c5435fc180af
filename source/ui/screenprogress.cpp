// The pass's progress bars and statistics window on the screen.
#include "ui/screenprogress.h"

#include <string>

#include "platform/console.h"
#include "runtime/messages.h"
#include "runtime/runend.h"
#include "ui/statpanel.h"

namespace kavrin {

namespace {

// The places (left frame column, top frame row, inner width) and colours (text,
// background, frame; the title's colour and background) of the windows.
struct BarPlace {
    int text, background, frame;
    int left, top, width;
    int title_colour, title_background;
};
// The list bar's frame starts at column 2, row 2, 75 wide inside, text 15 on 3 in a frame of 14.
constexpr BarPlace kListBar{15, 3, 14, 2, 2, 75, 0, 7};
constexpr BarPlace kAreaBar{15, 2, 14, 10, 3, 52, 15, 5};
// The reading bar takes the area bar's place; since opening a window saves the cells under it and
// closing puts them back, an area bar showing when the reading bar opens shows again when it
// closes.
constexpr BarPlace kReadingBar{15, 5, 14, 10, 3, 52, 0, 2};

constexpr int kFiguresText = 0, kFiguresBackground = 7, kFiguresFrame = 9;
// Inside rows run from 9 to 18 (top plus 1 to top plus height minus 2): ten rows, the statistics
// panels' rows 1 to 10.
constexpr int kFiguresLeft = 18, kFiguresTop = 8, kFiguresWidth = 58, kFiguresHeight = 12;
constexpr int kFiguresTitleColour = 15, kFiguresTitleBackground = 7;

// Opens a bar at its place, or ends the run: a bar that cannot be shown means the
// program's memory is gone.
void open_bar(rallye& bar, const BarPlace& place, FailSite site, const char* what) {
    // rallye::open gives 1 when its window cannot get its buffers.
    if (bar.open(place.text, place.background, place.frame, place.left, place.top, place.width) !=
        0)
        fatal_at(site, TXT(out_of_memory), what);
    // Set after opening, since opening sets the title colours back to the frame colour and
    // background.
    bar.set_title_colors(place.title_colour, place.title_background);
}

}  // namespace

void ScreenProgress::list_opened(std::string_view list_name, std::string_view board_type,
                                 unsigned areas) {
    open_bar(list_bar_, kListBar, FailSite::open_arealist_rallye,
             "open_arealist(): totalrallye.open");
    // Copied to strings because title takes NUL-terminated C strings, which a string_view need not
    // be.
    list_bar_.title(TXT(listfile_title), std::string(list_name).c_str(),
                    std::string(board_type).c_str(), areas);
}

void ScreenProgress::list_advanced(int percent) {
    // The bar clamps to 0-100 and redraws only on a change.
    list_bar_.set(percent);
}

void ScreenProgress::list_closed() {
    // Closing puts back the screen cells saved under the bar.
    list_bar_.close();
}

void ScreenProgress::figures_opened() {
    // Set before opening, since open draws the frame in the colours set; wrap 0 makes each print
    // cut at the inner width of 58.
    figures_.set_colors(kFiguresText, kFiguresBackground, kFiguresFrame);
    if (figures_.open(kFiguresLeft, kFiguresTop, kFiguresWidth, kFiguresHeight, 0) != 0)
        fatal_at(FailSite::process_base_info_window, TXT(out_of_memory),
                 "process_base(): info_window.open");
    figures_.set_title_colors(kFiguresTitleColour, kFiguresTitleBackground);
    figures_.title("%s", TXT(totals_title));
}

void ScreenProgress::figures_closed() {
    figures_.close();
}

void ScreenProgress::figures_reset(const AreaEntry& area, const RunTotals& run, int entries) {
    // All four groups are redrawn; nothing is drawn while the window is closed, as before
    // figures_opened or after figures_closed.
    if (!figures_.is_open()) return;
    // The area's long request text is the first row's text.
    show_filestats(figures_, area, run, area.request_long, entries);
    show_repackstats(figures_, run);
    show_newstats(figures_, area, run);
    show_addstats(figures_, area, run);
}

// This and the single-group calls below redraw only their own rows and also skip a closed window.
void ScreenProgress::files_counted(const AreaEntry& area, const RunTotals& run, int entries) {
    if (figures_.is_open()) show_filestats(figures_, area, run, area.request_long, entries);
}

void ScreenProgress::archives_repacked(const RunTotals& run) {
    if (figures_.is_open()) show_repackstats(figures_, run);
}

void ScreenProgress::files_added(const AreaEntry& area, const RunTotals& run) {
    if (figures_.is_open()) show_addstats(figures_, area, run);
}

void ScreenProgress::new_files_found(const AreaEntry& area, const RunTotals& run) {
    if (figures_.is_open()) show_newstats(figures_, area, run);
}

void ScreenProgress::area_started(const AreaEntry& area) {
    open_bar(area_bar_, kAreaBar, FailSite::process_base_rallye,
             "process_base(): arearallye.open");
    area_bar_.title(TXT(area_heading), area.number, area.level, area.name.c_str());
}

void ScreenProgress::area_advanced_to(int percent) {
    area_bar_.set(percent);
}

void ScreenProgress::area_advanced_by(int percent) {
    // add works from the bar's current percent and clamps the sum.
    area_bar_.add(percent);
}

void ScreenProgress::area_finished() {
    area_bar_.close();
}

bool ScreenProgress::shows_reading_position() const {
    // Every renderer but plain shows the reading bar's position.
    return con::active_renderer() != con::Renderer::plain;
}

void ScreenProgress::reading_started(const AreaEntry& area) {
    open_bar(reading_bar_, kReadingBar, FailSite::getactdir_rallye,
             "getactdir(): areafilerallye.open");
    reading_bar_.title(TXT(processing_area), area.number, area.name.c_str());
}

void ScreenProgress::reading_advanced_to(int percent) {
    reading_bar_.set(percent);
}

void ScreenProgress::reading_advanced_by(int percent) {
    reading_bar_.add(percent);
}

void ScreenProgress::reading_finished() {
    reading_bar_.close();
}

}  // namespace kavrin
