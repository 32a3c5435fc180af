// Tests of the board types: keywords, completion from the environment, the area-file
// layout of each type and the board profile.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "config/bbstype.h"

namespace kavrin {
namespace {

// Each test starts with the SBBS, QBBS, PB and RA variables removed from the process environment
// and ends the same way, so a value one test sets cannot steer resolve_bbstype in another; system
// and maint are fresh for every test.
class BoardTypes : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char* name : {"SBBS", "QBBS", "PB", "RA"}) unsetenv(name);
    }
    // Clearing again after the test keeps the variables from reaching later tests in the same
    // process.
    void TearDown() override { SetUp(); }

    // Only the system section takes part in resolution; maint is read separately by
    // ResolutionSetsTheLayout after the call.
    void resolve() { resolve_bbstype(system); }

    SystemCfg system;
    MaintCfg maint;
};

TEST_F(BoardTypes, Keywords) {
    struct Case {
        const char* text;
        BoardType code;
        const char* upper;
    };
    // bbstype_of upper-cases its argument in place and then needs an exact keyword: "WC3" lacks
    // the X and "RA " keeps its trailing blank, so both give none, as does the empty string.
    const Case cases[] = {{"sbbs", BoardType::superbbs, "SBBS"},
                          {"QBBS", BoardType::quickbbs, "QBBS"},
                          {"pb", BoardType::proboard, "PB"},
                          {"Ra", BoardType::remote_access, "RA"},
                          {"rbbs", BoardType::robobbs, "RBBS"},
                          {"wme", BoardType::wme, "WME"},
                          {"wc3x", BoardType::wc3, "WC3X"},
                          {"WC3", BoardType::none, "WC3"},
                          {"", BoardType::none, ""},
                          {"RA ", BoardType::none, "RA "}};
    for (const Case& c : cases) {
        // A copy, because bbstype_of rewrites the string it is given and the upper-case form is
        // compared afterwards.
        std::string text = c.text;
        EXPECT_EQ(bbstype_of(text), c.code) << c.text;
        EXPECT_EQ(text, c.upper);
    }
}

TEST_F(BoardTypes, NeitherConfiguredTakesTheEnvironment) {
    setenv("QBBS", "D:\\QB", 1);
    resolve();
    EXPECT_EQ(system.arealist_type, BoardType::quickbbs);
    EXPECT_EQ(system.bbs_type, BoardType::quickbbs);
    EXPECT_EQ(system.arealist_path, "d:\\qb\\");
}

// With SBBS and RA both set, superbbs wins, so SBBS is looked at before RA.
TEST_F(BoardTypes, FirstVariableWins) {
    setenv("RA", "/ra", 1);
    setenv("SBBS", "/sbbs/", 1);
    resolve();
    EXPECT_EQ(system.arealist_type, BoardType::superbbs);
    EXPECT_EQ(system.bbs_type, BoardType::superbbs);
    // The trailing slash is replaced by the backslash rather than kept beside it: "/sbbs/" becomes
    // "/sbbs\".
    EXPECT_EQ(system.arealist_path, "/sbbs\\");
}

// No variable and no configured type falls back to superbbs, and the configured path is left as it
// is.
TEST_F(BoardTypes, NothingAnywhereMeansSuperBBS) {
    system.arealist_path = "c:\\bbs\\";
    resolve();
    EXPECT_EQ(system.arealist_type, BoardType::superbbs);
    EXPECT_EQ(system.bbs_type, BoardType::superbbs);
    EXPECT_EQ(system.arealist_path, "c:\\bbs\\");
}

TEST_F(BoardTypes, BoardTypeWithoutAnEnvironmentVariable) {
    setenv("RA", "/ra", 1);
    system.bbs_type = BoardType::wme;
    resolve();
    EXPECT_EQ(system.arealist_type, BoardType::wme);
    EXPECT_EQ(system.bbs_type, BoardType::wme);
    // A configured bbs_type decides both types; the RA variable is set but supplies no path, so
    // the path stays empty.
    EXPECT_EQ(system.arealist_path, "");
}

