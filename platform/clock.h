// Calendar time, local time and ticks since start. KAVRIN_NOW (seconds since 1970)
// starts the clock of a whole run there, and KAVRIN_NOW_FROZEN=1 stops it there (the
// ticks since start stay 0); tests may also set it directly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>

namespace dos {

// Seconds since 1970: the host clock, or KAVRIN_NOW plus the time since start (KAVRIN_NOW
// itself when frozen).
int64_t now();
// Tests: fixes the clock at `t` (it no longer advances); -1 returns to normal.
void set_now_for_test(int64_t t);
// The same clock in hundredths of a second since 1970 (a fixed test clock gives its
// second with 0 hundredths).
int64_t now_hundredths();

// Clock ticks since program start, 18.2 per second (0 while the run's clock is frozen).
uint32_t ticks_since_start();
// Tests: the ticks reported from now on.
void set_ticks_for_test(int64_t ticks);

// Local time by TZ (tzset is done once).
std::tm local_time(int64_t t);
// strftime into a buffer; returns the length (0 when it did not fit).
size_t format_time(char* buffer, size_t size, const char* pattern, const std::tm& tm);

void sleep_ms(int ms);

}  // namespace dos
