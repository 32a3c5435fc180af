// The critical-error handler: it answers every device error (drive not ready, write
// protection, read and write faults) itself, by count and time, never asking the
// user: up to four retries of a series of the same error within five minutes.
#pragma once

#include <cstdint>

namespace kavrin {

constexpr int kCriticalRetry = 1;
constexpr int kCriticalFail = 2;

class CriticalErrorSeries {
  public:
    // The answer to an error with `code` at the time of day `minutes`:`seconds`.
    int answer(uint16_t code, int minutes, int seconds);

  private:
    uint8_t count_ = 0;
    uint8_t start_minutes_ = 0;
    uint8_t start_seconds_ = 0;
    uint16_t code_ = 0;
};

// Installs the handler into the platform layer (device errors reach it) and takes it
// out again.
void install_critical_error_handler();
void restore_critical_error_handler();

}  // namespace kavrin
