// A fixture for the tests of area files and of reading an area: a board directory,
// the run's work buffers, a configuration of a board type, one area in work and the
// pass over it, whose board profile follows the configuration as the test sets it.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "config/bbstype.h"
#include "filebase/areafile.h"
#include "filebase/pass.h"
#include "maint/getfiles.h"
#include "platform/dosfs.h"
#include "platform/dosmem.h"
#include "run/workbuffers.h"
#include "runtime/memory.h"
#include "runtime/runend.h"
#include "support/capture.h"
#include "support/testutil.h"

namespace kavrin {

class AreaFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("TZ", "UTC", 1);
        dos::arena_init(2'500'000);
        allocall(run.buffers);
        run.allfiles_index.forget();

        Config& c = cfg();
        c.system_cfg.time_format = "%H:%M:%S ";
        c.system_cfg.date_format = "d-m-y";
        c.silent = 1;
        capture.settings().silent = true;
        // As the check after reading leaves them when no rule file is found.
        c.rule_files = RuleFiles{"", "", "", "", ""};
        c.maint_cfg.output.kind = kKindAreaFile;
        c.maint_cfg.long_descr_mark = ' ';  // as the [MAINTENANCE] header sets it
        c.list_cfg.missing_file = "<missing>";
        set_type(BoardType::superbbs);

        root = board.path() + "\\";
        testutil::make_dirs(board / "files");
        testutil::make_dirs(board / "lists");
        area().number = 7;
        area().name = "Utilities";
        area().download_dir = root + "files\\";
        area().area_file = area().download_dir + "files.bbs";
        run.today_day = 19000;
        run.lastrun_time = 0;
    }
    void TearDown() override { freeall(run.buffers); }

    Config& cfg() { return config; }
    MaintCfg& maint() { return config.maint_cfg; }
    AreaEntry& area() { return pass_.area; }
    FileTable& table() { return run.buffers.table; }

    // BBSTYPE, whose layout the area file is read and written in.
    void set_type(BoardType type) { cfg().system_cfg.bbs_type = type; }

    // The pass, its board profile built from the configuration as it now stands, as
    // the run builds it for each pass.
    AreaPass& pass() {
        profile = board_profile(config);
        return pass_;
    }

    // The host path of a DOS path made in the test.
    static std::string host(std::string path) {
        for (char& c : path) {
            if (c == '\\') c = '/';
        }
        return path;
    }
    // A file in the area's download directory (the name as it is on disk).
    void disk_file(const std::string& name, size_t size, int64_t mtime = 1000000000) {
        const std::string path = board / ("files/" + name);
        testutil::write_file(path, std::string(size, 'x'));
        EXPECT_TRUE(dos::set_file_time(path, mtime));
    }
    // Lines as a DOS text file.
    static std::string dos_text(const std::vector<std::string>& lines) {
        std::string text;
        for (const std::string& line : lines) text += line + "\r\n";
        return text;
    }
    void write_area_file(const std::string& contents) {
        testutil::write_file(host(area().area_file), contents);
    }
    std::string area_file_text() { return testutil::read_file(host(area().area_file)); }

    // Reads the area as the pass does: counters and the table reset first.
    AreaRead read_area() {
        area().counters = AreaCounters();
        table().count = 0;
        return getactdir(pass());
    }

    // The table, one entry a line: "NAME size|description" ("missing" for a missing
    // file) or "# comment"; line feeds in texts shown as "\n".
    std::string dump() {
        std::string out;
        for (int k = 0; k < table().count; ++k) {
            const FileEntry& e = table().file[k];
            std::string text = table().filedescr(e);
            std::string shown;
            for (char c : text) shown += c == '\n' ? std::string("\\n") : std::string(1, c);
            if (e.is_comment()) {
                EXPECT_EQ(e.size, kMissingMarker);
                EXPECT_EQ(e.flags, kCommentFlags);
                out += "# " + shown + "\n";
            } else {
                out +=
                    std::string(e.name) + " " +
                    (e.size == kMissingMarker ? std::string("missing") : std::to_string(e.size)) +
                    "|" + shown + "\n";
            }
        }
        return out;
    }

    // The RunEnd that `f` raises.
    template <typename F>
    RunEnd run_end(F f) {
        try {
            f();
        } catch (const RunEnd& end) {
            return end;
        }
        ADD_FAILURE() << "the run did not end";
        return RunEnd{static_cast<ExitLevel>(-1), ""};  // no level of a run
    }

    bool logged(const std::string& text) {
        return capture.logged().find(text) != std::string::npos;
    }

    testutil::OutputCapture capture;
    Config config;
    testutil::TempDir board;
    RunState run;
    BoardProfile profile;
    AreaPass pass_{config, run, profile};
    std::string root;  // the board directory as a DOS path, with a trailing backslash
};

}  // namespace kavrin
