/*
 * Builds a one-area board under the fuzz work directory for each input and runs that area through
 * a run's configuration reading, checking, the pass's reading and the area-file writing.
 * fresh_area_board lays out the board; area_config produces the configuration text; read_area
 * takes both. read_area wraps the run between start_input and end_input. Every input reuses one
 * process-wide RunState, so read_area resets its per-run fields each time.
 */
#include "fuzz_area.h"

#include <cstdlib>
#include <filesystem>

#include "config/checkcfg.h"
#include "config/readcfg.h"
#include "filebase/areafile.h"
#include "filebase/pass.h"
#include "fuzz_support.h"
#include "maint/getfiles.h"
#include "platform/dosfs.h"
#include "run/workbuffers.h"
#include "runtime/memory.h"
#include "runtime/runend.h"
#include "support/testutil.h"

namespace fuzz {
namespace {

constexpr int32_t kToday = 8495;  // 1993-04-05, the day of the harnesses' clock

// The RunState and its work buffers are allocated on the first call and kept for the process's
// life, so later inputs reuse the same buffers.
kavrin::RunState& run_state() {
    static kavrin::RunState* run = [] {
        auto* state = new kavrin::RunState;
        kavrin::allocall(state->buffers);
        return state;
    }();
    return *run;
}

}  // namespace

AreaBoard fresh_area_board(const std::vector<DiskFile>& disk, const std::string& area_file) {
    AreaBoard board;
    board.root = work_dir() + "/board";
    board.files = board.root + "/files/";
    board.home = board.root + "/home/";
    board.trash = board.root + "/trash/";
    std::error_code ignored;
    // The error is ignored because the first input has no board to remove.
    std::filesystem::remove_all(board.root, ignored);
    testutil::make_dirs(board.home);
    testutil::make_dirs(board.trash);
    for (const DiskFile& file : disk) {
        testutil::write_file(board.files + file.name, file.contents);
        // A file whose time cannot be set is tried with the time it has.
        static_cast<void>(dos::set_file_time(board.files + file.name, file.mtime));
    }
    // files.bbs is written after the disk files, so a DiskFile named "files.bbs" is overwritten by
    // `area_file`.
    testutil::write_file(board.files + "files.bbs", area_file);
    return board;
}

std::string area_config(const AreaBoard& board, const std::string& maintenance) {
    return "[SYSTEM]\nLOGLEVEL DEBUG\nTEXTWINDOW NO\nBBSTYPE SBBS\n"
           "[MAINTENANCE]\nUPDATEAREAFILE YES\nTRASHPATH " +
           board.trash + "\n" + maintenance;
}

void read_area(const AreaBoard& board, const std::string& config) {
    run_state();  // the work buffers before the first input's log
    kavrin::Config cfg;
    cfg.cfg_name = board.home + "kavrin.cfg";
    cfg.system_cfg.temp_path = board.home;
    testutil::write_file(cfg.cfg_name, config);
    start_input(cfg);
    kavrin::RunState& run = run_state();
    // The RunState outlives each input, so totals, day and last-run time are reset; otherwise one
    // input's counts would carry into the next.
    run.totals = kavrin::RunTotals();
    run.today_day = kToday;
    run.lastrun_time = 0;
    run.work_dir = board.home;
    try {
        if (kavrin::readcfg(cfg, board.home) != 0) std::abort();  // the harness's lines are valid
        kavrin::checkcfg(cfg, board.home);
        cfg.silent = 1;
        const kavrin::BoardProfile profile = kavrin::board_profile(cfg);
        kavrin::AreaPass pass(cfg, run, profile);
        pass.area.number = 1;
        pass.area.level = 10;
        pass.area.name = "Fuzzed area";
        pass.area.download_dir = board.files;
        pass.area.area_file = board.files + "files.bbs";
        // Counters and the file table's count are cleared so nothing read for the previous input
        // remains in the area.
        pass.area.counters = kavrin::AreaCounters();
        pass.table().count = 0;
        // The area file is written back only when getactdir reports the area as read; a
        // passed-over area is left as it is.
        if (kavrin::getactdir(pass) == kavrin::AreaRead::read) kavrin::update_area_file(pass);
    } catch (const kavrin::RunEnd&) {
        // The program ended the run with a level and a text: a rejected input.
    }
    // Reached after a RunEnd as well; any other exception skips it and leaves the harness.
    end_input();
}

}  // namespace fuzz
