// Fuzzes the area files: reading an area into the file table, writing its area file
// (and the extra area file) back, and reading what was written. The input's first
// byte picks BBSTYPE, the next three bytes pick settings of the area file's layout
// from the tables below, and the rest is the area file (for a WC3.x board the file
// database, whose records of area 1 are read), or the area file and what a board
// program appends to it while it is replaced. A run that the program ends (RunEnd)
// is a rejected input; anything else thrown, and every sanitizer report, is a finding.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "config/checkcfg.h"
#include "config/readcfg.h"
#include "filebase/areafile.h"
#include "filebase/pass.h"
#include "fuzz_support.h"
#include "maint/getfiles.h"
#include "platform/dosfs.h"
#include "platform/faults.h"
#include "run/workbuffers.h"
#include "runtime/memory.h"
#include "runtime/runend.h"
#include "support/testutil.h"
#include "text/textcase.h"

namespace {

constexpr int kBoardTypes = 7;
const char* const kTypeWord[] = {"", "SBBS", "QBBS", "PB", "RA", "RBBS", "WME", "WC3X"};

// A setting chosen by a field of bits: its values, the first being "not set".
struct Choice {
    const char* section;
    std::vector<const char*> lines;
};
const std::vector<Choice> kChoices = {
    {"MAINTENANCE",
     {"", "LONGDESCRMARK SPACE", "LONGDESCRMARK NONE", "LONGDESCRMARK -", "LONGDESCRMARK !",
      "LONGDESCRMARK *", "LONGDESCRMARK |", "LONGDESCRMARK +"}},
    {"MAINTENANCE", {"", "AUTOWRAP NONE", "AUTOWRAP FULL", "AUTOWRAP SMART"}},
    {"MAINTENANCE", {"", "FILEDLCOUNTER IGNORE", "FILEDLCOUNTER STRIP", "FILEDLCOUNTER FIT"}},
    {"MAINTENANCE",
     {"", "EXTRAAREAFILETYPE SBBS", "EXTRAAREAFILETYPE QBBS", "EXTRAAREAFILETYPE PB",
      "EXTRAAREAFILETYPE RA", "EXTRAAREAFILETYPE RBBS", "EXTRAAREAFILETYPE WME",
      "EXTRAFILESPECNAME YES\nEXTRAAREAFILETYPE RA"}},
    {"MAINTENANCE", {"", "BLANKSASCOMMENT NO"}},
    {"MAINTENANCE", {"", "AREAHEADER header.txt"}},
    {"MAINTENANCE", {"", "REMOVEEMPTYLINES YES"}},
    {"MAINTENANCE", {"", "FILEORDER ALPHA"}},
    {"SYSTEM", {"", "BBSDATEFORMAT AMERICAN"}},
    {"MAINTENANCE", {"", "ADDNEWFILES YES"}},
    {"MAINTENANCE", {"", "FILEEOLMARK ;"}},
    {"MAINTENANCE", {"", "STRIPHIASCII YES", "STRIPHIASCII IBMTOASC", "FILECASE LOWERCASE"}},
    {"MAINTENANCE", {"", "COUNTERLEN 4\nLEFTBRACKET (\nRIGHTBRACKET )"}},
};
// A setting bit: the rest of the input is two halves, the area file and what a board
// program appends to it while its first rewrite replaces it.
constexpr uint32_t kAppendedBit = 1u << 22;
// The last setting bit: the area file lies apart from the files (a list named by the
// area list, with size and date on a ProBoard board).
constexpr uint32_t kSeparateBit = 1u << 23;

// The bits a choice takes.
unsigned width(const Choice& choice) {
    unsigned bits = 0;
    while ((1u << bits) < choice.lines.size()) ++bits;
    return bits;
}

// The header template, with an empty line among its lines.
const char kHeader[] = "HEADSTART\r\n=== Area ~# ===\r\n\r\n~!\r\nHEADEND\r\n";
// Files on disk in the download directory.
const std::vector<std::pair<const char*, size_t>> kDiskFiles = {
    {"FOO.ZIP", 2048}, {"bar.zip", 100}, {"Doom.Zip", 4096}, {"README.TXT", 0}, {"NEW.ARJ", 77}};

std::string config_text(int bbs_type, uint32_t settings, const std::string& root) {
    std::string system = "[SYSTEM]\nLOGLEVEL DEBUG\nTEXTWINDOW NO\nBBSTYPE " +
                         std::string(kTypeWord[bbs_type]) + "\n";
    std::string maintenance =
        "[MAINTENANCE]\nUPDATEAREAFILE YES\nEXTRALISTPATH " + root + "/lists\n";
    for (const Choice& choice : kChoices) {
        const unsigned bits = width(choice);
        const size_t pick = (settings & ((1u << bits) - 1)) % choice.lines.size();
        settings >>= bits;
        const std::string line = choice.lines[pick];
        if (line.empty()) continue;
        (std::string(choice.section) == "SYSTEM" ? system : maintenance) += line + "\n";
    }
    return system + maintenance;
}

// The board, made anew for each input: the download directory with its files, the
// directory of separate lists, the header template in the home directory.
std::string fresh_board() {
    const std::string root = fuzz::work_dir() + "/board";
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
    testutil::make_dirs(root + "/lists");
    for (const auto& [name, size] : kDiskFiles) {
        testutil::write_file(root + "/files/" + name, std::string(size, 'x'));
        // A file whose time cannot be set is tried with the time it has.
        static_cast<void>(dos::set_file_time(root + "/files/" + name, 700000000));
    }
    testutil::write_file(root + "/home/header.txt", kHeader);
    return root;
}

// The area file's name for the board type: in the download directory, apart from it,
// the WME file in EXTRALISTPATH, the WC3.x file database.
std::string area_file_name(int bbs_type, bool separate, const std::string& root) {
    switch (static_cast<kavrin::BoardType>(bbs_type)) {
        case kavrin::BoardType::wme:
            return root + "/lists/filearea.1";
        case kavrin::BoardType::wc3:
            return root + "/lists/allfiles.dat";
        default:
            return separate ? root + "/lists/area1.bbs" : root + "/files/files.bbs";
    }
}

struct Harness {
    Harness() {
        fuzz::work_dir();
        kavrin::allocall(run.buffers);
    }
    kavrin::RunState run;
};

// Reads the area in work and writes its area files as the pass does.
void read_and_write(kavrin::AreaPass& pass) {
    pass.area.counters = kavrin::AreaCounters();
    pass.table().count = 0;
    if (kavrin::getactdir(pass) == kavrin::AreaRead::passed_over) return;
    kavrin::update_area_file(pass);
    if (pass.cfg.maint_cfg.extra_area_file_type != kavrin::BoardType::none)
        kavrin::write_extra_area_file(pass);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Harness harness;
    fuzz::Input input{data, size};
    const int bbs_type = input.byte() % kBoardTypes + 1;
    uint32_t settings = input.byte();
    settings |= uint32_t(input.byte()) << 8;
    settings |= uint32_t(input.byte()) << 16;
    const bool separate = (settings & kSeparateBit) != 0;

    const std::string root = fresh_board();
    const std::string home = root + "/home/";
    harness.run.allfiles_index.forget();
    kavrin::Config cfg;
    cfg.cfg_name = home + "kavrin.cfg";
    cfg.system_cfg.temp_path = home;
    testutil::write_file(cfg.cfg_name, config_text(bbs_type, settings, root));
    const std::string area_file = area_file_name(bbs_type, separate, root);
    std::string text(input.rest());
    std::string appended;
    if ((settings & kAppendedBit) != 0) {
        appended = text.substr(text.size() / 2);
        text.resize(text.size() / 2);
    }
    testutil::write_file(area_file, text);
    // The board program holds the area file open and appends to it at the first rename
    // over it (the file it holds is then the old one).
    const int board_program =
        appended.empty() ? -1 : open(area_file.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    dos::faults::on_replaced([&](const std::string&) {
        if (board_program < 0 || appended.empty()) return;
        static_cast<void>(!write(board_program, appended.data(), appended.size()));
        appended.clear();
    });
    fuzz::start_input(cfg);

    kavrin::RunState& run = harness.run;
    run.totals = kavrin::RunTotals();
    run.today_day = 8495;  // 1993-04-05
    run.lastrun_time = 0;
    run.work_dir = home;
    try {
        if (kavrin::readcfg(cfg, home) != 0) std::abort();  // the table's lines are all valid
        kavrin::checkcfg(cfg, home);
        cfg.silent = 1;
        const kavrin::BoardProfile profile = kavrin::board_profile(cfg);
        kavrin::AreaPass pass(cfg, run, profile);
        pass.area.number = 1;
        pass.area.level = 10;
        pass.area.name = "Fuzzed area";
        pass.area.download_dir = root + "/files/";
        pass.area.area_file = area_file;
        pass.area.kind =
            separate && bbs_type <= kavrin::board_number(kavrin::BoardType::robobbs) ? 1 : 0;
        pass.area.request_long = cfg.list_cfg.req_ok_msg;
        pass.area.request_short = cfg.list_cfg.short_req_ok_msg;
        // The area file as it comes, then as the program wrote it.
        read_and_write(pass);
        pass.area.unchanged = false;
        read_and_write(pass);
    } catch (const kavrin::RunEnd&) {
        // The program ended the run with a level and a text: a rejected area file.
    }
    dos::faults::on_replaced({});
    if (board_program >= 0) close(board_program);
    fuzz::end_input();
    return 0;
}
