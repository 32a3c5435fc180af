// Whole runs over small boards of each of the seven board types: the area list built
// byte by byte, area files in each form, files on disk with mixed-case names; what
// the run read (the log) and what it wrote back (the area files, the extra area file,
// the area-directory list).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/boardbuild.h"
#include "support/program_home.h"
#include "support/testutil.h"

using testutil::dos_text;
using testutil::file_exists;
using testutil::read_file;
using testutil::RunResult;
using testutil::TempDir;
using testutil::write_file;

namespace {

constexpr int64_t kFileTime = 730944000;  // 1993-03-01 00:00:00 UTC, "01/03/93"

// The date of a file missing from a ProBoard list ("?\?" keeps "??/" from reading as
// a trigraph).
const std::string kNoDate = "?\?/?\?/??";

enum BoardType { kSBBS = 1, kQBBS, kPB, kRA, kRBBS, kWME, kWC3 };

const char* const kTypeWord[] = {"", "SBBS", "QBBS", "PB", "RA", "RBBS", "WME", "WC3X"};

// Lines as a DOS text file.
std::string upper(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
}

// A path below the board's root as the board's DOS software writes it: drive D:,
// backslashes, upper case.
std::string dos_path(const std::string& relative) {
    std::string path = "D:\\" + upper(relative);
    for (char& c : path) {
        if (c == '/') c = '\\';
    }
    return path;
}

using testutil::set_mtime;

class Board;

// One area of the board: its record in the area list, its area file, its files.
class Area {
  public:
    Area(Board& board, std::string name, std::string dir, unsigned number)
        : board_(board), name_(std::move(name)), dir_(std::move(dir)), number_(number) {}

    // A file listed in the area file (its name in upper case) and lying on disk
    // under `disk_name`, `size` bytes long.
    Area& file(const std::string& disk_name, size_t size, const std::string& description) {
        entries_.push_back({Entry::kFile, upper(disk_name), description, size});
        disk_.push_back({disk_name, size});
        return *this;
    }
    // A file listed in the area file but not on disk.
    Area& missing(const std::string& name, const std::string& description) {
        entries_.push_back({Entry::kMissing, name, description, 0});
        return *this;
    }
    // A further description line of the file above.
    Area& more(const std::string& text) {
        entries_.push_back({Entry::kMore, "", text, 0});
        return *this;
    }
    // A line of a text area file as it stands.
    Area& line(const std::string& text) {
        entries_.push_back({Entry::kLine, "", text, 0});
        return *this;
    }
    // A file on disk that the area file does not list.
    Area& on_disk(const std::string& disk_name, size_t size) {
        disk_.push_back({disk_name, size});
        return *this;
    }
    Area& level(unsigned level) {
        level_ = level;
        return *this;
    }
    // The area file lies apart from the files, where the board type keeps such lists
    // (a list path in the record, EXTRALISTPATH "files.N" or a RoboBBS suffix).
    Area& separate() {
        separate_ = true;
        return *this;
    }
    // The area has no area file.
    Area& without_area_file() {
        has_area_file_ = false;
        return *this;
    }
    // The directory text of the record as given, not derived from the directory.
    Area& record_dir(const std::string& text) {
        record_dir_ = text;
        return *this;
    }
    // The next area of the board.
    Area& area(const std::string& name, const std::string& dir);

    // The area file's path below the root.
    std::string area_file() const;
    std::string host_dir() const;

  private:
    friend class Board;
    struct Entry {
        enum Kind { kFile, kMissing, kMore, kLine } kind;
        std::string name, text;
        size_t size;
    };
    struct DiskFile {
        std::string name;
        size_t size;
    };

    std::string record_directory() const {
        return record_dir_.empty() ? dos_path(dir_) : record_dir_;
    }
    std::string text_area_file() const;
    std::string wme_area_file() const;
    std::string allfiles_records() const;

    Board& board_;
    std::string name_, dir_;
    unsigned number_;
    unsigned level_ = 10;
    bool separate_ = false;
    bool has_area_file_ = true;
    std::string record_dir_;
    std::vector<Entry> entries_;
    std::vector<DiskFile> disk_;
};

// A board in a temporary directory mapped as drive D:, with the home directory of
// the run (kavrin.cfg, the log) and its temporary directory. Its area list is of
// `type`, and so are its area files unless `bbs_type` names another type for them.
class Board {
  public:
    // `root_prefix` names the board's directory: the prefix and six characters more.
    explicit Board(int type, int bbs_type = 0, const std::string& root_prefix = "")
        : type_(type),
          bbs_type_(bbs_type ? bbs_type : type),
          root_(root_prefix.empty() ? TempDir() : TempDir(root_prefix)) {
        testutil::make_dirs(home());
        testutil::make_dirs(root_ / "tmp");
        option("SYSTEM", "LOGLEVEL DEBUG");
        option("SYSTEM", std::string("BBSTYPE ") + kTypeWord[bbs_type_]);
        if (bbs_type_ != type_) option("SYSTEM", std::string("AREALISTTYPE ") + kTypeWord[type_]);
        option("SYSTEM", "AREALISTPATH d:\\board");
        option("MAINTENANCE", "UPDATEAREAFILE YES");
        option("ANNOUNCE", "CREATEMESSAGE NO");
        option("ANNOUNCE", "UPDATELIST NO");
        option("FILELIST", "CREATEFILELIST NO");
    }

    Area& area(const std::string& name, const std::string& dir) {
        records_.push_back(int(areas_.size()));
        areas_.emplace_back(*this, name, dir, next_number());
        return areas_.back();
    }
    // A record without a directory (a QuickBBS list: an empty line).
    Board& empty_record() {
        records_.push_back(-1);
        return *this;
    }
    // A line of kavrin.cfg in a section (SYSTEM, MAINTENANCE, ANNOUNCE, FILELIST).
    Board& option(const std::string& section, const std::string& line) {
        if (std::find(sections_.begin(), sections_.end(), section) == sections_.end())
            sections_.push_back(section);
        config_[section].push_back(line);
        return *this;
    }

    int type() const { return type_; }
    int bbs_type() const { return bbs_type_; }
    std::string path(const std::string& relative) const { return root_ / relative; }
    std::string home() const { return root_ / "home"; }
    std::string read(const std::string& relative) const { return read_file(path(relative)); }
    std::string log() const { return read_file(home() + "/kavrin.log"); }
    // Gives a file a time stamp after the last run, as an edit by the board would.
    void touch_after_last_run(const std::string& relative) const {
        struct stat last {};
        ASSERT_EQ(stat((home() + "/lastrun.kvr").c_str(), &last), 0);
        set_mtime(path(relative), last.st_mtime + 60);
    }
    // The names in a directory below the root, sorted.
    std::vector<std::string> entries(const std::string& relative) const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(path(relative)))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // Writes the board (once) and runs the program on it. A sanitizer report ends the
    // program with its own exit level, never with one the program gives.
    RunResult run() {
        if (!written_) write();
        return testutil::run_program(
            {KAVRIN_EXE},
            {"KAVRIN=" + home(), "TMP=" + root_ / "tmp", "TEMP", "TMPDIR", "TZ=UTC", "LC_ALL=C",
             "TERM=dumb", "SBBS", "QBBS", "PB", "RA", "KAVRIN_DRIVE_D=" + root_.path(),
             testutil::kRunNow, testutil::kRunClockFrozen, "ASAN_OPTIONS=exitcode=99",
             "UBSAN_OPTIONS=exitcode=99:halt_on_error=1"},
            root_.path());
    }

    // The lines the last run logged from the area list on to the run's totals (or
    // to its end), without their time stamps (a long line goes on in a line of its
    // own). The line that names the area list comes whole, without the host path
    // beside the list's DOS path, wherever the log wrapped it: the length of the
    // board's directory moves the places where it does.
    std::vector<std::string> pass_log() const {
        std::vector<std::string> lines, last;
        std::istringstream in(log());
        std::string line;
        bool in_pass = false;
        bool in_listfile = false;
        while (std::getline(in, line)) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            std::string text = line.size() > 9 ? line.substr(9) : "";
            if (in_listfile && line.rfind(std::string(9, ' '), 0) == 0) {
                lines.back() += wrapped_at(lines.back(), text) + text;
                continue;
            }
            if (in_listfile) {
                std::string& named = lines.back();
                const size_t note = named.find(" (/");
                if (note != std::string::npos) named.erase(note, named.find(')', note) + 1 - note);
                in_listfile = false;
            }
            if (text.rfind("Using listfile", 0) == 0) {
                in_pass = true;
                in_listfile = true;
                lines.clear();
            }
            if (text == "Totals:") {
                if (in_pass) last = lines;
                in_pass = false;
            }
            if (in_pass) lines.push_back(text);
        }
        if (in_pass) last = lines;  // a run that ended within the pass
        while (!last.empty() && last.back().empty()) last.pop_back();
        return last;
    }

    void write();

  private:
    // What stood where the log ended a line of the area list's line before `rest`: a
    // line ends at a blank, which the break drops, or behind a character a line may end
    // behind, which it keeps. Behind such a character that line holds a blank only
    // before its bracket, and the host path in it holds none.
    static std::string wrapped_at(const std::string& line, const std::string& rest) {
        static const std::string kLineMayEndBehind = "/-:;,.!?&)]}=\\+*_";
        const bool kept = !line.empty() && !rest.empty() && rest[0] != '(' &&
                          kLineMayEndBehind.find(line.back()) != std::string::npos;
        return kept ? "" : " ";
    }
    unsigned next_number() const {
        if (type_ != kQBBS) return unsigned(records_.size());
        // An empty line of a QuickBBS list is no record: it takes no number.
        return unsigned(
            std::count_if(records_.begin(), records_.end(), [](int r) { return r >= 0; }));
    }
    void write_list();
    void write_config();

    int type_, bbs_type_;
    TempDir root_;
    std::deque<Area> areas_;
    std::vector<int> records_;  // index into areas_, -1 for an empty record
    std::vector<std::string> sections_;
    std::map<std::string, std::vector<std::string>> config_;
    bool written_ = false;
};

