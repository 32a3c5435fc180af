// Fuzzes lastrun.kvr, whose time stamp is the time of the last run: the input's first
// byte picks what the name is (a file, a directory, a link to a missing file), the
// next eight its time stamp (signed, little-endian seconds), the rest a file's
// contents. It is read and logged as a run reads it at its start. Every sanitizer
// report is a finding.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "fuzz_support.h"
#include "platform/dosfs.h"
#include "run/run.h"
#include "support/testutil.h"

namespace {

enum class Kind { file = 0, directory = 1, dangling_link = 2 };
constexpr int kKinds = 3;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input input{data, size};
    const auto kind = static_cast<Kind>(input.byte() % kKinds);
    uint64_t stamp = 0;
    for (int shift = 0; shift < 64; shift += 8) stamp |= uint64_t(input.byte()) << shift;

    const std::string home = fuzz::work_dir() + "/home/";
    const std::string path = home + "lastrun.kvr";
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
    testutil::make_dirs(home);
    switch (kind) {
        case Kind::file:
            testutil::write_file(path, std::string(input.rest()));
            break;
        case Kind::directory:
            testutil::make_dirs(path);
            break;
        case Kind::dangling_link:
            if (symlink("missing.kvr", path.c_str()) != 0) return 0;
            break;
    }
    if (kind != Kind::dangling_link) (void)dos::set_file_time(path, int64_t(stamp));

    kavrin::Config cfg;
    fuzz::start_input(cfg);
    kavrin::RunState run;
    run.home_dir = home;
    kavrin::read_last_run(run);
    fuzz::end_input();
    return 0;
}
