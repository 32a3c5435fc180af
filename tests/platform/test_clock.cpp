// The clock: KAVRIN_NOW, the test clock, ticks, local time and formatting.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <string>

#include "platform/clock.h"
#include "support/testutil.h"

namespace {

int64_t steady_ns() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Runs in a fresh process, started by ClockStart below. KAVRIN_TEST_CLOCK says what
// the clock does after the start: "runs" on, "stands" still, or "" (not looked at).
TEST(ClockChild, StartsAtTheExpectedTime) {
    const char* expected = std::getenv("KAVRIN_TEST_EXPECT_NOW");
    if (expected == nullptr) GTEST_SKIP() << "run by ClockStart";
    const char* clock = std::getenv("KAVRIN_TEST_CLOCK");
    const std::string after = clock != nullptr ? clock : "";
    int64_t want = std::strtoll(expected, nullptr, 10);
    if (want < 0) want = static_cast<int64_t>(std::time(nullptr));
    const int64_t got = dos::now();
    EXPECT_GE(got, want);
    // The clock started after ClockStart started this process: it has run no longer
    // than the time since then, however busy the machine.
    const int64_t started = std::strtoll(std::getenv("KAVRIN_TEST_STARTED_NS"), nullptr, 10);
    const int64_t since = (steady_ns() - started) / 1000000000 + 1;
    EXPECT_LE(got, after == "stands" ? want : want + since);
    if (after == "runs") {
        dos::sleep_ms(1100);
        EXPECT_GE(dos::now(), got + 1);
    } else if (after == "stands") {
        dos::sleep_ms(1100);
        EXPECT_EQ(dos::now(), want);
        EXPECT_EQ(dos::now_hundredths(), want * 100);
        EXPECT_EQ(dos::ticks_since_start(), 0u);
    }
}

TEST(ClockStart, FromKavrinNow) {
    struct Case {
        const char* setting;
        const char* frozen;
        const char* expected;  // -1: the host's clock
        const char* after;
    };
    const Case cases[] = {
        {"KAVRIN_NOW=1234567890", "KAVRIN_NOW_FROZEN", "1234567890", "runs"},
        {"KAVRIN_NOW=1234567890", "KAVRIN_NOW_FROZEN=0", "1234567890", "runs"},
        {"KAVRIN_NOW=1234567890", "KAVRIN_NOW_FROZEN=1", "1234567890", "stands"},
        {"KAVRIN_NOW=0", "KAVRIN_NOW_FROZEN=1", "0", "stands"},
        {"KAVRIN_NOW=0", "KAVRIN_NOW_FROZEN", "0", ""},
        {"KAVRIN_NOW=soon", "KAVRIN_NOW_FROZEN", "-1", ""},
        {"KAVRIN_NOW", "KAVRIN_NOW_FROZEN", "-1", ""},
        // Frozen without a start: the host's clock, running.
        {"KAVRIN_NOW", "KAVRIN_NOW_FROZEN=1", "-1", "runs"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.setting) + " " + c.frozen);
        testutil::RunResult r = testutil::run_program(
            {testutil::self_exe(), "--gtest_filter=ClockChild.*"},
            {c.setting, c.frozen, std::string("KAVRIN_TEST_EXPECT_NOW=") + c.expected,
             std::string("KAVRIN_TEST_CLOCK=") + c.after,
             "KAVRIN_TEST_STARTED_NS=" + std::to_string(steady_ns())},
            "/");
        EXPECT_EQ(r.exit_code, 0) << r.output;
        EXPECT_EQ(r.output.find("SKIPPED"), std::string::npos) << r.output;
    }
}

TEST(Clock, TestClockStandsStill) {
    dos::set_now_for_test(1000000000);
    EXPECT_EQ(dos::now(), 1000000000);
    dos::sleep_ms(20);
    EXPECT_EQ(dos::now(), 1000000000);
    dos::set_now_for_test(-1);
    // Back on the host's clock: between two readings of it, however long apart.
    const int64_t before = static_cast<int64_t>(std::time(nullptr));
    const int64_t now = dos::now();
    EXPECT_GE(now, before);
    EXPECT_LE(now, static_cast<int64_t>(std::time(nullptr)));
}

TEST(Clock, TicksAt18Point2PerSecond) {
    dos::set_ticks_for_test(12345);
    EXPECT_EQ(dos::ticks_since_start(), 12345u);
    dos::set_ticks_for_test(-1);
    // At least 550 ms (10.01 ticks) pass, and on a busy machine perhaps much more: the
    // ticks are checked against the time taken.
    const auto start = std::chrono::steady_clock::now();
    uint32_t before = dos::ticks_since_start();
    dos::sleep_ms(550);
    uint32_t passed = dos::ticks_since_start() - before;
    const auto took = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now() - start);
    EXPECT_GE(passed, 9u);
    EXPECT_LE(passed, uint32_t(took.count() * 91 / 5000000) + 1);
}

TEST(Clock, LocalTimeAndFormat) {
    // The test runs with TZ=UTC; another zone shows that TZ is honoured.
    std::tm tm = dos::local_time(1234567890);
    char buf[32];
    EXPECT_EQ(dos::format_time(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", tm), 19u);
    const char* tz = std::getenv("TZ");
    if (tz != nullptr && std::string(tz) == "UTC") {
        EXPECT_STREQ(buf, "2009-02-13 23:31:30");
    }
    EXPECT_EQ(tm.tm_wday, 5);
    char small[8];
    EXPECT_EQ(dos::format_time(small, sizeof small, "%Y-%m-%d", tm), 0u) << "does not fit";
    EXPECT_STREQ(small, "");
}

}  // namespace