Area& Area::area(const std::string& name, const std::string& dir) {
    return board_.area(name, dir);
}

std::string Area::host_dir() const {
    return board_.path(dir_);
}

std::string Area::area_file() const {
    if (board_.bbs_type() != board_.type()) {
        // Named for the area-file type: WME from AREALISTPATH, the others in the
        // download directory.
        if (board_.bbs_type() == kWME) return "Board/FILEAREA." + std::to_string(number_);
        return dir_ + "/FILES.BBS";
    }
    switch (board_.type()) {
        case kWME:
            return "Board/FILEAREA." + std::to_string(number_);
        case kWC3:
            return "WC/Data/ALLFILES.DAT";
        case kRA:
            if (separate_) return "Board/FILES." + std::to_string(number_);
            break;
        case kRBBS:
            if (separate_) return "Board/FILES.L" + std::to_string(number_);
            break;
        default:
            if (separate_) return "Lists/AREA" + std::to_string(number_) + ".BBS";
            break;
    }
    return dir_ + "/FILES.BBS";
}

std::string Area::text_area_file() const {
    std::vector<std::string> lines;
    // A ProBoard list apart from its files carries size and date.
    const bool size_date = board_.bbs_type() == kPB && separate_;
    for (const Entry& e : entries_) {
        // One blank after the name: the rewrite puts the description in its column.
        const std::string name = e.name + " ";
        switch (e.kind) {
            case Entry::kFile:
                lines.push_back(name + (size_date ? std::to_string(e.size) + " 01/03/93 " : "") +
                                e.text);
                break;
            case Entry::kMissing:
                lines.push_back(name + (size_date ? "0 " + kNoDate + " " : "") + e.text);
                break;
            case Entry::kMore:
                lines.push_back("+ " + e.text);
                break;
            case Entry::kLine:
                lines.push_back(e.text);
                break;
        }
    }
    return dos_text(lines);
}

std::string Area::wme_area_file() const {
    std::string records;
    for (const Entry& e : entries_) {
        switch (e.kind) {
            case Entry::kFile:
            case Entry::kMissing:
                records += boardbuild::wme_file(e.name, e.text);
                break;
            case Entry::kMore:
                records += boardbuild::wme_file("", e.text);
                break;
            case Entry::kLine:
                ADD_FAILURE() << "a WME area file has no lines of its own";
                break;
        }
    }
    return records;
}

std::string Area::allfiles_records() const {
    std::string records;
    for (const Entry& e : entries_) {
        if (e.kind == Entry::kFile || e.kind == Entry::kMissing)
            records += boardbuild::allfiles(uint16_t(number_), e.name, 0, e.text);
        else
            ADD_FAILURE() << "a WC3.x file record has one description field";
    }
    return records;
}

void Board::write_list() {
    using namespace boardbuild;
    std::string list;
    for (int r : records_) {
        const Area* a = r >= 0 ? &areas_[size_t(r)] : nullptr;
        const std::string dir = a ? a->record_directory() : "";
        const uint16_t level = a ? uint16_t(a->level_) : 0;
        const std::string area_name = a ? a->name_ : "";
        const std::string list_file = a ? dos_path(a->area_file()) : "";
        switch (type_) {
            case kSBBS:
                list += sbbs(area_name, dir, level, 0, a && a->separate_ ? list_file : "*");
                break;
            case kQBBS:
                if (a) {
                    std::string words = area_name;
                    std::replace(words.begin(), words.end(), ' ', '_');
                    list += dir + " " + std::to_string(level) + " " + words;
                    if (a->separate_) list += " " + list_file;
                }
                list += "\r\n";
                break;
            case kPB:
                list += pb(area_name, list_file, dir, level, a && a->separate_ ? 1 : 0);
                break;
            case kRA:
                list += ra(area_name, dir, level);
                break;
            case kRBBS:
                if (list.empty()) list = rbbs_header();
                list += rbbs(area_name, uint8_t(level),
                             a && a->separate_ ? dir + ";L" + std::to_string(a->number_) : dir);
                break;
            case kWME:
                list += wme(area_name, dir, level);
                break;
            case kWC3:
                list += a ? wc3(area_name, dir) : Bytes(303).pascal(31, "D:\\NONAME").str();
                break;
        }
    }
    static const char* const kListName[] = {
        "",         "FLSEARCH.BBS", "FLSEARCH.CTL", "FILECFG.PRO",
        "FILES.RA", "FILEAREA.DEF", "FILEAREA.BBS", "FILEAREA.DAT"};
    if (type_ == kRBBS && list.empty()) list = rbbs_header();
    if (type_ == kWC3) write_file(path("Board/MAKEWILD.DAT"), makewild("D:\\WC\\DATA\\"));
    write_file(path(std::string("Board/") + kListName[type_]), list);
}

void Board::write_config() {
    std::string text;
    for (const std::string& section : sections_) {
        text += "[" + section + "]\n";
        for (const std::string& line : config_[section]) text += line + "\n";
    }
    write_file(home() + "/kavrin.cfg", text);
}

void Board::write() {
    written_ = true;
    write_config();
    write_list();
    std::string allfiles;
    for (const Area& a : areas_) {
        testutil::make_dirs(a.host_dir());
        for (const Area::DiskFile& f : a.disk_) {
            const std::string file = a.host_dir() + "/" + f.name;
            write_file(file, std::string(f.size, 'x'));
            set_mtime(file, kFileTime);
        }
        if (bbs_type_ == kWC3) {
            allfiles += a.allfiles_records();
            continue;
        }
        if (!a.has_area_file_) continue;
        const std::string file = path(a.area_file());
        write_file(file, bbs_type_ == kWME ? a.wme_area_file() : a.text_area_file());
        set_mtime(file, kFileTime);
    }
    if (bbs_type_ == kWC3) write_file(path("WC/Data/ALLFILES.DAT"), allfiles);
}

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Shows the bytes of a binary file: printable characters as they are, others in hex.
std::string shown(const std::string& bytes) {
    std::string out;
    char hex[8];
    for (unsigned char c : bytes) {
        if (c >= 0x20 && c < 0x7F) {
            out += char(c);
        } else {
            std::snprintf(hex, sizeof hex, "<%02X>", c);
            out += hex;
        }
    }
    return out;
}

// The lines the pass logs for an area that was read (no downloads are counted yet).
std::vector<std::string> area_figures(unsigned number, unsigned level, const std::string& name,
                                      unsigned lines, unsigned bytes, unsigned kbytes,
                                      unsigned files, unsigned rated, unsigned downloads = 0,
                                      unsigned total_downloads = 0) {
    char size[96], dl_line[96], totals[96];
    std::snprintf(totals, sizeof totals, "Area totals: %u lines/%u bytes description texts", lines,
                  bytes);
    std::snprintf(size, sizeof size, "Size:  %11u kBytes  File count: %5u  Rated: %5u", kbytes,
                  files, rated);
    std::snprintf(dl_line, sizeof dl_line, "Downloads: %7u         Total:%11u  Lines: %5u",
                  downloads, total_downloads, lines);
    return {"Area no " + std::to_string(number) + " (Level " + std::to_string(level) + ") \"" +
                name + "\"",
            totals, size, dl_line, "Filereq    : anyone can request"};
}

std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::string wme_records(const std::vector<std::pair<std::string, std::string>>& records) {
    std::string bytes;
    for (const auto& [name, text] : records) bytes += boardbuild::wme_file(name, text);
    return bytes;
}

}  // namespace

// ---- Each board type ----

