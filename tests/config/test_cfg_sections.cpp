// Table tests of the section handlers: (section, lines) -> (field value, error text),
// the section defaults, and checks driven by the keyword tables themselves.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "config/cfg_table.h"
#include "config/readcfg.h"
#include "platform/console.h"
#include "runtime/messages.h"
#include "text/fidoaddr.h"
#include "text/textcase.h"
#include "text/textedit.h"
#include "text/textformat.h"

namespace kavrin {
namespace {

// Header text for each section, indexed by the section's integer value, so its order must follow
// the Section enumeration; the empty first entry fills index 0.
const char* const kHeaders[] = {"",           "[SYSTEM]",   "[MAINTENANCE]",
                                "[REPACK]",   "[ANNOUNCE]", "[NETMAIL]",
                                "[ECHOMAIL]", "[SQUISH]",   "[FILELIST]"};

// Used both to feed get_section and to label failure messages.
const char* header_of(Section section) {
    return kHeaders[static_cast<int>(section)];
}

// Applies the section's header, then each line ("KEYWORD value") as the reader hands
// it over; returns the result of the last line.
std::string apply_lines(Config& cfg, Section section, const std::string& lines) {
    // Reading the header through get_section selects the section and, as Defaults and
    // MessageDefaults show, sets its defaults before any keyword line is applied.
    std::string header;
    EXPECT_EQ(get_section(cfg, header_of(section), header, kFullRead), section);
    std::string result;
    size_t start = 0;
    // An empty lines string runs the loop zero times and returns an empty result, which is how the
    // tests apply a bare header.
    while (start < lines.size()) {
        size_t end = lines.find('\n', start);
        if (end == std::string::npos) end = lines.size();
        const std::string line = lines.substr(start, end - start);
        // The keyword ends at the first blank and is upper-cased; everything after that blank is
        // the value, trimmed, and a line with no blank gets an empty value, as in "TEMPDRIVE".
        const size_t blank = line.find(' ');
        std::string keyword = upper_copy(line.substr(0, blank));
        std::string value = blank == std::string::npos ? "" : line.substr(blank + 1);
        trim(value);
        // Each line's result replaces the one before, so a case with several lines sees only the
        // final line's error, e.g. "BBSTYPE RA\nBBSTYPE Other" reports OTHER.
        result = cfg_section_keyword(cfg, section, keyword, value);
        // Skips the newline; after the last line end equals lines.size(), so start goes past the
        // end and the loop stops.
        start = end + 1;
    }
    return result;
}

// The show overloads render each field type as text so one Case shape can compare any field:
// numbers in decimal, a board type as its board number, a char as a one-character string (a '\0'
// mark included), an address through format_address.
std::string show(int v) {
    return std::to_string(v);
}
std::string show(unsigned v) {
    return std::to_string(v);
}
std::string show(BoardType v) {
    return std::to_string(board_number(v));
}
std::string show(char v) {
    return std::string(1, v);
}
std::string show(const std::string& v) {
    return v;
}
std::string show(const fido_addr& a) {
    return format_address(a);
}
// Each name is followed by a comma, so twelve month names give twelve commas, the last one
// trailing.
template <size_t N>
std::string show(const std::array<std::string, N>& names) {
    std::string out;
    for (const std::string& n : names) out += n + ",";
    return out;
}

// Builds a lambda that reads the given member path from the Config and passes it through show.
#define FIELD(expr) [](const Config& c) { return show(c.expr); }

// For keywords whose value is checked and then dropped.
const auto kNothingKept = [](const Config&) { return std::string(); };

// One table row: the section to apply, one or more keyword lines separated by newlines, a reader
// for the field under test with its expected text, and the error text the last line must return,
// empty when accepted.
struct Case {
    Section section;
    std::string lines;
    std::function<std::string(const Config&)> field;
    std::string expected;
    std::string error;
};

// Every case starts from a new Config, so no case sees another's values; temp_path is preset so
// that an empty TEMPDRIVE has a directory to keep.
void run_cases(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        Config cfg;
        cfg.system_cfg.temp_path = "c:\\tmp\\";
        const std::string error = apply_lines(cfg, c.section, c.lines);
        EXPECT_EQ(c.field(cfg), c.expected) << header_of(c.section) << " " << c.lines;
        EXPECT_EQ(error, c.error) << header_of(c.section) << " " << c.lines;
    }
}

// The expected error texts, formatted the same way as the English message texts so the case tables
// can name the keyword and value.
std::string range(int value, const char* keyword) {
    return format_text("Value %i is out of range for \"%s\".", value, keyword);
}
std::string bad_format(const char* keyword) {
    return format_text("Incorrect format in \"%s\".", keyword);
}
std::string not_valid(const char* item, const char* keyword) {
    return format_text("\"%s\" is not a valid \"%s\" command!", item, keyword);
}

class SectionTest : public ::testing::Test {
  protected:
    // Every test in this fixture first initialises the console with the grid-only renderer.
    void SetUp() override { con::init(con::Renderer::grid_only); }
};

// BBSADDRESS: an address without a zone is reported but still stored as 246/100, while a second
// such address takes zone 2 from the first and is accepted; a malformed node ("55l2") leaves 0,
// and an out-of-range node (70000) keeps the previous address.
TEST_F(SectionTest, System) {
    // Further rows: BBSTYPE stores the board number (ra 4, wc3x 7) and an unknown word leaves 0;
    // NOTIFYMSGTYPE with FIDO then ECHO on two lines gives 6, and its error names MSGTYPE;
    // LOGLEVEL takes words only, refusing "2"; SYSOPNAME is cut to 35; SWAPTYPE refuses FLOPPY.
    const Section S = Section::system;
    // TIMEFORMAT: 3 gives the 12-hour form without seconds, width 9, "1x" reads as 1 and 0 is
    // accepted, while 4, "H" or nothing leave the default 12-hour form of width 12 with an error.
    // MONTHNAMES keeps three characters of each name and ignores a thirteenth; eleven names are
    // stored with Dec kept and reported. DAYNAMES skips the empty item, stores So and Mo and keeps
    // the other default names.
    run_cases({
        {S, "BBSADDRESS 2:246/100", FIELD(system_cfg.bbs_address), "2:246/100", ""},
        {S, "BBSADDRESS 2:246/100.7@fidonet", FIELD(system_cfg.bbs_address), "2:246/100.7@fidonet",
         ""},
        {S, "BBSADDRESS 246/100", FIELD(system_cfg.bbs_address), "246/100", "Invalid BBS address!"},
        {S, "BBSADDRESS 2:246/100\nBBSADDRESS 247/1", FIELD(system_cfg.bbs_address), "2:247/1", ""},
        {S, "BBSADDRESS 2:240/55l2", FIELD(system_cfg.bbs_address), "0", "Invalid BBS address!"},
        {S, "BBSADDRESS 2:246/100\nBBSADDRESS 2:240/70000", FIELD(system_cfg.bbs_address),
         "2:246/100", "Invalid BBS address!"},
        {S, "TIMEFORMAT 3", FIELD(system_cfg.time_format), "%I:%M %p ", ""},
        {S, "TIMEFORMAT 3", FIELD(system_cfg.time_width), "9", ""},
        {S, "TIMEFORMAT 1x", FIELD(system_cfg.time_format), "%H:%M ", ""},
        {S, "TIMEFORMAT 0", FIELD(system_cfg.time_width), "9", ""},
        {S, "TIMEFORMAT 4", FIELD(system_cfg.time_format), "%I:%M:%S %p ",
         "Incorrect format in \"TIMEFORMAT\"."},
        {S, "TIMEFORMAT H", FIELD(system_cfg.time_width), "12",
         "Incorrect format in \"TIMEFORMAT\"."},
        {S, "TIMEFORMAT", FIELD(system_cfg.time_width), "12",
         "Incorrect format in \"TIMEFORMAT\"."},
        {S, "DATEFORMAT d/m", FIELD(system_cfg.date_width), "6", ""},
        {S, "DATEFORMAT d.m.y", FIELD(system_cfg.date_format), "d.m.y", ""},
        {S,
         "MONTHNAMES Januar,Februar,Maerz,April,Mai,Juni,Juli,August,September,Oktober,"
         "November,Dezember",
         FIELD(system_cfg.month_names), "Jan,Feb,Mae,Apr,Mai,Jun,Jul,Aug,Sep,Okt,Nov,Dez,", ""},
        {S, "MONTHNAMES a,b,c,d,e,f,g,h,i,j,k,l,m", FIELD(system_cfg.month_names),
         "a,b,c,d,e,f,g,h,i,j,k,l,", ""},
        {S, "MONTHNAMES a,b,c,d,e,f,g,h,i,j,k", FIELD(system_cfg.month_names),
         "a,b,c,d,e,f,g,h,i,j,k,Dec,", "Wrong number of months!"},
        {S, "DAYNAMES So,Mo,Di,Mi,Do,Fr,Sa", FIELD(system_cfg.day_names), "So,Mo,Di,Mi,Do,Fr,Sa,",
         ""},
        {S, "DAYNAMES So,,Mo", FIELD(system_cfg.day_names), "So,Mo,Tu,We,Th,Fr,Sa,",
         "Wrong number of days!"},
        // Checked, but nothing reads them, so they are not kept.
        {S, "SWAPTYPE xms", kNothingKept, "", ""},
        {S, "SWAPTYPE XMS,EMS", kNothingKept, "", ""},
        {S, "SWAPTYPE XMS,EMS\nSWAPTYPE DISK", kNothingKept, "", ""},
        {S, "SWAPTYPE EXT,ANY", kNothingKept, "", ""},
        {S, "SWAPTYPE XMS,FLOPPY", kNothingKept, "", not_valid("FLOPPY", "SWAPTYPE")},
        {S, "SWAPTYPE", kNothingKept, "", ""},
        {S, "SWAPDIRS D:\\Some\\Dir", kNothingKept, "", ""},
        {S, "SWAPDIRS", kNothingKept, "", ""},
        {S, "BBSTYPE ra", FIELD(system_cfg.bbs_type), "4", ""},
        {S, "BBSTYPE wc3x", FIELD(system_cfg.bbs_type), "7", ""},
        {S, "BBSTYPE RA\nBBSTYPE Other", FIELD(system_cfg.bbs_type), "0",
         not_valid("OTHER", "BBSTYPE")},
        {S, "AREALISTTYPE WC3", FIELD(system_cfg.arealist_type), "0",
         not_valid("WC3", "AREALISTTYPE")},
        {S, "NOTIFYMSGTYPE FIDO\nNOTIFYMSGTYPE ECHO", FIELD(system_cfg.notify_type), "6", ""},
        {S, "NOTIFYMSGTYPE TEXT,NET", FIELD(system_cfg.notify_type), "1",
         not_valid("NET", "MSGTYPE")},
        {S, "NOTIFYMSGAREA D:\\FD\\Notify", FIELD(system_cfg.notify_area), "d:\\fd\\notify", ""},
        {S, "LOGLEVEL debug", FIELD(system_cfg.log_level), "2", ""},
        {S, "LOGLEVEL 2", FIELD(system_cfg.log_level), "0",
         "\"LOGLEVEL\" command accepts \"NORMAL\", \"FULL\" or \"DEBUG\" only."},
        {S, "TEMPDRIVE D:\\TEMP", FIELD(system_cfg.temp_path), "d:\\temp\\", ""},
        // An empty value keeps the directory from the environment.
        {S, "TEMPDRIVE", FIELD(system_cfg.temp_path), "c:\\tmp\\", ""},
        {S, "TEMPDRIVE D:\\TEMP\nTEMPDRIVE", FIELD(system_cfg.temp_path), "d:\\temp\\", ""},
        {S, "SORTPATH d:\\sort\\", FIELD(system_cfg.sort_path), "d:\\sort\\", ""},
        {S, "LOGFILE C:\\Logs\\Kavrin.LOG", FIELD(system_cfg.log_file), "c:\\logs\\kavrin.log", ""},
        {S, "SYSOPNAME " + std::string(40, 'J'), FIELD(system_cfg.sysop_name), std::string(35, 'J'),
         ""},
        {S, "TEXTWINDOW no", FIELD(system_cfg.text_window), "0", ""},
        {S, "DIRECTVIDEO NO", FIELD(system_cfg.text_window), "1", ""},
        {S, "DIRECTVIDEO maybe", FIELD(system_cfg.text_window), "1",
         "\"DIRECTVIDEO\" command accepts either \"YES\" or \"NO\"."},
        {S, "BBSDATEFORMAT american", FIELD(system_cfg.bbs_date_format), "1", ""},
        {S, "AREASDIRLIST D:\\RA\\DIRS.LST", FIELD(system_cfg.areas_dir_list), "d:\\ra\\dirs.lst",
         ""},
    });
}

// UNPACKCOMMAND splits at the first comma only and lower-cases the extension: "zip , xxx..." keeps
// the blank in "zip ", drops the blank before the command and cuts it to 79 characters, and a
// value with no comma adds no entry. KILLFILE takes comma-separated items, REMOVEMISSING stays set
// across later lines, AGE 5 is reported after DAYS is stored, and "DAYS x" stores 0; TRASHFILE
// skips the empty item and refuses REMOVEMISSING.
TEST_F(SectionTest, Maintenance) {
    const Section M = Section::maintenance;
    // COUNTERLEN refuses 0 and 6 and resets to 2, reads "010" as octal 8, and treats a word as no
    // number, changing and reporting nothing. LONGDESCRMARK reads SPACE and NONE (a '\0' mark) as
    // words and keeps the mark on an empty value; LEFTBRACKET keeps the first character; paths and
    // names are lower-cased, SKIPUPDATE upper-cased with its quotes; FILEORDER "!date" stores
    // order 2 with reverse set.
    run_cases({
        {M, "UNPACKCOMMAND ZIP,Unpack -x %archive% %temppath% %descrfiles%",
         [](const Config& c) {
             // at(0) reads the first stored entry; the case whose value has no comma checks the
             // size instead.
             return c.unpack_cmd.at(0).extension + "|" + c.unpack_cmd.at(0).command;
         },
         "zip|Unpack -x %archive% %temppath% %descrfiles%", ""},
        {M, "UNPACKCOMMAND zip,a,b", [](const Config& c) { return c.unpack_cmd.at(0).command; },
         "a,b", ""},
        {M, "UNPACKCOMMAND zip , " + std::string(90, 'x'),
         [](const Config& c) {
             return c.unpack_cmd.at(0).extension + "|" + c.unpack_cmd.at(0).command;
         },
         "zip |" + std::string(79, 'x'), ""},
        {M, "UNPACKCOMMAND unzip -x",
         [](const Config& c) { return show(int(c.unpack_cmd.size())); }, "0", ""},
        {M, "KILLFILE DAYS 30, DLDS 2",
         [](const Config& c) {
             return show(c.maint_cfg.kill_days) + "," + show(c.maint_cfg.kill_dlds);
         },
         "30,2", ""},
        {M, "KILLFILE removemissing", FIELD(maint_cfg.remove_missing), "1", ""},
        {M, "KILLFILE REMOVEMISSING\nKILLFILE DAYS 5", FIELD(maint_cfg.remove_missing), "1", ""},
        {M, "KILLFILE DAYS 30,AGE 5", FIELD(maint_cfg.kill_days), "30",
         not_valid("AGE 5", "KILLFILE")},
        {M, "KILLFILE DAYS x", FIELD(maint_cfg.kill_days), "0", ""},
        {M, "TRASHFILE DLDS 3,,days 9",
         [](const Config& c) {
             return show(c.maint_cfg.trash_days) + "," + show(c.maint_cfg.trash_dlds);
         },
         "9,3", ""},
        {M, "TRASHFILE REMOVEMISSING", FIELD(maint_cfg.remove_missing), "0",
         not_valid("REMOVEMISSING", "TRASHFILE")},
        {M, "COUNTERLEN 0", FIELD(maint_cfg.counter_len), "2", range(0, "COUNTERLEN")},
        {M, "COUNTERLEN 6", FIELD(maint_cfg.counter_len), "2", range(6, "COUNTERLEN")},
        {M, "COUNTERLEN 010", FIELD(maint_cfg.counter_len), "2", range(8, "COUNTERLEN")},
        {M, "COUNTERLEN five", FIELD(maint_cfg.counter_len), "2", ""},
        {M, "COUNTERLEN 5", FIELD(maint_cfg.counter_len), "5", ""},
        {M, "FILEMAXLINES 0", FIELD(maint_cfg.output.format.max_lines), "0", ""},
        {M, "FILEMAXLINES -1", FIELD(maint_cfg.output.format.max_lines), "1",
         range(-1, "FILEMAXLINES")},
        {M, "LONGDESCRMARK space", FIELD(maint_cfg.long_descr_mark), " ", ""},
        {M, "LONGDESCRMARK +", FIELD(maint_cfg.long_descr_mark), "+", ""},
        {M, "LONGDESCRMARK None", FIELD(maint_cfg.long_descr_mark), std::string(1, '\0'), ""},
        {M, "LONGDESCRMARK +\nLONGDESCRMARK", FIELD(maint_cfg.long_descr_mark), "+", ""},
        {M, "LEFTBRACKET ((", FIELD(maint_cfg.left_bracket), "(", ""},
        {M, "RIGHTBRACKET", FIELD(maint_cfg.right_bracket), "]", ""},
        {M, "EXTRAAREAFILETYPE qbbs", FIELD(maint_cfg.extra_area_file_type), "2", ""},
        {M, "EXTRAAREAFILETYPE DOS", FIELD(maint_cfg.extra_area_file_type), "0",
         not_valid("DOS", "EXTRAAREAFILETYPE")},
        {M, "SKIPUPDATE \"Utils\",'cd*'", FIELD(maint_cfg.skip_update), "\"UTILS\",'CD*'", ""},
        {M, "TRASHPATH D:\\Trash", FIELD(maint_cfg.trash_path), "d:\\trash\\", ""},
        {M, "EXTRALISTPATH D:\\Lists\\", FIELD(maint_cfg.extra_list_path), "d:\\lists\\", ""},
        {M, "IGNOREFILE FILES.*,*.BAK", FIELD(maint_cfg.ignore_file), "files.*,*.bak", ""},
        {M, "MISSINGDESCR No Description", FIELD(maint_cfg.missing_descr), "No Description", ""},
        {M, "DESCRFILENAME FILE_ID.DIZ", FIELD(maint_cfg.descr_file_name), "file_id.diz", ""},
        {M, "USEFILE_ID always", FIELD(maint_cfg.use_file_id), "2", ""},
        {M, "STRIPHIASCII IBMTOASC", FIELD(maint_cfg.strip_hi_ascii), "2", ""},
        {M, "AUTOWRAP none", FIELD(maint_cfg.auto_wrap), "0", ""},
        {M, "AREAHEADER FileArea.TXT", FIELD(maint_cfg.output.area_template), "filearea.txt", ""},
        {M, "FILEORDER !date",
         [](const Config& c) {
             return show(c.maint_cfg.output.order) + "," + show(c.maint_cfg.output.reverse);
         },
         "2,1", ""},
        {M, "FILEDLCOUNTER fit", FIELD(maint_cfg.output.format.dl_counter), "2", ""},
        {M, "FILEEOLMARK ~~", FIELD(maint_cfg.output.format.eol_mark), "~~", ""},
        {M, "FILECASE lowercase", FIELD(maint_cfg.output.format.file_case), "2", ""},
    });
}

TEST_F(SectionTest, Repack) {
    const Section R = Section::repack;
    // Renders every stored repack entry as "level|message|trash;" so order and count are compared
    // too.
    auto entry = [](const Config& c) {
        std::string out;
        for (const repack_msg& m : c.repack_msgs) {
            out += show(int(m.errorlevel)) + "|" + m.message + "|" + show(m.trash) + ";";
        }
        return out;
    };
    // ERRORLEVEL opens a new entry and ERRORMESSAGE and TRASHFILE fill the latest one, so without
    // a preceding ERRORLEVEL they are unknown keywords. -1 is stored as 255; 256, -256 and 65539
    // are reported yet still add an entry with level 0. A later message replaces an earlier one
    // and is cut to 30 characters. REPACKEXTENSION is upper-cased and a refused value (zipx, z.p)
    // keeps the previous one; REPACKLINELEN accepts 160 and resets 37 to 78.
    run_cases({
        {R, "ERRORLEVEL 3\nERRORMESSAGE Bad archive\nTRASHFILE YES", entry, "3|Bad archive|1;", ""},
        {R, "ERRORLEVEL 3\nERRORLEVEL -1\nERRORMESSAGE crashed", entry, "3||0;255|crashed|0;", ""},
        {R, "ERRORLEVEL 255", entry, "255||0;", ""},
        {R, "ERRORLEVEL 256", entry, "0||0;", range(256, "ERRORLEVEL")},
        {R, "ERRORLEVEL -256", entry, "0||0;", range(-256, "ERRORLEVEL")},
        // The range is checked before the number is cut to 16 bits.
        {R, "ERRORLEVEL 65539", entry, "0||0;", range(65539, "ERRORLEVEL")},
        {R, "ERRORMESSAGE " + std::string(40, 'm'), entry, "", kUnknownKeyword},
        {R, "TRASHFILE YES", entry, "", kUnknownKeyword},
        {R, "ERRORLEVEL 9\nERRORMESSAGE First\nERRORMESSAGE " + std::string(40, 'm'), entry,
         "9|" + std::string(30, 'm') + "|0;", ""},
        {R, "ERRORLEVEL 9\nTRASHFILE y", entry, "9||0;",
         "\"TRASHFILE\" command accepts either \"YES\" or \"NO\"."},
        {R, "REPACKLINELEN 37", FIELD(repack_cfg.format.line_len), "78",
         range(37, "REPACKLINELEN")},
        {R, "REPACKLINELEN 160", FIELD(repack_cfg.format.line_len), "160", ""},
        {R, "REPACKMAXLINES 0", FIELD(repack_cfg.format.max_lines), "0", ""},
        {R, "REPACKMAXLINES x", FIELD(repack_cfg.format.max_lines), "1", ""},
        {R, "REPACKEXTENSION zip", FIELD(repack_cfg.extension), "ZIP", ""},
        {R, "REPACKEXTENSION 7z", FIELD(repack_cfg.extension), "7Z", ""},
        {R, "REPACKEXTENSION zipx", FIELD(repack_cfg.extension), "",
         not_valid("ZIPX", "REPACKEXTENSION")},
        {R, "REPACKEXTENSION z.p", FIELD(repack_cfg.extension), "",
         not_valid("Z.P", "REPACKEXTENSION")},
        // An empty value is stored; the check after reading asks for one where a
        // repack command needs it.
        {R, "REPACKEXTENSION", FIELD(repack_cfg.extension), "", ""},
        {R, "REPACKEXTENSION zip\nREPACKEXTENSION", FIELD(repack_cfg.extension), "", ""},
        {R, "REPACKEXTENSION zip\nREPACKEXTENSION zipx", FIELD(repack_cfg.extension), "ZIP",
         not_valid("ZIPX", "REPACKEXTENSION")},
        {R, "REPACKDLCOUNTER FIT", FIELD(repack_cfg.format.dl_counter), "2", ""},
        {R, "REPACKCOMMAND Zip -9 %archive%", FIELD(repack_cfg.command), "Zip -9 %archive%", ""},
        {R, "ARCHIVEHEADER Header.TXT", FIELD(repack_cfg.archive_header), "header.txt", ""},
        {R, "SKIPREPACK cd*", FIELD(repack_cfg.skip_repack), "CD*", ""},
        {R, "REPACKFILEFORMAT dos", FIELD(repack_cfg.format.file_format), "1", ""},
        {R, "DESCRJUSTIFIED yes", FIELD(repack_cfg.format.justified), "1", ""},
        {R, "HEADERINFO\nHEADERINFO Two", FIELD(repack_cfg.header_info), "\nTwo\n", ""},
    });
}

TEST_F(SectionTest, RepackTablesHold255Entries) {
    Config cfg;
    std::string lines;
    // 256 lines with levels 0 to 199 and then 0 to 55; repeated levels still make separate
    // entries.
    for (int i = 0; i < 256; ++i) lines += "ERRORLEVEL " + std::to_string(i % 200) + "\n";
    lines += "ERRORMESSAGE last";
    // The empty result is that of the final ERRORMESSAGE line only.
    EXPECT_EQ(apply_lines(cfg, Section::repack, lines), "");
    // Only 255 entries are kept: the last has level 254 % 200 = 54, so the 256th ERRORLEVEL added
    // none and the message went to entry 255.
    ASSERT_EQ(cfg.repack_msgs.size(), 255u);
    EXPECT_EQ(cfg.repack_msgs.back().errorlevel, 254 % 200);
    EXPECT_EQ(cfg.repack_msgs.back().message, "last");

    lines.clear();
    // The same Config is reused; the 256 UNPACKCOMMAND lines likewise stop at 255 entries, the
    // last from e254.
    for (int i = 0; i < 256; ++i) lines += "UNPACKCOMMAND e" + std::to_string(i) + ",cmd\n";
    EXPECT_EQ(apply_lines(cfg, Section::maintenance, lines), "");
    ASSERT_EQ(cfg.unpack_cmd.size(), 255u);
    EXPECT_EQ(cfg.unpack_cmd.back().extension, "e254");
}

TEST_F(SectionTest, TextBlocks) {
    Config cfg;
    const std::string sixty(60, 'h');
    // Five 60-character lines, then 11 x's, then 10 y's.
    apply_lines(cfg, Section::repack,
                "HEADERINFO " + sixty + "\nHEADERINFO " + sixty + "\nHEADERINFO " + sixty +
                    "\nHEADERINFO " + sixty + "\nHEADERINFO " + sixty + "\nHEADERINFO " +
                    std::string(11, 'x') + "\nHEADERINFO " + std::string(10, 'y'));
    // Each stored line costs its length plus a newline: four lines make 244, a fifth would make
    // 305 and the x's 256, so both are dropped, while the y's make exactly 255 and are kept; later
    // lines are still tried after one is dropped.
    EXPECT_EQ(cfg.repack_cfg.header_info, (sixty + "\n") + (sixty + "\n") + (sixty + "\n") +
                                              (sixty + "\n") + std::string(10, 'y') + "\n");

    std::string lines;
    // Thirty 40-character lines cost 41 each; then a 39-dash line and a 38-equals line follow.
    for (int i = 0; i < 30; ++i) lines += "INFOHEADER " + std::string(40, 'a' + i % 26) + "\n";
    lines += "INFOHEADER " + std::string(39, '-') + "\nINFOHEADER " + std::string(38, '=');
    apply_lines(cfg, Section::filelist, lines);
    EXPECT_EQ(cfg.list_cfg.info_header.size(), 24u * 41 + 39);
    EXPECT_EQ(cfg.list_cfg.info_header.substr(24 * 41), std::string(38, '=') + "\n");
}

TEST_F(SectionTest, Announce) {
    // MSGLINELEN accepts 38 to 160 and resets to 78; MSGDLCOUNTER refuses FIT; MSGORDER takes one
    // order plus NEW, "NEW,!SIZE" storing 9 with reverse set, and two orders are refused; ECHOPATH
    // gets a backslash, NETPATH does not.
    const Section A = Section::announce;
    // MSGMAXLEN is given in kilobytes (16 is 16384, 0x10 is read as hex); 0 and 33 are reported
    // and reset to 12288, and a word leaves 12288, which is then reported as out of range.
    // MINFILES 0 stores 1 without error. MAXLEVEL 0 is reported and reset to 32000, while -1 is
    // stored as 65535. MSGTYPE FIDO then ECHO on two lines give 6, MSGLINEFORMAT SIZE then DATE
    // give 3, and a bad word keeps what came before it.
    run_cases({
        {A, "MSGMAXLEN 16", FIELD(announce_cfg.msg_max_len), "16384", ""},
        {A, "MSGMAXLEN 32", FIELD(announce_cfg.msg_max_len), "32768", ""},
        {A, "MSGMAXLEN 0", FIELD(announce_cfg.msg_max_len), "12288", range(0, "MSGMAXLEN")},
        {A, "MSGMAXLEN 33", FIELD(announce_cfg.msg_max_len), "12288", range(33, "MSGMAXLEN")},
        {A, "MSGMAXLEN 0x10", FIELD(announce_cfg.msg_max_len), "16384", ""},
        {A, "MSGMAXLEN big", FIELD(announce_cfg.msg_max_len), "12288", range(12288, "MSGMAXLEN")},
        {A, "MINFILES 0", FIELD(announce_cfg.min_files), "1", ""},
        {A, "MINFILES 3", FIELD(announce_cfg.min_files), "3", ""},
        {A, "MINFILES few", FIELD(announce_cfg.min_files), "5", ""},
        {A, "MAXLEVEL 0", FIELD(announce_cfg.max_level), "32000", range(0, "MAXLEVEL")},
        {A, "MAXLEVEL -1", FIELD(announce_cfg.max_level), "65535", ""},
        {A, "MSGTYPE FIDO\nMSGTYPE ECHO", FIELD(announce_cfg.msg_type), "6", ""},
        {A, "MSGTYPE FIDO,MAIL", FIELD(announce_cfg.msg_type), "2", not_valid("MAIL", "MSGTYPE")},
        {A, "MSGLINEFORMAT size,time", FIELD(announce_cfg.output.format.line_format), "5", ""},
        {A, "MSGLINEFORMAT SIZE,NAME", FIELD(announce_cfg.output.format.line_format), "1",
         not_valid("NAME", "MSGLINEFORMAT")},
        {A, "MSGLINEFORMAT SIZE\nMSGLINEFORMAT DATE", FIELD(announce_cfg.output.format.line_format),
         "3", ""},
        {A, "MSGDLCOUNTER FIT", FIELD(announce_cfg.output.format.dl_counter), "0",
         "\"MSGDLCOUNTER\" command accepts either \"IGNORE\" or \"STRIP\" only."},
        {A, "MSGLINELEN 37", FIELD(announce_cfg.output.format.line_len), "78",
         range(37, "MSGLINELEN")},
        {A, "MSGLINELEN 161", FIELD(announce_cfg.output.format.line_len), "78",
         range(161, "MSGLINELEN")},
        {A, "MSGLINELEN 38", FIELD(announce_cfg.output.format.line_len), "38", ""},
        {A, "MSGLINELEN 160", FIELD(announce_cfg.output.format.line_len), "160", ""},
        {A, "MSGMAXLINES -3", FIELD(announce_cfg.output.format.max_lines), "1",
         range(-3, "MSGMAXLINES")},
        {A, "ANNOUNCENEVER *.TXT", FIELD(announce_cfg.announce_never), "*.txt", ""},
        {A, "ANNOUNCEALWAYS *.ZIP", FIELD(announce_cfg.announce_always), "*.zip", ""},
        {A, "SKIPANNOUNCE \"Sysop only\"", FIELD(announce_cfg.skip_announce), "\"SYSOP ONLY\"", ""},
        {A, "NETPATH D:\\Net", FIELD(announce_cfg.net_path), "d:\\net", ""},
        {A, "ECHOPATH D:\\Hudson", FIELD(announce_cfg.echo_path), "d:\\hudson\\", ""},
        {A, "MSGORDER NEW,!SIZE",
         [](const Config& c) {
             return show(c.announce_cfg.output.order) + "," + show(c.announce_cfg.output.reverse);
         },
         "9,1", ""},
        {A, "MSGORDER SIZE,DATE", FIELD(announce_cfg.output.order), "1",
         "There can be only one sort order and optional NEW."},
        {A, "SCANMODE strict", FIELD(announce_cfg.scan_mode), "1", ""},
        {A, "LISTFILE D:\\Kavrin.OLD", FIELD(announce_cfg.list_file), "d:\\kavrin.old", ""},
        {A, "MSGHEADER A.TXT, B.TXT", FIELD(announce_cfg.output.header_files), "a.txt, b.txt", ""},
        {A, "MSGEOLMARK ~", FIELD(announce_cfg.output.format.eol_mark), "~", ""},
    });
}

TEST_F(SectionTest, MessageSections) {
    // ECHOMAIL BOARD reports 0 and 201 but keeps 201 stored, reads 0x0C as 12, and treats a word
    // or empty value as no change without error. Texts are cut: NETPATH to 65, SUBJECT to 71, echo
    // ORIGIN to 49. SQUISH knows TO and SQUISHPATH but not BOARD or ATTRIB.
    const Section N = Section::netmail, E = Section::echomail, Q = Section::squish;
    // ATTRIB combines named bits: CRA and K/S give 130, PVT and LOC 257 with DIR and IMM going to
    // extra_flags as 3, the six request and hold words 55824; blanks after commas are allowed, a
    // word after a bad one is not applied (PVT,XYZ,CRA gives 1), and an empty ATTRIB stores 0.
    // Addresses that fail to parse leave 0 with "Incorrect format". ORIGIN, BOARD and SQUISHPATH
    // are unknown in NETMAIL, and ATTRIB, DESTADDR and NETPATH in ECHOMAIL.
    run_cases({
        {N, "ATTRIB CRA,K/S", FIELD(netmail_cfg.attr), "130", ""},
        {N, "ATTRIB CRA,K/S", FIELD(netmail_cfg.extra_flags), "0", ""},
        {N, "ATTRIB PVT,LOC,DIR,IMM", FIELD(netmail_cfg.attr), "257", ""},
        {N, "ATTRIB PVT,LOC,DIR,IMM", FIELD(netmail_cfg.extra_flags), "3", ""},
        {N, "ATTRIB pvt, loc", FIELD(netmail_cfg.attr), "257", ""},
        {N, "ATTRIB FIL,HLD,FRQ,RRQ,ARQ,URQ", FIELD(netmail_cfg.attr), "55824", ""},
        {N, "ATTRIB PVT,XYZ,CRA", FIELD(netmail_cfg.attr), "1", not_valid("XYZ", "ATTRIB")},
        {N, "ATTRIB", FIELD(netmail_cfg.attr), "0", ""},
        {N, "DESTADDR 1:2/3.4", FIELD(netmail_cfg.dest_addr), "1:2/3.4", ""},
        {N, "DESTADDR garbage", FIELD(netmail_cfg.dest_addr), "0", bad_format("DESTADDR")},
        {N, "DESTADDR 2:240/55l2", FIELD(netmail_cfg.dest_addr), "0", bad_format("DESTADDR")},
        {N, "ORIGADDR 2:240/55l2", FIELD(netmail_cfg.orig_addr), "0", bad_format("ORIGADDR")},
        {N, "ORIGADDR 2:240/55.1@fidonet", FIELD(netmail_cfg.orig_addr), "2:240/55.1@fidonet", ""},
        {N, "NETPATH D:\\FD\\NETMAIL", FIELD(netmail_cfg.area_path), "d:\\fd\\netmail", ""},
        {N, "NETPATH " + std::string(70, 'N'), FIELD(netmail_cfg.area_path), std::string(65, 'n'),
         ""},
        {N, "CONVERSION ibmtoasc", FIELD(netmail_cfg.conversion), "2", ""},
        {N, "PRIVHEADER A.TXT,B.TXT", FIELD(netmail_cfg.priv_header), "a.txt,b.txt", ""},
        {N, "SUBJECT " + std::string(80, 's'), FIELD(netmail_cfg.subject), std::string(71, 's'),
         ""},
        {N, "ORIGIN x", FIELD(netmail_cfg.origin),
         "^KD <Esc> <F2> ^Z ^C (damnit!) q e quit exit !Q s", kUnknownKeyword},
        {N, "BOARD 3", FIELD(netmail_cfg.board), "0", kUnknownKeyword},
        {N, "SQUISHPATH x", FIELD(netmail_cfg.area_path), "", kUnknownKeyword},
        {E, "BOARD 0", FIELD(echomail_cfg.board), "0", range(0, "BOARD")},
        {E, "BOARD 201", FIELD(echomail_cfg.board), "201", range(201, "BOARD")},
        {E, "BOARD 200", FIELD(echomail_cfg.board), "200", ""},
        {E, "BOARD 0x0C", FIELD(echomail_cfg.board), "12", ""},
        // A value that is no number changes nothing and is accepted.
        {E, "BOARD none", FIELD(echomail_cfg.board), "0", ""},
        {E, "BOARD", FIELD(echomail_cfg.board), "0", ""},
        {E, "BOARD 7\nBOARD abc", FIELD(echomail_cfg.board), "7", ""},
        {E, "BOARD 7\nBOARD", FIELD(echomail_cfg.board), "7", ""},
        {E, "ATTRIB PVT", FIELD(echomail_cfg.attr), "96", kUnknownKeyword},
        {E, "DESTADDR 1:1/1", FIELD(echomail_cfg.dest_addr), "0", kUnknownKeyword},
        {E, "NETPATH x", FIELD(echomail_cfg.area_path), "", kUnknownKeyword},
        {E, "ORIGIN " + std::string(60, 'o'), FIELD(echomail_cfg.origin), std::string(49, 'o'), ""},
        {E, "ORIGIN", FIELD(echomail_cfg.origin), "", ""},
        {E, "ORIGADDR 2:240/5 5", FIELD(echomail_cfg.orig_addr), "0", bad_format("ORIGADDR")},
        {Q, "SQUISHPATH D:\\Squish\\Files", FIELD(squish_cfg.area_path), "d:\\squish\\files", ""},
        {Q, "ORIGIN Joe's", FIELD(squish_cfg.origin), "Joe's", ""},
        {Q, "BOARD 1", FIELD(squish_cfg.board), "0", kUnknownKeyword},
        {Q, "ATTRIB PVT", FIELD(squish_cfg.attr), "256", kUnknownKeyword},
        {Q, "TO Sysop", FIELD(squish_cfg.to), "Sysop", ""},
        {Q, "ORIGADDR 240/5x", FIELD(squish_cfg.orig_addr), "0", bad_format("ORIGADDR")},
    });
}

TEST_F(SectionTest, FileList) {
    const Section L = Section::filelist;
    // MAXDAYS reads 010 as octal 8 and 0x10 as hex 16, stores -1 as 65535, resets 0 to 10 and
    // keeps 20 when the value is a word. LISTLINELEN takes 38 to 160; LISTLINEFORMAT with SIZE and
    // DATE gives 3. ALLFILESLIST is cut to 79 and lower-cased, PWDFILEREQ to 80, MISSINGFILE to
    // 20; SHORTREQOKMSG keeps only up to the first blank. SKIPLIST is upper-cased while NOFILEREQ
    // keeps its case.
    run_cases({
        {L, "MAXDAYS 0", FIELD(list_cfg.max_days), "10", range(0, "MAXDAYS")},
        {L, "MAXDAYS 010", FIELD(list_cfg.max_days), "8", ""},
        {L, "MAXDAYS 0x10", FIELD(list_cfg.max_days), "16", ""},
        {L, "MAXDAYS -1", FIELD(list_cfg.max_days), "65535", ""},
        {L, "MAXDAYS 20\nMAXDAYS ten", FIELD(list_cfg.max_days), "20", ""},
        {L, "MAXLEVEL 0", FIELD(list_cfg.max_level), "32000", range(0, "MAXLEVEL")},
        {L, "LISTLINELEN 37", FIELD(list_cfg.output.format.line_len), "78",
         range(37, "LISTLINELEN")},
        {L, "LISTLINELEN 161", FIELD(list_cfg.output.format.line_len), "78",
         range(161, "LISTLINELEN")},
        {L, "LISTLINELEN 38", FIELD(list_cfg.output.format.line_len), "38", ""},
        {L, "LISTMAXLINES 0", FIELD(list_cfg.output.format.max_lines), "0", ""},
        {L, "LISTMAXLINES -1", FIELD(list_cfg.output.format.max_lines), "1",
         range(-1, "LISTMAXLINES")},
        {L, "LISTLINEFORMAT size, date", FIELD(list_cfg.output.format.line_format), "3", ""},
        {L, "LISTLINEFORMAT SIZE,NAME", FIELD(list_cfg.output.format.line_format), "1",
         not_valid("NAME", "LISTLINEFORMAT")},
        {L, "LISTDLCOUNTER FIT", FIELD(list_cfg.output.format.dl_counter), "0",
         "\"LISTDLCOUNTER\" command accepts either \"IGNORE\" or \"STRIP\" only."},
        {L, "ALLFILESLIST D:\\LISTS\\ALL.TXT", FIELD(list_cfg.all_files_list), "d:\\lists\\all.txt",
         ""},
        {L, "ALLFILESLIST " + std::string(100, 'A'), FIELD(list_cfg.all_files_list),
         std::string(79, 'a'), ""},
        {L, "INFOHEADER", FIELD(list_cfg.info_header), "\n", ""},
        {L, "AREAINFO ~#  ~A\nAREAINFO ~F", FIELD(list_cfg.area_info), "~#  ~A\n~F\n", ""},
        {L, "SKIPLIST \"Sysop Only\",cd*", FIELD(list_cfg.skip_list), "\"SYSOP ONLY\",CD*", ""},
        {L, "NOFILEREQ \"Sysop Only\"", FIELD(list_cfg.no_file_req), "\"Sysop Only\"", ""},
        {L, "PWDFILEREQ " + std::string(90, 'p'), FIELD(list_cfg.pwd_file_req),
         std::string(80, 'p'), ""},
        {L, "SHORTREQOKMSG everybody, really", FIELD(list_cfg.short_req_ok_msg), "everybody,", ""},
        {L, "MISSINGFILE " + std::string(30, '-'), FIELD(list_cfg.missing_file),
         std::string(20, '-'), ""},
        {L, "REQOKMSG Anyone", FIELD(list_cfg.req_ok_msg), "Anyone", ""},
        {L, "LISTORDER !alpha", FIELD(list_cfg.output.reverse), "1", ""},
        {L, "CREATEFILELIST no", FIELD(list_cfg.create_file_list), "0", ""},
        {L, "INFOFILE Info.TXT", FIELD(list_cfg.info_file), "info.txt", ""},
    });
}

// Directory settings: cut so that the path with its backslash fits the field, and an
// empty value stays empty instead of becoming the root directory (TEMPDRIVE keeps the
// directory it had).
TEST_F(SectionTest, DirectorySettings) {
    // empty_keeps marks the one keyword, TEMPDRIVE, whose empty value keeps the directory it had.
    struct Dir {
        Section section;
        const char* keyword;
        std::function<std::string(const Config&)> field;
        bool empty_keeps = false;
    };
    const Dir dirs[] = {
        {Section::system, "TEMPDRIVE", FIELD(system_cfg.temp_path), true},
        {Section::system, "SORTPATH", FIELD(system_cfg.sort_path)},
        {Section::system, "AREALISTPATH", FIELD(system_cfg.arealist_path)},
        {Section::maintenance, "EXTRALISTPATH", FIELD(maint_cfg.extra_list_path)},
        {Section::maintenance, "TRASHPATH", FIELD(maint_cfg.trash_path)},
        {Section::announce, "ECHOPATH", FIELD(announce_cfg.echo_path)},
    };
    for (const Dir& d : dirs) {
        Config cfg;
        cfg.system_cfg.temp_path = "c:\\tmp\\";
        // cfg persists through the four steps, so each step starts from the previous one's result.
        apply_lines(cfg, d.section, std::string(d.keyword) + " D:\\Some\\Dir");
        EXPECT_EQ(d.field(cfg), "d:\\some\\dir\\") << d.keyword;
        // The value after the blank trims to empty.
        apply_lines(cfg, d.section, std::string(d.keyword) + " ");
        EXPECT_EQ(d.field(cfg), d.empty_keeps ? "d:\\some\\dir\\" : "") << d.keyword;
        const std::string long_path = "d:\\" + std::string(70, 'x');
        apply_lines(cfg, d.section, std::string(d.keyword) + " " + long_path);
        // long_path is 3 + 70 = 73 characters; the first 64 plus the backslash make 65.
        EXPECT_EQ(d.field(cfg), long_path.substr(0, 64) + "\\") << d.keyword;
        const std::string exact = "d:\\" + std::string(61, 'y') + "\\";  // 65 with backslash
        apply_lines(cfg, d.section, std::string(d.keyword) + " " + exact);
        // A 65-character value that already ends in a backslash is kept as it is, with no second
        // backslash.
        EXPECT_EQ(d.field(cfg), exact) << d.keyword;
    }
}

// Each header resets its section's defaults: the "stale" sysop name is replaced by "System
// Operator" although no line was applied.
TEST_F(SectionTest, Defaults) {
    Config cfg;
    cfg.system_cfg.temp_path = "c:\\tmp\\";
    cfg.system_cfg.sysop_name = "stale";
    apply_lines(cfg, Section::system, "");
    EXPECT_EQ(cfg.system_cfg.sysop_name, "System Operator");
    EXPECT_EQ(cfg.system_cfg.bbs_name, "Somewhere BBS");
    EXPECT_EQ(cfg.system_cfg.log_file, "kavrin.log");
    EXPECT_EQ(cfg.system_cfg.time_format, "%I:%M:%S %p ");
    EXPECT_EQ(cfg.system_cfg.time_width, 12);
    EXPECT_EQ(cfg.system_cfg.date_format, "d-m-y");
    EXPECT_EQ(cfg.system_cfg.date_width, 9);
    EXPECT_EQ(cfg.system_cfg.text_window, 1);

    apply_lines(cfg, Section::maintenance, "");
    EXPECT_EQ(cfg.maint_cfg.backup_area_file, 1);
    EXPECT_EQ(cfg.maint_cfg.missing_descr, "No description available");
    EXPECT_EQ(cfg.maint_cfg.auto_wrap, 2);
    EXPECT_EQ(cfg.maint_cfg.blanks_as_comment, 1);
    EXPECT_EQ(cfg.maint_cfg.output.kind, kKindAreaFile);
    EXPECT_EQ(cfg.maint_cfg.output.area_template, "filearea.txt");

    apply_lines(cfg, Section::repack, "");
    EXPECT_EQ(cfg.repack_cfg.format.max_lines, 1);
    EXPECT_EQ(cfg.repack_cfg.format.line_len, 78);

    apply_lines(cfg, Section::announce, "");
    EXPECT_EQ(cfg.announce_cfg.update_list, 1);
    EXPECT_EQ(cfg.announce_cfg.create_message, 1);
    EXPECT_EQ(cfg.announce_cfg.max_level, 32000u);
    EXPECT_EQ(cfg.announce_cfg.min_files, 5u);
    EXPECT_EQ(cfg.announce_cfg.list_file, "kavrin.old");
    EXPECT_EQ(cfg.announce_cfg.msg_max_len, 12288u);
    EXPECT_EQ(cfg.announce_cfg.msg_name, "message.txt");
    EXPECT_EQ(cfg.announce_cfg.msg_type, 0);
    EXPECT_EQ(cfg.announce_cfg.output.kind, kKindMessage);
    EXPECT_EQ(cfg.announce_cfg.output.header_files, "msghead.txt");
    EXPECT_EQ(cfg.announce_cfg.output.area_template, "msgarea.txt");
    EXPECT_EQ(cfg.announce_cfg.output.footer_files, "msgfoot.txt");

    // MAXDAYS 3 set here goes back to 10 when the empty header is applied again below.
    apply_lines(cfg, Section::filelist, "LISTORDER SIZE\nLISTLINEFORMAT TIME\nMAXDAYS 3");
    apply_lines(cfg, Section::filelist, "");
    EXPECT_EQ(cfg.list_cfg.create_file_list, 1);
    EXPECT_EQ(cfg.list_cfg.max_days, 10u);
    EXPECT_EQ(cfg.list_cfg.all_files_list, "allfiles.txt");
    EXPECT_EQ(cfg.list_cfg.new_files_list, "newfiles.txt");
    EXPECT_EQ(cfg.list_cfg.missing_file, "<offline>");
    EXPECT_EQ(cfg.list_cfg.req_ok_msg, "anyone can request");
    EXPECT_EQ(cfg.list_cfg.short_pwd_only_msg, "password");
    EXPECT_EQ(cfg.list_cfg.output.header_files, "listhead.txt");
    // The order and line format are not reset by the header.
    EXPECT_EQ(cfg.list_cfg.output.order, 1);
    EXPECT_EQ(cfg.list_cfg.output.format.line_format, kShowTime);
}

// Message sections take defaults from the system section: from is the sysop name, the subject is
// built from the BBS name, and both addresses are the BBS address.
TEST_F(SectionTest, MessageDefaults) {
    Config cfg;
    cfg.system_cfg.sysop_name = "Joe Sysop";
    cfg.system_cfg.bbs_name = "Joe's Place";
    parse_address("2:246/100", cfg.system_cfg.bbs_address);
    apply_lines(cfg, Section::netmail, "TO Joe");
    apply_lines(cfg, Section::netmail, "");  // a later header keeps TO
    EXPECT_EQ(cfg.netmail_cfg.from, "Joe Sysop");
    EXPECT_EQ(cfg.netmail_cfg.to, "Joe");
    EXPECT_EQ(cfg.netmail_cfg.subject, "New files at Joe's Place.");
    EXPECT_EQ(format_address(cfg.netmail_cfg.orig_addr), "2:246/100");
    EXPECT_EQ(format_address(cfg.netmail_cfg.dest_addr), "2:246/100");
    EXPECT_EQ(cfg.netmail_cfg.attr, 0x0101u);
    EXPECT_EQ(cfg.netmail_cfg.origin, "^KD <Esc> <F2> ^Z ^C (damnit!) q e quit exit !Q s");

    // Unlike NETMAIL, a second ECHOMAIL header resets TO from Joe back to ALL.
    apply_lines(cfg, Section::echomail, "TO Joe");
    apply_lines(cfg, Section::echomail, "");
    EXPECT_EQ(cfg.echomail_cfg.to, "ALL");
    EXPECT_EQ(cfg.echomail_cfg.attr, 0x0060u);
    apply_lines(cfg, Section::squish, "");
    EXPECT_EQ(cfg.squish_cfg.to, "ALL");
    EXPECT_EQ(cfg.squish_cfg.attr, 0x0100u);

    // With a default-constructed Config, squish takes its own sender name and a subject with no
    // BBS name in it.
    Config empty;
    apply_lines(empty, Section::squish, "");
    EXPECT_EQ(empty.squish_cfg.from, "The Quessamire");
    EXPECT_EQ(empty.squish_cfg.subject, "New files at .");
}

// Every row of every table: its keyword is known, and its value kind behaves as the
// row says (cut and case of texts, words of choices, ranges of numbers).
TEST_F(SectionTest, EveryRowBehavesAsItsTableSays) {
    // Walks the rows of every section's keyword table and checks each row's value kind against its
    // own limit, case rule, words or range.
    for (const Section section :
         {Section::system, Section::maintenance, Section::repack, Section::announce,
          Section::netmail, Section::echomail, Section::squish, Section::filelist}) {
        Config probe;
        // probe gives the row count and the unknown-keyword check; the rows themselves are fetched
        // again for each fresh cfg below.
        const std::vector<KeywordRow> rows = section_rows(probe, section);
        EXPECT_EQ(cfg_section_keyword(probe, section, "NOSUCHKEYWORD", "1"), kUnknownKeyword);
        for (size_t r = 0; r < rows.size(); ++r) {
            Config cfg;
            apply_lines(cfg, section, "");
            // Rows are dereferenced to read the stored values, so they are taken from this cfg,
            // after its header defaults, for the writes below to be seen through them.
            const KeywordRow row = section_rows(cfg, section)[r];
            const std::string kw = row.keyword;
            const std::string where = std::string(header_of(section)) + " " + kw;
            switch (row.kind) {
                case ValueKind::text: {
                    // Five characters over the limit; the expected value is the first row.limit
                    // characters, then the row's case rule.
                    const std::string value = "aB" + std::string(row.limit + 5, 'x');
                    EXPECT_EQ(cfg_section_keyword(cfg, section, kw, value), "") << where;
                    std::string expected = value.substr(0, row.limit);
                    // A bare name is a DOS name: lower-cased by both rules.
                    if (row.case_rule == CaseRule::lower || row.case_rule == CaseRule::path)
                        expected = lower_copy(expected);
                    if (row.case_rule == CaseRule::upper) expected = upper_copy(expected);
                    EXPECT_EQ(*row.text, expected) << where;
                    break;
                }
                case ValueKind::directory:
                    // A directory value is lower-cased and gets a closing backslash.
                    EXPECT_EQ(cfg_section_keyword(cfg, section, kw, "C:\\A\\B"), "") << where;
                    EXPECT_EQ(*row.text, "c:\\a\\b\\") << where;
                    break;
                case ValueKind::yes_no:
                    EXPECT_EQ(cfg_section_keyword(cfg, section, kw, "yes"), "") << where;
                    EXPECT_EQ(*row.number, 1) << where;
                    EXPECT_EQ(cfg_section_keyword(cfg, section, kw, "No"), "") << where;
                    EXPECT_EQ(*row.number, 0) << where;
                    // Only words count: "1" is refused with the YES/NO message.
                    EXPECT_EQ(cfg_section_keyword(cfg, section, kw, "1"),
                              "\"" + kw + "\" command accepts either \"YES\" or \"NO\".")
                        << where;
                    break;
                case ValueKind::choice:
                    // Each word, written in lower case, stores its own index.
                    for (int w = 0; w < row.word_count; ++w) {
                        EXPECT_EQ(cfg_section_keyword(cfg, section, kw, lower_copy(row.words[w])),
                                  "")
                            << where;
                        EXPECT_EQ(*row.number, w) << where;
                    }
                    // An unknown word gets a message containing the quoted keyword and what it
                    // accepts.
                    EXPECT_NE(cfg_section_keyword(cfg, section, kw, "BOGUS")
                                  .find("\"" + kw + "\" command accepts"),
                              std::string::npos)
                        << where;
                    break;
                case ValueKind::number: {
                    // Reads whichever of the two number fields the row has, widened to long for
                    // comparison with low and high.
                    auto stored = [&row] {
                        return row.unsigned_number ? long(*row.unsigned_number) : long(*row.number);
                    };
                    EXPECT_EQ(cfg_section_keyword(cfg, section, kw, std::to_string(row.low)), "")
                        << where;
                    EXPECT_EQ(stored(), row.low) << where;
                    EXPECT_EQ(cfg_section_keyword(cfg, section, kw, std::to_string(row.high)), "")
                        << where;
                    EXPECT_EQ(stored(), row.high) << where;
                    // A value with no digits is accepted and leaves high in place.
                    EXPECT_EQ(cfg_section_keyword(cfg, section, kw, "-"), "")
                        << where;  // no number: kept
                    EXPECT_EQ(stored(), row.high) << where;
                    // One below the range is reported with the value as a signed 16-bit number, so
                    // a low of 0 reports -1; the field then holds that value cut to 16 bits if the
                    // row keeps bad values, e.g. 65535 for -1, otherwise the row's reset value.
                    const long below = row.low - 1;
                    EXPECT_EQ(cfg_section_keyword(cfg, section, kw, std::to_string(below)),
                              range(int(int16_t(below)), row.keyword))
                        << where;
                    EXPECT_EQ(stored(), row.keep_bad_value ? long(uint16_t(below)) : row.reset)
                        << where;
                    break;
                }
                case ValueKind::text_block:
                    // Two lines append as "one\ntwo\n", each ending in a newline.
                    EXPECT_EQ(cfg_section_keyword(cfg, section, kw, "one"), "") << where;
                    EXPECT_EQ(cfg_section_keyword(cfg, section, kw, "two"), "") << where;
                    EXPECT_EQ(*row.text, "one\ntwo\n") << where;
                    break;
                case ValueKind::board_type:
                    EXPECT_EQ(cfg_section_keyword(cfg, section, kw, "wme"), "") << where;
                    EXPECT_EQ(*row.board, BoardType::wme) << where;
                    // An unknown board word is reported upper-cased and sets the board to none.
                    EXPECT_EQ(cfg_section_keyword(cfg, section, kw, "dos"),
                              not_valid("DOS", row.keyword))
                        << where;
                    EXPECT_EQ(*row.board, BoardType::none) << where;
                    break;
                case ValueKind::character:
                    // Only the first character of the value is stored.
                    EXPECT_EQ(cfg_section_keyword(cfg, section, kw, "<<"), "") << where;
                    EXPECT_EQ(*row.character, '<') << where;
                    break;
                case ValueKind::word_bits:
                case ValueKind::message_types:
                    // Both kinds report a bad word with a message that begins with the word
                    // quoted.
                    EXPECT_EQ(cfg_section_keyword(cfg, section, kw, "BOGUS")
                                  .find("\"BOGUS\" is not a valid"),
                              0u)
                        << where;
                    break;
                case ValueKind::sort_order:
                    // alpha is stored as order 3.
                    EXPECT_EQ(cfg_section_keyword(cfg, section, kw, "alpha"), "") << where;
                    EXPECT_EQ(*row.number, 3) << where;
                    break;
                case ValueKind::special:
                    break;  // each has its own cases in the tables above
            }
        }
    }
}

}  // namespace
}  // namespace kavrin
