// libFuzzer harness: unpack_archive over arbitrary archive bytes. Each input is written
// to a fresh directory and unpacked into a target inside it; a fatal end is a normal
// outcome, anything the sanitizers see or a file outside the target is a finding.
//
// Build and run (from the repository root):
//   clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -I. \
//       tests/fuzz/fuzz_arjread.cpp install/arjread.cpp install/arjdecode.cpp platform/*.cpp \
//       -o build-fuzz-arj && ./build-fuzz-arj -max_total_time=60
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "install/arjread.h"

namespace {

class QuietView : public install::UnpackView {
  public:
    void print(const std::string&) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    char root[] = "/tmp/kavrin-fuzz-arj-XXXXXX";
    if (!mkdtemp(root)) return 0;
    const std::string dir = root;
    const std::string archive = dir + "/input.arj";
    const std::string target = dir + "/target";
    if (FILE* f = std::fopen(archive.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    mkdir(target.c_str(), 0700);
    QuietView view;
    try {
        (void)install::unpack_archive(archive, target, install::Language::english, view);
    } catch (const install::UnpackFatal&) {
    }
    // Only the archive and the target may be in the directory.
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        const std::string name = entry.path().filename();
        if (name != "input.arj" && name != "target") std::abort();
    }
    std::error_code ec;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(target, ec)) {
        std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
    }
    std::filesystem::remove_all(dir, ec);
    return 0;
}
