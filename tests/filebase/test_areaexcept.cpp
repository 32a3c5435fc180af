// Area exception lists: names, patterns, numbers and ranges.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "filebase/areaexcept.h"
#include "files/wildcard.h"

using namespace kavrin;

namespace {

AreaEntry area(unsigned number, const char* name) {
    AreaEntry a;
    a.number = number;
    a.name = name;
    return a;
}

// The numbers 1 to 15 that `list` names, for areas with a name no pattern matches.
std::vector<unsigned> numbers_named(const char* list) {
    std::vector<unsigned> named;
    for (unsigned n = 1; n <= 15; ++n) {
        if (area_in_list(list, "SKIPLIST", area(n, "Nothing"))) named.push_back(n);
    }
    return named;
}

}  // namespace

TEST(AreaInList, NumbersAndRanges) {
    using V = std::vector<unsigned>;
    struct Case {
        const char* list;
        V named;
    } cases[] = {
        {"3,5-7,12-", {3, 5, 6, 7, 12, 13, 14, 15}},
        {"0", {}},
        {"0-", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
        {"-0", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
        {"-3", {1, 2, 3}},
        {"20-10", {}},
        {"14-20", {14, 15}},
        {"7-7", {7}},
        {" 4 , 9 ", {4, 9}},
        {",,2,,", {2}},
        {", ,", {}},
        {"", {}},
        {"12abc", {12}},  // what follows the digits is ignored
        {"abc", {}},      // no form: the number 0
        {"-", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
        {"\"ABC-", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
        {"'X", {}},      // a quote without its partner
        {"65538", {2}},  // numbers are 16-bit
    };
    for (const Case& c : cases) EXPECT_EQ(numbers_named(c.list), c.named) << c.list;
}

TEST(AreaInList, QuotedNamesAndPatterns) {
    struct Case {
        const char* list;
        const char* name;
        bool named;
    } cases[] = {
        {"\"GAMES\"", "PC Games", false},  // the whole name
        {"'GAMES'", "PC Games", false},
        {"'*GAMES'", "PC Games", true},
        {"\"pc games\"", "PC Games", true},
        {"  \"PC Games\"  ", "PC Games", true},
        {"\"PC Games\" and more", "PC Games", true},  // after the closing quote: ignored
        {"\"PC\", \"Games\"", "PC, Games", false},    // a comma splits the item
        {"'PC*GAMES'", "PC, Games", true},
        {"'pc?games'", "PC Games", true},
        {"'[A-C]*'", "Books", true},
        {"'[A-C]*'", "Docs", false},
        {"'X*'", "xtra", true},
        {"\"\"", "", true},
        {"Games", "Games", false},  // a bare word is a number, 0
    };
    for (const Case& c : cases) {
        EXPECT_EQ(area_in_list(c.list, "SKIPLIST", area(20, c.name)), c.named)
            << c.list << " / " << c.name;
    }
}

TEST(AreaInList, MixedItemsTheFirstMatchDecides) {
    const char* list = " 4 , 'X*'";
    EXPECT_TRUE(area_in_list(list, "NOFILEREQ", area(4, "Utilities")));
    EXPECT_TRUE(area_in_list(list, "NOFILEREQ", area(30, "Xtra files")));
    EXPECT_FALSE(area_in_list(list, "NOFILEREQ", area(5, "Utilities")));
    // The list is used as it is given: the caller's text is not changed.
    std::string kept = "\"games\",3-";
    EXPECT_TRUE(area_in_list(kept, "SKIPREPACK", area(1, "Games")));
    EXPECT_EQ(kept, "\"games\",3-");
}

TEST(AreaInList, AMalformedPatternIsReportedUnderTheKeywordAndNamesNoArea) {
    static std::vector<std::string> reports;
    reports.clear();
    report_hook() = [](std::string_view text) { reports.emplace_back(text); };
    EXPECT_FALSE(area_in_list("'[A', 7", "SKIPREPACK", area(3, "[A")));
    EXPECT_TRUE(area_in_list("'[A', 7", "SKIPREPACK", area(7, "[A")));
    report_hook() = nullptr;
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports[0].rfind("SKIPREPACK: ", 0), 0u) << reports[0];
    EXPECT_NE(reports[0].find("\"[A\""), std::string::npos) << reports[0];
}
