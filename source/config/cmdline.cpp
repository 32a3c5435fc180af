// The two passes over the command line.
#include "config/cmdline.h"

#include <cstdint>
#include <string>

#include "config/bbstype.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/runend.h"
#include "text/decimal.h"
#include "text/textcase.h"
#include "text/textformat.h"

namespace kavrin {
namespace {

// Ends the run at the error level with the option text in the message; the copy gives format_text
// a zero-terminated string, which a string_view need not be.
[[noreturn]] void bad_option(std::string_view option) {
    std::string text(option);
    end_run(ExitLevel::error, format_text(TXT(cmd_bad_option), text.c_str()));
}

// The all-definitions flags the L, MN, ME and MS switches clear.
struct AllFlags {
    int& lists;
    int& netmail;
    int& echomail;
    int& squish;
};

// One switch of the first pass; `arg` starts with "/" or "-". Ends the run for a bad
// option.
void first_pass_switch(Config& cfg, const AllFlags& all, std::string_view arg) {
    // The caller has already checked that `arg` holds at least two characters, so substr(2) is
    // valid; `next` is the first character after the switch letter, zero when there is none.
    const std::string_view rest = arg.substr(2);
    const char next = rest.empty() ? '\0' : rest[0];
    switch (upper_ascii(arg[1])) {
        case 'C':
            // The name has a field of 79 characters; a longer one is no option to cut.
            if (rest.size() > kPathLen) bad_option(arg);
            cfg.cfg_name = rest;
            return;
        case 'S':
            // Silent mode holds at once, for the command line's own log line too.
            cfg.silent = 1;
            output().settings.silent = true;
            return;
        // These switches are only accepted here; cmdline_second applies them after the
        // configuration is read, so that they override it.
        case 'A':
        case 'D':
        case 'U':
            return;
        case 'O': {
            std::string type(rest);
            const BoardType code = bbstype_of(type);
            if (code == BoardType::none) bad_option(type);
            cfg.maint_cfg.extra_area_file_type = code;
            return;
        }
        case 'L':
            // A digit after L, as in /L3, clears the lists flag so that only the named list is
            // made; /LA keeps the flag; anything else ends the run.
            if (is_digit(next)) {
                all.lists = 0;
                return;
            }
            if (upper_ascii(next) == 'A') return;
            bad_option(arg);
        // MN, ME and MS act as L does, each on its own flag; M0 and MA name no section and pass
        // unchanged here, and M0 is applied by the second pass.
        case 'M': {
            const char kind = upper_ascii(next);
            const char after = rest.size() > 1 ? rest[1] : '\0';
            int* flag = nullptr;
            if (kind == 'N') flag = &all.netmail;
            if (kind == 'E') flag = &all.echomail;
            if (kind == 'S') flag = &all.squish;
            if (flag) {
                if (is_digit(after)) {
                    *flag = 0;
                    return;
                }
                if (upper_ascii(after) == 'A') return;
                bad_option(arg);
            }
            if (kind == '0' || kind == 'A') return;
            bad_option(arg);
        }
        default:
            bad_option(arg);
    }
}

}  // namespace

CmdlineResult cmdline_first(Config& cfg, int& all_lists, int& all_netmail, int& all_echomail,
                            int& all_squish, int argc, const char* const* argv) {
    const AllFlags all{all_lists, all_netmail, all_echomail, all_squish};
    std::string line;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        line += arg;
        line += ' ';
        // Each argument must be a switch with a letter; a malformed one ends the run, so a help
        // switch counts only when every earlier argument passed.
        if (arg.size() < 2 || (arg[0] != '/' && arg[0] != '-')) bad_option(arg);
        const char letter = upper_ascii(arg[1]);
        if (letter == '?' || letter == 'H') return CmdlineResult::help_asked;
        first_pass_switch(cfg, all, arg);
    }
    // Reached only when no help switch came; the logged line holds every argument, each followed
    // by a blank.
    logtext(LogLevel::detail, format_text(TXT(cmd_parameters), line.c_str()));
    return CmdlineResult::go_on;
}

void cmdline_second(Config& cfg, unsigned& list_number, int argc, const char* const* argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // Malformed arguments are skipped quietly, since the first pass ends the run for them.
        if (arg.size() < 2 || (arg[0] != '/' && arg[0] != '-')) continue;
        const char next = arg.size() > 2 ? arg[2] : '\0';
        switch (upper_ascii(arg[1])) {
            case 'S':
                cfg.system_cfg.text_window = 0;
                break;
            case 'A':
                if (next == '1') cfg.maint_cfg.update_area_file = 1;
                if (next == '0') cfg.maint_cfg.update_area_file = 0;
                break;
            case 'D':
                // /D0 to /D2 set the mode by their digit, so /D2 gives 2; any other value leaves
                // the configuration as it is.
                if (next >= '0' && next <= '2') cfg.maint_cfg.update_4dos_descr = next - '0';
                break;
            case 'U':
                if (next == '0') cfg.announce_cfg.update_list = 0;
                break;
            case 'L':
                if (next == '0') cfg.list_cfg.create_file_list = 0;
                // The number is the text after the letter: /L5 gives 5, and /L0 gives 0 while also
                // switching file lists off; /LA, or a list number that is already 1, leaves it
                // unchanged.
                if (upper_ascii(next) != 'A' && list_number != 1) {
                    list_number = static_cast<uint16_t>(to_long(arg.substr(2)));
                }
                break;
            case 'M':
                if (next == '0') cfg.announce_cfg.create_message = 0;
                break;
        }
    }
}

}  // namespace kavrin