// With arealist_type configured, the path comes from that type's own variable, while bbs_type
// still goes to the first set variable; PB is looked at before RA.
TEST_F(BoardTypes, AreaListTypeConfigured) {
    setenv("RA", "/RA", 1);
    setenv("PB", "/pb", 1);
    system.arealist_type = BoardType::remote_access;
    resolve();
    EXPECT_EQ(system.arealist_path, "/RA\\");         // a host path keeps its case
    EXPECT_EQ(system.bbs_type, BoardType::proboard);  // the first variable that is set
}

TEST_F(BoardTypes, ConfiguredPathIsNeverReplaced) {
    setenv("QBBS", "/qb", 1);
    system.arealist_path = "d:\\mine\\";
    resolve();
    EXPECT_EQ(system.arealist_path, "d:\\mine\\");
    // Reset so the types chosen by the first resolution do not carry into the second half, where
    // arealist_type is configured instead.
    system = SystemCfg();
    system.arealist_type = BoardType::quickbbs;
    system.arealist_path = "d:\\mine\\";
    resolve();
    EXPECT_EQ(system.arealist_path, "d:\\mine\\");
}

// A variable that is set counts even when empty; its empty value does not become
// the root directory. A value too long for a path is kept whole for the check to
// report.
TEST_F(BoardTypes, EmptyAndOverlongValues) {
    setenv("PB", "", 1);
    resolve();
    EXPECT_EQ(system.arealist_type, BoardType::proboard);
    EXPECT_EQ(system.arealist_path, "");

    system = SystemCfg();
    // 1 + 90 = 91 characters; the expected path is 92 with the backslash, so no cut happens.
    const std::string long_value = "/" + std::string(90, 'p');
    setenv("PB", long_value.c_str(), 1);
    resolve();
    EXPECT_EQ(system.arealist_path, long_value + "\\");
}

TEST_F(BoardTypes, AreaFileLayouts) {
    struct Case {
        int type;
        int line_len, indent;
        const char* prefix;
        char continuation;
    };
    // Codes 0 and 9 get the same values as 1 and 2 (57 wide, indent 34); only 3 drops the leading
    // blank of the prefix and continues with '+', 5 has no continuation character, and 6 and 7
    // continue with a carriage return.
    const Case cases[] = {
        {1, 57, 34, " \b", ' '}, {2, 57, 34, " \b", ' '}, {3, 63, 29, "\b", '+'},
        {4, 59, 31, " \b", ' '}, {5, 57, 34, " \b", 0},   {6, 43, 0, " \b", '\r'},
        {7, 57, 0, " \b", '\r'}, {0, 57, 34, " \b", ' '}, {9, 57, 34, " \b", ' '},
    };
    for (const Case& c : cases) {
        MaintCfg m;
        m.auto_wrap = 2;
        m.long_descr_mark = ' ';
        // The third argument is m's own output format, so the layout is built from the format held
        // in m with only auto_wrap and the mark set.
        const AreaFileLayout layout =
            area_file_kind(m, static_cast<BoardType>(c.type), m.output.format).layout;
        EXPECT_EQ(layout.format.line_len, c.line_len) << c.type;
        EXPECT_EQ(layout.format.indent, c.indent) << c.type;
        EXPECT_EQ(layout.header_marker, 8) << c.type;
        EXPECT_EQ(layout.header_prefix, c.prefix) << c.type;
        EXPECT_EQ(layout.continuation, c.continuation) << c.type;
        // Only type 5 turns the counter mode into fit; 6 and 7 replace the configured blank mark
        // with a carriage return.
        EXPECT_EQ(layout.format.dl_counter, c.type == 5 ? kCounterFit : kCounterIgnore);
        EXPECT_EQ(layout.long_descr_mark, (c.type == 6 || c.type == 7) ? '\r' : ' ') << c.type;
    }
    // With auto_wrap 0 the proboard layout is 78 wide with indent 29 instead of the 59 and 31 of
    // its wrapped row.
    MaintCfg none;
    none.auto_wrap = 0;
    const AreaFileLayout unwrapped =
        area_file_kind(none, BoardType::proboard, none.output.format).layout;
    EXPECT_EQ(unwrapped.format.line_len, 78);
    EXPECT_EQ(unwrapped.format.indent, 29);
}

