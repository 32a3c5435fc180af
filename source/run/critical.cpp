// The critical-error series: a pure function of the error code and the clock.
#include "run/critical.h"

#include "platform/clock.h"
#include "platform/doserr.h"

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

// The layer asks on every device error; a retry answer repeats the operation, a fail
// answer lets it fail, so the caller's ordinary error report applies.
bool answer_device_error(int code) {
    std::tm tm = dos::local_time(dos::now());
    return series().answer(uint16_t(code), tm.tm_min, tm.tm_sec) == kCriticalRetry;
}

}  // namespace

void install_critical_error_handler() {
    series() = CriticalErrorSeries();
    dos::set_device_error_handler(answer_device_error);
}

void restore_critical_error_handler() {
    dos::set_device_error_handler(nullptr);
}

}  // namespace kavrin
