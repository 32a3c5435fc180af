// Fuzzes the old files list (LISTFILE): the input's first byte picks where the table
// lives (memory with room, memory that fills up, no memory, the sort file of
// DISKSORT) and the scan mode (NORMAL or STRICT keys); the rest is the list. It is
// read as a run reads it and every name it could hold is looked up. A run that the
// program ends (RunEnd) is a rejected input; anything else thrown, and every sanitizer
// report, is a finding.
#include <cstddef>
#include <cstdint>
#include <string>

#include "announce/oldfiles.h"
#include "fuzz_support.h"
#include "runtime/memory.h"
#include "runtime/runend.h"
#include "support/testutil.h"

namespace {

// The first byte.
constexpr uint8_t kStoreMask = 0x03;
constexpr uint8_t kStrict = 0x04;

// Where the table lives: the records memory holds, DISKSORT.
struct Store {
    uint32_t memory_records;
    int disk_sort;
};
const Store kStores[] = {{100000, 0}, {3, 0}, {0, 0}, {100000, 1}};
constexpr uint32_t kDiskRecords = 1000000;

const char* const kLookups[] = {"FOO.ZIP", "BAR.ZIP", "FOO.ARJ", "README", "A.B", "ONLY.KEY", "X"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static kavrin::OldFilesList list;
    fuzz::Input input{data, size};
    const uint8_t selector = input.byte();
    const Store& store = kStores[selector & kStoreMask];

    const std::string dir = fuzz::work_dir() + "/";
    kavrin::Config cfg;
    cfg.system_cfg.temp_path = dir;
    kavrin::RunState run;
    run.work_dir = dir;
    run.sort_file = dir + "oldfiles.bin";
    cfg.system_cfg.disk_sort = store.disk_sort;
    cfg.announce_cfg.list_file = dir + "kavrin.old";
    cfg.announce_cfg.scan_mode = (selector & kStrict) ? 1 : 0;
    testutil::write_file(cfg.announce_cfg.list_file, std::string(input.rest()));
    fuzz::start_input(cfg);
    try {
        const kavrin::Capacities caps{store.memory_records, kDiskRecords, 'C'};
        (void)kavrin::read_oldfiles(list, cfg, run, caps);
        for (const char* name : kLookups) (void)list.flags(name);
    } catch (const kavrin::RunEnd&) {
        // The program ended the run with a level and a text: a rejected list.
    }
    kavrin::free_oldfiles(list);
    fuzz::end_input();
    return 0;
}