TEST(Boards, EachBoardTypeIsReadAndItsAreaFilesRewritten) {
    // Two areas with an empty record between them; the second area's list lies apart
    // from its files where the board type can say so. Every area is in SKIPKILLTRASH,
    // which names only areas whose list is not apart from their files.
    const std::string text_util =
        dos_text({"FOO.ZIP      Foo tool", "BAR.ZIP      Bar", "GONE.ZIP     Gone"});
    const std::string text_games = dos_text({"DOOM.ZIP     Doom"});
    struct Case {
        int type;
        std::string listfile;   // as logged
        unsigned games_number;  // the number of the area behind the empty record
        unsigned games_level;
        bool games_apart;  // its separate-list flag
        unsigned util_bytes, games_bytes;
        std::string util, games;  // the rewritten area files; empty: never written
    } cases[] = {
        {kSBBS, "\"d:\\board\\flsearch.bbs\" (SuperBBS-type)", 3, 20, true, 18, 5, text_util,
         text_games},
        // A QuickBBS line that names its area file sets no separate-list flag; an
        // empty line is no record.
        {kQBBS, "\"d:\\board\\flsearch.ctl\" (QuickBBS-type)", 2, 20, false, 18, 5, text_util,
         text_games},
        {kPB, "\"d:\\board\\filecfg.pro\" (ProBoard-type)", 3, 20, true, 18, 5, text_util,
         dos_text({"DOOM.ZIP         4096 01/03/93 Doom"})},
        {kRA, "\"d:\\board\\files.ra\" (Remote Access-type)", 3, 20, true, 18, 5, text_util,
         text_games},
        // RoboBBS descriptions carry their counters in the area file's form.
        {kRBBS, "\"d:\\board\\filearea.def\" (RoboBBS-type)", 3, 20, true, 39, 12,
         dos_text({"FOO.ZIP      [   0] Foo tool", "BAR.ZIP      [   0] Bar",
                   "GONE.ZIP     [   0] Gone"}),
         dos_text({"DOOM.ZIP     [   0] Doom"})},
        {kWME, "\"d:\\board\\filearea.bbs\" (WME-type)", 3, 20, false, 18, 5,
         wme_records({{"FOO.ZIP", "Foo tool"}, {"BAR.ZIP", "Bar"}, {"GONE.ZIP", "Gone"}}),
         wme_records({{"DOOM.ZIP", "Doom"}})},
        // WC3.x lines carry the download counter; records have no level, and the file
        // database is the board's own, never written.
        {kWC3, "\"d:\\board\\\" (WC3.x-type)", 3, 32000, false, 33, 10, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.listfile);
        Board board(c.type);
        board.option("MAINTENANCE", "SKIPKILLTRASH 1-");
        Area& util = board.area("Utilities", "Files/Util")
                         .level(10)
                         .file("Foo.Zip", 2048, "Foo tool")
                         .file("BAR.ZIP", 1000, "Bar")
                         .missing("GONE.ZIP", "Gone");
        board.empty_record();
        Area& games = board.area("Games", "CD/Games").level(20).file("doom.zip", 4096, "Doom");
        if (c.type != kWME && c.type != kWC3) games.separate();
        board.write();
        const std::string util_before = board.read(util.area_file());
        const std::string games_before = board.read(games.area_file());

        RunResult r = board.run();
        EXPECT_EQ(r.exit_code, 1) << r.output;
        const std::string killtrash = "Skipping killing/trashing area no ";
        std::vector<std::string> expected = {"Using listfile " + c.listfile + ".",
                                             killtrash + "1: found in exception list!"};
        expected = expected + area_figures(1, c.type == kWC3 ? 32000 : 10, "Utilities", 3,
                                           c.util_bytes, 2, 2, 3);
        if (!c.games_apart)
            expected.push_back(killtrash + std::to_string(c.games_number) +
                               ": found in exception list!");
        expected = expected +
                   area_figures(c.games_number, c.games_level, "Games", 1, c.games_bytes, 4, 1, 1);
        EXPECT_EQ(board.pass_log(), expected);

        if (c.type == kWC3) {
            EXPECT_EQ(board.read(util.area_file()), util_before);
            EXPECT_EQ(board.entries("WC/Data"), std::vector<std::string>{"ALLFILES.DAT"});
            continue;
        }
        EXPECT_EQ(shown(board.read(util.area_file())), shown(c.util));
        EXPECT_EQ(shown(board.read(games.area_file())), shown(c.games));
        // A list kept apart is replaced under its name on disk as well.
        const std::filesystem::path list(games.area_file());
        std::vector<std::string> twins;
        for (const std::string& name : board.entries(list.parent_path().string())) {
            if (upper(name) == upper(list.filename().string())) twins.push_back(name);
        }
        EXPECT_EQ(twins, std::vector<std::string>{list.filename().string()});
        if (c.type != kWME) {
            // The previous area file is kept as the backup in the download directory,
            // also for a list that lies elsewhere.
            EXPECT_EQ(board.read("Files/Util/filesbbs.bak"), util_before);
            EXPECT_EQ(board.read("CD/Games/filesbbs.bak"), games_before);
            // Area files are replaced under the names they have on disk.
            EXPECT_EQ(
                board.entries("Files/Util"),
                (std::vector<std::string>{"BAR.ZIP", "FILES.BBS", "Foo.Zip", "filesbbs.bak"}));
        }
    }
}

// ---- Area files rewritten ----

TEST(Boards, TextAreaFileRewrittenByteExactly) {
    Board board(kSBBS);
    Area& util =
        board.area("Utilities", "Files/Util")
            .line("=== Utilities - tools for the sysop ===")
            .line(" \b Header line of an earlier run")
            .file("Foo.Zip", 2048,
                  "[5] Foo tool, the finest tool for doing all the things a sysop wants done")
            .more("with examples")
            .line(std::string(31, ' ') + "and more text")
            .line("  Two blanks: a comment")
            .file("bar.zip", 100, "")
            .line("-NOTE.TXT a dash begins a comment")
            .line("ABCDEFGHIJ.ZIP fourteen characters")
            .line("..\\EVIL.ZIP a name that climbs out of the area")
            .line("SUB\\X.ZIP a name with a directory")
            .line("C:X.ZIP a name with a drive")
            .missing("GONE.ZIP", "Gone")
            .line("");
    // Continuation lines before the first entry of an area have nothing to continue.
    Area& games = board.area("Games", "Files/Games")
                      .line("+ a continuation line")
                      .file("DOOM.ZIP", 10, "Doom");
    // The file that the climbing name would reach: it is never looked at.
    write_file(board.path("Files/EVIL.ZIP"), std::string(5000, 'e'));
    board.write();
    const std::string before = board.read(util.area_file());

    RunResult r = board.run();
    EXPECT_EQ(r.exit_code, 1) << r.output;
    // The old header line is dropped, continuation lines join the description with
    // blanks, a name alone keeps its entry (with MISSINGDESCR), lines whose first word holds a path
    // stay comments, an empty line becomes a blank.
    const std::string indent(34, ' ');
    EXPECT_EQ(board.read(util.area_file()),
              dos_text({"=== Utilities - tools for the sysop ===",
                        "FOO.ZIP      [5] Foo tool, the finest tool for doing all",
                        indent + "the things a sysop", indent + "wants done with",
                        indent + "examples and more text", "  Two blanks: a comment",
                        "BAR.ZIP      No description available",
                        "-NOTE.TXT a dash begins a comment", "ABCDEFGHIJ.ZIP fourteen characters",
                        "..\\EVIL.ZIP a name that climbs out of the area",
                        "SUB\\X.ZIP a name with a directory", "C:X.ZIP a name with a drive",
                        "GONE.ZIP     Gone", " "}));
    EXPECT_EQ(board.read(games.area_file()),
              dos_text({"+ a continuation line", "DOOM.ZIP     Doom"}));
    EXPECT_EQ(board.read("Files/Util/filesbbs.bak"), before);
    // Replaced under the name it has on disk; nothing else left behind.
    EXPECT_EQ(board.entries("Files/Util"),
              (std::vector<std::string>{"FILES.BBS", "Foo.Zip", "bar.zip", "filesbbs.bak"}));
    EXPECT_EQ(
        board.pass_log(),
        (std::vector<std::string>{"Using listfile \"d:\\board\\flsearch.bbs\" (SuperBBS-type)."} +
         area_figures(1, 10, "Utilities", 11, 376, 2, 2, 3, 5, 5) +
         area_figures(2, 10, "Games", 2, 27, 0, 1, 1, 0, 5)));
}

TEST(Boards, CountersStrippedFromDescriptionsThatHoldNothingElse) {
    Board board(kSBBS);
    board.option("MAINTENANCE", "FILEDLCOUNTER STRIP");
    Area& util = board.area("Utilities", "Files/Util")
                     .file("Foo.Zip", 10, "[5]")
                     .file("Bar.Zip", 20, "next")
                     .file("Baz.Zip", 30, "[12]   ");
    Area& games = board.area("Games", "Files/Games").file("DOOM.ZIP", 40, "[7] Doom");
    RunResult r = board.run();
    EXPECT_EQ(r.exit_code, 1) << r.output;
    EXPECT_EQ(board.read(util.area_file()),
              dos_text({"FOO.ZIP      No description available", "BAR.ZIP      next",
                        "BAZ.ZIP      No description available"}));
    EXPECT_EQ(board.read(games.area_file()), dos_text({"DOOM.ZIP     Doom"}));
}

