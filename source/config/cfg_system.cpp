// The [SYSTEM] section: the board, its address, directories, log, board type, date
// and time formats, the notify message and the screen switches.
#include <array>

#include "config/cfg_table.h"
#include "config/datetext.h"
#include "config/readcfg.h"
#include "runtime/buildinfo.h"
#include "runtime/messages.h"
#include "text/fidoaddr.h"
#include "text/textformat.h"
#include "text/valuescan.h"

namespace kavrin {
namespace {

// Configurations written for DOS carry SWAPDIRS, SWAPTYPE and DIRECTVIDEO. Nothing on
// this host swaps a child program out or writes to video memory, so none of them is
// kept: SWAPTYPE and DIRECTVIDEO values are still checked, SWAPDIRS takes any value.
struct SwapType {
    const char* word;
};
const SwapType kSwapTypes[] = {{"DISK"}, {"XMS"}, {"EMS"}, {"EXT"}, {"ANY"}};

std::string check_swap_type(std::string value) {
    return add_listed_words(std::move(value), "SWAPTYPE", kSwapTypes, std::size(kSwapTypes),
                            [](const SwapType&) {});
}

std::string check_direct_video(const std::string& value) {
    int on = 1;
    return cfg_yesno(on, "DIRECTVIDEO", value);
}

// TIMEFORMAT 0 to 3; each pattern ends in the blank that separates the time from
// what follows, and the width counts it.
struct TimeFormat {
    char digit;
    const char* pattern;
    int width;
};
const TimeFormat kTimeFormats[] = {
    {'0', "%H:%M:%S ", 9}, {'1', "%H:%M ", 6}, {'2', "%I:%M:%S %p ", 12}, {'3', "%I:%M %p ", 9}};

std::string set_bbs_address(SystemCfg& system, const std::string& value) {
    if (!is_address_text(value)) return TXT(cfg_bad_address);
    parse_address(value, system.bbs_address);
    const fido_addr own = system.bbs_address;
    if (default_address(system.bbs_address, own)) return TXT(cfg_bad_address);
    return {};
}

std::string set_time_format(SystemCfg& system, const std::string& value) {
    for (const TimeFormat& format : kTimeFormats) {
        if (!value.empty() && value[0] == format.digit) {
            system.time_format = format.pattern;
            system.time_width = format.width;
            return {};
        }
    }
    return format_text(TXT(cfg_bad_format), "TIMEFORMAT");
}

// The width is that of today's date in the new pattern, with the names in force.
std::string set_date_format(SystemCfg& system, const std::string& value) {
    system.date_format = value.substr(0, kDateFormatLen);
    system.date_width = static_cast<int>(format_today(system).size());
    return {};
}

template <size_t N>
std::string set_names(std::array<std::string, N>& names, size_t length, const std::string& value,
                      Msg wrong_count) {
    std::vector<std::string> items = split_list(value);
    size_t stored = 0;
    for (; stored < N && stored < items.size(); ++stored) {
        names[stored] = items[stored].substr(0, length);
    }
    if (stored < N) return txt(wrong_count);
    return {};
}

// TEMPDRIVE: an empty value keeps the temporary directory taken from the environment
// (the current directory may be a file area).
std::string set_temp_drive(SystemCfg& system, std::string& value) {
    if (value.empty()) return {};
    return apply_row(directory_row("TEMPDRIVE", system.temp_path, kCfgDirLen), value);
}

}  // namespace

void init_system_section(SystemCfg& system) {
    system.sysop_name = TXT(cfg_default_sysop);
    system.bbs_name = TXT(cfg_default_bbs);
    system.log_file = "kavrin.log";
    system.log_level = 0;
    // The German builds show 24-hour times (TIMEFORMAT 0), the English ones TIMEFORMAT 2.
    const TimeFormat& time = kTimeFormats[german_build() ? 0 : 2];
    system.time_format = time.pattern;
    system.time_width = time.width;
    system.date_format = TXT(cfg_default_date_format);
    system.date_width = 9;
    system.text_window = 1;
}

std::vector<KeywordRow> system_rows(Config& cfg) {
    SystemCfg& s = cfg.system_cfg;
    return {
        text_row("SYSOPNAME", s.sysop_name, kCfgNameLen),
        text_row("BBSNAME", s.bbs_name, kCfgNameLen),
        special_row("BBSADDRESS", [&s](std::string& v) { return set_bbs_address(s, v); }),
        special_row("TEMPDRIVE", [&s](std::string& v) { return set_temp_drive(s, v); }),
        special_row("SWAPDIRS", [](std::string&) { return std::string(); }),
        special_row("SWAPTYPE", [](std::string& v) { return check_swap_type(v); }),
        choice_row("DISKSORT", s.disk_sort, "AUTO", "ALWAYS"),
        directory_row("SORTPATH", s.sort_path, kCfgDirLen),
        text_row("LOGFILE", s.log_file, kPathLen, CaseRule::path),
        choice_row("LOGLEVEL", s.log_level, "NORMAL", "FULL", "DEBUG"),
        board_type_row("BBSTYPE", s.bbs_type),
        board_type_row("AREALISTTYPE", s.arealist_type),
        directory_row("AREALISTPATH", s.arealist_path, kCfgDirLen),
        choice_row("BBSDATEFORMAT", s.bbs_date_format, "EUROPEAN", "AMERICAN"),
        text_row("AREASDIRLIST", s.areas_dir_list, kCfgDirLen, CaseRule::path),
        special_row("TIMEFORMAT", [&s](std::string& v) { return set_time_format(s, v); }),
        special_row("DATEFORMAT", [&s](std::string& v) { return set_date_format(s, v); }),
        special_row("MONTHNAMES",
                    [&s](std::string& v) {
                        return set_names(s.month_names, kMonthNameLen, v, Msg::cfg_month_count);
                    }),
        special_row("DAYNAMES",
                    [&s](std::string& v) {
                        return set_names(s.day_names, kDayNameLen, v, Msg::cfg_day_count);
                    }),
        message_types_row("NOTIFYMSGTYPE", s.notify_type),
        text_row("NOTIFYMSGAREA", s.notify_area, kPathLen, CaseRule::path),
        yes_no_row("TEXTWINDOW", s.text_window),
        special_row("DIRECTVIDEO", [](std::string& v) { return check_direct_video(v); }),
    };
}

}  // namespace kavrin
