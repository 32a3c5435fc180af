// The configuration records: one per section of kavrin.cfg, filled by the reader
// and the command line, read by everything else.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "format.h"
#include "types.h"

namespace kavrin {

struct SystemCfg {
    std::string sysop_name;      // at most 35
    std::string bbs_name;        // at most 35
    fido_addr bbs_address;
    std::string temp_path;       // at most kTempPathLen, lower case, trailing backslash
    std::string swap_dirs;       // at most 255
    int swap_type = 0;
    int disk_sort = 0;           // 0 AUTO, 1 ALWAYS
    std::string sort_path;       // at most 79
    std::string log_file;        // at most 79
    int log_level = 0;           // 0 NORMAL, 1 FULL, 2 DEBUG
    std::string time_format;     // at most 12
    int time_width = 0;
    int bbs_type = 0;
    std::string arealist_path;   // at most 79
    int arealist_type = 0;
    int bbs_date_format = 0;     // 0 EUROPEAN, 1 AMERICAN
    std::string areas_dir_list;  // at most 79
    std::string date_format;     // at most 19
    int date_width = 0;
    std::array<std::string, 12> month_names{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::array<std::string, 7> day_names{"Su", "Mo", "Tu", "We", "Th", "Fr", "Sa"};
    int notify_type = 0;         // 1 text, 2 netmail, 4 Hudson, 8 Squish
    std::string notify_area;     // at most 79
    int text_window = 0;
};

struct MaintCfg {
    int update_area_file = 0;
    int backup_area_file = 0;
    int autocreate_area_file = 0;
    int extra_area_file_type = 0;
    int extra_filespec_name = 0;
    std::string extra_list_path;
    std::string skip_update;
    int use_4dos_descr = 0;
    int update_4dos_descr = 0;
    int remove_4dos_descr = 0;
    int add_new_files = 0;
    int add_from_cdrom = 0;
    std::string ignore_file;
    std::string missing_descr;
    int use_file_id = 0;
    std::string descr_file_name;
    int strip_hi_ascii = 0;
    int keep_diz = 0;
    int add_graph_info = 0;
    char long_descr_mark = ' ';
    char continuation_char = ' ';
    int auto_wrap = 0;           // 0 NONE, 1 FULL, 2 SMART
    int remove_empty_lines = 0;
    int blanks_as_comment = 0;
    char left_bracket = '[';
    char right_bracket = ']';
    int counter_len = 2;
    int kill_days = 0;
    int kill_dlds = 0;
    int remove_missing = 0;
    int trash_days = 0;
    int trash_dlds = 0;
    std::string trash_path;
    std::string skip_kill_trash;
    output_def output;
    char header_marker = 0;
    std::string header_prefix;
};

struct RepackCfg {
    std::string command;
    std::string archive_header;
    std::string header_info;
    descr_format format;
    std::string extension;
    std::string skip_repack;
};

struct AnnounceCfg {
    int update_list = 0;
    int create_message = 0;
    unsigned max_level = 0;
    std::string announce_always;
    std::string announce_never;
    int announce_missing = 0;
    unsigned min_files = 0;
    int scan_mode = 0;           // 0 NORMAL, 1 STRICT
    std::string list_file;
    int msg_type = 0;
    unsigned msg_max_len = 0;
    std::string skip_announce;
    std::string msg_name;
    std::string net_path;
    std::string echo_path;
    output_def output;
};

struct MsgCfg {
    std::string from, to, subject;
    std::string origin;
    fido_addr orig_addr, dest_addr;
    unsigned attr = 0;
    unsigned board = 0;
    std::string area_path;
    std::string priv_header, priv_footer;
    int conversion = 0;
    unsigned extra_flags = 0;
};

struct ListCfg {
    std::string info_file;
    int append_info = 0;
    unsigned max_days = 0;
    std::string missing_file;
    output_def output;
};

// All configuration records of a run.
struct Config {
    SystemCfg system_cfg;
    MaintCfg maint_cfg;
    RepackCfg repack_cfg;
    AnnounceCfg announce_cfg;
    MsgCfg netmail_cfg, echomail_cfg, squish_cfg;
    ListCfg list_cfg;
    std::string cfg_name = "kavrin.cfg";  // the configuration file (switch C)
    int silent = 0;                       // switch S
};

}  // namespace kavrin
