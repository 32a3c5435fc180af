// Calendar time (the host's, or KAVRIN_NOW plus the time since start, or KAVRIN_NOW
// standing still under KAVRIN_NOW_FROZEN), local time and the 18.2 Hz ticks since
// start.
#include "platform/clock.h"

#include <time.h>

#include <cerrno>
#include <cstdlib>
#include <string_view>

#include "platform/breaks.h"

namespace dos {

namespace {

int64_t monotonic_ns() {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// The start of the program: taken while it starts up, before main (or at the first
// use, should another start-up routine ask the clock first).
int64_t start_ns() {
    static const int64_t start = monotonic_ns();
    return start;
}
const int64_t g_start_taken = start_ns();

int64_t g_fixed_now = -1;
int64_t g_fixed_ticks = -1;

// KAVRIN_NOW, read on first use: -1 when unset or not a number of seconds.
int64_t run_start_time() {
    static const int64_t start = [] {
        const char* text = ::getenv("KAVRIN_NOW");
        if (text == nullptr || *text == '\0') return int64_t{-1};
        char* end = nullptr;
        errno = 0;
        long long value = std::strtoll(text, &end, 10);
        if (errno != 0 || *end != '\0' || value < 0) return int64_t{-1};
        return static_cast<int64_t>(value);
    }();
    return start;
}

// KAVRIN_NOW_FROZEN=1 with KAVRIN_NOW: the run's clock stands at KAVRIN_NOW, so that
// what a run writes does not depend on how long it takes.
bool run_clock_frozen() {
    static const bool frozen = [] {
        const char* text = ::getenv("KAVRIN_NOW_FROZEN");
        return run_start_time() >= 0 && text != nullptr && *text != '\0' &&
               std::string_view(text) != "0";
    }();
    return frozen;
}

// The time since start, or none while the run's clock is frozen.
int64_t elapsed_ns() {
    return run_clock_frozen() ? 0 : monotonic_ns() - start_ns();
}

}  // namespace

int64_t now() {
    if (g_fixed_now >= 0) return g_fixed_now;
    int64_t start = run_start_time();
    if (start >= 0) return start + elapsed_ns() / 1000000000;
    return static_cast<int64_t>(::time(nullptr));
}

int64_t now_hundredths() {
    if (g_fixed_now >= 0) return g_fixed_now * 100;
    int64_t start = run_start_time();
    if (start >= 0) return start * 100 + elapsed_ns() / 10000000;
    struct timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 100 + ts.tv_nsec / 10000000;
}

void set_now_for_test(int64_t t) {
    g_fixed_now = t < 0 ? -1 : t;
}

uint32_t ticks_since_start() {
    if (g_fixed_ticks >= 0) return static_cast<uint32_t>(g_fixed_ticks);
    // 18.2 ticks per second = 91 ticks per 5 seconds; microseconds keep the product
    // far from overflowing.
    int64_t us = elapsed_ns() / 1000;
    return static_cast<uint32_t>(us * 91 / 5000000);
}

void set_ticks_for_test(int64_t ticks) {
    g_fixed_ticks = ticks < 0 ? -1 : ticks;
}

std::tm local_time(int64_t t) {
    [[maybe_unused]] static const bool tz_read = [] {
        ::tzset();
        return true;
    }();
    // The files of an area often share their time (a batch of uploads): the last
    // conversion is kept.
    static int64_t last_t = 0;
    static std::tm last_tm{};
    static bool have_last = false;
    if (have_last && t == last_t) return last_tm;
    std::tm tm{};
    time_t tt = static_cast<time_t>(t);
    if (::localtime_r(&tt, &tm) == nullptr) return std::tm{};
    last_t = t;
    last_tm = tm;
    have_last = true;
    return tm;
}

size_t format_time(char* buffer, size_t size, const char* pattern, const std::tm& tm) {
    if (buffer == nullptr || size == 0 || pattern == nullptr) return 0;
    size_t len = std::strftime(buffer, size, pattern, &tm);
    if (len == 0) buffer[0] = '\0';
    return len;
}

void sleep_ms(int ms) {
    if (ms <= 0) return;
    struct timespec left = {ms / 1000, static_cast<long>(ms % 1000) * 1000000};
    // A break cuts the wait short; other signals do not.
    while (::nanosleep(&left, &left) != 0 && errno == EINTR) {
        if (break_pending()) return;
    }
}

}  // namespace dos
