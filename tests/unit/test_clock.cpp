// The clock: KAVRIN_NOW, the test clock, ticks, local time and formatting.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "platform/clock.h"
#include "support/testutil.h"

namespace {

// Runs in a fresh process, started by ClockStart below.
TEST(ClockChild, StartsAtTheExpectedTime) {
    // The test skips unless FromKavrinNow launched it with the expected start time. A negative
    // value means the host clock at the moment of the check.
    const char* expected = std::getenv("KAVRIN_TEST_EXPECT_NOW");
    if (expected == nullptr) GTEST_SKIP() << "run by ClockStart";
    int64_t want = std::strtoll(expected, nullptr, 10);
    if (want < 0) want = static_cast<int64_t>(std::time(nullptr));
    int64_t got = dos::now();
    // dos::now() may run up to three seconds past the expectation, which allows for the time the
    // child takes to start.
    EXPECT_GE(got, want);
    EXPECT_LE(got, want + 3);
    // Only when this variable is present does the child sleep past a second, to confirm that a
    // clock started from KAVRIN_NOW advances.
    if (std::getenv("KAVRIN_TEST_CLOCK_RUNS") != nullptr) {
        // The clock runs on from there.
        dos::sleep_ms(1100);
        EXPECT_GE(dos::now(), got + 1);
    }
}

TEST(ClockStart, FromKavrinNow) {
    struct Case {
        const char* setting;
        const char* expected;  // -1: the host's clock
        const char* runs;
    };
    // Each case runs this binary again, filtered to ClockChild, so KAVRIN_NOW is read at a fresh
    // start. The unparsable 'soon' and the bare KAVRIN_NOW both expect -1, the host clock. Only
    // the first case gives KAVRIN_TEST_CLOCK_RUNS a value.
    const Case cases[] = {
        {"KAVRIN_NOW=1234567890", "1234567890", "KAVRIN_TEST_CLOCK_RUNS=1"},
        {"KAVRIN_NOW=0", "0", "KAVRIN_TEST_CLOCK_RUNS"},
        {"KAVRIN_NOW=soon", "-1", "KAVRIN_TEST_CLOCK_RUNS"},
        {"KAVRIN_NOW", "-1", "KAVRIN_TEST_CLOCK_RUNS"},
    };
    for (const Case& c : cases) {
        testutil::RunResult r = testutil::run_program(
            {testutil::self_exe(), "--gtest_filter=ClockChild.*"},
            {c.setting, c.runs, std::string("KAVRIN_TEST_EXPECT_NOW=") + c.expected}, "/");
        EXPECT_EQ(r.exit_code, 0) << c.setting << "\n" << r.output;
        // A skipped child still exits with 0, so the output is searched for SKIPPED to be sure the
        // check really ran.
        EXPECT_EQ(r.output.find("SKIPPED"), std::string::npos) << r.output;
    }
}

TEST(Clock, TestClockStandsStill) {
    // The test clock holds now() at the set value even across a sleep, and -1 hands it back to
    // host time.
    dos::set_now_for_test(1000000000);
    EXPECT_EQ(dos::now(), 1000000000);
    dos::sleep_ms(20);
    EXPECT_EQ(dos::now(), 1000000000);
    dos::set_now_for_test(-1);
    EXPECT_LE(std::abs(dos::now() - static_cast<int64_t>(std::time(nullptr))), 1);
}

TEST(Clock, TicksAt18Point2PerSecond) {
    dos::set_ticks_for_test(12345);
    EXPECT_EQ(dos::ticks_since_start(), 12345u);
    dos::set_ticks_for_test(-1);
    uint32_t before = dos::ticks_since_start();
    dos::sleep_ms(550);  // 10.01 ticks
    // Once the fixed 12345 is released with -1, ticks run at about 18.2 per second. The 9..13
    // window allows for delays in scheduling.
    uint32_t passed = dos::ticks_since_start() - before;
    EXPECT_GE(passed, 9u);
    EXPECT_LE(passed, 13u);
}

TEST(Clock, LocalTimeAndFormat) {
    // The test runs with TZ=UTC; another zone shows that TZ is honoured.
    std::tm tm = dos::local_time(1234567890);
    char buf[32];
    // format_time returns the length written: 19 for this pattern. For a 10-character date in an
    // 8-byte buffer, it returns 0 and leaves the buffer empty.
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
