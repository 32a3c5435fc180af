// The critical-error series: a pure function of the error code and the clock.
#include "critical.h"

#include "platform/clock.h"

namespace kavrin {

int CriticalErrorSeries::answer(uint16_t code, int minutes, int seconds) {
    if (code != code_) {
        code_ = code;
        count_ = 0;
        start_minutes_ = uint8_t(minutes);
        start_seconds_ = uint8_t(seconds);
    }
    ++count_;
    int result = kCriticalRetry;
    if (count_ >= 5) {
        result = kCriticalFail;
    } else {
        // The high byte of the 16-bit difference of (minutes * 256 + seconds), as a
        // signed byte: whole minutes, one less when the seconds went back; the hour is
        // not looked at, so an hour boundary gives a negative value.
        uint16_t now = uint16_t(minutes * 256 + seconds);
        uint16_t start = uint16_t(start_minutes_ * 256 + start_seconds_);
        int8_t elapsed = int8_t(uint16_t(now - start) >> 8);
        if (elapsed > 5) result = kCriticalFail;
    }
    if (result == kCriticalFail) {
        count_ = 0;
        start_minutes_ = 0;
        start_seconds_ = 0;
        code_ = 0;
    }
    return result;
}

namespace {
CriticalErrorSeries& series() {
    static CriticalErrorSeries s;
    return s;
}
}  // namespace

void install_critical_error_handler() { series() = CriticalErrorSeries(); }
void restore_critical_error_handler() {}

}  // namespace kavrin
