// Fuzzes the posting record, which names message bases the run opens and may cut back:
// the input's first byte picks whether the board's three bases (a *.MSG directory, a
// Hudson base and a Squish area) each hold a message posted by the program or are not
// there, and whether areas went unread; the rest is the record, in which "@" stands for
// the board's directory. The record is read as a run reads it at its start (a posting
// under way taken back, what is owed kept), keys are asked for, the owed postings
// looked at, and the run's end recorded. A run that the program ends (RunEnd) is a
// rejected record; anything else thrown, and every sanitizer report, is a finding.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "announce/postrecord.h"
#include "fuzz_board.h"
#include "fuzz_support.h"
#include "runtime/runend.h"
#include "support/testutil.h"

namespace {

// The first byte.
constexpr uint8_t kNoBases = 0x01;
constexpr uint8_t kAreasUnread = 0x02;

const char* const kKeys[] = {"FOO     ZIP ", "BAR     ZIP ", "FOO", ""};

// The board's bases, each holding a message posted by the program, made once and
// copied for each input.
const std::string& posted_bases() {
    static const std::string made = [] {
        const std::string dir = fuzz::work_dir() + "/posted/";
        kavrin::Config cfg;
        fuzz::start_input(cfg);
        fuzz::make_board(dir, cfg);
        (void)fuzz::post_into_board(dir, cfg);
        fuzz::end_input();
        std::filesystem::remove_all(dir + "home");
        return dir;
    }();
    return made;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input input{data, size};
    const uint8_t selector = input.byte();
    const std::string& posted = posted_bases();

    const std::string dir = fuzz::work_dir() + "/board/";
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
    testutil::make_dirs(dir);
    if ((selector & kNoBases) == 0)
        std::filesystem::copy(posted, dir, std::filesystem::copy_options::recursive);
    kavrin::Config cfg;
    fuzz::start_input(cfg);
    try {
        fuzz::make_board(dir, cfg);
        testutil::write_file(dir + "home/kavrin.pst", fuzz::with_dir(input.rest(), dir));
        kavrin::RunState run;
        run.home_dir = dir + "home/";
        kavrin::PostingLedger ledger;
        if (ledger.read(cfg, run)) {
            for (const char* key : kKeys) (void)ledger.carried_before(key, 12);
            for (size_t posting : ledger.owed()) {
                (void)ledger.target(posting);
                (void)ledger.text_of(posting);
            }
            ledger.finish((selector & kAreasUnread) != 0);
        }
    } catch (const kavrin::RunEnd&) {
        // The program ended the run with a level and a text: a rejected record.
    }
    fuzz::end_input();
    return 0;
}
