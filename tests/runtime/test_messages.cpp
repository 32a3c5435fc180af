// The message table: both languages hold the same placeholders in the same order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/messages.h"

using namespace kavrin;

namespace {

// The printf conversions of a text, e.g. {"%s", "%i", "%s"}.
std::vector<std::string> conversions(const char* text) {
    std::vector<std::string> out;
    for (const char* p = text; *p; ++p) {
        if (*p != '%') continue;
        const char* start = p++;
        if (*p == '%') continue;
        while (*p && std::string("-+ #0123456789.*").find(*p) != std::string::npos) ++p;
        while (*p && std::string("hlLqjzt").find(*p) != std::string::npos) ++p;
        if (!*p) break;
        std::string spec(start, p + 1);
        // Flags and widths may differ between languages; the type may not.
        out.push_back(spec.substr(spec.find_first_not_of("%-+ #0123456789.")));
    }
    return out;
}

}  // namespace

TEST(Messages, BothLanguagesHaveTheSamePlaceholders) {
    for (int i = 0; i < static_cast<int>(Msg::count_); ++i) {
        Msg id = static_cast<Msg>(i);
        // strftime patterns of the last-run line are not printf formats.
        if (std::string(msg_name(id)) == "last_run_on") continue;
        EXPECT_EQ(conversions(txt_english(id)), conversions(txt_german(id))) << msg_name(id);
        EXPECT_NE(std::string(txt_german(id)), "") << msg_name(id);
    }
}

TEST(Messages, TheEnglishBuildShowsEnglish) {
    EXPECT_STREQ(TXT(cant_open), "Can't open \"%s\"! Error no %i: %s.");
}
