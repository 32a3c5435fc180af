// Times unpack_archive on one archive into an empty directory.
//
//   arj_bench archive target-dir
#include <chrono>
#include <cstdio>
#include <string>

#include "install/arjread.h"

namespace {

// Every message unpack_archive prints is dropped here, so the time measured includes no terminal
// output.
class QuietView : public install::UnpackView {
  public:
    void print(const std::string&) override {}
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: arj_bench archive target-dir\n");
        return 2;
    }
    QuietView view;
    // The clock runs around the whole call: opening the archive, the header search and every
    // entry.
    const auto start = std::chrono::steady_clock::now();
    int errors = 0;
    try {
        errors = install::unpack_archive(argv[1], argv[2], install::Language::english, view);
    } catch (const install::UnpackFatal& e) {
        std::fprintf(stderr, "%s\n", e.what());
        // An UnpackFatal stops the whole archive, so it gets its own exit code, apart from
        // per-entry errors.
        return 3;
    }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    std::printf("%.3f\n", took.count());
    return errors == 0 ? 0 : 1;
}