TEST(Boards, WMEAreaFileRewrittenByteExactly) {
    Board board(kWME);
    Area& util = board.area("Utilities", "Files/Util")
                     .file("Foo.Zip", 2048,
                           "Foo tool, the finest tool for doing all the things a sysop wants")
                     .more("done, with examples and more text in a second record of its own")
                     .file("bar.zip", 100, "")
                     .missing("GONE.ZIP", "Gone")
                     .more("");
    RunResult r = board.run();
    EXPECT_EQ(r.exit_code, 1) << r.output;
    // The first line of a description is as wide as WME shows it beside the name;
    // further lines take up to 79 characters. An empty record reads as an empty line,
    // a comment, which has no WME form. No backup is made of a WME area file.
    EXPECT_EQ(shown(board.read(util.area_file())),
              shown(wme_records({{"FOO.ZIP", "Foo tool, the finest tool for doing all the"},
                                 {"",
                                  "things a sysop wants done, with examples and more text "
                                  "in a second record of"},
                                 {"", "its own"},
                                 {"BAR.ZIP", "No description available"},
                                 {"GONE.ZIP", "Gone"}})));
    EXPECT_EQ(board.entries("Board"), (std::vector<std::string>{"FILEAREA.1", "FILEAREA.BBS"}));
    EXPECT_EQ(board.pass_log(),
              (std::vector<std::string>{"Using listfile \"d:\\board\\filearea.bbs\" (WME-type)."} +
               area_figures(1, 10, "Utilities", 4, 161, 2, 2, 3)));
    EXPECT_EQ(board.entries("Files/Util"), (std::vector<std::string>{"Foo.Zip", "bar.zip"}));
}

// ---- The tasks of an area ----

TEST(Boards, TasksSkippedByLevelAndByExceptionLists) {
    Board board(kQBBS);
    board.option("FILELIST", "MAXLEVEL 20")
        .option("ANNOUNCE", "MAXLEVEL 30")
        .option("MAINTENANCE", "SKIPUPDATE \"games\", 3")
        .option("MAINTENANCE", "SKIPKILLTRASH 'NEW*', 3");
    Area& util = board.area("Utilities", "Files/Util").level(10).file("Foo.Zip", 2048, "Foo");
    Area& games = board.area("Games", "Files/Games").level(50).file("DOOM.ZIP", 4096, "Doom");
    Area& old = board.area("Old", "Files/Old").level(5).file("OLD.ZIP", 10, "Old");
    Area& fresh = board.area("New uploads", "Files/New").level(5).file("NEW.ZIP", 10, "New");
    board.write();
    const std::string games_before = board.read(games.area_file());
    const std::string old_before = board.read(old.area_file());

    RunResult r = board.run();
    EXPECT_EQ(r.exit_code, 1) << r.output;
    // Area 2: its level is above both MAXLEVELs, which is logged although neither a
    // list nor an announcement is made; it is named by SKIPUPDATE. Area 3 has every
    // task skipped: it is not read at all. Area 4 is named by a pattern.
    std::vector<std::string> expected =
        std::vector<std::string>{"Using listfile \"d:\\board\\flsearch.ctl\" (QuickBBS-type)."} +
        area_figures(1, 10, "Utilities", 1, 4, 2, 1, 1) +
        std::vector<std::string>{"Skipping listing area no 2: security level (50) too high!",
                                 "Skipping announcing area no 2: security level (50) too high!",
                                 "Skipping updating area no 2: found in exception list!"} +
        area_figures(2, 50, "Games", 1, 5, 4, 1, 1) +
        std::vector<std::string>{"Skipping updating area no 3: found in exception list!",
                                 "Skipping killing/trashing area no 3: found in exception list!",
                                 "Skipping killing/trashing area no 4: found in exception list!"} +
        area_figures(4, 5, "New uploads", 1, 4, 0, 1, 1);
    EXPECT_EQ(board.pass_log(), expected);

    EXPECT_EQ(board.read(util.area_file()), dos_text({"FOO.ZIP      Foo"}));
    EXPECT_EQ(board.read(fresh.area_file()), dos_text({"NEW.ZIP      New"}));
    EXPECT_EQ(board.read(games.area_file()), games_before);
    EXPECT_EQ(board.read(old.area_file()), old_before);
    EXPECT_EQ(board.entries("Files/Games"), (std::vector<std::string>{"DOOM.ZIP", "FILES.BBS"}));
    EXPECT_EQ(board.entries("Files/Old"), (std::vector<std::string>{"FILES.BBS", "OLD.ZIP"}));
}

TEST(Boards, AnUnchangedAreaFileIsNotRewrittenOnTheNextRun) {
    Board board(kSBBS);
    Area& util = board.area("Utilities", "Files/Util").file("Foo.Zip", 2048, "Foo tool");
    RunResult first = board.run();
    EXPECT_EQ(first.exit_code, 1) << first.output;
    const std::string rewritten = dos_text({"FOO.ZIP      Foo tool"});
    EXPECT_EQ(board.read(util.area_file()), rewritten);

    // The board edits its area file but keeps an old time stamp: not newer than the
    // last run, so it is read but not rewritten.
    const std::string edited = dos_text({"FOO.ZIP Foo tool, edited"});
    write_file(board.path(util.area_file()), edited);
    set_mtime(board.path(util.area_file()), kFileTime);
    RunResult second = board.run();
    EXPECT_EQ(second.exit_code, 1) << second.output;
    EXPECT_EQ(board.read(util.area_file()), edited);
    EXPECT_EQ(
        board.pass_log(),
        (std::vector<std::string>{"Using listfile \"d:\\board\\flsearch.bbs\" (SuperBBS-type)."} +
         area_figures(1, 10, "Utilities", 1, 17, 2, 1, 1)));

    // Newer than the last run: rewritten.
    board.touch_after_last_run(util.area_file());
    RunResult third = board.run();
    EXPECT_EQ(third.exit_code, 1) << third.output;
    EXPECT_EQ(board.read(util.area_file()), dos_text({"FOO.ZIP      Foo tool, edited"}));
}

// Runs killed on the way leave their work directory in TMP and a hidden temporary file
// beside the area file they were rewriting. The next run removes those of runs that
// are gone, also beside an area file it does not rewrite, and never a live run's.
TEST(Boards, LeftoversOfKilledRunsAreRemovedByTheNextRun) {
    Board board(kSBBS);
    Area& util = board.area("Utilities", "Files/Util").file("Foo.Zip", 2048, "Foo tool");
    RunResult first = board.run();
    EXPECT_EQ(first.exit_code, 1) << first.output;
    const std::string dead = std::to_string(testutil::dead_pid());
    const std::string live = std::to_string(getppid());
    const std::vector<std::string> leftovers = {
        "tmp/temp.000/.kvr" + dead + ".own",     "tmp/temp.000/tmp00042.msg",
        "tmp/temp.001/.kvr" + live + ".own",     "tmp/temp.001/tmp00043.msg",
        "Files/Util/.kvr" + dead + ".3.tmp",     "Files/Util/.kvr" + live + ".3.tmp",
        "tmp/.kvr" + dead + ".4.tmp/temp.000/x", "home/.kvr" + dead + ".5.tmp",
    };
    for (const std::string& name : leftovers) write_file(board.path(name), "half");
    const std::string area_file = board.read(util.area_file());

    RunResult second = board.run();
    EXPECT_EQ(second.exit_code, 1) << second.output;
    EXPECT_EQ(board.read(util.area_file()), area_file);  // not rewritten
    EXPECT_EQ(board.entries("tmp"), std::vector<std::string>{"temp.001"});
    EXPECT_EQ(board.entries("tmp/temp.001"),
              (std::vector<std::string>{".kvr" + live + ".own", "tmp00043.msg"}));
    EXPECT_EQ(board.entries("Files/Util"),
              (std::vector<std::string>{".kvr" + live + ".3.tmp", "FILES.BBS", "Foo.Zip",
                                        "filesbbs.bak"}));
    EXPECT_FALSE(file_exists(board.path("home/.kvr" + dead + ".5.tmp")));
}

