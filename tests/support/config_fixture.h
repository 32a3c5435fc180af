// A fixture for the configuration tests: a temporary home directory, a log that the
// test can read back, a fixed clock and no board-program variables in the
// environment.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "config/config.h"
#include "config/readcfg.h"
#include "platform/clock.h"
#include "runtime/runend.h"
#include "support/capture.h"
#include "support/testutil.h"

namespace kavrin {

// 1 March 2024, 13:05:09 UTC.
constexpr int64_t kTestNow = 1709298309;

class ConfigTest : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char* name : {"SBBS", "QBBS", "PB", "RA"}) unsetenv(name);
        home = dir.path() + "/";
        dos::set_now_for_test(kTestNow);
        reset_config();
    }

    void TearDown() override { dos::set_now_for_test(-1); }

    // A configuration as a run has it before reading: all zero but the file's name and
    // the temporary directory.
    void reset_config() {
        cfg = Config();
        cfg.cfg_name = dir / "kavrin.cfg";
        cfg.system_cfg.temp_path = home;
    }

    // Everything logged so far, wrapped lines joined again.
    std::string logged() { return capture.logged(); }

    // Writes the configuration file and reads it.
    int read(const std::string& text) {
        testutil::write_file(cfg.cfg_name, text);
        return readcfg(cfg, home);
    }

    // The error log without its CRs (it is a DOS text file).
    std::string errlog() {
        std::string text = testutil::read_file(dir / "cfgerror.log");
        std::string plain;
        for (char c : text) {
            if (c != '\r') plain += c;
        }
        return plain;
    }

    bool errlog_exists() { return testutil::file_exists(dir / "cfgerror.log"); }

    testutil::OutputCapture capture;  // a grid-only console and a log at LOGLEVEL DEBUG
    testutil::TempDir dir;
    std::string home;
    Config cfg;
};

}  // namespace kavrin
