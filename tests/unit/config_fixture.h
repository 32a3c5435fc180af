// A fixture for the configuration tests: a temporary home directory, a log that the
// test can read back, a fixed clock and no board-program variables in the
// environment.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/dosfile.h"
#include "source/config.h"
#include "source/output.h"
#include "source/readcfg.h"
#include "source/runend.h"
#include "support/testutil.h"

namespace kavrin {

// 1 March 2024, 13:05:09 UTC.
constexpr int64_t kTestNow = 1709298309;

class ConfigTest : public ::testing::Test {
  protected:
    void SetUp() override {
        con::init(con::Renderer::grid_only);
        for (const char* name : {"SBBS", "QBBS", "PB", "RA"}) unsetenv(name);
        home = dir.path() + "/";
        log = dos::DosFile::open(dir / "test.log", "wt", dos::ShareMode::deny_none);
        ASSERT_TRUE(log);
        log_cfg.system_cfg.log_level = 2;
        output().log_stream = log.get();
        output().cfg = &log_cfg;
        output().configured = false;
        output().startup_log_level = 2;
        dos::set_now_for_test(kTestNow);
        reset_config();
    }

    // A configuration as a run has it before reading: all zero but the file's name and
    // the temporary directory.
    void reset_config() {
        cfg = Config();
        cfg.cfg_name = dir / "kavrin.cfg";
        cfg.system_cfg.temp_path = home;
    }

    void TearDown() override {
        output().log_stream = nullptr;
        output().cfg = nullptr;
        dos::set_now_for_test(-1);
    }

    // Everything logged so far.
    std::string logged() {
        log->flush();
        return testutil::read_file(dir / "test.log");
    }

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

    testutil::TempDir dir;
    std::string home;
    Config cfg;
    Config log_cfg;
    std::unique_ptr<dos::DosFile> log;
};

}  // namespace kavrin
