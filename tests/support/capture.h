// Test fixture for code that reports through the output service: a grid-only
// console, output settings at LOGLEVEL DEBUG and a log file whose text the test reads.
#pragma once

#include <memory>
#include <string>

#include "runtime/output.h"
#include "testutil.h"

namespace dos {
class DosFile;
}

namespace testutil {

class OutputCapture {
  public:
    OutputCapture();
    ~OutputCapture();
    // The output service's settings, which the test changes as it needs.
    kavrin::OutputSettings& settings();
    // Everything logged so far, without the time stamps at the start of the lines.
    std::string logged();
    // Waits (up to kPatience) until the log holds `text`, wherever it wrapped, `times`
    // times; false when it did not. Safe while another thread logs: each line is
    // flushed as it is written, and the log is read from the disk.
    bool wait_for_logged(const std::string& text, size_t times = 1) const;
    const TempDir& dir() const { return dir_; }

  private:
    TempDir dir_;
    std::unique_ptr<dos::DosFile> log_;
};

}  // namespace testutil