// What a run writes, the next run reads back as it was meant: a second rewrite gives
// the same bytes. ProBoard's continuation lines (indented by 29 blanks), a mark of the
// sysop's own and a comment drawn as a box are the cases that used to fall apart.
TEST(Boards, ARewrittenAreaFileReadsBackTheSame) {
    struct Case {
        int type;
        const char* option;
    } cases[] = {{kPB, "LONGDESCRMARK SPACE"}, {kSBBS, "LONGDESCRMARK |"}, {kRA, "AUTOWRAP FULL"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        Board board(c.type);
        board.option("MAINTENANCE", c.option);
        Area& area = board.area("Utilities", "Files/Util")
                         .line("+--------------------+")
                         .line("| Utilities          |")
                         .line("+--------------------+")
                         .file("Foo.Zip", 2048,
                               "A long description of a tool that takes more than one line of "
                               "the area file in every layout of every board type there is")
                         .file("Bar.Zip", 100, "Short");
        RunResult first = board.run();
        EXPECT_EQ(first.exit_code, 1) << first.output;
        const std::string once = board.read(area.area_file());
        EXPECT_EQ(once.substr(0, 72), dos_text({"+--------------------+", "| Utilities          |",
                                                "+--------------------+"}));
        board.touch_after_last_run(area.area_file());
        RunResult second = board.run();
        EXPECT_EQ(second.exit_code, 1) << second.output;
        EXPECT_EQ(board.read(area.area_file()), once);
    }
}

// An upload processor: appends file lines to the area files in turn, each under a
// write lock taken as a DOS program takes it (open, lock or give up and open again),
// until `stop` appears and every area file has had a line (on a busy machine the run
// may end before that); then writes how many lines it appended into `count`. The
// line k goes to area file k modulo their number. Runs in a child process.
[[noreturn]] void append_uploads(const std::vector<std::string>& files, const std::string& stop,
                                 const std::string& count) {
    int appended = 0;
    while (access(stop.c_str(), F_OK) != 0 || size_t(appended) < files.size()) {
        const std::string& file = files[size_t(appended) % files.size()];
        const int fd = open(file.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
        if (fd < 0) _exit(2);
        struct flock lock {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        struct stat held {};
        // A file renamed over while it was opened is no longer the area file.
        if (fcntl(fd, F_OFD_SETLK, &lock) == 0 && fstat(fd, &held) == 0 && held.st_nlink > 0) {
            char line[32];
            const int n = std::snprintf(line, sizeof line, "U%05d.ZIP  Uploaded\r\n", appended);
            if (write(fd, line, size_t(n)) != n) _exit(3);
            ++appended;
        }
        close(fd);
        std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    const std::string text = std::to_string(appended);
    const int fd = open(count.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 || write(fd, text.data(), text.size()) != ssize_t(text.size())) _exit(4);
    close(fd);
    _exit(0);
}

// Another program adds lines to area files while a run reads and rewrites them: no
// line is lost. An area file that changed after it was read is left for the next run.
TEST(Boards, LinesAppendedDuringARunAreKept) {
    constexpr int kAreas = 30;
    Board board(kSBBS);
    std::vector<std::string> files;
    for (int k = 0; k < kAreas; ++k) {
        const std::string number = std::to_string(k);
        Area& area = board.area("Area " + number, "Files/A" + number)
                         .file("Foo.Zip", 100, "A tool")
                         .more("with a second line");
        files.push_back(board.path(area.area_file()));
    }
    board.write();
    const std::string stop = board.path("stop");
    const std::string count = board.path("count");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) append_uploads(files, stop, count);
    const bool appending = testutil::wait_for(
        testutil::kPatience, [&] { return contains(read_file(files[0]), "U00000.ZIP"); });
    if (!appending) {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
    }
    ASSERT_TRUE(appending) << "the upload processor appended no line";
    RunResult run = board.run();
    write_file(stop, "");
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(run.exit_code, 1) << run.output;

    const int appended = std::stoi(read_file(count));
    int lost = 0;
    for (int k = 0; k < appended; ++k) {
        char name[16];
        std::snprintf(name, sizeof name, "U%05d.ZIP", k);
        if (!contains(read_file(files[size_t(k % kAreas)]), name)) ++lost;
    }
    EXPECT_EQ(lost, 0) << "of " << appended;
}

TEST(Boards, ProBoardListApartFromItsFilesReadsWhatItWrites) {
    // The list is written with day/month/year whatever BBSDATEFORMAT says, and read
    // back the same way.
    for (const char* format : {"EUROPEAN", "AMERICAN"}) {
        SCOPED_TRACE(format);
        Board board(kPB);
        board.option("SYSTEM", std::string("BBSDATEFORMAT ") + format);
        Area& cd = board.area("CD-ROM", "CD/Disk1")
                       .separate()
                       .line("DOOM.ZIP 4096 24/12/93 Doom")
                       .line("Y2K.ZIP 100 01/01/00 Millennium")
                       .line("QUAKE.ZIP 0 " + kNoDate + " Quake")
                       .line("NEW.ZIP 100 " + kNoDate + " New on the disk")
                       .on_disk("New.Zip", 300);
        RunResult first = board.run();
        EXPECT_EQ(first.exit_code, 1) << first.output;
        // Size and date come from the list; a size of 0 or the unknown date take them
        // from the disk (the list then changed); a two-digit year 00 is 2000.
        EXPECT_EQ(board.read(cd.area_file()),
                  dos_text({"DOOM.ZIP         4096 24/12/93 Doom",
                            "Y2K.ZIP           100 01/01/00 Millennium",
                            "QUAKE.ZIP    0 " + kNoDate + " Quake",
                            "NEW.ZIP           300 01/03/93 New on the disk"}));
        // Files counted from the list are not looked for on the disk.
        EXPECT_EQ(board.pass_log(),
                  (std::vector<std::string>{
                       "Using listfile \"d:\\board\\filecfg.pro\" (ProBoard-type)."} +
                   area_figures(1, 10, "CD-ROM", 4, 38, 4, 3, 4)));

        // Rewritten once more without changes, the list stays as it is.
        const std::string once = board.read(cd.area_file());
        board.touch_after_last_run(cd.area_file());
        RunResult second = board.run();
        EXPECT_EQ(second.exit_code, 1) << second.output;
        EXPECT_EQ(board.read(cd.area_file()), once);
    }
}

// ---- The extra area file and the area-directory list ----

TEST(Boards, ExtraAreaFileInAnotherBoardTypesFormat) {
    // A SuperBBS board whose areas are also listed in another board's format. The
    // extra area file is written although the area file itself is not updated.
    const std::string description =
        "Foo tool, the finest tool for doing all the things a sysop wants";
    struct Case {
        const char* type;
        std::vector<std::string> options;
        std::string file;
        std::string expected;
    } cases[] = {
        // No comments in WME form; the first line as wide as WME shows it.
        {"WME",
         {"EXTRAAREAFILETYPE WME"},
         "Lists/filearea.1",
         wme_records({{"FOO.ZIP", "Foo tool, the finest tool for doing all the"},
                      {"", "things a sysop wants"},
                      {"GONE.ZIP", "Gone"}})},
        // Remote Access lines are 59 wide, continued at column 32.
        {"RA",
         {"EXTRAAREAFILETYPE RA", "EXTRAFILESPECNAME YES"},
         "Lists/files.1",
         dos_text({"=== Comment ===", "FOO.ZIP      Foo tool, the finest tool for doing all the",
                   std::string(31, ' ') + "things a sysop wants", "GONE.ZIP     Gone"})},
        // RoboBBS lines carry the download counter (in the form of the board type the
        // run keeps, BBSTYPE) and are continued behind it.
        {"RBBS",
         {"EXTRAAREAFILETYPE RBBS", "EXTRAFILESPECNAME YES"},
         "Lists/files.1",
         dos_text({"=== Comment ===", "FOO.ZIP      [00] Foo tool, the finest tool for doing all",
                   std::string(39, ' ') + "the things a", std::string(39, ' ') + "sysop wants",
                   "GONE.ZIP     [00] Gone"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        Board board(kSBBS);
        board.option("MAINTENANCE", "EXTRALISTPATH d:\\lists")
            .option("MAINTENANCE", "SKIPUPDATE 1");
        for (const std::string& o : c.options) board.option("MAINTENANCE", o);
        Area& util = board.area("Utilities", "Files/Util")
                         .line("=== Comment ===")
                         .file("Foo.Zip", 2048, description)
                         .missing("GONE.ZIP", "Gone");
        // The next area's own area file keeps the board's layout.
        Area& games = board.area("Games", "Files/Games").file("DOOM.ZIP", 10, description);
        testutil::make_dirs(board.path("Lists"));
        board.write();
        const std::string before = board.read(util.area_file());

        RunResult r = board.run();
        EXPECT_EQ(r.exit_code, 1) << r.output;
        EXPECT_EQ(board.read(util.area_file()), before);
        EXPECT_EQ(shown(board.read(c.file)), shown(c.expected));
        EXPECT_EQ(board.read(games.area_file()),
                  dos_text({"DOOM.ZIP     Foo tool, the finest tool for doing all the",
                            std::string(34, ' ') + "things a sysop wants"}));
        EXPECT_EQ(board.entries("Lists"),
                  (std::vector<std::string>{c.file.substr(6),
                                            c.file.substr(6, c.file.size() - 7) + "2"}));
        EXPECT_EQ(board.entries("Files/Util"), (std::vector<std::string>{"FILES.BBS", "Foo.Zip"}));
    }
}

// The extra area file of a board whose own area files are binary (for the WC3.x board
// the only FILES.BBS there is): its continuation lines are those of the text form with
// the configured LONGDESCRMARK, not the binary form's carriage returns.
TEST(Boards, ExtraTextAreaFileOfABinaryBoard) {
    const std::string description =
        "Foo tool, the finest tool for doing all the things a sysop wants";
    struct Case {
        int type;
        const char* mark;  // LONGDESCRMARK, or none configured
        std::vector<std::string> expected;
    } cases[] = {
        {kWME,
         nullptr,
         {"FOO.ZIP      Foo tool, the finest tool for doing all the",
          std::string(34, ' ') + "things a sysop wants"}},
        {kWME,
         "|",
         {"FOO.ZIP      Foo tool, the finest tool for doing all the", " |things a sysop wants"}},
        {kWC3,
         nullptr,
         {"FOO.ZIP      [00] Foo tool, the finest tool for doing all",
          std::string(34, ' ') + "the things a sysop", std::string(34, ' ') + "wants"}},
        {kWC3, "NONE", {"FOO.ZIP      [00] " + description}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(kTypeWord[c.type]) + " " + (c.mark ? c.mark : "default"));
        Board board(c.type);
        board.option("MAINTENANCE", "EXTRAAREAFILETYPE SBBS");
        if (c.mark) board.option("MAINTENANCE", std::string("LONGDESCRMARK ") + c.mark);
        board.area("Utilities", "Files/Util").file("Foo.Zip", 2048, description);
        RunResult r = board.run();
        EXPECT_EQ(r.exit_code, 1) << r.output;
        EXPECT_EQ(shown(board.read("Files/Util/files.bbs")), shown(dos_text(c.expected)));
    }
}

// A record of the WC3.x file database whose name is no DOS name makes no file line: it
// stays a comment in the extra area file, and its description, an uploader's text,
// carries no terminal command there.
TEST(Boards, Wc3RecordKeptAsACommentCarriesNoTerminalCommand) {
    Board board(kWC3);
    board.option("MAINTENANCE", "EXTRAAREAFILETYPE SBBS");
    board.area("Utilities", "Files/Util")
        .file("Foo.Zip", 2048, "Foo tool")
        .missing("LONG-FILENAME.ZIP", "Long\x1b[2J\x1b[H one\x1bP$qm\x1b\\ here\x1b[1mbold\x1b[0m");
    RunResult r = board.run();
    EXPECT_EQ(r.exit_code, 1) << r.output;
    EXPECT_EQ(shown(board.read("Files/Util/files.bbs")),
              shown(dos_text({"FOO.ZIP      [00] Foo tool",
                              "LONG-FILENAME.ZIP [00] Long one here\x1b[1mbold\x1b[0m"})));
}

TEST(Boards, AreaDirectoryListHoldsTheFreelyRequestableAreas) {
    Board board(kSBBS);
    board.option("SYSTEM", "AREASDIRLIST d:\\out\\dirs.lst")
        .option("FILELIST", "NOFILEREQ 2")
        .option("FILELIST", "PWDFILEREQ 'SECRET*'")
        .option("MAINTENANCE", "SKIPUPDATE 4")
        .option("MAINTENANCE", "SKIPKILLTRASH 4");
    board.area("Utilities", "Files/Util")
        .file("Foo.Zip", 2048, "Foo")
        .area("Games", "Files/Games")
        .file("DOOM.ZIP", 4096, "Doom")
        .area("Secret stuff", "Files/Secret")
        .file("S.ZIP", 1, "S")
        .area("Not read", "Files/Unread")
        .file("U.ZIP", 1, "U")
        .area("New uploads", "Files/New")
        .file("NEW.ZIP", 10, "New");
    testutil::make_dirs(board.path("Out"));

    RunResult r = board.run();
    EXPECT_EQ(r.exit_code, 1) << r.output;
    // Area 2 takes no requests, area 3 only with a password, area 4 is not read.
    EXPECT_EQ(board.read("Out/dirs.lst"), dos_text({"d:\\files\\util\\", "d:\\files\\new\\"}));
    std::vector<std::string> log = board.pass_log();
    EXPECT_NE(std::find(log.begin(), log.end(), "Filereq    : no requests"), log.end());
    EXPECT_NE(std::find(log.begin(), log.end(), "Filereq    : requests with password only"),
              log.end());
    EXPECT_TRUE(board.entries("tmp").empty());
}

TEST(Boards, AreaDirectoryListOfABoardWithoutRequestableAreas) {
    // No area is read (every task skipped), or the list names none: the list of this
    // run is empty; the one of an earlier run does not stay.
    for (const bool any_area : {false, true}) {
        SCOPED_TRACE(any_area ? "areas not read" : "no areas");
        Board board(kSBBS);
        board.option("SYSTEM", "AREASDIRLIST d:\\out\\dirs.lst")
            .option("MAINTENANCE", "SKIPUPDATE 1-")
            .option("MAINTENANCE", "SKIPKILLTRASH 1-");
        if (any_area) board.area("Utilities", "Files/Util").file("Foo.Zip", 2048, "Foo");
        write_file(board.path("Out/dirs.lst"), dos_text({"d:\\files\\gone\\"}));
        RunResult r = board.run();
        EXPECT_EQ(r.exit_code, 1) << r.output;
        EXPECT_EQ(board.read("Out/dirs.lst"), "");
        EXPECT_FALSE(contains(board.log(), "Unable to move")) << board.log();
    }
}

TEST(Boards, BackupOfTheAreaFile) {
    for (const bool backup : {true, false}) {
        SCOPED_TRACE(backup ? "BACKUPAREAFILE YES" : "BACKUPAREAFILE NO");
        Board board(kQBBS);
        board.option("MAINTENANCE", backup ? "BACKUPAREAFILE YES" : "BACKUPAREAFILE NO");
        Area& util = board.area("Utilities", "Files/Util").file("Foo.Zip", 2048, "Foo tool");
        board.write();
        const std::string first = board.read(util.area_file());
        EXPECT_EQ(board.run().exit_code, 1);
        const std::string second = board.read(util.area_file());
        EXPECT_EQ(second, dos_text({"FOO.ZIP      Foo tool"}));
        if (!backup) {
            EXPECT_FALSE(file_exists(board.path("Files/Util/filesbbs.bak")));
            continue;
        }
        EXPECT_EQ(board.read("Files/Util/filesbbs.bak"), first);

        // The next rewrite keeps the file it replaces.
        write_file(board.path(util.area_file()), dos_text({"FOO.ZIP Foo tool, second edition"}));
        board.touch_after_last_run(util.area_file());
        const std::string third = board.read(util.area_file());
        EXPECT_EQ(board.run().exit_code, 1);
        EXPECT_EQ(board.read("Files/Util/filesbbs.bak"), third);
        EXPECT_EQ(board.read(util.area_file()),
                  dos_text({"FOO.ZIP      Foo tool, second edition"}));
    }
}

// ---- Limits and odd boards ----

// Area files that are no plain files of the board: a link out of the board, a FIFO, a
// link to a device, a read-only file. None is written, none stops the run, and the
// areas after them are processed, but the run ends with level 2 and counts them; a
// rewritten area file keeps its owner and mode.
TEST(Boards, AreaFilesThatAreLinksOrSpecialFilesAreLeftAlone) {
    Board board(kSBBS);
    const char* const kDirs[] = {"Files/Link", "Files/Fifo", "Files/Zero", "Files/ReadOnly",
                                 "Files/Util"};
    for (const char* dir : kDirs) {
        board.area(std::string(dir).substr(6), dir).file("Foo.Zip", 2048, "Foo tool");
    }
    board.write();
    write_file(board.path("Outside/passwd"), "root:x:0:0:root:/root:/bin/sh\n");
    auto replace = [&](const std::string& dir, auto make) {
        const std::string file = board.path(dir + "/FILES.BBS");
        ASSERT_EQ(unlink(file.c_str()), 0);
        ASSERT_EQ(make(file.c_str()), 0) << dir;
    };
    replace("Files/Link",
            [&](const char* f) { return symlink(board.path("Outside/passwd").c_str(), f); });
    replace("Files/Fifo", [](const char* f) { return mkfifo(f, 0666); });
    replace("Files/Zero", [](const char* f) { return symlink("/dev/zero", f); });
    const std::string read_only = board.read("Files/ReadOnly/FILES.BBS");
    chmod(board.path("Files/ReadOnly/FILES.BBS").c_str(), 0444);
    const bool root = geteuid() == 0;
    if (root) {
        ASSERT_EQ(chown(board.path("Files/Util/FILES.BBS").c_str(), 4321, 4322), 0);
    }
    chmod(board.path("Files/Util/FILES.BBS").c_str(), 0604);

    RunResult r = board.run();
    EXPECT_EQ(r.exit_code, 2) << r.output;
    EXPECT_TRUE(contains(r.output, "* 4 area(s) skipped, their new files not announced."))
        << r.output;
    // Each report names the DOS path and, beside it, the host path that was tried.
    const std::string log = board.log();
    for (const std::string& line : {
             "\"d:\\files\\link\\files.bbs\" (" + board.path("Files/Link/FILES.BBS") +
                 ") is a link, left alone.",
             "Can't open \"d:\\files\\fifo\\files.bbs\" (" + board.path("Files/Fifo/FILES.BBS") +
                 ")! Error no 5: Permission",
             "Can't open \"d:\\files\\zero\\files.bbs\" (" + board.path("Files/Zero/FILES.BBS") +
                 ")! Error no 5: Permission",
             "Can't open \"d:\\files\\readonly\\files.bbs\" (" +
                 board.path("Files/ReadOnly/FILES.BBS") + ")! Error no 5: Permission",
         }) {
        EXPECT_TRUE(testutil::holds_report(log, line)) << line << "\n" << log;
    }
    EXPECT_EQ(board.read("Outside/passwd"), "root:x:0:0:root:/root:/bin/sh\n");
    EXPECT_EQ(board.entries("Outside"), std::vector<std::string>{"passwd"});
    EXPECT_TRUE(testutil::is_symlink(board.path("Files/Link/FILES.BBS")));
    EXPECT_EQ(board.read("Files/ReadOnly/FILES.BBS"), read_only);
    EXPECT_EQ(board.read("Files/Util/FILES.BBS"), dos_text({"FOO.ZIP      Foo tool"}));
    struct stat st;
    ASSERT_EQ(stat(board.path("Files/Util/FILES.BBS").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0604u);
    if (root) {
        EXPECT_EQ(st.st_uid, 4321u);
        EXPECT_EQ(st.st_gid, 4322u);
    }
    for (const char* dir : kDirs) {
        std::vector<std::string> names = board.entries(dir);
        EXPECT_TRUE(std::none_of(names.begin(), names.end(), [](const std::string& n) {
            return n[0] == '.';
        })) << dir;
    }
}

// An area list that is a FIFO is reported as a file that cannot be opened; the run
// never waits on it.
TEST(Boards, AnAreaListThatIsAFifo) {
    Board board(kSBBS);
    board.area("Utilities", "Files/Util").file("Foo.Zip", 2048, "Foo");
    board.write();
    const std::string list = board.path("Board/FLSEARCH.BBS");
    ASSERT_EQ(unlink(list.c_str()), 0);
    ASSERT_EQ(mkfifo(list.c_str(), 0666), 0);
    RunResult r = board.run();
    EXPECT_EQ(r.exit_code, 2) << r.output;
    EXPECT_TRUE(testutil::holds_report(board.log(), "Can't open \"d:\\board\\flsearch.bbs\" (" +
                                                        board.path("Board/FLSEARCH.BBS") +
                                                        ")! Error no 5:"))
        << board.log();
}

TEST(Boards, LimitsOfAnArea) {
    // 1000 entries and 65,535 bytes of description texts (each with its zero byte)
    // fit; one more ends the run before anything is written.
    auto files = [](int count) {
        std::vector<std::string> out;
        for (int k = 0; k < count; ++k) {
            char line[32];
            std::snprintf(line, sizeof line, "F%04d.ZIP x", k);
            out.push_back(line);
        }
        return out;
    };
    // 65 comment lines of 1000 characters, then one of `last`.
    auto comments = [](size_t last) {
        std::vector<std::string> out(65, "-" + std::string(999, 'c'));
        out.push_back("-" + std::string(last - 1, 'c'));
        return out;
    };
    struct Case {
        const char* what;
        std::vector<std::string> lines;
        unsigned entries, bytes, rated;  // of an area that fits
        bool fits;
    } cases[] = {
        {"1000 entries", files(1000), 1000, 2000, 1000, true},
        {"1001 entries", files(1001), 0, 0, 0, false},
        {"65,535 bytes", comments(469), 66, 65535, 0, true},
        {"65,536 bytes", comments(470), 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Board board(kQBBS);
        Area& util = board.area("Utilities", "Files/Util");
        for (const std::string& l : c.lines) util.line(l);
        board.write();
        const std::string before = board.read(util.area_file());

        RunResult r = board.run();
        const std::vector<std::string> heading = {
            "Using listfile \"d:\\board\\flsearch.ctl\" (QuickBBS-type).",
            "Area no 1 (Level 10) \"Utilities\""};
        if (c.fits) {
            EXPECT_EQ(r.exit_code, 1) << r.output;
            EXPECT_EQ(board.pass_log(),
                      (std::vector<std::string>{heading[0]} +
                       area_figures(1, 10, "Utilities", c.entries, c.bytes, 0, 0, c.rated)));
            continue;
        }
        EXPECT_EQ(r.exit_code, 3) << r.output;
        EXPECT_TRUE(contains(r.output, "Area no 1...\nReading areafile: Out of memory!\n"))
            << r.output;
        EXPECT_TRUE(contains(r.output, "Fatal error! Exiting with errorlevel=3.")) << r.output;
        std::vector<std::string> log = board.pass_log();
        ASSERT_GE(log.size(), 3u);
        EXPECT_EQ(std::vector<std::string>(log.begin(), log.begin() + 3),
                  heading + std::vector<std::string>{"Area no 1..."});
        EXPECT_TRUE(contains(board.log(), " Reading areafile: Out of memory!\r\n"));
        EXPECT_EQ(board.read(util.area_file()), before);
        EXPECT_FALSE(file_exists(board.path("Files/Util/filesbbs.bak")));
    }
}

TEST(Boards, AnAreaListWithoutAreas) {
    // The progress of the pass is counted against the areas of the list: none here.
    // A run that reads no area has nothing to rebuild the old files list from: a list
    // stays as it was, and a first run on a board without areas leaves none, so that
    // the next run is a first run again. Neither is a failure of the run.
    struct Case {
        int type;
        const char* what;
        bool empty_records;
        std::string listfile;
        bool old_list;
    } cases[] = {
        {kSBBS, "no record", false, "\"d:\\board\\flsearch.bbs\" (SuperBBS-type).", false},
        {kSBBS, "empty records", true, "\"d:\\board\\flsearch.bbs\" (SuperBBS-type).", true},
        {kQBBS, "no line", false, "\"d:\\board\\flsearch.ctl\" (QuickBBS-type).", true},
        {kQBBS, "empty lines", true, "\"d:\\board\\flsearch.ctl\" (QuickBBS-type).", false},
        {kPB, "empty records", true, "\"d:\\board\\filecfg.pro\" (ProBoard-type).", false},
        {kRA, "empty records", true, "\"d:\\board\\files.ra\" (Remote Access-type).", true},
        {kRBBS, "the header only", false, "\"d:\\board\\filearea.def\" (RoboBBS-type).",
         false},
        {kRBBS, "empty records", true, "\"d:\\board\\filearea.def\" (RoboBBS-type).", true},
        {kWME, "empty records", true, "\"d:\\board\\filearea.bbs\" (WME-type).", false},
        {kWC3, "no record", false, "\"d:\\board\\\" (WC3.x-type).", true},
        {kWC3, "empty records", true, "\"d:\\board\\\" (WC3.x-type).", false},
    };
    const std::string old_list = dos_text({"FOO      ZIP  1", "BAR      ZIP A 2"});
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(kTypeWord[c.type]) + ", " + c.what);
        Board board(c.type);
        if (c.empty_records) board.empty_record().empty_record();
        if (c.old_list) write_file(board.home() + "/kavrin.old", old_list);
        RunResult r = board.run();
        EXPECT_EQ(r.exit_code, 1) << r.output;
        EXPECT_EQ(board.pass_log(), std::vector<std::string>{"Using listfile " + c.listfile});
        EXPECT_FALSE(contains(board.log(), "Can't open")) << board.log();
        if (c.old_list) {
            EXPECT_EQ(board.read("home/kavrin.old"), old_list);
        } else {
            EXPECT_FALSE(file_exists(board.home() + "/kavrin.old"));
        }
    }
}

TEST(Boards, RoboBBSAreaWithABadListSuffixIsPassedOver) {
    // A list suffix becomes part of a file name: one that is not a short extension is
    // reported and its area passed over; the next area has its own number.
    Board board(kRBBS);
    board.area("Bad suffix", "Files/Bad").record_dir("D:\\FILES\\BAD;..\\X").file("B.ZIP", 1, "B");
    Area& cd = board.area("CD-ROM", "CD/Disk1").separate().file("Doom.Zip", 4096, "Doom");
    board.write();
    const std::string bad_before = board.read("Files/Bad/FILES.BBS");

    RunResult r = board.run();
    EXPECT_EQ(r.exit_code, 1) << r.output;
    EXPECT_EQ(board.pass_log(), (std::vector<std::string>{
                                     "Using listfile \"d:\\board\\filearea.def\" (RoboBBS-type).",
                                     "Area no 1: Invalid list suffix \"..\\X\" - area skipped!"} +
                                 area_figures(2, 10, "CD-ROM", 1, 12, 4, 1, 1)));
    EXPECT_EQ(cd.area_file(), "Board/FILES.L2");
    EXPECT_EQ(board.read(cd.area_file()), dos_text({"DOOM.ZIP     [   0] Doom"}));
    EXPECT_EQ(board.read("Files/Bad/FILES.BBS"), bad_before);
    EXPECT_EQ(board.entries("Files/Bad"), (std::vector<std::string>{"B.ZIP", "FILES.BBS"}));
}

TEST(Boards, AnAreaWithoutItsAreaFile) {
    for (const bool create : {false, true}) {
        SCOPED_TRACE(create ? "AUTOCREATEAREAFILE YES" : "AUTOCREATEAREAFILE NO");
        Board board(kSBBS);
        if (create) board.option("MAINTENANCE", "AUTOCREATEAREAFILE YES");
        board.area("Uploads", "Files/Up").without_area_file().on_disk("Up.Zip", 10);
        board.area("Utilities", "Files/Util").file("Foo.Zip", 2048, "Foo");
        RunResult r = board.run();
        // An area passed over ends the run with level 2.
        EXPECT_EQ(r.exit_code, create ? 1 : 2) << r.output;
        std::vector<std::string> expected = {
            "Using listfile \"d:\\board\\flsearch.bbs\" (SuperBBS-type)."};
        const std::string host = board.path("Files/Up/files.bbs");
        std::string wanted;
        if (create) {
            // Created empty and read as an empty area file.
            expected = expected + area_figures(1, 10, "Uploads", 0, 0, 0, 0, 0);
            wanted = "Created \"d:\\files\\up\\files.bbs\" (" + host + ") for area no 1.";
            EXPECT_EQ(board.read("Files/Up/files.bbs"), "");
        } else {
            // Reported with the host path tried (a name not on disk as the program
            // spells it), and the area passed over.
            expected = expected + std::vector<std::string>{"Area no 1 (Level 10) \"Uploads\"",
                                                           "Error: Skipping area no 1."};
            wanted = "Can't open \"d:\\files\\up\\files.bbs\" (" + host +
                     ")! Error no 2: No such file or directory.";
            EXPECT_FALSE(file_exists(board.path("Files/Up/files.bbs")));
        }
        expected = expected + area_figures(2, 10, "Utilities", 1, 4, 2, 1, 1);
        std::vector<std::string> logged = board.pass_log();
        // The report, wrapped where the host path's length puts it, between the area's
        // heading and what follows it.
        const auto report_begin = logged.begin() + 2;
        const auto report_end = std::find(logged.begin(), logged.end(), expected[2]);
        std::string report;
        for (auto line = report_begin; line < report_end; ++line) report += *line;
        EXPECT_TRUE(testutil::holds_report(report, wanted)) << report;
        if (report_begin < report_end) logged.erase(report_begin, report_end);
        EXPECT_EQ(logged, expected);
    }
}

TEST(Boards, AreaFilesOfAnotherBoardTypeThanTheAreaList) {
    const std::string description =
        "Foo tool, the finest tool for doing all the things a sysop wants";
    const std::string first = "FOO.ZIP      Foo tool, the finest tool for doing all the";
    struct Case {
        int list, bbs;
        std::string listfile;  // as logged
        unsigned level;
        std::string expected;
    } cases[] = {
        {kWC3, kQBBS, "\"d:\\board\\\" (WC3.x-type).", 32000,
         dos_text({first, std::string(34, ' ') + "things a sysop wants"})},
        {kSBBS, kWME, "\"d:\\board\\flsearch.bbs\" (SuperBBS-type).", 10,
         wme_records({{"FOO.ZIP", "Foo tool, the finest tool for doing all the"},
                      {"", "things a sysop wants"}})},
        {kPB, kRA, "\"d:\\board\\filecfg.pro\" (ProBoard-type).", 10,
         dos_text({first, std::string(31, ' ') + "things a sysop wants"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.listfile + " " + kTypeWord[c.bbs]);
        Board board(c.list, c.bbs);
        Area& util = board.area("Utilities", "Files/Util").file("Foo.Zip", 2048, description);
        RunResult r = board.run();
        EXPECT_EQ(r.exit_code, 1) << r.output;
        EXPECT_EQ(board.pass_log(), (std::vector<std::string>{"Using listfile " + c.listfile} +
                                     area_figures(1, c.level, "Utilities", 1, 65, 2, 1, 1)));
        EXPECT_EQ(shown(board.read(util.area_file())), shown(c.expected));
    }
}

// The log names the area list with the host path beside its DOS path, which is as long
// as the board's directory: the places where the log wraps that line move with it. The
// line reads the same wherever they fall, for every length of the board's directory
// from "/tmp/" and six characters up to the longest whose "tmp" the run takes.
TEST(Boards, TheAreaListsLineReadsTheSameWhereverTheLogWrapsIt) {
    struct Case {
        int type;
        std::string listfile;  // as logged
    } const cases[] = {
        {kRA, "\"d:\\board\\files.ra\" (Remote Access-type)."},
        {kWC3, "\"d:\\board\\\" (WC3.x-type)."},
    };
    const std::string shortest = "/tmp/";
    constexpr size_t kSuffix = 6;   // the characters TempDir adds to a prefix
    constexpr size_t kLongest = 51;  // with "/tmp/" the run's limit of 56 characters
    for (const Case& c : cases) {
        for (size_t length = shortest.size() + kSuffix; length <= kLongest; ++length) {
            SCOPED_TRACE(std::string(kTypeWord[c.type]) + ", " + std::to_string(length));
            Board board(c.type, 0, shortest + std::string(length - shortest.size() - kSuffix, 'k'));
            RunResult r = board.run();
            EXPECT_EQ(r.exit_code, 1) << r.output;
            EXPECT_EQ(board.pass_log(), std::vector<std::string>{"Using listfile " + c.listfile});
        }
    }
}

TEST(Boards, QuickBBSListWhoseOnlyLineHasNoLineFeed) {
    Board board(kQBBS);
    Area& util = board.area("Utilities", "Files/Util").file("Foo.Zip", 2048, "Foo");
    board.write();
    write_file(board.path("Board/FLSEARCH.CTL"), "D:\\FILES\\UTIL 10 Utilities");
    RunResult r = board.run();
    EXPECT_EQ(r.exit_code, 1) << r.output;
    EXPECT_EQ(
        board.pass_log(),
        (std::vector<std::string>{"Using listfile \"d:\\board\\flsearch.ctl\" (QuickBBS-type)."} +
         area_figures(1, 10, "Utilities", 1, 4, 2, 1, 1)));
    EXPECT_EQ(board.read(util.area_file()), dos_text({"FOO.ZIP      Foo"}));
}

TEST(Boards, AreaFileAsEditorsLeaveIt) {
    // A tab between name and description, Unix line ends, the DOS end-of-file mark.
    Board board(kSBBS);
    Area& util = board.area("Utilities", "Files/Util")
                     .on_disk("Foo.Zip", 1024)
                     .on_disk("Bar.Zip", 2048)
                     .without_area_file();
    board.write();
    write_file(board.path("Files/Util/FILES.BBS"),
               "FOO.ZIP\tFoo tool\nBAR.ZIP Bar\nBAZ.ZIP  Baz\r\n\x1A");
    RunResult r = board.run();
    EXPECT_EQ(r.exit_code, 1) << r.output;
    EXPECT_EQ(board.read(util.area_file()),
              dos_text({"FOO.ZIP      Foo tool", "BAR.ZIP      Bar", "BAZ.ZIP      Baz"}));
    EXPECT_EQ(
        board.pass_log(),
        (std::vector<std::string>{"Using listfile \"d:\\board\\flsearch.bbs\" (SuperBBS-type)."} +
         area_figures(1, 10, "Utilities", 3, 17, 3, 2, 3)));
}

// A WC3.x board keeps its files in the board program's database, which the run reads
// and never writes: nothing is repacked there (the database would go on naming the
// archive under its old name), and the log says so once.
TEST(Boards, AWc3BoardIsNotRepacked) {
    Board board(kWC3);
    const std::string repacker = board.path("rename.sh");
    write_file(repacker, "#!/bin/sh\nmv \"$1\" \"${1%.*}.ZIP\"\n");
    ASSERT_EQ(chmod(repacker.c_str(), 0755), 0);
    testutil::make_dirs(board.path("Trash"));
    board.option("MAINTENANCE", "TRASHPATH d:\\trash");
    board.option("REPACK", "REPACKCOMMAND " + repacker + " %s");
    board.option("REPACK", "REPACKEXTENSION ZIP");
    board.area("Utilities", "Files/Util").file("FOO.ARJ", 100, "Foo");
    write_file(board.home() + "/kavrin.old", "");
    RunResult r = board.run();
    EXPECT_EQ(r.exit_code, 1) << r.output;
    EXPECT_EQ(board.entries("Files/Util"), std::vector<std::string>{"FOO.ARJ"});
    EXPECT_EQ(testutil::count_of(board.log(),
                                 "No area is repacked: the area files are not "
                                 "rewritten (BBSTYPE WC3X)."),
              1u)
        << board.log();
}
