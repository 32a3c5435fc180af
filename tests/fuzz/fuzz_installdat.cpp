// Fuzzes the installer's archive kavrin.dat: the input's first byte picks the
// installation mode, the processor class and language of the build installed, and
// whether the target holds an earlier installation; the rest is kavrin.dat. It is
// unpacked as the installer unpacks it (from the current directory, through a
// temporary directory into the target, then the language's archive it brought, then
// the build put in place as "kavrin"). An end of the installation (InstallEnd,
// UnpackFatal) is a rejected archive; anything else thrown, every sanitizer report and
// a file written outside the target is a finding.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "fuzz_support.h"
#include "install/arjread.h"
#include "install/installfiles.h"
#include "support/testutil.h"

namespace {

// The first byte.
constexpr uint8_t kModeMask = 0x03;  // replace, upgrade, proceed (and replace)
constexpr uint8_t kCpu286 = 0x04;
constexpr uint8_t kGerman = 0x08;
constexpr uint8_t kEarlier = 0x10;  // the target holds an earlier installation

const install::InstallMode kModes[] = {install::InstallMode::replace, install::InstallMode::upgrade,
                                       install::InstallMode::proceed,
                                       install::InstallMode::replace};
constexpr char kDrive = 'X';

class QuietView : public install::UnpackView {
  public:
    void print(const std::string&) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The fuzzer names its corpus relative to the directory it started in.
    static const std::filesystem::path started_in = std::filesystem::current_path();
    fuzz::Input input{data, size};
    const uint8_t selector = input.byte();
    const std::string dir = fuzz::work_dir() + "/install";
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
    testutil::make_dirs(dir + "/target");
    testutil::write_file(dir + "/kavrin.dat", std::string(input.rest()));
    if (selector & kEarlier) {
        testutil::write_file(dir + "/target/kavrin", "old program");
        testutil::write_file(dir + "/target/kavrin.cfg", "[SYSTEM]\n");
        testutil::write_file(dir + "/target/supfiles/english.arj", "");
    }
    setenv("KAVRIN_DRIVE_X", dir.c_str(), 1);
    if (chdir(dir.c_str()) != 0) std::abort();

    QuietView view;
    const std::string target = install::target_path(kDrive, "\\target");
    try {
        (void)install::check_existing(target);
        install::unpack_all(
            target, kModes[selector & kModeMask], selector & kCpu286 ? 286 : 386,
            selector & kGerman ? install::Language::german : install::Language::english, view);
    } catch (const install::InstallEnd&) {
        // The installation ended with a code and a text: a rejected archive.
    } catch (const install::UnpackFatal&) {
    }
    // Only the archive and the target may be in the directory.
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        const std::string name = entry.path().filename();
        if (name != "kavrin.dat" && name != "target") std::abort();
    }
    // Unpacked files keep their modes: make every one removable for the next input.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir, ignored)) {
        std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
    }
    std::filesystem::current_path(started_in);
    return 0;
}
