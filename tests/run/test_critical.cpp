// The critical-error series: retry by count and time, never ask.
#include <gtest/gtest.h>

#include "run/critical.h"

using namespace kavrin;

TEST(CriticalErrors, FourRetriesThenFail) {
    CriticalErrorSeries series;
    for (int i = 0; i < 4; ++i) EXPECT_EQ(series.answer(2, 10, 5 + i), kCriticalRetry) << i;
    EXPECT_EQ(series.answer(2, 10, 30), kCriticalFail);
    // The fail reset the series: the same code starts anew.
    EXPECT_EQ(series.answer(2, 11, 0), kCriticalRetry);
}

TEST(CriticalErrors, AnotherCodeStartsANewSeries) {
    CriticalErrorSeries series;
    for (int i = 0; i < 4; ++i) series.answer(2, 10, i);
    EXPECT_EQ(series.answer(9, 10, 5), kCriticalRetry);
    EXPECT_EQ(series.answer(9, 10, 6), kCriticalRetry);
}

TEST(CriticalErrors, TimeOfTheSeries) {
    struct Case {
        int start_min, start_sec, min, sec, answer;
    } cases[] = {
        {10, 0, 15, 59, kCriticalRetry},   // five whole minutes
        {10, 0, 16, 0, kCriticalFail},     // six
        {10, 30, 16, 10, kCriticalRetry},  // the seconds went back: five
        {58, 0, 5, 0, kCriticalRetry},     // an hour boundary gives a negative value
    };
    for (const Case& c : cases) {
        CriticalErrorSeries series;
        series.answer(4, c.start_min, c.start_sec);
        EXPECT_EQ(series.answer(4, c.min, c.sec), c.answer) << c.min << ":" << c.sec;
    }
}

// Code 0 (write protection) right after a reset continues a series that counts as
// started at minute 0, second 0.
TEST(CriticalErrors, WriteProtectionAfterAReset) {
    CriticalErrorSeries series;
    EXPECT_EQ(series.answer(0, 3, 0), kCriticalRetry);
    CriticalErrorSeries fresh;
    EXPECT_EQ(fresh.answer(0, 7, 0), kCriticalFail);
}
