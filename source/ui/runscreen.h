// The main program's screen: the banner on a blue screen, the start-up's reports in
// rows 10 to 20, the run's reports in rows 21 to 25 (the progress windows of a pass
// open above them), and the whole screen again when the run closes down.
#pragma once

#include <memory>

#include "runtime/progress.h"

namespace kavrin {

// The console for the run, and its end (the terminal as it was).
void open_screen();
void close_screen();

// Clears the screen to blue and shows the banner; text is white from here.
void show_start_screen();
// Shows the version line; the start-up's reports follow in rows 10 to 20, in yellow.
void begin_startup_reports();
// The run's reports go to rows 21 to 25, cleared, white on black.
void begin_run_reports();
// The whole screen again, the cursor where the run's reports left it.
void end_run_reports();

// The progress windows of a pass on this screen (ui/screenprogress.h).
std::unique_ptr<Progress> screen_progress();

}  // namespace kavrin