// The board's own area file and the extra area file each get their board type's row;
// the extra file keeps the board's counter mode, and only the board's own file takes a
// width the configuration forces. The configuration stays as it was.
TEST_F(BoardTypes, BoardAndExtraAreaFileLayouts) {
    struct Case {
        BoardType board, extra;
        int counter, forced_len;
        char mark;
        int board_len, board_counter;
        char board_mark;
        int extra_len, extra_counter;
        char extra_mark;
    };
    // Worked rows: a wme extra file uses 43 columns and turns the mark '|' into '\r' while the
    // superbbs board file keeps '|'; a wc3 board file takes '\r' over '\0'; a robobbs board makes
    // both files fit although ignore is configured, while a robobbs extra file alone fits under a
    // strip board; the forced width 78 reaches the proboard board file only, the remote_access
    // extra file keeping 59.
    const Case cases[] = {
        {BoardType::superbbs, BoardType::wme, kCounterIgnore, 0, '|', 57, kCounterIgnore, '|', 43,
         kCounterIgnore, '\r'},
        {BoardType::wme, BoardType::superbbs, kCounterStrip, 0, '|', 43, kCounterStrip, '\r', 57,
         kCounterStrip, '|'},
        {BoardType::wc3, BoardType::quickbbs, kCounterIgnore, 0, '\0', 57, kCounterIgnore, '\r', 57,
         kCounterIgnore, '\0'},
        {BoardType::robobbs, BoardType::superbbs, kCounterIgnore, 0, ' ', 57, kCounterFit, ' ', 57,
         kCounterFit, ' '},
        {BoardType::superbbs, BoardType::robobbs, kCounterStrip, 0, ' ', 57, kCounterStrip, ' ', 57,
         kCounterFit, ' '},
        {BoardType::proboard, BoardType::remote_access, kCounterIgnore, 78, '+', 78, kCounterIgnore,
         '+', 59, kCounterIgnore, '+'},
    };
    for (const Case& c : cases) {
        // Names each failure by the two board numbers, since one loop runs all six rows.
        SCOPED_TRACE(std::to_string(board_number(c.board)) + " with extra " +
                     std::to_string(board_number(c.extra)));
        Config cfg;
        cfg.system_cfg.bbs_type = c.board;
        cfg.maint_cfg.extra_area_file_type = c.extra;
        cfg.maint_cfg.auto_wrap = 2;
        cfg.maint_cfg.long_descr_mark = c.mark;
        cfg.maint_cfg.output.format.dl_counter = c.counter;
        cfg.maint_cfg.output.format.line_len = c.forced_len;
        // The end-of-line mark reaches both layouts unchanged.
        cfg.maint_cfg.output.format.eol_mark = "~";
        const AreaFileLayout board = board_profile(cfg).area_file.layout;
        EXPECT_EQ(board.format.line_len, c.board_len);
        EXPECT_EQ(board.format.dl_counter, c.board_counter);
        EXPECT_EQ(board.long_descr_mark, c.board_mark);
        EXPECT_EQ(board.format.eol_mark, "~");
        // board_profile is called again for the extra file; the checks after it show neither call
        // changed the three configured values.
        const AreaFileLayout extra = board_profile(cfg).extra_area_file.layout;
        EXPECT_EQ(extra.format.line_len, c.extra_len);
        EXPECT_EQ(extra.format.dl_counter, c.extra_counter);
        EXPECT_EQ(extra.long_descr_mark, c.extra_mark);
        EXPECT_EQ(extra.format.eol_mark, "~");
        EXPECT_EQ(cfg.maint_cfg.long_descr_mark, c.mark);
        EXPECT_EQ(cfg.maint_cfg.output.format.dl_counter, c.counter);
        EXPECT_EQ(cfg.maint_cfg.output.format.line_len, c.forced_len);
    }
}

