// Fuzzes DESCRIPT.ION and the comment list, the description lists of an area: the
// input's first byte picks which list the rest is and how the area keeps DESCRIPT.ION
// (lines appended for new files and for files without a description, lines of removed
// files dropped); the area is read and written back as the pass does it. A run that
// the program ends (RunEnd) is a rejected input; anything else thrown, and every
// sanitizer report, is a finding.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_area.h"
#include "fuzz_support.h"
#include "support/testutil.h"

namespace {

// The first byte.
constexpr uint8_t kCommentList = 0x01;  // the rest is the comment list, not DESCRIPT.ION
constexpr uint8_t kUpdateMask = 0x06;   // UPDATE4DOSDESCR NO, NEW, ALL (and ALL again)
constexpr int kUpdateShift = 1;
constexpr uint8_t kRemove = 0x08;         // REMOVE4DOSDESCR YES
constexpr uint8_t kAddNew = 0x10;         // ADDNEWFILES YES
constexpr uint8_t kRemoveMissing = 0x20;  // KILLFILE REMOVEMISSING

const char* const kUpdate[] = {"NO", "NEW", "ALL", "ALL"};

// Listed without a description, listed with one, on disk only, listed but missing.
const char kAreaFile[] =
    "FOO.ZIP\r\n"
    "BAR.ZIP      Bar tool\r\n"
    "PIC.GIF\r\n"
    "GONE.ZIP\r\n";
constexpr int64_t kFileTime = 730000000;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input input{data, size};
    const uint8_t settings = input.byte();
    const std::vector<fuzz::DiskFile> disk = {{"FOO.ZIP", "foo", kFileTime},
                                              {"BAR.ZIP", "bar", kFileTime},
                                              {"PIC.GIF", "gif", kFileTime},
                                              {"NEW.ZIP", "new", kFileTime},
                                              {"new2.arj", "", kFileTime}};
    const fuzz::AreaBoard board = fuzz::fresh_area_board(disk, kAreaFile);
    const std::string list = std::string(input.rest());
    std::string maintenance = "USE4DOSDESCR YES\nUPDATE4DOSDESCR ";
    maintenance += kUpdate[(settings & kUpdateMask) >> kUpdateShift];
    maintenance += "\n";
    if (settings & kRemove) maintenance += "REMOVE4DOSDESCR YES\n";
    if (settings & kAddNew) maintenance += "ADDNEWFILES YES\n";
    if (settings & kRemoveMissing) maintenance += "KILLFILE REMOVEMISSING\n";
    if (settings & kCommentList) {
        testutil::write_file(board.home + "comment.lst", list);
    } else {
        testutil::write_file(board.files + "descript.ion", list);
    }
    fuzz::read_area(board, fuzz::area_config(board, maintenance));
    return 0;
}
