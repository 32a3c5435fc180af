// The help screen and the countdown.
#include "ui/help.h"

#include <cstdint>

#include "platform/clock.h"
#include "platform/console.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/version.h"
#include "text/textformat.h"

namespace kavrin {
namespace {

constexpr int kBlue = 1;
constexpr int kLightCyan = 11;
constexpr int kLightRed = 12;
constexpr int kYellow = 14;
constexpr int kWhite = 15;
// The time a "!" entry waits before the table goes on.
constexpr int kPauseSeconds = 60;

}  // namespace

void print_text_table(const char* const* table, size_t count, const ColourPair* pairs,
                      size_t pair_count) {
    size_t next_pair = 0;
    // The table ends at `count` entries or at a null entry, whichever comes first.
    for (size_t i = 0; i < count && table[i]; ++i) {
        const char* entry = table[i];
        // Compared as unsigned char, since a plain char holding 0xFF may be negative.
        if (static_cast<unsigned char>(entry[0]) == 255) {
            // Switches beyond the last pair leave the colours as they are.
            if (next_pair < pair_count) {
                con::textcolor(pairs[next_pair].text);
                con::textbackground(pairs[next_pair].background);
                ++next_pair;
            }
        } else if (entry[0] == '!') {
            // The prompt and the countdown stay on one line; the next text
            // overwrites them.
            console_write(TXT(help_more));
            // The key that ends the pause is not used.
            countdown(kPauseSeconds);
            console_write("\r");
        } else {
            logtext(LogLevel::screen, entry);
        }
    }
}

void show_help() {
    con::window(1, 1, con::kColumns, con::kRows);
    con::textbackground(kBlue);
    con::clrscr();
    show_banner();

    const char* const usage[] = {
        kColourSwitch, TXT(help_usage), kColourSwitch,  TXT(help_c),  TXT(help_s),   TXT(help_d0),
        TXT(help_d1),  TXT(help_d2),    TXT(help_a0),   TXT(help_o),  TXT(help_u0),  TXT(help_m0),
        TXT(help_mn),  TXT(help_me),    TXT(help_ms),   TXT(help_ma), TXT(help_mxa), TXT(help_l0),
        TXT(help_ln),  TXT(help_la),    TXT(help_help), kPause,
    };
    const ColourPair usage_colours[] = {{kWhite, kBlue}, {kLightCyan, kBlue}};
    // The first switch sets white, the second light cyan for the rest; the final kPause waits
    // before the version line.
    print_text_table(usage, std::size(usage), usage_colours, std::size(usage_colours));

    print_version_line();

    const char* const closing[] = {
        kColourSwitch,    TXT(help_where1), kColourSwitch,
        TXT(help_where2), kColourSwitch,    TXT(help_where3),
        kColourSwitch,    TXT(help_where4), kColourSwitch,
        TXT(help_where5), kColourSwitch,    TXT(help_where6),
        kColourSwitch,    TXT(help_where7), kColourSwitch,
        TXT(help_where8), kColourSwitch,    "",
    };
    // Nine pairs for the nine switches: the entries alternate yellow and light red, and the last
    // switch leaves white on blue.
    const ColourPair closing_colours[] = {
        {kYellow, kBlue},   {kLightRed, kBlue}, {kYellow, kBlue},
        {kLightRed, kBlue}, {kYellow, kBlue},   {kLightRed, kBlue},
        {kYellow, kBlue},   {kLightRed, kBlue}, {kWhite, kBlue},
    };
    print_text_table(closing, std::size(closing), closing_colours, std::size(closing_colours));
}

int countdown(int seconds) {
    const int64_t start = dos::now();
    // -1 matches no count, so the first round always shows the seconds.
    int shown = -1;
    // Without a terminal no key can come, so there is nothing to wait for.
    const bool wait = con::active_renderer() == con::Renderer::terminal;
    while (wait && !con::kbhit()) {
        const int64_t passed = dos::now() - start;
        // The difference of two dos::now() readings is compared with `seconds` as it stands.
        if (passed >= seconds) break;
        const int left = seconds - static_cast<int>(passed);
        if (left != shown) {
            // Three columns then three backspaces put the cursor back, so the next count
            // overwrites this one: 60 shows " 60", 9 shows "  9".
            console_write(format_text("%3i\b\b\b", left));
            shown = left;
        }
        // Polled every 50 ms; the count is redrawn only when it changes.
        dos::sleep_ms(50);
    }
    console_write("  0\b\b\b");
    // Asked again after the loop, so a key pressed at the last poll is still returned; without a
    // terminal kbhit is still asked here.
    if (con::kbhit()) return con::getch();
    return -1;
}

}  // namespace kavrin
