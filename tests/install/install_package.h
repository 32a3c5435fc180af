// Installation archives made by the packaging script, once per test program, each in
// a directory of its own (the installer reads kavrin.dat from its current directory):
// one of the built programs, and one of small stand-ins for them that packs and
// unpacks in a moment.
#pragma once

#include <string>

#include "support/testutil.h"

namespace installtest {

class Package {
  public:
    static const Package& of_the_builds() {
        static const Package package(BUILDS_DIR);
        return package;
    }
    static const Package& of_stand_ins() {
        static const Package package("");
        return package;
    }
    std::string dir() const { return dir_.path(); }
    // The directory of the four builds packed.
    const std::string& builds() const { return builds_; }
    bool ok() const { return ok_; }
    std::string output;

  private:
    static constexpr const char* kBuilds[] = {"kvr286-e", "kvr286-d", "kvr386-e", "kvr386-d"};
    static constexpr int kStandInLines = 2000;

    // Packs the builds in `builds`, or stand-ins when it is empty.
    explicit Package(const std::string& builds) : builds_(builds) {
        if (builds_.empty()) {
            builds_ = stand_ins_ / "builds";
            testutil::make_dirs(builds_);
            for (const char* build : kBuilds) {
                std::string text;
                for (int line = 0; line < kStandInLines; ++line) {
                    text += "stand-in for " + std::string(build) + ", line " +
                            std::to_string(line) + "\n";
                }
                testutil::write_file(builds_ + "/" + build, text);
            }
        }
        const testutil::RunResult made = testutil::run_program(
            {MAKE_INSTALL_ARCHIVE, dir_.path(), builds_, INSTALL_EXE}, {}, dir_.path());
        ok_ = made.exit_code == 0 && testutil::file_exists(dir_ / "kavrin.dat");
        output = made.output;
    }
    testutil::TempDir dir_;
    testutil::TempDir stand_ins_;
    std::string builds_;
    bool ok_ = false;
};

}  // namespace installtest
