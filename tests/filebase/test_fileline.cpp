// Tests of the file-line formatter: dates, download counters, file lines and the
// breaking of file lines into output lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "filebase/fileline.h"
#include "text/descrmark.h"

namespace kavrin {
namespace {

// Builds the runs of blanks that the expected outputs use for padding, such as the 13-column name
// field or a 34-column continuation indent.
std::string blanks(size_t n) {
    return std::string(n, ' ');
}

// Friday, 5 March 1993, 14:07:09.
DosTm march_fifth() {
    // Fields follow struct tm conventions: mon is zero-based (2 is March), year counts from 1900
    // (93), wday 5 is Friday and yday 63 is the zero-based day of the year (31 days of January
    // plus 28 of February plus 4).
    DosTm tm;
    tm.sec = 9;
    tm.min = 7;
    tm.hour = 14;
    tm.mday = 5;
    tm.mon = 2;
    tm.year = 93;
    tm.wday = 5;
    tm.yday = 63;
    return tm;
}

// Shared settings for the expectations below: "d-m-y" in 9 columns gives "05-03-93" plus one
// blank, "%H:%M " gives "14:07 " in 6 columns, a counter_len of 2 turns "[5]" into "[05]", and
// "<missing>" is 9 characters wide.
Config base_config() {
    Config cfg;
    cfg.system_cfg.date_format = "d-m-y";
    cfg.system_cfg.date_width = 9;
    cfg.system_cfg.time_format = "%H:%M ";
    cfg.system_cfg.time_width = 6;
    cfg.system_cfg.bbs_type = BoardType::superbbs;
    cfg.list_cfg.missing_file = "<missing>";
    cfg.maint_cfg.counter_len = 2;
    return cfg;
}

TEST(FormatDate, Patterns) {
    struct Case {
        const char* pattern;
        const char* date;
    };
    // Each expected date is padded to the 9-column date width, so "05-03-93" gets one trailing
    // blank, and an empty pattern yields a single blank; letters that are no pattern codes pass
    // through as text.
    const Case cases[] = {
        {"d-m-y", "05-03-93 "},
        {"D, d.M.Y", " Fr, 05.Mar.1993 "},
        {"Y/m/d", "1993/03/05 "},
        {"", " "},
        {"[d]", "[05] "},
        // 25 letters: only 20 count, and the result is cut to 19 characters.
        {"ddddddddddddddddddddddddd", "0505050505050505050"},
        {"abcefghijklnopqrstuvwxz", "abcefghijklnopqrstu"},
    };
    Config cfg = base_config();
    for (const Case& c : cases) {
        cfg.system_cfg.date_format = c.pattern;
        EXPECT_EQ(format_date(cfg.system_cfg, march_fifth()), c.date) << c.pattern;
        // The same pattern must give the same text from a std::tm as from a DosTm; the std::tm is
        // value-initialized, so only the date fields that the patterns read are set.
        std::tm tm{};
        tm.tm_mday = 5;
        tm.tm_mon = 2;
        tm.tm_year = 93;
        tm.tm_wday = 5;
        EXPECT_EQ(format_date(cfg.system_cfg, tm), c.date) << c.pattern;
    }
}

// Names are looked up by the date's own indexes: day_names[5] for wday 5 and month_names[2] for
// the zero-based month 2; the byte in the month name must come out unchanged.
TEST(FormatDate, NamesComeFromTheConfiguration) {
    Config cfg = base_config();
    cfg.system_cfg.date_format = "D M";
    cfg.system_cfg.day_names[5] = "F";
    cfg.system_cfg.month_names[2] = "M\x84r";
    EXPECT_EQ(format_date(cfg.system_cfg, march_fifth()), "  F M\x84r ");
    DosTm odd = march_fifth();
    odd.wday = 9;  // out of range: no name, never a read past the table
    odd.mon = -1;
    // With both indexes out of range, each name is left out and only the padding stays, giving
    // eight blanks in all.
    EXPECT_EQ(format_date(cfg.system_cfg, odd), "        ");
}

// dl_counter rewrites the text in place and returns the count it read; a missing or unreadable
// counter counts as 0, and FIT puts a counter in front even then.
TEST(DownloadCounter, Modes) {
    struct Case {
        int mode;
        int kind;
        BoardType bbs_type;
        const char* before;
        const char* after;
        unsigned count;
    };
    // FIT pads the count to counter_len (2): "[5]" becomes "[05]", while "[123]" is wider and
    // stays. The expected 4464 for 70000 equals 70000 minus 65536. RoboBBS pads with blanks to
    // four places in an area file, but a list on the same board keeps the zero-padded form.
    const Case cases[] = {
        {kCounterFit, kKindAreaFile, BoardType::superbbs, "[5] Nice tool", "[05] Nice tool", 5},
        {kCounterFit, kKindAreaFile, BoardType::superbbs, "Nice tool", "[00] Nice tool", 0},
        {kCounterFit, kKindAreaFile, BoardType::superbbs, "[abc] Nice tool", "[00] Nice tool", 0},
        {kCounterFit, kKindAreaFile, BoardType::superbbs, "[5]Nice", "[05] Nice", 5},
        {kCounterFit, kKindAreaFile, BoardType::superbbs, "[5]   Nice  ", "[05] Nice", 5},
        // Exactly one blank after the counter: the rest is kept as it is.
        {kCounterFit, kKindAreaFile, BoardType::superbbs, "[5] Nice  ", "[05] Nice  ", 5},
        {kCounterFit, kKindAreaFile, BoardType::superbbs, "", "[00] ", 0},
        {kCounterFit, kKindAreaFile, BoardType::superbbs, "[5", "[00] [5", 0},
        // A bracket after a blank is no counter.
        {kCounterFit, kKindAreaFile, BoardType::superbbs, " [5] x", "[00] [5] x", 0},
        {kCounterFit, kKindAreaFile, BoardType::superbbs, "[123] x", "[123] x", 123},
        {kCounterFit, kKindAreaFile, BoardType::superbbs, "[70000] x", "[4464] x", 4464},
        {kCounterFit, kKindAreaFile, BoardType::robobbs, "[5] Nice tool", "[   5] Nice tool", 5},
        {kCounterFit, kKindList, BoardType::robobbs, "[5] Nice tool", "[05] Nice tool", 5},
        {kCounterStrip, kKindList, BoardType::superbbs, "[12] Nice tool ", "Nice tool", 12},
        {kCounterStrip, kKindList, BoardType::superbbs, "[12]", "", 12},
        {kCounterStrip, kKindList, BoardType::superbbs, " Nice [12] ", " Nice [12] ", 0},
        {kCounterIgnore, kKindList, BoardType::superbbs, "[12] Nice tool", "[12] Nice tool", 12},
        {kCounterIgnore, kKindList, BoardType::superbbs, "Nice tool", "Nice tool", 0},
    };
    for (const Case& c : cases) {
        Config cfg = base_config();
        cfg.system_cfg.bbs_type = c.bbs_type;
        std::string text = c.before;
        // 1024 is the size of the buffer that the result must fit; the board profile is taken
        // after bbs_type is set, so each case gets the profile of its own board.
        EXPECT_EQ(dl_counter(text, c.mode, c.kind, 1024, cfg, board_profile(cfg)), c.count)
            << c.before;
        EXPECT_EQ(text, c.after) << c.before;
    }
}

// The brackets come from the configuration, and counter_len 5 gives five digits: "(7)" becomes
// "(00007)".
TEST(DownloadCounter, BracketsLengthBufferAndStart) {
    Config cfg = base_config();
    cfg.maint_cfg.counter_len = 5;
    cfg.maint_cfg.left_bracket = '(';
    cfg.maint_cfg.right_bracket = ')';
    std::string text = "(7) a";
    EXPECT_EQ(dl_counter(text, kCounterFit, kKindAreaFile, 1024, cfg, board_profile(cfg)), 7u);
    EXPECT_EQ(text, "(00007) a");

    // A buffer size of 10 leaves room for 9 characters, so "[05] Nice tool" is cut to "[05] Nice".
    cfg = base_config();
    text = "[5] Nice tool";
    dl_counter(text, kCounterFit, kKindAreaFile, 10, cfg, board_profile(cfg));
    EXPECT_EQ(text, "[05] Nice");  // buffer size minus 1

    // The start of 13 skips the 13-column name field ("FOO.ZIP" and six blanks), and 1011 is 1024
    // minus those 13 columns; the counter is looked for only from the start on.
    text = "FOO.ZIP      [5] x";
    EXPECT_EQ(dl_counter(text, kCounterFit, kKindAreaFile, 1011, cfg, board_profile(cfg), 13), 5u);
    EXPECT_EQ(text, "FOO.ZIP      [05] x");
    // The "[9]" lies before the start, so STRIP finds no counter there: the result is 0 and the
    // text stays as it was.
    text = "[9] FOO.ZIP  x";
    EXPECT_EQ(dl_counter(text, kCounterStrip, kKindAreaFile, 1011, cfg, board_profile(cfg), 13),
              0u);
    EXPECT_EQ(text, "[9] FOO.ZIP  x");
}

// STRIP trims the description from its column on: a description that is only a
// counter leaves the name and the columns as they are, in every kind of output that
// strips counters (the area file, messages, lists, the archive header and the screen).
TEST(DownloadCounter, StripLeavesTheColumnsBeforeTheDescription) {
    // In each case the 13 columns before the description survive, and blanks after the stripped
    // counter and at the end of the text are dropped, so "[5]  Tool  " leaves "Tool".
    Config cfg = base_config();
    struct Case {
        const char* before;
        const char* after;
        unsigned count;
    };
    const Case cases[] = {
        {"FOO.ZIP      [5]", "FOO.ZIP      ", 5},
        {"FOO.ZIP      [5]   ", "FOO.ZIP      ", 5},
        {"FOO.ZIP      [5]  Tool  ", "FOO.ZIP      Tool", 5},
        {"FOO.ZIP      ", "FOO.ZIP      ", 0},
    };
    for (const Case& c : cases) {
        // Each kind of output is run over the same text, and each must strip alike.
        for (int kind : {kKindAreaFile, kKindMessage, kKindList, kKindScreen}) {
            std::string text = c.before;
            EXPECT_EQ(dl_counter(text, kCounterStrip, kind, 1011, cfg, board_profile(cfg), 13),
                      c.count)
                << c.before;
            EXPECT_EQ(text, c.after) << c.before << " kind " << kind;
        }
    }
}

// Every entry gets the same fixed time stamp, so the dates in the expected lines are always
// "05-03-93".
FileEntry make_entry(const char* name, uint32_t size) {
    FileEntry e;
    std::strncpy(e.name, name, kNameLen);
    e.size = size;
    e.tm = march_fifth();
    return e;
}

// The form of an output of `kind` with the line format `format`; an area file is
// written for `area`, with no continuation mark.
LineForm form_of(const Config& cfg, int kind, const descr_format& format,
                 const AreaEntry& area = AreaEntry{}) {
    // Outputs other than the area file get an empty area layout; an area file wraps the line
    // format in a layout and takes the area entry, whose kind selects the ProBoard form below.
    const BoardProfile board = board_profile(cfg);
    if (kind != kKindAreaFile) return line_form(cfg, board, kind, format, AreaFileLayout{});
    AreaFileLayout layout;
    layout.format = format;
    return area_file_form(cfg, board, layout, area);
}

// The name takes 13 columns and the size is right-aligned to end at column 21, then a blank; e.g.
// 7 + 10 + 4 = 21 characters before "2048 ". The separator stands in the last column of the last
// field, as in "FOO.ZIP     *Tool" where it fills column 13.
TEST(FileLine, Columns) {
    struct Case {
        const char* what;
        const char* name;
        uint32_t size;
        int line_format;
        int kind;
        char separator;
        const char* description;
        std::string line;
    };
    // For a missing file, "<missing>" (9 characters) takes the size field and its blank, and the
    // date columns are blank, so the description still starts at column 31; with no columns the
    // text is dropped and the description starts at 13.
    const Case cases[] = {
        {"new file in a list", "FOO.ZIP", 2048, kShowSize | kShowDate, kKindList, '*', "Tool",
         "FOO.ZIP          2048 05-03-93*Tool"},
        {"size, date and time", "FOO.ZIP", 2048, kShowSize | kShowDate | kShowTime, kKindMessage,
         ' ', "Tool", "FOO.ZIP          2048 05-03-93 14:07 Tool"},
        {"time only", "FOO.ZIP", 1, kShowTime, kKindList, '*', "Tool", "FOO.ZIP      14:07*Tool"},
        {"name only", "FOO.ZIP", 1, 0, kKindList, '*', "Tool", "FOO.ZIP     *Tool"},
        {"long name", "LONGNAME.ZIP", 1, 0, kKindList, '*', "Tool", "LONGNAME.ZIP*Tool"},
        {"missing file", "FOO.ZIP", kMissingMarker, kShowSize | kShowDate, kKindList, '*', "Tool",
         "FOO.ZIP      <missing>" + blanks(9) + "Tool"},
        {"missing file, no columns", "FOO.ZIP", kMissingMarker, 0, kKindAreaFile, ' ', "Tool",
         "FOO.ZIP      Tool"},
        {"empty description", "FOO.ZIP", 7, kShowSize, kKindList, ' ', "",
         "FOO.ZIP             7 "},
        {"description of two lines", "FOO.ZIP", 7, 0, kKindList, ' ', "one\ntwo",
         "FOO.ZIP      one\ntwo"},
    };
    for (const Case& c : cases) {
        Config cfg = base_config();
        descr_format format;
        format.line_format = c.line_format;
        FileEntry e = make_entry(c.name, c.size);
        std::string line;
        size_t column = 0;
        format_file_line(line, column, e, c.description, c.separator, form_of(cfg, c.kind, format),
                         cfg);
        EXPECT_EQ(line, c.line) << c.what;
        // The returned column is where the description begins: the line length minus the
        // description length, e.g. 35 - 4 = 31 for the first case.
        EXPECT_EQ(column, c.line.size() - std::strlen(c.description)) << c.what;
    }
}

// file_case 0 keeps the case, 1 turns the name to upper case and 2 to lower case. With file_format
// 1 the base name is padded to 9 columns and the extension follows, so "FOO.ZIP" becomes "FOO"
// plus six blanks plus "ZIP" and a blank, still 13 columns.
TEST(FileLine, NameFormAndCase) {
    struct Case {
        int file_format;
        int file_case;
        const char* name;
        const char* column;
    };
    const Case cases[] = {
        {0, 0, "Foo.Zip", "Foo.Zip      "},      {0, 1, "Foo.Zip", "FOO.ZIP      "},
        {0, 2, "FOO.ZIP", "foo.zip      "},      {1, 0, "FOO.ZIP", "FOO      ZIP "},
        {1, 2, "README", "readme       "},       {1, 0, "A.B", "A        B   "},
        {0, 2, "LONGNAME.ZIP", "longname.zip "}, {1, 2, "LONGNAME.ZIP", "longname zip "},
    };
    for (const Case& c : cases) {
        Config cfg = base_config();
        descr_format format;
        format.file_format = c.file_format;
        format.file_case = c.file_case;
        std::string line;
        size_t column = 0;
        format_file_line(line, column, make_entry(c.name, 1), "x", ' ',
                         form_of(cfg, kKindList, format), cfg);
        EXPECT_EQ(line, std::string(c.column) + "x") << c.name;
    }
}

// An area entry of kind 1 on a ProBoard board gets the ProBoard columns: the date is "05/03/93"
// whatever date_format says, and the '*' separator does not appear; 13 + 9 + 9 gives column 31.
TEST(FileLine, ProBoardAreaFileKeptApart) {
    Config cfg = base_config();
    cfg.system_cfg.bbs_type = BoardType::proboard;
    AreaEntry apart;
    apart.kind = 1;
    descr_format format;
    std::string line;
    size_t column = 0;
    format_file_line(line, column, make_entry("FOO.ZIP", 2048), "Tool", '*',
                     form_of(cfg, kKindAreaFile, format, apart), cfg);
    EXPECT_EQ(line, "FOO.ZIP          2048 05/03/93 Tool");
    EXPECT_EQ(column, 31u);
    format_file_line(line, column, make_entry("FOO.ZIP", kMissingMarker), "Tool", '*',
                     form_of(cfg, kKindAreaFile, format, apart), cfg);
    EXPECT_EQ(line, "FOO.ZIP      0 ?\?/?\?/?? Tool");
    EXPECT_EQ(column, 24u);
    // Not kept apart, or not an area file: the regular form.
    format_file_line(line, column, make_entry("FOO.ZIP", kMissingMarker), "Tool", ' ',
                     form_of(cfg, kKindAreaFile, format), cfg);
    EXPECT_EQ(line, "FOO.ZIP      Tool");
    format_file_line(line, column, make_entry("FOO.ZIP", kMissingMarker), "Tool", ' ',
                     form_of(cfg, kKindList, format, apart), cfg);
    EXPECT_EQ(line, "FOO.ZIP      Tool");  // MISSINGFILE cut to the description column
}

// A comment entry (missing size with kCommentFlags) comes out as a carriage return followed by the
// text as given: the counter is neither fitted nor counted, so the result is 0.
TEST(FileLine, CommentLinesCountersAndLimits) {
    Config cfg = base_config();
    descr_format format;
    format.dl_counter = kCounterFit;
    std::string line;
    size_t column = 0;
    FileEntry comment;
    comment.size = kMissingMarker;
    comment.flags = kCommentFlags;
    EXPECT_EQ(format_file_line(line, column, comment, "  [5] Section  ", '*',
                               form_of(cfg, kKindAreaFile, format), cfg),
              0u);
    EXPECT_EQ(line, "\r  [5] Section  ");

    // A regular entry with the same FIT setting gets its counter fitted and counted.
    EXPECT_EQ(format_file_line(line, column, make_entry("FOO.ZIP", 1), "[5] Tool", ' ',
                               form_of(cfg, kKindAreaFile, format), cfg),
              5u);
    EXPECT_EQ(line, "FOO.ZIP      [05] Tool");

    format.dl_counter = kCounterIgnore;
    std::string long_text(2000, 'x');
    // 2000 characters of description are cut so that the line holds at most 1023 characters, one
    // less than the 1024 buffer.
    format_file_line(line, column, make_entry("FOO.ZIP", 1), long_text, ' ',
                     form_of(cfg, kKindList, format), cfg);
    EXPECT_EQ(line.size(), 1023u);
}

// With IGNORE the line keeps the description as it is and gives the count it begins
// with, if any.
TEST(FileLine, ACounterIgnoredIsStillCounted) {
    // Only a counter at the very start of the description counts; a leading blank, a counter later
    // in the text or a missing closing bracket all give 0.
    struct Case {
        const char* description;
        unsigned count;
    };
    const Case cases[] = {
        {"[7] Tool", 7}, {"[12]", 12}, {"Tool [7]", 0}, {" [7] Tool", 0}, {"[7 Tool", 0}, {"", 0},
    };
    Config cfg = base_config();
    descr_format format;
    format.dl_counter = kCounterIgnore;
    for (const Case& c : cases) {
        std::string line;
        size_t column = 0;
        EXPECT_EQ(format_file_line(line, column, make_entry("FOO.ZIP", 1), c.description, ' ',
                                   form_of(cfg, kKindAreaFile, format), cfg),
                  c.count)
            << c.description;
        // The expected line always starts the description at column 13, since the area file shows
        // no size or date here.
        EXPECT_EQ(line, "FOO.ZIP      " + std::string(c.description)) << c.description;
    }
}

TEST(FileLine, ACounterAloneIsStrippedInEveryOutput) {
    struct Case {
        int kind;
        int line_format;
        const char* wrapped;
    };
    const Case cases[] = {
        {kKindAreaFile, 0, "FOO.ZIP"},
        {kKindMessage, kShowSize | kShowDate, "FOO.ZIP          2048 05-03-93"},
        {kKindList, kShowSize | kShowDate | kShowTime, "FOO.ZIP          2048 05-03-93 14:07"},
        {kKindScreen, kShowSize, "FOO.ZIP          2048"},
    };
    // In each kind the description is a counter followed by blanks: the count is returned, the
    // stripped line ends at its column, and wrapping then drops the blank that ended the columns.
    for (const Case& c : cases) {
        Config cfg = base_config();
        descr_format format;
        format.dl_counter = kCounterStrip;
        format.line_format = c.line_format;
        format.line_len = 79;
        std::string line, wrapped;
        size_t column = 0;
        EXPECT_EQ(format_file_line(line, column, make_entry("FOO.ZIP", 2048), "[5]  ", ' ',
                                   form_of(cfg, c.kind, format), cfg),
                  5u)
            << c.kind;
        EXPECT_EQ(line.size(), column) << c.kind;
        wrap_description(wrapped, line, form_of(cfg, c.kind, format), false);
        EXPECT_EQ(wrapped, c.wrapped) << c.kind;
    }
}

// The date takes its 12-column width: "05-03-93" and three blanks, with '*' in the last column, so
// the description starts at 13 + 12 = 25.
TEST(FileLine, DateNarrowerThanItsWidthKeepsTheColumn) {
    Config cfg = base_config();
    cfg.system_cfg.date_width = 12;  // a date of 9 characters in a 12-column field
    descr_format format;
    format.line_format = kShowDate;
    std::string line;
    size_t column = 0;
    format_file_line(line, column, make_entry("FOO.ZIP", 1), "Tool", '*',
                     form_of(cfg, kKindList, format), cfg);
    EXPECT_EQ(line, "FOO.ZIP      05-03-93   *Tool");
    EXPECT_EQ(column, 25u);
}

// cut_at_mark searches from the description column, so the '-' in "A-B.ZIP" is passed over; the
// cut at " - see readme" also drops the blank before the mark.
TEST(FileLine, EndOfLineMarkIsLookedForInTheDescriptionOnly) {
    Config cfg = base_config();
    descr_format format;
    std::string line;
    size_t column = 0;
    format_file_line(line, column, make_entry("A-B.ZIP", 1), "Tool - see readme", ' ',
                     form_of(cfg, kKindAreaFile, format), cfg);
    cut_at_mark(line, "-", 1024, column);
    EXPECT_EQ(line, "A-B.ZIP      Tool");
}

// Wrapping: the configuration tweaks of one case.
struct WrapSetup {
    int kind = kKindList;
    int line_len = 79;
    int line_format = 0;
    int indent = 0;
    int max_lines = 0;
    int justified = 0;
    int auto_wrap = 2;
    int counter = kCounterIgnore;
    int area_counter = kCounterIgnore;
    char mark = ' ';
    char continuation = ' ';
    BoardType bbs_type = BoardType::superbbs;
    bool keep = false;
};

// Runs both wrapping paths on one input and checks they agree; the result is returned for the
// caller to compare.
std::string wrap(const WrapSetup& w, std::string line, size_t text_column = 0) {
    Config cfg = base_config();
    cfg.system_cfg.bbs_type = w.bbs_type;
    cfg.maint_cfg.auto_wrap = w.auto_wrap;
    AreaFileLayout area_layout;
    area_layout.long_descr_mark = w.mark;
    area_layout.continuation = w.continuation;
    area_layout.format.dl_counter = w.area_counter;
    descr_format format;
    format.line_len = w.line_len;
    format.line_format = w.line_format;
    format.indent = w.indent;
    format.max_lines = w.max_lines;
    format.justified = w.justified;
    format.dl_counter = w.counter;
    const LineForm form = line_form(cfg, board_profile(cfg), w.kind, format, area_layout);
    // A copy taken before the first call, so that the second call gets the same input even if the
    // first changes line.
    std::string again = line;
    // The result starts with other contents, so the expectations also check that wrap_description
    // replaces its output instead of adding to it.
    std::string result = "old contents";
    wrap_description(result, line, form, w.keep, text_column);
    // The same lines gathered behind an entry already written (ending in blanks that
    // must stay) are the same lines.
    const std::string held = "FIRST.ZIP    lines before  \n  ";
    std::string gathered = held;
    // append_description_lines must add exactly the same text after what is already held, keeping
    // the held trailing blanks as they are.
    append_description_lines(gathered, again, form, w.keep, text_column);
    EXPECT_EQ(gathered, held + result) << line;
    return result;
}

// The name field: "FOO.ZIP" and six blanks, 13 columns.
const std::string kName = "FOO.ZIP      ";
// Twelve four-letter words, 59 characters in all.
const std::string kWords = "aaaa bbbb cccc dddd eeee ffff gggg hhhh iiii jjjj kkkk llll";

TEST(WrapDescription, Lists) {
    WrapSetup list;
    WrapSetup dated = list;
    dated.line_format = kShowSize | kShowDate;
    WrapSetup narrow = list;
    narrow.line_len = 40;
    WrapSetup width30 = list;
    width30.line_len = 30;
    WrapSetup width22 = list;
    width22.line_len = 22;
    WrapSetup two_lines = narrow;
    two_lines.max_lines = 2;
    struct Case {
        const char* what;
        WrapSetup setup;
        std::string line;
        std::string result;
    };
    // With line_len 40, five words fill 13 + 24 = 37 columns and a sixth would need 42, so
    // max_lines 2 ends the text after "jjjj". A 60-character word is cut into 26, 27 and 7
    // characters, and the name line then keeps only "FOO.ZIP". At width 30, 13 + "one-two/three"
    // is 26 and "(four)five" would pass 30, so the break goes before the parenthesis; at width 22
    // it goes after the slash at 21 columns.
    const Case cases[] = {
        {"fits", list, kName + "Tool  ", kName + "Tool"},
        {"two description lines", dated, "FOO.ZIP          2048 05-03-93 First line\nSecond line",
         "FOO.ZIP          2048 05-03-93 First line\n" + blanks(31) + "Second line"},
        {"empty description line dropped", list, kName + "one\n\ntwo",
         kName + "one\n" + blanks(13) + "two"},
        {"long word cut hard", narrow, kName + std::string(60, 'x'),
         "FOO.ZIP\n" + blanks(13) + std::string(26, 'x') + "\n" + blanks(13) +
             std::string(27, 'x') + "\n" + blanks(13) + std::string(7, 'x')},
        {"break before a parenthesis", width30, kName + "one-two/three(four)five",
         kName + "one-two/three\n" + blanks(13) + "(four)five"},
        {"break after a slash", width22, kName + "one-two/three",
         kName + "one-two/\n" + blanks(13) + "three"},
        {"max lines", two_lines, kName + kWords,
         kName + "aaaa bbbb cccc dddd eeee\n" + blanks(13) + "ffff gggg hhhh iiii jjjj"},
    };
    for (const Case& c : cases) EXPECT_EQ(wrap(c.setup, c.line), c.result) << c.what;
}

// A fitted "[05] " counter is 5 characters wide, so continuation lines start at 13 + 5 = 18,
// whether the counter is fitted by the output's own format or by the area file's. When the output
// strips counters the indent stays at 13.
TEST(WrapDescription, CountersWidenTheIndent) {
    WrapSetup own_fit;
    own_fit.counter = kCounterFit;
    WrapSetup area_fit;
    area_fit.area_counter = kCounterFit;
    WrapSetup area_fit_stripped = area_fit;
    area_fit_stripped.counter = kCounterStrip;
    const std::string line = kName + "[05] First\nSecond";
    EXPECT_EQ(wrap(own_fit, line), kName + "[05] First\n" + blanks(18) + "Second");
    EXPECT_EQ(wrap(area_fit, line), kName + "[05] First\n" + blanks(18) + "Second");
    EXPECT_EQ(wrap(area_fit_stripped, line), kName + "[05] First\n" + blanks(13) + "Second");
}

// At width 40 the first line holds "aaaa bbbb cccc dddd eeee" (24 characters) and is spread to 27
// by widening the first three gaps, giving 13 + 27 = 40; the last line is left as it is. Under
// KEEPDIZ, 13 + 59 = 72 fits in 78, and " mmmm" brings it to 77, but " nnnn" would need 82.
TEST(WrapDescription, Justification) {
    WrapSetup justified;
    justified.line_len = 40;
    justified.justified = 1;
    WrapSetup no_autowrap = justified;
    no_autowrap.auto_wrap = 0;
    WrapSetup keep = justified;
    keep.keep = true;
    const std::string longer = kWords + " mmmm nnnn";
    struct Case {
        const char* what;
        WrapSetup setup;
        std::string line;
        std::string result;
    };
    const Case cases[] = {
        {"first and middle lines, not the last", justified, kName + kWords,
         kName + "aaaa  bbbb  cccc  dddd eeee\n" + blanks(13) + "ffff  gggg  hhhh  iiii jjjj\n" +
             blanks(13) + "kkkk llll"},
        {"AUTOWRAP NONE", no_autowrap, kName + kWords,
         kName + "aaaa bbbb cccc dddd eeee\n" + blanks(13) + "ffff gggg hhhh iiii jjjj\n" +
             blanks(13) + "kkkk llll"},
        // An archive description under KEEPDIZ: width 78, never justified.
        {"KEEPDIZ fits in 78", keep, kName + kWords, kName + kWords},
        {"KEEPDIZ breaks at 78", keep, kName + longer,
         kName + kWords + " mmmm\n" + blanks(13) + "nnnn"},
    };
    for (const Case& c : cases) EXPECT_EQ(wrap(c.setup, c.line), c.result) << c.what;
}

// The area-file indent sets the continuation column: 34 for a blank mark, 34 + 5 = 39 with a
// fitted counter. Any other mark is written as a blank and the mark with no further indent, and
// ProBoard writes its '+' alone at the start.
TEST(WrapDescription, AreaFiles) {
    WrapSetup superbbs;
    superbbs.kind = kKindAreaFile;
    superbbs.line_len = 57;
    superbbs.indent = 34;
    WrapSetup superbbs_full = superbbs;  // SMART would let a long word run on
    superbbs_full.auto_wrap = 1;
    WrapSetup superbbs_fit = superbbs;
    superbbs_fit.counter = kCounterFit;
    WrapSetup other_mark = superbbs;
    other_mark.mark = '|';
    WrapSetup proboard = superbbs;
    proboard.bbs_type = BoardType::proboard;
    proboard.line_len = 63;
    proboard.indent = 29;
    proboard.mark = '+';
    proboard.continuation = '+';
    WrapSetup wme = superbbs;
    wme.bbs_type = BoardType::wme;
    wme.line_len = 43;
    wme.indent = 0;
    wme.mark = '\r';
    wme.continuation = '\r';
    WrapSetup no_mark = superbbs;
    no_mark.mark = '\0';
    no_mark.justified = 1;
    const std::string two = kName + "First line\nSecond line";
    // 70 characters: too long for a SuperBBS continuation line but within the 79 columns of a WME
    // continuation line.
    const std::string second(70, 'y');
    struct Case {
        const char* what;
        WrapSetup setup;
        std::string line;
        std::string result;
    };
    // Under FULL the 70 y's are cut into pieces of 22, 23, 23 and 2. With no mark the lines are
    // joined by single blanks, trailing blanks are dropped and nothing is justified. A comment
    // line is written as read, without its leading carriage return.
    const Case cases[] = {
        {"blank mark", superbbs, two, kName + "First line\n" + blanks(34) + "Second line"},
        {"blank mark with counter", superbbs_fit, kName + "[05] First line\nSecond line",
         kName + "[05] First line\n" + blanks(39) + "Second line"},
        {"other mark", other_mark, two, kName + "First line\n |Second line"},
        {"ProBoard mark", proboard, two, kName + "First line\n+Second line"},
        {"carriage-return continuation", wme, two, kName + "First line\nSecond line"},
        // Continuation lines of a CR-continued area file run to 79 characters.
        {"carriage-return continuation width", wme, kName + "First\n" + second,
         kName + "First\n" + second},
        {"blank mark width", superbbs_full, kName + "First\n" + second,
         kName + "First\n" + blanks(34) + std::string(22, 'y') + "\n" + blanks(34) +
             std::string(23, 'y') + "\n" + blanks(34) + std::string(23, 'y') + "\n" + blanks(34) +
             "yy"},
        {"LONGDESCRMARK NONE", no_mark, kName + "one\ntwo\nthree  ", kName + "one two three"},
        {"comment line as read", superbbs, "\r  -- Section --  ", "  -- Section --  "},
    };
    for (const Case& c : cases) EXPECT_EQ(wrap(c.setup, c.line), c.result) << c.what;
}

// Under AUTOWRAP SMART the area-file reader joins continuation lines with one blank:
// lines end only at a blank that stands alone, so that the text reads back as it
// was. A line without such a blank runs on to the next one (or to the end of the
// text), up to the longest line the form holds; only a longer word is cut.
TEST(WrapDescription, SmartAreaFilesBreakOnlyAtSingleBlanks) {
    WrapSetup smart;
    smart.kind = kKindAreaFile;
    smart.line_len = 57;
    smart.indent = 34;
    WrapSetup full = smart;
    full.auto_wrap = 1;
    WrapSetup keep = smart;  // an archive description under KEEPDIZ: read back by lines
    keep.keep = true;
    WrapSetup wme = smart;
    wme.bbs_type = BoardType::wme;
    wme.line_len = 43;
    wme.indent = 0;
    wme.mark = '\r';
    wme.continuation = '\r';
    WrapSetup marked = smart;
    marked.mark = '|';
    // 49 characters: 34 + 49 = 83, wider than the 57-column line.
    const std::string url = "http://host.example.org/tools/dir/sub/foo-1.2.zip";  // 49
    const std::string version = "Tool for all the boards there are, v1.2-beta.3/final";
    struct Case {
        const char* what;
        WrapSetup setup;
        std::string line;
        std::string result;
    };
    // SMART ends the first line after "are," (13 + 34 = 47), because the text up to the next
    // single blank would reach 65. FULL may break after the '-' at 13 + 40 = 53, since "beta.3/"
    // would pass 57. A blank run inside "bbbb  url" gives no break point, so those words stay
    // together. The WME record is cut hard at 79 characters.
    const Case cases[] = {
        {"break characters are no break", smart, kName + version,
         kName + "Tool for all the boards there are,\n" + blanks(34) + "v1.2-beta.3/final"},
        {"FULL keeps the break characters", full, kName + version,
         kName + "Tool for all the boards there are, v1.2-\n" + blanks(34) + "beta.3/final"},
        {"KEEPDIZ keeps the break characters", keep,
         kName + "abc " + std::string(55, 'x') + "/" + std::string(20, 'y'),
         kName + "abc " + std::string(55, 'x') + "/\n" + blanks(34) + std::string(20, 'y')},
        {"a word wider than the line runs on", smart, kName + "See " + url + " now, it is there",
         kName + "See\n" + blanks(34) + url + "\n" + blanks(34) + "now, it is there"},
        {"a word that fills the rest of the text", smart, kName + "Get " + url + url,
         kName + "Get\n" + blanks(34) + url + url},
        {"a run of blanks is no break", smart, kName + "aaaa bbbb" + blanks(2) + url + " cc",
         kName + "aaaa\n" + blanks(34) + "bbbb  " + url + "\n" + blanks(34) + "cc"},
        {"with a mark of its own", marked, kName + "See " + url + " now",
         kName + "See\n |" + url + "\n |now"},
        {"line feeds still end lines", smart, kName + "one-two\nthree/four",
         kName + "one-two\n" + blanks(34) + "three/four"},
        // A WME record holds 79 characters: a longer word is cut there.
        {"WME record width", wme, "Get " + std::string(90, 'x') + " y",
         "Get\n" + std::string(79, 'x') + "\n" + std::string(11, 'x') + " y"},
    };
    for (const Case& c : cases) EXPECT_EQ(wrap(c.setup, c.line), c.result) << c.what;

    // The first line keeps at least the first word of the description: it never
    // ends in the name or the columns before the description.
    const std::string word(60, 'w');
    // The text column of 13 marks where the description starts, so the 60-character word stays on
    // the first line even though 13 + 60 passes 57.
    EXPECT_EQ(wrap(smart, "LONGNAME.ZIP " + word + " end", 13),
              "LONGNAME.ZIP " + word + "\n" + blanks(34) + "end");
    WrapSetup proboard = smart;
    proboard.bbs_type = BoardType::proboard;
    proboard.line_len = 63;
    proboard.indent = 29;
    const std::string columns = "FOO.ZIP          2048 05/03/93 ";
    // 31 columns and a 60-character word run past the 63-column line, but the word is the
    // description's first, so it stays whole on the first line.
    EXPECT_EQ(wrap(proboard, columns + word, columns.size()), columns + word);
}

// A line feed at the last position of a line that the text fills exactly ends that
// line; the text is not broken before it.
TEST(WrapDescription, LineFeedAtTheLastPositionOfTheLine) {
    WrapSetup area_file;
    area_file.kind = kKindAreaFile;
    area_file.auto_wrap = 1;
    area_file.line_len = 57;
    area_file.indent = 34;
    WrapSetup list;
    list.line_len = 57;
    const std::string words = "word word word word word word word word abc";  // 43
    struct Case {
        const char* what;
        WrapSetup setup;
        std::string line;
        std::string result;
    };
    // A trailing line feed is dropped. With one more character, 13 + 44 is exactly 57 and still
    // fits; with two, 58 passes 57, so the last word "abcde" moves to the next line.
    const Case cases[] = {
        {"area file, text up to the line end", area_file, kName + words + "\n", kName + words},
        {"list, text up to the line end", list, kName + words + "\n", kName + words},
        {"area file, line feed and more text", area_file, kName + words + "\nnext",
         kName + words + "\n" + blanks(34) + "next"},
        {"line feed just past a full line", area_file, kName + words + "d\n", kName + words + "d"},
        {"text past the line end", area_file, kName + words + "de\n",
         kName + "word word word word word word word word\n" + blanks(34) + "abcde"},
    };
    for (const Case& c : cases) EXPECT_EQ(wrap(c.setup, c.line), c.result) << c.what;
}

// Width 10 with a 70-column indent: the text cannot be laid out in full within the output limit,
// so the result must stop at most at 4095 characters while still coming close to it.
TEST(WrapDescription, OutputNeverPassesItsLimit) {
    // A narrow width with a wide indent: every continuation line takes only five
    // characters of the description but adds the whole indent to the output.
    WrapSetup narrow;
    narrow.line_len = 10;
    narrow.indent = 70;
    narrow.kind = kKindScreen;
    std::string description;
    while (description.size() < 1000) description += "ab cd ";
    // "ab cd " is added 167 times, giving 1002 characters of description.
    std::string result = wrap(narrow, kName + description);
    EXPECT_LE(result.size(), 4095u);
    EXPECT_GT(result.size(), 3900u);
    narrow.max_lines = 3;
    result = wrap(narrow, kName + description);
    // max_lines 3 leaves three lines, that is, two line feeds.
    EXPECT_EQ(std::count(result.begin(), result.end(), '\n'), 2);
}

}  // namespace
}  // namespace kavrin
