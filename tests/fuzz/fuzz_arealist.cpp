// Fuzzes the area lists of the seven board types. The input's first byte picks the
// list's type, the second the board type of the area files (0: the same) and the
// settings that name separate lists; for a WC3.x board the next bytes are the data
// path in "makewild.dat"; the rest is the area list. The list is opened, counted and
// read to its end as the pass reads it. A run that the reader ends (RunEnd) is a
// rejected input; anything else thrown, and every sanitizer report, is a finding.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "filebase/boardlists.h"
#include "fuzz_support.h"
#include "runtime/runend.h"
#include "support/boardbuild.h"
#include "support/testutil.h"
#include "text/dospath.h"
#include "text/textcase.h"

namespace {

constexpr int kBoardTypes = 7;
// The data path's field in "makewild.dat": a length byte and 80 characters.
constexpr size_t kDataPathOffset = 95;
constexpr size_t kDataPathField = 81;
// Records read per input, as a bound on lists that never end.
constexpr unsigned kMaxRecords = 100000;

const char* const kListName[] = {"",         "flsearch.bbs", "flsearch.ctl", "filecfg.pro",
                                 "files.ra", "filearea.def", "filearea.bbs", "filearea.dat"};

// The second byte: the area files' board type and the settings.
constexpr uint8_t kBbsTypeMask = 0x07;
constexpr uint8_t kUseExtraListPath = 0x08;
constexpr uint8_t kWriteExtraAreaFile = 0x10;

// The board's directory, emptied for each input; separate lists "files.1" and
// "files.2" lie in its "lists" directory.
std::string fresh_board() {
    const std::string board = fuzz::work_dir() + "/board";
    std::error_code ignored;
    std::filesystem::remove_all(board, ignored);
    testutil::write_file(board + "/lists/files.1", "");
    testutil::write_file(board + "/lists/FILES.2", "");
    return board;
}

void read_every_record(kavrin::AreaList& list, kavrin::AreaEntry& entry,
                       const kavrin::Config& cfg) {
    const kavrin::BoardType list_type = cfg.system_cfg.arealist_type;
    const kavrin::BoardType bbs_type = cfg.system_cfg.bbs_type;
    unsigned number = 0;
    for (unsigned n = 0; n < kMaxRecords; ++n) {
        entry = kavrin::AreaEntry();
        entry.number = ++number;
        entry.level = 32000;
        if (kavrin::read_area_record(list, entry, cfg) == kavrin::kAreaListEnd) return;
        kavrin::to_lower_ascii(entry.download_dir);
        kavrin::to_lower_ascii(entry.area_file);
        if (entry.download_dir.empty()) continue;
        if (bbs_type != list_type) kavrin::area_file_for_bbstype(entry, bbs_type, list_type, cfg);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input input{data, size};
    const auto list_type = static_cast<kavrin::BoardType>(input.byte() % kBoardTypes + 1);
    const uint8_t settings = input.byte();
    const auto bbs_type =
        static_cast<kavrin::BoardType>((settings & kBbsTypeMask) % kBoardTypes + 1);

    const std::string board = fresh_board();
    std::string base = board;
    kavrin::add_backslash(base);
    if (list_type == kavrin::BoardType::wc3) {
        testutil::Bytes makewild(5411);
        makewild.text(kDataPathOffset, input.bytes(kDataPathField));
        testutil::write_file(board + "/makewild.dat", makewild.str());
    }
    testutil::write_file(board + "/" + kListName[kavrin::board_number(list_type)],
                         std::string(input.rest()));

    kavrin::Config cfg;
    cfg.silent = 1;
    cfg.system_cfg.temp_path = fuzz::work_dir() + "/";
    cfg.system_cfg.arealist_path = base;
    cfg.system_cfg.arealist_type = list_type;
    cfg.system_cfg.bbs_type = bbs_type;
    if (settings & kUseExtraListPath) cfg.maint_cfg.extra_list_path = base + "lists\\";
    if (settings & kWriteExtraAreaFile)
        cfg.maint_cfg.extra_area_file_type = kavrin::BoardType::superbbs;
    fuzz::start_input(cfg);

    kavrin::AreaList list;
    kavrin::AreaEntry entry;
    try {
        std::string path = base;
        kavrin::open_area_list(list, list_type, path, entry, cfg);
        read_every_record(list, entry, cfg);
    } catch (const kavrin::RunEnd&) {
        // The reader ended the run with a level and a text: a rejected list.
    }
    kavrin::close_area_list(list);
    fuzz::end_input();
    return 0;
}