// Each board type's profile holds the form and naming of its area files and the
// capabilities of its board program; a code no row has (a damaged value) is no board
// in particular. The extra area file takes its form and naming from its own type,
// while the capabilities stay the board's.
TEST_F(BoardTypes, Profiles) {
    using F = AreaFileForm;
    using N = AreaFileNaming;
    struct Case {
        int type;
        AreaFileForm form;
        AreaFileNaming naming;
        bool four_wide, lines_only, first_column, size_date;
    };
    // Code 9 matches no row and, like 0, gives a plain text file named as listed with no
    // capabilities; only 3 has the first-column mark and the separate size and date list, only 5
    // the four-wide counter and lines-only files.
    const Case cases[] = {
        {0, F::text, N::as_listed, false, false, false, false},
        {1, F::text, N::download_dir, false, false, false, false},
        {2, F::text, N::download_dir, false, false, false, false},
        {3, F::text, N::download_dir, false, false, true, true},
        {4, F::text, N::numbered_list, false, false, false, false},
        {5, F::text, N::numbered_list, true, true, false, false},
        {6, F::wme_records, N::numbered_records, false, false, false, false},
        {7, F::wc3_database, N::as_listed, false, false, false, false},
        {9, F::text, N::as_listed, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const BoardType type = static_cast<BoardType>(c.type);
        Config cfg;
        cfg.system_cfg.bbs_type = type;
        cfg.maint_cfg.extra_area_file_type = BoardType::superbbs;
        const BoardProfile board = board_profile(cfg);
        EXPECT_EQ(board.area_file.type, type);
        EXPECT_EQ(board.area_file.form, c.form);
        EXPECT_EQ(board.area_file.naming, c.naming);
        // area_file_naming looks the naming up from the type alone and must agree with the
        // profile.
        EXPECT_EQ(area_file_naming(type), c.naming);
        EXPECT_EQ(board.counter_four_wide, c.four_wide);
        EXPECT_EQ(board.file_lines_only, c.lines_only);
        EXPECT_EQ(board.mark_in_first_column, c.first_column);
        EXPECT_EQ(board.size_date_in_separate_list, c.size_date);

        // The same type again, now as the extra file under a superbbs board, whose row has no
        // capabilities.
        cfg.system_cfg.bbs_type = BoardType::superbbs;
        cfg.maint_cfg.extra_area_file_type = type;
        const BoardProfile with_extra = board_profile(cfg);
        EXPECT_EQ(with_extra.extra_area_file.type, type);
        EXPECT_EQ(with_extra.extra_area_file.form, c.form);
        EXPECT_EQ(with_extra.extra_area_file.naming, c.naming);
        // Capabilities follow bbs_type only, so a type with capabilities used as the extra file
        // brings none of them.
        EXPECT_FALSE(with_extra.counter_four_wide || with_extra.file_lines_only ||
                     with_extra.mark_in_first_column || with_extra.size_date_in_separate_list);
    }
}

// After resolution, a configured wme board type with auto_wrap 2 gives board_profile the 43-column
// layout of the wme row.
TEST_F(BoardTypes, ResolutionSetsTheLayout) {
    system.bbs_type = BoardType::wme;
    maint.auto_wrap = 2;
    resolve();
    Config cfg;
    cfg.system_cfg = system;
    cfg.maint_cfg = maint;
    EXPECT_EQ(board_profile(cfg).area_file.layout.format.line_len, 43);
}

}  // namespace
}  // namespace kavrin
