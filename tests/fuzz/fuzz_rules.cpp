// Fuzzes the rule lists killall.lst, trashall.lst, nokill.lst and notrash.lst: the
// input's first byte picks which list the rest is and the settings around it (a rule
// list of the other kind beside it, KILLFILE and TRASHFILE limits); the area is read,
// its files killed and trashed by the rules, and written back as the pass does it. A
// run that the program ends (RunEnd) is a rejected input; anything else thrown, and
// every sanitizer report, is a finding.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_area.h"
#include "fuzz_support.h"
#include "support/testutil.h"

namespace {

// The first byte.
constexpr uint8_t kListMask = 0x03;     // which list the input is
constexpr uint8_t kOtherList = 0x04;    // the list's counterpart holds kOtherRules
constexpr uint8_t kKillLimits = 0x08;   // KILLFILE DAYS 30, DLDS 2
constexpr uint8_t kTrashLimits = 0x10;  // TRASHFILE DAYS 60
constexpr uint8_t kDescriptIon = 0x20;  // the area keeps a DESCRIPT.ION

// The lists, and for each the one whose rules work against or beside it.
const char* const kList[] = {"killall.lst", "trashall.lst", "nokill.lst", "notrash.lst"};
const char* const kCounterpart[] = {"nokill.lst", "notrash.lst", "killall.lst", "trashall.lst"};
const char kOtherRules[] = "*.ZIP, DAYS 10\r\nKEEP*.*\r\nOLD*.ZIP, MAXCOUNT 1 ; the newest\r\n";

// Old and new files, with and without downloads, one listed but missing.
const char kAreaFile[] =
    "OLD1.ZIP     [3] Old one\r\n"
    "OLD2.ZIP     [0] Old two\r\n"
    "KEEP.ARJ     [12] Kept\r\n"
    "NEW.ZIP      [1] New\r\n"
    "GONE.ZIP     [4] Gone\r\n"
    " a comment\r\n";
constexpr int64_t kOld = 600000000;  // 1989
constexpr int64_t kNew = 733900000;  // two days before the harnesses' clock

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input input{data, size};
    const uint8_t settings = input.byte();
    const std::vector<fuzz::DiskFile> disk = {{"OLD1.ZIP", "1", kOld},
                                              {"OLD2.ZIP", "22", kOld + 1000},
                                              {"KEEP.ARJ", "333", kOld},
                                              {"NEW.ZIP", "4444", kNew}};
    const fuzz::AreaBoard board = fuzz::fresh_area_board(disk, kAreaFile);
    const int list = settings & kListMask;
    testutil::write_file(board.home + kList[list], std::string(input.rest()));
    if (settings & kOtherList) testutil::write_file(board.home + kCounterpart[list], kOtherRules);
    std::string maintenance;
    if (settings & kKillLimits) maintenance += "KILLFILE DAYS 30, DLDS 2\n";
    if (settings & kTrashLimits) maintenance += "TRASHFILE DAYS 60\n";
    if (settings & kDescriptIon) {
        maintenance += "USE4DOSDESCR YES\nUPDATE4DOSDESCR ALL\n";
        testutil::write_file(board.files + "descript.ion", "old1.zip Old one\r\nnew.zip New\r\n");
    }
    fuzz::read_area(board, fuzz::area_config(board, maintenance));
    return 0;
}
